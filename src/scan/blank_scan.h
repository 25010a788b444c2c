#pragma once
// Where a blank's sheet lies on a scan, and the sheet straightened. A sheet
// millimetre (x, y) is the scan pixel
//     Corner + R(Angle) * ((x, y) - Shift) * dpi / 25.4,
// R turning by Angle degrees (the sheet's horizontal as the scan shows it,
// clockwise on the screen positive). The layout is fitted to the scan and the
// preview shows it under the lines through the same placement.
//
// The placement is found from the scan. When the paper's edges show on a
// darker background (a scan larger than the sheet on a dark lid) the sheet's
// corner and its turn come from the edges. Otherwise they come from the
// blank's own rules: the turn (up to ±3°) is the one that lines the long
// horizontal runs of ink up best, and the place is where the most of the
// blank's rules meet ink on the scan, so that a sheet lying anywhere on a
// white lid, or cut at a side, is placed by what is printed on it, never by
// the corner of the image. When the rules hardly meet the scan they place
// nothing: the scan's corner is taken, turned by the rules, and that is
// doubtful. When they meet it about as well in two places (a table's rows one
// row apart) the placement is doubtful and keeps the second place, for the
// fitted lines to choose between (PlaceBlank). The user may shift it further
// by hand.

#include "render/page_painter.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

namespace blanker {

struct TScanImage;

// The sheet of a spread, in millimetres.
inline constexpr double kSheetWidthMm = 297;
inline constexpr double kSheetHeightMm = 209;
// The largest turn of a scan that is straightened, in degrees.
inline constexpr double kMaxScanTurnDeg = 3;

// What the sheet's place on the scan was taken from.
enum class TPlacedBy {
    ScanCorner, // nothing better: the corner of the image, turned by the rules
    PaperEdges,
    BlankRules,
};

struct TScanPlacement {
    double AngleDeg = 0;
    double CornerX = 0; // scan pixels
    double CornerY = 0;
    double ShiftXMm = 0;
    double ShiftYMm = 0;
    TPlacedBy PlacedBy = TPlacedBy::ScanCorner;
    // The blank's rules met the scan about as well in two places; a
    // placement from the scan's corner is always doubtful.
    bool Doubtful = false;
    // The place the rules met nearly as well (the corner there, scan
    // pixels), for the lines to choose between; not remembered.
    bool HasRival = false;
    double RivalX = 0;
    double RivalY = 0;
    bool operator==(const TScanPlacement &) const = default;
};

// Why a scan read from `fileName` cannot hold the blank's sheet (it covers
// less than half of the sheet either way: most likely a wrong resolution);
// empty when it can.
QString BlankScanProblem(const TScanImage &scan, const QString &fileName);

// Where the sheet lies on a grey scan of `dpi` whose blank draws `rules`
// (in sheet millimetres, as BlankRules gives them; none: the edges or the
// scan's corner only).
TScanPlacement FindScanPlacement(const QImage &gray, double dpi, const QList<TRule> &rules);

// The turn of the long horizontal rules of a grey scan, in degrees; 0 when
// too few are seen. `dpi` is the scan's resolution.
double RulesAngle(const QImage &gray, double dpi);

// The sheet straightened: kSheetWidthMm x kSheetHeightMm at `outDpi`, the
// scan placed by `placement` (white where the scan has nothing). Grey.
QImage StraightenedSheet(const QImage &gray, double dpi, const TScanPlacement &placement, double outDpi);

// The sheet's top-left corner in millimetres from the scan's, the hand shift
// included.
QPointF SheetCornerMm(const TScanPlacement &placement, double dpi);

// "аркуш знайдено за лініями бланка: поворот 0,70°, кут аркуша на 3,5 мм
// правіше і 6,0 мм нижче від кута скану" and the like, in the user's locale.
QString PlacementText(const TScanPlacement &placement, double dpi);

} // namespace blanker
