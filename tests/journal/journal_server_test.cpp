// The print journal on a PostgreSQL server, against a real server each test
// starts for itself (support/postgres_server.h): the schema the program
// makes, upgrades in one transaction and refuses when newer; two offices
// printing the same blanks at once; every way the connection fails, said in
// Ukrainian; the server stopped in the middle of a group run; and the move
// of an office's local journal, twice.

#include "blanker_run.h"
#include "cups_pdf_queue.h"
#include "postgres_server.h"
#include "printed_jobs.h"
#include "workbook_builder.h"

#include "journal/journal_check.h"
#include "journal/print_journal.h"
#include "journal/ui/journal_store_dialog.h"
#include "journal/ui/print_journal_ui.h"
#include "journal/ui/print_journal_window.h"
#include "text/text_utils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

using namespace blanker;
using namespace blanker::test;
using blanker::testing::TCupsPdfQueue;
using blanker::testing::TPostgresServer;

namespace {

// One server for the tests that do not stop it; each test has databases of
// its own on it.
class JournalServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Server = std::make_unique<TPostgresServer>(); }
    static void TearDownTestSuite() { Server.reset(); }
    void SetUp() override { ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString(); }

    // A new database; its journal location.
    static QString Database(const QString &name)
    {
        QString error;
        EXPECT_TRUE(Server->CreateDatabase(name, &error)) << error.toStdString();
        return Server->Uri(name);
    }

    static std::unique_ptr<TPostgresServer> Server;
};
std::unique_ptr<TPostgresServer> JournalServer::Server;

TJournalJob Job(const QString &office, const QStringList &numbers, const QString &group = QStringLiteral("КН-41"))
{
    TJournalJob job;
    job.PrintedAt = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
    job.Printer = QStringLiteral("Canon");
    job.SheetFile = QStringLiteral("/home/registrar/%1.xlsx").arg(group);
    job.Group = group;
    job.Layout = QStringLiteral("default.mkt");
    job.PrintedBy = QStringLiteral("registrar");
    job.Computer = office;
    for (const QString &n : numbers)
        job.Sheets.append({QStringLiteral("Бойко Іван %1").arg(n), QStringLiteral("В24"), n, QStringLiteral("1/") + n, pTitul});
    return job;
}

// A message meant for the user: Ukrainian, none of libpq's or the server's
// own words.
::testing::AssertionResult PlainUkrainian(const QString &message)
{
    // The server's own words may follow under "Докладніше", never before.
    const QString text = SplitDetail(message).first;
    static const QRegularExpression english(
        QStringLiteral("\\b(FATAL|ERROR|failed|connection to server|could not|does not exist|password authentication|"
                       "permission denied|Connection refused|relation)\\b"));
    if (text.isEmpty())
        return ::testing::AssertionFailure() << "no message";
    if (english.match(text).hasMatch())
        return ::testing::AssertionFailure() << "English in: " << text.toStdString();
    return ::testing::AssertionSuccess();
}

// Starts `journal_writer LOCATION SHEETS race FIRST OFFICE GO`.
void StartOffice(QProcess &p, const QString &location, int sheets, int first, const QString &office, const QString &go)
{
    p.start(QStringLiteral(BLANKER_BIN_DIR "/journal_writer"),
            {location, QString::number(sheets), QStringLiteral("race"), QString::number(first), office, go});
}

} // namespace

