#include "update_test_site.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

namespace blanker::test {

namespace {
// Output and errors are merged, so on failure `error` gets the program name, everything it printed
// and Qt's process error string. A run fails if it takes more than 60 s, does not exit normally or
// exits with a nonzero code.
bool Run(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()) + p.errorString();
        return false;
    }
    return true;
}

// Creates the parent folders first, so a nested path such as "a/downloads/b.deb" works on an empty
// site. If the file cannot be opened, nothing is written and no error is reported.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
} // namespace

TUpdateTestSite::TUpdateTestSite()
{
    // libsodium must be initialised before any key pair is made. On this failure and every later
    // one, the constructor returns with FError set and FRoot left empty.
    if (sodium_init() < 0) {
        FError = QStringLiteral("libsodium");
        return;
    }
    FPublicKey.resize(crypto_sign_PUBLICKEYBYTES);
    FSecretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(FPublicKey.data()),
                        reinterpret_cast<unsigned char *>(FSecretKey.data()));

    const QString cert = FDir.filePath(QStringLiteral("cert.pem"));
    const QString key = FDir.filePath(QStringLiteral("key.pem"));
    const QString site = FDir.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    if (!Run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
              QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
              QStringLiteral("-out"), cert},
             &FError))
        return;
    // Exactly one certificate is expected in the file; it becomes the only CA certificate Config()
    // hands out.
    const auto certs = QSslCertificate::fromPath(cert);
    if (certs.size() != 1) {
        FError = QStringLiteral("no certificate in ") + cert;
        return;
    }
    FCertificate = certs.first();

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        FError = QStringLiteral("python3 not found");
        return;
    }
    // Only standard output is read below; the server's error output goes straight to the test's
    // own.
    FServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FServer.start(python, {QStringLiteral(BLANKER_SOURCE_DIR "/tests/update/https_server.py"), site, cert, key});
    // The first line is the port; the deadline only guards against a server that never starts.
    while (!FServer.canReadLine() && FServer.waitForReadyRead(30000)) {
    }
    bool ok = false;
    // If the wait times out or the server exits early, readLine() gives nothing, toInt fails and
    // the error is set.
    const int port = FServer.readLine().trimmed().toInt(&ok);
    if (!ok || port <= 0) {
        FError = QStringLiteral("the test server did not start: ") + FServer.errorString();
        return;
    }
    // The root has no path; Config() adds the folder.
    FRoot = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
}

TUpdateTestSite::~TUpdateTestSite()
{
    if (FServer.state() == QProcess::NotRunning)
        return;
    // Closes the server's standard input first and waits up to 10 s for it to exit by itself. Only
    // after that is it killed.
    FServer.closeWriteChannel();
    if (!FServer.waitForFinished(10000)) {
        FServer.kill();
        FServer.waitForFinished(10000);
    }
}

TUpdateConfig TUpdateTestSite::Config(const QString &folder) const
{
    TUpdateConfig c;
    c.SiteRoot = FRoot;
    // An empty folder leaves the root's path unset; "critical" gives the path "/critical".
    if (!folder.isEmpty())
        c.SiteRoot.setPath(QLatin1Char('/') + folder);
    c.PublicKey = FPublicKey;
    c.CaCertificates = {FCertificate};
    return c;
}

QByteArray TUpdateTestSite::Sign(const QByteArray &bytes) const
{
    // libsodium's crypto_sign signatures have the fixed length crypto_sign_BYTES, so the length
    // output is not asked for (nullptr).
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()),
                         reinterpret_cast<const unsigned char *>(FSecretKey.constData()));
    return sig;
}

void TUpdateTestSite::Publish(const QString &folder, const QByteArray &description, TSign sign)
{
    // The description is written in every case, including NoSignature.
    Put(folder + QStringLiteral("/last_versions.ini"), description);
    QByteArray sig;
    switch (sign) {
    case Signed:
        sig = Sign(description);
        break;
    case SignedByOtherKey: {
        // A fresh key pair that is thrown away. The signature is well formed but cannot verify
        // against FPublicKey.
        QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(sk.data()));
        sig.resize(crypto_sign_BYTES);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(description.constData()),
                             static_cast<unsigned long long>(description.size()),
                             reinterpret_cast<const unsigned char *>(sk.constData()));
        break;
    }
    case DamagedSignature:
        sig = Sign(description);
        // Flips the lowest bit of byte 10 of the valid signature, so it no longer verifies.
        sig[10] = char(sig[10] ^ 0x01);
        break;
    case NoSignature:
        // Returns before the second Put, so this call writes no .sig file.
        return;
    }
    Put(folder + QStringLiteral("/last_versions.ini.sig"), sig);
}

void TUpdateTestSite::Put(const QString &path, const QByteArray &bytes)
{
    // Paths are relative to the "site" folder the server was started on.
    WriteBytes(FDir.filePath(QStringLiteral("site/") + path), bytes);
}

QByteArray TUpdateTestSite::Description(const QString &version, const QString &importance,
                                        const QString &setupFileName, const QByteArray &sha256Hex)
{
    // Lines end in CRLF, and LastVersion is always written.
    QString text = QStringLiteral("[Blanker]\r\nLastVersion=%1\r\n").arg(version);
    // A null argument leaves its key out. An empty but non-null one, such as "" from a literal,
    // writes the key with no value.
    if (!importance.isNull())
        text += QStringLiteral("Importance=%1\r\n").arg(importance);
    if (!setupFileName.isNull())
        text += QStringLiteral("SetupFileName=%1\r\n").arg(setupFileName);
    if (!sha256Hex.isNull())
        text += QStringLiteral("SHA256=%1\r\n").arg(QString::fromLatin1(sha256Hex));
    return text.toUtf8();
}

QByteArray TUpdateTestSite::Sha256Hex(const QByteArray &bytes)
{
    // Lowercase hex digits, 64 characters for a SHA-256 digest.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace blanker::test
