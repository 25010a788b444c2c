/*
 * Runs the network side of updates. Every request goes through Get, which sets the user agent,
 * forbids cached answers, adds any configured CA certificates, caps the size and attaches Watch's
 * silence timer. A check chains two requests on FCheckReply, the description and then its
 * signature; after verification, FinishCheck clears the state and emits checkFinished. A download
 * gathers bytes in FData through readyRead under a speed watch. DownloadDone then decides, in
 * order: stopped, network or limit error, hash mismatch, write failure, done. Reasons for an abort
 * travel as dynamic properties on the reply, and ReplyError turns them into Ukrainian text.
 */
#include "update/update_client.h"

#include "text/text_encoding.h"
#include "version.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>

namespace blanker {

namespace {
// Names of dynamic properties set on a reply: an inactivity abort, an oversize abort, the byte
// limit given to Get, and the message of the deadline or speed limit that ended it.
const char *const kTimedOut = "blankerTimedOut";
const char *const kTooLarge = "blankerTooLarge";
const char *const kLimit = "blankerLimit";
const char *const kDeadline = "blankerDeadline"; // the limit that ended it, in words

// Whether a time or speed limit ended the reply (rather than the site).
QString kNoAnswer()
{
    // The text used both for our own inactivity abort and for network errors where the site
    // connected but gave no answer.
    return QStringLiteral("сервер оновлень не відповідає");
}

// Covers only the time and speed limits; an oversize abort is not counted.
bool LimitHit(QNetworkReply *reply)
{
    return !reply->property(kDeadline).toString().isEmpty() || reply->property(kTimedOut).toBool();
}

// Our own recorded reasons are checked first. After abort() the error code is
// OperationCanceledError, which alone would only yield the generic no-answer text.
QString ReplyError(QNetworkReply *reply)
{
    if (!reply->property(kDeadline).toString().isEmpty())
        return reply->property(kDeadline).toString();
    if (reply->property(kTimedOut).toBool())
        return kNoAnswer();
    if (reply->property(kTooLarge).toBool())
        return QStringLiteral("відповідь сайту завелика");
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("немає з’єднання із сайтом оновлень: цей комп’ютер не під’єднано до мережі, або "
                              "сайт вимкнено чи його адресу записано з помилкою");
    case QNetworkReply::RemoteHostClosedError: // let in, then left without a word
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return kNoAnswer();
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("не вдалося встановити захищене з’єднання із сайтом");
    case QNetworkReply::ContentNotFoundError:
        return QStringLiteral("сайт оновлень відповідає, але на ньому немає опису нової версії (файлу "
                              "last_versions.ini); можливо, адресу оновлень записано з помилкою");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("проксі-сервер не пропускає з’єднання");
    default:
        // Any other code is reported as the number of the QNetworkReply error value.
        return QStringLiteral("сайт оновлень відповів помилкою (код %1)").arg(int(reply->error()));
    }
}
} // namespace

TUpdateClient::TUpdateClient(const TUpdateConfig &config, const QString &userDataDir, QObject *parent)
    : QObject(parent)
    , FConfig(config)
    , FUserDataDir(userDataDir)
    , FNetwork(new QNetworkAccessManager(this))
{
}

// Each reply is disconnected before it is aborted, so the abort cannot reach DescriptionFetched or
// DownloadDone and emit a signal from an object being destroyed.
TUpdateClient::~TUpdateClient()
{
    // Nothing is reported once the owner is gone; a download in flight is dropped unwritten.
    for (QNetworkReply *reply : {FCheckReply.data(), FDownloadReply.data()}) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
}

QString TUpdateClient::DescriptionFileName() const
{
    // The folder is joined without a separator, so FUserDataDir must already end with one.
    return FUserDataDir + QStringLiteral("last_versions.ini");
}

