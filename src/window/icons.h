#pragma once
// Icons of the commands: the desktop theme's icon when it has one, else a
// drawn face (a coloured tile with a symbol), so the ribbon looks the same on
// every desktop, also without an icon theme.

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>

class QAction;

namespace blanker {

// A symbol on a tile; a symbol the icon font lacks is drawn as a shape
// (a printer, a target), never as a box of a missing letter.
QIcon GlyphIcon(const QString &glyph, const QColor &tile);
bool GlyphInIconFont(const QString &glyph);
QIcon CommandIcon(const QString &themeName, const QString &glyph, const QColor &tile);
// The ribbon's commands given their faces, by object name.
void ApplyCommandIcons(const std::function<QAction *(const QString &)> &action);

} // namespace blanker
