#pragma once
// Scans of a blank made by the program itself: the blank of a spread drawn
// by the renderer as it prints it (and, for a filled form, the selected
// graduate's data), rasterised, turned, blurred and given noise, on a sheet of
// its own size or on a larger dark canvas. The fit of the layout to a scan is
// tested and measured on these.

#include "state/app_state.h"

#include <QImage>
#include <QString>

namespace blanker {
class TSharedData;
}

namespace blanker::test {

struct TScanRecipe {
    TPart Part = pTitul;
    int Dpi = 300;
    double AngleDeg = 0;      // the sheet's turn on the scan
    bool DarkCanvas = false;  // the sheet on a larger dark background
    double Blur = 0;          // Gaussian sigma in pixels
    double Noise = 0;         // sigma of the grey noise
    bool Filled = false;      // the graduate's data printed too
    int PenPx = 2;            // width of the printed rules
    bool Stamp = false;       // a round stamp over the lower rows of the left part
};

// Where the sheet's top-left corner lies on a dark-canvas scan, in
// millimetres from the canvas corner (before the turn about the sheet's centre).
inline constexpr double kCanvasMarginXMm = 14;
inline constexpr double kCanvasMarginYMm = 11;

// A grey scan with its resolution set.
QImage MakeScan(TAppState &state, const TSharedData &shared, const TScanRecipe &recipe);

// Writes the scan as `format` ("png", "jpg", "tif", "pdf"; JPEG at
// `jpegQuality`) with its resolution; false when it could not be written.
bool WriteScan(const QImage &scan, const QString &fileName, const QString &format, int jpegQuality = 80);

} // namespace blanker::test
