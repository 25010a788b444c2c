#pragma once
// What a printed PDF holds, in millimetres of the spread: sheet sizes, words
// (pdftotext -bbox) and the long straight strokes (from a 10 pixels per mm
// rendering by pdftoppm).
//
// A printer is fed the paper 209 mm wide and 297 mm long and a landscape
// spread is turned a quarter onto it; CUPS writes the sheet so. Positions
// here are turned back: X from the left edge of the spread's 297 mm side,
// Y from its top edge, as the layout gives them.

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace blanker::testing {

struct TSheetSize {
    double WidthMm = 0; // of the sheet as written in the PDF
    double HeightMm = 0;
    bool Turned() const { return WidthMm < HeightMm; } // portrait sheet, spread turned onto it
};

struct TPrintedWord {
    int Page = 0; // 0-based
    QString Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0; // spread millimetres
};

struct TStroke {
    bool Horizontal = true;
    double At = 0;   // Y of a horizontal stroke, X of a vertical one (its middle)
    double From = 0; // where it starts and ends along its length
    double To = 0;
};

// Where the baseline of a text written with its cell's bottom at `y` lies:
// the cell ends at the font's descent below the baseline.
double BaselineMm(const QFont &font, double y);

class TPrintedPdf {
public:
    explicit TPrintedPdf(const QString &file);

    bool Ok() const { return FError.isEmpty(); }
    QString Error() const { return FError; }
    QString File() const { return FFile; }
    int PageCount() const { return int(FSizes.size()); }
    TSheetSize Sheet(int page) const { return FSizes.at(size_t(page)); }

    const std::vector<TPrintedWord> &Words() const { return FWords; }
    // The first word equal to `text` on `page`, or nullptr.
    const TPrintedWord *Find(const QString &text, int page = 0) const;
    // Strokes at least `minLengthMm` long on `page`.
    std::vector<TStroke> Strokes(int page, double minLengthMm = 10) const;

    // The box of the dark pixels of `page` inside `area` (spread mm), as
    // left, top, right and bottom in spread mm; false when there are none.
    bool InkBox(int page, double left, double top, double right, double bottom, double box[4]) const;

    // Pixels darker than mid-grey on `page` at 10 pixels per mm; -1 when it
    // cannot be rendered.
    int DarkPixels(int page) const;

    // The spread's X and Y of a point of the sheet, both in millimetres.
    static void ToSpread(const TSheetSize &sheet, double sheetX, double sheetY, double *x, double *y);

private:
    QImage Render(int page) const;
    mutable std::map<int, QImage> FRendered;

    QString FFile;
    QString FError;
    std::vector<TSheetSize> FSizes;
    std::vector<TPrintedWord> FWords;
};

} // namespace blanker::testing
