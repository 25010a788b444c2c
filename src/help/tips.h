#pragma once
// The help tips shown in the right panel of the main window.

#include <QStringList>

namespace blanker {

QStringList StartTips();
QStringList ImportTips();
// Every tip followed by two carriage returns, in order.
QString TipsText(const QStringList &tips);

} // namespace blanker
