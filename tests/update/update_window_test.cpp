/*
 * Drives the main window's update commands end to end against a local HTTPS test site. The fixture
 * starts the site, builds the app state and the main window in a temporary folder, and replaces
 * message boxes, the save dialog and URL opening with hooks that record what would be shown. Each
 * test publishes descriptions and installers into a site folder and points the update client at
 * it. It then triggers either the manual check action or the timer slot for the automatic one,
 * waits until nothing runs, and compares the recorded texts, icons and buttons. Further tests
 * cover the About box, the support contact, the site address setting with its environment
 * override, and the saved auto-check choice.
 */
#include "app/ui/main_window.h"
#include "settings/settings_store.h"
#include "shareddata/ui/shared_data_commands.h"
#include "update/ui/about_box.h"
#include "update/ui/update_commands.h"
#include "update/ui/update_site_dialog.h"
#include "update/update_client.h"
#include "update/update_site.h"
#include "window/wait_panel.h"

#include "test_files.h"
#include "update_test_site.h"
#include "window_answers.h"
#include "window_run.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace blanker;
using namespace blanker::test;

namespace {

// Used only as an upper bound for QTest::qWaitFor, which returns as soon as its condition holds,
// so a passing test does not wait this long.
constexpr int kDeadlineMs = 60000; // guards the waits; the local server answers at once

// The manual check's answer when the published version is not newer than the running one.
const QString kLatest = QStringLiteral("У вас найновіша версія програми.");
// The reasons a registrar reads when a check fails.
const QString kForged = CannotCheckText(QStringLiteral("підпис опису нової версії не збігається: файл, можливо, "
                                                       "підмінено, тому йому не можна довіряти"));
// Expected when the folder holds no last_versions.ini, as in the "nothing-here" case.
const QString kNotThere = CannotCheckText(QStringLiteral("сайт оновлень відповідає, але на ньому немає опису нової "
                                                         "версії (файлу last_versions.ini); можливо, адресу "
                                                         "оновлень записано з помилкою"));
// Expected when the server accepts the request but gives no answer within TimeoutMs.
const QString kSilent = CannotCheckText(QStringLiteral("сервер оновлень не відповідає"));
const QString kNoConnection = CannotCheckText(QStringLiteral("немає з’єднання із сайтом оновлень: цей комп’ютер "
                                                             "не під’єднано до мережі, або сайт вимкнено чи його "
                                                             "адресу записано з помилкою"));
// The running program's version, which the About box also shows; the expected texts depend on it.
const QString kBySystem = UpdatedWithSystemText(QStringLiteral("6.3.1.0"));
// Lines are broken with a bare \r, not \n, so the comparison must match that exactly.
const QString kCritical = QStringLiteral("Є доступні ВАЖЛИВІ оновлення програми!\rДля коректного заповнення додатків "
                                         "ВКРАЙ НЕОБХІДНО оновити версію!\r\rЗавантажити?");
const QString kRecommended = QStringLiteral("Є доступні оновлення програми! Рекомендується оновити версію!\r\rЗавантажити?");
const QString kFailed = QStringLiteral("Не вдалося завантажити нову версію програми");
// 36 bytes repeated 3000 times, 108000 bytes in all. Publish() serves it and hashes it into the
// description.
const QByteArray kInstaller = QByteArray("blanker_6.10.0.0_amd64.deb contents ").repeated(3000);

// One message box: its icon, text and buttons.
struct TShown {
    QMessageBox::Icon Icon;
    QString Text;
    QMessageBox::StandardButtons Buttons;
};

// A started main window pointed at the local update site; questions are
// answered with `Answer`, the save dialog gives `SaveAs`.
class UpdateWindow : public ::testing::Test {
protected:
    // An ASSERT in SetUp skips the test body, so no test runs against a site that failed to start.
    void SetUp() override
    {
        ASSERT_TRUE(Site.error().isEmpty()) << Site.error().toStdString();
        // Only a box offering Yes gets the test's Answer. Information and error boxes always get
        // Ok, so Answer = Yes cannot be mistaken for an acknowledgement.
        Window.AskHook = [this](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
            Shown.append({icon, text, buttons});
            return buttons.testFlag(QMessageBox::Yes) ? Answer : QMessageBox::Ok;
        };
        // Every file dialog in these tests must be a save dialog with the all-files filter.
        // Returning an empty SaveAs plays the part of Cancel.
        Window.FileDialogHook = [this](bool save, const QString &filter) {
            ++Dialogs;
            EXPECT_TRUE(save);
            EXPECT_EQ(filter, QStringLiteral("Всі файли (*)"));
            return SaveAs;
        };
        // URLs are recorded instead of being opened in a browser, and the hook reports success.
        Window.updates()->OpenUrlHook = [this](const QUrl &url) {
            Opened.append(url);
            return true;
        };
        ASSERT_TRUE(ShowStarted(Window));
        // The tests run the automatic check themselves, not when the window
        // happens to be activated.
        QObject::disconnect(Window.updates()->updateTimer(), nullptr, &Window, nullptr);
        // Drops anything shown while the window started, so each test sees only its own messages.
        Shown.clear();
    }

