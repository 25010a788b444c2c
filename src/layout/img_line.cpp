/*
 * Implements the layout-line model. Each line keeps its X, length and Y in millimetres and turns
 * them into a pixel rectangle for its preview picture by multiplying by the scale in the shared
 * drawing state and rounding. Setters update the millimetres, move the rectangle and refresh the
 * hover hint. Changes of colour, visibility and caption end in Redraw, which emits Changed so the
 * widget repaints. The linked and vertical kinds override the coordinate getters so their position
 * comes from associate lines, and each kind paints its picture with PaintPicture and prints its
 * rule in millimetres with Print.
 */
#include "layout/img_line.h"

#include "render/page_painter.h"
#include "text/locale_format.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace blanker {

namespace {
// Appended after the last coordinate of every position hint, so it begins with that coordinate's
// unit and then gives the mouse and arrow-key move instructions.
const QString kMoveTail = QStringLiteral(
    " мм <p><p>Для переміщення використовуйте <b>мишу</b> або <b>стрілки</b> клавіатури."
    "<p>Для більш точного переміщення утримуйте <b>Ctrl разом зі стрілками</b>.");

// The picture's pen is 2 pixels wide; a font of 8 points is the start.
constexpr int kPenWidth = 2;
} // namespace

// Picks the coordinates by kind: an X-linked line reports only its top, Y-linked and vertical
// lines only their left, and a free line both. Values come through the virtual X() and Y(), so a
// linked line shows its associate's coordinate; Y goes through the current locale format, X is a
// plain integer.
QString ActiveLineStatus(const TImgLine *line)
{
    if (!line)
        return QString();
    const TLocaleFormat &f = TLocaleFormat::current();
    switch (line->Kind()) {
    case TImgLine::kXLinked:
        return QStringLiteral("Лінія: зверху %1\u00A0мм").arg(f.FormatFixed(line->Y(), 4, 1));
    case TImgLine::kYLinked:
    case TImgLine::kVertical:
        return QStringLiteral("Лінія: зліва %1\u00A0мм").arg(line->X());
    default:
        return QStringLiteral("Лінія: зліва %1\u00A0мм, зверху %2\u00A0мм").arg(line->X()).arg(f.FormatFixed(line->Y(), 4, 1));
    }
}

// Reads through the virtual getters, so a linked or vertical line gives its derived coordinate,
// not its stored copy.
TLinePos LinePos(const TImgLine &line)
{
    return TLinePos{line.X(), line.Length(), line.Y()};
}

// ---------------------------------------------------------------- TImgLine

TImgLine::TImgLine(const TDrawState &scale, const QString &name, TPart part, int length, const QString &lineHint,
                   const QString &text, QObject *parent)
    : TImgLine(kFree, scale, name, part, length, lineHint, text, parent)
{
}

TImgLine::TImgLine(TKind kind, const TDrawState &scale, const QString &name, TPart part, int length,
                   const QString &lineHint, const QString &text, QObject *parent)
    : QObject(parent)
    , FScale(scale)
    , FKind(kind)
    , FPart(part)
    , FText(text)
{
    setObjectName(name);
    // While the base is being built, the virtual calls made from Construct (UpdateHint through
    // SetX and SetY, and ReScale) run the TImgLine versions, because the derived part does not
    // exist yet. The derived constructors therefore call UpdateHint again, and the vertical one
    // also ReScale.
    Construct(length, lineHint);
}

TImgLine::~TImgLine() = default;

void TImgLine::Construct(int length, const QString &lineHint)
{
    FFont = QFont(QStringLiteral("Times New Roman"));
    FFont.setPointSize(8);
    FPenColor = kLineGrey;
    // The members start at zero, so SetY(10) passes its equality check; SetLength with a length of
    // 0 returns at once and leaves the picture width 0.
    SetX(10);
    SetY(10);
    SetLength(length);
    SetHeight(9);
    FIsDragging = false;
    FActive = false;
    FVisible = false;
    FCursor = Qt::SizeAllCursor;
    SetConstHint(lineHint);
    ReScale();
}