TEST_F(JournalServer, SchemaIsMadeUpgradedInOneTransactionAndANewerOneIsLeftAlone)
{
    // Made on first use, with its version and the index of one live record
    // per blank; every record carries its office.
    const QString fresh = Database(QStringLiteral("fresh"));
    {
        TPrintJournal journal(fresh);
        ASSERT_TRUE(journal.Open()) << journal.Error().toStdString();
        EXPECT_TRUE(journal.IsServer());
        QString error;
        ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("деканат-ФІТ"), {QStringLiteral("000001")}), &error))
            << error.toStdString();
        const QList<TJournalRecord> records = journal.Records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].Computer, QStringLiteral("деканат-ФІТ"));
        EXPECT_EQ(records[0].PrintedBy, QStringLiteral("registrar"));
        EXPECT_EQ(records[0].PrintedAt, QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    }
    EXPECT_EQ(Server->Value(QStringLiteral("fresh"), QStringLiteral("SELECT value FROM journal_meta WHERE name = 'version'")),
              QString::number(kJournalSchemaVersion));
    EXPECT_EQ(Server->Value(QStringLiteral("fresh"),
                            QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = 'sheets_one_blank'"))
                  .contains(QStringLiteral("UNIQUE")),
              true);

    // A journal of version 2 (without the office): its upgrade fails half
    // way (a name the upgrade needs is taken), so nothing of it stays; once
    // the name is free it is done whole and the old record is read.
    const QString old = Database(QStringLiteral("old"));
    const QStringList version2 = {
        QStringLiteral("CREATE TABLE journal_meta (name text PRIMARY KEY, value text NOT NULL)"),
        QStringLiteral("INSERT INTO journal_meta VALUES ('application', 'blanker-print-journal'), ('version', '2')"),
        QStringLiteral("CREATE TABLE jobs (id bigserial PRIMARY KEY, printed_at text NOT NULL, printer text NOT NULL,"
                       " job_number bigint, sheet_file text NOT NULL, sheet_sha256 text NOT NULL, grp text NOT NULL,"
                       " layout text NOT NULL, with_blank integer NOT NULL, printed_by text NOT NULL)"),
        QStringLiteral("CREATE TABLE sheets (id bigserial PRIMARY KEY, job_id bigint NOT NULL REFERENCES jobs(id),"
                       " position integer NOT NULL, graduate text NOT NULL, graduate_key text NOT NULL, seria text NOT NULL,"
                       " number text NOT NULL, reg_number text NOT NULL, spread text NOT NULL, spoiled_reason text,"
                       " spoiled_by text, spoiled_at text, status text NOT NULL DEFAULT 'printed', settled_by text,"
                       " settled_at text, replaces bigint)"),
        QStringLiteral("INSERT INTO jobs (printed_at, printer, sheet_file, sheet_sha256, grp, layout, with_blank, printed_by)"
                       " VALUES ('2025-06-20T09:00:00+03:00', 'HP', '/x/КН-31.xlsx', '', 'КН-31', 'default.mkt', 0, 'clerk')"),
        QStringLiteral("INSERT INTO sheets (job_id, position, graduate, graduate_key, seria, number, reg_number, spread)"
                       " VALUES (1, 1, 'Коваль Олена', 'коваль олена', 'В23', '000777', '7', 'title')"),
        QStringLiteral("CREATE INDEX jobs_origin ON sheets(position)"),
    };
    QString error;
    ASSERT_TRUE(Server->Sql(QStringLiteral("old"), version2, &error)) << error.toStdString();
    {
        TPrintJournal journal(old);
        EXPECT_FALSE(journal.Open());
        EXPECT_TRUE(PlainUkrainian(journal.Error()));
    }
    EXPECT_EQ(Server->Value(QStringLiteral("old"), QStringLiteral("SELECT value FROM journal_meta WHERE name = 'version'")),
              QStringLiteral("2"));
    EXPECT_EQ(Server->Value(QStringLiteral("old"), QStringLiteral("SELECT count(*) FROM information_schema.columns"
                                                                  " WHERE table_name = 'jobs' AND column_name = 'computer'")),
              QStringLiteral("0"))
        << "a failed upgrade leaves nothing of itself";
    ASSERT_TRUE(Server->Sql(QStringLiteral("old"), {QStringLiteral("DROP INDEX jobs_origin")}, &error)) << error.toStdString();
    {
        TPrintJournal journal(old);
        ASSERT_TRUE(journal.Open()) << journal.Error().toStdString();
        const QList<TJournalRecord> records = journal.Records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].Sheet.Graduate, QStringLiteral("Коваль Олена"));
        EXPECT_EQ(records[0].PrintedBy, QStringLiteral("clerk"));
        EXPECT_EQ(records[0].Computer, QString());
    }
    EXPECT_EQ(Server->Value(QStringLiteral("old"), QStringLiteral("SELECT value FROM journal_meta WHERE name = 'version'")),
              QString::number(kJournalSchemaVersion));

    // A newer journal is refused, for writing and for reading, and left as
    // it is; so are tables of the same names that another program made.
    ASSERT_TRUE(Server->Sql(QStringLiteral("fresh"),
                            {QStringLiteral("UPDATE journal_meta SET value = '%1' WHERE name = 'version'")
                                 .arg(kJournalSchemaVersion + 1)},
                            &error))
        << error.toStdString();
    for (const bool readOnly : {false, true}) {
        TPrintJournal journal(fresh);
        EXPECT_FALSE(readOnly ? journal.OpenReadOnly() : journal.Open());
        EXPECT_TRUE(journal.Error().contains(QStringLiteral("новішою версією"))) << journal.Error().toStdString();
        EXPECT_TRUE(PlainUkrainian(journal.Error()));
    }
    EXPECT_EQ(Server->Value(QStringLiteral("fresh"), QStringLiteral("SELECT value FROM journal_meta WHERE name = 'version'")),
              QString::number(kJournalSchemaVersion + 1));
    EXPECT_EQ(Server->Value(QStringLiteral("fresh"), QStringLiteral("SELECT count(*) FROM sheets")), QStringLiteral("1"));

    const QString foreign = Database(QStringLiteral("foreign"));
    ASSERT_TRUE(Server->Sql(QStringLiteral("foreign"), {QStringLiteral("CREATE TABLE jobs (title text)")}, &error));
    {
        TPrintJournal journal(foreign);
        EXPECT_FALSE(journal.Open());
        EXPECT_TRUE(journal.Error().contains(QStringLiteral("іншої програми"))) << journal.Error().toStdString();
    }
    EXPECT_EQ(Server->Value(QStringLiteral("foreign"), QStringLiteral("SELECT to_regclass('journal_meta') IS NULL")),
              QStringLiteral("true"));

    // Read only, a server where nothing is recorded yet reads as an empty
    // journal and stays empty.
    const QString empty = Database(QStringLiteral("empty"));
    {
        TPrintJournal journal(empty);
        ASSERT_TRUE(journal.OpenReadOnly()) << journal.Error().toStdString();
        EXPECT_FALSE(journal.Exists());
        EXPECT_TRUE(journal.Records().isEmpty());
        EXPECT_EQ(journal.Totals().Sheets, 0);
    }
    EXPECT_EQ(Server->Value(QStringLiteral("empty"), QStringLiteral("SELECT to_regclass('jobs') IS NULL")),
              QStringLiteral("true"));
}

