#pragma once
// A print run onto a printer that prints one side of the sheet: which jobs go
// out in which order, and where the run waits for the registrar to turn the
// stack over, so that every back spread lands on the back of its own title.
//
// A run prints one group or several, their title spreads, their back spreads
// or both. With both, the titles go first and the run pauses before any back
// is sent: per group (a group's titles, the pause, its backs, then the next
// group) or all titles first (every group's titles, one pause, every group's
// backs, groups in the same order). A group's backs go out in the order of
// its titles and only for the sheets whose titles this run sent: whichever
// way a printer lays its sheets, the first sheet printed lies at the bottom
// of the stack it gives out, and turning the stack over puts it on top, the
// sheet a tray feeds first.
//
// The pause's question says what a registrar needs at the printer: the
// group or groups in the stack and how many sheets, whether this printer
// lays its sheets face up or face down, how the stack goes back in (turned
// over its short edge, the other short edge leading), and the first and last
// sheets to go in, by graduate and blank.

#include "group/group_records.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace blanker {

enum class TPrintRunOrder {
    PerGroup,    // each group's titles, the pause, its backs
    TitlesFirst, // every group's titles, one pause, every group's backs
};

struct TPrintRunStep {
    enum TKind { Job, Turn };
    TKind Kind = Job;
    int Group = -1;        // a job's group (index into the run's groups)
    TPart Spread = pTitul; // a job's spread
    QList<int> Groups;     // a turn's: the groups whose titles lie in the stack
};

// The steps of a run of `groups` groups printing the titles, the backs or
// both (nothing when neither is asked for).
QList<TPrintRunStep> PlanPrintRun(int groups, bool titles, bool backs, TPrintRunOrder order);

// A sheet of the stack as the registrar finds it: "Бондаренко Анна Іванівна"
// of "КН-41" on blank "В24 000001".
struct TStackSheet {
    QString Graduate;
    QString Group;
    QString Blank;
};

// The stack of titles a run has printed, to be turned over for the backs.
struct TTurnStack {
    QStringList Groups; // in the order printed
    int Sheets = 0;
    TStackSheet First; // printed first: its back goes out first
    TStackSheet Last;
    bool FaceUp = false; // the printer lays its sheets face up ("У зворотному порядку")
};

// What the pause tells the registrar; the asker adds how to answer (go on
// and send the backs, or stop and send nothing more).
QString TurnStackText(const TTurnStack &stack);

// "Бондаренко Анна Іванівна (КН-41, бланк В24 000001)".
QString StackSheetText(const TStackSheet &sheet);

} // namespace blanker
