#pragma once
// Fitting the layout lines of a spread to the printed rules of a scanned
// blank.
//
// The blank of the spread is drawn (measuring only) with every line where it
// is and once more with each line moved by a millimetre, which gives the
// pattern of rules each line draws: the line itself, the rows ruled from it
// (evenly between a part's first and last line, so they follow both), the
// vertical lines of the table of marks. The pattern is then matched to the
// scan as a whole: a line is moved together with its rows and with the lines
// it shares rows with, so that it is not caught by a neighbour's row.
//
// The scan is looked at through morphological openings that keep only
// straight runs of ink a couple of millimetres long: the letters of printed
// texts, stamps and data printed on a filled form fall out, the rules stay.
// A line whose own rule shows no ink where the fit put it keeps its place and
// is reported as not found.

#include "render/page_painter.h"
#include "state/app_state.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace blanker {

class TImgLine;
class TLineSet;
class TSharedData;

struct TLineMove {
    TImgLine *Line = nullptr;
    int OldX = 0;
    double OldY = 0;
    int NewX = 0;
    double NewY = 0;
};

struct TScanFit {
    QList<TLineMove> Moved;      // lines found away from their place, spread order
    QList<TImgLine *> Found;     // every line whose rule was found (moved or not)
    QList<TImgLine *> NotFound;  // lines of the spread left where they were
    double Seconds = 0;          // how long the fit took
};

// The rules the blank of `part` draws, the layout lines included, as it would
// print them. Leaves the state as it was (the lines the spread shows are
// decided as the preview decides them).
QList<TRule> BlankRules(TAppState &state, const TSharedData &shared, TPart part);

// Fits the lines of `part` to `sheet`: the straightened scan of the sheet
// (StraightenedSheet), grey, at `dpi`. The lines are left where they are; the
// moves are returned.
TScanFit FitLinesToSheet(TAppState &state, const TSharedData &shared, TPart part, const QImage &sheet, double dpi);

// Puts the lines of `moves` at their new places (or, with `back`, the old
// ones) and brings their linked lines along.
void ApplyLineMoves(TLineSet &lines, const QList<TLineMove> &moves, bool back = false);

// "Прізвище (SurnameLine): Y 53,0 → 54,4 мм" and the like; X only where it changed.
QString LineMoveText(const TLineMove &move);
// The name a line is known by in these lists.
QString FitLineName(const TImgLine *line);

} // namespace blanker