TEST_F(JournalServer, TwoOfficesPrintingTheSameBlanksAtOnceOneWinsEachTime)
{
    const QString location = Database(QStringLiteral("offices"));
    {
        TPrintJournal made(location); // the schema, before the race
        ASSERT_TRUE(made.Open()) << made.Error().toStdString();
    }
    QTemporaryDir dir;
    constexpr int kRounds = 20;
    constexpr int kSheets = 3;
    QMap<QString, int> wins;
    for (int round = 0; round < kRounds; ++round) {
        const QString go = dir.filePath(QStringLiteral("go-%1").arg(round));
        QProcess a, b;
        StartOffice(a, location, kSheets, round * 10, QStringLiteral("деканат-А"), go);
        StartOffice(b, location, kSheets, round * 10, QStringLiteral("деканат-Б"), go);
        // Both connected and waiting: then they record at the same moment.
        for (QProcess *p : {&a, &b}) {
            QByteArray out;
            QElapsedTimer t;
            t.start();
            while (!out.contains("ready") && t.elapsed() < 60000 && p->state() != QProcess::NotRunning) {
                p->waitForReadyRead(100);
                out += p->readAllStandardOutput();
            }
            ASSERT_TRUE(out.contains("ready")) << p->readAllStandardError().toStdString();
        }
        QFile(go).open(QIODevice::WriteOnly);
        ASSERT_TRUE(a.waitForFinished(60000) && b.waitForFinished(60000));
        const int statusA = a.exitCode(), statusB = b.exitCode();
        const QString errA = QString::fromUtf8(a.readAllStandardError()), errB = QString::fromUtf8(b.readAllStandardError());
        ASSERT_TRUE((statusA == 0 && statusB == 3) || (statusA == 3 && statusB == 0))
            << "round " << round << ": " << statusA << " " << errA.toStdString() << " / " << statusB << " " << errB.toStdString();
        const QString winner = statusA == 0 ? QStringLiteral("деканат-А") : QStringLiteral("деканат-Б");
        const QString loser = statusA == 0 ? errB : errA;
        ++wins[winner];
        // The second is told who has the blank, where and when.
        EXPECT_TRUE(loser.contains(QStringLiteral("уже записано в журнал"))) << loser.toStdString();
        EXPECT_TRUE(loser.contains(QStringLiteral("друкував registrar на комп’ютері «%1»").arg(winner))) << loser.toStdString();
        EXPECT_TRUE(PlainUkrainian(loser));
    }
    TPrintJournal journal(location);
    ASSERT_TRUE(journal.OpenReadOnly()) << journal.Error().toStdString();
    const QList<TJournalRecord> records = journal.Records();
    EXPECT_EQ(records.size(), kRounds * kSheets) << "the loser leaves nothing of its job";
    QSet<QString> blanks;
    for (const TJournalRecord &r : records) {
        EXPECT_EQ(r.Status, TSheetStatus::Printed);
        blanks.insert(r.Sheet.Number);
    }
    EXPECT_EQ(blanks.size(), kRounds * kSheets);
    std::printf("wins: %d / %d\n", wins.value(QStringLiteral("деканат-А")), wins.value(QStringLiteral("деканат-Б")));
}

