/*
 * Drives TUpdateClient against a local TUpdateTestSite, covering update checks, the wording of
 * failures, which description is kept, and how installer downloads end. The fixture gives each
 * test one site and two temporary folders. Check and Download each build a fresh client, catch its
 * finished signal into an optional, start the request and spin the event loop with QTest::qWaitFor
 * until the result arrives or kDeadlineMs passes. Tests first publish content under a folder name
 * and then ask the site for a config rooted at that folder, so one site serves many cases,
 * including the silent, slow and dripping servers the tests pick by folder name.
 */
#include "update/update_client.h"

#include "test_files.h"
#include "update_test_site.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace blanker;
using blanker::test::ReadAll;
using blanker::test::TUpdateTestSite;
using blanker::test::WriteAll;

namespace {

// The version every check compares against: the published descriptions are newer than it, equal to
// it or older.
const QString kCurrent = QStringLiteral("6.3.1.0");
// Guards the waits against a hang; the server answers in milliseconds.
constexpr int kDeadlineMs = 60000;

class UpdateClient : public ::testing::Test {
protected:
    // An empty error() means the site started; otherwise each test stops here and shows the
    // reason.
    void SetUp() override { ASSERT_TRUE(Site.error().isEmpty()) << Site.error().toStdString(); }

    // The client lives only for this call. A second CheckUpdate must be refused while the first
    // runs. If the deadline passes, a default result comes back, so the caller's status assertions
    // fail instead of hanging.
    TUpdateCheckResult Check(const TUpdateConfig &config)
    {
        // OnlyAVerifiedDescriptionIsKept reads last_versions.ini from this folder, which is given
        // with a trailing slash.
        TUpdateClient client(config, UserDir.path() + QLatin1Char('/'));
        std::optional<TUpdateCheckResult> result;
        QObject::connect(&client, &TUpdateClient::checkFinished, [&](const TUpdateCheckResult &r) { result = r; });
        EXPECT_TRUE(client.CheckUpdate(kCurrent));
        EXPECT_FALSE(client.CheckUpdate(kCurrent)) << "a second check while one runs";
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kDeadlineMs));
        return result.value_or(TUpdateCheckResult{});
    }

    // With stopMidway the helper waits until bytes arrive or the download has already ended,
    // requires that it has not ended, then calls StopDownload. In both modes it then waits for
    // downloadFinished and checks that the client no longer reports a download.
    TDownloadResult Download(const TUpdateConfig &config, const QString &path, const QByteArray &sha256,
                             const QString &target, bool stopMidway = false)
    {
        TUpdateClient client(config, UserDir.path() + QLatin1Char('/'));
        std::optional<TDownloadResult> result;
        qint64 received = 0;
        QObject::connect(&client, &TUpdateClient::downloadFinished, [&](const TDownloadResult &r) { result = r; });
        // Only the received count is kept; the total is ignored.
        QObject::connect(&client, &TUpdateClient::downloadProgress, [&](qint64 n, qint64) { received = n; });
        EXPECT_TRUE(client.DownloadToFile(config.DownloadUrl(path), sha256, target));
        if (stopMidway) {
            // Testing result as well lets an early finish end the wait, so the next line reports a
            // download that was too fast instead of timing out.
            EXPECT_TRUE(QTest::qWaitFor([&] { return received > 0 || result; }, kDeadlineMs));
            EXPECT_FALSE(result.has_value()) << "the slow download ended before it was stopped";
            client.StopDownload();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kDeadlineMs));
        EXPECT_FALSE(client.isDownloading());
        return result.value_or(TDownloadResult{});
    }

    // Files in the target folder, to see that nothing half-written stays.
    QStringList TargetFolder() const { return QDir(Target.path()).entryList(QDir::Files | QDir::Hidden); }

    TUpdateTestSite Site;
    QTemporaryDir UserDir;
    QTemporaryDir Target;
};

// Twenty-four bytes repeated 4000 times give a 96,000-byte installer; the descriptions promise its
// hex digest.
const QByteArray kInstaller = QByteArray("!<arch>\ndebian-binary   ").repeated(4000);

} // namespace

