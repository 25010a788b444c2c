#pragma once
// Where the program finds updates and help, and what it trusts there.
// The site root is fixed at build time and replaced at run time by the
// environment variable BLANKER_UPDATE_SITE (institutions that mirror the
// updates). Under the root lie "/last_versions.ini" with its signature
// "/last_versions.ini.sig", the installers under "/downloads/" and the page
// "/help". A root that is not an http or https address with a host leaves
// every address empty, so a check fails instead of going somewhere else.
// The public key and the certificate authorities come only from the build and
// the system; tests hand their own to the code that fetches.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

namespace blanker {

struct TUpdateConfig {
    QUrl SiteRoot;
    QByteArray PublicKey;                  // Ed25519, 32 bytes, signs the description
    QList<QSslCertificate> CaCertificates; // empty: the system's authorities
    int TimeoutMs = 20000;                 // a request silent this long has failed
    // A server that keeps a request alive with a byte now and then is no
    // answer either: the whole check (description and signature) has this
    // long, and a download fails when, after the first DownloadGraceMs, its
    // average speed falls below MinDownloadBytesPerSecond.
    int CheckDeadlineMs = 30000;
    int DownloadGraceMs = 30000;
    qint64 MinDownloadBytesPerSecond = 2048;

    // The build's root (or the environment's) and the built-in key.
    static TUpdateConfig Default();

    QUrl DescriptionUrl() const { return Under(QStringLiteral("/last_versions.ini")); }
    QUrl SignatureUrl() const { return Under(QStringLiteral("/last_versions.ini.sig")); }
    QUrl HelpUrl() const { return Under(QStringLiteral("/help")); }
    QUrl DownloadUrl(const QString &setupFileName) const { return Under(QStringLiteral("/downloads/") + setupFileName); }

private:
    QUrl Under(const QString &path) const;
};

// The root as the build set it, or as BLANKER_UPDATE_SITE gives it.
QUrl UpdateSiteRoot();
QByteArray BuiltInUpdatePublicKey();
QString SupportEmail();

} // namespace blanker
