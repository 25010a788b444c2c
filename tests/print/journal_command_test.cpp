// The print journal from the command line: `blanker print` records what it
// hands to a real CUPS queue (also when killed in the middle of a long job),
// and `blanker journal` shows, filters and exports the records as files a
// spreadsheet reads (the .xlsx read back with openpyxl).

#include "blanker_run.h"
#include "cups_pdf_queue.h"
#include "printed_pdf.h"
#include "journal/print_journal.h"
#include "test_files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <unistd.h>

using namespace blanker;
using blanker::test::ReadAll;
using blanker::test::RunBlanker;
using blanker::test::TBlankerRun;
using blanker::testing::TCupsPdfQueue;
using blanker::testing::TPrintedPdf;

namespace {

// Built in the build's bin folder. The tests below take graduates up to number 5 from it, and the
// dump checks require at least four or five pupils, so the sheet must hold that many.
const QString kSheet = QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx");

// The file the tests expect the program to keep under the user folder passed to RunBlanker. Fill
// writes there directly, and the `journal` and `print` runs must find it there.
QString JournalPath(const QTemporaryDir &user)
{
    return user.filePath(QStringLiteral("print-journal.sqlite"));
}

// The first value of one SQL statement on the file, through a connection of its own.
QString Sql(const QString &path, const QString &statement)
{
    // Stays empty when the file cannot be opened or the statement gives no row, so a caller
    // comparing against "ok" fails rather than passing on a missing answer.
    QString value;
    {
        // The connection lives in an inner block so the QSqlDatabase handle is destroyed before
        // removeDatabase below. Qt warns and keeps the connection when one is removed while still
        // in use. Opening read-only keeps the check from changing the file it checks.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("by-hand"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(statement) && q.next())
                value = q.value(0).toString();
        }
        db.close();
    }
    // Removing the named connection lets the next call add "by-hand" again. Without it, each later
    // addDatabase would replace a connection still registered under the same name.
    QSqlDatabase::removeDatabase(QStringLiteral("by-hand"));
    return value;
}