TEST_F(UpdateClient, CheckOutcomes)
{
    // Sha256Hex gives hex text, which is what the descriptions carry, while the result's Sha256
    // holds raw bytes, hence toHex in the comparison below.
    const QByteArray sha = TUpdateTestSite::Sha256Hex(kInstaller);
    struct Case {
        const char *folder;
        QByteArray description;
        TUpdateTestSite::TSign sign;
        TCheckStatus status;
        bool critical;
    };
    const Case cases[] = {
        {"newer", TUpdateTestSite::Description("6.10.0.0", "Critical", "b.deb", sha), TUpdateTestSite::Signed,
         TCheckStatus::Available, true},
        {"recommended", TUpdateTestSite::Description("6.3.2.0", "Optional", "b.deb", sha), TUpdateTestSite::Signed,
         TCheckStatus::Available, false},
        {"same", TUpdateTestSite::Description("6.3.1.0", "Critical", "b.deb", sha), TUpdateTestSite::Signed,
         TCheckStatus::NoUpdate, false},
        {"older", TUpdateTestSite::Description("6.2.0.0", {}, "b.deb", sha), TUpdateTestSite::Signed,
         TCheckStatus::NoUpdate, false},
        {"forged", TUpdateTestSite::Description("9.0.0.0", "Critical", "b.deb", sha),
         TUpdateTestSite::SignedByOtherKey, TCheckStatus::Failed, false},
        {"damaged", TUpdateTestSite::Description("9.0.0.0", "Critical", "b.deb", sha),
         TUpdateTestSite::DamagedSignature, TCheckStatus::Failed, false},
        {"unsigned", TUpdateTestSite::Description("9.0.0.0", "Critical", "b.deb", sha), TUpdateTestSite::NoSignature,
         TCheckStatus::Failed, false},
    };
    // Every folder is published before any check, so all cases share one running site.
    for (const Case &c : cases)
        Site.Publish(QLatin1String(c.folder), c.description, c.sign);
    for (const Case &c : cases) {
        const TUpdateCheckResult r = Check(Site.Config(QLatin1String(c.folder)));
        EXPECT_EQ(r.Status, c.status) << c.folder << ": " << r.Error.toStdString();
        EXPECT_EQ(r.Critical(), c.critical) << c.folder;
        if (c.status == TCheckStatus::Available) {
            EXPECT_EQ(r.SetupFileName, QStringLiteral("b.deb")) << c.folder;
            EXPECT_EQ(r.Sha256.toHex(), sha) << c.folder;
        }
    }
    // No description at all, a server that never answers, a site whose
    // certificate nobody vouches for.
    EXPECT_EQ(Check(Site.Config(QStringLiteral("nothing-here"))).Status, TCheckStatus::Failed);
    TUpdateConfig silent = Site.Config(QStringLiteral("silent"));
    // Shortens the wait so that a server that never answers fails after about 0.3 s.
    silent.TimeoutMs = 300;
    const TUpdateCheckResult timedOut = Check(silent);
    EXPECT_EQ(timedOut.Status, TCheckStatus::Failed);
    EXPECT_EQ(timedOut.Error, QStringLiteral("сервер оновлень не відповідає"));
    TUpdateConfig untrusted = Site.Config(QStringLiteral("newer"));
    // With no CA certificates the site's certificate is not accepted, so even the signed, newer
    // description must fail.
    untrusted.CaCertificates.clear();
    EXPECT_EQ(Check(untrusted).Status, TCheckStatus::Failed);
    TUpdateConfig nowhere = Site.Config();
    nowhere.SiteRoot = QUrl(QStringLiteral("not an address"));
    EXPECT_EQ(Check(nowhere).Status, TCheckStatus::Failed);
}

TEST_F(UpdateClient, AFailedCheckSaysWhyInPlainWords)
{
    const QByteArray description = TUpdateTestSite::Description("9.0.0.0", "Critical", "b.deb", QByteArray(64, '0'));
    Site.Publish(QStringLiteral("forged"), description, TUpdateTestSite::SignedByOtherKey);
    Site.Publish(QStringLiteral("unsigned"), description, TUpdateTestSite::NoSignature);
    quint16 closedPort = 0;
    {
        // listen picks a free local port; the server closes when this block ends, leaving a port
        // with nobody on it, so the connection is refused rather than left unanswered.
        QTcpServer probe; // a port that nobody listens on once it is closed
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    TUpdateConfig refused = Site.Config();
    refused.SiteRoot = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(closedPort));
    TUpdateConfig silent = Site.Config(QStringLiteral("silent"));
    silent.TimeoutMs = 300;
    TUpdateConfig none = Site.Config();
    // An empty SiteRoot gives the "no site" message, not a connection error.
    none.SiteRoot = QUrl();
    struct Case {
        const char *what;
        TUpdateConfig config;
        QString error;
    };
    const Case cases[] = {
        {"no connection", refused,
         QStringLiteral("немає з’єднання із сайтом оновлень: цей комп’ютер не під’єднано до мережі, або сайт вимкнено "
                        "чи його адресу записано з помилкою")},
        {"no answer", silent, QStringLiteral("сервер оновлень не відповідає")},
        {"no description", Site.Config(QStringLiteral("nothing-here")),
         QStringLiteral("сайт оновлень відповідає, але на ньому немає опису нової версії (файлу last_versions.ini); "
                        "можливо, адресу оновлень записано з помилкою")},
        {"signature by another key", Site.Config(QStringLiteral("forged")),
         QStringLiteral("підпис опису нової версії не збігається: файл, можливо, підмінено, тому йому не можна "
                        "довіряти")},
        {"no signature", Site.Config(QStringLiteral("unsigned")),
         QStringLiteral("на сайті оновлень немає підпису опису нової версії, тому описові не можна довіряти")},
        {"no site", none, QStringLiteral("адресу сайту оновлень не задано")},
    };
    // Each reason must also fit inside CannotCheckText, which wraps it in a sentence and adds the
    // final period. That is why the expected reasons start in lower case and end without a period.
    for (const Case &c : cases) {
        const TUpdateCheckResult r = Check(c.config);
        EXPECT_EQ(r.Status, TCheckStatus::Failed) << c.what;
        EXPECT_EQ(r.Error, c.error) << c.what;
        EXPECT_EQ(CannotCheckText(r.Error), QStringLiteral("Не вдалося перевірити, чи є нова версія програми: %1.")
                                                .arg(c.error))
            << c.what;
    }
}

