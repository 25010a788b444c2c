// The journal of printed blanks as a database: a job's sheets in one
// transaction (also when the writer is killed in the middle), the filters and
// totals, the spoiled marks, the reprint lookup, the schema version, and a
// file that cannot be used kept aside, never written over.

#include "journal/print_journal.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace blanker;
using blanker::test::ReadAll;
using blanker::test::WriteAll;

namespace {

// A blank number of a graduate's own: the same name gets the same number.
QString NumberOf(const QString &name)
{
    // The table is static, so a name keeps its number across every call and every test in the run.
    // Numbers are handed out in the order names are first seen, starting from 1.
    static QHash<QString, int> numbers;
    // A name seen before gets its old number back, and the insert below just rewrites the same
    // value. A new name gets one more than the count so far, so the third new name gets 3.
    const int n = numbers.contains(name) ? numbers.value(name) : int(numbers.size()) + 1;
    numbers.insert(name, n);
    // The number is padded with zeros to six digits, so 3 becomes "000003". A number with more
    // digits is not cut, only written wider.
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Builds one job with a fixed printer, file, hash, layout and user, and one sheet per name in the
// given order. The default time is taken afresh at each call, and WithBlank is true only for a
// back spread.
TJournalJob Job(const QString &group, const QStringList &names, TPart spread = pTitul,
                const QDateTime &at = QDateTime::currentDateTime(), const QString &seria = QStringLiteral("В24"))
{
    TJournalJob job;
    job.PrintedAt = at;
    job.Printer = QStringLiteral("Canon-LBP");
    job.JobNumber = 41;
    job.SheetFile = QStringLiteral("/home/secretary/%1.xlsx").arg(group);
    // Two characters repeated 32 times make 64 hex characters, the length of a SHA-256 digest
    // written in hex.
    job.SheetSha256 = QStringLiteral("ab").repeated(32);
    job.Group = group;
    job.Layout = QStringLiteral("default.mkt");
    job.WithBlank = spread == pBack;
    job.PrintedBy = QStringLiteral("secretary");
    // The registration number is "1/" followed by the name's length in characters. So "Антоненко
    // Анна" (14 characters) gives "1/14", which the first test checks.
    for (const QString &name : names)
        job.Sheets.append({name, seria, NumberOf(name), QStringLiteral("1/%1").arg(name.size()), spread});
    return job;
}

// Reads a pragma of the file through a connection of its own.
int Pragma(const QString &path, const QString &name)
{
    int value = -1;
    {
        // A named connection keeps clear of the journal's own connections. The inner block ends db
        // and the query before removeDatabase, which needs no handle to the connection still
        // alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pragma-reader"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA ") + name) && q.next())
                value = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pragma-reader"));
    return value;
}

// Each test gets a fresh temporary folder. The "user" subfolder is not made here, so the first
// Open of every test finds it missing.
class PrintJournal : public ::testing::Test {
protected:
    QString Path() const { return Dir.filePath(QStringLiteral("user/print-journal.sqlite")); }
    QTemporaryDir Dir;
};

} // namespace

// Two jobs go in, three sheets then one, and are read back newest first. That gives four rows,
// each job's sheets sharing one JobId, and every job field copied onto each of its rows.
TEST_F(PrintJournal, AJobIsOneRowPerSheetNewestFirstWithEverythingKept)
{
    TPrintJournal journal(Path());
    ASSERT_TRUE(journal.Open()) << journal.Error().toStdString();
    // An empty notice on a fresh file means nothing was found amiss and nothing was kept aside.
    EXPECT_TRUE(journal.Notice().isEmpty());
    QString error;
    ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("КН-41"), {QStringLiteral("Антоненко Анна"), QStringLiteral("Бойко Іван"),
                                                                 QStringLiteral("Василенко Олег")}),
                                  &error))
        << error.toStdString();
    // A back spread for another group, so WithBlank is set on its one row.
    ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("КН-42"), {QStringLiteral("Гнатюк Ірина")}, pBack), &error));

    const QList<TJournalRecord> all = journal.Records();
    ASSERT_EQ(all.size(), 4);
    // The one-sheet job went out last, so its row leads.
    EXPECT_EQ(all[0].Sheet.Graduate, QStringLiteral("Гнатюк Ірина"));
    EXPECT_EQ(all[0].Sheet.Spread, pBack);
    EXPECT_TRUE(all[0].WithBlank);
    // The group's sheets in reverse of the order they went out, one job.
    EXPECT_EQ(all[1].Sheet.Graduate, QStringLiteral("Василенко Олег"));
    EXPECT_EQ(all[3].Sheet.Graduate, QStringLiteral("Антоненко Анна"));
    // Rows 1 to 3 came from one job and share its id; the later job got a different one.
    EXPECT_EQ(all[1].JobId, all[3].JobId);
    EXPECT_NE(all[0].JobId, all[1].JobId);
    const TJournalRecord &r = all[3];
    EXPECT_EQ(r.Printer, QStringLiteral("Canon-LBP"));
    EXPECT_EQ(r.JobNumber, 41);
    EXPECT_EQ(r.SheetFile, QStringLiteral("/home/secretary/КН-41.xlsx"));
    EXPECT_EQ(r.SheetSha256, QStringLiteral("ab").repeated(32));
    EXPECT_EQ(r.Group, QStringLiteral("КН-41"));
    EXPECT_EQ(r.Layout, QStringLiteral("default.mkt"));
    EXPECT_EQ(r.PrintedBy, QStringLiteral("secretary"));
    EXPECT_EQ(r.Sheet.Seria, QStringLiteral("В24"));
    EXPECT_EQ(r.Sheet.Number, NumberOf(QStringLiteral("Антоненко Анна")));
    // "1/14" follows Job's rule: "1/" plus the 14 characters of the name.
    EXPECT_EQ(r.Sheet.RegNum, QStringLiteral("1/14"));
    EXPECT_FALSE(r.Spoiled);
    // PrintedAt is the moment Job was built, just before recording; a minute of slack covers a
    // slow run.
    EXPECT_LE(qAbs(r.PrintedAt.secsTo(QDateTime::currentDateTime())), 60);

    // What was written is there for the next run.
    TPrintJournal again(Path());
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Records().size(), 4);
    // Each group is listed once, in name order here, though КН-41 has three rows.
    EXPECT_EQ(again.Groups(), (QStringList{QStringLiteral("КН-41"), QStringLiteral("КН-42")}));
}

