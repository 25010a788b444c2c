/*
 * Runs the pre-print check for one or more grade sheets. The session (settings, shared data,
 * layout) is prepared once. Each sheet is then imported with the settings' mark options restored
 * and its own shared data, and checked on its own and against the print journal. Results come out
 * as tables or JSON, with a summary when there are several sheets. A sheet that cannot be read
 * does not stop the others.
 */
#include "app/commands/commands.h"

#include "state/app_state.h"
#include "app/commands/cli.h"
#include "journal/journal_check.h"
#include "journal/print_journal.h"
#include "app/commands/group_command.h"
#include "settings/folders.h"
#include "check/group_check.h"
#include "shareddata/shared_data.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace blanker {

namespace {
const QString kCheckUsage = QStringLiteral(
    "Використання: blanker check ВІДОМІСТЬ... [--layout МАКЕТ.mkt] [--shared ДАНІ.shd|auto] [--school НАЗВА] [--json]\n"
    "Кожна група бере свої спільні дані (ВІДОМІСТЬ.shd поруч із нею), інакше типові; --shared дає один файл усім.\n");
} // namespace

int RunCheckCommand(const QStringList &args)
{
    TGroupArgs group;
    bool json = false;
    // Besides the group options, only --json is accepted, and it takes no value, so the value
    // taker goes unused.
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &) {
        if (option != QLatin1String("--json"))
            return false;
        json = true;
        return true;
    });
    // Spreads, graduates, their order and the blank are the printing's
    // choices: the check always covers both spreads of the whole group.
    if (!parsed || group.HasGraduates || group.WithBlank || group.Reverse || !group.Spread.isEmpty()) {
        PrintErr(kCheckUsage);
        return 2;
    }

    TAppState state(TFolders::Compute());
    TSharedData shared(state);
    // Whatever stops the preparation is a file that could not be read.
    if (PrepareSession(state, shared, group) >= 0)
        return 2;
    const bool several = group.Sheets.size() > 1;
    // An import applies its sheet's mark system: each sheet starts from the
    // settings' options, whichever sheets go before it.
    const TMarkOptions settingsMarks = state.Marks;
    QByteArrayList jsons;
    QStringList summaries;
    bool unread = false, errors = false;
    for (const QString &sheet : std::as_const(group.Sheets)) {
        const QString name = QFileInfo(sheet).fileName();
        // The prefix is passed into the import so that, with several sheets, its messages say
        // which sheet they are about.
        const QString prefix = several ? name + QStringLiteral(": ") : QString();
        state.Marks = settingsMarks;
        bool sharedFailed = false;
        // Gives the path of the shared data this sheet uses. A failure to load it marks the sheet
        // unread, just like a failed import.
        const QString sharedUsed = UseGroupSharedData(shared, group, sheet, &sharedFailed);
        QList<int> pupils;
        // `ImportGroup` follows the same rule as `PrepareSession`: a non-negative return is a
        // failure.
        if (sharedFailed || ImportGroup(state, sheet, group, &pupils, prefix) >= 0) {
            unread = true;
            summaries << QStringLiteral("%1: не прочитано").arg(name);
            continue;
        }
        TGroupCheck check = CheckGroup(state, shared);
        // Adds to the same `check` the findings from comparing the group with the print journal at
        // the configured location.
        CheckAgainstJournal(check, state, JournalLocation(state));
        errors = errors || check.Errors > 0;
        const QString sharedName = QFileInfo(sharedUsed).fileName();
        if (json) {
            QByteArray one = CheckJson(state, check);
            if (several) {
                // Each group's object names its sheet and its shared data.
                QJsonObject object = QJsonDocument::fromJson(one).object();
                object.insert(QStringLiteral("sheet"), name);
                object.insert(QStringLiteral("shared_data"), sharedName);
                one = QJsonDocument(object).toJson(QJsonDocument::Indented);
            }
            // Trimmed so that the joins below alone decide the separators and the final newline.
            jsons << one.trimmed();
        } else {
            if (several)
                PrintOut(QStringLiteral("== %1 (спільні дані %2) ==\n").arg(name, sharedName));
            PrintOut(CheckTable(state, check));
            if (several)
                PrintOut(QStringLiteral("\n"));
        }
        summaries << QStringLiteral("%1 (спільні дані %2): %3").arg(name, sharedName, CheckSummary(check));
    }
    // If JSON was asked for but no sheet was read, nothing goes out as JSON, and for several
    // sheets the text summary is printed instead.
    if (json && !jsons.isEmpty()) {
        // Several sheets give a JSON array of the objects, and one sheet gives its object alone.
        // The bytes are written raw, bypassing `TerminalText`, so the JSON reaches stdout
        // unchanged.
        const QByteArray bytes = several ? "[\n" + jsons.join(",\n") + "\n]\n" : jsons.value(0) + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    } else if (several) {
        PrintOut(QStringLiteral("Підсумок:\n") + summaries.join(u'\n') + u'\n');
    }
    // An unread sheet outranks check errors: 2 if any sheet was unread, else 1 if any group had
    // errors, else 0.
    return unread ? 2 : errors ? 1 : 0;
}

} // namespace blanker
