/*
 * Carries out a print run as the steps of PlanPrintRun, one after another. Each print step loads
 * its group through Load, sets up the page, opens a journal job and hands the graduates to
 * RunPrintJob. Each turn step adds up the titles already sent and asks through AskTurn whether the
 * backs may follow. Before any step, AskReprints checks every planned sheet against the print
 * journal once and may trim the per-group pupil lists that the steps then use. The titles each
 * group actually sent are kept as its stack, and in a run with titles a back job prints exactly
 * that stack, so everything ends up in one TPrintRunReport.
 */
#include "print/ui/print_runner.h"

#include "journal/print_journal.h"
#include "journal/ui/print_journal_ui.h"
#include "print/ui/print_job.h"
#include "render/page_painter.h"
#include "text/text_utils.h"

#include <QPrinter>
#include <QSet>

namespace blanker {

namespace {
// Gives the spread's word for warning lines: the back gets its own word, and every other part gets
// the title's.
QString SpreadWord(TPart spread)
{
    return spread == pBack ? QStringLiteral("зворот") : QStringLiteral("титул");
}
} // namespace

TPrintRunner::TPrintRunner(TAppState &state, TPrintJournalUi &journal, QPrinter &printer)
    : FState(state)
    , FJournal(journal)
    , FPrinter(printer)
{
}

bool TPrintRunner::Load(int group, QString *error)
{
    // Nothing to do when the group is already the loaded one or when no loader is set; without a
    // loader the run uses whatever group the state holds.
    if (group == FLoaded || !LoadGroup)
        return true;
    // Cleared before the call, so a failed load leaves no group counted as loaded and the next
    // Load tries again.
    FLoaded = -1;
    if (!LoadGroup(group, error))
        return false;
    FLoaded = group;
    return true;
}

bool TPrintRunner::AskReprints(const QList<TPrintRunGroup> &groups, bool titles, bool backs,
                               QList<QList<int>> &pupils, TPrintRunReport &report)
{
    // Output to a file is neither asked about nor recorded; a journal that
    // cannot be opened is told about by the first job.
    if (!FPrinter.outputFileName().isEmpty())
        return true;
    TPrintJournal journal(JournalLocation(FState));
    // A journal that will not open lets the run go on without the question.
    if (!journal.Open())
        return true;
    // Maps each collected journal sheet back to its group and to its place in that group's pupil
    // list; it is appended in step with sheets, so entry i of each list belongs together.
    struct TAsked {
        int Group;
        int Index; // into the group's pupils
    };
    QList<TJournalSheet> sheets;
    QList<TAsked> asked;
    for (int g = 0; g < groups.size(); ++g) {
        QString error;
        // Loading first lets MakeJournalJob, which is given the state, see this group.
        if (!Load(g, &error))
            continue; // the group's job says why
        for (const TPart spread : {pTitul, pBack}) {
            if ((spread == pTitul && !titles) || (spread == pBack && !backs))
                continue;
            const TJournalJob job = MakeJournalJob(FState, groups[g].SheetFile, pupils[g], spread, false, QString());
            for (int i = 0; i < job.Sheets.size(); ++i) {
                sheets.append(job.Sheets[i]);
                asked.append({g, i});
            }
        }
    }
    QList<TReprint> reprints;
    QString error;
    // If the journal cannot be checked, the whole run stops rather than risk printing numbered
    // blanks twice; the report carries the reason.
    if (!PrintedBefore(journal, sheets, &reprints, &error)) {
        report.Failed = true;
        report.Error = QStringLiteral("Нічого не надруковано: не вдалося перевірити, чи не друкувалися ці бланки "
                                      "раніше.\n\n")
            + error;
        return false;
    }
    if (reprints.isEmpty())
        return true;
    // The groups the question is about, named in it.
    QStringList named;
    for (const TReprint &r : std::as_const(reprints)) {
        const QString &name = groups[asked[r.Index].Group].Name;
        if (!name.isEmpty() && !named.contains(name))
            named << name;
    }
    switch (FJournal.AskReprint(ReprintQuestionText(reprints, int(sheets.size()), named.join(QStringLiteral(", "))),
                                sheets.size() > 1)) {
    case TReprintAnswer::Cancel:
        report.Cancelled = true;
        return false;
    case TReprintAnswer::PrintAll:
        return true;
    case TReprintAnswer::SkipPrinted:
        break;
    }
    // A graduate is left out whole: with both spreads the backs must meet
    // the titles of the stack in hand.
    QList<QSet<int>> skipped(groups.size());
    // Both spreads of a graduate add the same pupil index, and the set keeps only one. For
    // example, pupils [3, 5, 7] with both spreads give six sheets; a reprinted back of 5 leaves
    // kept [3, 7] and Skipped 1.
    for (const TReprint &r : reprints) {
        const TAsked &a = asked[r.Index];
        skipped[a.Group].insert(pupils[a.Group][a.Index]);
    }
    for (int g = 0; g < groups.size(); ++g) {
        QList<int> kept;
        for (const int pupil : std::as_const(pupils[g]))
            if (!skipped[g].contains(pupil))
                kept.append(pupil);
        report.Skipped[g] = int(pupils[g].size() - kept.size());
        pupils[g] = kept;
    }
    return true;
}

TPrintRunReport TPrintRunner::Run(const QList<TPrintRunGroup> &groups, bool titles, bool backs, TPrintRunOrder order,
                                  bool withBlank, const TPrintOptions &options, bool faceUp)
{
    TPrintRunReport report;
    const int count = int(groups.size());
    // Three lists of count zeros, one slot per group, so AskReprints and the steps can index them
    // by group.
    report.TitlesSent = report.BacksSent = report.Skipped = QList<int>(count, 0);
    // Group indices belong to this run, so a group loaded by an earlier run must not count as
    // loaded.
    FLoaded = -1;
    QList<QList<int>> pupils;
    for (const TPrintRunGroup &g : groups)
        pupils.append(g.Pupils);
    // A refusal or a failed check returns before anything is sent, with Cancelled or Failed set.
    if (!AskReprints(groups, titles, backs, pupils, report))
        return report;

    // Asked once above: the jobs do not ask again.
    const auto asked = FJournal.AskReprint;
    FJournal.AskReprint = [](const QString &, bool) { return TReprintAnswer::PrintAll; };
    const bool toPrinter = FPrinter.outputFileName().isEmpty();
    QList<QList<int>> stacks(count); // the titles each group sent, in order
    QList<TStackSheet> firstSheet(count), lastSheet(count);
    const auto sheetOf = [&](int g, int pupil) {
        const TPupil &p = FState.Pupils[pupil];
        return TStackSheet{p.FIO, groups[g].Name, QStringLiteral("%1 %2").arg(p.Seria, p.Number)};
    };

    // A Stopped or Failed report ends the run before its next step.
    for (const TPrintRunStep &step : PlanPrintRun(count, titles, backs, order)) {
        if (report.Stopped || report.Failed)
            break;
        if (step.Kind == TPrintRunStep::Turn) {
            TTurnStack stack;
            stack.FaceUp = faceUp;
            // Groups that sent no titles add nothing. First comes from the first group that sent
            // any and Last from the last one, so groups A (5 titles) and B (3) make a stack of 8
            // from A's first sheet to B's last.
            for (const int g : step.Groups) {
                if (stacks[g].isEmpty())
                    continue;
                if (stack.Sheets == 0)
                    stack.First = firstSheet[g];
                stack.Last = lastSheet[g];
                if (!groups[g].Name.isEmpty())
                    stack.Groups << groups[g].Name;
                stack.Sheets += int(stacks[g].size());
            }
            // Nothing printed, nothing to turn (and no back follows).
            if (stack.Sheets > 0 && AskTurn
                && !AskTurn(TurnStackText(stack)
                            + QStringLiteral("\n\n«Продовжити» — надіслати звороти (%1), «Зупинити» — більше нічого "
                                             "не надсилати.")
                                  .arg(Plural(stack.Sheets, "аркуш", "аркуші", "аркушів"))))
                report.Stopped = report.TurnDeclined = true;
            continue;
        }
        const int g = step.Group;
        // The backs of a run of both spreads go on the titles it sent.
        QList<int> job = step.Spread == pBack && titles ? stacks[g] : pupils[g];
        // An empty list (everyone skipped, or no titles sent) sends nothing and needs no load.
        if (job.isEmpty())
            continue;
        QString error;
        if (!Load(g, &error)) {
            report.Failed = true;
            report.Error = QStringLiteral("%1: %2").arg(groups[g].Name, error);
            break;
        }
        // Set up again before every job, since a group load may change the state's page size.
        if (!SetupPrinterPage(FPrinter, true, &error, FState.PageHeightMm, FState.PageWidthMm)) {
            report.Failed = true;
            report.Error = error;
            break;
        }
        if (!FJournal.BeforeJob(job, step.Spread, toPrinter)) {
            // Refused at the journal's question: nothing more goes out.
            if (report.Sheets == 0)
                report.Cancelled = true;
            else
                report.Stopped = true;
            break;
        }
        const TPrintResult result = RunPrintJob(
            FPrinter, FState.Draw, options, withBlank, int(job.size()),
            [&](TPagePainter &painter, int index) {
                const int pupil = job[index];
                if (!DrawSheet)
                    return;
                for (const QString &w : DrawSheet(painter, pupil, step.Spread))
                    report.Warnings << QStringLiteral("%1, %2, %3: %4")
                                           .arg(groups[g].Name, FState.Pupils[pupil].FIO, SpreadWord(step.Spread), w);
            },
            StopRequested,
            [&](int index) {
                if (Progress)
                    Progress(g, step.Spread, index, int(job.size()), job[index]);
            },
            FJournal.HandOver(groups[g].SheetFile, withBlank, FPrinter.printerName()));
        // Called whether or not the job succeeded, once RunPrintJob has returned.
        FJournal.AfterJob();
        report.Sheets += result.PagesPrinted;
        if (step.Spread == pTitul) {
            report.TitlesSent[g] += result.PagesPrinted;
            // Only the titles the print system took form the stack: 10 graduates with 7 pages
            // printed leave the first 7.
            stacks[g] = job.mid(0, result.PagesPrinted);
            if (!stacks[g].isEmpty()) {
                firstSheet[g] = sheetOf(g, stacks[g].first());
                lastSheet[g] = sheetOf(g, stacks[g].last());
            }
        } else {
            report.BacksSent[g] += result.PagesPrinted;
        }
        // A job that is not Ok either was stopped or failed with an error; either way the next
        // pass of the loop breaks.
        if (!result.Ok) {
            if (result.Stopped) {
                report.Stopped = true;
            } else {
                report.Failed = true;
                report.Error = result.Error;
            }
        }
    }
    FJournal.AskReprint = asked;
    return report;
}

} // namespace blanker
