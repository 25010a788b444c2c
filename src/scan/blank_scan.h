#pragma once
// A scanned blank: the scan as a grey image, its resolution, and where the
// sheet lies on it. The layout is fitted to the scan and the preview shows it
// under the lines through the same placement: a sheet millimetre (x, y) is
// the scan pixel
//     Corner + R(Angle) * ((x, y) - Shift) * dpi / 25.4,
// R turning by Angle degrees (the sheet's horizontal as the scan shows it,
// clockwise on the screen positive).
//
// The placement is found from the scan: when the paper's edges show on a
// darker background (a scan larger than the sheet) the sheet's top-left
// corner and its turn come from the edges; otherwise the scan's own corner is
// the sheet's corner and the turn comes from the long printed rules, the
// scan being straightened about its centre. The user may shift it further.

#include <QImage>
#include <QString>

namespace blanker {

// The sheet of a spread, in millimetres.
inline constexpr double kSheetWidthMm = 297;
inline constexpr double kSheetHeightMm = 209;
// The largest turn of a scan that is straightened, in degrees.
inline constexpr double kMaxScanTurnDeg = 3;

struct TScanPlacement {
    double AngleDeg = 0;
    double CornerX = 0; // scan pixels
    double CornerY = 0;
    double ShiftXMm = 0;
    double ShiftYMm = 0;
    bool EdgesFound = false; // the corner came from the paper's edges
    bool operator==(const TScanPlacement &) const = default;
};

struct TScanImage {
    QImage Gray;   // Format_Grayscale8
    double Dpi = 0; // 0: the file does not say
    bool FromPdf = false;
};

// The resolution a file gives its image, or 0 when it gives none (image
// readers put a screen's 72 or 96 there then, which no scanner writes).
double FileDpi(const QImage &image);

// Reads a scan: PNG, JPEG, TIFF, BMP (whatever Qt's image readers take) or
// the first page of a PDF, drawn at `pdfDpi`. False with a Ukrainian `error`
// when the file cannot be read.
bool LoadScanImage(const QString &fileName, TScanImage *out, QString *error, double pdfDpi = 300);

// Where the sheet lies on a grey scan of `dpi`.
TScanPlacement FindScanPlacement(const QImage &gray, double dpi);

// The turn of the long horizontal rules of a grey scan, in degrees; 0 when
// too few are seen. `dpi` is the scan's resolution.
double RulesAngle(const QImage &gray, double dpi);

// The sheet straightened: kSheetWidthMm x kSheetHeightMm at `outDpi`, the
// scan placed by `placement` (white where the scan has nothing). Grey.
QImage StraightenedSheet(const QImage &gray, double dpi, const TScanPlacement &placement, double outDpi);

} // namespace blanker