// The cells of the first sheet of an .xlsx, as openpyxl reads them: rows of
// texts (empty for an empty cell).
QList<QStringList> ReadXlsx(const QString &path, QString *error)
{
    // Runs a short Python script that loads the workbook, turns each cell into a string, and
    // prints the whole first sheet as one JSON array of rows on stdout.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), // Debian's, with python3-openpyxl
             {QStringLiteral("-c"),
              QStringLiteral("import json, sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                             "print(json.dumps([[('' if c is None else str(c)) for c in r] "
                             "for r in ws.iter_rows(values_only=True)]))\n"),
              path});
    // A run that takes more than 60 seconds or ends with a non-zero exit gives an empty result.
    // The script's stderr is passed back through error so the failing assertion can show it.
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        *error = QString::fromUtf8(py.readAllStandardError());
        return {};
    }
    QList<QStringList> rows;
    // Empty cells arrive as "" because the script maps None to an empty string, so every column
    // keeps its position. Numeric cells arrive as text, such as "104".
    for (const QJsonValue &row : QJsonDocument::fromJson(py.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << c.toString();
        rows.append(cells);
    }
    return rows;
}

// Writes three jobs holding four sheets in all straight into the journal, then marks one sheet
// spoiled. The display, export and refusal tests filter and count this fixed set.
void Fill(const QString &path)
{
    TPrintJournal journal(path);
    ASSERT_TRUE(journal.Open()) << journal.Error().toStdString();
    struct TJobRow {
        QString group;
        QDateTime at;
        QStringList names;
    };
    // Two jobs share one group and one job belongs to another group, so the group filter keeps
    // three of the four sheets. The jobs fall on different days, so the date filters can split
    // them.
    const TJobRow jobs[] = {
        {QStringLiteral("КН-41"), QDateTime(QDate(2026, 6, 1), QTime(9, 0)), {QStringLiteral("Антоненко Анна"), QStringLiteral("Бойко Іван")}},
        {QStringLiteral("ЕК-11"), QDateTime(QDate(2026, 6, 5), QTime(14, 30)), {QStringLiteral("Ярошенко Богдана")}},
        {QStringLiteral("КН-41"), QDateTime(QDate(2026, 6, 9), QTime(16, 45)), {QStringLiteral("Бойко Іван")}},
    };
    // One counter runs across all jobs, so the sheet numbers go 000001 to 000004 with no repeat
    // between jobs.
    int number = 1;
    for (const TJobRow &j : jobs) {
        TJournalJob job;
        job.PrintedAt = j.at;
        job.Printer = QStringLiteral("Canon-LBP");
        // The job number is taken before this job's sheets advance the counter. The first job gets
        // 101 and uses numbers 1 and 2, the second gets 103, and the third gets 104. The export
        // test expects 104 and 101 in its rows.
        job.JobNumber = 100 + number;
        job.Group = j.group;
        job.SheetFile = QStringLiteral("/home/s/%1.xlsx").arg(j.group);
        // A 64-character hex text, the length of a SHA-256 digest written in hex.
        job.SheetSha256 = QStringLiteral("0f").repeated(32);
        job.Layout = QStringLiteral("default.mkt");
        job.PrintedBy = QStringLiteral("secretary");
        for (const QString &n : j.names)
            job.Sheets.append({n, QStringLiteral("В24"), QStringLiteral("00000%1").arg(number++), QStringLiteral("1/01"), pTitul});
        QString error;
        // An ASSERT inside a void helper returns only from Fill. The calling test keeps running
        // unless it checks for fatal failures itself.
        ASSERT_TRUE(journal.RecordJob(job, &error)) << error.toStdString();
    }
    QString error;
    // Records() lists the newest sheet first, as the tests that prepend names rely on. Its last
    // entry is therefore the oldest sheet, number 000001 of the first job. The export test finds
    // that sheet marked spoiled in its third row.
    ASSERT_TRUE(journal.MarkSpoiled({journal.Records().last().Id}, QStringLiteral("зсув"), QStringLiteral("registrar"),
                                    QDateTime(QDate(2026, 6, 1), QTime(9, 30)), &error));
}

} // namespace

// Prints graduates 2 to 4 on the back spread to a real queue, then checks that each sheet has a
// journal row carrying the queue's job number. A repeat run without --reprint must refuse the
// whole set, and one with --reprint must link each new row to the row it repeats.
TEST(JournalCommand, PrintRecordsEverySheetWithTheQueuesJobNumberAndAReprintIsNamed)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    // The same arguments are used for the first run and the refused repeat, and then extended with
    // --reprint, so all three runs print the same three sheets.
    const QStringList args = {QStringLiteral("print"), kSheet, QStringLiteral("--spread"), QStringLiteral("back"),
                              QStringLiteral("--graduates"), QStringLiteral("2-4"), QStringLiteral("--printer"), queue.Name()};
    const TBlankerRun printed = RunBlanker(args, user.path());
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    // The first run of an empty journal must not announce any earlier printing.
    EXPECT_FALSE(printed.err.contains(QStringLiteral("Уже друкувалися")));
    QString error;
    const QString pdf = queue.WaitForPdf(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The queue names its output after the job number. The digits before ".pdf" are the number
    // each journal row must carry.
    const QString jobNumber = QRegularExpression(QStringLiteral("job_(\\d+)\\.pdf$")).match(pdf).captured(1);
    ASSERT_FALSE(jobNumber.isEmpty()) << pdf.toStdString();

    {
        TPrintJournal journal(JournalPath(user));
        ASSERT_TRUE(journal.Open());
        const QList<TJournalRecord> records = journal.Records();
        ASSERT_EQ(records.size(), 3); // one row per sheet
        const QByteArray sha = QCryptographicHash::hash(ReadAll(kSheet), QCryptographicHash::Sha256).toHex();
        QStringList names;
        for (const TJournalRecord &r : records) {
            // Prepending turns the newest-first order of Records() back into the order the sheets
            // were sent.
            names.prepend(r.Sheet.Graduate);
            EXPECT_EQ(r.JobId, records[0].JobId);
            EXPECT_EQ(r.Printer, queue.Name());
            EXPECT_EQ(QString::number(r.JobNumber), jobNumber);
            // The group is taken from the sheet file's base name without its extension.
            EXPECT_EQ(r.Group, QStringLiteral("sample-5"));
            EXPECT_EQ(r.SheetFile, kSheet);
            // The digest in the journal must be the hex SHA-256 of the spreadsheet's bytes as they
            // are on disk at print time.
            EXPECT_EQ(r.SheetSha256, QString::fromLatin1(sha));
            EXPECT_EQ(r.Sheet.Spread, pBack);
            EXPECT_FALSE(r.WithBlank);
            EXPECT_FALSE(r.Sheet.Number.isEmpty());
            EXPECT_FALSE(r.PrintedBy.isEmpty());
            EXPECT_FALSE(r.Layout.isEmpty());
        }
        // Graduates 2 to 4 of the sheet, in the order they went out.
        const TBlankerRun dump = RunBlanker({QStringLiteral("dump"), kSheet}, user.path());
        // The dump's "pupils" array starts at index 0, so graduates 2 to 4 are indexes 1 to 3. The
        // dump's names are trimmed before they are compared with the journal's names.
        const QJsonArray pupils = QJsonDocument::fromJson(dump.out).object().value(QStringLiteral("pupils")).toArray();
        ASSERT_GE(pupils.size(), 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(names[i], pupils[i + 1].toObject().value(QStringLiteral("FIO")).toString().trimmed()) << i;
    }

    // The same sheets again: named, skipped, nothing printed, exit 1.
    const TBlankerRun again = RunBlanker(args, user.path());
    // Exit 1 here means nothing was printed because every requested sheet had already been printed
    // and not spoiled. The message gives the count of skipped sheets and names the queue.
    EXPECT_EQ(again.status, 1) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("Уже друкувалися раніше (не позначені зіпсованими), тому пропущено: 3")))
        << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(queue.Name()));
    EXPECT_TRUE(again.err.contains(QStringLiteral("Нічого не надруковано.")));
    // The queue still holds only the PDF of the first run.
    EXPECT_EQ(queue.WaitForPdfs(1, &error).size(), 1);
    {
        TPrintJournal journal(JournalPath(user));
        // Opened read-only, so counting the rows cannot add to the journal. The refused run must
        // have left it at three rows.
        ASSERT_TRUE(journal.OpenReadOnly());
        EXPECT_EQ(journal.Records().size(), 3);
    }
    // With --reprint: printed again, each new record naming the one it prints again.
    const TBlankerRun forced = RunBlanker(args + QStringList{QStringLiteral("--reprint")}, user.path());
    ASSERT_EQ(forced.status, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.err.contains(QStringLiteral("Друкуються повторно (--reprint)"))) << forced.err.toStdString();
    EXPECT_EQ(queue.WaitForPdfs(2, &error).size(), 2) << error.toStdString();
    TPrintJournal journal(JournalPath(user));
    ASSERT_TRUE(journal.Open());
    const QList<TJournalRecord> records = journal.Records();
    ASSERT_EQ(records.size(), 6);
    for (int i = 0; i < 3; ++i) {
        // In newest-first order, rows 0 to 2 are the reprints and rows 3 to 5 the originals, each
        // at the same position within its job. So reprint i must point at original i+3 and carry
        // the same blank number.
        EXPECT_EQ(records[i].Sheet.Replaces, records[i + 3].Id);
        EXPECT_EQ(records[i].Sheet.Number, records[i + 3].Sheet.Number);
    }
}