TEST_F(PrintJournal, NewJournalCarriesItsSchemaVersionAndWriteAheadLogging)
{
    {
        TPrintJournal journal(Path());
        ASSERT_TRUE(journal.Open());
    }
    EXPECT_EQ(Pragma(Path(), QStringLiteral("user_version")), kJournalSchemaVersion);
    // Must be nonzero. The refusal test below sets it to 7 and expects the file to be called
    // another program's database.
    EXPECT_NE(Pragma(Path(), QStringLiteral("application_id")), 0);
    // Once set to wal, journal_mode is stored in the file, so a connection that never set it still
    // reads "wal".
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mode"));
    db.setDatabaseName(Path());
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    }
    db.close();
    // Assigning an empty handle drops the last reference to the connection before removeDatabase.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("mode"));
}

TEST_F(PrintJournal, FiltersAndTotals)
{
    TPrintJournal journal(Path());
    ASSERT_TRUE(journal.Open());
    // Day 2 ends at 23:59 and day 3 begins at 00:00. So a "to" bound must take in the whole day,
    // while the next day's first minute falls outside it.
    const QDateTime day1(QDate(2026, 6, 1), QTime(9, 0)), day2(QDate(2026, 6, 2), QTime(23, 59)),
        day3(QDate(2026, 6, 3), QTime(0, 0));
    QString error;
    ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("КН-41"), {QStringLiteral("Антоненко Анна"), QStringLiteral("Бойко Іван")}, pTitul, day1), &error));
    ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("КН-41"), {QStringLiteral("Бойко Іван")}, pBack, day2), &error));
    ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("ЕК-11"), {QStringLiteral("Ярошенко Богдана")}, pTitul, day3), &error));
    // Records().last() is the oldest row. The day-1 job went out Антоненко then Бойко, so newest
    // first puts Антоненко Анна at the end, and she becomes the only spoiled sheet.
    ASSERT_TRUE(journal.MarkSpoiled({journal.Records().last().Id}, QStringLiteral("зім'ятий аркуш"),
                                    QStringLiteral("secretary"), day2, &error));
    // As the cases use them, the filter's fields are group, graduate text, first day and last day.
    // spoiled is how many marked sheets should be among the listed rows.
    struct TCase {
        const char *what;
        TJournalFilter filter;
        QStringList names; // newest first
        int spoiled;
    };
    // The mark is dated day 2, yet "from a day" with June 2 counts 0 spoiled: rows are picked by
    // print date, and Антоненко's sheet was printed on day 1. The "number" case shows the text
    // filter also matches blank numbers.
    const TCase cases[] = {
        {"all", {}, {"Ярошенко Богдана", "Бойко Іван", "Бойко Іван", "Антоненко Анна"}, 1},
        {"group", {QStringLiteral("КН-41"), {}, {}, {}}, {"Бойко Іван", "Бойко Іван", "Антоненко Анна"}, 1},
        {"name in another case", {{}, QStringLiteral("бОЙко"), {}, {}}, {"Бойко Іван", "Бойко Іван"}, 0},
        {"part of a name", {{}, QStringLiteral("ярош"), {}, {}}, {"Ярошенко Богдана"}, 0},
        {"number", {{}, NumberOf(QStringLiteral("Ярошенко Богдана")), {}, {}}, {"Ярошенко Богдана"}, 0},
        {"from a day", {{}, {}, QDate(2026, 6, 2), {}}, {"Ярошенко Богдана", "Бойко Іван"}, 0},
        {"to a day, its last minute included", {{}, {}, {}, QDate(2026, 6, 2)}, {"Бойко Іван", "Бойко Іван", "Антоненко Анна"}, 1},
        {"one day", {{}, {}, QDate(2026, 6, 3), QDate(2026, 6, 3)}, {"Ярошенко Богдана"}, 0},
        {"everything together", {QStringLiteral("КН-41"), QStringLiteral("анна"), QDate(2026, 6, 1), QDate(2026, 6, 1)}, {"Антоненко Анна"}, 1},
        {"nothing", {QStringLiteral("КН-99"), {}, {}, {}}, {}, 0},
    };
    // Records and Totals take the same filter and must agree: the sheet total equals the number of
    // rows listed.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList got;
        for (const TJournalRecord &r : journal.Records(c.filter))
            got << r.Sheet.Graduate;
        EXPECT_EQ(got, c.names);
        const TJournalTotals totals = journal.Totals(c.filter);
        EXPECT_EQ(totals.Sheets, c.names.size());
        EXPECT_EQ(totals.Spoiled, c.spoiled);
    }
}

