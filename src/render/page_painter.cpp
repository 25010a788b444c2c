/*
 * Draws and measures texts and straight rules on a millimetre layout, converting positions through
 * the drawing state's mapping. Every text is also measured in a second font, the canvas font
 * re-sized to pixels at 1200 dpi with hinting off, so millimetre widths come out the same for
 * every target. On the screen, texts are drawn in that measuring font and scaled down by
 * ScreenScale; on the printer they are drawn in the canvas font. Each drawing routine first notes
 * its ink box or rule into the caller's lists, when those are set, and only then skips painting in
 * measure-only mode.
 */
#include "render/page_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace blanker {

// The measuring font starts from the canvas font; a font whose point size is not positive (for one
// sized in pixels it is -1) is measured as 10 points.
TPagePainter::TPagePainter(QPainter &canvas, const TDrawState &state)
    : FCanvas(canvas)
    , FState(state)
    , FFontColor(canvas.pen().color())
{
    const QFont f = canvas.font();
    SetMeasureFont(f, f.pointSize() > 0 ? f.pointSize() : 10);
}

namespace {
// Texts are measured as if drawn at this resolution: fine enough that the
// rounding to whole millimetres never depends on a pixel.
constexpr int kMeasureDpi = 1200;
} // namespace

// Scaled drawing needs a positive ScaleX; a screen target with ScaleX of zero or less falls back
// to the canvas font's own metrics.
bool TPagePainter::OnScreen() const
{
    return FState.DrawTarget == TDrawTarget::Screen && FState.ScaleX > 0;
}

// One measuring pixel is 25.4/1200 mm, and ScaleX is preview pixels per millimetre (TextCenterAtMm
// multiplies a millimetre x by it), so with ScaleX 4 one measuring pixel is 4 × 25.4 / 1200 ≈
// 0.0847 preview pixels.
double TPagePainter::ScreenScale() const
{
    return double(FState.ScaleX) * 25.4 / kMeasureDpi;
}

// On the screen, the measured advance is scaled to preview pixels and rounded with RoundHalfEven;
// on the printer, the width comes from the canvas font in device pixels.
int TPagePainter::TextWidth(const QString &text) const
{
    if (OnScreen())
        return RoundHalfEven(FMeasureMetrics.horizontalAdvance(text) * ScreenScale());
    return FCanvas.fontMetrics().horizontalAdvance(text);
}

int TPagePainter::TextHeight(const QString &) const
{
    // The cell of a text line: ascent and descent of the font, whatever the
    // characters.
    if (OnScreen())
        return RoundHalfEven((FMeasureMetrics.ascent() + FMeasureMetrics.descent()) * ScreenScale());
    const QFontMetrics fm = FCanvas.fontMetrics();
    return fm.ascent() + fm.descent();
}

// An advance of 4724 measuring pixels gives 4724 × 25.4 / 1200 ≈ 99.99, rounded to 100 mm.
int TPagePainter::TextWidthMm(const QString &text) const
{
    return AdvanceToMm(FMeasureMetrics.horizontalAdvance(text));
}

double TPagePainter::MeasureAdvance(const QString &text) const
{
    return FMeasureMetrics.horizontalAdvance(text);
}

int TPagePainter::AdvanceToMm(double advance)
{
    return RoundHalfEven(advance * 25.4 / kMeasureDpi);
}

double TPagePainter::TextHeightMm() const
{
    return (FMeasureMetrics.ascent() + FMeasureMetrics.descent()) * 25.4 / kMeasureDpi;
}

// The same conversion as AdvanceToMm without the rounding, for callers that hold only a measuring
// font.
double MeasureUnitsToMm(double advance)
{
    return advance * 25.4 / kMeasureDpi;
}

// Builds new metrics on every call; `measureFont` must already be sized in pixels at the measuring
// resolution, or the millimetres come out wrong.
double MeasuredWidthMm(const QFont &measureFont, const QString &text)
{
    return QFontMetricsF(measureFont).horizontalAdvance(text) * 25.4 / kMeasureDpi;
}

// Starting from a fresh TInk puts the cell edges back to NaN, so a cell set for the previous field
// does not carry over.
void TPagePainter::SetInkField(const QString &field, const QString &caption, bool shared)
{
    FInkField = TInk();
    FInkField.Field = field;
    FInkField.Caption = caption;
    FInkField.Shared = shared;
}

void TPagePainter::SetInkCell(double left, double right)
{
    FInkField.CellLeft = left;
    FInkField.CellRight = right;
}

