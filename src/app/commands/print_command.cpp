/*
 * Prints the titles, backs or both spreads of one group's blanks from the command line and records
 * every sheet in the print journal. Options, printer and terminal are checked before anything is
 * loaded. The journal is opened next, and each spread's sheet order is built the way the PDF
 * export orders it. Graduates printed before are left out, or with --reprint printed again and
 * linked to the earlier record. Each spread goes out as one RunPrintJob whose hand-over steps feed
 * a journal recorder, with a pause to turn the stack between titles and backs. Exit status is 2
 * for usage problems, 1 for failures or skipped graduates, and 0 otherwise.
 */
#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "app/commands/group_command.h"
#include "state/app_state.h"
#include "journal/print_journal.h"
#include "print/printer_adaptation.h"
#include "print/print_run.h"
#include "print/ui/print_job.h"
#include "render/pdf_export.h"
#include "render/spread_renderer.h"
#include "settings/folders.h"
#include "shareddata/shared_data.h"
#include "text/text_utils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>

#include <iostream>
#include <string>

#include <unistd.h>

namespace blanker {

namespace {
const QString kPrintUsage = QStringLiteral(
    "Використання: blanker print ВІДОМІСТЬ [--printer ПРИНТЕР] [--spread title|back|both] [--no-pause]\n"
    "              [--with-blank] [--reverse] [--layout МАКЕТ.mkt] [--shared ДАНІ.shd] [--school НАЗВА]\n"
    "              [--graduates 1,3-5] [--reprint]\n"
    "З --spread both спершу йдуть титули, потім програма питає в терміналі, чи перевернуто стос, і лише тоді\n"
    "надсилає звороти; --no-pause надсилає їх одразу.\n");

// The turn question on the terminal: true for "так", false for "ні" or the
// end of the input; anything else is asked again.
bool AskTurnOnTerminal(const QString &question, int sheets)
{
    // The stack text is written once; after an answer that is not understood, only the prompt
    // below is repeated.
    PrintErr(u'\n' + question + u'\n');
    for (;;) {
        PrintErr(QStringLiteral("\nНадіслати звороти (%1)? Введіть «так», щоб продовжити, або «ні», щоб зупинити: ")
                     .arg(Plural(sheets, "аркуш", "аркуші", "аркушів")));
        std::string line;
        // End of input, such as a closed pipe, counts as a refusal, so the loop cannot spin on a
        // dead stream.
        if (!std::getline(std::cin, line))
            return false;
        // Trimmed and lower-cased, so " Так " matches "так".
        const QString answer = QString::fromStdString(line).trimmed().toLower();
        static const QStringList yes = {QStringLiteral("так"), QStringLiteral("т"), QStringLiteral("продовжити"),
                                        QStringLiteral("yes"), QStringLiteral("y")};
        static const QStringList no = {QStringLiteral("ні"), QStringLiteral("н"), QStringLiteral("зупинити"),
                                       QStringLiteral("no"), QStringLiteral("n")};
        if (yes.contains(answer))
            return true;
        if (no.contains(answer))
            return false;
        // Only the first 40 characters are echoed back, so a long pasted line is cut short.
        PrintErr(QStringLiteral("Не зрозуміло: «%1».").arg(answer.left(40)));
    }
}
} // namespace

int RunPrintCommand(const QStringList &args)
{
    TGroupArgs group;
    // Set before parsing, so without --spread only titles are printed.
    group.Spread = QStringLiteral("title");
    QString printerName;
    bool noPause = false;
    bool reprint = false;
    // The callback handles the options this command adds and returns whether it recognised one;
    // for --printer, it also returns whether a value was taken.
    const bool parsed = ParseGroupArgs(args, &group, [&](const QString &option, const TTakeValue &value) {
        if (option == QLatin1String("--no-pause"))
            return noPause = true;
        if (option == QLatin1String("--reprint"))
            return reprint = true;
        return option == QLatin1String("--printer") && value(&printerName);
    });
    const bool both = group.Spread == QLatin1String("both");
    // Exactly one grade sheet is accepted, and the spread must be title, back or both; anything
    // else prints the usage and returns 2.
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
    // A named printer is checked against the system's list before any data is loaded, so a
    // misspelt name fails with 1 at once.
    if (!printerName.isEmpty() && !QPrinterInfo::availablePrinterNames().contains(printerName)) {
        PrintErr(QStringLiteral("Принтер «%1» не знайдено.\n").arg(printerName));
        return 1;
    }

    TAppState state(TFolders::Compute());
    TSharedData shared(state);
    QList<int> pupils;
    // A status of zero or more is the exit code to return at once; only a negative one lets the
    // run go on.
    if (const int status = PrepareGroup(state, shared, group, &pupils); status >= 0)
        return status;

    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    // With no --printer, QPrinter's own default is used; an empty name or a non-native output
    // format is treated as no printer installed.
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
        PrintErr(QStringLiteral("У системі не встановлено жодного принтера. Нічого не надруковано.\n"));
        return 1;
    }
    // A correction of old settings belongs to the printer that was in use:
    // the system's default.
    AssignUnassignedCorrection(state.Print, QPrinterInfo::defaultPrinterName());
    QString error;
    if (!SetupPrinterPage(printer, true, &error, state.PageHeightMm, state.PageWidthMm)) {
        PrintErr(error + u'\n');
        return 1;
    }
    // Every blank is accounted for: no journal, no printing. Another copy
    // writing is waited for, and the wait said.
    TPrintJournal journal(JournalLocation(state));
    bool toldBusy = false;
    // Called with the time waited so far while another copy holds the journal. The notice is
    // printed only on the first call, and returning false past 120000 ms (two minutes) stops the
    // wait.
    journal.WhileBusy = [&toldBusy](int waitedMs) {
        if (!toldBusy)
            PrintErr(QStringLiteral("Журнал друку зайнятий іншою копією програми; чекаю, доки вона закінчить…\n"));
        toldBusy = true;
        return waitedMs < 120000;
    };
    const bool journalOpen = journal.Open();
    // A notice is shown whether or not the journal opened, and before the error when it did not.
    if (!journal.Notice().isEmpty())
        PrintErr(journal.Notice() + u'\n');
    if (!journalOpen) {
        PrintErr(journal.Error() + QStringLiteral("\nНічого не надруковано.\n"));
        return 1;
    }