TEST_F(PrintJournal, SpoiledMarkKeepsWhoAndWhenAndHidesTheSheetFromTheReprintQuestion)
{
    TPrintJournal journal(Path());
    ASSERT_TRUE(journal.Open());
    QString error;
    const TJournalJob first = Job(QStringLiteral("КН-41"), {QStringLiteral("Бойко Іван"), QStringLiteral("Гнатюк Ірина")});
    ASSERT_TRUE(journal.RecordJob(first, &error));
    // Job keeps the order of the names, so index 0 is Бойко. His number comes from NumberOf and
    // stays the same in every later job.
    const TJournalSheet boyko = first.Sheets[0];
    // The same series, number and spread only.
    std::optional<TJournalRecord> last = journal.LastPrinted(boyko);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->Sheet.Graduate, QStringLiteral("Бойко Іван"));
    TJournalSheet other = boyko;
    other.Spread = pBack;
    EXPECT_FALSE(journal.LastPrinted(other).has_value());
    other = boyko;
    other.Seria = QStringLiteral("ВА");
    EXPECT_FALSE(journal.LastPrinted(other).has_value());
    other = boyko;
    other.Seria.clear();
    other.Number.clear();
    EXPECT_FALSE(journal.LastPrinted(other).has_value()); // a sheet without a number is never matched

    const QDateTime when(QDate(2026, 6, 20), QTime(10, 15));
    // The spaces around the reason are trimmed, as the check of SpoiledReason below shows.
    ASSERT_TRUE(journal.MarkSpoiled({last->Id}, QStringLiteral("  зсув  "), QStringLiteral("registrar"), when, &error))
        << error.toStdString();
    // The job went out Бойко then Гнатюк, so newest first puts Бойко last.
    const TJournalRecord marked = journal.Records().last();
    EXPECT_TRUE(marked.Spoiled);
    EXPECT_EQ(marked.SpoiledReason, QStringLiteral("зсув"));
    EXPECT_EQ(marked.SpoiledBy, QStringLiteral("registrar"));
    EXPECT_EQ(marked.SpoiledAt, when);
    EXPECT_FALSE(journal.LastPrinted(boyko).has_value());
    EXPECT_FALSE(journal.Records().first().Spoiled); // only the sheet marked

    // A second print of the spoiled one is what counts from then on, and
    // the first's mark stays while the second lives.
    ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("КН-41"), {QStringLiteral("Бойко Іван")}), &error));
    last = journal.LastPrinted(boyko);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->Id, journal.Records().first().Id);
    // Unmark is refused while a later unspoiled print of the same blank exists, and the old mark
    // stays in place.
    EXPECT_FALSE(journal.Unmark({marked.Id}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("уже надруковано знову"))) << error.toStdString();
    EXPECT_TRUE(journal.Records().last().Spoiled);

    // With the second spoiled too, the first's mark comes off.
    ASSERT_TRUE(journal.MarkSpoiled({last->Id}, QStringLiteral("пляма"), QStringLiteral("registrar"), when, &error));
    ASSERT_TRUE(journal.Unmark({marked.Id}, &error)) << error.toStdString();
    const TJournalRecord unmarked = journal.Records().last();
    EXPECT_FALSE(unmarked.Spoiled);
    EXPECT_TRUE(unmarked.SpoiledReason.isEmpty());
    EXPECT_TRUE(unmarked.SpoiledBy.isEmpty());
    EXPECT_FALSE(unmarked.SpoiledAt.isValid());
}

