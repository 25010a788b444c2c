#pragma once
// What a CUPS queue printed, held against the print journal page for page:
// cups-pdf names each job's PDF after the job's number ("…job_12.pdf"), and
// the journal records each sheet with the number of its job, in the order
// the sheets went out.

#include "journal/print_journal.h"
#include "pdf_words.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace blanker::test {

// The text of each page of `pdf` (pdftotext -layout), in order.
inline QStringList PdfPages(const QString &pdf)
{
    bool ok = false;
    const QString text = pdfwords::Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &ok);
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return ok ? pages : QStringList();
}

// The job number cups-pdf put in the file's name; 0 when there is none.
inline qint64 CupsJobNumber(const QString &pdf)
{
    static const QRegularExpression re(QStringLiteral("job_(\\d+)\\.pdf$"));
    return re.match(pdf).captured(1).toLongLong();
}

// Empty when every page of every PDF is a sheet of the journal, job for job
// and in the order printed, confirmed as printed, and the journal holds no
// sheet that is not on paper; otherwise what differs. `shows` tells whether
// a page's text is the journal's sheet (its graduate and spread).
inline QString JournalAgreesWithCups(const QString &journalPath, const QStringList &pdfs,
                                     const std::function<bool(const QString &page, const TJournalRecord &)> &shows)
{
    TPrintJournal journal(journalPath);
    if (!journal.Open())
        return QStringLiteral("journal: ") + journal.Error();
    QList<TJournalRecord> records = journal.Records();
    std::sort(records.begin(), records.end(),
              [](const TJournalRecord &a, const TJournalRecord &b) { return a.Id < b.Id; });
    QStringList faults;
    int pages = 0;
    for (const QString &pdf : pdfs) {
        const qint64 job = CupsJobNumber(pdf);
        QList<TJournalRecord> sheets;
        for (const TJournalRecord &r : std::as_const(records))
            if (r.JobNumber == job)
                sheets.append(r);
        const QStringList texts = PdfPages(pdf);
        pages += int(texts.size());
        if (texts.size() != sheets.size()) {
            faults << QStringLiteral("job %1: %2 pages printed, %3 sheets in the journal").arg(job).arg(texts.size()).arg(sheets.size());
            continue;
        }
        for (int i = 0; i < texts.size(); ++i) {
            // Recorded before it went, confirmed once the queue took it.
            if (sheets[i].Status != TSheetStatus::Printed)
                faults << QStringLiteral("job %1, page %2: %3 in the journal")
                              .arg(job)
                              .arg(i + 1)
                              .arg(SheetStatusName(sheets[i].Status));
            if (!shows(texts[i], sheets[i]))
                faults << QStringLiteral("job %1, page %2 is not %3 (%4)")
                              .arg(job)
                              .arg(i + 1)
                              .arg(sheets[i].Sheet.Graduate,
                                   sheets[i].Sheet.Spread == pBack ? QStringLiteral("back") : QStringLiteral("title"));
        }
    }
    if (records.size() != pages)
        faults << QStringLiteral("%1 pages printed, %2 sheets in the journal").arg(pages).arg(records.size());
    return faults.join(u'\n');
}

} // namespace blanker::test