int TImgLine::X() const
{
    return FXmm;
}

double TImgLine::Y() const
{
    return FYmm;
}

void TImgLine::SetX(int value)
{
    FXmm = value;
    // There is no equality check here, so the left edge and the hint are always refreshed.
    // Example: 10 mm at a ScaleX of 3.78 pixels per millimetre gives 37.8, rounded to 38 pixels.
    SetLeft(RoundHalfEven(double(value) * double(FScale.ScaleX)));
    UpdateHint();
}

void TImgLine::SetY(double value)
{
    if (value == FYmm)
        return;
    FYmm = value;
    // The rule of a line without caption lies 4 pixels below the picture's
    // top; ReScale places a captioned line exactly.
    SetTop(RoundHalfEven(value * double(FScale.ScaleY)) - 4);
    UpdateHint();
}

void TImgLine::SetLength(int value)
{
    if (value == FLmm)
        return;
    FLmm = value;
    // Only the width changes; the hint holds no length, so it is not rebuilt.
    SetWidth(RoundHalfEven(double(value) * double(FScale.ScaleX)));
}

void TImgLine::SetConstHint(const QString &value)
{
    if (value == FConstHint)
        return;
    // FHumanName keeps the plain text for AccessibleName, while FConstHint wraps it in bold and
    // two paragraph breaks to head every position hint.
    FHumanName = value;
    FConstHint = QStringLiteral("<b>%1</b><p><p>").arg(value);
}

QString TImgLine::AccessibleName() const
{
    // A caption made only of spaces is ignored; otherwise it is returned with runs of white space
    // collapsed. With neither a caption nor a hint name, the fixed generic label is returned.
    if (!FText.trimmed().isEmpty())
        return FText.simplified();
    if (!FHumanName.isEmpty())
        return FHumanName;
    return QStringLiteral("Лінія макета");
}

void TImgLine::SetText(const QString &value)
{
    if (value == FText)
        return;
    // A caption makes the picture taller and moves it up over its rule: a
    // line gaining or losing one is placed anew, or the rule would be drawn
    // where the old height put it.
    const bool hadText = !FText.isEmpty();
    FText = value;
    if (hadText != !FText.isEmpty())
        ReScale();
    else
        Redraw();
}

void TImgLine::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    // Activation only switches the colour; SetBlack and SetGrey each end in Redraw.
    if (value)
        SetBlack();
    else
        SetGrey();
}

void TImgLine::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Redraw();
}

QString TImgLine::PositionHint(bool withX, bool withY) const
{
    const TLocaleFormat &fmt = TLocaleFormat::current();
    QString hint = FConstHint;
    // The hint is the bold name, then the left value, a separator only when both coordinates are
    // shown, then the top value in the locale format. For example, a Y-linked line gets its name,
    // the left value and the move tail.
    if (withX)
        hint += QStringLiteral("Зліва <b>%1</b>").arg(FXmm);
    if (withX && withY)
        hint += QStringLiteral(" мм;<br>");
    if (withY)
        hint += QStringLiteral("Зверху <b>%1</b>").arg(fmt.FormatFixed(FYmm, 4, 1));
    return hint + kMoveTail;
}

void TImgLine::UpdateHint()
{
    // The free line shows both coordinates; the linked kinds override this to show only the
    // coordinate the user can move.
    FHint = PositionHint(true, true);
}

void TImgLine::SetGrey()
{
    FPenColor = kLineGrey;
    FFocusRect = false;
    Redraw();
}

void TImgLine::SetBlack()
{
    FPenColor = kLineBlack;
    // The dotted focus frame is shown on the active line unless the drawing state says the blank
    // itself is being printed.
    FFocusRect = !FScale.PrintingWithBlank;
    Redraw();
}

