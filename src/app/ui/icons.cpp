#include "app/ui/icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace blanker {

QIcon GlyphIcon(const QString &glyph, const QColor &tile)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        const qreal m = size / 16.0;
        p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), 3 * m, 3 * m);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(size * 0.62));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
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
