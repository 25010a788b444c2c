#pragma once
// Layout lines: the short rules on the preview that mark where each field of
// the blank is printed. A line holds its position in millimetres (the master
// data) and derives the pixel geometry of its on-screen picture from the
// preview scale; the widget that shows it only paints what this model says
// and forwards the mouse to it.
//
// The pictures and the printed rules use the one drawing state of the
// application (TAppState::Draw), so the preview, the printer and the PDF
// share one millimetre mapping.
//
// Four kinds: the free line, the X-linked line (its X is its associate's),
// the Y-linked line (its Y is its associate's) and the vertical line that
// spans between two other lines.

#include "render/draw_state.h"
#include "state/app_state.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

class QPainter;

namespace blanker {
class TPagePainter;
}

namespace blanker {

// The colours of a line's picture.
inline const QColor kLineGrey = QColor(0xC0, 0xC0, 0xC0);
inline const QColor kLineBlack = QColor(0, 0, 0);

class TImgLine : public QObject {
    Q_OBJECT
public:
    enum TKind { kFree, kXLinked, kYLinked, kVertical };

    // CreateHiddenLine: hidden, inactive, at (10 mm, 10 mm).
    TImgLine(const TDrawState &scale, const QString &name, TPart part, int length, const QString &lineHint,
             const QString &text, QObject *parent = nullptr);
    ~TImgLine() override;

    TKind Kind() const { return FKind; }
    QString Name() const { return objectName(); }

    // Millimetres. X-linked lines read X from their associate, Y-linked lines
    // Y, vertical lines compute Y from their top associate.
    virtual int X() const;
    virtual double Y() const;
    int Length() const { return FLmm; }
    void SetX(int value);
    void SetY(double value);
    void SetLength(int value);

    // The stored copies (for a linked line only used to place the picture).
    int StoredX() const { return FXmm; }
    double StoredY() const { return FYmm; }

    bool IsDragging() const { return FIsDragging; }
    void SetIsDragging(bool value) { FIsDragging = value; }
    TPart Part() const { return FPart; }
    void SetPart(TPart value) { FPart = value; } // the line set keeps the lists
    const QString &ConstHint() const { return FConstHint; }
    void SetConstHint(const QString &value);
    // What the line is called for a screen reader: its caption, else the
    // human name of its hint, else its component name.
    QString AccessibleName() const;
    const QString &Hint() const { return FHint; }
    const QString &Text() const { return FText; }
    void SetText(const QString &value);
    int TextHeight() const { return FTextHeight; }
    int DeltaY() const { return FDeltaY; }
    bool Active() const { return FActive; }
    void SetActive(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    // The picture on the preview, in preview pixels.
    QRect Geometry() const { return FGeometry; }
    int Left() const { return FGeometry.left(); }
    int Top() const { return FGeometry.top(); }
    int Width() const { return FGeometry.width(); }
    int Height() const { return FGeometry.height(); }
    QColor PenColor() const { return FPenColor; }
    bool ShowsFocusRect() const { return FFocusRect; }
    QFont PictureFont() const { return FFont; }
    Qt::CursorShape Cursor() const { return FCursor; }

    virtual void SetGrey();
    virtual void SetBlack();
    // Full placement of the picture from the millimetres and the scale.
    virtual void ReScale();
    // Paints the picture (rule and caption) with its top-left at (0, 0); the
    // white of the picture is transparent, so nothing else is filled.
    virtual void PaintPicture(QPainter &painter) const;
    // Draws the rule, and the caption in 8 points of the canvas font's
    // typeface, through the page painter's millimetre mapping; the canvas
    // font is left as it was.
    virtual void Print(TPagePainter &painter) const;

signals:
    // The picture must be painted again (position, size, colour or caption).
    void Changed();

protected:
    TImgLine(TKind kind, const TDrawState &scale, const QString &name, TPart part, int length,
             const QString &lineHint, const QString &text, QObject *parent);
    virtual void UpdateHint();
    void Redraw();
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    QString PositionHint(bool withX, bool withY) const;

    // The drawing state of the application: the preview scale the pictures
    // are placed by, and whether a print job prints the blank.
    const TDrawState &FScale;
    TKind FKind;
    int FXmm = 0;
    int FLmm = 0;
    double FYmm = 0;
    bool FIsDragging = false;
    TPart FPart = pNone;
    QString FConstHint;
    QString FHumanName; // the hint's name without markup
    QString FText;
    int FTextHeight = 0;
    int FDeltaY = 4;
    bool FActive = false;
    bool FVisible = false;
    QString FHint;
    QRect FGeometry;
    QColor FPenColor = kLineGrey;
    bool FFocusRect = false;
    QFont FFont;
    Qt::CursorShape FCursor = Qt::SizeAllCursor;

private:
    void Construct(int length, const QString &lineHint);
};

class TXLnkImgLine : public TImgLine {
    Q_OBJECT
public:
    TXLnkImgLine(const TDrawState &scale, const QString &name, TPart part, TImgLine *assoc, int length,
                 const QString &lineHint, const QString &text, QObject *parent = nullptr);
    int X() const override;
    TImgLine *AssocIL() const { return FAssocIL; }
    void SetAssocIL(TImgLine *line) { FAssocIL = line; }

protected:
    void UpdateHint() override;

private:
    TImgLine *FAssocIL = nullptr;
};

class TYLnkImgLine : public TImgLine {
    Q_OBJECT
public:
    TYLnkImgLine(const TDrawState &scale, const QString &name, TPart part, TImgLine *assoc, int length,
                 const QString &lineHint, const QString &text, QObject *parent = nullptr);
    double Y() const override;
    TImgLine *AssocIL() const { return FAssocIL; }
    void SetAssocIL(TImgLine *line) { FAssocIL = line; }

protected:
    void UpdateHint() override;

private:
    TImgLine *FAssocIL = nullptr;
};

class TVertImgLine : public TImgLine {
    Q_OBJECT
public:
    TVertImgLine(const TDrawState &scale, const QString &name, TPart part, TImgLine *assocTop,
                 TImgLine *assocBottom, double topFlange, QObject *parent = nullptr);

    // Top: the top associate's Y less the flange; 0 without top associate.
    double Y() const override;
    // Bottom: the bottom associate's Y; 0 without bottom associate.
    double YBottom() const;
    TImgLine *AssocTopIL() const { return FAssocTopIL; }
    void SetAssocTopIL(TImgLine *line) { FAssocTopIL = line; }
    TImgLine *AssocBottomIL() const { return FAssocBottomIL; }
    void SetAssocBottomIL(TImgLine *line) { FAssocBottomIL = line; }
    int DeltaX() const { return FDeltaX; }
    double TopFlange() const { return FTopFlange; }
    void SetTopFlange(double value) { FTopFlange = value; }

    void SetGrey() override;
    void SetBlack() override;
    void ReScale() override;
    // Top and height after an associate moved.
    void RePos();
    void PaintPicture(QPainter &painter) const override;
    void Print(TPagePainter &painter) const override;

protected:
    void UpdateHint() override;

private:
    TImgLine *FAssocBottomIL = nullptr;
    TImgLine *FAssocTopIL = nullptr;
    int FDeltaX = 4;
    double FTopFlange = 0;
};

// The status-bar text of the active line: its own coordinates, with the
// user's decimal separator; empty with no active line.
QString ActiveLineStatus(const TImgLine *line);

// (X, Length, Y) of a line, read through its properties.
TLinePos LinePos(const TImgLine &line);

} // namespace blanker