// Starts print runs and kills them with SIGKILL at random moments. After each round the journal
// must still open and pass SQLite's integrity check. At the end, every PDF the queue produced must
// have exactly as many journal rows under its job number as it has pages.
TEST(JournalCommand, KilledAtRandomMomentsEveryPageTheQueueTookIsInTheJournal)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    const QStringList args = {QStringLiteral("print"), kSheet, QStringLiteral("--graduates"), QStringLiteral("1-5"),
                              QStringLiteral("--reprint"), QStringLiteral("--printer"), queue.Name()};
    // A group first, to learn how long a job takes here.
    QElapsedTimer clock;
    clock.start();
    // This run measures how long one job takes on this machine. It also puts five confirmed rows
    // into the journal before any run is killed.
    ASSERT_EQ(RunBlanker(args, user.path()).status, 0);
    const qint64 jobMs = clock.elapsed();
    // A fixed seed makes the kill moments repeat from one test run to the next for the same job
    // timing.
    QRandomGenerator random(20260613);
    // The moments follow how long a job takes now (a busy machine slows it):
    // later after a round that was killed, sooner after one that finished,
    // so the kills fall all through a job, its end too.
    double upToMs = jobMs * 1.2;
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BLANKER_USER_DIR"), user.path());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(BLANKER_BIN_DIR "/blanker"), args);
        ASSERT_TRUE(p.waitForStarted());
        // bounded() returns a value from 0 up to, but not including, the bound. The max with 1.0
        // keeps the bound above zero after many shrinking rounds, and the int cast drops the
        // fraction of a millisecond.
        p.waitForFinished(int(random.bounded(std::max(1.0, upToMs))));
        // A process still running after the random wait is killed with SIGKILL. It gets no chance
        // to finish a write or roll one back.
        if (p.state() != QProcess::NotRunning) {
            ::kill(pid_t(p.processId()), SIGKILL);
            upToMs *= 1.1;
        } else {
            upToMs *= 0.9;
        }
        // Waits until the killed or finished process is fully gone, so the next round's checks
        // never see it still holding the journal.
        p.waitForFinished();
        // A job made but left without its pages would wait for its pages a
        // quarter of an hour: it prints nothing, and goes.
        queue.CancelEmptyJobs();
        TPrintJournal journal(JournalPath(user));
        ASSERT_TRUE(journal.OpenReadOnly()) << journal.Error().toStdString();
        // SQLite's integrity_check answers the single text "ok" when it finds nothing wrong. Sql
        // returns the first value, so any other answer, or no answer at all, fails this round.
        EXPECT_EQ(Sql(JournalPath(user), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }
    QString error;
    // With zero files expected, only the reported error matters here. The queue must not have
    // reported any fault while the kills were going on.
    queue.WaitForPdfs(0, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList pdfs = QDir(queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    TPrintJournal journal(JournalPath(user));
    ASSERT_TRUE(journal.OpenReadOnly());
    // After fifty crashes, no journal file may have been set aside.
    EXPECT_TRUE(journal.KeptAside().isEmpty());
    // Counts the journal rows under each job number, to compare with the page counts of the PDFs
    // below.
    QHash<qint64, int> perJob;
    int unsettled = 0;
    for (const TJournalRecord &r : journal.Records()) {
        ++perJob[r.JobNumber];
        // A sheet not confirmed is shown for settling; a confirmed one has its job's number.
        if (r.Status == TSheetStatus::Sent)
            ++unsettled;
        else
            EXPECT_GT(r.JobNumber, 0) << r.Id;
    }
    // The journal's own total of unsettled sheets must equal the count of rows still in the Sent
    // state.
    EXPECT_EQ(journal.Totals().Unsettled, unsettled);
    // Every page the queue took is a sheet of the journal under that job's number.
    for (const QString &name : pdfs) {
        // Each PDF's page count must equal its job's row count. A sheet that reached the queue
        // without a row, or a row with no matching page under a confirmed number, breaks this
        // equality.
        const int job = TCupsPdfQueue::JobOfPdf(name);
        const TPrintedPdf pdf(QDir(queue.OutputDir()).filePath(name));
        EXPECT_EQ(perJob.value(job), pdf.PageCount()) << name.toStdString();
    }
    // The measuring run gives one PDF, so at least one killed-at-random round must also have got
    // its pages out.
    EXPECT_GE(pdfs.size(), 2); // some rounds did get their pages out
}

// Runs two copies of the program at once, twenty times over. One prints two sheets and the other
// prints three, so a PDF's page count tells which copy's job it holds. Each PDF's pages must match
// the journal rows filed under its job number.
TEST(JournalCommand, TwoCopiesPrintingAtOnceEachGetTheirOwnJobsNumber)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    // Two sheets and three: the page counts tell the two jobs apart.
    const QStringList two = {QStringLiteral("print"), kSheet, QStringLiteral("--graduates"), QStringLiteral("1-2"),
                             QStringLiteral("--reprint"), QStringLiteral("--printer"), queue.Name()};
    QStringList three = two;
    // Index 3 is the value of --graduates, after "print", the sheet and the flag itself.
    three[3] = QStringLiteral("3-5");
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess a, b;
        for (QProcess *p : {&a, &b}) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("BLANKER_USER_DIR"), user.path());
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            p->setProcessEnvironment(env);
        }
        a.start(QStringLiteral(BLANKER_BIN_DIR "/blanker"), two);
        b.start(QStringLiteral(BLANKER_BIN_DIR "/blanker"), three);
        // A copy that takes more than two minutes fails the round. With && the second wait is
        // skipped when the first one fails.
        ASSERT_TRUE(a.waitForFinished(120000) && b.waitForFinished(120000));
        EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
        EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    }
    QString error;
    // Every run, in every round, must have produced exactly one PDF.
    const QStringList pdfs = queue.WaitForPdfs(2 * kRounds, &error);
    ASSERT_EQ(pdfs.size(), 2 * kRounds) << error.toStdString();
    TPrintJournal journal(JournalPath(user));
    ASSERT_TRUE(journal.OpenReadOnly());
    QHash<qint64, QStringList> perJob;
    for (const TJournalRecord &r : journal.Records()) {
        EXPECT_EQ(r.Status, TSheetStatus::Printed);
        // Prepending puts each job's rows back in sending order, to compare with the graduates in
        // sheet order.
        perJob[r.JobNumber].prepend(r.Sheet.RegNum);
    }
    // Forty distinct job numbers mean no two runs, even running at the same time, filed their
    // sheets under one number.
    EXPECT_EQ(perJob.size(), 2 * kRounds);
    const TBlankerRun dump = RunBlanker({QStringLiteral("dump"), kSheet}, user.path());
    const QJsonArray pupils = QJsonDocument::fromJson(dump.out).object().value(QStringLiteral("pupils")).toArray();
    ASSERT_GE(pupils.size(), 5);
    // Graduate numbers start at 1 while the dump array starts at 0, hence the i - 1.
    auto regNums = [&](int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << pupils[i - 1].toObject().value(QStringLiteral("RegNum")).toString().trimmed();
        return out;
    };
    // Each job's number names the job the queue wrote under it: its pages
    // are the sheets the journal has under that number.
    for (const QString &file : pdfs) {
        const int job = TCupsPdfQueue::JobOfPdf(file);
        const int pages = TPrintedPdf(file).PageCount();
        SCOPED_TRACE(file.toStdString());
        // Any other page count would mean pages from the two copies were mixed into one job.
        ASSERT_TRUE(pages == 2 || pages == 3);
        EXPECT_EQ(perJob.value(job), pages == 2 ? regNums(1, 2) : regNums(3, 5));
    }
}

