/*
 * Puts the help and update commands on the ribbon's help tab: context help, About, a manual or
 * automatic check for a new version, the update-site setting and the download that follows a
 * check. A check goes through TUpdateClient, whose checkFinished signal leads to a question and,
 * on consent, a download. The downloadStarted, downloadProgress and downloadFinished signals drive
 * the wait panel and the download meter. FSilentCheck and FDownloading carry state between these
 * signals: only one check or download runs at a time, and a silent (automatic) check shows a
 * message only when an update exists.
 */
#include "update/ui/update_commands.h"

#include "help/ui/help_window.h"
#include "settings/folders.h"
#include "update/ui/about_box.h"
#include "update/installer_launch.h"
#include "update/ui/update_site_dialog.h"
#include "update/update_client.h"
#include "version.h"
#include "window/icons.h"
#include "window/ribbon.h"
#include "window/wait_panel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace blanker {

// Builds the message shown after a download when no installer can be started. A file not ending in
// ".deb" is simply to be opened by the user. A .deb gets an apt command line instead.
QString DownloadedText(const QString &file)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (!file.endsWith(QLatin1String(".deb"), Qt::CaseInsensitive))
        return QStringLiteral("Нову версію програми завантажено у %1.\n\nЗакрийте Бланкер і відкрийте цей файл, щоб "
                              "установити нову версію.")
            .arg(shown);
    // apt takes a package file by its path (one with a "/" in it).
    QString path = QFileInfo(file).absoluteFilePath();
    // An absolute path with a space or apostrophe is wrapped in double quotes so the shell passes
    // it as one argument. For example, /home/u/My files/b.deb becomes "/home/u/My files/b.deb".
    if (path.contains(u' ') || path.contains(u'\''))
        path = u'"' + path + u'"';
    return QStringLiteral("Нову версію програми завантажено у %1.\n\nЩоб установити її, закрийте Бланкер і виконайте в "
                          "терміналі:\nsudo apt install %2\n(або відкрийте файл у програмі встановлення пакетів), "
                          "а потім запустіть Бланкер знову.")
        .arg(shown, path);
}

TUpdateCommands::TUpdateCommands(TWindowServices &services)
    : TWindowPart(services)
{
    // The actions are made before any lookup by name, since action(...) later in the constructor
    // and in createPage finds them by these object names.
    FWindow.makeAction(QStringLiteral("acHelp"), QStringLiteral("Довідка..."),
                       QStringLiteral("<b>Довідка (F1)</b><p>Посібник користувача, відкритий на розділі<br>про те, з чим "
                                      "ви зараз працюєте"),
                       QKeySequence(QStringLiteral("F1")), QStringLiteral("help-contents"));
    FWindow.makeAction(QStringLiteral("acCheckUpdate"), QStringLiteral("Перевірити доступні оновлення зараз..."),
                       QStringLiteral("<b>Перевірити, чи є нова версія</b><p>На сайті оновлень вашої установи "
                                      "(потрібне з’єднання з мережею)"),
                       {}, QStringLiteral("system-software-update"));
    FWindow.makeAction(QStringLiteral("acUpdateSite"), QStringLiteral("Адреса оновлень..."),
                       QStringLiteral("<b>Адреса оновлень</b><p>Сайт, на якому ваша установа розміщує<br>оновлення "
                                      "програми"))
        ->setIconText(QStringLiteral("Адреса\nоновлень..."));
    FWindow.makeAction(QStringLiteral("acShowAbout"), QStringLiteral("Про програму..."), QStringLiteral("Про програму..."),
                       {}, QStringLiteral("help-about"));
    // The client's configuration comes from the stored site. An empty site makes HasSite() false,
    // which hides the automatic-check box and turns the check into a message.
    FUpdateClient = new TUpdateClient(TUpdateConfig::Default(FState.Update.Site), FState.Folders.UserDataDir, this);
    connect(FUpdateClient, &TUpdateClient::checkFinished, this, &TUpdateCommands::UpdateCheckFinished);
    connect(FUpdateClient, &TUpdateClient::downloadStarted, this, &TUpdateCommands::DownloadWorkBegin);
    connect(FUpdateClient, &TUpdateClient::downloadProgress, this, &TUpdateCommands::DownloadWork);
    connect(FUpdateClient, &TUpdateClient::downloadFinished, this, &TUpdateCommands::DownloadFinished);

    UpdateTimer = new QTimer(this);
    UpdateTimer->setObjectName(QStringLiteral("UpdateTimer"));
    UpdateTimer->setSingleShot(true);
    // A single-shot 5-second delay that FormActivate restarts on every activation, so quick
    // switches in and out of the window lead to at most one automatic check.
    UpdateTimer->setInterval(5000);
    connect(UpdateTimer, &QTimer::timeout, this, &TUpdateCommands::UpdateTimerTimer);
    connect(FWindow.waitPanel(), &TWaitPanel::stopClicked, this, &TUpdateCommands::btnStopClick);

    connect(action(QStringLiteral("acCheckUpdate")), &QAction::triggered, this, &TUpdateCommands::acCheckUpdateExecute);
    FHelp = new THelp(window(), [this] { return FWindow.CurrentTabName(); });
    // Help links go through the same OpenUrlHook as the About box's links when it is set, and
    // otherwise through the desktop services.
    FHelp->OpenUrlHook = [this](const QUrl &url) { return OpenUrlHook ? OpenUrlHook(url) : QDesktopServices::openUrl(url); };
    connect(action(QStringLiteral("acHelp")), &QAction::triggered, this, &TUpdateCommands::acHelpExecute);
    connect(action(QStringLiteral("acShowAbout")), &QAction::triggered, this, &TUpdateCommands::btnShowAboutClick);
    action(QStringLiteral("acCheckUpdate"))->setIconText(QStringLiteral("Перевірити\nзараз..."));
    connect(action(QStringLiteral("acUpdateSite")), &QAction::triggered, this, &TUpdateCommands::acUpdateSiteExecute);
}