namespace {
// Words of SQLite's and the system's own messages.
const QRegularExpression kSqliteWords(QStringLiteral("\\b(error|database|disk|malformed|unable|locked|busy|file is|"
                                                     "No such)\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
} // namespace

TEST_F(PrintJournal, ADamagedFileIsKeptAsideAndANewJournalStarts)
{
    struct TCase {
        const char *what;
        std::function<void(const QString &path)> spoil;
    };
    // 400 long names spread the rows well past the file's first 8192 bytes, which the damage below
    // checks for and relies on.
    auto healthyWithRows = [](const QString &path) {
        TPrintJournal journal(path);
        ASSERT_TRUE(journal.Open());
        QStringList names;
        for (int i = 0; i < 400; ++i)
            names << QStringLiteral("Випускник номер %1 з довгим прізвищем").arg(i);
        QString error;
        ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("КН-41"), names), &error)) << error.toStdString();
    };
    const TCase cases[] = {
        {"not a database", [](const QString &path) { WriteAll(path, "PK\x03\x04 a zip, not a journal"); }},
        {"pages overwritten",
         [&](const QString &path) {
             healthyWithRows(path);
             {
                 // Everything into the main file first.
                 TPrintJournal journal(path);
                 ASSERT_TRUE(journal.Open());
             }
             QByteArray bytes = ReadAll(path);
             ASSERT_GT(bytes.size(), 8192);
             // The first 4196 bytes stay as they were. From there on every seventh byte is
             // overwritten, so the file still starts like a database but the content after that is
             // garbage.
             for (qsizetype i = 4096 + 100; i < bytes.size(); i += 7)
                 bytes[i] = char(0xA5);
             // With the log and shared-memory files removed, only the damaged main file is left to
             // read.
             QFile::remove(path + QStringLiteral("-wal"));
             QFile::remove(path + QStringLiteral("-shm"));
             WriteAll(path, bytes);
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("print-journal.sqlite"));
        c.spoil(path);
        // An ASSERT inside spoil only leaves the lambda, so a fatal failure there is checked here
        // to end the test.
        if (::testing::Test::HasFatalFailure())
            return;
        // The bytes before any open, to compare with what read-only opening leaves and with what
        // the kept-aside copy holds.
        const QByteArray before = ReadAll(path);
        // Read only: said (when it is opened, or when its records are read),
        // and nothing moved.
        {
            TPrintJournal reader(path);
            QString error;
            // The damage may show when the file is opened or only when rows are read; either way
            // the error must name it.
            if (reader.OpenReadOnly())
                EXPECT_FALSE(reader.Read({}, [](const TJournalRecord &) { return true; }, &error));
            else
                error = reader.Error();
            EXPECT_TRUE(error.contains(QStringLiteral("пошкоджено"))) << error.toStdString();
            EXPECT_EQ(ReadAll(path), before);
        }
        QString firstAside;
        {
            TPrintJournal journal(path);
            // Open succeeds on a damaged file. It moves the file aside, says so in Notice, and
            // starts an empty journal that accepts writes.
            ASSERT_TRUE(journal.Open()) << journal.Error().toStdString();
            EXPECT_TRUE(journal.Notice().contains(QStringLiteral("пошкоджено"))) << journal.Notice().toStdString();
            // SQLite's own words never reach the message.
            EXPECT_FALSE(journal.Notice().contains(kSqliteWords)) << journal.Notice().toStdString();
            firstAside = journal.KeptAside();
            ASSERT_FALSE(firstAside.isEmpty());
            EXPECT_TRUE(journal.Notice().contains(QDir::toNativeSeparators(firstAside)));
            // The copy is kept in the same folder as the journal.
            EXPECT_EQ(QFileInfo(firstAside).dir(), QFileInfo(path).dir());
            EXPECT_EQ(ReadAll(firstAside), before); // kept as it was, byte for byte
            EXPECT_TRUE(journal.Records().isEmpty());
            QString error;
            EXPECT_TRUE(journal.RecordJob(Job(QStringLiteral("КН-41"), {QStringLiteral("Бойко Іван")}), &error))
                << error.toStdString();
            EXPECT_EQ(journal.Records().size(), 1);
        }
        // A second damaged journal in the same second does not take the first's name.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        WriteAll(path, "garbage");
        TPrintJournal next(path);
        ASSERT_TRUE(next.Open());
        // Both files were kept aside moments apart, so the second name must differ from the first,
        // and the first copy must stay as it was.
        EXPECT_NE(next.KeptAside(), firstAside);
        EXPECT_EQ(ReadAll(next.KeptAside()), QByteArray("garbage"));
        EXPECT_EQ(ReadAll(firstAside), before);
    }
}

