// The print journal at the size of many years of a large institution's
// printing.
//
//   bench_journal make PATH [RECORDS]   a journal of RECORDS sheets (1,000,000
//       unless given): jobs of 25 sheets over two years, 40 groups, one sheet
//       in ten spoiled, the last job unconfirmed; written in one transaction
//       by SQL alone, in seconds. PATH may be a server's URI
//       (postgresql://user@127.0.0.1:5432/db, its password in ~/.pgpass): the
//       same journal is made there, in the server's tables and indexes as the
//       program makes them
//   bench_journal window PATH [RUNS]    the window "Журнал друку" on it, the
//       median of RUNS: opening it (to the first rows drawn), a filter by a
//       graduate's name over the whole journal, by a group and a quarter, the
//       sheets to settle, and a jump to the oldest record
//
// bench/journal_bench.py runs both and times `blanker journal --csv` and
// `--xlsx` of the whole journal as processes. Target: the window opens and
// filters in under 1 s.

#include "journal/print_journal.h"
#include "journal/ui/print_journal_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace blanker;

namespace {

// Runs step the given number of times and returns the median in ms. With an even count it takes
// the upper middle value, so of four runs the third fastest. It needs at least one run, which main
// ensures.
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

// The same journal on a server, by the server's own SQL; the session of a
// TPrintJournal that has just made the schema carries it.
bool MakeOnServer(const QString &location, qint64 records, qint64 jobs, QString *failed)
{
    // Opening the journal makes the server's tables and indexes and leaves its connection
    // registered for the loop below.
    TPrintJournal journal(location);
    if (!journal.Open()) {
        *failed = journal.Error();
        return false;
    }
    // Ten names. Sheet i takes the one at (i / 25 + i) % 10, with a space and i % 25 appended;
    // sheet 30, for example, gets the second name and " 5".
    const QStringList surnames = {QStringLiteral("Коваленко"), QStringLiteral("Бондаренко"), QStringLiteral("Ткаченко"),
                                  QStringLiteral("Шевченко"),  QStringLiteral("Кравченко"),  QStringLiteral("Олійник"),
                                  QStringLiteral("Мельник"),   QStringLiteral("Шевчук"),     QStringLiteral("Поліщук"),
                                  QStringLiteral("Лисенко")};
    // Each name is single-quoted as an SQL literal for ARRAY[...]. The keys are case-folded here,
    // in the program, rather than by the server.
    QStringList names, keys;
    for (const QString &s : surnames) {
        names << u'\'' + s + QStringLiteral(" Ім’я По-батькові'");
        keys << u'\'' + (s + QStringLiteral(" Ім’я По-батькові")).toCaseFolded() + u'\'';
    }
    // Jobs are spread evenly over two years (63072000 s): job i is printed i * 63072000 / jobs
    // seconds after the start, so with 40,000 jobs about every 1,577 s. Sheet i belongs to job i /
    // 25 + 1 at position i % 25 + 1. Every tenth sheet is spoiled, and the last job's sheets stay
    // 'sent'. The sequences are then moved past the inserted ids so rows the program adds later do
    // not reuse them. ANALYZE refreshes the planner's statistics after the bulk insert.
    const QStringList statements = {
        QStringLiteral("BEGIN"),
        QStringLiteral("INSERT INTO jobs (id, printed_at, printer, job_number, sheet_file, sheet_sha256, grp, layout,"
                       " with_blank, printed_by, computer) SELECT i + 1, to_char(timestamp '2025-01-01 09:00:00' +"
                       " make_interval(secs => i::bigint * 63072000 / %1), 'YYYY-MM-DD\"T\"HH24:MI:SS') || '+02:00',"
                       " 'Canon-LBP-' || (i % 3), i + 1, '/home/secretary/Група-' || (i % 40) || '.xlsx', '%2',"
                       " 'Група-' || (i % 40), 'default.mkt', 0, 'secretary', 'деканат-' || (i % 5)"
                       " FROM generate_series(0, %1 - 1) AS i")
            .arg(jobs)
            .arg(QStringLiteral("5e").repeated(32)),
        QStringLiteral("INSERT INTO sheets (id, job_id, position, graduate, graduate_key, seria, number, reg_number, spread,"
                       " spoiled_reason, spoiled_by, spoiled_at, status)"
                       " SELECT i + 1, i / 25 + 1, i % 25 + 1, (ARRAY[%3])[(i / 25 + i) % 10 + 1] || ' ' || (i % 25),"
                       " (ARRAY[%4])[(i / 25 + i) % 10 + 1] || ' ' || (i % 25), 'В' || ((i / 25) % 100), lpad(i::text, 7, '0'),"
                       " (i % 25) || '/' || (i / 25), CASE WHEN (i / 25) % 2 = 1 THEN 'back' ELSE 'title' END,"
                       " CASE WHEN i % 10 = 0 THEN 'зім’ятий аркуш' END, CASE WHEN i % 10 = 0 THEN 'registrar' END,"
                       " CASE WHEN i % 10 = 0 THEN '2027-01-01T10:00:00+02:00' END,"
                       " CASE WHEN i / 25 = %2 - 1 THEN 'sent' ELSE 'printed' END FROM generate_series(0, %1 - 1) AS i")
            .arg(records)
            .arg(jobs)
            .arg(names.join(u','), keys.join(u',')),
        QStringLiteral("SELECT setval(pg_get_serial_sequence('jobs', 'id'), (SELECT max(id) FROM jobs))"),
        QStringLiteral("SELECT setval(pg_get_serial_sequence('sheets', 'id'), (SELECT max(id) FROM sheets))"),
        QStringLiteral("COMMIT"),
        QStringLiteral("ANALYZE jobs"),
        QStringLiteral("ANALYZE sheets"),
    };
    // The journal's own connection, by its name: the bench is the program's.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // Passing false takes the registered connection without trying to open it again.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // Only a PostgreSQL connection can carry these statements; the first one found is used,
        // and the loop returns after it.
        if (db.driverName() != QLatin1String("QPSQL"))
            continue;
        QSqlQuery q(db);
        for (const QString &sql : statements)
            if (!q.exec(sql)) {
                *failed = sql.left(60) + QStringLiteral(": ") + q.lastError().text();
                q.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        return true;
    }
    *failed = QStringLiteral("no server connection");
    return false;
}

// Makes the schema through the program's own journal; for a file, that TPrintJournal is closed
// again before the bulk insert. It then fills the journal by SQL and reopens it read-only to count
// the sheets it holds.
int Make(const QString &path, qint64 records)
{
    if (!IsServerLocation(path)) {
        TPrintJournal journal(path);
        if (!journal.Open()) {
            std::fprintf(stderr, "%s\n", qPrintable(journal.Error()));
            return 1;
        }
    }
    // One job per 25 sheets, rounded up: 1,000,000 sheets make 40,000 jobs, and 26 sheets make 2.
    const qint64 jobs = (records + 24) / 25;
    bool ok = true;
    QString failed;
    if (IsServerLocation(path)) {
        ok = MakeOnServer(path, records, jobs, &failed);
    } else {
        // A connection of its own, named "make", which is removed below once it has left its
        // scope.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        // After the first failure ok stays false, and every later statement, COMMIT among them, is
        // skipped, so nothing of the failed transaction is committed. failed keeps the first
        // error.
        auto run = [&](const QString &sql) {
            if (ok && !q.exec(sql)) {
                ok = false;
                failed = sql.left(60) + QStringLiteral(": ") + q.lastError().text();
            }
        };
        // IMMEDIATE takes SQLite's write lock at once, and the whole journal is then written in
        // this one transaction.
        run(QStringLiteral("BEGIN IMMEDIATE"));
        // Names with their search keys (case-folded by the program, which
        // SQLite's lower() does not do for Cyrillic).
        run(QStringLiteral("CREATE TEMP TABLE names (k INTEGER PRIMARY KEY, name TEXT, name_key TEXT)"));
        const QStringList surnames = {QStringLiteral("Коваленко"), QStringLiteral("Бондаренко"), QStringLiteral("Ткаченко"),
                                      QStringLiteral("Шевченко"),  QStringLiteral("Кравченко"),  QStringLiteral("Олійник"),
                                      QStringLiteral("Мельник"),   QStringLiteral("Шевчук"),     QStringLiteral("Поліщук"),
                                      QStringLiteral("Лисенко")};
        for (int i = 0; i < surnames.size(); ++i) {
            const QString name = surnames[i] + QStringLiteral(" Ім’я По-батькові");
            // k runs from 0 to 9; it is the index the join below picks a name by.
            run(QStringLiteral("INSERT INTO names VALUES (%1, '%2', '%3')").arg(i).arg(name, name.toCaseFolded()));
        }
        // The recursive CTE counts i from 0 to jobs - 1. The timestamps follow the same two-year
        // spread as on the server.
        run(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)"
                " INSERT INTO jobs (id, printed_at, printer, job_number, sheet_file, sheet_sha256, grp, layout, with_blank,"
                " printed_by) SELECT i + 1, strftime('%Y-%m-%dT%H:%M:%S+02:00', '2025-01-01 09:00:00', '+' || (i * 63072000"
                " / %1) || ' seconds'), 'Canon-LBP-' || (i % 3), i + 1, '/home/secretary/Група-' || (i % 40) || '.xlsx',"
                " '%2', 'Група-' || (i % 40), 'default.mkt', 0, 'secretary' FROM n")
                .arg(jobs)
                .arg(QStringLiteral("5e").repeated(32)));
        // printf pads the blank's number to seven digits, so 42 becomes 0000042. The join gives
        // sheet i the name with k = (i / 25 + i) % 10.
        run(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)"
                " INSERT INTO sheets (id, job_id, position, graduate, graduate_key, seria, number, reg_number, spread,"
                " spoiled_reason, spoiled_by, spoiled_at, status)"
                " SELECT i + 1, i / 25 + 1, i % 25 + 1, m.name || ' ' || (i % 25), m.name_key || ' ' || (i % 25),"
                " 'В' || ((i / 25) % 100), printf('%07d', i), (i % 25) || '/' || (i / 25),"
                " CASE WHEN (i / 25) % 2 = 1 THEN 'back' ELSE 'title' END,"
                " CASE WHEN i % 10 = 0 THEN 'зім’ятий аркуш' END, CASE WHEN i % 10 = 0 THEN 'registrar' END,"
                " CASE WHEN i % 10 = 0 THEN '2027-01-01T10:00:00+02:00' END,"
                " CASE WHEN i / 25 = %2 - 1 THEN 'sent' ELSE 'printed' END"
                " FROM n JOIN names m ON m.k = (i / 25 + i) % 10")
                .arg(records)
                .arg(jobs));
        run(QStringLiteral("COMMIT"));
        db.close();
    }
    // Called after the connection's database and query objects have left their scope, which Qt
    // requires to drop a connection without a warning.
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(failed));
        return 1;
    }
    TPrintJournal journal(path);
    // The sheet count printed comes from the program's own totals of the written journal, not from
    // the number of records asked for.
    if (!journal.OpenReadOnly()) {
        std::fprintf(stderr, "%s\n", qPrintable(journal.Error()));
        return 1;
    }
    std::printf("journal of %lld sheets in %lld jobs: %s\n", static_cast<long long>(journal.Totals().Sheets),
                static_cast<long long>(jobs), qPrintable(path));
    return 0;
}