    void UseSite(const QString &folder) { Window.updates()->updateClient()->setConfig(Site.Config(folder)); }
    // Publishes a signed description that names blanker.deb with kInstaller's hash, and puts the
    // installer under `folder`/downloads/.
    void Publish(const QString &folder, const char *version, const char *importance)
    {
        Site.Publish(folder, TUpdateTestSite::Description(QLatin1String(version), QLatin1String(importance),
                                                          QStringLiteral("blanker.deb"),
                                                          TUpdateTestSite::Sha256Hex(kInstaller)));
        Site.Put(folder + QStringLiteral("/downloads/blanker.deb"), kInstaller);
    }
    // Waits until the check (and a download it started) has ended.
    void WaitIdle()
    {
        // EXPECT rather than ASSERT: a timeout is recorded and the test goes on to show what was
        // displayed.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return !Window.updates()->updateClient()->isChecking() && !Window.updates()->isDownloadingUpdate(); }, kDeadlineMs));
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TShown &s : Shown)
            texts.append(s.Text);
        return texts;
    }
    QWidget *Tab() const { return Window.findChild<QTabWidget *>(QStringLiteral("sPageControl1"))->currentWidget(); }

    // Member order is initialisation order: State is built from Dir and Window from State. They
    // are destroyed in reverse, so Window goes before the state and folders it uses.
    TUpdateTestSite Site;
    QTemporaryDir Dir;
    TAppState State{FoldersIn(Dir)};
    TMainF Window{State};
    QList<TShown> Shown;
    QList<QUrl> Opened;
    // No by default, so a question never starts a download unless a test asks for one.
    QMessageBox::StandardButton Answer = QMessageBox::No;
    // Empty means the save dialog was cancelled.
    QString SaveAs;
    int Dialogs = 0;
};

} // namespace

TEST_F(UpdateWindow, ManualAndAutomaticCheckSpeakAsTheOutcomeAsks)
{
    Publish(QStringLiteral("critical"), "6.10.0.0", "Critical");
    Publish(QStringLiteral("recommended"), "6.3.1.1", "critical"); // not exactly "Critical"
    Publish(QStringLiteral("same"), "6.3.1.0", "Critical");
    Publish(QStringLiteral("older"), "6.2.0.0", "Critical");
    // Its description is never trusted, so the fake all-zero hash is never used.
    Site.Publish(QStringLiteral("forged"), TUpdateTestSite::Description("9.0.0.0", "Critical", "x.deb", QByteArray(64, '0')),
                 TUpdateTestSite::SignedByOtherKey);
    struct Case {
        const char *folder;
        QString manual;   // the one message of the manual check
        QString automatic; // of the automatic check; empty: silent
    };
    const Case cases[] = {
        {"critical", kCritical, kCritical},
        {"recommended", kRecommended, kRecommended},
        {"same", kLatest, {}},
        {"older", kLatest, {}},
        {"forged", kForged, {}},
        {"nothing-here", kNotThere, {}},
    };
    // Every folder is checked twice, first manually and then automatically, with the same client
    // configuration.
    for (const Case &c : cases) {
        UseSite(QLatin1String(c.folder));
        for (const bool automatic : {false, true}) {
            Shown.clear();
            // Resets to the first page so the switch to tshHelp checked below is one the question
            // itself caused.
            Window.findChild<QTabWidget *>(QStringLiteral("sPageControl1"))->setCurrentIndex(0);
            // Calls the timer's slot directly, because SetUp disconnected the timer from the
            // window.
            if (automatic)
                Window.updates()->UpdateTimerTimer();
            else
                Window.action(QStringLiteral("acCheckUpdate"))->trigger();
            WaitIdle();
            const QString expected = automatic ? c.automatic : c.manual;
            // ASSERT stops at the first case whose messages differ, since the icon and button
            // checks below read Shown.first().
            ASSERT_EQ(Texts(), expected.isEmpty() ? QStringList{} : QStringList{expected})
                << c.folder << (automatic ? " (automatic)" : " (manual)");
            if (expected.isEmpty())
                continue;
            const TShown &s = Shown.first();
            // Questions use a warning icon with Yes and No. "Latest version" is an information
            // box; every failure is a critical box with Ok.
            const bool question = expected == kCritical || expected == kRecommended;
            EXPECT_EQ(s.Icon, question ? QMessageBox::Warning
                              : expected == kLatest ? QMessageBox::Information : QMessageBox::Critical)
                << c.folder;
            EXPECT_EQ(s.Buttons, question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok))
                << c.folder;
            if (question) {
                EXPECT_EQ(Tab()->objectName(), QStringLiteral("tshHelp")) << c.folder;
            }
        }
    }
    // Every answer was No, so the save dialog never opened.
    EXPECT_EQ(Dialogs, 0) << "answered No: no save dialog";
    // The action is enabled again once the checks have ended.
    EXPECT_TRUE(Window.action(QStringLiteral("acCheckUpdate"))->isEnabled());
}