TEST_F(UpdateClient, OnlyAVerifiedDescriptionIsKept)
{
    // The client keeps the fetched description under this name in the user folder.
    const QString kept = UserDir.filePath(QStringLiteral("last_versions.ini"));
    const QByteArray good = TUpdateTestSite::Description("6.3.2.0", {}, "b.deb", QByteArray(64, '0'));
    Site.Publish(QStringLiteral("good"), good);
    Site.Publish(QStringLiteral("forged"), TUpdateTestSite::Description("9.0.0.0", "Critical", "evil.deb", {}),
                 TUpdateTestSite::SignedByOtherKey);
    // A good check stores exactly the published bytes. The forged check after it must leave that
    // file as it was, so a failed signature never overwrites what was kept.
    EXPECT_EQ(Check(Site.Config(QStringLiteral("good"))).Status, TCheckStatus::Available);
    EXPECT_EQ(ReadAll(kept), good);
    EXPECT_EQ(Check(Site.Config(QStringLiteral("forged"))).Status, TCheckStatus::Failed);
    EXPECT_EQ(ReadAll(kept), good);
}

TEST_F(UpdateClient, DownloadWritesOnlyAWholeVerifiedInstaller)
{
    Site.Put(QStringLiteral("site/downloads/b.deb"), kInstaller);
    // DownloadToFile takes the raw 32-byte digest, not its hex text.
    const QByteArray sha = QByteArray::fromHex(TUpdateTestSite::Sha256Hex(kInstaller));
    const QByteArray old = "the user's own file";
    struct Case {
        const char *what;
        const char *folder;
        QByteArray sha256;
        TDownloadResult::TStatus status;
    };
    // The right digest, the digest of other bytes, and a folder where the file does not exist.
    const Case cases[] = {
        {"verified", "site", sha, TDownloadResult::Done},
        {"wrong hash", "site", QByteArray::fromHex(TUpdateTestSite::Sha256Hex("other")), TDownloadResult::IntegrityFailed},
        {"missing file", "elsewhere", sha, TDownloadResult::Failed},
    };
    for (const Case &c : cases) {
        // Each case runs once with no file at the target and once with the user's file there,
        // showing that a failed download never replaces or removes it.
        for (const bool existing : {false, true}) {
            const QString target = Target.filePath(QStringLiteral("blanker.deb"));
            QFile::remove(target);
            if (existing)
                WriteAll(target, old);
            const TDownloadResult r
                = Download(Site.Config(QLatin1String(c.folder)), QStringLiteral("b.deb"), c.sha256, target);
            EXPECT_EQ(r.Status, c.status) << c.what << ": " << r.Error.toStdString();
            if (c.status == TDownloadResult::Done) {
                EXPECT_EQ(ReadAll(target), kInstaller) << c.what;
            } else if (existing) {
                EXPECT_EQ(ReadAll(target), old) << c.what << ": a file already there stays as it was";
            } else {
                EXPECT_FALSE(QFileInfo::exists(target)) << c.what;
            }
            // The only file allowed is the target itself, and only if it exists; any other name
            // would be a partial file left behind.
            const QStringList expected = QFileInfo::exists(target) ? QStringList{QStringLiteral("blanker.deb")}
                                                                   : QStringList{};
            EXPECT_EQ(TargetFolder(), expected) << c.what << ": nothing half-written is left";
        }
    }
}

