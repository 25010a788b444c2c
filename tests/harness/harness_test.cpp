// The test harness itself: every test gets the environment it needs (the
// sanitizers' options in force, not only written down), sees no printer of
// the machine, and never waits for a person.

#include "cups_pdf_queue.h"
#include "modal_watchdog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <unistd.h>

using blanker::testing::TCupsPdfQueue;

namespace {

QString Env(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

TEST(Harness, EveryTestRunsWithTheVariablesItNeeds)
{
    struct TCase {
        const char *name;
        QString expected; // contained in the value
    };
    const TCase cases[] = {
        {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
        {"LANG", QStringLiteral("C.UTF-8")},
        {"BLANKER_UPDATE_SITE", QStringLiteral("https://127.0.0.1:9")},
        {"ASAN_OPTIONS", QStringLiteral("detect_leaks=1")},
        {"LSAN_OPTIONS", QStringLiteral("suppressions=" BLANKER_SOURCE_DIR "/tests/support/lsan.supp")},
        {"UBSAN_OPTIONS", QStringLiteral("halt_on_error=1")},
        {"XDG_RUNTIME_DIR", QDir::cleanPath(QStringLiteral(BLANKER_BIN_DIR "/../runtime"))},
    };
    for (const TCase &c : cases)
        EXPECT_TRUE(Env(c.name).contains(c.expected))
            << c.name << " is \"" << Env(c.name).toStdString() << "\", should hold \"" << c.expected.toStdString()
            << "\" (the tests' environment is set in tests/CMakeLists.txt; run them through ctest)";
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(BLANKER_SOURCE_DIR "/tests/support/lsan.supp")));
    // Qt takes a runtime folder only when it is the user's own and private.
    const QFileInfo runtime(Env("XDG_RUNTIME_DIR"));
    EXPECT_TRUE(runtime.isDir());
    EXPECT_EQ(runtime.ownerId(), ::getuid());
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(runtime.permissions() & (owner | others), owner);
    for (const char *name : {"PRINTER", "LPDEST"})
        EXPECT_FALSE(qEnvironmentVariableIsSet(name)) << name << " would name a default printer";
}

#if BLANKER_SANITIZED
// Run only by the test below, in a process of their own.
TEST(Harness, DISABLED_LeaksOnPurpose)
{
    // Eight blocks, the pointer to each written over by the next.
    static char *volatile kept = nullptr;
    for (int i = 0; i < 8; ++i) {
        kept = new char[4096];
        kept[0] = char(i);
    }
    kept = nullptr;
}

TEST(Harness, DISABLED_OverflowsOnPurpose)
{
    volatile int big = 2147483647;
    volatile int sum = big + 1;
    (void)sum;
}

// A leak fails the test that leaks, and undefined behaviour stops it, as the
// options passed to every test say.
TEST(Harness, TheSanitizersAreInForce)
{
    struct TCase {
        const char *test;
        const char *report;
    };
    const TCase cases[] = {
        {"Harness.DISABLED_LeaksOnPurpose", "ERROR: LeakSanitizer: detected memory leaks"},
        {"Harness.DISABLED_OverflowsOnPurpose", "runtime error: signed integer overflow"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.test);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + QLatin1String(c.test), QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        EXPECT_TRUE(child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(c.report))) << out.toStdString();
    }
}
#endif

// The machine's queues and its default printer, whatever they are, stay
// out of sight; a test's own queue is the only printer there is while it
// lasts, and is not the default.
TEST(Harness, OnlyTheTestsOwnQueuesAreSeen)
{
    EXPECT_EQ(Env("CUPS_SERVER"), blanker::testing::PrivateCupsSocket());
    EXPECT_EQ(QPrinterInfo::availablePrinterNames(), QStringList());
    EXPECT_TRUE(QPrinterInfo::defaultPrinter().isNull());
    {
        TCupsPdfQueue queue;
        ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
        EXPECT_EQ(QPrinterInfo::availablePrinterNames(), QStringList{queue.Name()});
        EXPECT_TRUE(QPrinterInfo::defaultPrinter().isNull());
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
        ASSERT_TRUE(lpstat.waitForFinished(30000));
        EXPECT_EQ(QString::fromLocal8Bit(lpstat.readAllStandardOutput()).trimmed(), queue.Name());
    }
    EXPECT_EQ(QPrinterInfo::availablePrinterNames(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(blanker::testing::PrivateCupsSocket()));
}

TEST(Harness, AModalWindowNobodyAnswersFailsTheTestWithinSecondsNamingIt)
{
    const int limit = blanker::testing::ModalWatchdogLimit();
    blanker::testing::SetModalWatchdogLimit(1000);
    QElapsedTimer took;
    took.start();
    EXPECT_NONFATAL_FAILURE(
        {
            QMessageBox box(QMessageBox::Question, QStringLiteral("Підтвердження"), QStringLiteral("Друкувати все одно?"),
                            QMessageBox::Yes | QMessageBox::No);
            box.exec();
        },
        "«Підтвердження» (QMessageBox): Друкувати все одно?");
    EXPECT_LT(took.elapsed(), 5000);

    // One the test answers itself is left alone, however long it takes.
    QDialog answered;
    answered.setWindowTitle(QStringLiteral("Структура бланка"));
    blanker::testing::AnsweredByTest(&answered);
    QTimer::singleShot(2000, &answered, &QDialog::accept);
    EXPECT_EQ(answered.exec(), int(QDialog::Accepted));
    blanker::testing::SetModalWatchdogLimit(limit);
}
