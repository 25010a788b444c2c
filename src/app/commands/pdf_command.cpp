#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "render/pdf_export.h"
#include "render/print_fonts.h"
#include "settings/folders.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/text_encoding.h"
#include "text/text_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>

#include <unistd.h>

namespace blanker {

namespace {
const QString kUsage = QStringLiteral(
    "Використання: blanker pdf ВІДОМІСТЬ -o ФАЙЛ.pdf [ПАРАМЕТРИ]\n"
    "       blanker pdf ВІДОМІСТЬ... -o ТЕКА/ [ПАРАМЕТРИ]       (по файлу на групу)\n"
    "       blanker pdf ВІДОМІСТЬ... --merge -o ФАЙЛ.pdf [ПАРАМЕТРИ] (групи одна за одною)\n"
    "Параметри: [--spread title|back|both] [--order interleaved|spreads] [--reverse] [--with-blank]\n"
    "       [--layout МАКЕТ] [--shared ФАЙЛ.shd|auto] [--school ТЕКСТ] [--graduates 1,3-5] [--force]\n"
    "Кожна група бере свої спільні дані (ВІДОМІСТЬ.shd поруч із нею), інакше типові; --shared дає один файл усім.\n");

// Why the output must not be written, or empty: it is one of the inputs, a
// symbolic link (written through, it would put the file elsewhere; --force
// replaces the link itself), a name the file system cannot hold, a folder,
// a place the user may not write, or an existing file that is no PDF (only
// with --force).
QString OutputRefusal(const QString &output, const QStringList &inputs, bool force)
{
    for (const QString &input : inputs)
        if (!input.isEmpty() && IsSameFile(output, input))
            return QStringLiteral("Файл «%1» є вхідним файлом команди; PDF записується в інший файл.").arg(output);
    const QFileInfo info(output);
    if (info.isSymLink()) {
        if (!force)
            return QStringLiteral("«%1» — символьне посилання (на «%2»); PDF не записується через посилання. Щоб "
                                  "замінити саме посилання, додайте --force.")
                .arg(output, info.symLinkTarget());
        return QString(); // the link goes, whatever it points at
    }
    if (info.fileName().toUtf8().size() > 255)
        return QStringLiteral("Ім’я файлу «%1» задовге: файлова система приймає не більше 255 байтів.")
            .arg(info.fileName());
    if (info.isDir())
        return QStringLiteral("На місці файлу «%1» стоїть тека.").arg(output);
    const QFileInfo folder(info.absolutePath());
    if (folder.exists() && (!folder.isDir() || !folder.isWritable()))
        return QStringLiteral("У теку «%1» немає дозволу на запис.").arg(folder.filePath());
    if (info.exists() && !info.isWritable())
        return QStringLiteral("Файл «%1» захищено від запису.").arg(output);
    if (!force && info.exists() && info.size() > 0) {
        QFile existing(output);
        if (!existing.open(QIODevice::ReadOnly) || !existing.read(5).startsWith("%PDF-"))
            return QStringLiteral("Файл «%1» уже є і це не PDF; щоб записати поверх нього, додайте --force.").arg(output);
    }
    return QString();
}

// One file per sheet in `folder`, named after the sheet in Unicode's
// composed form (NFC): names that differ only in how "Й" is encoded look
// alike and are one name. A name an earlier sheet of the run took gets
// " (2)", " (3)"... before ".pdf": two groups whose sheets share a name
// (from different folders) both come out.
QStringList FolderOutputs(const QDir &folder, const QStringList &sheets)
{
    QStringList outputs;
    QSet<QString> taken;
    for (const QString &sheet : sheets) {
        const QString name = PdfNameForSheet(sheet).normalized(QString::NormalizationForm_C);
        QString unique = name;
        for (int n = 2; taken.contains(unique); ++n)
            unique = name.chopped(4) + QStringLiteral(" (%1).pdf").arg(n);
        taken.insert(unique);
        outputs.append(folder.filePath(unique));
    }
    return outputs;
}

// The last line of the command: "3 групи, 74 випускники, 148 сторінок;
// 1 відомість не прочитано; не записано: КН-42.xlsx".
QString PdfSummary(int groups, int graduates, int pages, int unread, const QStringList &notWritten)
{
    QString text = Plural(groups, "група", "групи", "груп") + QStringLiteral(", ")
        + Plural(graduates, "випускник", "випускники", "випускників") + QStringLiteral(", ")
        + Plural(pages, "сторінка", "сторінки", "сторінок");
    if (unread > 0)
        text += QStringLiteral("; ") + Plural(unread, "відомість", "відомості", "відомостей")
            + QStringLiteral(" не прочитано");
    if (!notWritten.isEmpty())
        text += QStringLiteral("; не записано: ") + notWritten.join(QStringLiteral(", "));
    return text;
}
} // namespace

int RunPdfCommand(const QStringList &args)
{
    TGroupArgs group;
    group.Spread = QStringLiteral("both");
    QString output;
    QString order = QStringLiteral("interleaved");
    bool force = false;
    bool merge = false;
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        if (option == QLatin1String("--force"))
            return force = true;
        if (option == QLatin1String("--merge"))
            return merge = true;
        if (option == QLatin1String("--order"))
            return value(&order);
        return (option == QLatin1String("-o") || option == QLatin1String("--output")) && value(&output);
    });
    if (!parsed || output.isEmpty()
        || (group.Spread != QLatin1String("both") && group.Spread != QLatin1String("title")
            && group.Spread != QLatin1String("back"))
        || (order != QLatin1String("interleaved") && order != QLatin1String("spreads"))) {
        PrintErr(kUsage);
        return 2;
    }
    const QStringList &sheets = group.Sheets;
    const bool several = sheets.size() > 1;
    const bool toFolder = output.endsWith(u'/') || QFileInfo(output).isDir();
    if (merge && toFolder) {
        PrintErr(QStringLiteral("З --merge усі групи записуються в один файл, а «%1» — тека; вкажіть після -o "
                                "ім’я файлу PDF.\n")
                     .arg(output));
        return 2;
    }
    if (several && !merge && !toFolder) {
        PrintErr(QStringLiteral("Кілька відомостей записуються або в теку, по файлу на групу (-o ТЕКА/), або "
                                "з --merge в один файл.\n")
                 + kUsage);
        return 2;
    }
    if (several && group.HasGraduates) {
        PrintErr(QStringLiteral("--graduates нумерує випускників однієї відомості; з кількома відомостями його "
                                "не вказують.\n"));
        return 2;
    }

    // Every output is looked at before anything is written: a refusal
    // leaves no group half done.
    const QStringList outputs = toFolder ? FolderOutputs(QDir(output), sheets)
                                         : QStringList(merge ? 1 : sheets.size(), output);
    QStringList inputs = sheets + QStringList{group.Layout, group.SharedFile};
    for (const QString &sheet : sheets)
        inputs.append(TSharedData::GroupFileFor(sheet));
    for (const QString &out : outputs)
        if (const QString refusal = OutputRefusal(out, inputs, force); !refusal.isEmpty()) {
            PrintErr(refusal + u'\n');
            return 1;
        }
    if (toFolder && !QDir().mkpath(output)) {
        PrintErr(QStringLiteral("Не вдалося створити теку «%1».\n").arg(output));
        return 1;
    }

    TAppState state(TFolders::Compute());
    TSharedData shared(state);
    if (const int status = PrepareSession(state, shared, group); status >= 0)
        return status;
    for (const TDtkFont *font : {static_cast<const TDtkFont *>(&state.FontSeriaNumb),
                                 static_cast<const TDtkFont *>(&state.FontFIO),
                                 static_cast<const TDtkFont *>(&state.FontSchool),
                                 static_cast<const TDtkFont *>(&state.FontSubjMark),
                                 static_cast<const TDtkFont *>(&state.FontOthers)}) {
        const QString w = PrintFontWarning(*font);
        if (!w.isEmpty())
            PrintErr(w + u'\n');
    }
    // An import applies its sheet's mark system to the mark options; each
    // sheet starts from the settings' options, so that a group comes out the
    // same whichever sheets go before it.
    const TMarkOptions settingsMarks = state.Marks;

    TPdfJob common;
    common.Title = group.Spread != QLatin1String("back");
    common.Back = group.Spread != QLatin1String("title");
    common.Order = order == QLatin1String("spreads") ? TPdfOrder::SpreadsFirst : TPdfOrder::Interleaved;
    common.Reverse = group.Reverse;
    common.WithBlank = group.WithBlank;

    std::unique_ptr<TSupplementPdf> merged;
    if (merge) {
        if (QFileInfo(output).isSymLink() && !QFile::remove(output)) { // --force: the link itself goes
            PrintErr(QStringLiteral("Не вдалося прибрати символьне посилання «%1».\n").arg(output));
            return 1;
        }
        merged = std::make_unique<TSupplementPdf>(output, common.Dpi);
        QString error;
        if (!merged->Open(&error)) {
            PrintErr(error + u'\n');
            return 1;
        }
    }

    const bool terminal = isatty(STDERR_FILENO);
    int groups = 0, graduates = 0, pages = 0, unread = 0;
    QStringList notWritten; // sheets read whose file could not be written
    for (int i = 0; i < sheets.size(); ++i) {
        const QString sheetName = QFileInfo(sheets[i]).fileName();
        const QString prefix = several ? sheetName + QStringLiteral(": ") : QString();
        state.Marks = settingsMarks;
        bool sharedFailed = false;
        UseGroupSharedData(shared, group, sheets[i], &sharedFailed);
        if (sharedFailed) {
            ++unread;
            continue;
        }
        QList<int> pupils;
        if (const int status = ImportGroup(state, sheets[i], group, &pupils, prefix); status == 2) {
            return 2; // a graduate list that does not fit: only with one sheet
        } else if (status >= 0) {
            ++unread;
            continue;
        }
        TPdfJob job = common;
        job.FileName = merge ? output : outputs[i];
        // A link at the output's name (allowed with --force) is replaced
        // itself; its target is never written.
        if (!merge && QFileInfo(job.FileName).isSymLink() && !QFile::remove(job.FileName)) {
            PrintErr(QStringLiteral("Не вдалося прибрати символьне посилання «%1».\n").arg(job.FileName));
            notWritten.append(sheetName);
            continue;
        }
        job.Graduates = pupils;
        if (terminal)
            job.Progress = [&](int done, int total) {
                PrintProgress(several ? QStringLiteral("%1: сторінка %2 з %3").arg(sheetName).arg(done).arg(total)
                                      : QStringLiteral("Сторінка %1 з %2").arg(done).arg(total));
                if (done == total)
                    PrintErr(QStringLiteral("\n"));
            };
        QStringList warnings;
        QString error;
        const bool ok = merge ? merged->AddGroup(state, shared, job, &warnings, &error)
                              : WriteSupplementPdf(state, shared, job, &warnings, &error);
        for (const QString &w : std::as_const(warnings))
            PrintErr(prefix + w + u'\n');
        if (!ok) {
            PrintErr(error + u'\n');
            // Half a merged file is no file; separate files already
            // written stay, the later sheets are still written, and the
            // summary names each sheet whose file is missing.
            if (merge)
                return 1;
            notWritten.append(sheetName);
            continue;
        }
        ++groups;
        graduates += int(pupils.size());
        pages += int(PdfPageOrder(job).size());
    }
    if (merge && groups > 0) {
        QString error;
        if (!merged->Commit(&error)) {
            PrintErr(error + u'\n');
            return 1;
        }
    }
    PrintErr(PdfSummary(groups, graduates, pages, unread, notWritten) + u'\n');
    return !notWritten.isEmpty() || unread > 0 ? 1 : 0;
}

} // namespace blanker