void TUpdateCommands::acUpdateSiteExecute()
{
    // The dialog is opened with open(), not exec(), and deletes itself on close. Only on
    // acceptance are the site and contact stored, the client's configuration rebuilt from the new
    // site and the ribbon's update controls refreshed.
    auto *dialog = new TUpdateSiteDialog(FState.Update.Site, window(), FState.Update.SupportContact);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        FState.Update.Site = dialog->address();
        FState.Update.SupportContact = dialog->supportContact();
        FUpdateClient->setConfig(TUpdateConfig::Default(FState.Update.Site));
        ShowUpdateSite();
    });
    dialog->open();
}

void TUpdateCommands::ShowUpdateSite()
{
    // Needs the widgets from createUpdateGroup, which calls this at its end. Without a site, the
    // automatic-check box and the advice icon give way to the "updated with the system" label, and
    // a pending automatic check is cancelled.
    const bool site = FUpdateClient->config().HasSite();
    cbAutoCheckUpdate->setVisible(site);
    // The advice to look for a new version before printing is for a site.
    imgUpdateAdvice->setVisible(site);
    lblUpdatedBySystem->setVisible(!site);
    if (!site)
        UpdateTimer->stop();
}

TRibbonPage *TUpdateCommands::createPage()
{
    // The page's name "tshHelp" is the one UpdateCheckFinished switches to when an update is
    // found.
    auto *help = new TRibbonPage(QStringLiteral("tshHelp"));
    help->addGroup(QStringLiteral("Допомога"));
    help->addButton(action(QStringLiteral("acHelp")));
    help->addButton(action(QStringLiteral("acShowAbout")));
    createUpdateGroup(help);
    help->finish();
    return help;
}

void TUpdateCommands::ShowUpdateOptions()
{
    // Brings the box back in line with the stored setting, e.g. after the settings are loaded
    // again. The toggled handler below then writes only actual changes back.
    cbAutoCheckUpdate->setChecked(FState.Update.AutoCheckUpdate);
}

