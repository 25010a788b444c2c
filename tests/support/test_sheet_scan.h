#pragma once
// Scans of the printer's test sheet made by the program itself: the sheet
// drawn by DrawTestSheet as a printer would put it on A4 paper in landscape
// (shifted, scaled about the middle of the spread and turned by the amounts
// asked for, as a printer misplaces its page), the paper laid on the
// scanner (turned on the glass, on a dark background or filling the image),
// then blurred and given grey noise. The calibration from a scan is tested
// on these.

#include <QImage>

namespace blanker::test {

struct TTestSheetScan {
    int Dpi = 300;
    double ShiftXMm = 0;   // where the printer put the page: moved right
    double ShiftYMm = 0;   // moved down
    double Scale = 1;      // printed at this size ("fit to page": 0.97)
    double PrintTurnDeg = 0; // the page turned against the paper, clockwise
    double ScanTurnDeg = 0;  // the paper turned on the glass, clockwise (90: a quarter)
    bool DarkCanvas = true;  // the paper on a dark background larger than it
    double Blur = 0.7;       // Gaussian sigma in pixels
    double Noise = 8;        // sigma of the grey noise
    unsigned Seed = 1;
};

// The paper: A4 in landscape.
inline constexpr double kTestPaperWidthMm = 297;
inline constexpr double kTestPaperHeightMm = 210;

// A grey scan with its resolution set.
QImage MakeTestSheetScan(const TTestSheetScan &recipe);

} // namespace blanker::test
