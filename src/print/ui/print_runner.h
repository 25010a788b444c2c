#pragma once
// A print run on a printer: the jobs of PlanPrintRun one after another, each
// recorded in the print journal, with the pause to turn the stack between
// the titles and the backs. Serves "Друкувати всю групу" with both spreads
// and the list of several groups.
//
// Before the first sheet goes out the run asks once, for all its groups and
// spreads, about sheets the journal says were printed before: print them
// all, skip them, or cancel. In a run of both spreads a skipped graduate is
// skipped on both, so the backs always match the stack of titles in hand.
// The jobs then go out without asking again.
//
// Groups are loaded into the state one at a time by LoadGroup (a run of the
// group already in the state needs none); the drawing is the caller's.
// Every job's sheets are recorded in the journal before they go and
// confirmed once the print system took them (TPrintJournalUi::HandOver).
// StopRequested is asked before every sheet: the sheet being drawn is
// finished, nothing after it is sent, and the journal holds exactly what
// went out. "Зупинити" at the turn sends no back at all; the backs that do
// go are recorded the same way, only for the titles this run sent.

#include "print/print_options.h"
#include "print/print_run.h"
#include "state/app_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;

namespace blanker {

class TPagePainter;
class TPrintJournalUi;

struct TPrintRunGroup {
    QString Name;      // "КН-41"
    QString SheetFile; // recorded with every sheet
    QList<int> Pupils; // graduates in print order
};

struct TPrintRunReport {
    bool Cancelled = false;    // nothing sent: the question before the run was refused
    bool Stopped = false;      // Stop pressed, or "Зупинити" at the turn
    bool TurnDeclined = false; // "Зупинити" at the turn
    bool Failed = false;
    QString Error;            // why it failed, for the user
    QList<int> TitlesSent;    // per group: sheets the print system took
    QList<int> BacksSent;
    QList<int> Skipped;       // per group: graduates left out as printed before
    int Sheets = 0;           // all sheets sent
    QStringList Warnings;     // "КН-41, Бойко Іван, титул: what was left off"
};

class TPrintRunner {
public:
    TPrintRunner(TAppState &state, TPrintJournalUi &journal, QPrinter &printer);

    // Makes group `group` the state's; false with the reason.
    std::function<bool(int group, QString *error)> LoadGroup;
    // Draws the spread of graduate `pupil` of the loaded group; returns what
    // was left off the sheet.
    std::function<QStringList(TPagePainter &painter, int pupil, TPart spread)> DrawSheet;
    std::function<bool()> StopRequested;
    // Before sheet `sheet` (0-based) of `sheets` of the group's job, which is
    // graduate `pupil`'s.
    std::function<void(int group, TPart spread, int sheet, int sheets, int pupil)> Progress;
    // The turn question (TurnStackText); true: send the backs.
    std::function<bool(const QString &question)> AskTurn;

    // `faceUp`: the printer lays its sheets face up (said at the turn).
    TPrintRunReport Run(const QList<TPrintRunGroup> &groups, bool titles, bool backs, TPrintRunOrder order,
                        bool withBlank, const TPrintOptions &options, bool faceUp);

private:
    bool Load(int group, QString *error);
    // The sheets printed before, asked about once; false: cancelled.
    bool AskReprints(const QList<TPrintRunGroup> &groups, bool titles, bool backs, QList<QList<int>> &pupils,
                     TPrintRunReport &report);

    TAppState &FState;
    TPrintJournalUi &FJournal;
    QPrinter &FPrinter;
    int FLoaded = -1;
};

} // namespace blanker