TEST_F(UpdateWindow, NoConnectionIsNamedAndNeverOops)
{
    // A port nobody listens on: the connection is refused at once.
    quint16 port = 0;
    {
        // Listens on any free local port only long enough to learn it; the block closes the
        // socket, so the port is free when the client connects.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    // Keeps the site's key and certificate and changes only the root.
    TUpdateConfig closed = Site.Config();
    closed.SiteRoot = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port));
    Window.updates()->updateClient()->setConfig(closed);
    Window.action(QStringLiteral("acCheckUpdate"))->trigger();
    WaitIdle();
    ASSERT_EQ(Texts(), QStringList{kNoConnection});
    EXPECT_EQ(Shown.first().Icon, QMessageBox::Critical);
    // Besides the exact text, checks that no message contains "Oops" or the sequences "((" or
    // "):".
    for (const QString &text : Texts()) {
        EXPECT_FALSE(text.contains(QStringLiteral("Oops"), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("((")) || text.contains(QStringLiteral("):"))) << text.toStdString();
    }
}

TEST_F(UpdateWindow, ADrippingServerMeetsTheDeadlineAndTheWindowSaysSo)
{
    // Published in "drip", while the client is rooted at "trickle/drip".
    Site.Publish(QStringLiteral("drip"), TUpdateTestSite::Description(QStringLiteral("6.4.0.0"),
                                                                      QStringLiteral("Normal"),
                                                                      QStringLiteral("b.deb"), QByteArray(64, 'a')));
    TUpdateConfig drip = Site.Config(QStringLiteral("trickle/drip"));
    // Makes the whole check end after 1000 ms; the message gives the deadline in whole seconds, "1
    // с".
    drip.CheckDeadlineMs = 1000;
    Window.updates()->updateClient()->setConfig(drip);
    Window.action(QStringLiteral("acCheckUpdate"))->trigger();
    WaitIdle();
    EXPECT_EQ(Texts(), QStringList{CannotCheckText(
                           QStringLiteral("перевірка не вклалася в 1 с: сайт відповідає надто повільно"))});
    EXPECT_TRUE(Window.action(QStringLiteral("acCheckUpdate"))->isEnabled());
}

