#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "journal/print_journal.h"
#include "print/ui/print_job.h"
#include "render/pdf_export.h"
#include "render/spread_renderer.h"
#include "settings/folders.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"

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

    // Every blank is accounted for: no journal, no printing.
    TPrintJournal journal(TPrintJournal::DefaultPath(state.Folders));
    const bool journalOpen = journal.Open();
    if (!journal.Notice().isEmpty())
        PrintErr(journal.Notice() + u'\n');
    if (!journalOpen) {
        PrintErr(journal.Error() + QStringLiteral("\nНічого не надруковано.\n"));
        return 1;
    }
    QList<int> printOrder;
    for (const TPdfPage &sheet : sheets)
        printOrder.append(sheet.Graduate);
    TJournalJob job = MakeJournalJob(state, group.Sheets.first(), printOrder, order.Title ? pTitul : pBack,
                                     group.WithBlank, printer.printerName());
    const QList<TReprint> reprints = PrintedBefore(journal, job.Sheets);
    if (!reprints.isEmpty()) {
        PrintErr(QStringLiteral("Уже друкувалися раніше (не позначені зіпсованими): %1\n").arg(reprints.size()));
        for (const TReprint &r : reprints)
            PrintErr(QStringLiteral("  %1\n").arg(ReprintLine(r.Before)));
    }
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
    // What reached the print system is recorded, all of it or nothing.
    if (printed.HandedOver) {
        job.Sheets = job.Sheets.mid(0, printed.PagesPrinted);
        job.PrintedAt = QDateTime::currentDateTime();
        job.JobNumber = LastPrintJobNumber(printer.printerName());
        QString error;
        if (!journal.RecordJob(job, &error)) {
            PrintErr(error + u'\n');
            return 1;
        }
    }
    if (!printed.Ok) {
        PrintErr(printed.Error + u'\n');
        return 1;
    }
    PrintErr(QStringLiteral("Надіслано на принтер «%1» аркушів: %2.\n").arg(printer.printerName()).arg(printed.PagesPrinted));
    return 0;
}

} // namespace blanker