TEST_F(JournalServer, EachWayTheConnectionFailsIsSaidInUkrainian)
{
    const QString rights = Database(QStringLiteral("rights"));
    {
        TPrintJournal made(rights);
        ASSERT_TRUE(made.Open()) << made.Error().toStdString();
    }
    QString error;
    // A registrar who may connect and read, but not write.
    ASSERT_TRUE(Server->Sql(QStringLiteral("rights"),
                            {QStringLiteral("CREATE ROLE reader LOGIN PASSWORD '%1'").arg(TPostgresServer::Password()),
                             QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader")},
                            &error))
        << error.toStdString();
    ASSERT_TRUE(Server->Sql(QStringLiteral("postgres"),
                            {QStringLiteral("CREATE ROLE stranger LOGIN PASSWORD '%1'").arg(TPostgresServer::Password()),
                             QStringLiteral("REVOKE CONNECT ON DATABASE rights FROM PUBLIC")},
                            &error))
        << error.toStdString();
    ASSERT_TRUE(Server->Sql(QStringLiteral("postgres"), {QStringLiteral("GRANT CONNECT ON DATABASE rights TO reader")}, &error))
        << error.toStdString();
    const QString wrongPassword = Server->PassFile(QStringLiteral("не той пароль"));
    const int closedPort = [] {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return int(s.serverPort()); // closed again when s goes
    }();
    struct TCase {
        const char *name;
        QString location;
        QString passFile; // empty: the right one
        QString expected;
    };
    const QList<TCase> cases = {
        {"wrong password", rights, wrongPassword, QStringLiteral("не прийняв пароль користувача «blanker»")},
        {"no password file", rights, QDir::tempPath() + QStringLiteral("/no-such-pgpass"),
         QStringLiteral("не прийняв пароль")},
        {"no server", QStringLiteral("postgresql://blanker@127.0.0.1:%1/rights").arg(closedPort), QString(),
         QStringLiteral("недоступний")},
        {"unknown host", QStringLiteral("postgresql://blanker@no-such-host.invalid:5432/rights"), QString(),
         QStringLiteral("недоступний")},
        {"no database", Server->Uri(QStringLiteral("nosuch")), QString(), QStringLiteral("немає бази даних «nosuch»")},
        {"no rights to connect", Server->Uri(QStringLiteral("rights"), QStringLiteral("stranger")), QString(),
         QStringLiteral("не дозволяє користувачу «stranger»")},
        {"no rights to write", Server->Uri(QStringLiteral("rights"), QStringLiteral("reader")), QString(),
         QStringLiteral("не має прав записувати")},
        {"a password in the address",
         QStringLiteral("postgresql://blanker:secret@127.0.0.1:%1/rights").arg(Server->Port()), QString(),
         QStringLiteral("паролів не зберігає")},
        {"not an address", QStringLiteral("postgresql://127.0.0.1:99999999/x"), QString(), QStringLiteral("неправильна")},
    };
    for (const TCase &c : cases) {
        const QByteArray saved = qgetenv("PGPASSFILE");
        if (!c.passFile.isEmpty())
            qputenv("PGPASSFILE", c.passFile.toLocal8Bit());
        TPrintJournal journal(c.location);
        const bool opened = journal.Open();
        qputenv("PGPASSFILE", saved);
        EXPECT_FALSE(opened) << c.name;
        EXPECT_TRUE(journal.Error().contains(c.expected)) << c.name << ": " << journal.Error().toStdString();
        EXPECT_TRUE(PlainUkrainian(journal.Error())) << c.name;
    }
    // The reader reads all the same.
    TPrintJournal reader(Server->Uri(QStringLiteral("rights"), QStringLiteral("reader")));
    EXPECT_TRUE(reader.OpenReadOnly()) << reader.Error().toStdString();

    // The group check says it did not look, and does not wait again for a
    // server that did not answer a moment ago.
    {
        TAppState state;
        TPupil pupil;
        pupil.FIO = QStringLiteral("Бойко Іван");
        pupil.Seria = QStringLiteral("В24");
        pupil.Number = QStringLiteral("000001");
        state.Pupils.append(pupil);
        const QString away = QStringLiteral("postgresql://blanker@127.0.0.1:%1/rights").arg(closedPort);
        for (int round = 0; round < 2; ++round) {
            TGroupCheck check;
            QElapsedTimer t;
            t.start();
            CheckAgainstJournal(check, state, away);
            if (round == 1) {
                EXPECT_LT(t.elapsed(), 500) << "asked again at once";
            }
            ASSERT_EQ(check.Problems.size(), 1);
            EXPECT_EQ(check.Problems[0].Level, TCheckLevel::Warning);
            EXPECT_TRUE(check.Problems[0].Text.contains(QStringLiteral("не перевірено")));
            EXPECT_TRUE(check.Problems[0].Text.contains(QStringLiteral("недоступний"))) << check.Problems[0].Text.toStdString();
        }
    }

    // The command says it too, with exit status 1.
    const QTemporaryDir user;
    const TBlankerRun run = RunBlanker({QStringLiteral("journal"), QStringLiteral("--journal"),
                                        QStringLiteral("postgresql://blanker@127.0.0.1:%1/rights").arg(closedPort)},
                                       user.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("недоступний"))) << run.err.toStdString();

    // On a Ukrainian desktop too: libpq's words would be translated there,
    // and the cause told apart by them would be lost.
    for (const QString &location : {QStringLiteral("postgresql://blanker@127.0.0.1:%1/rights").arg(closedPort),
                                    QStringLiteral("postgresql://blanker@no-such-host.invalid:5432/rights")}) {
        const TBlankerRun ukrainian = RunBlanker(
            {QStringLiteral("journal"), QStringLiteral("--journal"), location}, user.path(), [](QProcess &p) {
                QProcessEnvironment env = p.processEnvironment();
                env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("uk"));
                env.remove(QStringLiteral("PGLOCALEDIR"));
                p.setProcessEnvironment(env);
            });
        EXPECT_EQ(ukrainian.status, 1) << location.toStdString();
        EXPECT_TRUE(ukrainian.err.contains(QStringLiteral("недоступний"))) << ukrainian.err.toStdString();
    }
}