TEST_F(UpdateWindow, SilentServerCountsAsFailedCheck)
{
    TUpdateConfig silent = Site.Config(QStringLiteral("silent"));
    // The client gives up after 300 ms without an answer from the "silent" folder.
    silent.TimeoutMs = 300;
    Window.updates()->updateClient()->setConfig(silent);
    Window.action(QStringLiteral("acCheckUpdate"))->trigger();
    // Read right after the trigger: the action stays disabled while this check runs.
    EXPECT_FALSE(Window.action(QStringLiteral("acCheckUpdate"))->isEnabled()) << "no second check while one runs";
    WaitIdle();
    EXPECT_EQ(Texts(), QStringList{kSilent});
    Shown.clear();
    // After the manual failure, an automatic check against the same silent site shows nothing.
    Window.updates()->UpdateTimerTimer();
    WaitIdle();
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(UpdateWindow, AutomaticCheckFollowsActivationAndTheCheckBox)
{
    QTimer *timer = Window.updates()->updateTimer();
    // Each arming gives one check 5 s later, not a repeating one.
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 5000);
    timer->stop();
    Window.updates()->FormActivate(); // back to the window from another program
    EXPECT_TRUE(timer->isActive());

    // The window active again after one of the program's own message boxes
    // closed: no new check, or every answer would bring the question back. A
    // return from another program arms it.
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    timer->stop();
    // While the application never left the active state, an activation change (for example, after
    // one of the program's own message boxes closes) must not arm the timer.
    QEvent change(QEvent::ActivationChange);
    QApplication::sendEvent(&Window, &change);
    EXPECT_FALSE(timer->isActive());
    // Marks the application inactive, as if the user switched to another program, so the next
    // activation change arms the timer.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    QApplication::sendEvent(&Window, &change);
    EXPECT_TRUE(timer->isActive());

    auto *box = Window.findChild<QCheckBox *>(QStringLiteral("cbAutoCheckUpdate"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->accessibleName(), QStringLiteral("Перевіряти автоматично"));
    EXPECT_TRUE(box->isChecked());
    Publish(QStringLiteral("critical"), "6.10.0.0", "Critical");
    UseSite(QStringLiteral("critical"));

    // Unchecking the box updates the shared state at once, without saving.
    box->setChecked(false);
    EXPECT_FALSE(State.Update.AutoCheckUpdate);
    Window.updates()->UpdateTimerTimer();
    // After the box is cleared and the slot runs, the timer armed above is stopped and no check is
    // started.
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(Window.updates()->updateClient()->isChecking()) << "switched off: no check";

    box->setChecked(true);
    EXPECT_TRUE(State.Update.AutoCheckUpdate);
    Window.updates()->UpdateTimerTimer();
    // With the box checked, the slot starts a check at once.
    EXPECT_TRUE(Window.updates()->updateClient()->isChecking());
    WaitIdle();
    EXPECT_EQ(Texts(), QStringList{kCritical});
}

TEST_F(UpdateWindow, YesDownloadsTheVerifiedInstallerToTheChosenFile)
{
    Publish(QStringLiteral("critical"), "6.10.0.0", "Critical");
    UseSite(QStringLiteral("critical"));
    QTemporaryDir target;
    // The space in the name is what makes the apt command below need quotes.
    SaveAs = target.filePath(QStringLiteral("нова версія.deb"));
    Answer = QMessageBox::Yes;
    Window.action(QStringLiteral("acCheckUpdate"))->trigger();
    // Waits for the download to start, or for a second message if it ended before this condition
    // was first tested.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window.updates()->isDownloadingUpdate() || Shown.size() > 1; }, kDeadlineMs));
    TWaitPanel *panel = Window.waitPanel();
    // A local download may finish before this point, so the panel is checked only while it still
    // runs.
    if (Window.updates()->isDownloadingUpdate()) {
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->status(), QStringLiteral("Завантаження оновлення..."));
        EXPECT_TRUE(panel->findChild<QLabel *>(QStringLiteral("lblDownloadDetailes"))->isVisible());
    }
    WaitIdle();
    // Exactly two messages: the question and the result.
    ASSERT_EQ(Shown.size(), 2) << Texts().join(u'\n').toStdString();
    EXPECT_EQ(Shown[1].Icon, QMessageBox::Information);
    EXPECT_EQ(Shown[1].Text, DownloadedText(SaveAs));
    // A package is installed with apt by its path, quoted for the space in it.
    EXPECT_TRUE(Shown[1].Text.contains(QStringLiteral("sudo apt install \"%1\"").arg(QFileInfo(SaveAs).absoluteFilePath())))
        << Shown[1].Text.toStdString();
    // The saved file must equal the served installer byte for byte.
    EXPECT_EQ(ReadAll(SaveAs), kInstaller);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->findChild<QLabel *>(QStringLiteral("lblDownloadDetailes"))->isVisible());
    // Stop was never pressed, so the flag stays clear after a normal download.
    EXPECT_FALSE(State.StopRequested);

    // The save dialog cancelled: nothing is fetched.
    Shown.clear();
    SaveAs.clear();
    Window.action(QStringLiteral("acCheckUpdate"))->trigger();
    WaitIdle();
    // Only the question is shown: with the dialog cancelled, no download runs and no failure is
    // reported.
    EXPECT_EQ(Texts(), QStringList{kCritical});
}

