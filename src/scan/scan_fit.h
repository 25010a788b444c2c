#pragma once
// Fitting the layout lines of a spread to the printed rules of a scanned
// blank, and how sure the fit is.
//
// The blank of the spread is drawn (measuring only) with every line where it
// is and once more with each line moved by a millimetre, which gives the
// rules each line draws: the line itself, the rows ruled from it (evenly
// between a part's first and last line, so they follow both), the vertical
// lines of the tables. The pattern is matched to the straightened scan as a
// whole (TRuleInk): a line is moved together with its rows and with the lines
// it shares rows with, so that it is not caught by a neighbour's row; the
// move that gains most is taken first. Lines whose X shows (the ends of their
// rules, the vertical rules) are fitted across as well, to whole millimetres.
//
// A line moves only on evidence. Its own rule must show where the fit puts
// it; a line that would move must find no second place about as good within
// reach (its own place included), and the rows it shares with other lines
// must show too. A line that fails any of these is left where it is and
// listed as not found, and the others are fitted again without it.
//
// The result says how sure it is: the placement of the sheet, how many lines
// moved, stayed or were not found, and the doubts (too few lines found, the
// placement doubtful, the lines all moved alike) that should stop a registrar
// from taking it without a look.

#include "state/app_state.h"
#include "render/page_painter.h"
#include "scan/blank_scan.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace blanker {

class TImgLine;
class TLineSet;
class TSharedData;
struct TScanImage;

struct TLineMove {
    TImgLine *Line = nullptr;
    int OldX = 0;
    double OldY = 0;
    int NewX = 0;
    double NewY = 0;
};

struct TScanFit {
    QList<TLineMove> Moved;     // lines found away from their place, spread order
    QList<TImgLine *> InPlace;  // lines found where they are
    QList<TImgLine *> NotFound; // lines left where they were: no rule, or one too weak or ambiguous
    TScanPlacement Placement;   // where the sheet was found to lie, the correction below made
    QPointF PlacementCorrectionMm; // what the lines told of the placement's own error
    QStringList Doubts;         // why the fit is not to be trusted as it is; empty when it is
    double Explained = 0;       // the share of the blank's rules that show where the fit puts them
    double Seconds = 0;         // how long the fit took
    qsizetype Found() const { return Moved.size() + InPlace.size(); }
    qsizetype Lines() const { return Found() + NotFound.size(); }
    bool Doubtful() const { return !Doubts.isEmpty(); }
};

// The rules the blank of `part` draws, the layout lines included, as it would
// print them. Leaves the state as it was (the lines the spread shows are
// decided as the preview decides them).
QList<TRule> BlankRules(TAppState &state, const TSharedData &shared, TPart part);

// Fits the lines of `part` to `sheet`: the straightened scan of the sheet
// (StraightenedSheet), grey, at `dpi`. The lines are left where they are; the
// moves are returned, without the placement and its doubts. With
// `correctPlacement` (a placement found from the rules themselves) a shift
// most lines share, a fraction of a millimetre, is the placement's error:
// taken out of the moves and returned in PlacementCorrectionMm.
TScanFit FitLinesToSheet(TAppState &state, const TSharedData &shared, TPart part, const QImage &sheet, double dpi,
                         bool correctPlacement = false);

// Where the sheet of `part`'s blank lies on `scan` (FindScanPlacement with the
// blank's rules); when the rules met the scan about as well in a second
// place, the lines are fitted at both and the place where they show more of
// the rules is taken, doubtful only when neither does clearly.
TScanPlacement PlaceBlank(TAppState &state, const TSharedData &shared, TPart part, const TScanImage &scan);

// The whole fit of `part` to `scan` lying as `placement` says: straightened,
// fitted and judged. The lines are left where they are.
TScanFit FitLinesToScan(TAppState &state, const TSharedData &shared, TPart part, const TScanImage &scan,
                        const TScanPlacement &placement);

// Puts the lines of `moves` at their new places (or, with `back`, the old
// ones) and brings their linked lines along.
void ApplyLineMoves(TLineSet &lines, const QList<TLineMove> &moves, bool back = false);

// "Прізвище (SurnameLine): Y 53,0 → 54,4 мм" and the like; X only where it changed.
QString LineMoveText(const TLineMove &move);
// The name a line is known by in these lists.
QString FitLineName(const TImgLine *line);
// "Переміщено ліній: 3, на місці: 20, не знайдено: 1 (з 24)."
QString FitCountsText(const TScanFit &fit);

} // namespace blanker