TEST_F(JournalServer, ALocalJournalMovesOnceKeepingWhoAndWhen)
{
    const QString location = Database(QStringLiteral("moved"));
    QTemporaryDir user;
    const QString localPath = user.filePath(QStringLiteral("print-journal.sqlite"));
    QString error;
    qint64 spoiledId = 0;
    {
        TPrintJournal local(localPath);
        ASSERT_TRUE(local.Open()) << local.Error().toStdString();
        // Printed, then one sheet spoiled and printed again on purpose.
        ASSERT_TRUE(local.RecordJob(Job(QString(), {QStringLiteral("000001"), QStringLiteral("000002")}), &error));
        spoiledId = local.Records().constLast().Id; // the older of the two: 000001
        ASSERT_TRUE(local.MarkSpoiled({spoiledId}, QStringLiteral("зім’ятий аркуш"), QStringLiteral("clerk"),
                                      QDateTime(QDate(2026, 6, 15), QTime(11, 0)), &error));
        TJournalJob again = Job(QString(), {QStringLiteral("000002")});
        again.PrintedAt = again.PrintedAt.addSecs(3600);
        again.Sheets[0].Replaces = local.Records().constFirst().Id; // 000002, printed again on purpose
        ASSERT_TRUE(local.RecordJob(again, &error)) << error.toStdString();
        // Sent and never confirmed, then settled by the registrar.
        qint64 jobId = 0;
        TJournalJob sent = Job(QString(), {QStringLiteral("000003")});
        ASSERT_TRUE(local.RecordSent(sent, &jobId, &error));
        ASSERT_TRUE(local.Settle({local.Records().constFirst().Id}, TSettlement::Printed, QString(),
                                 QStringLiteral("clerk"), QDateTime(QDate(2026, 6, 16), QTime(9, 0)), &error));
        // A blank another office has on the server already.
        ASSERT_TRUE(local.RecordJob(Job(QString(), {QStringLiteral("000099")}), &error));
    }
    {
        TPrintJournal server(location);
        ASSERT_TRUE(server.Open()) << server.Error().toStdString();
        ASSERT_TRUE(server.RecordJob(Job(QStringLiteral("деканат-Б"), {QStringLiteral("000099")}), &error));
    }
    const QStringList move = {QStringLiteral("journal"), QStringLiteral("--export-to-server"), QStringLiteral("--journal"),
                              location};
    const TBlankerRun first = RunBlanker(move, user.path());
    EXPECT_EQ(first.status, 1) << first.err.toStdString(); // the clash is said
    EXPECT_TRUE(first.err.contains(QStringLiteral("перенесено завдань друку: 3 (аркушів: 4)"))) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QStringLiteral("В24 000099 (титул): на сервері вже є")));
    EXPECT_TRUE(first.err.contains(QStringLiteral("деканат-Б"))) << first.err.toStdString();
    const TBlankerRun nowhere = RunBlanker({QStringLiteral("journal"), QStringLiteral("--export-to-server")}, user.path());
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_TRUE(nowhere.err.contains(QStringLiteral("сервер журналу не вказано"))) << nowhere.err.toStdString();
    const TBlankerRun second = RunBlanker(move, user.path());
    EXPECT_TRUE(second.err.contains(QStringLiteral("перенесено завдань друку: 0 (аркушів: 0); уже були на сервері: 3")))
        << second.err.toStdString();

    TPrintJournal local(localPath);
    ASSERT_TRUE(local.OpenReadOnly());
    TPrintJournal server(location);
    ASSERT_TRUE(server.OpenReadOnly()) << server.Error().toStdString();
    QList<TJournalRecord> there = server.Records();
    ASSERT_EQ(there.size(), 5) << "4 moved once, and the other office's";
    // Who and when, the states and the link of the reprint, as they were.
    QList<TJournalRecord> here = local.Records();
    here.removeIf([](const TJournalRecord &r) { return r.Sheet.Number == QLatin1String("000099"); });
    there.removeIf([](const TJournalRecord &r) { return r.Sheet.Number == QLatin1String("000099"); });
    ASSERT_EQ(here.size(), there.size());
    QHash<qint64, qint64> ids;
    for (qsizetype i = 0; i < here.size(); ++i)
        ids.insert(here[i].Id, there[i].Id);
    for (qsizetype i = 0; i < here.size(); ++i) {
        QStringList mine = JournalRowTexts(here[i]), theirs = JournalRowTexts(there[i]);
        const qsizetype computer = JournalColumns().indexOf(QStringLiteral("Комп’ютер"));
        EXPECT_EQ(theirs[computer], ComputerName()) << "an older record's office is the computer it is moved from";
        mine.removeAt(computer);
        theirs.removeAt(computer);
        EXPECT_EQ(mine, theirs) << i;
        EXPECT_EQ(ids.value(here[i].Sheet.Replaces), there[i].Sheet.Replaces) << i;
    }
    // `blanker journal` on the server shows both offices.
    const TBlankerRun listed = RunBlanker({QStringLiteral("journal"), QStringLiteral("--journal"), location}, user.path());
    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.Text().contains(QStringLiteral("Аркушів: 5, зіпсовано: 1"))) << listed.Text().toStdString();
}