QNetworkReply *TUpdateClient::Get(const QUrl &url, qint64 limit)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral(BLANKER_LATIN_NAME "/" BLANKER_VERSION_FULL));
    // The answer is always fetched from the network, so a check never sees a stale description
    // from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // When the configuration lists CA certificates, they replace the default set for this request
    // only; otherwise the system defaults apply.
    if (!FConfig.CaCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(FConfig.CaCertificates);
        request.setSslConfiguration(ssl);
    }
    QNetworkReply *reply = FNetwork->get(request);
    // The limit is stored on the reply so that Body can read at most that many bytes when the
    // reply finishes.
    reply->setProperty(kLimit, limit);
    // An answer larger than anything the site publishes is cut off rather
    // than held in memory.
    const auto refuse = [reply] {
        reply->setProperty(kTooLarge, true);
        reply->abort();
    };
    // Two guards: a declared Content-Length above the limit is refused as soon as headers arrive,
    // and the received count catches bodies with no length or a false one. Both connections use
    // the reply as context, so they end with it.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            refuse();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [limit, refuse](qint64 received, qint64) {
        if (received > limit)
            refuse();
    });
    Watch(reply);
    return reply;
}

void TUpdateClient::Watch(QNetworkReply *reply)
{
    // A request that stays silent for the timeout is ended; any sign of life
    // (connection, headers, data) starts the count again, so a slow but
    // steady download is not cut off.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(FConfig.TimeoutMs);
    connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kTimedOut, true);
        reply->abort();
    });
    // Every sign of activity restarts the single-shot timer from the full TimeoutMs.
    const auto alive = [timer] { timer->start(); };
    connect(reply, &QNetworkReply::metaDataChanged, timer, alive);
    connect(reply, &QNetworkReply::downloadProgress, timer, alive);
    connect(reply, &QNetworkReply::encrypted, timer, alive);
    // Stopped on finish, so a finished reply is never marked as timed out afterwards.
    connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
}

bool TUpdateClient::CheckUpdate(const QString &currentVersion)
{
    // Only one check runs at a time.
    if (FChecking)
        return false;
    FChecking = true;
    FCurrentVersion = currentVersion;
    // Clearing the description ensures a signature can only ever be checked against a description
    // fetched by this same check.
    FDescription.clear();
    const QUrl url = FConfig.DescriptionUrl();
    // With no usable address, the answer is still delivered through checkFinished from the event
    // loop, just like a network failure. HasSite chooses between "address is wrong" and "no
    // address set".
    if (!url.isValid()) {
        // Still answered through the signal, after the caller has returned.
        QTimer::singleShot(0, this, [this] {
            TUpdateCheckResult r;
            r.Error = FConfig.HasSite() ? QStringLiteral("адресу сайту оновлень задано неправильно")
                                        : QStringLiteral("адресу сайту оновлень не задано");
            FinishCheck(r);
        });
        return true;
    }
    FCheckReply = Get(url, MaxDescriptionBytes);
    connect(FCheckReply, &QNetworkReply::finished, this, &TUpdateClient::DescriptionFetched);
    // One deadline for the whole check, however the site drips its answers.
    if (!FCheckDeadline) {
        FCheckDeadline = new QTimer(this);
        FCheckDeadline->setSingleShot(true);
        connect(FCheckDeadline, &QTimer::timeout, this, [this] {
            // The check may already have finished, leaving the pointer empty.
            if (!FCheckReply)
                return;
            // The limit is shown in seconds, so a CheckDeadlineMs of 12500 reads "12.5" and 15000
            // reads "15".
            FCheckReply->setProperty(kDeadline, QStringLiteral("перевірка не вклалася в %1 с: сайт відповідає надто "
                                                               "повільно")
                                                    .arg(QString::number(FConfig.CheckDeadlineMs / 1000.0)));
            FCheckReply->abort();
        });
    }
    FCheckDeadline->start(FConfig.CheckDeadlineMs);
    return true;
}

