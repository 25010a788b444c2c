/*
 * Runs the fit-layout command. It reads a scan of an empty blank, finds where the blank lies on
 * it, and moves the layout lines of one spread to the lines found. The moved layout is then
 * written to a new layout file. Arguments are checked first, then the scan file, the image and its
 * fitness as a blank, and only then the session is prepared. Exit status is 0 when fitted, 1 when
 * no line was found or writing failed, 2 on bad usage or unreadable input, and 3 when the fit is
 * doubtful.
 */
#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "scan/blank_scan.h"
#include "scan/scan_fit.h"
#include "scan/scan_reader.h"
#include "settings/folders.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/locale_format.h"
#include "text/text_encoding.h"

#include <QFileInfo>

namespace blanker {

namespace {
const QString kUsage = QStringLiteral(
    "Використання: blanker fit-layout СКАН -o ВИХІД.mkt [--layout МАКЕТ.mkt] [--spread title|back] [--dpi N] "
    "[--force]\n"
    "СКАН: PNG, JPEG, TIFF, BMP або PDF (перша сторінка) порожнього бланка.\n"
    "--dpi N: роздільність скану, коли файл її не вказує або вказує неправильно (для PDF не потрібна).\n"
    "--force: записати макет і тоді, коли підгонка сумнівна.\n"
    "Код виходу: 0 — підігнано; 1 — не знайдено жодної лінії; 2 — скан чи макет не прочитано; "
    "3 — підгонка сумнівна (макет записано лише з --force).\n");
} // namespace

int RunFitLayoutCommand(const QStringList &args)
{
    TGroupArgs group; // the scan takes the place of the sheet
    // Set before parsing, so the title spread is used unless --spread overrides it.
    group.Spread = QStringLiteral("title");
    QString output, dpiText;
    bool hasDpi = false, force = false;
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        if (option == QLatin1String("--dpi")) {
            hasDpi = true;
            return value(&dpiText);
        }
        if (option == QLatin1String("--force")) {
            force = true;
            return true;
        }
        // -o or --output is accepted only when its value was taken; any other option is rejected.
        return (option == QLatin1String("-o") || option == QLatin1String("--output")) && value(&output);
    });
    // Options of the group commands that mean nothing here are refused too.
    if (!parsed || group.Sheets.size() != 1 || group.WithBlank || group.Reverse || group.HasSchool
        || group.HasGraduates || group.HasShared) {
        PrintErr(kUsage);
        return 2;
    }
    const QString scanFile = group.Sheets.first();
    const QString layout = group.Layout;
    const QString spread = group.Spread;
    double dpi = 0;
    if (hasDpi) {
        bool ok = false;
        // The C locale makes the decimal point always '.', whatever the system locale, so "300.5"
        // reads as 300.5.
        dpi = TLocaleFormat(QLocale::c()).StrToFloat(dpiText, &ok);
        if (!ok || !IsScanDpi(dpi)) {
            PrintErr(QStringLiteral("Роздільність --dpi має бути числом від %1 до %2, а не «%3».\n")
                         .arg(kScanMinDpi)
                         .arg(kScanMaxDpi)
                         .arg(dpiText));
            return 2;
        }
    }
    // Only the title and back spreads can be fitted, and an output file is required.
    if (scanFile.isEmpty() || output.isEmpty()
        || (spread != QLatin1String("title") && spread != QLatin1String("back"))) {
        PrintErr(kUsage);
        return 2;
    }
    // Refuses an output that is the same file as the scan or the input layout, so neither input
    // gets overwritten.
    for (const QString &input : {scanFile, layout})
        if (!input.isEmpty() && IsSameFile(output, input)) {
            PrintErr(QStringLiteral("Файл «%1» є вхідним файлом команди; макет записується в інший файл.\n")
                         .arg(output));
            return 2;
        }

    TScanFileInfo info;
    QString error;
    if (!InspectScanFile(scanFile, &info, &error)) {
        PrintErr(error + u'\n');
        return 2;
    }
    // A PDF page's size fixes its resolution, so a given --dpi is dropped with a note.
    if (info.Pdf() && dpi > 0) {
        PrintErr(QStringLiteral("Роздільність PDF визначає розмір його сторінки; --dpi не враховано.\n"));
        dpi = 0;
    } else if (!info.Pdf() && info.Dpi <= 0 && dpi <= 0) {
        // An image that gives no resolution, with no --dpi given, is read at 300 dpi and a note is
        // printed.
        dpi = 300;
        PrintErr(QStringLiteral("У файлі скану не вказано роздільність; взято 300 dpi (інша задається --dpi).\n"));
    }
    TScanImage scan;
    if (!ReadScanImage(scanFile, dpi, &scan, &error)) {
        PrintErr(error + u'\n');
        return 2;
    }
    // A non-empty text means the scan cannot be used as a blank for fitting.
    if (const QString problem = BlankScanProblem(scan, scanFile); !problem.isEmpty()) {
        PrintErr(problem + u'\n');
        return 2;
    }

    TAppState state(TFolders::Compute());
    TSharedData shared(state);
    // Loads the settings, shared data and layout (the --layout file, if given) that the lines are
    // fitted to.
    if (PrepareSession(state, shared, group) >= 0)
        return 2;

    // Only "title" and "back" reach here, so anything other than "back" is the title spread.
    const TPart part = spread == QLatin1String("back") ? pBack : pTitul;
    const TScanPlacement placement = PlaceBlank(state, shared, part, scan);
    const TScanFit fit = FitLinesToScan(state, shared, part, scan, placement);
    // When the fit ran at the file's own resolution, only one figure is shown.
    const QString resolution = scan.Dpi == scan.FileDpi
                                   ? QStringLiteral("%1 dpi").arg(scan.FileDpi)
                                   : QStringLiteral("%1 dpi (підгонка за %2 dpi)").arg(scan.FileDpi).arg(scan.Dpi);
    PrintOut(QStringLiteral("Скан: %1; %2.\n").arg(resolution, PlacementText(placement, scan.Dpi)));
    for (const TLineMove &m : fit.Moved)
        PrintOut(QStringLiteral("переміщено  ") + LineMoveText(m) + u'\n');
    for (const TImgLine *line : fit.NotFound)
        PrintOut(QStringLiteral("не знайдено ") + FitLineName(line) + QStringLiteral(": лінія лишається на місці\n"));
    PrintOut(FitCountsText(fit) + u'\n');
    // With no line found, nothing is written and the exit status is 1.
    if (fit.Found() == 0) {
        PrintErr(QStringLiteral("На скані не знайдено жодної лінії бланка; макет не записано.\n"));
        return 1;
    }
    // A doubtful fit is written only with --force, and even then the exit status is 3.
    if (fit.Doubtful()) {
        PrintErr(QStringLiteral("Підгонка сумнівна: %1.\n").arg(fit.Doubts.join(QStringLiteral("; "))));
        if (!force) {
            PrintErr(QStringLiteral("Макет не записано: перевірте скан і підгонку у вікні програми (або запишіть "
                                    "макет усе одно з --force).\n"));
            return 3;
        }
    }
    // The moves are applied to the state's lines before saving, so the written package carries
    // them.
    ApplyLineMoves(*state.Lines, fit.Moved);
    // An empty returned path means the save failed, and `error` says why.
    const QString written = state.Layout->SaveLayoutPackage(output, &error);
    if (written.isEmpty()) {
        PrintErr(error + u'\n');
        return 1;
    }
    return fit.Doubtful() ? 3 : 0;
}

} // namespace blanker
