#pragma once
// A local update site for the tests: an HTTPS server (tests/update/
// https_server.py) on 127.0.0.1 at a free port, with a certificate made for
// the run and a key pair of its own that signs the descriptions it serves.
// The code under test learns the key and the certificate from Config(), never
// from a file or a variable a release build reads.

#include "update/update_site.h"

#include <QByteArray>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace blanker::test {

class TUpdateTestSite {
public:
    TUpdateTestSite();
    ~TUpdateTestSite();

    // Empty when the server runs; otherwise why it does not.
    const QString &error() const { return FError; }
    QUrl Root() const { return FRoot; }
    // The configuration that trusts this site, rooted at "/`folder`".
    TUpdateConfig Config(const QString &folder = {}) const;

    enum TSign { Signed, SignedByOtherKey, DamagedSignature, NoSignature };
    // Puts "`folder`/last_versions.ini" (and its signature, as `sign` says).
    void Publish(const QString &folder, const QByteArray &description, TSign sign = Signed);
    // Puts a file under the site's folder, e.g. "new/downloads/blanker.deb".
    void Put(const QString &path, const QByteArray &bytes);
    QByteArray Sign(const QByteArray &bytes) const;
    QByteArray PublicKey() const { return FPublicKey; }

    // A description text of the Blanker section.
    static QByteArray Description(const QString &version, const QString &importance, const QString &setupFileName,
                                  const QByteArray &sha256Hex);
    static QByteArray Sha256Hex(const QByteArray &bytes);

private:
    QTemporaryDir FDir;
    QProcess FServer;
    QUrl FRoot;
    QSslCertificate FCertificate;
    QByteArray FPublicKey;
    QByteArray FSecretKey;
    QString FError;
};

} // namespace blanker::test
