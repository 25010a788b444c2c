#pragma once
// The "Допомога" tab: help, About, and updates. The check and the download
// run in the background (TUpdateClient); the window stays live and reacts
// when they end. The automatic check runs 5 s after every return to the
// window from another program, when "Перевіряти автоматично" is on, and
// speaks only when there is something to download.

#include "update/download_meter.h"
#include "window/window_services.h"

#include <QElapsedTimer>
#include <QUrl>

class QCheckBox;
class QLabel;
class QTimer;

namespace blanker {

class TAboutBox;
class THelp;
class TRibbonPage;
class TUpdateClient;
struct TDownloadResult;
struct TUpdateCheckResult;

// What to do with a new version downloaded into `file`: a Debian package is
// installed with apt, anything else is opened.
QString DownloadedText(const QString &file);

class TUpdateCommands : public TWindowPart {
    Q_OBJECT
public:
    explicit TUpdateCommands(TWindowServices &services);

    TRibbonPage *createPage();
    // The automatic check's box from the state (after loading the settings).
    void ShowUpdateOptions();

    void CheckForUpdates(bool silent);
    void acCheckUpdateExecute();
    // The installer at `url` into `fileName`, with the wait panel; only a whole
    // file whose SHA-256 is `sha256` is written.
    void DownloadUpdate(const QUrl &url, const QByteArray &sha256, const QString &fileName);
    bool isDownloadingUpdate() const { return FDownloading; }
    // The window became active, at start or back from another program:
    // the automatic check is due in 5 s.
    void FormActivate();
    void UpdateTimerTimer();
    void acHelpExecute();
    // "Адреса оновлень...": the institution's own update site.
    void acUpdateSiteExecute();
    // The manual: F1, the "?" buttons and "Довідка...".
    THelp *help() const { return FHelp; }
    void btnShowAboutClick();
    // Opens an address in the default browser or mail program; says so when it cannot.
    void OpenUrl(const QUrl &url);
    TUpdateClient *updateClient() const { return FUpdateClient; }
    QTimer *updateTimer() const { return UpdateTimer; }
    // Tests see the address instead of a browser starting; true means opened.
    std::function<bool(const QUrl &)> OpenUrlHook;

private:
    void createUpdateGroup(TRibbonPage *page);
    // The automatic check and its advice with a site; without one, that the
    // program is updated with the system.
    void ShowUpdateSite();
    void UpdateCheckFinished(const TUpdateCheckResult &result);
    void DownloadWorkBegin(qint64 total);
    void DownloadWork(qint64 received, qint64 total);
    void DownloadFinished(const TDownloadResult &result);
    void btnStopClick();

    TUpdateClient *FUpdateClient = nullptr;
    QTimer *UpdateTimer = nullptr;
    QCheckBox *cbAutoCheckUpdate = nullptr;
    QLabel *imgUpdateAdvice = nullptr;
    QLabel *lblUpdatedBySystem = nullptr;
    THelp *FHelp = nullptr;
    TAboutBox *AboutBox = nullptr;
    bool FSilentCheck = false;
    bool FDownloading = false;
    QString FDownloadFile;
    QElapsedTimer FDownloadClock;
    TDownloadMeter FDownloadMeter;
};

} // namespace blanker
