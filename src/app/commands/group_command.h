#pragma once
// What `blanker pdf`, `blanker print` and `blanker check` share: their
// common options, and the preparation of a group as the window would have
// it. The preparation comes in two steps: what every group of a run shares
// (the user's settings, the shared data, the layout, the institution name),
// loaded once, and then, for each grade sheet, its import into the same state
// and the choice of graduates.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace blanker {

class TAppState;
class TSharedData;

struct TGroupArgs {
    QStringList Sheets; // in the order given; at least one after parsing
    QString Spread; // the caller sets the default
    QString Layout;
    QString SharedFile; // "auto" (the default): each sheet's own shared data, else the default
    QString School;
    QString Graduates;
    bool WithBlank = false;
    bool Reverse = false; // last graduate first
    bool HasSchool = false;
    bool HasGraduates = false;
    bool HasShared = false; // --shared was given
};

// Takes the value of an option: false when it is missing.
using TTakeValue = std::function<bool(QString *to)>;
// Parses the common options into `out`; `extra` is asked about every other
// option and returns false for one it does not know. False on a usage error.
bool ParseGroupArgs(const QStringList &args, TGroupArgs *out,
                    const std::function<bool(const QString &option, const TTakeValue &value)> &extra);

// Loads what every group of the run shares; messages go to stderr. Returns
// -1 when the state is ready for the sheets, else the exit status (1 failure).
int PrepareSession(TAppState &state, TSharedData &shared, const TGroupArgs &args);

// Imports `sheet` into the prepared state and chooses the graduates of
// `args`; the import's messages go to stderr, each after `messagePrefix`.
// Returns -1 when the graduates in `pupils` are ready to be drawn, else the
// exit status: 1 the sheet was not read or has no graduates, 2 a graduate
// list that does not fit the sheet.
int ImportGroup(TAppState &state, const QString &sheet, const TGroupArgs &args, QList<int> *pupils,
                const QString &messagePrefix = QString());

// The shared data of `sheet`'s group into `shared`: with "--shared auto"
// (the default) the sheet's own file (beside it, same base name) or else the
// default one; with a file named, what the session loaded stays. The file
// used is named on stderr ("КН-41.xlsx: спільні дані КН-41.shd") and
// returned, or `failed` is set with the message printed.
QString UseGroupSharedData(TSharedData &shared, const TGroupArgs &args, const QString &sheet, bool *failed);

// Both steps for a command that takes one sheet (the first of `args`).
int PrepareGroup(TAppState &state, TSharedData &shared, const TGroupArgs &args, QList<int> *pupils);

} // namespace blanker