// Runs `journal` with no filter, with a group filter, with a date range given in both the
// year-first and day-first forms, and with a name search limited by an end date. Each run must
// list the matching sheets newest first, between a header line and a totals line that restates the
// filter.
TEST(JournalCommand, ShowsFiltersAndTotals)
{
    QTemporaryDir user;
    Fill(JournalPath(user));
    struct TCase {
        QStringList args;
        QStringList shown; // graduates, newest first
        QString totals;
    };
    // The date-range case reports zero spoiled sheets because the only spoiled sheet was printed
    // before the start date. The lower-case search still finds the capitalised name.
    const TCase cases[] = {
        {{}, {"Бойко Іван", "Ярошенко Богдана", "Бойко Іван", "Антоненко Анна"}, "Аркушів: 4, зіпсовано: 1 (усі записи)."},
        {{"--group", "КН-41"}, {"Бойко Іван", "Бойко Іван", "Антоненко Анна"}, "Аркушів: 3, зіпсовано: 1 (група КН-41)."},
        {{"--from", "2026-06-02", "--to", "09.06.2026"}, {"Бойко Іван", "Ярошенко Богдана"},
         "Аркушів: 2, зіпсовано: 0 (з 02.06.2026, по 09.06.2026)."},
        {{"--graduate", "бойко", "--to", "2026-06-05"}, {"Бойко Іван"}, "Аркушів: 1, зіпсовано: 0 (по 05.06.2026, пошук «бойко»)."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const TBlankerRun r = RunBlanker(QStringList{QStringLiteral("journal")} + c.args, user.path());
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // Blank lines are dropped, so the output must be exactly one header line, one line per
        // sheet, and the totals line.
        QStringList lines = r.Text().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.shown.size() + 2) << r.Text().toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Дата і час")));
        EXPECT_EQ(lines.last(), c.totals);
        for (qsizetype i = 0; i < c.shown.size(); ++i)
            EXPECT_TRUE(lines[i + 1].contains(c.shown[i])) << lines[i + 1].toStdString();
    }
    const TBlankerRun all = RunBlanker({QStringLiteral("journal")}, user.path());
    // A row shows the date, the time with seconds, the group and the graduate, separated by two
    // spaces.
    EXPECT_TRUE(all.Text().contains(QStringLiteral("01.06.2026 09:00:00  КН-41  Антоненко Анна")));
    EXPECT_TRUE(all.Text().contains(QStringLiteral("В24 000001")));
    EXPECT_TRUE(all.Text().contains(QStringLiteral("зсув")));
}

