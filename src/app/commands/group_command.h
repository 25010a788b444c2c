#pragma once
// What `blanker pdf`, `blanker print` and `blanker check` share: their common options, and the
// preparation of a group as the window would have it — the user's settings,
// the shared data, the layout, the institution name, then the import of the
// sheet and the choice of graduates.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace blanker {

class TAppState;
class TSharedData;

struct TGroupArgs {
    QString Sheet;
    QString Spread; // the caller sets the default
    QString Layout;
    QString SharedFile;
    QString School;
    QString Graduates;
    bool WithBlank = false;
    bool HasSchool = false;
    bool HasGraduates = false;
};

// Takes the value of an option: false when it is missing.
using TTakeValue = std::function<bool(QString *to)>;
// Parses the common options into `out`; `extra` is asked about every other
// option and returns false for one it does not know. False on a usage error.
bool ParseGroupArgs(const QStringList &args, TGroupArgs *out,
                    const std::function<bool(const QString &option, const TTakeValue &value)> &extra);

// Prepares the group; messages go to stderr. Returns -1 when the graduates in
// `pupils` are ready to be drawn, else the exit status (1 failure, 2 usage).
int PrepareGroup(TAppState &state, TSharedData &shared, const TGroupArgs &args, QList<int> *pupils);

} // namespace blanker
