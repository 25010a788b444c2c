#pragma once
// The five print fonts of the graduate's data. Each has a class of its own so
// that its defaults live in one place; the objects are plain values owned by
// the application state, so restoring the defaults replaces their contents
// and every reference to them stays valid.
//
// "Times New Roman" is the users' font on their desktops; on this system the
// font configuration resolves it to its metric twin Liberation Serif, whose
// glyphs have the same advance widths, so texts measure and wrap the same.

#include <QColor>
#include <QFont>
#include <QString>

namespace blanker {

class TDtkFont {
public:
    TDtkFont() = default;

    QString Name = QStringLiteral("Times New Roman");
    int Size = 11; // points
    bool Bold = true;
    bool Italic = true;
    QColor Color = QColor(Qt::black);

    // Height of a text line in millimetres for this font.
    double dYmm() const { return Size * 0.409; }

    // The font at its size in points, with the text shaping the drawing uses
    // (see PrepareDrawingFont).
    QFont ToQFont() const;

    bool operator==(const TDtkFont &) const = default;
};

// Series and number of the diploma, registration number.
class TFontSeriaNumb : public TDtkFont {
public:
    TFontSeriaNumb() = default;
};

// Surname, first name and patronymic.
class TFontFIO : public TDtkFont {
public:
    TFontFIO() { Size = 12; }
};

// The institution name.
class TFontSchool : public TDtkFont {
public:
    TFontSchool() = default;
};

// Everything on the back spread: subjects, hours, credits, marks, totals.
class TFontSubjMark : public TDtkFont {
public:
    TFontSubjMark() = default;
};

// Every other data inscription of the title spread.
class TFontOthers : public TDtkFont {
public:
    TFontOthers() = default;
};

// Texts are laid out glyph by glyph with the fonts' advance widths, without
// kerning or ligatures, as the desktop's text output does: a text measures the
// sum of its characters' widths, and the width the wrapping measures is the
// width printed. The advances are the font's own, unhinted: a font engine
// that rounds each advance to a whole device pixel (FreeType with full
// hinting, as Qt sets it up on Windows) would move a word's end by up to
// 0.2 mm at a PDF's 1200 dpi, and no two systems would print alike.
void PrepareDrawingFont(QFont &font);

// The family the font configuration gives for `font` (for "Times New Roman":
// "Liberation Serif").
QString ResolvedFamily(const QFont &font);

// Empty when the font's family is installed, itself or as its metric twin
// (Times New Roman - Liberation Serif, Arial - Liberation Sans, Courier New -
// Liberation Mono); otherwise a Ukrainian warning naming the family that is
// drawn instead, whose widths differ, so texts may not fit their places.
QString PrintFontWarning(const TDtkFont &font);

// Fonts delivered in a "fonts" folder beside the program (the Windows build
// brings the Liberation fonts): they are made known to the program, and a
// family the system lacks (Times New Roman, Arial, Courier New under Wine)
// is drawn in its metric twin among them. Nothing happens without the
// folder. Needs the application object.
void UseBundledFonts(const QString &executableDir);

} // namespace blanker