TEST_F(JournalServer, TheJournalWindowShowsEveryOfficeAndWorksOnTheServer)
{
    const QString location = Database(QStringLiteral("window"));
    QString error;
    {
        TPrintJournal journal(location);
        ASSERT_TRUE(journal.Open()) << journal.Error().toStdString();
        ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("деканат-А"), {QStringLiteral("000001"), QStringLiteral("000002")}),
                                      &error));
        ASSERT_TRUE(journal.RecordJob(Job(QStringLiteral("деканат-Б"), {QStringLiteral("000003")}, QStringLiteral("КН-42")),
                                      &error));
    }
    QTemporaryDir user;
    const QString localPath = user.filePath(QStringLiteral("print-journal.sqlite"));
    {
        TPrintJournal local(localPath);
        ASSERT_TRUE(local.Open());
        ASSERT_TRUE(local.RecordJob(Job(QString(), {QStringLiteral("000004")}), &error));
    }

    TPrintJournalWindow w(location);
    w.LocalPath = localPath;
    QStringList said;
    w.ShowError = [&](const QString &text) { said << text; };
    w.ShowInfo = [&](const QString &text) { said << text; };
    w.Confirm = [](const QString &) { return true; };
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.ShownCount(), 3) << w.lblStatus->text().toStdString();
    EXPECT_TRUE(w.lblWhere->text().contains(QStringLiteral("на сервері 127.0.0.1:%1/window").arg(Server->Port())))
        << w.lblWhere->text().toStdString();
    QSet<QString> offices;
    for (int i = 0; i < w.ShownCount(); ++i)
        offices.insert(w.ShownAt(i)->Computer);
    EXPECT_EQ(offices, (QSet<QString>{QStringLiteral("деканат-А"), QStringLiteral("деканат-Б")}));
    // The filters run on the server.
    w.edGraduate->setText(QStringLiteral("000003"));
    ASSERT_EQ(w.ShownCount(), 1);
    EXPECT_EQ(w.ShownAt(0)->Computer, QStringLiteral("деканат-Б"));
    w.edGraduate->clear();
    // A mark made in the window is the server's.
    w.AskReason = [](const QList<TJournalRecord> &, const QStringList &) { return std::optional<QString>(QStringLiteral("зсув друку")); };
    w.tvRecords->selectRow(0);
    const qint64 marked = w.ShownAt(0)->Id;
    w.btnSpoil->click();
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
    EXPECT_EQ(Server->Value(QStringLiteral("window"), QStringLiteral("SELECT spoiled_reason FROM sheets WHERE id = %1").arg(marked)),
              QStringLiteral("зсув друку"));
    // This computer's journal moves on with the window's command, once.
    ASSERT_TRUE(w.btnMove->isVisibleTo(&w));
    w.btnMove->click();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Перенесено на сервер завдань друку: 1 (аркушів: 1)."))) << said[0].toStdString();
    EXPECT_EQ(w.ShownCount(), 4);
    w.btnMove->click();
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[1].contains(QStringLiteral("Уже були на сервері раніше: 1."))) << said[1].toStdString();
    EXPECT_EQ(w.ShownCount(), 4);

    // Where the journal is: a server is taken only when it answers; the
    // address may be typed without its scheme.
    TJournalStoreDialog dialog{QString(), QString()};
    EXPECT_TRUE(dialog.rbLocal->isChecked());
    EXPECT_FALSE(dialog.edAddress->isEnabled());
    dialog.rbServer->setChecked(true);
    dialog.edAddress->setText(QStringLiteral("127.0.0.1:%1/window").arg(Server->Port()));
    EXPECT_EQ(dialog.Location(), QStringLiteral("postgresql://127.0.0.1:%1/window").arg(Server->Port()));
    dialog.edAddress->setText(location);
    const QByteArray saved = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", Server->PassFile(QStringLiteral("не той")).toLocal8Bit());
    dialog.accept();
    qputenv("PGPASSFILE", saved);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.lblResult->text().contains(QStringLiteral("не прийняв пароль"))) << dialog.lblResult->text().toStdString();
    EXPECT_TRUE(PlainUkrainian(dialog.lblResult->text()));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.lblResult->text().toStdString();
    EXPECT_EQ(dialog.Location(), location);
    for (QWidget *control : std::initializer_list<QWidget *>{dialog.rbLocal, dialog.rbServer, dialog.edAddress, dialog.btnTest,
                                                             w.btnStore, w.btnMove})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
}

