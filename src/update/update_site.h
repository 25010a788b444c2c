#pragma once
// Where the program finds updates, and what it trusts there.
// The site root comes from the environment variable BLANKER_UPDATE_SITE, else
// from the settings ("Адреса оновлень": an institution that hosts its own
// mirror), else from the build, which sets none by default: a program that
// arrives as a Debian package is updated with the system's updates and has
// no site at all (no check, no automatic check). Under the root lie
// "/last_versions.ini" with its signature "/last_versions.ini.sig" and the
// installers under "/downloads/". A root that is not an http or https address
// with a host leaves every address empty, so a check fails instead of going
// somewhere else.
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

    // The root as UpdateSiteRoot(`configured`) gives it and the built-in key.
    static TUpdateConfig Default(const QString &configured = {});
    // False: no update site at all, the program is updated with the system.
    bool HasSite() const { return !SiteRoot.isEmpty(); }

    QUrl DescriptionUrl() const { return Under(QStringLiteral("/last_versions.ini")); }
    QUrl SignatureUrl() const { return Under(QStringLiteral("/last_versions.ini.sig")); }
    QUrl DownloadUrl(const QString &setupFileName) const { return Under(QStringLiteral("/downloads/") + setupFileName); }

private:
    QUrl Under(const QString &path) const;
};

// The root as BLANKER_UPDATE_SITE gives it, else `configured` (the settings),
// else as the build set it; empty when none of them names one.
QUrl UpdateSiteRoot(const QString &configured = {});
// The address in BLANKER_UPDATE_SITE, which overrides the settings; empty when unset.
QString UpdateSiteFromEnvironment();
// Why `address` cannot be an update site, in Ukrainian; empty when it can
// (an empty address too: no site).
QString UpdateSiteProblem(const QString &address);
QByteArray BuiltInUpdatePublicKey();
// The support contact About shows: the institution's own (`configured`, from
// the settings) or else the one a build for an institution was given; empty
// when neither names one, and About then shows none.
QString SupportContact(const QString &configured = {});

} // namespace blanker
