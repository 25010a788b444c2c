#include "app/commands/commands.h"

#include "app/app_state.h"
#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "app/folders.h"
#include "print/ui/print_job.h"
#include "render/pdf_export.h"
#include "render/spread_renderer.h"
#include "shareddata/shared_data.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace blanker {

namespace {
const QString kPrintUsage = QStringLiteral(
    "Використання: blanker print ВІДОМІСТЬ [--printer ПРИНТЕР] [--spread title|back] [--with-blank]\n"
    "              [--reverse] [--layout МАКЕТ.mkt] [--shared ДАНІ.shd] [--school НАЗВА] [--graduates 1,3-5]\n");
} // namespace

int RunPrintCommand(const QStringList &args)
{
    TGroupArgs group;
    group.Spread = QStringLiteral("title");
    QString printerName;
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        return option == QLatin1String("--printer") && value(&printerName);
    });
    if (!parsed || group.Sheets.size() != 1
        || (group.Spread != QLatin1String("title") && group.Spread != QLatin1String("back"))) {
        PrintErr(kPrintUsage);
        return 2;
    }
    if (!printerName.isEmpty() && !QPrinterInfo::availablePrinterNames().contains(printerName)) {
        PrintErr(QStringLiteral("Принтер «%1» не знайдено.\n").arg(printerName));
        return 1;
    }

    TAppState state(TFolders::Compute());
    TSharedData shared(state);
    QList<int> pupils;
    if (const int status = PrepareGroup(state, shared, group, &pupils); status >= 0)
        return status;

    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
        PrintErr(QStringLiteral("Немає принтера для друку: у системі не встановлено жодного.\n"));
        return 1;
    }
    QString error;
    if (!SetupPrinterPage(printer, true, &error, state.PageHeightMm, state.PageWidthMm)) {
        PrintErr(error + u'\n');
        return 1;
    }
    // The sheets go out in the order a PDF of the same spread would have.
    TPdfJob order;
    order.Graduates = pupils;
    order.Title = group.Spread != QLatin1String("back");
    order.Back = !order.Title;
    order.Reverse = group.Reverse;
    const QList<TPdfPage> sheets = PdfPageOrder(order);
    QStringList warnings;
    TSpreadRenderer renderer(state, shared);
    const TPrintResult printed = RunPrintJob(
        printer, state.Draw, state.Print, group.WithBlank, int(sheets.size()),
        [&](TPagePainter &painter, int index) {
            state.PupilIndex = sheets[index].Graduate;
            state.CurrentPage = sheets[index].Spread;
            for (const QString &w : renderer.DrawData(painter.Canvas()))
                if (!warnings.contains(w))
                    warnings.append(w);
            if (group.WithBlank)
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