    // completeBaseName drops only the last suffix: "a.b.xlsx" gives "a.b".
    const QString groupName = QFileInfo(group.Sheets.first()).completeBaseName();
    // With both, titles come first and backs second; the send loop relies on this order, since
    // backs are filtered by the titles already sent.
    const QList<TPart> spreads = both ? QList<TPart>{pTitul, pBack}
                                      : QList<TPart>{group.Spread == QLatin1String("back") ? pBack : pTitul};
    // The sheets of each spread in the order a PDF of the same spread would
    // have them.
    QList<QList<int>> orders;
    // PdfPageOrder is asked once per spread, with Title or Back set and the reverse flag passed
    // on; only each page's graduate index is kept.
    for (const TPart spread : spreads) {
        TPdfJob order;
        order.Graduates = pupils;
        order.Title = spread == pTitul;
        order.Back = !order.Title;
        order.Reverse = group.Reverse;
        QList<int> printOrder;
        for (const TPdfPage &sheet : PdfPageOrder(order))
            printOrder.append(sheet.Graduate);
        orders.append(printOrder);
    }

    // Blanks printed before, asked about once for every spread of the run.
    // Without --reprint such a graduate is left out whole, so that with both
    // spreads the backs meet the stack of titles in hand.
    QList<TJournalSheet> asked;
    // For every order, places gets one entry per graduate in the same sequence as the sheets are
    // asked about, and r.Index is used below to look it up. With 3 graduates and both spreads,
    // places holds 3 title entries, then 3 back entries.
    QList<QPair<int, TPart>> places;
    for (int s = 0; s < spreads.size(); ++s) {
        asked += MakeJournalJob(state, group.Sheets.first(), orders[s], spreads[s], group.WithBlank,
                                printer.printerName())
                     .Sheets;
        for (const int pupil : std::as_const(orders[s]))
            places.append({pupil, spreads[s]});
    }
    QList<TReprint> reprints;
    // A failure to read the journal stops the run before anything is sent.
    if (!PrintedBefore(journal, asked, &reprints, &error)) {
        PrintErr(error + QStringLiteral("\nНічого не надруковано.\n"));
        return 1;
    }
    const bool skipped = !reprints.isEmpty() && !reprint;
    QHash<QString, qint64> printedBefore; // "pupil/spread" → the earlier record
    QSet<int> leftOut;
    if (!reprints.isEmpty()) {
        PrintErr(reprint ? QStringLiteral("Друкуються повторно (--reprint), уже друкувалися раніше й не позначені "
                                          "зіпсованими: %1\n")
                               .arg(reprints.size())
                         : QStringLiteral("Уже друкувалися раніше (не позначені зіпсованими), тому пропущено: %1. "
                                          "Щоб надрукувати їх знову, додайте --reprint.\n")
                               .arg(reprints.size()));
        for (const TReprint &r : std::as_const(reprints)) {
            PrintErr(QStringLiteral("  %1\n").arg(ReprintLine(r.Before)));
            const QPair<int, TPart> &place = places[r.Index];
            // The key joins graduate and spread, so the same graduate's title and back records
            // stay apart: graduate 4 on titles gives "4/" followed by int(pTitul).
            printedBefore.insert(QStringLiteral("%1/%2").arg(place.first).arg(int(place.second)), r.Before.Id);
            // leftOut holds graduates only, so an earlier title alone also drops that graduate's
            // back.
            leftOut.insert(place.first);
        }
    }
    // Only without --reprint are the orders trimmed; with it, the same graduates print again and
    // their earlier records go into Replaces below.
    if (skipped) {
        for (QList<int> &printOrder : orders)
            printOrder.removeIf([&](int pupil) { return leftOut.contains(pupil); });
    }
    // Only the first spread's order is tested: with both, an empty title order leaves nothing for
    // backs to go on.
    if (orders.first().isEmpty()) {
        PrintErr(QStringLiteral("Нічого не надруковано.\n"));
        return 1;
    }