void TUpdateCommands::createUpdateGroup(TRibbonPage *page)
{
    page->addGroup(QStringLiteral("Доступні оновлення"));
    const QString advice = QStringLiteral(
        "Щоб додатки заповнювалися правильно,<br><u>напередодні</u> друку <b>обов’язково "
        "перевірте, чи є нова версія</b> програми,<br>і за потреби <b>оновіть</b> її.");
    auto *icon = imgUpdateAdvice = new QLabel;
    icon->setObjectName(QStringLiteral("imgUpdateAdvice"));
    icon->setPixmap(CommandIcon(QStringLiteral("dialog-information"), QStringLiteral("!"), QColor(0xc8, 0x6a, 0x1e))
                        .pixmap(32, 32));
    icon->setToolTip(advice);
    icon->setAccessibleDescription(advice);
    icon->setAlignment(Qt::AlignTop);
    page->addWidget(icon);
    cbAutoCheckUpdate = new QCheckBox(QStringLiteral("Перевіряти\nавтоматично"));
    cbAutoCheckUpdate->setObjectName(QStringLiteral("cbAutoCheckUpdate"));
    cbAutoCheckUpdate->setAccessibleName(QStringLiteral("Перевіряти автоматично"));
    cbAutoCheckUpdate->setToolTip(QStringLiteral("Перевіряти, чи є нова версія на сайті оновлень установи, <b>щоразу, "
                                                 "коли ви повертаєтеся до програми (рекомендовано)</b><p>(потрібне "
                                                 "з’єднання з мережею)"));
    cbAutoCheckUpdate->setChecked(FState.Update.AutoCheckUpdate);
    // The box writes straight into the shared state, with no separate apply step.
    connect(cbAutoCheckUpdate, &QCheckBox::toggled, this, [this](bool on) { FState.Update.AutoCheckUpdate = on; });
    page->addWidget(cbAutoCheckUpdate);
    // Without a site, in the check box's place: how the program is updated.
    lblUpdatedBySystem = new QLabel(QStringLiteral("Оновлюється\nразом із системою\nВерсія " BLANKER_VERSION_FULL));
    lblUpdatedBySystem->setObjectName(QStringLiteral("lblUpdatedBySystem"));
    lblUpdatedBySystem->setToolTip(UpdatedWithSystemText(QStringLiteral(BLANKER_VERSION_FULL)));
    // The accessible name is the label's text with its line breaks turned into spaces, so it is
    // read as one phrase.
    lblUpdatedBySystem->setAccessibleName(lblUpdatedBySystem->text().replace(u'\n', u' '));
    page->addWidget(lblUpdatedBySystem);
    page->addButton(action(QStringLiteral("acCheckUpdate")));
    page->addButton(action(QStringLiteral("acUpdateSite")));
    ShowUpdateSite();
}

void TUpdateCommands::FormActivate()
{
    UpdateTimer->start();
}

void TUpdateCommands::UpdateTimerTimer()
{
    UpdateTimer->stop();
    // Not over a long operation or a dialog: the next activation tries again.
    if (!FWindow.IsStarted() || !FState.Update.AutoCheckUpdate || !FUpdateClient->config().HasSite()
        || FWindow.waitPanel()->isVisible() || QApplication::activeModalWidget())
        return;
    // An automatic check is silent: it shows a message only when an update is found.
    CheckForUpdates(true);
}

void TUpdateCommands::acCheckUpdateExecute()
{
    // Without a site there is nothing to ask, so a manual check only explains how the program is
    // updated.
    if (!FUpdateClient->config().HasSite()) {
        Ask(QMessageBox::Information, UpdatedWithSystemText(QStringLiteral(BLANKER_VERSION_FULL)), QMessageBox::Ok);
        return;
    }
    CheckForUpdates(false);
}

void TUpdateCommands::CheckForUpdates(bool silent)
{
    // A second request is dropped while a check or download runs. This also keeps FSilentCheck
    // unchanged until its own result arrives.
    if (FUpdateClient->isChecking() || FDownloading)
        return;
    FSilentCheck = silent;
    action(QStringLiteral("acCheckUpdate"))->setEnabled(false);
    if (!silent)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    FUpdateClient->CheckUpdate(QStringLiteral(BLANKER_VERSION_FULL));
}

