/*
 * Runs the calibrate command in one of two ways. It either writes the printer test sheet as a PDF,
 * or reads a scan of a printed test sheet and measures the printer's X and Y correction. The
 * correction can then be saved in the settings for a printer and is reported as text and, if
 * asked, as JSON. Options go through the shared group-argument parser, with the scan in the place
 * of a sheet. Checks run in a fixed order: options, dpi, printer, scan file, image read, then
 * measurement.
 */
#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "state/app_state.h"
#include "print/printer_adaptation.h"
#include "print/printer_calibration.h"
#include "render/print_fonts.h"
#include "scan/scan_reader.h"
#include "settings/folders.h"
#include "settings/settings_store.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>

#include <cmath>

namespace blanker {

namespace {

// Printed for every usage error of this command, always with exit status 2.
const QString kUsage = QStringLiteral(
    "Використання: blanker calibrate СКАН [--printer ПРИНТЕР] [--dpi N] [--json] [--save]\n"
    "              blanker calibrate --test-sheet ВИХІД.pdf\n"
    "СКАН: PNG, JPEG, TIFF або PDF (перша сторінка) надрукованої тестової розмітки.\n");

// Returns 2 when the output exists and is not a PDF, 1 when writing fails, and 0 after the sheet
// is written.
int WriteTestSheet(const QString &output)
{
    // A file that is not a PDF is never written over.
    QFile existing(output);
    // An existing file passes only if it opens for reading and its first five bytes are the PDF
    // header. A file that exists but cannot be opened is refused as well. `peek` reads without
    // moving the position.
    if (existing.exists() && (!existing.open(QIODevice::ReadOnly) || existing.peek(5) != QByteArrayLiteral("%PDF-"))) {
        PrintErr(QStringLiteral("Файл «%1» уже є і це не PDF; тестову розмітку записується в інший файл.\n").arg(output));
        return 2;
    }
    // Closed before `WriteTestSheetPdf` opens the same path for writing.
    existing.close();
    QString error;
    if (!WriteTestSheetPdf(output, TFontOthers(), &error)) {
        PrintErr(error + u'\n');
        return 1;
    }
    PrintErr(QStringLiteral("Тестову розмітку записано у «%1». Друкуйте її в масштабі 100 % (не «За розміром "
                            "сторінки»).\n")
                 .arg(output));
    return 0;
}

} // namespace

int RunCalibrateCommand(const QStringList &args)
{
    TGroupArgs group; // the scan takes the place of the sheet
    QString printerName, dpiText, testSheet;
    bool json = false, save = false, unknown = false;
    // A true return accepts the option, and `value(&x)` takes its argument. For --json and --save,
    // the assignment itself yields the true returned. Any other option sets `unknown` and is
    // rejected by returning false.
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        if (option == QLatin1String("--printer"))
            return value(&printerName);
        if (option == QLatin1String("--dpi"))
            return value(&dpiText);
        if (option == QLatin1String("--test-sheet"))
            return value(&testSheet);
        if (option == QLatin1String("--json"))
            return json = true;
        if (option == QLatin1String("--save"))
            return save = true;
        unknown = true;
        return false;
    });
    // Options of the group commands mean nothing here and are refused.
    const bool groupOptions = !group.Spread.isEmpty() || !group.Layout.isEmpty() || group.HasShared
        || group.WithBlank || group.Reverse || group.HasSchool || group.HasGraduates;
    // `parsed` is not consulted on this path; `unknown` stands in for a rejected option, so a test
    // sheet with no scan still passes.
    if (!testSheet.isEmpty()) {
        // ParseGroupArgs wants a sheet: the test sheet alone is a command of its own.
        if (unknown || !group.Sheets.isEmpty() || groupOptions || json || save || !printerName.isEmpty()
            || !dpiText.isEmpty()) {
            PrintErr(kUsage);
            return 2;
        }
        return WriteTestSheet(testSheet);
    }
    // Exactly one scan is required, and it is held in `group.Sheets`.
    if (!parsed || group.Sheets.size() != 1 || groupOptions) {
        PrintErr(kUsage);
        return 2;
    }
    // 0 means no --dpi was given, so `ReadScanImage` is left to take the resolution from the file.
    double dpi = 0;
    if (!dpiText.isEmpty()) {
        bool ok = false;
        dpi = dpiText.toDouble(&ok);
        // The `isfinite` test is needed because NaN fails both comparisons and would otherwise
        // slip through the range check.
        if (!ok || !std::isfinite(dpi) || dpi < kCalibrationMinDpi || dpi > kCalibrationMaxDpi) {
            PrintErr(QStringLiteral("Роздільність --dpi має бути числом від %1 до %2, а не «%3».\n")
                         .arg(kCalibrationMinDpi)
                         .arg(kCalibrationMaxDpi)
                         .arg(dpiText));
            return 2;
        }
    }
    // The printer the correction is for: the one named, else the system's default.
    if (!printerName.isEmpty() && !QPrinterInfo::availablePrinterNames().contains(printerName)) {
        PrintErr(QStringLiteral("Принтер «%1» не знайдено.\n").arg(printerName));
        return 2;
    }
    // The default printer name can be empty when the system has no printer. The report then names
    // no printer, and --save is refused just below.
    if (printerName.isEmpty())
        printerName = QPrinterInfo::defaultPrinterName();
    if (save && printerName.isEmpty()) {
        PrintErr(QStringLiteral("У системі немає принтера, для якого зберегти корекцію; назвіть його: --printer "
                                "ПРИНТЕР.\n"));
        return 2;
    }

    const QString scanFile = group.Sheets.first();
    // The same reader, formats and bounds as a scanned blank.
    TScanFileInfo info;
    QString error;
    if (!InspectScanFile(scanFile, &info, &error)) {
        PrintErr(error + u'\n');
        return 2;
    }
    // A PDF page gives its own size, so it needs no dpi. An image without a resolution and without
    // --dpi cannot be turned into millimetres.
    if (dpi <= 0 && !info.Pdf() && info.Dpi <= 0) {
        PrintErr(QStringLiteral("У файлі скану «%1» не вказано роздільність, а від неї залежать міліметри; задайте її: "
                                "--dpi N.\n")
                     .arg(QFileInfo(scanFile).fileName()));
        return 2;
    }
    TScanImage scan;
    if (!ReadScanImage(scanFile, dpi, &scan, &error)) {
        PrintErr(error + u'\n');
        return 2;
    }
    // The reported dpi is the file's own when it is positive, else the reader's working dpi. For
    // example, FileDpi 600 read at Dpi 300 reports 600; FileDpi 0 with Dpi 300 reports 300.
    dpi = scan.FileDpi > 0 ? scan.FileDpi : scan.Dpi;

    // Measured in pixels of the image as the reader delivered it, so `scan.Dpi` is passed here and
    // not the file's dpi.
    TCalibration result = MeasureTestSheet(scan.Gray, scan.Dpi);
    // Measured at the reader's working resolution; said as the scan's own.
    result.Dpi = dpi;
    bool saved = false;
    // A result that is not acceptable is never saved; with --save it gets the plain "not saved"
    // line instead.
    if (save && result.Acceptable()) {
        // A state built from the computed folders lets the settings store read and write the same
        // settings the window uses.
        TAppState state(TFolders::Compute());
        TSettingsStore store(state);
        // An empty returned message means the update was written; any text is the failure, which
        // ends the command with exit status 1.
        const QString message = store.UpdatePrinterSettings([&](TPrintOptions &print) {
            // A correction of old settings goes first to the printer it was
            // measured on, the one in use, as the window would give it.
            AssignUnassignedCorrection(print, print.Printer.isEmpty() ? QPrinterInfo::defaultPrinterName() : print.Printer);
            // `insert` replaces an earlier correction stored under the same printer name.
            print.Corrections.insert(printerName, CorrectionWithMeasures(result.XcorrMm, result.YcorrMm));
        });
        if (!message.isEmpty()) {
            PrintErr(message + u'\n');
            return 1;
        }
        saved = true;
    }

    // With --json only the JSON goes to stdout and the readable report goes to stderr (see below),
    // so stdout can be parsed as is.
    if (json)
        PrintOut(QString::fromUtf8(CalibrationJson(result, printerName, saved)));
    const QString printerText = printerName.isEmpty() ? QString() : QStringLiteral(", принтер «%1»").arg(printerName);
    // The dpi is rounded for display, so 299.7 shows as 300.
    QStringList lines{QStringLiteral("Скан «%1»: %2 dpi%3.")
                          .arg(QFileInfo(scanFile).fileName())
                          .arg(std::lround(dpi))
                          .arg(printerText)};
    lines += CalibrationReport(result);
    // There are three outcomes: saved; acceptable but --save not given; or --save given with a
    // result not good enough to save.
    if (saved)
        lines << QStringLiteral("Корекцію збережено для принтера «%1».").arg(printerName);
    else if (result.Acceptable())
        lines << QStringLiteral("Корекцію не збережено (зберігає її --save).");
    else if (save)
        lines << QStringLiteral("Корекцію не збережено.");
    const QString text = lines.join(u'\n') + u'\n';
    if (json)
        PrintErr(text);
    else
        PrintOut(text);
    // Exit 0 means the correction may be taken; 1 means marks were not found or the page was
    // scaled or turned, whether or not --save was given.
    return result.Acceptable() ? 0 : 1;
}

} // namespace blanker