// The box covers the inked part only: blanks at both ends are left out, and the left edge moves
// right by the width of the leading blanks. A centred text is still centred on its whole width,
// blanks included. Example: " AB" centred at 100 mm with a whole width of 10 mm and a lead of 2 mm
// gives left = 100 − 5 + 2 = 97. Centred texts skip OnSheet because their x is a centre, not a
// left edge.
void TPagePainter::NoteInk(double x, bool centred, const QString &written, double y)
{
    if (!FInk)
        return;
    // Of a text far wider than the sheet, what reaches it (and a little
    // more): enough to judge where it leaves the sheet, at the cost of a row.
    const QString text = centred ? written : OnSheet(int(std::floor(x)), written);
    qsizetype first = 0, end = text.size();
    while (first < end && text.at(first).isSpace())
        ++first;
    while (end > first && text.at(end - 1).isSpace())
        --end;
    // Empty or all-blank texts leave no record.
    if (first == end)
        return; // no ink
    const QFontMetricsF &fm = FMeasureMetrics;
    const double mm = 25.4 / kMeasureDpi;
    const double whole = fm.horizontalAdvance(text) * mm;
    // When nothing was trimmed, the whole width is reused instead of measuring the text a second
    // time.
    const bool trimmed = first > 0 || end < text.size();
    const double lead = first > 0 ? fm.horizontalAdvance(text.left(first)) * mm : 0.0;
    const QString inked = trimmed ? text.mid(first, end - first) : text;
    const double width = trimmed ? fm.horizontalAdvance(inked) * mm : whole;
    const double left = (centred ? x - whole / 2 : x) + lead;
    const double height = (fm.ascent() + fm.descent()) * mm;
    // The copy carries the current field, caption, shared flag and cell edges; only the box, text
    // and font are set per text.
    TInk ink = FInkField;
    ink.Box = QRectF(left, y - height, width, height);
    ink.Text = inked;
    ink.MeasureFont = FMeasureFont;
    FInk->append(ink);
}

// Pixel size is points × 1200 / 72, so 12 pt becomes 200 px; qMax keeps a zero or negative size at
// one point. The key is stored here once, since QFont::key is slow.
void TPagePainter::SetMeasureFont(const QFont &font, int points)
{
    FMeasureFont = font;
    FMeasureFont.setHintingPreference(QFont::PreferNoHinting);
    FMeasureFont.setPixelSize(qMax(1, points) * kMeasureDpi / 72);
    FMeasureMetrics = QFontMetricsF(FMeasureFont);
    FMeasureKey = FMeasureFont.key();
}

// The top is the pixel of y minus the cell height, so the cell's bottom edge sits on y.
QPoint TPagePainter::TextOutOrigin(int x, double y, int textHeight) const
{
    return QPoint(FState.PxX(x), FState.PxY(y) - textHeight);
}

QPoint TPagePainter::TextCenterOrigin(int c, double y, int textWidth, int textHeight) const
{
    return QPoint(FState.CenteredLeft(c, textWidth), FState.PxY(y) - textHeight);
}

// The pen takes the font colour only for the duration of drawText and is then restored, so later
// lines keep the caller's pen. Text is drawn at its baseline, the cell top plus the ascent.
void TPagePainter::DrawTextCell(const QPoint &topLeft, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFontMetrics fm = FCanvas.fontMetrics();
    const QPen pen = FCanvas.pen();
    FCanvas.setPen(QPen(FFontColor));
    FCanvas.drawText(QPoint(topLeft.x(), topLeft.y() + fm.ascent()), text);
    FCanvas.setPen(pen);
}

// save/restore puts back the pen, the font and the transform. Scaling after translating keeps
// (`left`, `baseline`) in preview pixels while the glyphs of the 1200 dpi font shrink by k.
void TPagePainter::DrawScaledText(double left, double baseline, const QString &text)
{
    if (text.isEmpty())
        return;
    const double k = ScreenScale();
    FCanvas.save();
    FCanvas.setPen(QPen(FFontColor));
    FCanvas.setFont(FMeasureFont);
    FCanvas.translate(left, baseline);
    FCanvas.scale(k, k);
    FCanvas.drawText(QPointF(0, 0), text);
    FCanvas.restore();
}

// Long texts are measured in 64-character pieces until the running total passes room = 317 − x mm;
// for example, at x = 20 the room is 297 mm. The result runs to the end of the piece that crosses
// the limit, so it reaches a little past the edge. Pieces can be summed because drawing fonts have
// kerning and shaping turned off.
QString TPagePainter::OnSheet(int x, const QString &text) const
{
    // Short texts, the usual, are drawn as they are.
    if (text.size() <= 200)
        return text;
    // The spread is 297 mm wide; a little past it the glyphs print nowhere.
    const double room = 297 + 20 - x;
    constexpr qsizetype kPiece = 64;
    double advance = 0;
    for (qsizetype i = 0; i < text.size(); i += kPiece) {
        advance += FMeasureMetrics.horizontalAdvance(text.mid(i, kPiece));
        if (MeasureUnitsToMm(advance) > room) {
            qsizetype end = std::min(i + kPiece, text.size());
            // A cut right after a high surrogate takes one more code unit, so a surrogate pair is
            // never split.
            if (end < text.size() && text.at(end - 1).isHighSurrogate())
                ++end;
            return text.left(end);
        }
    }
    return text;
}