void TUpdateCommands::UpdateCheckFinished(const TUpdateCheckResult &result)
{
    const bool silent = FSilentCheck;
    if (!silent)
        QApplication::restoreOverrideCursor();
    action(QStringLiteral("acCheckUpdate"))->setEnabled(true);
    // NoUpdate and Failed are reported only for a manual check. An available update is always
    // offered, even after an automatic check.
    if (result.Status == TCheckStatus::NoUpdate) {
        if (!silent)
            Ask(QMessageBox::Information, QStringLiteral("У вас найновіша версія програми."),
                QMessageBox::Ok);
        return;
    }
    if (result.Status == TCheckStatus::Failed) {
        if (!silent)
            Ask(QMessageBox::Critical, CannotCheckText(result.Error), QMessageBox::Ok);
        return;
    }
    // Switches to the help tab, so the update group is in view behind the question.
    FWindow.ShowTab(QStringLiteral("tshHelp"));
    const QString question = result.Critical()
        ? QStringLiteral("Є доступні ВАЖЛИВІ оновлення програми!\rДля коректного заповнення додатків ВКРАЙ НЕОБХІДНО "
                         "оновити версію!\r\rЗавантажити?")
        : QStringLiteral("Є доступні оновлення програми! Рекомендується оновити версію!\r\rЗавантажити?");
    if (Ask(QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The user chooses where the download goes, starting from the setup file's own name.
    // Cancelling gives an empty name and ends here without a download.
    const QString file = FWindow.ChooseFile(true, QStringLiteral("Всі файли (*)"), {}, result.SetupFileName);
    if (file.isEmpty())
        return;
    // The download address is built from the configured site and the setup file's name. The
    // expected SHA-256 goes with it so the client can verify the file.
    DownloadUpdate(FUpdateClient->config().DownloadUrl(result.SetupFileName), result.Sha256, file);
}

void TUpdateCommands::DownloadUpdate(const QUrl &url, const QByteArray &sha256, const QString &fileName)
{
    // Nothing changes unless the client accepts the download. Otherwise no wait panel is shown and
    // the check action stays enabled.
    if (FDownloading || !FUpdateClient->DownloadToFile(url, sha256, fileName))
        return;
    FDownloading = true;
    FState.StopRequested = false;
    // The target is remembered because DownloadFinished names it in its messages and hands it to
    // the installer.
    FDownloadFile = fileName;
    action(QStringLiteral("acCheckUpdate"))->setEnabled(false);
    ShowWait(true, QStringLiteral("Завантаження оновлення..."));
    // The total stays unknown (-1) until downloadStarted supplies it through DownloadWorkBegin.
    FDownloadMeter.Begin(-1);
    FWindow.waitPanel()->setDetails(QString());
    FWindow.waitPanel()->showDetails(true);
}

void TUpdateCommands::DownloadWorkBegin(qint64 total)
{
    FDownloadMeter.Begin(total);
    // The clock starts when the transfer starts, not when the download was requested, so the speed
    // ignores the time spent connecting.
    FDownloadClock.start();
    FWindow.waitPanel()->setProgress(0, total);
}

void TUpdateCommands::DownloadWork(qint64 received, qint64 total)
{
    // Progress arriving after DownloadFinished has reset FDownloading is ignored.
    if (!FDownloading)
        return;
    // Starts the clock here if progress comes without a preceding downloadStarted. Example: 1500
    // ms elapsed is passed to the meter as 1.5 s.
    if (!FDownloadClock.isValid())
        FDownloadClock.start();
    FDownloadMeter.Step(received, double(FDownloadClock.elapsed()) / 1000.0);
    FWindow.waitPanel()->setDetails(FDownloadMeter.DetailText());
    FWindow.waitPanel()->setProgress(received, total);
}

void TUpdateCommands::DownloadFinished(const TDownloadResult &result)
{
    // All download state is reset before any message box appears, so the check action and the
    // window are usable again whatever the outcome.
    FWindow.waitPanel()->showDetails(false);
    ShowWait(false, QString());
    FDownloading = false;
    FState.StopRequested = false;
    FDownloadMeter.End();
    FDownloadClock.invalidate();
    action(QStringLiteral("acCheckUpdate"))->setEnabled(true);
    const QString failed = QStringLiteral("Не вдалося завантажити нову версію програми");
    switch (result.Status) {
    case TDownloadResult::Done:
        // Where an installer can be started, the user may run it now. Elsewhere the message
        // explains how to install the file by hand.
        if (CanStartInstaller()) {
            // The file is the one the signed description names (its SHA-256
            // matched): safe to start. The window closes as at any exit, so
            // unsaved changes are asked about, and the installer can replace
            // the program's files.
            if (Ask(QMessageBox::Question,
                    QStringLiteral("Нову версію програми завантажено у %1.\r\rЗапустити інсталятор зараз? Програму "
                                   "буде закрито.")
                        .arg(QDir::toNativeSeparators(FDownloadFile)),
                    QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes)
                break;
            QString error;
            // The windows are closed only once the installer has started. On failure the program
            // stays open and shows the system's reason.
            if (StartInstaller(FDownloadFile, &error))
                QApplication::closeAllWindows();
            else
                Ask(QMessageBox::Critical,
                    QStringLiteral("Не вдалося запустити інсталятор %1.\rЗапустіть його самостійно.\r\rДокладніше: %2")
                        .arg(QDir::toNativeSeparators(FDownloadFile), error),
                    QMessageBox::Ok);
            break;
        }
        Ask(QMessageBox::Information, DownloadedText(FDownloadFile), QMessageBox::Ok);
        break;
    case TDownloadResult::Stopped:
        Ask(QMessageBox::Warning, QStringLiteral("Завантаження зупинено"), QMessageBox::Ok);
        break;
    case TDownloadResult::IntegrityFailed:
        Ask(QMessageBox::Critical,
            failed + QStringLiteral("\rЗавантажений файл не пройшов перевірку цілісності, його не збережено."),
            QMessageBox::Ok);
        break;
    case TDownloadResult::WriteFailed:
        Ask(QMessageBox::Critical, failed + QLatin1Char('\r') + result.Error, QMessageBox::Ok);
        break;
    case TDownloadResult::Failed:
        // The client's error text is added only when LimitHit is set; otherwise the generic
        // message stands alone.
        Ask(QMessageBox::Critical, failed + (result.LimitHit ? QLatin1Char('\r') + result.Error : QString()),
            QMessageBox::Ok);
        break;
    }
}

void TUpdateCommands::btnStopClick()
{
    // Only forwarded while downloading. The outcome arrives later through downloadFinished with
    // the Stopped status.
    if (FDownloading)
        FUpdateClient->StopDownload();
}

void TUpdateCommands::acHelpExecute()
{
    FHelp->ShowContext();
}

void TUpdateCommands::OpenUrl(const QUrl &url)
{
    // An invalid URL counts as not opened and is never passed on. The hook, when set, replaces the
    // desktop services.
    const bool opened = url.isValid() && (OpenUrlHook ? OpenUrlHook(url) : QDesktopServices::openUrl(url));
    if (!opened)
        Ask(QMessageBox::Critical, QStringLiteral("Не вдалося відкрити адресу: на цьому комп’ютері не налаштовано програми, яка відкриває посилання (браузера)."), QMessageBox::Ok);
}

void TUpdateCommands::btnShowAboutClick()
{
    // Made anew each time: the update site may have changed since.
    delete AboutBox;
    // The box gets the site root from the client's current configuration, the manual's index under
    // the application's folder and the user data folder. exec() then shows it modally until it is
    // closed.
    AboutBox = new TAboutBox(FUpdateClient->config().SiteRoot, SupportContact(FState.Update.SupportContact),
                             {ManualIndexFile(QCoreApplication::applicationDirPath()), FState.Folders.UserDataDir},
                             [this](const QUrl &url) { OpenUrl(url); }, window());
    AboutBox->exec();
}

} // namespace blanker