TEST_F(UpdateWindow, InstallerThatFailsItsCheckOrIsMissingIsNotWritten)
{
    // The description promises another file than the site serves.
    Site.Publish(QStringLiteral("wrong"), TUpdateTestSite::Description("6.10.0.0", "", "blanker.deb",
                                                                       TUpdateTestSite::Sha256Hex("something else")));
    // The installer is served, but the description carries the hash of "something else", so the
    // hashes cannot match.
    Site.Put(QStringLiteral("wrong/downloads/blanker.deb"), kInstaller);
    // Same description with the correct hash, but no installer is put, so the download itself
    // fails.
    Site.Publish(QStringLiteral("missing"), TUpdateTestSite::Description("6.10.0.0", "", "blanker.deb",
                                                                         TUpdateTestSite::Sha256Hex(kInstaller)));
    struct Case {
        const char *folder;
        QString message;
    };
    const Case cases[] = {
        {"wrong", kFailed + QStringLiteral("\rЗавантажений файл не пройшов перевірку цілісності, його не збережено.")},
        {"missing", kFailed},
    };
    QTemporaryDir target;
    SaveAs = target.filePath(QStringLiteral("blanker.deb"));
    Answer = QMessageBox::Yes;
    for (const Case &c : cases) {
        Shown.clear();
        UseSite(QLatin1String(c.folder));
        Window.action(QStringLiteral("acCheckUpdate"))->trigger();
        WaitIdle();
        // Both cases show the question first, then the failure; only "wrong" adds the integrity
        // sentence.
        EXPECT_EQ(Texts(), (QStringList{kRecommended, c.message})) << c.folder;
        EXPECT_EQ(Shown.value(1).Icon, QMessageBox::Critical) << c.folder;
        // Neither a partial file nor a rejected file may be left in the target folder.
        EXPECT_TRUE(QDir(target.path()).isEmpty()) << c.folder;
    }
}

TEST_F(UpdateWindow, StopEndsTheDownloadAndLeavesNoFile)
{
    // 2 MiB, large enough that the download is still running when Stop is pressed.
    const QByteArray big(2 * 1024 * 1024, 'b'); // about 13 s at the slow server's pace
    Site.Publish(QStringLiteral("slow"), TUpdateTestSite::Description("6.10.0.0", "Critical", "big.deb",
                                                                      TUpdateTestSite::Sha256Hex(big)));
    Site.Put(QStringLiteral("slow/downloads/big.deb"), big);
    // Everything under "/slow/slow" comes from "slow" piece by piece; the description is small.
    UseSite(QStringLiteral("slow/slow"));
    QTemporaryDir target;
    SaveAs = target.filePath(QStringLiteral("big.deb"));
    Answer = QMessageBox::Yes;
    Window.action(QStringLiteral("acCheckUpdate"))->trigger();

    TWaitPanel *panel = Window.waitPanel();
    auto *details = panel->findChild<QLabel *>(QStringLiteral("lblDownloadDetailes"));
    auto *bar = panel->findChild<QProgressBar *>();
    // First waits for the download to start, or for it to have already ended with a second
    // message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window.updates()->isDownloadingUpdate() || Shown.size() > 1; }, kDeadlineMs));
    // Then waits for the progress bar to move, so the speed text and the bar values below are
    // real.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0 || !Window.updates()->isDownloadingUpdate(); }, kDeadlineMs));
    ASSERT_TRUE(Window.updates()->isDownloadingUpdate()) << Texts().join(u'\n').toStdString();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(details->text().startsWith(QStringLiteral("Середня швидкість "))) << details->text().toStdString();
    // The bar's range is the file size in bytes, here 2097152.
    EXPECT_EQ(bar->maximum(), big.size());
    EXPECT_LT(bar->value(), bar->maximum());
    auto *stop = panel->findChild<QPushButton *>(QStringLiteral("btnStop"));
    EXPECT_EQ(stop->text(), QStringLiteral("Зупинити"));
    stop->click();
    WaitIdle();
    ASSERT_EQ(Shown.size(), 2) << Texts().join(u'\n').toStdString();
    // Stopping is reported as a warning, not as a failure.
    EXPECT_EQ(Shown[1].Text, QStringLiteral("Завантаження зупинено"));
    EXPECT_EQ(Shown[1].Icon, QMessageBox::Warning);
    // A stopped download leaves no file behind.
    EXPECT_TRUE(QDir(target.path()).isEmpty());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(details->isVisible());
    // The stop request is cleared once the download has ended.
    EXPECT_FALSE(State.StopRequested);
}

