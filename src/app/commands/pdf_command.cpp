#include "app/commands/commands.h"

#include "app/app_state.h"
#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "app/folders.h"
#include "render/pdf_export.h"
#include "render/print_fonts.h"
#include "shareddata/shared_data.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace blanker {

namespace {
const QString kUsage = QStringLiteral(
    "Використання: blanker pdf ВІДОМІСТЬ -o ФАЙЛ.pdf [--spread title|back|both] [--with-blank]\n"
    "       [--layout МАКЕТ] [--shared ФАЙЛ.shd] [--school ТЕКСТ] [--graduates 1,3-5] [--force]\n");

// Whether two names lead to the same file: the same canonical path, or the
// same device and inode (hard links, bind mounts).
bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    if (fa.canonicalFilePath() == fb.canonicalFilePath())
        return true;
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Why the output must not be written, or empty: it is one of the inputs, or
// an existing file that is no PDF (only with --force).
QString OutputRefusal(const QString &output, const QStringList &inputs, bool force)
{
    for (const QString &input : inputs)
        if (!input.isEmpty() && SameFile(output, input))
            return QStringLiteral("Файл «%1» є вхідним файлом команди; PDF записується в інший файл.").arg(output);
    const QFileInfo info(output);
    if (!force && info.exists() && !info.isDir() && info.size() > 0) {
        QFile existing(output);
        if (!existing.open(QIODevice::ReadOnly) || !existing.read(5).startsWith("%PDF-"))
            return QStringLiteral("Файл «%1» уже є і це не PDF; щоб записати поверх нього, додайте --force.").arg(output);
    }
    return QString();
}
} // namespace

int RunPdfCommand(const QStringList &args)
{
    TGroupArgs group;
    group.Spread = QStringLiteral("both");
    QString output;
    bool force = false;
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        if (option == QLatin1String("--force"))
            return force = true;
        return (option == QLatin1String("-o") || option == QLatin1String("--output")) && value(&output);
    });
    if (!parsed || output.isEmpty()
        || (group.Spread != QLatin1String("both") && group.Spread != QLatin1String("title")
            && group.Spread != QLatin1String("back"))) {
        PrintErr(kUsage);
        return 2;
    }

    if (const QString refusal = OutputRefusal(output, {group.Sheet, group.Layout, group.SharedFile}, force);
        !refusal.isEmpty()) {
        PrintErr(refusal + u'\n');
        return 1;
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
            PrintProgress(QStringLiteral("Сторінка %1 з %2").arg(done).arg(total));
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