    // sent adds up pages across both jobs; titlesSent is filled only after the title job and read
    // by the back job.
    int sent = 0;
    QList<qint64> jobNumbers;
    QList<int> titlesSent;
    for (int s = 0; s < spreads.size(); ++s) {
        const TPart spread = spreads[s];
        // A copy, so filtering the backs leaves orders untouched.
        QList<int> printOrder = orders[s];
        if (spread == pBack && both) {
            // The backs go on the titles just sent, and only on them.
            printOrder.removeIf([&](int pupil) { return !titlesSent.contains(pupil); });
            // No titles came out, so the loop ends and the summary is still printed.
            if (printOrder.isEmpty())
                break;
            TTurnStack stack;
            stack.Groups = {groupName};
            // The turn text describes this stack: its sheet count, FaceUp following --reverse, and
            // its first and last sheet, each with the graduate's FIO, the group, and Seria and
            // Number joined by a space.
            stack.Sheets = int(printOrder.size());
            stack.FaceUp = group.Reverse;
            const auto stackSheet = [&](int pupil) {
                const TPupil &p = state.Pupils[pupil];
                return TStackSheet{p.FIO, groupName, QStringLiteral("%1 %2").arg(p.Seria, p.Number)};
            };
            stack.First = stackSheet(printOrder.first());
            stack.Last = stackSheet(printOrder.last());
            // With --no-pause the question is skipped. A refusal or end of input returns 1 after
            // saying how many sheets went out.
            if (!noPause && !AskTurnOnTerminal(TurnStackText(stack), stack.Sheets)) {
                PrintErr(QStringLiteral("Звороти не надіслано: друк зупинено після титулів (надіслано аркушів: %1).\n")
                             .arg(sent));
                return 1;
            }
        }

        // The job is built again from the order really sent, which after the back filter can be
        // shorter than the one asked about.
        TJournalJob job = MakeJournalJob(state, group.Sheets.first(), printOrder, spread, group.WithBlank,
                                         printer.printerName());
        // A blank printed again on purpose names the record it prints again.
        for (qsizetype i = 0; i < job.Sheets.size() && i < printOrder.size(); ++i)
            job.Sheets[i].Replaces = printedBefore.value(QStringLiteral("%1/%2").arg(printOrder[i]).arg(int(spread)));
        TJournalJobRecorder recorder(journal, job);
        TJobHandOver handOver;
        // RunPrintJob reaches the journal only through these hand-over steps, each passed to the
        // recorder; any message from Withdraw is discarded.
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
            printer, state.Draw, state.Print, group.WithBlank, int(printOrder.size()),
            [&](TPagePainter &painter, int index) {
                state.PupilIndex = printOrder[index];
                state.CurrentPage = spread;
                for (const QString &w : renderer.DrawData(painter.Canvas()))
                    if (!warnings.contains(w))
                        warnings.append(w);
                // With --with-blank, the blank is drawn after the data on the same canvas.
                if (group.WithBlank)
                    renderer.DrawBlank(painter.Canvas());
            },
            {}, {}, &handOver);
        for (const QString &w : std::as_const(warnings))
            PrintErr(w + u'\n');
        // Pages are counted before Ok is checked, so a job that fails part way still adds what it
        // printed.
        sent += printed.PagesPrinted;
        // A job number is kept only when the job was handed over and the number is positive.
        if (printed.HandedOver && printed.JobNumber > 0)
            jobNumbers.append(printed.JobNumber);
        // A failed job ends the run; when titles fail, no backs are sent.
        if (!printed.Ok) {
            PrintErr(printed.Error + u'\n');
            return 1;
        }
        if (spread == pTitul)
            titlesSent = printOrder.mid(0, printed.PagesPrinted);
    }
    QStringList numbers;
    for (const qint64 n : std::as_const(jobNumbers))
        numbers << QString::number(n);
    // The job numbers are appended in parentheses only when at least one was kept.
    PrintErr(QStringLiteral("Надіслано на принтер %1 — аркушів: %2%3, записано в журнал друку.\n")
                 .arg(PrinterCorrectionCaption(state.Print, printer.printerName()))
                 .arg(sent)
                 .arg(numbers.isEmpty() ? QString() : QStringLiteral(" (завдання %1)").arg(numbers.join(QStringLiteral(", ")))));
    // Skipped graduates make the status 1 even when every remaining sheet went out.
    return skipped ? 1 : 0;
}

} // namespace blanker