TEST_F(UpdateWindow, AboutOpensAndCloses)
{
    // The "mirror" folder is set, and the About box is expected to show the site line for it.
    UseSite(QStringLiteral("mirror")); // an institution's own site, named in the window
    QAction *about = Window.action(QStringLiteral("acShowAbout"));
    EXPECT_TRUE(about->isEnabled());
    TAboutBox *seen = nullptr;
    QString version, title, licences, manual, settings;
    bool site = false;
    // The window is modal: it is looked at and closed from inside its own loop.
    QTimer::singleShot(0, &Window, [&] {
        seen = qobject_cast<TAboutBox *>(QApplication::activeModalWidget());
        if (!seen)
            return;
        version = seen->lblVersion->text();
        title = seen->windowTitle();
        licences = seen->lblLicences->text();
        manual = seen->lblManual->text();
        settings = seen->lblSettings->text();
        site = !seen->lblSite->isHidden();
        // Emits the link signal directly; the click must go through OpenUrlHook and end up in
        // Opened.
        seen->lblSite->linkActivated(QStringLiteral("https://127.0.0.1/"));
        seen->btnOK->click();
    });
    about->trigger();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(version, QStringLiteral("Версія 6.3.1.0"));
    EXPECT_EQ(title, QStringLiteral("Про програму"));
    for (const char *licence : {"усі права застережено", "Qt ", "GNU LGPL 3.0", "minizip", "libsodium", "ISC", "zlib",
                                "SIL Open Font License"})
        EXPECT_TRUE(licences.contains(QString::fromUtf8(licence))) << licence;
    // The first library line names the Qt version loaded at run time, from qVersion().
    EXPECT_EQ(TAboutBox::LibraryLicences().first(), QStringLiteral("Qt %1 — GNU LGPL 3.0").arg(qVersion()));
    // Where the manual and the settings lie, as they are here.
    const QString manualFile = QDir::cleanPath(QStringLiteral(BLANKER_BIN_DIR "/../manual/index.html"));
    EXPECT_TRUE(manual.contains(manualFile)) << manual.toStdString();
    EXPECT_TRUE(QFileInfo::exists(manualFile));
    // The settings line must name this test's own data folder.
    EXPECT_TRUE(settings.contains(State.Folders.UserDataDir)) << settings.toStdString();
    EXPECT_TRUE(site);
    EXPECT_FALSE(seen->isVisible());
    EXPECT_EQ(Opened, QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1/"))});
    // No contact is set: no support line, and no made-up address.
    EXPECT_TRUE(seen->lblSupport->isHidden());
    EXPECT_FALSE(seen->lblSupport->text().contains(QStringLiteral("example")));
}

// The institution's support contact, kept with the update site, is what
// About shows: an e-mail address as a link, anything else as text.
TEST(AboutBox, ShowsTheInstitutionsContactOrNone)
{
    // Three cases: an e-mail address becomes a mailto link, a phone number is plain text, and a
    // null contact hides the line.
    const struct {
        QString contact;
        bool shown, link;
    } cases[] = {
        {QStringLiteral("vidil.kadriv@univ.edu.ua"), true, true},
        {QStringLiteral("(0432) 59-81-00, внутр. 2"), true, false},
        {QString(), false, false},
    };
    for (const auto &c : cases) {
        TAboutBox box(QUrl(), SupportContact(c.contact), {}, [](const QUrl &) {});
        EXPECT_EQ(!box.lblSupport->isHidden(), c.shown) << c.contact.toStdString();
        EXPECT_EQ(box.lblSupport->text().contains(QStringLiteral("mailto:")), c.link) << c.contact.toStdString();
        if (c.shown) {
            // The contact may appear escaped for rich text or unchanged; either form is accepted.
            EXPECT_TRUE(box.lblSupport->text().contains(c.contact.toHtmlEscaped()) || box.lblSupport->text().contains(c.contact))
                << box.lblSupport->text().toStdString();
        }
    }
    // Typed in the update site's window and kept in the settings.
    QTemporaryDir dir;
    {
        TAppState state(FoldersIn(dir));
        // The third argument fills the support field with the current contact.
        TUpdateSiteDialog dialog(QString(), nullptr, QStringLiteral("старий"));
        EXPECT_EQ(dialog.edSupport->text(), QStringLiteral("старий"));
        // The padded text must come back without its surrounding spaces after saving and loading.
        dialog.edSupport->setText(QStringLiteral("  vidil.kadriv@univ.edu.ua "));
        state.Update.SupportContact = dialog.supportContact();
        // SaveSettings returns an empty string when it succeeds.
        ASSERT_EQ(TSettingsStore(state).SaveSettings(), QString());
    }
    TAppState reread(FoldersIn(dir));
    TSettingsStore(reread).LoadSettings(false);
    EXPECT_EQ(reread.Update.SupportContact, QStringLiteral("vidil.kadriv@univ.edu.ua"));
}

// The environment variable that points every window test at a closed port,
// taken away for one test and given back after it.
class WithoutEnvironmentSite {
public:
    // Saves the variable's value, then unsets it for the test.
    WithoutEnvironmentSite()
        : FSaved(qgetenv("BLANKER_UPDATE_SITE"))
    {
        qunsetenv("BLANKER_UPDATE_SITE");
    }
    // Puts the saved value back when the test ends.
    ~WithoutEnvironmentSite() { qputenv("BLANKER_UPDATE_SITE", FSaved); }

private:
    QByteArray FSaved;
};

TEST(UpdateSettings, WithoutASiteTheProgramIsUpdatedWithTheSystemUntilAnAddressIsSet)
{
    WithoutEnvironmentSite noEnvironment;
    TUpdateTestSite site;
    ASSERT_TRUE(site.error().isEmpty()) << site.error().toStdString();
    QTemporaryDir dir;
    QString address;
    {
        TAppState state(FoldersIn(dir));
        TMainF window(state);
        QStringList messages;
        AnswerWith(window, messages);
        // Only the help page is made current; the checks below are about its widgets.
        ASSERT_TRUE(ShowStarted(window));
        window.findChild<QTabWidget *>(QStringLiteral("sPageControl1"))
            ->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tshHelp")));
        auto *box = window.findChild<QCheckBox *>(QStringLiteral("cbAutoCheckUpdate"));
        auto *bySystem = window.findChild<QLabel *>(QStringLiteral("lblUpdatedBySystem"));
        ASSERT_NE(bySystem, nullptr);
        // Without the environment variable and with nothing saved, the configuration has no site.
        EXPECT_FALSE(window.updates()->updateClient()->config().HasSite());
        EXPECT_FALSE(box->isVisible()) << "no automatic check without a site";
        EXPECT_FALSE(window.findChild<QLabel *>(QStringLiteral("imgUpdateAdvice"))->isVisible());
        EXPECT_TRUE(bySystem->isVisible());
        EXPECT_TRUE(bySystem->text().contains(QStringLiteral("Версія 6.3.1.0"))) << bySystem->text().toStdString();

        messages.clear();
        window.action(QStringLiteral("acCheckUpdate"))->trigger();
        EXPECT_FALSE(window.updates()->updateClient()->isChecking());
        // A manual check without a site only states that the system updates the program; it starts
        // no request.
        EXPECT_EQ(messages, QStringList{kBySystem});
        messages.clear();
        window.updates()->UpdateTimerTimer();
        EXPECT_FALSE(window.updates()->updateClient()->isChecking()) << "the automatic check asks nobody";
        EXPECT_TRUE(messages.isEmpty());

        // The institution's mirror: first a mistyped address, then its own.
        window.action(QStringLiteral("acUpdateSite"))->trigger();
        auto *dialog = window.findChild<TUpdateSiteDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->edAddress->accessibleName(), QStringLiteral("Адреса оновлень"));
        EXPECT_FALSE(dialog->lblEnvironment->isVisibleTo(dialog));
        dialog->edAddress->setText(QStringLiteral("сервер установи"));
        // Text that is not a site address keeps OK disabled and explains why.
        EXPECT_FALSE(dialog->btnOK->isEnabled());
        EXPECT_TRUE(dialog->lblProblem->text().startsWith(QStringLiteral("«сервер установи» не є адресою сайту")))
            << dialog->lblProblem->text().toStdString();
        // Resolving the absolute path "/mirror" replaces the root's empty path, giving the test
        // site's "/mirror" folder.
        address = site.Root().resolved(QUrl(QStringLiteral("/mirror"))).toString();
        dialog->edAddress->setText(address);
        EXPECT_TRUE(dialog->btnOK->isEnabled());
        EXPECT_TRUE(dialog->lblProblem->text().isEmpty());
        dialog->btnOK->click();
        // OK stores the address in the state and reconfigures the client at once.
        EXPECT_EQ(state.Update.Site, address);
        EXPECT_EQ(window.updates()->updateClient()->config().SiteRoot, QUrl(address));
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(bySystem->isVisible());
        EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("imgUpdateAdvice"))->isVisible());

        // The mirror is asked now (with the test site's key and certificate
        // in place of the build's).
        TUpdateConfig trusting = window.updates()->updateClient()->config();
        trusting.PublicKey = site.PublicKey();
        trusting.CaCertificates = site.Config().CaCertificates;
        window.updates()->updateClient()->setConfig(trusting);
        // Same version as the running program, so the manual check answers with kLatest.
        site.Publish(QStringLiteral("mirror"), TUpdateTestSite::Description("6.3.1.0", {}, "b.deb", QByteArray(64, '0')));
        messages.clear();
        window.action(QStringLiteral("acCheckUpdate"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.updates()->updateClient()->isChecking(); }, kDeadlineMs));
        EXPECT_EQ(messages, QStringList{kLatest});
        // Closed inside the block, before the window and its state are destroyed; the settings are
        // then read back from the folder below.
        window.close();
    }
    // Kept in the settings; the environment still wins over it.
    TAppState reread(FoldersIn(dir));
    TSettingsStore(reread).LoadSettings(false);
    EXPECT_EQ(reread.Update.Site, address);
    // The saved address alone decides the default root.
    EXPECT_EQ(TUpdateConfig::Default(reread.Update.Site).SiteRoot, QUrl(address));
    // Once the variable is set, its address wins over the saved one.
    qputenv("BLANKER_UPDATE_SITE", "https://mirror.example.net/blanker");
    EXPECT_EQ(TUpdateConfig::Default(reread.Update.Site).SiteRoot,
              QUrl(QStringLiteral("https://mirror.example.net/blanker")));
    TUpdateSiteDialog dialog(reread.Update.Site);
    // The dialog shows the environment's address while the variable is set.
    EXPECT_TRUE(dialog.lblEnvironment->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.lblEnvironment->text().contains(QStringLiteral("https://mirror.example.net/blanker")));
}

TEST(UpdateSettings, CheckBoxShowsTheSavedChoiceAndTheChoiceIsSaved)
{
    QTemporaryDir dir;
    {
        TAppState saved(FoldersIn(dir));
        // The choice is saved as off before any window exists.
        saved.Update.AutoCheckUpdate = false;
        TSettingsStore store(saved);
        ASSERT_EQ(store.SaveSettings(), QString());
    }
    TAppState state(FoldersIn(dir));
    {
        TMainF window(state);
        QStringList messages;
        AnswerWith(window, messages);
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isStarted(); }, kDeadlineMs));
        auto *box = window.findChild<QCheckBox *>(QStringLiteral("cbAutoCheckUpdate"));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        // Ticking the box is the only change; closing the window must leave it in the settings.
        box->setChecked(true);
        window.close();
    }
    TAppState reread(FoldersIn(dir));
    // Preset to false, so a true can only come from the loaded settings.
    reread.Update.AutoCheckUpdate = false;
    TSettingsStore(reread).LoadSettings(false);
    EXPECT_TRUE(reread.Update.AutoCheckUpdate);
}
