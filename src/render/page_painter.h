#pragma once
// Drawing in millimetres on one page: the preview image or the printer's
// page, whichever QPainter device the caller opened. The painter converts
// millimetres with the mapping of its drawing state and draws texts and
// straight lines; it never owns the canvas: the caller sets the pen, the
// brush and the font (SetCanvasFont), and the routines measure and draw.
//
// A text is placed by its bottom: its cell, as tall as the font's height,
// ends exactly at Y, so a text written at the Y of a ruled line stands on it.
// Widths and heights are measured anew on every call, so a font change
// between calls takes effect at once.

#include "render/draw_state.h"
#include "render/print_fonts.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <limits>

class QPainter;

namespace blanker {

// How far one text may reach into another before it counts: less than a
// printer's placement varies.
constexpr double kInkSlackMm = 0.3;
// How far a text may reach past the ruled line closing its cell before it
// counts: texts are fitted by their width in whole millimetres, so rounding
// alone may take one up to half a millimetre past its line.
constexpr double kCellSlackMm = 0.5;

// One text as it lands on the page, in millimetres from the sheet's corner:
// left and right from the text's measured width (blanks at its ends left
// out), top and bottom from the font's ascent and descent around the
// baseline, so the box ends at the Y the text was written on. The painter
// writes one for every text it draws or, measuring only, would draw; the
// check of a group reads nothing else about where ink goes.
struct TInk {
    QRectF Box;
    QString Text;
    QString Field;   // what it is: a column's or control's name, "subject:3", "mark:3", ...
    QString Caption; // the same in Ukrainian, for messages
    bool Shared = false; // the same for every graduate (shared data, institution name)
    // The ruled lines that close the text's cell or column, when it has one;
    // NaN where the text has no line to keep to on that side.
    double CellLeft = std::numeric_limits<double>::quiet_NaN();
    double CellRight = std::numeric_limits<double>::quiet_NaN();
    QFont MeasureFont; // the font it was measured in (at the measuring resolution)
};

// One straight rule as drawn, in millimetres from the sheet's corner: the
// blank's rows and the layout lines printed with it. The fit of a layout to a
// scanned blank reads the rules the blank draws from these.
struct TRule {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
};

// The millimetre width of `text` in a measuring font (see TPagePainter::MeasureFont).
double MeasuredWidthMm(const QFont &measureFont, const QString &text);
// An advance in a measuring font (QFontMetricsF of it), in millimetres.
double MeasureUnitsToMm(double advance);

class TPagePainter {
public:
    // The canvas font colour starts as the painter's pen colour.
    TPagePainter(QPainter &canvas, const TDrawState &state);

    QPainter &Canvas() const { return FCanvas; }
    const TDrawState &State() const { return FState; }

    // Size of a text in the canvas font, in device pixels. On the screen
    // texts are drawn as the paper has them: laid out at the reference
    // resolution and scaled down, never at a rounded screen font size, so a
    // text is as wide on the preview at any zoom as on paper.
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;
    // Width of a text in whole millimetres, measured at one reference
    // resolution with hinting off whatever the target, so that the preview at
    // any zoom, the printer and the PDF break and fit texts alike.
    int TextWidthMm(const QString &text) const;
    // What of `text`, written at x, can reach the sheet: a text far wider
    // than the sheet (a cell holds 32,767 characters) is drawn, recorded and
    // measured only to a little past the sheet's edge, where nothing prints
    // (and a PDF would carry every glyph).
    QString OnSheet(int x, const QString &text) const;
    // The advance of a text in the measuring font, unrounded. Advances add
    // up (no kerning, no shaping), so a row measures the sum of its words and
    // blanks, and TextWidthMm(text) is AdvanceToMm(MeasureAdvance(text)).
    double MeasureAdvance(const QString &text) const;
    static int AdvanceToMm(double advance);
    // Height of a text line of the canvas font in millimetres, measured the
    // same way.
    double TextHeightMm() const;
    // The font texts are measured in (the canvas font at the reference
    // resolution); its key names the measurement for caches.
    const QFont &MeasureFont() const { return FMeasureFont; }
    // The measuring font's key, for caches of widths (QFont::key is slow).
    const QString &MeasureFontKey() const { return FMeasureKey; }

