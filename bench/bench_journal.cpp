// Times the print journal at the size of many years of an institution's
// printing: a journal of RECORDS sheets (jobs of 25 sheets over two years,
// 40 groups, one sheet in ten spoiled) is built in a temporary folder, then
// each step is timed as the window and `blanker journal` do it, the median
// of RUNS: opening (with the integrity check), a filter (one group and a
// quarter's dates; a graduate searched in the whole journal; everything), and
// the export of the filter's records to .xlsx and CSV.
// Target: open + filter + export under 1 s, also for the whole journal.
//
//   bench_journal [RECORDS] [RUNS]

#include "journal/print_journal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace blanker;

namespace {

double MedianMs(int runs, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int records = args.size() > 1 ? std::max(25, args[1].toInt()) : 100000;
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("print-journal.sqlite"));
    const QStringList surnames = {QStringLiteral("Коваленко"), QStringLiteral("Бондаренко"), QStringLiteral("Ткаченко"),
                                  QStringLiteral("Шевченко"), QStringLiteral("Кравченко"), QStringLiteral("Олійник"),
                                  QStringLiteral("Мельник"), QStringLiteral("Шевчук"), QStringLiteral("Поліщук"),
                                  QStringLiteral("Лисенко")};
    {
        TPrintJournal journal(path);
        if (!journal.Open()) {
            std::fprintf(stderr, "%s\n", qPrintable(journal.Error()));
            return 1;
        }
        const QDateTime start(QDate(2025, 1, 1), QTime(9, 0));
        const int jobs = records / 25;
        QList<qint64> spoiled;
        for (int j = 0; j < jobs; ++j) {
            TJournalJob job;
            job.PrintedAt = start.addSecs(qint64(j) * (730LL * 86400 / jobs));
            job.Printer = QStringLiteral("Canon-LBP-%1").arg(j % 3);
            job.JobNumber = j + 1;
            job.Group = QStringLiteral("Група-%1").arg(j % 40);
            job.SheetFile = QStringLiteral("/home/secretary/%1.xlsx").arg(job.Group);
            job.SheetSha256 = QStringLiteral("5e").repeated(32);
            job.Layout = QStringLiteral("default.mkt");
            job.PrintedBy = QStringLiteral("secretary");
            for (int s = 0; s < 25; ++s)
                job.Sheets.append({QStringLiteral("%1 Ім'я По-батькові %2").arg(surnames[(j + s) % surnames.size()]).arg(s),
                                   QStringLiteral("В%1").arg(j % 100), QString::number(j * 25 + s).rightJustified(6, u'0'),
                                   QStringLiteral("%1/%2").arg(s).arg(j), j % 2 ? pBack : pTitul});
            QString error;
            if (!journal.RecordJob(job, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
        }
        for (const TJournalRecord &r : journal.Records())
            if (r.Id % 10 == 0)
                spoiled.append(r.Id);
        QString error;
        journal.MarkSpoiled(spoiled, QStringLiteral("зім'ятий аркуш"), QStringLiteral("registrar"),
                            QDateTime::currentDateTime(), &error);
    }

    struct TCase {
        const char *what;
        TJournalFilter filter;
    };
    const TCase cases[] = {
        {"one group, a quarter", {QStringLiteral("Група-7"), {}, QDate(2025, 10, 1), QDate(2025, 12, 31)}},
        {"a graduate in the whole journal", {{}, QStringLiteral("шевчук ім'я по-батькові 7"), {}, {}}},
        {"the whole journal", {}},
    };
    std::printf("journal of %d sheets, median of %d runs\n", records, runs);
    const double openMs = MedianMs(runs, [&] {
        TPrintJournal journal(path);
        if (!journal.Open())
            std::fprintf(stderr, "%s\n", qPrintable(journal.Error()));
    });
    std::printf("  %-30s %9.1f ms\n", "open (with quick_check)", openMs);
    TPrintJournal journal(path);
    if (!journal.Open())
        return 1;
    bool over = false;
    for (const TCase &c : cases) {
        QList<TJournalRecord> shown;
        const double filterMs = MedianMs(runs, [&] {
            shown = journal.Records(c.filter);
            journal.Totals(c.filter);
        });
        QString error;
        const double xlsxMs = MedianMs(runs, [&] {
            if (!ExportJournalXlsx(shown, JournalFilterCaption(c.filter), dir.filePath(QStringLiteral("j.xlsx")), &error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
        });
        const double csvMs = MedianMs(runs, [&] {
            if (!ExportJournalCsv(shown, dir.filePath(QStringLiteral("j.csv")), &error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
        });
        const double total = openMs + filterMs + std::max(xlsxMs, csvMs);
        over = over || total >= 1000;
        std::printf("  %-30s %6lld sheets: filter %7.1f ms, .xlsx %7.1f ms, CSV %7.1f ms; open+filter+export %7.1f ms%s\n",
                    c.what, static_cast<long long>(shown.size()), filterMs, xlsxMs, csvMs, total,
                    total < 1000 ? "" : "  (over target)");
    }
    return over ? 1 : 0;
}