namespace {

const QStringList kSurnames = {QStringLiteral("Антоненко"), QStringLiteral("Бойко"), QStringLiteral("Василенко")};

bool WriteSheet(const QString &path)
{
    QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "*"},
        testwb::FixedColumns() + QStringList{"", "", "#90"},
        testwb::FixedColumns() + QStringList{"", "", "#3"},
    };
    for (int i = 0; i < kSurnames.size(); ++i)
        grid.append({QStringLiteral("1/0%1").arg(i + 1), kSurnames[i] + QStringLiteral(" Анна"), "В24",
                     QStringLiteral("00000%1").arg(i + 1), "#37681", "Атестат", "ПЗСО", "ВНТУ", "2020–2024", "Робота",
                     "Атестована", "4", "", "5"});
    return testwb::WriteGridXlsx(path, grid);
}

bool ShowsTitle(const QString &page, const TJournalRecord &sheet)
{
    return sheet.Sheet.Spread == pTitul && page.contains(sheet.Sheet.Graduate.section(u' ', 0, 0));
}

// A pseudo-terminal for the command's standard input.
class TTerminal {
public:
    TTerminal()
    {
        FMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0)
            FSlave = QString::fromLocal8Bit(ptsname(FMaster));
    }
    ~TTerminal()
    {
        if (FMaster >= 0)
            ::close(FMaster);
    }
    TTerminal(const TTerminal &) = delete;
    TTerminal &operator=(const TTerminal &) = delete;
    QString Slave() const { return FSlave; }
    bool Type(const QString &line)
    {
        const QByteArray bytes = (line + u'\n').toUtf8();
        return ::write(FMaster, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

private:
    int FMaster = -1;
    QString FSlave;
};

bool WaitForText(QProcess &p, QString &err, const QString &text, int timeoutMs = 180000)
{
    QElapsedTimer t;
    t.start();
    while (!err.contains(text) && t.elapsed() < timeoutMs) {
        if (p.state() == QProcess::NotRunning && !p.bytesAvailable()) {
            err += QString::fromUtf8(p.readAllStandardError());
            break;
        }
        p.waitForReadyRead(200);
        err += QString::fromUtf8(p.readAllStandardError());
    }
    return err.contains(text);
}

} // namespace