// Exports the group filter to .xlsx and reads it back with openpyxl. The export must have a title,
// a filter line, a numbered header with a signature column, and the three sheets newest first with
// the spoiling details. It also exports a date filter to .csv and checks its rows.
TEST(JournalCommand, ExportsTheFilteredRecordsAsXlsxAndCsv)
{
    QTemporaryDir user, out;
    Fill(JournalPath(user));
    const QString xlsx = out.filePath(QStringLiteral("книга.xlsx"));
    const TBlankerRun r = RunBlanker({QStringLiteral("journal"), QStringLiteral("--group"), QStringLiteral("КН-41"),
                                      QStringLiteral("--xlsx"), xlsx},
                                     user.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The totals go to stderr because an export writes its rows to the file, not to stdout.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Аркушів: 3, зіпсовано: 1")));
    QString error;
    const QList<QStringList> rows = ReadXlsx(xlsx, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Rows 0 and 1 hold the title and the filter, row 3 the header, rows 4 to 6 the sheets, and
    // row 8 the totals line.
    ASSERT_GE(rows.size(), 8);
    EXPECT_EQ(rows[0][0], QStringLiteral("Журнал друку бланків додатків до диплома"));
    EXPECT_TRUE(rows[1][0].contains(QStringLiteral("група КН-41")));
    // The header is "№", then every journal column in order, then a signature column. So column k
    // of JournalColumns() is at index k+1 in each row.
    EXPECT_EQ(rows[3], QStringList{QStringLiteral("№")} + JournalColumns() + QStringList{QStringLiteral("Підпис")});
    // The sheets, newest first, numbered.
    const QStringList expected[] = {
        {"1", "09.06.2026 16:45:00", "КН-41", "Бойко Іван", "В24", "000004", "1/01", "титул", "ні", "Canon-LBP", "104",
         "КН-41.xlsx"},
        {"2", "01.06.2026 09:00:00", "КН-41", "Бойко Іван", "В24", "000002", "1/01", "титул", "ні", "Canon-LBP", "101",
         "КН-41.xlsx"},
        {"3", "01.06.2026 09:00:00", "КН-41", "Антоненко Анна", "В24", "000001", "1/01", "титул", "ні", "Canon-LBP",
         "101", "КН-41.xlsx"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Only the first twelve cells are compared. The spoiling columns and the signature column
        // that follow are checked separately.
        EXPECT_EQ(rows[4 + i].mid(0, expected[i].size()), expected[i]);
    }
    const QStringList spoiled = rows[6];
    // Adding 1 turns the position within JournalColumns() into the position within the row, past
    // the "№" column. The column before it must say the sheet is spoiled, and the next three give
    // the reason, who marked it, and when.
    const qsizetype reason = JournalColumns().indexOf(QStringLiteral("Причина")) + 1;
    EXPECT_EQ(spoiled[reason - 1], QStringLiteral("так"));
    EXPECT_EQ(spoiled[reason], QStringLiteral("зсув"));
    EXPECT_EQ(spoiled[reason + 1], QStringLiteral("registrar"));
    EXPECT_EQ(spoiled[reason + 2], QStringLiteral("01.06.2026 09:30:00"));
    EXPECT_TRUE(rows[8][0].contains(QStringLiteral("Усього аркушів: 3, з них зіпсовано: 1")));

    const QString csv = out.filePath(QStringLiteral("журнал.csv"));
    const TBlankerRun c = RunBlanker({QStringLiteral("journal"), QStringLiteral("--from"), QStringLiteral("2026-06-05"),
                                      QStringLiteral("--csv"), csv},
                                     user.path());
    ASSERT_EQ(c.status, 0) << c.err.toStdString();
    // The file starts with the 3-byte UTF-8 byte order mark and ends its lines with CRLF. That
    // leaves a header line plus the two sheets from the start date on, newest first. The CSV has
    // no "№" column, so each line starts with the date.
    const QStringList lines = QString::fromUtf8(ReadAll(csv).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("09.06.2026 16:45:00,КН-41,Бойко Іван,В24,000004,")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("05.06.2026 14:30:00,ЕК-11,Ярошенко Богдана,")));
}

// Bad arguments must give exit 2 and a usage or date message. An export path in a folder that does
// not exist must give exit 1. In every case stdout stays empty and the output folder gets no file,
// not even a partial one.
TEST(JournalCommand, RefusesWhatItCannotDoAndWritesNothing)
{
    QTemporaryDir user, out;
    Fill(JournalPath(user));
    struct TCase {
        QStringList args;
        int status;
        QString message;
    };
    const QString missing = out.filePath(QStringLiteral("немає/книга.xlsx"));
    const QString missingCsv = out.filePath(QStringLiteral("немає/книга.csv"));
    const TCase cases[] = {
        {{"--from", "32.13.2026"}, 2, QStringLiteral("Неправильна дата «32.13.2026»")},
        {{"--from", "2026-06-09", "--to", "2026-06-01"}, 2, QStringLiteral("пізніша за кінцеву")},
        {{"--xlsx", "a.xlsx", "--csv", "a.csv"}, 2, QStringLiteral("Використання: blanker journal")},
        {{"--group"}, 2, QStringLiteral("Використання: blanker journal")},
        {{"--order", "x"}, 2, QStringLiteral("Використання: blanker journal")},
        {{"--xlsx", missing}, 1, QStringLiteral("Не вдалося записати")},
        {{"--csv", missingCsv}, 1, QStringLiteral("Не вдалося записати")},
        {{"--xlsx", out.filePath(QStringLiteral("книга.csv"))}, 2, QStringLiteral("має розширення .csv, а --xlsx записує файл .xlsx")},
        {{"--csv", out.filePath(QStringLiteral("книга.XLSX"))}, 2, QStringLiteral("має розширення .xlsx, а --csv записує файл .csv")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const TBlankerRun r = RunBlanker(QStringList{QStringLiteral("journal")} + c.args, user.path());
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // The output folder must be empty, whether the run failed on its arguments or on writing.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // A damaged journal: said, exit 1, and nothing moved (reading never writes).
    test::WriteAll(JournalPath(user), "not a journal at all");
    const TBlankerRun r = RunBlanker({QStringLiteral("journal")}, user.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("пошкоджено"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(QDir(user.path()).entryList({QStringLiteral("print-journal.damaged-*.sqlite")}).isEmpty());
    EXPECT_EQ(ReadAll(JournalPath(user)), QByteArray("not a journal at all"));
}

// A folder stands where the journal file belongs. `print` must stop with exit 1 before sending
// anything, leave the folder in place, and make no renamed copy of it.
TEST(JournalCommand, PrintRefusesWhenTheJournalCannotBeOpenedAndMovesNothing)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    // A folder where the journal's file belongs: neither a journal nor damage to keep aside.
    ASSERT_TRUE(QDir().mkpath(JournalPath(user)));
    const TBlankerRun r = RunBlanker({QStringLiteral("print"), kSheet, QStringLiteral("--graduates"), QStringLiteral("1"),
                                      QStringLiteral("--printer"), queue.Name()},
                                     user.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Не вдалося відкрити журнал друку"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Нічого не надруковано.")));
    EXPECT_TRUE(QFileInfo(JournalPath(user)).isDir());
    EXPECT_TRUE(QDir(user.path()).entryList({QStringLiteral("print-journal.*-*")}).isEmpty());
    QString error;
    // No PDF may appear within the wait given, which here is shortened to 3000.
    EXPECT_TRUE(queue.WaitForPdfs(0, &error, 3000).isEmpty());
}

// A second connection holds SQLite's write lock for four seconds while `print` runs. The run must
// say it is waiting, finish with exit 0 once the lock is released, and record both sheets.
TEST(JournalCommand, AJournalBusyInAnotherCopyIsWaitedForAndTheWaitSaid)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    {
        TPrintJournal journal(JournalPath(user));
        ASSERT_TRUE(journal.Open());
    }
    // Another copy holds the journal's write lock for a few seconds.
    std::atomic<bool> locked = false;
    // The connection is created, used and removed all inside this thread, so its handle is never
    // shared with the test's own thread.
    std::thread other([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-copy"));
            db.setDatabaseName(JournalPath(user));
            if (db.open()) {
                QSqlQuery q(db);
                // BEGIN IMMEDIATE takes the write lock at once, before any write, so the print run
                // meets a busy journal from its first write.
                q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                locked = true;
                QThread::msleep(4000);
                q.exec(QStringLiteral("COMMIT"));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-copy"));
    });
    // Starting the print run only after the flag is set ensures the lock is already held when the
    // run opens the journal.
    while (!locked)
        QThread::msleep(5);
    const TBlankerRun r = RunBlanker({QStringLiteral("print"), kSheet, QStringLiteral("--graduates"), QStringLiteral("1-2"),
                                      QStringLiteral("--printer"), queue.Name()},
                                     user.path());
    // The thread's commit must be done before the journal is read back for the two new rows.
    other.join();
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Журнал друку зайнятий іншою копією програми; чекаю"))) << r.err.toStdString();
    QString error;
    EXPECT_EQ(queue.WaitForPdfs(1, &error).size(), 1) << error.toStdString();
    TPrintJournal journal(JournalPath(user));
    ASSERT_TRUE(journal.OpenReadOnly());
    EXPECT_EQ(journal.Records().size(), 2);
}

// First, a journal whose sheets table is missing but whose file is otherwise intact. `print` must
// refuse with exit 1, print nothing, and not treat the file as damaged. Then, when run as root, a
// journal in a folder another uid may only read. The writer must fail with exit 1 and a message in
// Ukrainian only, and write no rows.
TEST(JournalCommand, AJournalThatCannotBeWrittenPrintsNothingAndSaysWhyInUkrainian)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    {
        TPrintJournal journal(JournalPath(user));
        ASSERT_TRUE(journal.Open());
    }
    // The right marks, but the table of sheets gone: intact, so left as it is.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("by-hand"));
        db.setDatabaseName(JournalPath(user));
        ASSERT_TRUE(db.open());
        // The file stays a valid SQLite database, so the program must report a missing table
        // rather than damage.
        QSqlQuery(db).exec(QStringLiteral("DROP TABLE sheets"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("by-hand"));
    const TBlankerRun r = RunBlanker({QStringLiteral("print"), kSheet, QStringLiteral("--graduates"), QStringLiteral("1-3"),
                                      QStringLiteral("--printer"), queue.Name()},
                                     user.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("немає потрібних таблиць або граф"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Нічого не надруковано.")));
    QString error;
    EXPECT_TRUE(queue.WaitForPdfs(0, &error, 3000).isEmpty());
    EXPECT_TRUE(QDir(user.path()).entryList({QStringLiteral("*damaged*")}).isEmpty());

    // Another user's journal that this one may only read: nothing written,
    // and said in Ukrainian (the writer run as that other user).
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's journal needs root to play the other user";
    QTemporaryDir shared;
    const QString path = shared.filePath(QStringLiteral("print-journal.sqlite"));
    {
        TPrintJournal journal(path);
        ASSERT_TRUE(journal.Open());
    }
    // The owner keeps full rights while others may only list and enter the folder. The other uid
    // can open the journal but cannot create files in its folder.
    QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QProcess writer;
    // setpriv switches the real and effective uid and gid and drops supplementary groups before
    // starting journal_writer on the journal, so the writer holds none of the owner's rights.
    writer.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                             QStringLiteral("--clear-groups"), QStringLiteral(BLANKER_BIN_DIR "/journal_writer"),
                                             path, QStringLiteral("3"), QStringLiteral("once")});
    ASSERT_TRUE(writer.waitForFinished(60000));
    // The path is the user's; the rest must be the program's own words.
    const QString said = QString::fromUtf8(writer.readAllStandardError()).remove(QDir::toNativeSeparators(path));
    EXPECT_EQ(writer.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Не вдалося"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}")))) << said.toStdString();
    TPrintJournal journal(path);
    ASSERT_TRUE(journal.OpenReadOnly());
    EXPECT_TRUE(journal.Records().isEmpty());
}