TEST_F(PrintJournal, AnIntactFileThatIsNoUsableJournalIsRefusedAndLeftAsItIs)
{
    // Runs SQL on the file through a connection of its own.
    auto sql = [](const QString &path, const QStringList &statements) {
        {
            // Uses a connection name of its own. An ASSERT here only leaves the lambda, hence the
            // check after each call.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("by-hand"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString &s : statements)
                ASSERT_TRUE(q.exec(s)) << s.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("by-hand"));
    };
    struct TCase {
        const char *what;
        QStringList statements; // on a journal of one sheet
        const char *said;
    };
    // Each case leaves a sound SQLite file that is not a usable journal: a foreign application_id,
    // a schema version one above this one, or the sheets table dropped.
    const TCase cases[] = {
        {"another program's database", {QStringLiteral("PRAGMA application_id=7")}, "база даних іншої програми"},
        {"a newer version", {QStringLiteral("PRAGMA user_version=%1").arg(kJournalSchemaVersion + 1)}, "новішою версією"},
        {"the right marks but no table of sheets", {QStringLiteral("DROP TABLE sheets")}, "немає потрібних таблиць"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("print-journal.sqlite"));
        {
            TPrintJournal journal(path);
            ASSERT_TRUE(journal.Open());
            QString error;
            ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("КН-41"), {QStringLiteral("Бойко Іван")}), &error));
        }
        sql(path, c.statements);
        if (::testing::Test::HasFatalFailure())
            return;
        const QByteArray before = ReadAll(path);
        // Both ways of opening refuse, giving the reason and saying the file is left as it is.
        // Unlike with a damaged file, nothing is kept aside, and a write after the failed open
        // fails too.
        for (const bool readOnly : {false, true}) {
            TPrintJournal journal(path);
            EXPECT_FALSE(readOnly ? journal.OpenReadOnly() : journal.Open());
            EXPECT_TRUE(journal.Error().contains(QString::fromUtf8(c.said))) << journal.Error().toStdString();
            EXPECT_TRUE(journal.Error().contains(QStringLiteral("Файл залишено як є")));
            EXPECT_TRUE(journal.KeptAside().isEmpty());
            QString error;
            EXPECT_FALSE(journal.RecordJob(Job(QStringLiteral("КН-41"), {QStringLiteral("Гнатюк Ірина")}), &error));
        }
        // Not a byte has changed, and no copy with "damaged" in its name was made beside it.
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*damaged*")}, QDir::Files).size(), 0);
    }
}