namespace {
// The whole body of a finished reply within its limit, or an error text.
std::optional<QByteArray> Body(QNetworkReply *reply, QString *error)
{
    // A failed reply yields its error text through ReplyError and no body.
    if (reply->error() != QNetworkReply::NoError) {
        *error = ReplyError(reply);
        return std::nullopt;
    }
    const qint64 limit = reply->property(kLimit).toLongLong();
    // Reading one byte past the limit detects overflow without holding more. With a limit of 1024,
    // receiving 1025 bytes means the body was too large.
    QByteArray bytes = reply->read(limit + 1);
    if (bytes.size() > limit) {
        *error = QStringLiteral("відповідь сайту завелика");
        return std::nullopt;
    }
    return bytes;
}
} // namespace

void TUpdateClient::DescriptionFetched()
{
    QNetworkReply *reply = FCheckReply;
    // deleteLater, because this runs inside the reply's own finished signal; the pointer stays
    // usable until control returns to the event loop.
    reply->deleteLater();
    TUpdateCheckResult failed;
    const auto body = Body(reply, &failed.Error);
    if (!body) {
        failed.LimitHit = LimitHit(reply);
        FinishCheck(failed);
        return;
    }
    FDescription = *body;
    // A signature larger than 1024 bytes is refused outright. Reassigning FCheckReply lets the
    // deadline timer abort this second request as well.
    FCheckReply = Get(FConfig.SignatureUrl(), 1024);
    connect(FCheckReply, &QNetworkReply::finished, this, &TUpdateClient::SignatureFetched);
}

void TUpdateClient::SignatureFetched()
{
    QNetworkReply *reply = FCheckReply;
    reply->deleteLater();
    TUpdateCheckResult failed;
    const auto signature = Body(reply, &failed.Error);
    // A missing signature gets its own text, because ReplyError's not-found text speaks about the
    // description file.
    if (!signature && reply->error() == QNetworkReply::ContentNotFoundError)
        failed.Error = QStringLiteral("на сайті оновлень немає підпису опису нової версії, тому описові не можна "
                                      "довіряти");
    if (!signature) {
        failed.LimitHit = LimitHit(reply);
        FinishCheck(failed);
        return;
    }
    // The signature is checked over exactly the bytes received; nothing is saved or evaluated
    // before it matches.
    if (!VerifyDescriptionSignature(FDescription, *signature, FConfig.PublicKey)) {
        failed.Error = QStringLiteral("підпис опису нової версії не збігається: файл, можливо, підмінено, тому "
                                      "йому не можна довіряти");
        FinishCheck(failed);
        return;
    }
    // Kept for the user to look at; a copy that cannot be written does not
    // change the answer.
    WriteFileAtomically(DescriptionFileName(), FDescription);
    // The answer comes from the verified bytes kept in FDescription, not from the file just
    // written.
    FinishCheck(EvaluateDescription(ParseUpdateDescription(FDescription), FCurrentVersion));
}

void TUpdateClient::FinishCheck(TUpdateCheckResult result)
{
    // Stopping the deadline first keeps it from aborting the next check's reply.
    if (FCheckDeadline)
        FCheckDeadline->stop();
    FCheckReply = nullptr;
    // State is cleared before the signal, so a slot receiving checkFinished can start a new check
    // at once.
    FChecking = false;
    FDescription.clear();
    Q_EMIT checkFinished(result);
}

