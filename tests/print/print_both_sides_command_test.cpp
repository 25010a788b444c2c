// `blanker print --spread both` on a printer that prints one side: the
// titles go out as one job, then the command asks on the terminal to turn
// the stack and sends no back before the answer; without a terminal it
// refuses unless told not to pause. Every run is held against CUPS and the
// print journal, page for page.

#include "blanker_run.h"
#include "cups_pdf_queue.h"
#include "printed_jobs.h"
#include "test_files.h"
#include "workbook_builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using blanker::TJournalRecord;
using blanker::pBack;
using blanker::testing::TCupsPdfQueue;
using namespace blanker::test;

namespace {

// Surnames without letters below the baseline, each with a mark of its own
// so that a back spread tells whose it is: 5 "Відмінно", 4 "Добре", 3
// "Задовільно".
const QStringList kSurnames = {QStringLiteral("Антоненко"), QStringLiteral("Бойко"), QStringLiteral("Василенко")};
const QStringList kMarks = {QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3")};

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
                     "Атестована", "4", "", kMarks[i]});
    return testwb::WriteGridXlsx(path, grid);
}

// A title shows its graduate's surname and no other; a back shows the words
// of its graduate's mark (the first and the last graduate's are unique).
bool Shows(const QString &page, const TJournalRecord &sheet)
{
    const int who = int(kSurnames.indexOf(sheet.Sheet.Graduate.section(u' ', 0, 0)));
    if (who < 0)
        return false;
    if (sheet.Sheet.Spread != pBack) {
        for (int i = 0; i < kSurnames.size(); ++i)
            if (page.contains(kSurnames[i]) != (i == who))
                return false;
        return true;
    }
    return page.contains(QStringLiteral("Відмінно")) == (who == 0) && page.contains(QStringLiteral("Задовільно")) == (who == 2)
        && page.contains(QStringLiteral("Філософія"));
}

// A pseudo-terminal for the command's standard input: it is a terminal to
// the command, and the test types on the other side.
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

// The command started with its standard input on `terminal`.
void StartOnTerminal(QProcess &p, const TTerminal &terminal, const QString &userDir, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("BLANKER_USER_DIR"), userDir);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(terminal.Slave());
    p.start(QStringLiteral(BLANKER_BIN_DIR "/blanker"), args);
}

// Reads the command's stderr until it holds `text` (or the command ends).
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

int PdfsIn(const TCupsPdfQueue &queue)
{
    return int(QDir(queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
}

const QString kQuestion = QStringLiteral("Введіть «так»");

} // namespace

TEST(PrintBothSides, TheCommandWaitsOnTheTerminalForTheTurnBeforeAnyBack)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    const QString sheet = user.filePath(QStringLiteral("КН-41.xlsx"));
    ASSERT_TRUE(WriteSheet(sheet));
    TTerminal terminal;
    ASSERT_FALSE(terminal.Slave().isEmpty());

    QProcess p;
    StartOnTerminal(p, terminal, user.path(),
                    {QStringLiteral("print"), sheet, QStringLiteral("--spread"), QStringLiteral("both"),
                     QStringLiteral("--printer"), queue.Name(), QStringLiteral("--school"), QStringLiteral("ВНТУ")});
    QString err;
    ASSERT_TRUE(WaitForText(p, err, kQuestion)) << err.toStdString();
    // The question names the stack and the first sheet to go in.
    EXPECT_TRUE(err.contains(QStringLiteral("Стос: група КН-41 — 3 аркуші."))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Першим у принтер має піти аркуш: Антоненко Анна (КН-41, бланк В24 000001)")))
        << err.toStdString();

    // The titles are out; while the question waits, nothing more comes.
    QString error;
    ASSERT_EQ(queue.WaitForPdfs(1, &error).size(), 1) << error.toStdString();
    QThread::msleep(1500);
    EXPECT_EQ(PdfsIn(queue), 1) << "no back before the answer";
    EXPECT_EQ(p.state(), QProcess::Running);

    ASSERT_TRUE(terminal.Type(QStringLiteral("так")));
    ASSERT_TRUE(p.waitForFinished(180000));
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    const QStringList pdfs = queue.WaitForPdfs(2, &error);
    ASSERT_EQ(pdfs.size(), 2) << error.toStdString();
    EXPECT_EQ(PdfPages(pdfs[0]).size(), 3);
    EXPECT_EQ(PdfPages(pdfs[1]).size(), 3);
    const QString journal = user.filePath(QStringLiteral("print-journal.sqlite"));
    EXPECT_EQ(JournalAgreesWithCups(journal, pdfs, Shows), QString()) << err.toStdString();
}

TEST(PrintBothSides, StoppedAtTheTurnTheBacksNeverGoOut)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    const QString sheet = user.filePath(QStringLiteral("КН-41.xlsx"));
    ASSERT_TRUE(WriteSheet(sheet));
    TTerminal terminal;
    ASSERT_FALSE(terminal.Slave().isEmpty());
    QProcess p;
    // The last graduate first: the backs would follow the same order.
    StartOnTerminal(p, terminal, user.path(),
                    {QStringLiteral("print"), sheet, QStringLiteral("--spread"), QStringLiteral("both"),
                     QStringLiteral("--reverse"), QStringLiteral("--printer"), queue.Name()});
    QString err;
    ASSERT_TRUE(WaitForText(p, err, kQuestion)) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("лицем догори"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Першим у принтер має піти аркуш: Василенко Анна"))) << err.toStdString();
    // Anything but an answer asks again; "ні" stops.
    ASSERT_TRUE(terminal.Type(QStringLiteral("може")));
    ASSERT_TRUE(WaitForText(p, err, QStringLiteral("Не зрозуміло"))) << err.toStdString();
    ASSERT_TRUE(terminal.Type(QStringLiteral("ні")));
    ASSERT_TRUE(p.waitForFinished(180000));
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Звороти не надіслано"))) << err.toStdString();
    QString error;
    const QStringList pdfs = queue.WaitForPdfs(1, &error);
    ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
    QThread::msleep(1000);
    EXPECT_EQ(PdfsIn(queue), 1);
    EXPECT_EQ(JournalAgreesWithCups(user.filePath(QStringLiteral("print-journal.sqlite")), pdfs, Shows), QString());
}

TEST(PrintBothSides, WithoutATerminalOnlyNoPauseGoesOn)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    const QString sheet = user.filePath(QStringLiteral("КН-41.xlsx"));
    ASSERT_TRUE(WriteSheet(sheet));
    const QStringList both = {QStringLiteral("print"), sheet, QStringLiteral("--spread"), QStringLiteral("both"),
                              QStringLiteral("--printer"), queue.Name()};
    // Refused before anything is sent: no one could answer the question.
    const TBlankerRun refused = RunBlanker(both, user.path(), [](QProcess &p) { p.setStandardInputFile(QProcess::nullDevice()); });
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--no-pause"))) << refused.err.toStdString();
    QThread::msleep(500);
    EXPECT_EQ(PdfsIn(queue), 0);

    const TBlankerRun run = RunBlanker(both + QStringList{QStringLiteral("--no-pause")}, user.path(),
                                       [](QProcess &p) { p.setStandardInputFile(QProcess::nullDevice()); });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(kQuestion));
    QString error;
    const QStringList pdfs = queue.WaitForPdfs(2, &error);
    ASSERT_EQ(pdfs.size(), 2) << error.toStdString();
    EXPECT_EQ(JournalAgreesWithCups(user.filePath(QStringLiteral("print-journal.sqlite")), pdfs, Shows), QString());
}

