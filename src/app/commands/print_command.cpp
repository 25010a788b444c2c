#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "state/app_state.h"
#include "journal/print_journal.h"
#include "print/ui/print_job.h"
#include "render/pdf_export.h"
#include "render/spread_renderer.h"
#include "settings/folders.h"
#include "shareddata/shared_data.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace blanker {

namespace {
const QString kPrintUsage = QStringLiteral(
    "Використання: blanker print ВІДОМІСТЬ [--printer ПРИНТЕР] [--spread title|back] [--with-blank]\n"
    "              [--reverse] [--layout МАКЕТ.mkt] [--shared ДАНІ.shd] [--school НАЗВА] [--graduates 1,3-5]\n"
    "              [--reprint]\n");
} // namespace

int RunPrintCommand(const QStringList &args)
{
    TGroupArgs group;
    group.Spread = QStringLiteral("title");
    QString printerName;
    bool reprint = false;
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        if (option == QLatin1String("--reprint"))
            return reprint = true;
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
        PrintErr(QStringLiteral("У системі не встановлено жодного принтера. Нічого не надруковано.\n"));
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
    QList<TPdfPage> sheets = PdfPageOrder(order);

    // Every blank is accounted for: no journal, no printing. Another copy
    // writing is waited for, and the wait said.
    TPrintJournal journal(TPrintJournal::DefaultPath(state.Folders));
    bool toldBusy = false;
    journal.WhileBusy = [&toldBusy](int waitedMs) {
        if (!toldBusy)
            PrintErr(QStringLiteral("Журнал друку зайнятий іншою копією програми; чекаю, доки вона закінчить…\n"));
        toldBusy = true;
        return waitedMs < 120000;
    };
    const bool journalOpen = journal.Open();
    if (!journal.Notice().isEmpty())
        PrintErr(journal.Notice() + u'\n');
    if (!journalOpen) {
        PrintErr(journal.Error() + QStringLiteral("\nНічого не надруковано.\n"));
        return 1;
    }
    QList<int> printOrder;
    for (const TPdfPage &sheet : std::as_const(sheets))
        printOrder.append(sheet.Graduate);
    TJournalJob job = MakeJournalJob(state, group.Sheets.first(), printOrder, order.Title ? pTitul : pBack,
                                     group.WithBlank, printer.printerName());
    QList<TReprint> reprints;
    if (!PrintedBefore(journal, job.Sheets, &reprints, &error)) {
        PrintErr(error + QStringLiteral("\nНічого не надруковано.\n"));
        return 1;
    }
    // A blank printed before goes again only when asked for by --reprint.
    const bool skipped = !reprints.isEmpty() && !reprint;
    if (!reprints.isEmpty()) {
        PrintErr(reprint ? QStringLiteral("Друкуються повторно (--reprint), уже друкувалися раніше й не позначені "
                                          "зіпсованими: %1\n")
                               .arg(reprints.size())
                         : QStringLiteral("Уже друкувалися раніше (не позначені зіпсованими), тому пропущено: %1. "
                                          "Щоб надрукувати їх знову, додайте --reprint.\n")
                               .arg(reprints.size()));
        for (const TReprint &r : std::as_const(reprints))
            PrintErr(QStringLiteral("  %1\n").arg(ReprintLine(r.Before)));
        for (auto r = reprints.crbegin(); r != reprints.crend(); ++r) {
            if (reprint) {
                job.Sheets[r->Index].Replaces = r->Before.Id;
                continue;
            }
            job.Sheets.removeAt(r->Index);
            sheets.removeAt(r->Index);
        }
    }
    if (sheets.isEmpty()) {
        PrintErr(QStringLiteral("Нічого не надруковано.\n"));
        return 1;
    }

    TJournalJobRecorder recorder(journal, job);
    TJobHandOver handOver;
    handOver.Record = [&](int count, QString *why) { return recorder.Record(count, why); };
    handOver.Numbered = [&](qint64 number, QString *why) { return recorder.Numbered(number, why); };
    handOver.Accepted = [&](QString *why) { return recorder.Confirm(why); };
    handOver.Withdraw = [&] {
        QString ignored;
        recorder.Withdraw(&ignored);
    };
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
        },
        {}, {}, &handOver);
    for (const QString &w : std::as_const(warnings))
        PrintErr(w + u'\n');
    if (!printed.Ok) {
        PrintErr(printed.Error + u'\n');
        return 1;
    }
    PrintErr(QStringLiteral("Надіслано на принтер «%1» аркушів: %2%3, записано в журнал друку.\n")
                 .arg(printer.printerName())
                 .arg(printed.PagesPrinted)
                 .arg(printed.JobNumber > 0 ? QStringLiteral(" (завдання %1)").arg(printed.JobNumber) : QString()));
    return skipped ? 1 : 0;
}

} // namespace blanker