bool TUpdateClient::DownloadToFile(const QUrl &url, const QByteArray &sha256, const QString &fileName)
{
    // Only one download at a time; a second call changes nothing.
    if (FDownloadReply)
        return false;
    FData.clear();
    FExpectedSha256 = sha256;
    FTargetFile = fileName;
    FStopped = false;
    FDownloadReply = Get(url, MaxInstallerBytes);
    connect(FDownloadReply, &QNetworkReply::metaDataChanged, this, [this] {
        // Get's own header guard is connected earlier and runs first; after it refuses a reply,
        // isRunning is false and no downloadStarted is sent.
        if (!FDownloadReply->isRunning())
            return; // refused as too large
        const QVariant length = FDownloadReply->header(QNetworkRequest::ContentLengthHeader);
        Q_EMIT downloadStarted(length.isValid() ? length.toLongLong() : -1);
    });
    connect(FDownloadReply, &QNetworkReply::readyRead, this, &TUpdateClient::DownloadReadyRead);
    // Progress stops being reported once the user has stopped the download or the reply has ended.
    connect(FDownloadReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (!FStopped && FDownloadReply->isRunning())
            Q_EMIT downloadProgress(received, total);
    });
    connect(FDownloadReply, &QNetworkReply::finished, this, &TUpdateClient::DownloadDone);
    // After the grace time the average speed is watched once a second: a
    // site that sends a byte now and then would otherwise never end.
    auto *speed = new QTimer(FDownloadReply);
    QElapsedTimer clock;
    clock.start();
    connect(speed, &QTimer::timeout, this, [this, clock] {
        if (!FDownloadReply || FStopped || clock.elapsed() < FConfig.DownloadGraceMs)
            return;
        // Counts bytes already moved into FData plus those still waiting in the reply. For
        // example, 200000 bytes after 4000 ms average 50000 B/s; with a minimum of 100000, the
        // download is aborted.
        const qint64 received = FData.size() + FDownloadReply->bytesAvailable();
        const qint64 average = received * 1000 / std::max<qint64>(1, clock.elapsed());
        if (average >= FConfig.MinDownloadBytesPerSecond)
            return;
        FDownloadReply->setProperty(kDeadline, QStringLiteral("завантаження надто повільне: у середньому %1 байт/с, "
                                                              "а потрібно щонайменше %2 байт/с")
                                                   .arg(average)
                                                   .arg(FConfig.MinDownloadBytesPerSecond));
        FDownloadReply->abort();
    });
    // The grace time, clamped to 50–1000 ms, sets the check interval. A grace of 200 ms checks
    // every 200 ms; 0 checks every 50 ms; 10000 checks every second.
    speed->start(std::min(1000, std::max(50, FConfig.DownloadGraceMs)));
    return true;
}

void TUpdateClient::DownloadReadyRead()
{
    // Checked before reading, so FData never grows beyond MaxInstallerBytes.
    if (FData.size() + FDownloadReply->bytesAvailable() > MaxInstallerBytes) {
        FDownloadReply->setProperty(kTooLarge, true);
        FDownloadReply->abort();
        return;
    }
    FData.append(FDownloadReply->readAll());
}

void TUpdateClient::StopDownload()
{
    if (!FDownloadReply)
        return;
    // FStopped is set before abort(), so DownloadDone and the progress handler treat the end as
    // the user's stop, not a failure.
    FStopped = true;
    FDownloadReply->abort();
}

void TUpdateClient::DownloadDone()
{
    QNetworkReply *reply = FDownloadReply;
    reply->deleteLater();
    // Drains the bytes left at the end. This can itself abort for oversize, which is why the next
    // test also checks kTooLarge.
    if (!FStopped && reply->error() == QNetworkReply::NoError)
        DownloadReadyRead();
    TDownloadResult result;
    if (FStopped) {
        result.Status = TDownloadResult::Stopped;
    } else if (reply->error() != QNetworkReply::NoError || reply->property(kTooLarge).toBool()) {
        result.Error = ReplyError(reply);
        result.LimitHit = LimitHit(reply);
    } else if (QCryptographicHash::hash(FData, QCryptographicHash::Sha256) != FExpectedSha256) {
        result.Status = TDownloadResult::IntegrityFailed;
    } else if (!WriteFileAtomically(FTargetFile, FData, &result.Error)) {
        result.Status = TDownloadResult::WriteFailed;
    } else {
        result.Status = TDownloadResult::Done;
    }
    // squeeze returns the buffer's memory, which can reach MaxInstallerBytes.
    FData.clear();
    FData.squeeze();
    // Cleared before the signal, so a slot can start another download at once.
    FDownloadReply = nullptr;
    Q_EMIT downloadFinished(result);
}

} // namespace blanker