TEST_F(PrintJournal, AnotherCopyWritingIsWaitedForOrReportedAndNothingIsMoved)
{
    {
        TPrintJournal journal(Path());
        ASSERT_TRUE(journal.Open());
    }
    // Another copy holds the journal's write lock for a while, on a thread of its own.
    std::atomic<bool> locked = false;
    // The other copy holds its lock for 1500 ms. The impatient journal below must give up within
    // that time, and the patient one must wait past it.
    std::atomic<int> holdMs = 1500;
    auto hold = [&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-copy"));
            db.setDatabaseName(Path());
            if (db.open()) {
                QSqlQuery q(db);
                // BEGIN IMMEDIATE takes the write lock at once; the job row written inside the
                // transaction keeps it held until COMMIT.
                q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                q.exec(QStringLiteral("INSERT INTO jobs (printed_at, printer, sheet_file, sheet_sha256, grp, layout, "
                                      "with_blank, printed_by) VALUES ('2026-01-01', 'p', 'f', '', 'g', 'l', 0, 'u')"));
                // Set only once the lock is held. The main thread spins until then, so both
                // journals below always meet a held lock.
                locked = true;
                QThread::msleep(holdMs);
                q.exec(QStringLiteral("COMMIT"));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-copy"));
    };
    std::thread other(hold);
    while (!locked)
        QThread::msleep(5);
    {
        TPrintJournal impatient(Path());
        ASSERT_TRUE(impatient.Open(200)) << impatient.Error().toStdString(); // reading needs no lock
        QString error;
        // With Open(200) the write gives up while the 1500 ms hold is still on, and reports it in
        // the program's own words.
        EXPECT_FALSE(impatient.RecordJob(Job(QStringLiteral("КН-41"), {QStringLiteral("Бойко Іван")}), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("зайнятий іншою копією"))) << error.toStdString();
        EXPECT_FALSE(error.contains(kSqliteWords)) << error.toStdString(); // SQLite's own words never shown
        EXPECT_TRUE(impatient.KeptAside().isEmpty());
    }
    {
        TPrintJournal patient(Path());
        // Open(20000) waits past the hold, so the write goes in after the other copy's COMMIT.
        ASSERT_TRUE(patient.Open(20000));
        QString error;
        EXPECT_TRUE(patient.RecordJob(Job(QStringLiteral("КН-41"), {QStringLiteral("Бойко Іван")}), &error))
            << error.toStdString();
        // The other copy added a job row but no sheets, so only this one sheet is listed.
        EXPECT_EQ(patient.Records().size(), 1);
    }
    other.join();
    // A busy file is never taken for a damaged one.
    EXPECT_EQ(QDir(QFileInfo(Path()).absolutePath()).entryList({QStringLiteral("*damaged*")}, QDir::Files).size(), 0);
}

TEST_F(PrintJournal, KilledInTheMiddleOfAJobLeavesWholeJobsOnly)
{
    // Each job the helper writes has 3000 sheets, so writing one takes a while; the count at the
    // end checks that kills really landed inside a job.
    constexpr int kSheets = 3000;
    int killedInside = 0;
    // All four rounds write to the same file, so each round's checks also cover the whole jobs
    // kept from earlier rounds.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        // The helper takes the journal's path and the number of sheets per job. As the output read
        // here shows, it prints "begin N" and "done N" around job N.
        writer.start(QStringLiteral(BLANKER_BIN_DIR "/journal_writer"), {Path(), QString::number(kSheets)});
        ASSERT_TRUE(writer.waitForStarted());
        // Killed at once after it begins a job: the second job of round 0,
        // one later each round.
        const QByteArray wanted = "begin " + QByteArray::number(2 + round);
        QByteArray out;
        // Output may arrive in pieces. It is gathered until the wanted line appears, waiting up to
        // a minute for each piece.
        while (!out.contains(wanted)) {
            ASSERT_TRUE(writer.waitForReadyRead(60000)) << writer.readAllStandardError().toStdString();
            out += writer.readAllStandardOutput();
        }
        ::kill(pid_t(writer.processId()), SIGKILL);
        writer.waitForFinished();
        out += writer.readAllStandardOutput();
        // With no "done" for that job, the kill landed while the job was still being written.
        const bool inside = !out.contains("done " + QByteArray::number(2 + round));

        TPrintJournal journal(Path());
        ASSERT_TRUE(journal.Open()) << journal.Error().toStdString();
        // A killed writer must leave a journal that opens as sound, with nothing kept aside.
        EXPECT_TRUE(journal.KeptAside().isEmpty()) << journal.Notice().toStdString();
        const QList<TJournalRecord> records = journal.Records();
        QHash<qint64, int> perJob;
        for (const TJournalRecord &r : records)
            ++perJob[r.JobId];
        // Every job present has all 3000 sheets, so a half-written job left no rows at all.
        for (auto it = perJob.cbegin(); it != perJob.cend(); ++it)
            EXPECT_EQ(it.value(), kSheets) << "job " << it.key();
        EXPECT_EQ(records.size() % kSheets, 0);
        if (inside)
            ++killedInside;
    }
    // The kills did land inside transactions (the writer had not finished).
    EXPECT_GE(killedInside, 2);
}

