#pragma once
// The three drawing calls that layout lines print themselves with, on a page
// painter whose coordinates are millimetres from the top-left corner of the
// page. Kept in one place so the page painter of the rendering code can take
// their place without touching the lines.

#include <QString>

class QPainter;

namespace blanker {

// A horizontal rule from (x, y) over `length` millimetres.
void LineHLineMm(QPainter &painter, double x, double y, double length);
// A vertical rule at x from y1 down to y2.
void LineVLineMm(QPainter &painter, double x, double y1, double y2);
// `text` in the painter's font with the left edge of its cell at x and the
// bottom of its cell at y. The font keeps its size on the device whatever
// the millimetre scale.
void LineTextOutMm(QPainter &painter, double x, double y, const QString &text);

} // namespace blanker
