#pragma once
// The check of a whole group before printing: every graduate's two spreads
// are drawn without output (the very drawing the printer gets, on a scratch
// page at the printer's mapping), and what that drawing reports is gathered
// with what the sheet and the shared data say about themselves.
//
// Where ink lands is judged from the drawing's own record of every text it
// put on the page (TInk), never from a second idea of the layout: texts
// printed on each other, off the sheet or in the printer's margin are
// errors; a text past the ruled line closing its cell, onto empty paper, is
// a warning with the millimetres.
//
// Other errors are what would print wrong: a mark the mark options cannot
// word (it would print as typed), a subject left off the back spread, a text
// needing more rows than its column, an empty series, number or registration
// number, a missing birthday, a number or registration number given twice, a
// subject with a mark but without hours or credits in the header. Warnings
// are what may be wrong: empty shared texts that the layout prints, dates
// that print but were never set, dates out of order, an unlikely age, an
// empty institution name, a name of fewer than three words, columns that
// print nothing where they stand, marks that look like another scale.
//
// The state is left as it was (selected graduate, spread, drawing target).

#include "state/app_state.h"

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>

namespace blanker {

class TSharedData;

enum class TCheckLevel { Error, Warning };

struct TCheckProblem {
    TCheckLevel Level = TCheckLevel::Error;
    int Pupil = -1;       // index into state.Pupils; -1: the whole group
    TPart Spread = pNone; // the spread that shows it; pNone: none in particular
    QString Field;        // Ukrainian name of the field or column
    QString Text;         // what is wrong, in Ukrainian
    int OverMm = 0;       // a text wider than its cell: by how many millimetres
    int OverRows = 0;     // a column's text: rows needed beyond those it has
    QRectF Area;          // where on the spread, in millimetres; empty: nowhere in particular

    bool operator==(const TCheckProblem &) const = default;
};

struct TGroupCheck {
    // By graduate (the group first, then in sheet order), errors before
    // warnings within each.
    QList<TCheckProblem> Problems;
    int Errors = 0;
    int Warnings = 0;
};

// `unprintable`: the margins of the sheet the printer cannot reach, in
// millimetres (4 mm all round for a PDF or a printer not known).
TGroupCheck CheckGroup(TAppState &state, const TSharedData &shared,
                       const QMarginsF &unprintable = QMarginsF(4, 4, 4, 4));

// Adds problems found elsewhere (the print journal's) to `check`, each in
// its place among the others (by graduate, errors first), and counts them.
void AddCheckProblems(TGroupCheck &check, const QList<TCheckProblem> &more);

// The errors that the sheet of `pupil`'s `spread` would print with: its
// own and the group's on that spread (or on no spread in particular).
QList<TCheckProblem> SheetErrors(const TGroupCheck &check, int pupil, TPart spread);

// Whether the group's marks are whole numbers from 2 to 5 (one at least):
// a 5-point sheet, whatever scale is chosen for it.
bool MarksAreFivePoint(const TAppState &state);
// What a 5 prints as under the ECTS or the 12-point scale of `options`,
// said to the user who chose that scale for a 5-point sheet; empty under
// the 5-point scale.
QString FivePointUnderScale(const TMarkOptions &options);

// "5 помилок і 2 попередження" / "помилок і попереджень немає".
QString CheckSummary(const TGroupCheck &check);
// Who a problem belongs to: "рядок 7, Бондаренко Анна" or "група".
QString ProblemOwner(const TAppState &state, int pupil);
QString SpreadName(TPart spread); // "титул", "зворот" or ""

// A plain-text table, one problem a line, for a terminal.
QString CheckTable(const TAppState &state, const TGroupCheck &check);
// JSON (UTF-8, ending with a line break):
//   {"graduates": N, "errors": N, "warnings": N,
//    "problems": [{"level": "error"|"warning", "row": sheet row or null,
//                  "graduate": name or null, "spread": "title"|"back"|null,
//                  "field": text, "message": text,
//                  "over_mm": number or null, "over_rows": number or null}]}
QByteArray CheckJson(const TAppState &state, const TGroupCheck &check);

} // namespace blanker
