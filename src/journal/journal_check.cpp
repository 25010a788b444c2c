/*
 * Adds to a group check one error for each pupil whose blank, by series and number, the print
 * journal records as printed for someone else. It also adds one warning when that could not be
 * checked. A journal location that did not answer is remembered, with its error, in state shared
 * by all calls under unreachableLock. For kUnreachablePauseMs that location is not contacted, and
 * the remembered error is reported instead.
 */
#include "journal/journal_check.h"

#include "journal/print_journal.h"

#include <QElapsedTimer>
#include <QMutex>

namespace blanker {

namespace {

// The check runs again after every change in the window: a journal server
// that did not answer is not asked again for a minute, so that each change
// does not wait for the connection's timeout again.
constexpr qint64 kUnreachablePauseMs = 60000;
QMutex unreachableLock;
QString unreachableLocation;
QString unreachableError;
QElapsedTimer unreachableSince;

} // namespace

void CheckAgainstJournal(TGroupCheck &check, const TAppState &state, const QString &journalPath)
{
    // With no blank number there is nothing to look up, so the journal is not opened at all.
    bool anyNumber = false;
    for (const TPupil &p : state.Pupils)
        anyNumber = anyNumber || !p.Number.trimmed().isEmpty();
    if (!anyNumber)
        return;
    QList<TCheckProblem> found;
    TPrintJournal journal(journalPath);
    journal.ConnectTimeoutS = 3;
    QString error;
    {
        QMutexLocker locker(&unreachableLock);
        // Only the last unreachable location is kept, so checking a different location contacts it
        // normally.
        if (unreachableLocation == journalPath && unreachableSince.isValid()
            && unreachableSince.elapsed() < kUnreachablePauseMs)
            error = unreachableError;
    }
    if (!error.isEmpty()) {
        // Said below, as when it was first found.
    } else if (!journal.OpenReadOnly()) {
        error = journal.Error();
        // Only an unreachable server is remembered; other errors are tried again on the next
        // check.
        if (journal.Unreachable()) {
            QMutexLocker locker(&unreachableLock);
            unreachableLocation = journalPath;
            unreachableError = error;
            unreachableSince.start();
        }
    } else if (journal.Exists()) {
        for (int i = 0; i < state.Pupils.size(); ++i) {
            const TPupil &p = state.Pupils[i];
            TJournalSheet sheet;
            sheet.Graduate = p.FIO;
            sheet.Seria = p.Seria;
            sheet.Number = p.Number;
            std::optional<TJournalRecord> other;
            // The first lookup that fails stops the loop. Its error becomes the single warning
            // below, and problems already found are kept.
            if (!journal.PrintedForOther(sheet, &other, &error))
                break;
            if (!other)
                continue;
            TCheckProblem problem;
            problem.Level = TCheckLevel::Error;
            problem.Pupil = i;
            problem.Field = QStringLiteral("номер диплома");
            problem.Text = QStringLiteral("бланк %1 уже надруковано %2 о %3 для «%4» (група %5, %6)%7")
                               .arg(QStringLiteral("%1 %2").arg(p.Seria.trimmed(), p.Number.trimmed()).trimmed(),
                                    other->PrintedAt.toString(QStringLiteral("dd.MM.yyyy")),
                                    other->PrintedAt.toString(QStringLiteral("HH:mm")), other->Sheet.Graduate,
                                    other->Group, SpreadName(other->Sheet.Spread),
                                    other->Status == TSheetStatus::Sent
                                        ? QStringLiteral("; невідомо, чи той аркуш надруковано")
                                        : QString());
            found.append(problem);
        }
    }
    if (!error.isEmpty()) {
        TCheckProblem problem;
        problem.Level = TCheckLevel::Warning;
        problem.Field = QStringLiteral("журнал друку");
        problem.Text = QStringLiteral("чи не надруковано ці бланки раніше, не перевірено: %1").arg(error);
        found.append(problem);
    }
    AddCheckProblems(check, found);
}

} // namespace blanker