void TImgLine::ReScale()
{
    // Left and width are recomputed from the stored millimetres, not from the virtual X(), so a
    // linked line is placed by its stored copy.
    SetLeft(RoundHalfEven(double(FXmm) * double(FScale.ScaleX)));
    SetWidth(RoundHalfEven(double(FLmm) * double(FScale.ScaleX)));
    if (!FText.isEmpty()) {
        // A negative height is the character height without internal leading,
        // which is what a pixel size gives.
        // The interface font of the preview is 8 points (-11 pixels at 96
        // pixels per inch), scaled by the zoom.
        FFont.setPixelSize(std::max(1, FScale.ScreenFontPixels(8)));
        FTextHeight = QFontMetrics(FFont).height();
        // The picture is the text height plus 2 pixels tall, with the rule at the text height less
        // 2, so the caption sits above the rule. Example: a text height of 13 gives DeltaY 11 and
        // a height of 15.
        FDeltaY = FTextHeight - 2;
        SetHeight(FTextHeight + 2);
    } else {
        // Without a caption the picture is 8 pixels tall, with the rule in row 4, its middle.
        FDeltaY = 4;
        SetHeight(8);
    }
    // Subtracting DeltaY puts the rule, not the top of the picture, on the pixel row of the Y
    // position.
    SetTop(RoundHalfEven(FYmm * double(FScale.ScaleY)) - FDeltaY);
    // Both colour setters emit Changed, so every ReScale ends in one repaint request.
    if (FActive)
        SetBlack();
    else
        SetGrey();
}

void TImgLine::Redraw()
{
    emit Changed();
}

void TImgLine::SetLeft(int left)
{
    FGeometry.moveLeft(left);
}

void TImgLine::SetTop(int top)
{
    FGeometry.moveTop(top);
}

void TImgLine::SetWidth(int width)
{
    // Negative sizes are clamped to 0.
    FGeometry.setWidth(std::max(0, width));
}

void TImgLine::SetHeight(int height)
{
    FGeometry.setHeight(std::max(0, height));
}

void TImgLine::PaintPicture(QPainter &painter) const
{
    painter.save();
    QPen pen(FPenColor);
    pen.setWidth(kPenWidth);
    painter.setPen(pen);
    // The rule runs the full width of the picture at DeltaY. The caption's baseline is at the font
    // ascent, so its top touches the top of the picture.
    painter.drawLine(0, FDeltaY, Width(), FDeltaY);
    if (!FText.isEmpty()) {
        painter.setFont(FFont);
        painter.drawText(QPoint(0, QFontMetrics(FFont).ascent()), FText);
    }
    if (FFocusRect) {
        QPen dots(FPenColor);
        dots.setStyle(Qt::DotLine);
        painter.setPen(dots);
        // One pixel is taken off the width and the height so the frame stays inside the picture.
        painter.drawRect(0, 0, Width() - 1, Height() - 1);
    }
    painter.restore();
}

void TImgLine::Print(TPagePainter &painter) const
{
    QPainter &canvas = painter.Canvas();
    const QFont saved = canvas.font();
    painter.SetCanvasFontSize(8, false); // the typeface stays
    // The rule uses the virtual coordinates, so linked lines print at their associate's position.
    // The caption is placed at the stored X, half a millimetre further from the top than the
    // stored Y.
    painter.HLineMm(X(), Length(), Y());
    if (!FText.isEmpty())
        painter.TextOutMm(FXmm, FText, FYmm + 0.5);
    // Restoring the saved font leaves the canvas as it was for whatever prints next.
    canvas.setFont(saved);
}

// ------------------------------------------------------------ linked lines

TXLnkImgLine::TXLnkImgLine(const TDrawState &scale, const QString &name, TPart part, TImgLine *assoc, int length,
                           const QString &lineHint, const QString &text, QObject *parent)
    : TImgLine(kXLinked, scale, name, part, length, lineHint, text, parent)
    , FAssocIL(assoc)
{
    // An X-linked line moves only up and down, hence the vertical sizing cursor. UpdateHint is
    // called again because the base constructor could only run the base version.
    FCursor = Qt::SizeVerCursor;
    UpdateHint();
}

