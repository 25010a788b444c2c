#pragma once
// Talks to the update site, asynchronously: the window stays live and learns
// the outcome from a signal, which always comes, at the latest when a request
// has been silent for the configured timeout, when the whole check passes
// its deadline, or when a download's average speed falls below the minimum.
//
// CheckUpdate fetches the description and its signature, verifies the
// signature with the configured key and only then keeps the description as
// "last_versions.ini" in the user folder (written atomically) and decides.
//
// DownloadToFile keeps the whole transfer in memory; only a complete transfer
// whose SHA-256 matches the description is written, atomically, to the chosen
// file. A stopped, failed or mismatching download writes nothing, so whatever
// lay at that place before stays as it was.

#include "update/update_description.h"
#include "update/update_site.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

class QTimer;

namespace blanker {

struct TDownloadResult {
    enum TStatus { Done, Stopped, Failed, IntegrityFailed, WriteFailed };
    TStatus Status = Failed;
    QString Error; // the reason of a failed write, in Ukrainian; for others a diagnostic
    bool LimitHit = false; // ended by a time or speed limit: Error names it, in Ukrainian
};

class TUpdateClient : public QObject {
    Q_OBJECT
public:
    // Installers are far smaller; a larger answer is refused rather than held in memory.
    static constexpr qint64 MaxInstallerBytes = 512LL * 1024 * 1024;
    static constexpr qint64 MaxDescriptionBytes = 64 * 1024;

    TUpdateClient(const TUpdateConfig &config, const QString &userDataDir, QObject *parent = nullptr);
    ~TUpdateClient() override;

    const TUpdateConfig &config() const { return FConfig; }
    void setConfig(const TUpdateConfig &config) { FConfig = config; }
    // Where the verified description is kept.
    QString DescriptionFileName() const;

    // Starts a check; false (and no signal) when one runs already.
    bool CheckUpdate(const QString &currentVersion);
    bool isChecking() const { return FChecking; }

    // Starts downloading `url` into `fileName`; false when a download runs.
    bool DownloadToFile(const QUrl &url, const QByteArray &sha256, const QString &fileName);
    bool isDownloading() const { return FDownloadReply != nullptr; }
    // Ends the running download; downloadFinished reports Stopped.
    void StopDownload();

Q_SIGNALS:
    void checkFinished(const blanker::TUpdateCheckResult &result);
    // `total` is -1 while the size is not known.
    void downloadStarted(qint64 total);
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished(const blanker::TDownloadResult &result);

private:
    QNetworkReply *Get(const QUrl &url, qint64 limit);
    void DescriptionFetched();
    void SignatureFetched();
    void FinishCheck(TUpdateCheckResult result);
    void DownloadReadyRead();
    void DownloadDone();
    void Watch(QNetworkReply *reply);

    TUpdateConfig FConfig;
    QString FUserDataDir;
    QNetworkAccessManager *FNetwork;
    QString FCurrentVersion;
    bool FChecking = false;
    QPointer<QNetworkReply> FCheckReply;
    QTimer *FCheckDeadline = nullptr;
    QByteArray FDescription;

    QPointer<QNetworkReply> FDownloadReply;
    QByteArray FData;
    QByteArray FExpectedSha256;
    QString FTargetFile;
    bool FStopped = false;
};

} // namespace blanker