// Writes a record whose group, name, series and printer start with "+", "=", "-" and "@", then
// exports it as CSV. Each such field must begin with an apostrophe, and quotes and commas must be
// escaped so that a standard CSV reader gets the same number of fields in every row.
TEST(JournalCommand, CsvKeepsAFormulaInANameAsText)
{
    QTemporaryDir user, out;
    {
        TPrintJournal journal(JournalPath(user));
        ASSERT_TRUE(journal.Open());
        TJournalJob job;
        job.Printer = QStringLiteral("@Canon");
        job.Group = QStringLiteral("+КН-41");
        job.Sheets = {{QStringLiteral("=HYPERLINK(\"http://127.0.0.1/x?\"&A1,\"Бойко\")"), QStringLiteral("-В24"),
                       QStringLiteral("000001"), QStringLiteral("1/01"), pTitul}};
        QString error;
        ASSERT_TRUE(journal.RecordJob(job, &error)) << error.toStdString();
    }
    const QString csv = out.filePath(QStringLiteral("журнал.csv"));
    const TBlankerRun r = RunBlanker({QStringLiteral("journal"), QStringLiteral("--csv"), csv}, user.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(ReadAll(csv).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The name holds commas and quotes, so it is wrapped in quotes with each inner quote doubled,
    // after its leading apostrophe. The number starts with a digit and is left as it is.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",'+КН-41,\"'=HYPERLINK(\"\"http://127.0.0.1/x?\"\"&A1,\"\"Бойко\"\")\",'-В24,000001,")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",'@Canon,")));
    // Read back by the rules of RFC 4180, every field is whole.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import csv, sys\n"
                                                   "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
                                                   "print(len(rows), len(rows[0]), len(rows[1]), rows[1][2])\n"),
              csv});
    ASSERT_TRUE(py.waitForFinished(60000));
    // Both rows must have one field per journal column, and the third field, the name, must come
    // back whole with its apostrophe.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("2 %1 %1 '=HYPERLINK(\"http://127.0.0.1/x?\"&A1,\"Бойко\")").arg(JournalColumns().size()))
        << py.readAllStandardError().toStdString();
}