// A server of its own: this test stops it.
TEST(JournalServerStopped, AGroupRunStopsAndNothingIsPrintedUnrecorded)
{
    TPostgresServer server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    QString error;
    ASSERT_TRUE(server.CreateDatabase(QStringLiteral("blanks"), &error)) << error.toStdString();
    const QString location = server.Uri(QStringLiteral("blanks"));
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    const QString sheet = user.filePath(QStringLiteral("КН-41.xlsx"));
    ASSERT_TRUE(WriteSheet(sheet));

    // The titles go out, recorded first on the server; while the run waits
    // for the stack to be turned, the server stops. The backs are then
    // never sent: their record cannot be made.
    TTerminal terminal;
    ASSERT_FALSE(terminal.Slave().isEmpty());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("BLANKER_USER_DIR"), user.path());
    p.setProcessEnvironment(env);
    p.setStandardInputFile(terminal.Slave());
    p.start(QStringLiteral(BLANKER_BIN_DIR "/blanker"),
            {QStringLiteral("print"), sheet, QStringLiteral("--spread"), QStringLiteral("both"), QStringLiteral("--printer"),
             queue.Name(), QStringLiteral("--journal"), location});
    QString err;
    ASSERT_TRUE(WaitForText(p, err, QStringLiteral("Введіть «так»"))) << err.toStdString();
    const QStringList titles = queue.WaitForPdfs(1, &error);
    ASSERT_EQ(titles.size(), 1) << error.toStdString();
    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    ASSERT_TRUE(terminal.Type(QStringLiteral("так")));
    ASSERT_TRUE(p.waitForFinished(180000));
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("недоступний"))) << err.toStdString();
    QThread::msleep(1500);
    EXPECT_EQ(QDir(queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1) << "no back went out";

    // Nothing printed that the journal does not hold, confirmed.
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    EXPECT_EQ(JournalAgreesWithCups(location, titles, ShowsTitle), QString()) << err.toStdString();

    // The titles printed again are asked about from the server's records,
    // naming where they went out.
    const TBlankerRun again = RunBlanker({QStringLiteral("print"), sheet, QStringLiteral("--printer"), queue.Name(),
                                          QStringLiteral("--journal"), location},
                                         user.path());
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("Уже друкувалися раніше"))) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("на комп’ютері «%1»").arg(ComputerName()))) << again.err.toStdString();

    // With the server unreachable from the start nothing prints at all.
    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    const TBlankerRun refused = RunBlanker({QStringLiteral("print"), sheet, QStringLiteral("--printer"), queue.Name(),
                                            QStringLiteral("--journal"), location, QStringLiteral("--reprint")},
                                           user.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("недоступний"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Нічого не надруковано"))) << refused.err.toStdString();
    QThread::msleep(1500);
    EXPECT_EQ(QDir(queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
}

// The window's print run with the journal's server away: the registrar is
// told and chooses to wait (the run goes on once the server answers) or to
// stop (nothing printed).
TEST(JournalServerStopped, TheWindowWaitsForTheServerOrStops)
{
    TPostgresServer server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    QString error;
    ASSERT_TRUE(server.CreateDatabase(QStringLiteral("blanks"), &error)) << error.toStdString();
    TAppState state;
    state.Print.Journal = server.Uri(QStringLiteral("blanks")); // the setting
    TPupil pupil;
    pupil.FIO = QStringLiteral("Бойко Іван");
    pupil.Seria = QStringLiteral("В24");
    pupil.Number = QStringLiteral("000001");
    state.Pupils.append(pupil);
    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();

    QWidget window;
    QStringList said;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    TPrintJournalUi ui(state, &window, [&](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons buttons) {
        said << text;
        return buttons.testFlag(QMessageBox::Retry) ? answer : QMessageBox::Ok;
    });
    // Stop: nothing is printed.
    EXPECT_FALSE(ui.BeginRun(QStringLiteral("КН-41"), {0}, {pTitul}, true));
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].contains(QStringLiteral("недоступний"))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("«Повторити», щоб чекати"))) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("Нічого не надруковано"))) << said[1].toStdString();

    // Wait: the server comes back while the wait is shown, and the run goes on.
    said.clear();
    answer = QMessageBox::Retry;
    int waits = 0;
    QStringList shown;
    ui.Waiting = [&](const QString &text) {
        shown << text;
        if (++waits == 3) {
            QString ignored;
            server.Start(&ignored);
        }
        return waits < 600;
    };
    EXPECT_TRUE(ui.BeginRun(QStringLiteral("КН-41"), {0}, {pTitul}, true)) << said.join(u'\n').toStdString();
    ui.EndRun();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Сервер журналу друку недоступний. Чекаємо"))) << shown[0].toStdString();
    EXPECT_EQ(said.size(), 1) << said.join(u'\n').toStdString();

    // Stop while waiting: nothing printed, and said so.
    said.clear();
    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    waits = 0;
    ui.Waiting = [&](const QString &) { return ++waits < 5; };
    EXPECT_FALSE(ui.BeginRun(QStringLiteral("КН-41"), {0}, {pTitul}, true));
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("Нічого не надруковано"))) << said[1].toStdString();
}