TEST_F(UpdateClient, StoppedOrSilentDownloadLeavesNothing)
{
    // Large enough that the slow site is still sending when the stop comes.
    const QByteArray big = QByteArray(2 * 1024 * 1024, 'x'); // about 13 s at the slow pace
    Site.Put(QStringLiteral("site/downloads/big.deb"), big);
    const QByteArray sha = QByteArray::fromHex(TUpdateTestSite::Sha256Hex(big));
    const QString target = Target.filePath(QStringLiteral("big.deb"));

    TUpdateConfig slow = Site.Config(QStringLiteral("slow/site"));
    // stopMidway is true: the status must be Stopped and the target folder must stay empty.
    EXPECT_EQ(Download(slow, QStringLiteral("big.deb"), sha, target, true).Status, TDownloadResult::Stopped);
    EXPECT_TRUE(TargetFolder().isEmpty()) << TargetFolder().join(u' ').toStdString();

    TUpdateConfig silent = Site.Config(QStringLiteral("silent"));
    silent.TimeoutMs = 300;
    // The silent server gives a download the same timeout reason as a check.
    const TDownloadResult r = Download(silent, QStringLiteral("big.deb"), sha, target);
    EXPECT_EQ(r.Status, TDownloadResult::Failed);
    EXPECT_EQ(r.Error, QStringLiteral("сервер оновлень не відповідає"));
    EXPECT_TRUE(TargetFolder().isEmpty());

    // A folder that cannot be written: the verified bytes are not lost
    // silently, the reason is told.
    const TDownloadResult unwritable = Download(Site.Config(QStringLiteral("site")), QStringLiteral("big.deb"), sha,
                                                Target.filePath(QStringLiteral("no/such/folder/big.deb")));
    // The parent folders do not exist, so the write fails after the bytes have arrived.
    // WriteFailed keeps this apart from a failed transfer.
    EXPECT_EQ(unwritable.Status, TDownloadResult::WriteFailed);
    EXPECT_TRUE(unwritable.Error.startsWith(QStringLiteral("Не вдалося записати файл"))) << unwritable.Error.toStdString();
}

TEST_F(UpdateClient, ASiteThatDripsItsAnswerMeetsADeadline)
{
    // One byte every 200 ms: never silent for the timeout, never done soon.
    Site.Publish(QStringLiteral("drip"), TUpdateTestSite::Description(QStringLiteral("6.4.0.0"),
                                                                      QStringLiteral("Normal"),
                                                                      QStringLiteral("b.deb"), QByteArray(64, 'a')));
    // TimeoutMs of 5000 is far longer than the 200 ms gaps, so the silence timeout never fires.
    // Only the 1000 ms CheckDeadlineMs can end the check, which is why the error names 1 s and the
    // whole check must end under 10 s.
    TUpdateConfig drip = Site.Config(QStringLiteral("trickle/drip"));
    drip.TimeoutMs = 5000;
    drip.CheckDeadlineMs = 1000;
    QElapsedTimer clock;
    clock.start();
    const TUpdateCheckResult checked = Check(drip);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(checked.Error, QStringLiteral("перевірка не вклалася в 1 с: сайт відповідає надто повільно"));
    EXPECT_TRUE(checked.LimitHit);

    // A download that keeps coming, far below the least average speed.
    const QByteArray installer(4096, 'y');
    Site.Put(QStringLiteral("drip/downloads/b.deb"), installer);
    // At one byte per 200 ms the average is about 5 B/s, far under the 1000 B/s minimum set here.
    // The download must therefore fail long before its 4096 bytes would all arrive, which would
    // take about 819 s.
    drip.DownloadGraceMs = 600;
    drip.MinDownloadBytesPerSecond = 1000;
    const QString target = Target.filePath(QStringLiteral("b.deb"));
    const TDownloadResult r = Download(drip, QStringLiteral("b.deb"),
                                       QByteArray::fromHex(TUpdateTestSite::Sha256Hex(installer)), target);
    EXPECT_EQ(r.Status, TDownloadResult::Failed);
    // The measured average varies from run to run, so only the start and the end of the message
    // are compared.
    EXPECT_TRUE(r.Error.startsWith(QStringLiteral("завантаження надто повільне: у середньому "))) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.endsWith(QStringLiteral("а потрібно щонайменше 1000 байт/с"))) << r.Error.toStdString();
    EXPECT_TRUE(r.LimitHit);
    EXPECT_TRUE(TargetFolder().isEmpty());
}
