#pragma once
// Scans of a blank made by the program itself, as offices make them: the
// blank of a spread drawn by the renderer as it prints it, in the grey of its
// print on paper of its own tone, with (for a filled form) the selected
// graduate's data in black and a stamp with a signature over the rules;
// rasterised, turned, lying on a scanner's lid (white, where the paper's
// edges do not show, or dark) or cut to the sheet's size, blurred and given
// noise; written as JPEG (at 75 % as offices save them), PNG, TIFF or PDF.
// The fit of the layout to a scan is tested and measured on these.

#include "state/app_state.h"

#include <QImage>
#include <QString>

namespace blanker {
class TSharedData;
}

namespace blanker::test {

// What shows around the sheet on the scan.
enum class TLid {
    None,  // the scan is the sheet's size: a turned sheet's corners are cut
    White, // a white lid larger than the sheet: the paper's edges hardly show
    Dark,  // a dark lid: the paper's edges show
};

struct TScanRecipe {
    TPart Part = pTitul;
    int Dpi = 300;
    double AngleDeg = 0;     // the sheet's turn on the scan, about its centre
    TLid Lid = TLid::None;
    // Where the sheet's corner lies on the scan before the turn, and the
    // scan's size (0: the sheet's, or with a lid the sheet with margins).
    double SheetXMm = 0;
    double SheetYMm = 0;
    double ScanWidthMm = 0;
    double ScanHeightMm = 0;
    double Blur = 0;         // Gaussian sigma in pixels
    double Noise = 0;        // sigma of the grey noise
    bool Filled = false;     // the graduate's data printed too, in black
    double PenMm = 0.17;     // width of the printed rules
    bool Stamp = false;      // a round stamp and a signature over the rules
    int Paper = 255;         // grey of the paper
    int Ink = 0;             // grey of the blank's print
};

// A lid's margins when the recipe gives none: the sheet's corner this far
// from the scan's, the scan this much larger than the sheet.
inline constexpr double kLidMarginXMm = 14;
inline constexpr double kLidMarginYMm = 11;
inline constexpr double kLidExtraWidthMm = 30;
inline constexpr double kLidExtraHeightMm = 26;

// A grey scan with its resolution set.
QImage MakeScan(TAppState &state, const TSharedData &shared, const TScanRecipe &recipe);

// Where the sheet's top-left corner lies on a scan made by `recipe`, in
// millimetres from the scan's corner (the turn about the sheet's centre counted).
QPointF SheetCornerOnScan(const TScanRecipe &recipe);

// Files that claim more than they hold, as a hostile or broken file may: a
// PNG whose header says `width` x `height` grey pixels at `dpi` (0: no
// resolution) with a few bytes of image data, and a PDF of one page
// `widthPt` x `heightPt` that, with `pictureSide`, declares a picture that
// many pixels square.
QByteArray PngClaiming(quint32 width, quint32 height, double dpi);
QByteArray PdfOfOnePage(double widthPt, double heightPt, int pictureSide = 0);

// Writes the scan as `format` ("png", "jpg", "tif", "pdf"; JPEG at
// `jpegQuality`) with its resolution; false when it could not be written.
bool WriteScan(const QImage &scan, const QString &fileName, const QString &format, int jpegQuality = 75);

} // namespace blanker::test
