// A second process for the journal tests: records jobs of SHEETS sheets each
// into the journal at PATH, one after another, until it is killed. Before
// each job it writes "begin N" to stdout, after it "done N", so the test can
// kill it inside a transaction. With "once" it records one job and ends,
// with the journal's message on stderr and status 1 when it could not.
//
//   journal_writer PATH SHEETS [once]

#include "journal/print_journal.h"

#include <QCoreApplication>
#include <cstdio>

using namespace blanker;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