    // Text with its left edge at x and its bottom at y.
    void TextOutMm(int x, const QString &text, double y);
    // Text centred on c, its bottom at y.
    void TextCenterAtMm(int c, const QString &text, double y);
    // Text centred on the middle of a line: c = X + Round(Length / 2).
    void TextCenterOnLineMm(const TLinePos &pos, const QString &text, double y);
    // Text centred on the middle of the title spread's left part.
    void TextCenterLeftMm(const QString &text, double y);

    void HLineOnLineMm(const TLinePos &pos);
    void HLineMm(int x, int length, double y);
    void VLineMm(int x, double y1, double y2);
    void LineMm(int x1, int x2, double y1, double y2);

    // The canvas font becomes a copy of `font` (name, size, style, colour);
    // on the screen its pixel height is the font's height multiplied by Zoom
    // and rounded, on the printer it keeps its size in points.
    void SetCanvasFont(const TDtkFont &font);
    // Keeps the canvas font's name and colour; sets the size in points and
    // bold or plain (not italic), scaled on the screen as above.
    void SetCanvasFontSize(int size, bool bold);

    // A painter that only measures: the routines place and measure as
    // always but paint no text and no line (the check of a whole group runs
    // the drawing so, on nothing).
    void SetMeasureOnly(bool on) { FMeasureOnly = on; }
    bool MeasureOnly() const { return FMeasureOnly; }

    // Where the texts drawn from now on are noted (nullptr: nowhere), and
    // what they are. A cell set with SetInkCell holds until the next field.
    void SetInkRecord(QList<TInk> *record) { FInk = record; }
    QList<TInk> *InkRecord() const { return FInk; }
    void SetInkField(const QString &field, const QString &caption, bool shared = false);
    // Where the rules drawn from now on are noted (nullptr: nowhere); noted
    // when measuring only, too.
    void SetRuleRecord(QList<TRule> *record) { FRules = record; }
    void SetInkCell(double left, double right);
    // The box of the text noted last (nullptr when none was).
    TInk *LastInk() const { return FInk && !FInk->isEmpty() ? &FInk->last() : nullptr; }

    // Colour of texts (the pen colours the lines).
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor &color) { FFontColor = color; }

    // Top-left device pixel of a text cell, as the routines above place it.
    QPoint TextOutOrigin(int x, double y, int textHeight) const;
    QPoint TextCenterOrigin(int c, double y, int textWidth, int textHeight) const;

private:
    void DrawTextCell(const QPoint &topLeft, const QString &text);
    // The screen: the text at the reference resolution, scaled to the
    // preview, its baseline's left end at (`left`, `baseline`) in pixels.
    void DrawScaledText(double left, double baseline, const QString &text);
    // Preview pixels per pixel of the reference resolution.
    double ScreenScale() const;
    bool OnScreen() const;
    // Notes a text whose left edge (centred: whose centre) is at x, bottom at y.
    void NoteInk(double x, bool centred, const QString &text, double y);
    void StrokeLine(const QPoint &from, const QPoint &to);
    void ApplySize(QFont &font, int points) const;
    void SetMeasureFont(const QFont &font, int points);

    QPainter &FCanvas;
    const TDrawState &FState;
    QColor FFontColor;
    QFont FMeasureFont;
    QString FMeasureKey;
    QFontMetricsF FMeasureMetrics{QFont()};
    bool FMeasureOnly = false;
    QList<TInk> *FInk = nullptr;
    QList<TRule> *FRules = nullptr;
    TInk FInkField; // the field, caption and cell of texts noted from now on
};

} // namespace blanker