// Times the window on one journal. Each measure is reported against 1000 ms, and the function
// returns 1 if any measure reached that.
int Window(const QString &path, int runs)
{
    bool over = false;
    auto report = [&](const char *what, double ms, int rows) {
        over = over || ms >= 1000;
        std::printf("  %-42s %8.1f ms  %8d rows%s\n", what, ms, rows, ms < 1000 ? "" : "  (over target)");
    };
    int shown = 0;
    // Each run builds and shows a new window and handles pending events once, so the time covers
    // construction up to the first rows drawn.
    const double openMs = MedianMs(runs, [&] {
        TPrintJournalWindow w(path);
        w.show();
        QApplication::processEvents();
        shown = w.ShownCount();
    });
    report("open (to the first rows drawn)", openMs, shown);

    // One window is kept for the filter cases and the scroll below.
    TPrintJournalWindow w(path);
    w.show();
    QApplication::processEvents();
    // A filter case: set applies the filter, and reset undoes it.
    struct TCase {
        const char *what;
        std::function<void()> set, reset;
    };
    const TCase cases[] = {
        {"a graduate's name in the whole journal",
         [&] { w.edGraduate->setText(QStringLiteral("шевчук ім’я по-батькові 7")); },
         [&] { w.edGraduate->clear(); }},
        {"a part of a blank's number", [&] { w.edGraduate->setText(QStringLiteral("12345")); },
         [&] { w.edGraduate->clear(); }},
        {"one group, a quarter",
         [&] {
             // The dates are set before their boxes are checked; the quarter runs from 1 October
             // to 31 December 2025.
             w.cbGroup->setCurrentIndex(w.cbGroup->findText(QStringLiteral("Група-7")));
             w.deFrom->setDate(QDate(2025, 10, 1));
             w.deTo->setDate(QDate(2025, 12, 31));
             w.cbFrom->setChecked(true);
             w.cbTo->setChecked(true);
         },
         [&] {
             w.cbFrom->setChecked(false);
             w.cbTo->setChecked(false);
             w.cbGroup->setCurrentIndex(0);
         }},
        {"the sheets to settle", [&] { w.cbUnsettled->setChecked(true); }, [&] { w.cbUnsettled->setChecked(false); }},
    };
    for (const TCase &c : cases) {
        std::vector<double> ms;
        int rows = 0;
        // Every run resets first, outside the timer, so each timed set starts from the unfiltered
        // journal. rows is the count shown after the last run.
        for (int run = 0; run < runs; ++run) {
            c.reset();
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            c.set();
            QApplication::processEvents();
            ms.push_back(timer.nsecsElapsed() / 1e6);
            rows = w.ShownCount();
        }
        std::sort(ms.begin(), ms.end());
        report(c.what, ms[ms.size() / 2], rows);
        // Leaves the window unfiltered for the next case.
        c.reset();
    }
    // Each run jumps to the top and then to the bottom, so the time includes both moves and their
    // processing.
    const double bottomMs = MedianMs(runs, [&] {
        w.tvRecords->scrollToTop();
        QApplication::processEvents();
        w.tvRecords->scrollToBottom();
        QApplication::processEvents();
    });
    report("to the oldest record", bottomMs, w.ShownCount());
    return over ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The arguments are read from argv before any application object exists, because the mode
    // decides which kind of application is made.
    const QStringList args = [&] {
        QStringList a;
        for (int i = 0; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    if (args.size() < 3) {
        std::fprintf(stderr, "bench_journal make PATH [RECORDS] | window PATH [RUNS]\n");
        return 2;
    }
    if (args[1] == QLatin1String("make")) {
        QCoreApplication app(argc, argv);
        // make needs no widgets, so a QCoreApplication is enough. RECORDS is at least 25, one full
        // job, and 1,000,000 by default.
        return Make(args[2], args.size() > 3 ? std::max<qint64>(25, args[3].toLongLong()) : 1000000);
    }
    QApplication app(argc, argv);
    // Any first argument other than make runs the window bench, with at least one run and five by
    // default.
    return Window(args[2], args.size() > 3 ? std::max(1, args[3].toInt()) : 5);
}
