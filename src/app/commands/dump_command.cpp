/*
 * Runs the dump command: it imports one grade sheet, sends each import message to stderr, and
 * writes the result as JSON to stdout. Exit status is 2 for bad arguments, 1 when nothing was
 * imported, and 0 otherwise.
 */
#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "import/grade_sheet_import.h"
#include "import/sheet_dump.h"
#include "state/app_state.h"

#include <cstdio>

namespace blanker {

int RunDumpCommand(const QStringList &args)
{
    // Exactly one argument is required, and it must not be empty or start with '-'.
    if (args.size() != 1 || args.first().isEmpty() || args.first().startsWith(u'-')) {
        PrintErr(QStringLiteral("Використання: blanker dump ВІДОМІСТЬ\n"));
        return 2;
    }
    TAppState state;
    TImportCallbacks callbacks;
    callbacks.Message = [](const TImportMessage &m) { PrintErr(m.Text + u'\n'); };
    const TImportResult result = ImportGradeSheet(state, args.first(), callbacks);
    if (!result.Imported())
        return 1;
    const QByteArray json = GradeSheetJson(state, result);
    // The JSON is written raw, bypassing `TerminalText`, so its bytes reach stdout unchanged.
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace blanker