int TXLnkImgLine::X() const
{
    // With no associate, X reads as 0.
    return FAssocIL ? FAssocIL->X() : 0;
}

void TXLnkImgLine::UpdateHint()
{
    FHint = PositionHint(false, true);
}

TYLnkImgLine::TYLnkImgLine(const TDrawState &scale, const QString &name, TPart part, TImgLine *assoc, int length,
                           const QString &lineHint, const QString &text, QObject *parent)
    : TImgLine(kYLinked, scale, name, part, length, lineHint, text, parent)
    , FAssocIL(assoc)
{
    FCursor = Qt::SizeHorCursor;
    UpdateHint();
}

double TYLnkImgLine::Y() const
{
    return FAssocIL ? FAssocIL->Y() : 0.0;
}

void TYLnkImgLine::UpdateHint()
{
    FHint = PositionHint(true, false);
}

// ---------------------------------------------------------- vertical lines

TVertImgLine::TVertImgLine(const TDrawState &scale, const QString &name, TPart part, TImgLine *assocTop,
                           TImgLine *assocBottom, double topFlange, QObject *parent)
    : TImgLine(kVertical, scale, name, part, 8, QString(), QString(), parent)
    , FAssocBottomIL(assocBottom)
    , FAssocTopIL(assocTop)
    , FDeltaX(4)
    , FTopFlange(topFlange)
{
    // The base constructor gave the picture a length of 8 and no caption. ReScale is repeated here
    // so that the override, which uses the associates, sets the real top and height.
    FCursor = Qt::SizeHorCursor;
    UpdateHint();
    ReScale();
}

double TVertImgLine::Y() const
{
    // Example: a top associate at 20 mm with a flange of 2 puts the top at 18 mm.
    return FAssocTopIL ? FAssocTopIL->Y() - FTopFlange : 0.0;
}

double TVertImgLine::YBottom() const
{
    return FAssocBottomIL ? FAssocBottomIL->Y() : 0.0;
}

void TVertImgLine::UpdateHint()
{
    FHint = PositionHint(true, false);
}

void TVertImgLine::SetGrey()
{
    FPenColor = kLineGrey;
    FFocusRect = false;
    Redraw();
}

void TVertImgLine::SetBlack()
{
    FPenColor = kLineBlack;
    FFocusRect = false;
    Redraw();
}

void TVertImgLine::ReScale()
{
    // The picture is a fixed 8 pixels wide, with the rule drawn at DeltaX 4, and its height spans
    // from the top to the bottom associate. Example: a top of 18 mm and a bottom of 50 mm at a
    // ScaleY of 4 give a top of 72 and a height of 128 pixels.
    SetLeft(RoundHalfEven(double(X()) * double(FScale.ScaleX)));
    SetTop(RoundHalfEven(Y() * double(FScale.ScaleY)));
    SetWidth(8);
    SetHeight(RoundHalfEven((YBottom() - Y()) * double(FScale.ScaleY)));
    if (FActive)
        SetBlack();
    else
        SetGrey();
}

void TVertImgLine::RePos()
{
    // Only the top and height follow the associates; the left edge and the colour stay as they
    // are.
    SetTop(RoundHalfEven(Y() * double(FScale.ScaleY)));
    SetHeight(RoundHalfEven((YBottom() - Y()) * double(FScale.ScaleY)));
    Redraw();
}

void TVertImgLine::PaintPicture(QPainter &painter) const
{
    painter.save();
    QPen pen(FPenColor);
    pen.setWidth(kPenWidth);
    painter.setPen(pen);
    painter.drawLine(FDeltaX, 0, FDeltaX, Height());
    painter.restore();
}

void TVertImgLine::Print(TPagePainter &painter) const
{
    // The rule is printed at X from the top coordinate down to the bottom one, with no caption.
    painter.VLineMm(X(), Y(), YBottom());
}

} // namespace blanker