TEST(PrintJournalExport, CsvHasEveryColumnQuotedWhereNeeded)
{
    QTemporaryDir dir;
    // The record has a quote and a semicolon in the name, a back spread and a spoiled mark, so
    // quoting and the word columns are all exercised.
    TJournalRecord r;
    r.PrintedAt = QDateTime(QDate(2026, 6, 1), QTime(9, 5, 7));
    r.Group = QStringLiteral("КН-41");
    r.Sheet = {QStringLiteral("Бойко \"Іван\"; молодший"), QStringLiteral("В24"), QStringLiteral("000001"),
               QStringLiteral("1/01"), pBack};
    r.Printer = QStringLiteral("Canon");
    r.JobNumber = 17;
    r.SheetFile = QStringLiteral("/home/s/КН-41.xlsx");
    r.Spoiled = true;
    r.SpoiledReason = QStringLiteral("зім'ятий аркуш");
    const QString path = dir.filePath(QStringLiteral("j.csv"));
    QString error;
    ASSERT_TRUE(ExportJournalCsv({r}, path, &error)) << error.toStdString();
    const QByteArray bytes = ReadAll(path);
    // The file starts with the UTF-8 byte order mark; the lines below skip its three bytes.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Lines end with CR LF; the header and the one record make two lines.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], JournalColumns().join(u','));
    // The date is written dd.MM.yyyy HH:mm:ss. The name is wrapped in quotes with each inner quote
    // doubled. The back spread shows as "зворот", WithBlank false as "ні", and the sheet file by
    // its name alone.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("01.06.2026 09:05:07,КН-41,\"Бойко \"\"Іван\"\"; молодший\",В24,000001,1/01,"
                                                   "зворот,ні,Canon,17,КН-41.xlsx,")))
        << lines[1].toStdString();
    // A spoiled sheet shows "так", followed by the reason.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",так,зім'ятий аркуш,")));

    // A folder that cannot be written: a message, and no file.
    EXPECT_FALSE(ExportJournalCsv({r}, dir.filePath(QStringLiteral("missing/j.csv")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не вдалося записати"))) << error.toStdString();
}

// A graduate's name comes from a grade sheet anyone may have made: a text a
// spreadsheet would run as a formula reaches the CSV as text.
TEST(PrintJournalExport, CsvTextsASpreadsheetWouldTakeForFormulasStayTexts)
{
    // Texts starting with =, +, -, @ or a tab get an apostrophe in front. The HYPERLINK text is
    // also quoted, with its quotes doubled, because it contains quotes. A hyphen inside a name, a
    // leading apostrophe already there, and an empty text stay as they are.
    const struct {
        const char *text;
        const char *csv;
    } cases[] = {
        {"=HYPERLINK(\"http://x\";\"Бойко\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"Бойко\"\")\""},
        {"+380501234567", "'+380501234567"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tБойко", "'\tБойко"},
        {"Бойко-Іваненко", "Бойко-Іваненко"},
        {"'Бойко", "'Бойко"},
        {"", ""},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TJournalRecord r;
        r.Sheet.Graduate = QString::fromUtf8(c.text);
        const QString path = dir.filePath(QStringLiteral("j.csv"));
        QString error;
        ASSERT_TRUE(ExportJournalCsv({r}, path, &error)) << error.toStdString();
        // Empty parts are kept here, since the columns around the graduate are empty.
        const QStringList lines = QString::fromUtf8(ReadAll(path).mid(3)).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 2);
        // The graduate is the third column; the two before it are empty.
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral(",,") + QString::fromUtf8(c.csv) + u',')) << lines[1].toStdString();
    }
}