// Ink is noted before the measure-only check, so a measuring pass records every text it would
// draw. On the screen, the baseline sits the scaled descent above y.
void TPagePainter::TextOutMm(int x, const QString &text, double y)
{
    NoteInk(x, false, text, y);
    if (FMeasureOnly)
        return;
    if (OnScreen()) {
        // The baseline where the paper has it: the font's descent above the line.
        DrawScaledText(FState.PxX(x), FState.PxY(y) - FMeasureMetrics.descent() * ScreenScale(), OnSheet(x, text));
        return;
    }
    DrawTextCell(TextOutOrigin(x, y, TextHeight(text)), OnSheet(x, text));
}

// On the screen, the left edge is c × ScaleX minus half the scaled advance of the full text; on
// the printer, TextCenterOrigin centres the canvas-font width.
void TPagePainter::TextCenterAtMm(int c, const QString &text, double y)
{
    NoteInk(c, true, text, y);
    if (FMeasureOnly)
        return;
    if (OnScreen()) {
        const double k = ScreenScale();
        DrawScaledText(c * double(FState.ScaleX) - FMeasureMetrics.horizontalAdvance(text) * k / 2,
                       FState.PxY(y) - FMeasureMetrics.descent() * k, text);
        return;
    }
    DrawTextCell(TextCenterOrigin(c, y, TextWidth(text), TextHeight(text)), text);
}

// Example: X = 30 and Length = 40 give c = 30 + 20 = 50.
void TPagePainter::TextCenterOnLineMm(const TLinePos &pos, const QString &text, double y)
{
    TextCenterAtMm(pos.X + RoundHalfEven(pos.Length / 2.0), text, y);
}

void TPagePainter::TextCenterLeftMm(const QString &text, double y)
{
    TextCenterAtMm(FState.QWorkCenterX, text, y);
}

// Only the painting is skipped in measure-only mode; LineMm has already recorded the rule.
void TPagePainter::StrokeLine(const QPoint &from, const QPoint &to)
{
    if (FMeasureOnly)
        return;
    FCanvas.drawLine(from, to);
}

void TPagePainter::HLineOnLineMm(const TLinePos &pos)
{
    HLineMm(pos.X, pos.Length, pos.Y);
}

void TPagePainter::HLineMm(int x, int length, double y)
{
    LineMm(x, x + length, y, y);
}

void TPagePainter::VLineMm(int x, double y1, double y2)
{
    LineMm(x, x, y1, y2);
}

// The rule is recorded in millimetres before conversion, so the record does not depend on the
// target or zoom.
void TPagePainter::LineMm(int x1, int x2, double y1, double y2)
{
    if (FRules)
        FRules->append(TRule{double(x1), y1, double(x2), y2});
    StrokeLine(QPoint(FState.PxX(x1), FState.PxY(y1)), QPoint(FState.PxX(x2), FState.PxY(y2)));
}

// Sizes of zero or below become 1 point. On the screen, the pixel size from ScreenFontPixels is
// kept at 1 or more.
void TPagePainter::ApplySize(QFont &font, int points) const
{
    if (points <= 0)
        points = 1;
    if (FState.DrawTarget == TDrawTarget::Screen)
        font.setPixelSize(qMax(1, FState.ScreenFontPixels(points)));
    else
        font.setPointSize(points);
}

// The measuring font is taken before ApplySize, so screen zoom never changes the measurements. The
// text colour is replaced by the font's own.
void TPagePainter::SetCanvasFont(const TDtkFont &font)
{
    QFont f = font.ToQFont();
    SetMeasureFont(f, font.Size);
    ApplySize(f, font.Size);
    FFontColor = font.Color;
    FCanvas.setFont(f);
}

// Starts from the current canvas font, so its family is kept and the text colour is left
// unchanged. PrepareDrawingFont turns kerning, shaping and hinting off before measuring.
void TPagePainter::SetCanvasFontSize(int size, bool bold)
{
    QFont f = FCanvas.font();
    f.setBold(bold);
    f.setItalic(false);
    PrepareDrawingFont(f);
    SetMeasureFont(f, size);
    ApplySize(f, size);
    FCanvas.setFont(f);
}

} // namespace blanker
