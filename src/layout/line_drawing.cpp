#include "layout/line_drawing.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>

namespace blanker {

void LineHLineMm(QPainter &painter, double x, double y, double length)
{
    painter.drawLine(QLineF(x, y, x + length, y));
}

void LineVLineMm(QPainter &painter, double x, double y1, double y2)
{
    painter.drawLine(QLineF(x, y1, x, y2));
}

void LineTextOutMm(QPainter &painter, double x, double y, const QString &text)
{
    if (text.isEmpty())
        return;
    // Text is placed in device pixels so its point size means the same on
    // the screen and on paper.
    const QPointF at = painter.transform().map(QPointF(x, y));
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.save();
    painter.resetTransform();
    painter.drawText(QPointF(at.x(), at.y() - metrics.height() + metrics.ascent()), text);
    painter.restore();
}

} // namespace blanker
