// A second process for the journal tests: records jobs of SHEETS sheets each
// into the journal at PATH, one after another, until it is killed. Before
// each job it writes "begin N" to stdout, after it "done N", so the test can
// kill it inside a transaction. With "once" it records one job and ends,
// with the journal's message on stderr and status 1 when it could not.
// With "race" it is one office of two printing the same blanks at once: it
// opens the journal, waits for the file GO to appear, records one job of
// SHEETS sheets numbered from FIRST as sent (record first) from the
// computer OFFICE, confirms it and says "won"; status 3 with the journal's
// message when the blanks were taken.
//
//   journal_writer PATH SHEETS [once]
//   journal_writer PATH SHEETS race FIRST OFFICE GO

#include "journal/print_journal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

using namespace blanker;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 7 && QByteArray(argv[3]) == "race") {
        TPrintJournal journal(QString::fromLocal8Bit(argv[1]));
        if (!journal.Open()) {
            std::fprintf(stderr, "%s\n", journal.Error().toUtf8().constData());
            return 1;
        }
        TJournalJob job;
        job.Printer = QStringLiteral("Writer");
        job.Group = QStringLiteral("КН-41");
        job.SheetFile = QStringLiteral("/tmp/КН-41.xlsx");
        job.PrintedBy = QStringLiteral("registrar");
        job.Computer = QString::fromLocal8Bit(argv[5]);
        const int first = QByteArray(argv[4]).toInt();
        for (int i = 0; i < QByteArray(argv[2]).toInt(); ++i)
            job.Sheets.append({QStringLiteral("Випускник %1").arg(i), QStringLiteral("В24"),
                               QStringLiteral("%1").arg(first + i, 6, 10, QLatin1Char('0')), QString::number(i), pTitul});
        const QString go = QString::fromLocal8Bit(argv[6]);
        std::printf("ready\n");
        std::fflush(stdout);
        while (!QFileInfo::exists(go))
            QThread::usleep(200);
        qint64 jobId = 0;
        QString error;
        if (!journal.RecordSent(job, &jobId, &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 3;
        }
        if (!journal.ConfirmJob(jobId, &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        std::printf("won\n");
        return 0;
    }
    if (argc != 3 && argc != 4)
        return 2;
    const bool once = argc == 4 && QByteArray(argv[3]) == "once";
    TPrintJournal journal(QString::fromLocal8Bit(argv[1]));
    if (!journal.Open()) {
        std::fprintf(stderr, "%s\n", journal.Error().toUtf8().constData());
        return 1;
    }
    const int sheets = QByteArray(argv[2]).toInt();
    for (int n = 1;; ++n) {
        TJournalJob job;
        job.Printer = QStringLiteral("Writer");
        job.JobNumber = n;
        job.Group = QStringLiteral("Група %1").arg(n);
        job.SheetFile = QStringLiteral("/tmp/group.xlsx");
        // Numbers of this run alone: no blank is recorded twice.
        const QString run = QString::number(QCoreApplication::applicationPid());
        for (int i = 0; i < sheets; ++i)
            job.Sheets.append({QStringLiteral("Випускник %1").arg(i), QStringLiteral("В24"),
                               QStringLiteral("%1-%2").arg(run).arg(n * 100000 + i), QString::number(i), pTitul});
        std::printf("begin %d\n", n);
        std::fflush(stdout);
        QString error;
        if (!journal.RecordJob(job, &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        std::printf("done %d\n", n);
        std::fflush(stdout);
        if (once)
            return 0;
    }
}
