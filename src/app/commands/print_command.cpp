#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "journal/print_journal.h"
#include "print/print_run.h"
#include "print/ui/print_job.h"
#include "render/pdf_export.h"
#include "render/spread_renderer.h"
#include "settings/folders.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/text_utils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <iostream>
#include <string>

#include <unistd.h>

namespace blanker {

namespace {
const QString kPrintUsage = QStringLiteral(
    "Використання: blanker print ВІДОМІСТЬ [--printer ПРИНТЕР] [--spread title|back|both] [--no-pause]\n"
    "              [--with-blank] [--reverse] [--layout МАКЕТ.mkt] [--shared ДАНІ.shd] [--school НАЗВА]\n"
    "              [--graduates 1,3-5]\n"
    "З --spread both спершу йдуть титули, потім програма питає в терміналі, чи перевернуто стос, і лише тоді\n"
    "надсилає звороти; --no-pause надсилає їх одразу.\n");

// The turn question on the terminal: true for "так", false for "ні" or the
// end of the input; anything else is asked again.
bool AskTurnOnTerminal(const QString &question, int sheets)
{
    PrintErr(u'\n' + question + u'\n');
    for (;;) {
        PrintErr(QStringLiteral("\nНадіслати звороти (%1)? Введіть «так», щоб продовжити, або «ні», щоб зупинити: ")
                     .arg(Plural(sheets, "аркуш", "аркуші", "аркушів")));
        std::string line;
        if (!std::getline(std::cin, line))
            return false;
        const QString answer = QString::fromStdString(line).trimmed().toLower();
        static const QStringList yes = {QStringLiteral("так"), QStringLiteral("т"), QStringLiteral("продовжити"),
                                        QStringLiteral("yes"), QStringLiteral("y")};
        static const QStringList no = {QStringLiteral("ні"), QStringLiteral("н"), QStringLiteral("зупинити"),
                                       QStringLiteral("no"), QStringLiteral("n")};
        if (yes.contains(answer))
            return true;
        if (no.contains(answer))
            return false;
        PrintErr(QStringLiteral("Не зрозуміло: «%1».").arg(answer.left(40)));
    }
}
} // namespace

int RunPrintCommand(const QStringList &args)
{
    TGroupArgs group;
    group.Spread = QStringLiteral("title");
    QString printerName;
    bool noPause = false;
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        if (option == QLatin1String("--no-pause"))
            return noPause = true;
        return option == QLatin1String("--printer") && value(&printerName);
    });
    const bool both = group.Spread == QLatin1String("both");
    if (!parsed || group.Sheets.size() != 1
        || (group.Spread != QLatin1String("title") && group.Spread != QLatin1String("back") && !both)) {
        PrintErr(kPrintUsage);
        return 2;
    }
    // The run waits for the stack to be turned between titles and backs;
    // with no terminal nobody could answer, so nothing is printed at all.
    if (both && !noPause && !isatty(STDIN_FILENO)) {
        PrintErr(QStringLiteral("Друк обох боків зупиняється після титулів, щоб перевернути стос, і питає про це в "
                                "терміналі, а стандартний ввід — не термінал. Нічого не надруковано.\n"
                                "Додайте --no-pause, щоб звороти йшли одразу після титулів, або друкуйте боки "
                                "окремо: --spread title, потім --spread back.\n"));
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
    // Every blank is accounted for: no journal, no printing.
    TPrintJournal journal(TPrintJournal::DefaultPath(state.Folders));
    const bool journalOpen = journal.Open();
    if (!journal.Notice().isEmpty())
        PrintErr(journal.Notice() + u'\n');
    if (!journalOpen) {
        PrintErr(journal.Error() + QStringLiteral("\nНічого не надруковано.\n"));
        return 1;
    }

    const QString groupName = QFileInfo(group.Sheets.first()).completeBaseName();
    const QList<TPart> spreads = both ? QList<TPart>{pTitul, pBack}
                                      : QList<TPart>{group.Spread == QLatin1String("back") ? pBack : pTitul};
    int sent = 0;
    for (const TPart spread : spreads) {
        // The sheets go out in the order a PDF of the same spread would
        // have; the backs of both sides on the titles just sent, in their order.
        TPdfJob order;
        order.Graduates = pupils;
        order.Title = spread == pTitul;
        order.Back = !order.Title;
        order.Reverse = group.Reverse;
        const QList<TPdfPage> sheets = PdfPageOrder(order);
        QList<int> printOrder;
        for (const TPdfPage &sheet : sheets)
            printOrder.append(sheet.Graduate);
        if (spread == pBack && both) {
            TTurnStack stack;
            stack.Groups = {groupName};
            stack.Sheets = int(printOrder.size());
            stack.FaceUp = group.Reverse;
            const auto stackSheet = [&](int pupil) {
                const TPupil &p = state.Pupils[pupil];
                return TStackSheet{p.FIO, groupName, QStringLiteral("%1 %2").arg(p.Seria, p.Number)};
            };
            stack.First = stackSheet(printOrder.first());
            stack.Last = stackSheet(printOrder.last());
            if (!noPause && !AskTurnOnTerminal(TurnStackText(stack), stack.Sheets)) {
                PrintErr(QStringLiteral("Звороти не надіслано: друк зупинено після титулів (надіслано аркушів: %1).\n")
                             .arg(sent));
                return 1;
            }
        }

        TJournalJob job = MakeJournalJob(state, group.Sheets.first(), printOrder, spread, group.WithBlank,
                                         printer.printerName());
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
        sent += printed.PagesPrinted;
        if (!printed.Ok) {
            PrintErr(printed.Error + u'\n');
            return 1;
        }
    }
    PrintErr(QStringLiteral("Надіслано на принтер «%1» аркушів: %2.\n").arg(printer.printerName()).arg(sent));
    return 0;
}

} // namespace blanker
