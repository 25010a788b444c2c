/*
 * Finds the update site root from the environment, then the settings, then the build default.
 * TUpdateConfig::Under builds the description, signature and download addresses under that root.
 * It gives an empty QUrl for any root that is not an http or https address with a host and without
 * a query or fragment. UpdateSiteProblem runs a typed address through that same check, so the
 * settings accept an address exactly when a description address can be built from it.
 */
#include "update/update_site.h"

#include "update_config.h"

namespace blanker {

QString UpdateSiteFromEnvironment()
{
    return qEnvironmentVariable("BLANKER_UPDATE_SITE").trimmed();
}

QUrl UpdateSiteRoot(const QString &configured)
{
    QString root = UpdateSiteFromEnvironment();
    if (root.isEmpty())
        root = configured.trimmed();
    if (root.isEmpty())
        root = QStringLiteral(BLANKER_UPDATE_SITE_DEFAULT).trimmed();
    // StrictMode keeps a malformed address from being silently repaired into a different one.
    return root.isEmpty() ? QUrl() : QUrl(root, QUrl::StrictMode);
}

QString UpdateSiteProblem(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    TUpdateConfig config;
    config.SiteRoot = QUrl(text, QUrl::StrictMode);
    if (config.DescriptionUrl().isValid())
        return {};
    return QStringLiteral("«%1» не є адресою сайту: потрібна адреса на зразок https://сервер.установа.ua/blanker")
        .arg(text);
}

QByteArray BuiltInUpdatePublicKey()
{
    return QByteArray::fromHex(BLANKER_UPDATE_PUBLIC_KEY_HEX);
}

QString SupportContact(const QString &configured)
{
    const QString own = configured.trimmed();
    return own.isEmpty() ? QStringLiteral(BLANKER_SUPPORT_CONTACT).trimmed() : own;
}

TUpdateConfig TUpdateConfig::Default(const QString &configured)
{
    TUpdateConfig c;
    c.SiteRoot = UpdateSiteRoot(configured);
    c.PublicKey = BuiltInUpdatePublicKey();
    return c;
}

QUrl TUpdateConfig::Under(const QString &path) const
{
    const QString scheme = SiteRoot.scheme().toLower();
    if (!SiteRoot.isValid() || SiteRoot.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || SiteRoot.hasQuery() || SiteRoot.hasFragment())
        return QUrl();
    QUrl url = SiteRoot;
    QString base = url.path(QUrl::FullyDecoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    // Decoded mode: a name with "#", "?" or "%" stays part of the path.
    url.setPath(base + path, QUrl::DecodedMode);
    return url;
}

} // namespace blanker