// A cell holds 32,767 characters: a longer text (a journal record of a
// hostile sheet) is cut to that, with "…" at its end, never left out of the book.
TEST(JournalCommand, ATextLongerThanACellIsCutNotLeftOut)
{
    // Exports one record straight through ExportJournalXlsx, without the command line. Its name of
    // 40,000 characters is longer than a cell can hold.
    QTemporaryDir out;
    TJournalRecord r;
    r.PrintedAt = QDateTime(QDate(2026, 6, 1), QTime(9, 0));
    r.Group = QStringLiteral("КН-41");
    r.Sheet.Graduate = QString(40000, u'Б');
    r.Sheet.Seria = QStringLiteral("=1+1");
    const QString xlsx = out.filePath(QStringLiteral("книга.xlsx"));
    QString error;
    ASSERT_TRUE(ExportJournalXlsx({r}, QStringLiteral("усі записи"), xlsx, &error)) << error.toStdString();
    const QList<QStringList> rows = ReadXlsx(xlsx, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_GE(rows.size(), 5);
    ASSERT_GE(rows[4].size(), 5);
    // 32,766 characters plus the ellipsis make 32,767, the most a cell holds. The graduate is in
    // column 3, after "№", the date and the group.
    EXPECT_EQ(rows[4][3], QString(32766, u'Б') + u'…');
    // The series comes back as "=1+1" with no leading apostrophe, unlike in the CSV export.
    EXPECT_EQ(rows[4][4], QStringLiteral("=1+1"));
}
