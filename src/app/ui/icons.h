#pragma once
// Icons of the commands: the desktop theme's icon when it has one, else a
// drawn face (a coloured tile with a symbol), so the ribbon looks the same on
// every desktop, also without an icon theme.

#include <QColor>
#include <QIcon>
#include <QString>

namespace blanker {

QIcon GlyphIcon(const QString &glyph, const QColor &tile);
QIcon CommandIcon(const QString &themeName, const QString &glyph, const QColor &tile);

} // namespace blanker
