#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "scan/blank_scan.h"
#include "scan/scan_fit.h"
#include "settings/folders.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/text_encoding.h"

#include <QFileInfo>

namespace blanker {

namespace {
const QString kUsage = QStringLiteral(
    "Використання: blanker fit-layout СКАН -o ВИХІД.mkt [--layout МАКЕТ.mkt] [--spread title|back] [--dpi N]\n"
    "СКАН: PNG, JPEG, TIFF або PDF (перша сторінка) порожнього бланка.\n");
} // namespace

int RunFitLayoutCommand(const QStringList &args)
{
    TGroupArgs group; // the scan takes the place of the sheet
    group.Spread = QStringLiteral("title");
    QString output, dpiText;
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        if (option == QLatin1String("--dpi"))
            return value(&dpiText);
        return (option == QLatin1String("-o") || option == QLatin1String("--output")) && value(&output);
    });
    // Options of the group commands that mean nothing here are refused too.
    if (!parsed || group.Sheets.size() != 1 || group.WithBlank || group.Reverse || group.HasSchool
        || group.HasGraduates || !group.SharedFile.isEmpty()) {
        PrintErr(kUsage);
        return 2;
    }
    const QString scanFile = group.Sheets.first();
    const QString layout = group.Layout;
    const QString spread = group.Spread;
    double dpi = 0;
    if (!dpiText.isEmpty()) {
        bool ok = false;
        dpi = dpiText.toDouble(&ok);
        if (!ok || dpi < 50 || dpi > 2400) {
            PrintErr(QStringLiteral("Роздільність --dpi має бути числом від 50 до 2400, а не «%1».\n").arg(dpiText));
            return 2;
        }
    }
    if (scanFile.isEmpty() || output.isEmpty()
        || (spread != QLatin1String("title") && spread != QLatin1String("back"))) {
        PrintErr(kUsage);
        return 2;
    }
    for (const QString &input : {scanFile, layout})
        if (!input.isEmpty() && IsSameFile(output, input)) {
            PrintErr(QStringLiteral("Файл «%1» є вхідним файлом команди; макет записується в інший файл.\n")
                         .arg(output));
            return 2;
        }

    TScanImage scan;
    QString error;
    if (!LoadScanImage(scanFile, &scan, &error, dpi > 0 ? dpi : 300)) {
        PrintErr(error + u'\n');
        return 2;
    }
    if (dpi <= 0)
        dpi = scan.Dpi;
    if (dpi <= 0) {
        dpi = 300;
        PrintErr(QStringLiteral("У файлі скану не вказано роздільність; взято 300 dpi (інша задається --dpi).\n"));
    }

    TAppState state(TFolders::Compute());
    TSharedData shared(state);
    if (PrepareSession(state, shared, group) >= 0)
        return 2;

    const TPart part = spread == QLatin1String("back") ? pBack : pTitul;
    const TScanPlacement placement = FindScanPlacement(scan.Gray, dpi);
    const QImage sheet = StraightenedSheet(scan.Gray, dpi, placement, dpi);
    PrintOut(QStringLiteral("Скан: %1 dpi; %2, поворот %3°.\n")
                 .arg(dpi)
                 .arg(placement.EdgesFound ? QStringLiteral("кут аркуша знайдено за краями паперу")
                                           : QStringLiteral("кут скану взято за кут аркуша"))
                 .arg(QString::number(placement.AngleDeg, 'f', 2).replace(u'.', u',')));
    const TScanFit fit = FitLinesToSheet(state, shared, part, sheet, dpi);
    for (const TLineMove &m : fit.Moved)
        PrintOut(QStringLiteral("переміщено  ") + LineMoveText(m) + u'\n');
    for (const TImgLine *line : fit.NotFound)
        PrintOut(QStringLiteral("не знайдено ") + FitLineName(line) + QStringLiteral(": лінія лишається на місці\n"));
    PrintOut(QStringLiteral("Підігнано ліній: %1 з %2 (переміщено %3).\n")
                 .arg(fit.Found.size())
                 .arg(fit.Found.size() + fit.NotFound.size())
                 .arg(fit.Moved.size()));
    if (fit.Found.isEmpty()) {
        PrintErr(QStringLiteral("На скані не знайдено жодної лінії бланка; макет не записано.\n"));
        return 1;
    }
    ApplyLineMoves(*state.Lines, fit.Moved);
    const QString written = state.Layout->SaveLayoutPackage(output, &error);
    if (written.isEmpty()) {
        PrintErr(error + u'\n');
        return 1;
    }
    return 0;
}

} // namespace blanker
