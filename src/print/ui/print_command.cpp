/*
 * Prints one spread per chosen graduate of a grade sheet from the command line, as a single job
 * with one sheet each. It parses the arguments, loads the settings, layout and shared data,
 * imports the sheet, picks the graduates, sets up the printer's paper and hands the drawing to
 * RunPrintJob. Usage errors return 2, failures while loading or printing return 1, and success
 * returns 0. All messages, including the final count of sheets, go to the error stream.
 */
#include "print/ui/print_command.h"

#include "app/app_state.h"
#include "app/cli.h"
#include "app/folders.h"
#include "import/grade_sheet_import.h"
#include "layout/layout_files.h"
#include "print/ui/print_job.h"
#include "render/pdf_export.h"
#include "render/spread_renderer.h"
#include "settings/settings_store.h"
#include "shareddata/shared_data.h"
#include "text/text_utils.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace blanker {

namespace {
const QString kPrintUsage = QStringLiteral(
    "Використання: blanker print ВІДОМІСТЬ [--printer ПРИНТЕР] [--spread title|back] [--with-blank]\n"
    "              [--layout МАКЕТ.mkt] [--shared ДАНІ.shd] [--school НАЗВА] [--graduates 1,3-5]\n");
} // namespace

int RunPrintCommand(const QStringList &args)
{
    QString sheet, printerName, layout, sharedFile, school, graduates;
    bool hasSchool = false, withBlank = false, hasGraduates = false;
    QString spread = QStringLiteral("title");
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Takes the argument after an option as its value and moves `i` past it. It returns false
        // when the option is the last argument.
        auto value = [&](QString *to) {
            if (i + 1 >= args.size())
                return false;
            *to = args.at(++i);
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--printer"))
            ok = value(&printerName);
        else if (a == QLatin1String("--spread"))
            ok = value(&spread);
        else if (a == QLatin1String("--with-blank"))
            withBlank = true;
        else if (a == QLatin1String("--layout"))
            ok = value(&layout);
        else if (a == QLatin1String("--shared"))
            ok = value(&sharedFile);
        else if (a == QLatin1String("--school"))
            ok = hasSchool = value(&school);
        else if (a == QLatin1String("--graduates"))
            ok = hasGraduates = value(&graduates);
        else if (a.startsWith(u'-') || !sheet.isEmpty())
            ok = false;
        else
            sheet = a;
        if (!ok) {
            PrintErr(kPrintUsage);
            return 2;
        }
    }
    if (sheet.isEmpty() || (spread != QLatin1String("title") && spread != QLatin1String("back"))) {
        PrintErr(kPrintUsage);
        return 2;
    }
    // A named printer is checked against the installed ones before any file is loaded.
    if (!printerName.isEmpty() && !QPrinterInfo::availablePrinterNames().contains(printerName)) {
        PrintErr(QStringLiteral("Принтер «%1» не знайдено.\n").arg(printerName));
        return 1;
    }

    TAppState state(TFolders::Compute());
    TSharedData shared(state);
    TSettingsStore store(state);
    // Settings loading calls this hook. The default shared data is opened only when no --shared
    // file is given; an explicit file is opened later and fails the command.
    store.OpenSharedData = [&] {
        if (sharedFile.isEmpty()) {
            QString message;
            shared.OpenSharedData(QString(), &message);
            if (!message.isEmpty())
                PrintErr(message + u'\n');
        }
    };
    QString layoutError;
    // Layout errors are collected here instead of stopping the command; they are only reported.
    store.InitLayout = [&] { state.Layout->InitLayout(&layoutError); };
    const QString settingsMessage = store.LoadSettings(false);
    if (!settingsMessage.isEmpty())
        PrintErr(settingsMessage + u'\n');
    // Settings that created no layout lines leave the layout to be initialised here.
    if (!state.Lines->Created())
        state.Layout->InitLayout(&layoutError);
    QCoreApplication::processEvents();
    if (!layoutError.isEmpty())
        PrintErr(layoutError + u'\n');
    if (!sharedFile.isEmpty()) {
        QString message;
        if (!shared.OpenSharedData(sharedFile, &message)) {
            PrintErr(message + u'\n');
            return 1;
        }
    }
    if (!layout.isEmpty()) {
        QString message;
        if (state.Layout->OpenBlank(layout, &message) != TLayoutDocument::kOpened) {
            PrintErr(QStringLiteral("%1: %2\n").arg(layout, message));
            return 1;
        }
        QCoreApplication::processEvents();
    }
    // A "~" in the school name becomes a line break, so "Ліцей~№ 5" is printed on two lines.
    if (hasSchool)
        state.SchoolName = ReplaceAllText(school, QStringLiteral("~"), QStringLiteral("\n"));

    TImportCallbacks callbacks;
    callbacks.Message = [](const TImportMessage &m) { PrintErr(m.Text + u'\n'); };
    const TImportResult result = ImportGradeSheet(state, sheet, callbacks);
    if (!result.Imported())
        return 1;

    QList<int> pupils;
    if (hasGraduates) {
        // The list is checked against the number of pupils in the sheet, counted from 1.
        if (!ParseGraduateList(graduates, int(state.Pupils.size()), &pupils)) {
            PrintErr(QStringLiteral("Невірний список випускників «%1»: у відомості їх %2, нумерація з 1.\n")
                         .arg(graduates)
                         .arg(state.Pupils.size()));
            return 2;
        }
    } else {
        // Without --graduates, every pupil is printed in sheet order.
        for (int i = 0; i < state.Pupils.size(); ++i)
            pupils.append(i);
    }
    if (pupils.isEmpty()) {
        PrintErr(QStringLiteral("У відомості немає жодного випускника.\n"));
        return 1;
    }

    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    // With no printer installed, Qt falls back to non-native output or an empty printer name,
    // which is rejected here.
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
        PrintErr(QStringLiteral("Немає принтера для друку: у системі не встановлено жодного.\n"));
        return 1;
    }
    QString error;
    // The page height is passed as the paper width and the page width as its length, because the
    // set-up turns the paper landscape: 209 × 297 paper gives a 297 × 209 page.
    if (!SetupPrinterPage(printer, true, &error, state.PageHeightMm, state.PageWidthMm)) {
        PrintErr(error + u'\n');
        return 1;
    }
    const TPart part = spread == QLatin1String("back") ? pBack : pTitul;
    QStringList warnings;
    TSpreadRenderer renderer(state, shared);
    const TPrintResult printed = RunPrintJob(
        printer, state.Draw, state.Print, withBlank, int(pupils.size()),
        [&](TPagePainter &painter, int index) {
            // Job sheet `index` maps through `pupils` to the pupil it draws, so with graduates 1
            // and 3 the second sheet shows the third pupil.
            state.PupilIndex = pupils[index];
            state.CurrentPage = part;
            // A warning repeated on many sheets is kept once and printed after the job.
            for (const QString &w : renderer.DrawData(painter.Canvas()))
                if (!warnings.contains(w))
                    warnings.append(w);
            // The blank is drawn over the data only with --with-blank.
            if (withBlank)
                renderer.DrawBlank(painter.Canvas());
        });
    for (const QString &w : std::as_const(warnings))
        PrintErr(w + u'\n');
    if (!printed.Ok) {
        PrintErr(printed.Error + u'\n');
        return 1;
    }
    PrintErr(QStringLiteral("Надіслано на принтер «%1» аркушів: %2.\n").arg(printer.printerName()).arg(printed.PagesPrinted));
    return 0;
}

} // namespace blanker