TEST(PrintBothSides, AGraduatePrintedBeforeIsLeftOutOnBothSidesUnlessReprinted)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    const QString sheet = user.filePath(QStringLiteral("КН-41.xlsx"));
    ASSERT_TRUE(WriteSheet(sheet));
    const QString journal = user.filePath(QStringLiteral("print-journal.sqlite"));
    const QStringList both = {QStringLiteral("print"), sheet, QStringLiteral("--spread"), QStringLiteral("both"),
                              QStringLiteral("--no-pause"), QStringLiteral("--printer"), queue.Name()};
    const auto run = [&](const QStringList &more) {
        return RunBlanker(both + more, user.path(), [](QProcess &p) { p.setStandardInputFile(QProcess::nullDevice()); });
    };
    struct Step {
        const char *what;
        QStringList args;
        int status;
        QString said;
        QList<int> pages; // of each job the step sends: titles, then backs
    };
    const QList<Step> steps = {
        {"Антоненко alone", {QStringLiteral("--graduates"), QStringLiteral("1")}, 0, QStringLiteral("аркушів: 2"), {1, 1}},
        // Her title and back were printed: she is left out of both jobs, so
        // the backs meet the two titles that went out.
        {"the whole group", {}, 1, QStringLiteral("тому пропущено: 2"), {2, 2}},
        {"Антоненко again, on purpose",
         {QStringLiteral("--graduates"), QStringLiteral("1"), QStringLiteral("--reprint")},
         0,
         QStringLiteral("Друкуються повторно (--reprint)"),
         {1, 1}},
    };
    QStringList pdfs;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const TBlankerRun result = run(step.args);
        EXPECT_EQ(result.status, step.status) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(step.said)) << result.err.toStdString();
        QString error;
        const QStringList now = queue.WaitForPdfs(int(pdfs.size() + step.pages.size()), &error);
        ASSERT_EQ(now.size(), pdfs.size() + step.pages.size()) << error.toStdString();
        for (int i = 0; i < step.pages.size(); ++i)
            EXPECT_EQ(PdfPages(now[pdfs.size() + i]).size(), step.pages[i]) << now[pdfs.size() + i].toStdString();
        pdfs = now;
        EXPECT_EQ(JournalAgreesWithCups(journal, pdfs, Shows), QString()) << result.err.toStdString();
    }
    QThread::msleep(500);
    EXPECT_EQ(PdfsIn(queue), 6);
}
