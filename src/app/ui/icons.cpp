/*
 * Builds command icons: the desktop theme's icon when it has one, otherwise a rounded coloured
 * tile with a white symbol, drawn at 16, 24, 32 and 48 pixels. The symbol is set as text in DejaVu
 * Sans when that font covers every character of it, and drawn as a shape otherwise.
 */
#include "app/ui/icons.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace blanker {

namespace {

// Symbols the icon font may lack, drawn as shapes in white on the tile.
void PaintShape(QPainter &p, const QString &glyph, qreal size)
{
    // Shapes sit on a 16-unit grid scaled to the pixmap: at 48 pixels one unit is 3 pixels, so the
    // printer's body starts at 9, 18.
    const qreal u = size / 16.0;
    p.setPen(QPen(Qt::white, 1.2 * u));
    p.setBrush(Qt::NoBrush);
    if (glyph == QStringLiteral("⎙")) { // a printer: paper in, body, paper out
        p.drawRect(QRectF(5 * u, 3 * u, 6 * u, 3 * u));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3 * u, 6 * u, 10 * u, 5 * u), u, u);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5 * u, 10 * u, 6 * u, 3.5 * u));
    } else if (glyph == QStringLiteral("⌖")) { // a target: the sheet fitted to the printer
        p.drawEllipse(QPointF(8 * u, 8 * u), 3.5 * u, 3.5 * u);
        p.drawLine(QPointF(8 * u, 2.5 * u), QPointF(8 * u, 13.5 * u));
        p.drawLine(QPointF(2.5 * u, 8 * u), QPointF(13.5 * u, 8 * u));
    } else {
        // Any other symbol the font lacks becomes a filled white dot.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8 * u, 8 * u), 2.5 * u, 2.5 * u);
    }
}

} // namespace

bool GlyphInIconFont(const QString &glyph)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    const QFontMetrics fm(font);
    // Every code point must be in the font; a single missing one sends the whole symbol to
    // PaintShape.
    for (char32_t c : glyph.toUcs4())
        if (!fm.inFontUcs4(c))
            return false;
    return true;
}

QIcon GlyphIcon(const QString &glyph, const QColor &tile)
{
    const bool text = GlyphInIconFont(glyph);
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        // Margin and corner radius grow with size: a 16-pixel tile has a 1-pixel margin and a
        // 3-pixel radius.
        const qreal m = size / 16.0;
        p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), 3 * m, 3 * m);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(size * 0.62));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        if (text)
            p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
        else
            PaintShape(p, glyph, size);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon CommandIcon(const QString &themeName, const QString &glyph, const QColor &tile)
{
    const QIcon themed = QIcon::fromTheme(themeName);
    return themed.isNull() ? GlyphIcon(glyph, tile) : themed;
}

} // namespace blanker
