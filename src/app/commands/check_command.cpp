#include "app/commands/commands.h"

#include "app/app_state.h"
#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "app/folders.h"
#include "check/group_check.h"
#include "shareddata/shared_data.h"

#include <cstdio>

namespace blanker {

namespace {
const QString kCheckUsage = QStringLiteral(
    "Використання: blanker check ВІДОМІСТЬ [--layout МАКЕТ.mkt] [--shared ДАНІ.shd] [--school НАЗВА] [--json]\n");
} // namespace

int RunCheckCommand(const QStringList &args)
{
    TGroupArgs group;
    bool json = false;
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &) {
        if (option != QLatin1String("--json"))
            return false;
        json = true;
        return true;
    });
    // Spreads, graduates, their order and the blank are the printing's
    // choices: the check always covers both spreads of the whole group.
    if (!parsed || group.Sheets.size() != 1 || group.HasGraduates || group.WithBlank || group.Reverse
        || !group.Spread.isEmpty()) {
        PrintErr(kCheckUsage);
        return 2;
    }

    TAppState state(TFolders::Compute());
    TSharedData shared(state);
    QList<int> pupils;
    // Whatever stops the preparation is a file that could not be read.
    if (PrepareGroup(state, shared, group, &pupils) >= 0)
        return 2;

    const TGroupCheck check = CheckGroup(state, shared);
    if (json) {
        const QByteArray bytes = CheckJson(state, check);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    } else {
        PrintOut(CheckTable(state, check));
    }
    return check.Errors > 0 ? 1 : 0;
}

} // namespace blanker
