#include "app/commands/commands.h"

#include "app/app_state.h"
#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "app/folders.h"
#include "render/pdf_export.h"
#include "render/print_fonts.h"
#include "shareddata/shared_data.h"

#include <unistd.h>

namespace blanker {

namespace {
const QString kUsage = QStringLiteral(
    "Використання: blanker pdf ВІДОМІСТЬ -o ФАЙЛ.pdf [--spread title|back|both] [--with-blank]\n"
    "       [--layout МАКЕТ] [--shared ФАЙЛ.shd] [--school ТЕКСТ] [--graduates 1,3-5]\n");
} // namespace

int RunPdfCommand(const QStringList &args)
{
    TGroupArgs group;
    group.Spread = QStringLiteral("both");
    QString output;
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        return (option == QLatin1String("-o") || option == QLatin1String("--output")) && value(&output);
    });
    if (!parsed || output.isEmpty()
        || (group.Spread != QLatin1String("both") && group.Spread != QLatin1String("title")
            && group.Spread != QLatin1String("back"))) {
        PrintErr(kUsage);
        return 2;
    }

    TAppState state(TFolders::Compute());
    TSharedData shared(state);
    QList<int> pupils;
    if (const int status = PrepareGroup(state, shared, group, &pupils); status >= 0)
        return status;

    TPdfJob job;
    job.FileName = output;
    job.Title = group.Spread != QLatin1String("back");
    job.Back = group.Spread != QLatin1String("title");
    job.WithBlank = group.WithBlank;
    job.Graduates = pupils;
    for (const TDtkFont *font : {static_cast<const TDtkFont *>(&state.FontSeriaNumb),
                                 static_cast<const TDtkFont *>(&state.FontFIO),
                                 static_cast<const TDtkFont *>(&state.FontSchool),
                                 static_cast<const TDtkFont *>(&state.FontSubjMark),
                                 static_cast<const TDtkFont *>(&state.FontOthers)}) {
        const QString w = PrintFontWarning(*font);
        if (!w.isEmpty())
            PrintErr(w + u'\n');
    }
    if (isatty(STDERR_FILENO))
        job.Progress = [](int done, int total) {
            PrintErr(QStringLiteral("\rСторінка %1 з %2").arg(done).arg(total));
            if (done == total)
                PrintErr(QStringLiteral("\n"));
        };
    QStringList warnings;
    QString error;
    const bool ok = WriteSupplementPdf(state, shared, job, &warnings, &error);
    for (const QString &w : std::as_const(warnings))
        PrintErr(w + u'\n');
    if (!ok) {
        PrintErr(error + u'\n');
        return 1;
    }
    return 0;
}

} // namespace blanker
