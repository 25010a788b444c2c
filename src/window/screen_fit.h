#pragma once
// The size a window of the program opens at: the size it asks for, made
// smaller where the screen it opens on has less room (with a margin for the
// desktop's panels and the window's frame), so that its buttons are never off
// the screen on a small one (1024×700). What the user makes of it afterwards
// is theirs.

#include <QSize>

class QWidget;

namespace blanker {

// `wanted` within the available area of the screen `near` is on (the primary
// screen when `near` is null or not yet on one).
QSize FittedToScreen(const QSize &wanted, const QWidget *near);

} // namespace blanker
