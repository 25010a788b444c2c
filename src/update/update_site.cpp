#include "update/update_site.h"

#include "update_config.h"

namespace blanker {

QUrl UpdateSiteRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("BLANKER_UPDATE_SITE").trimmed();
    return QUrl(fromEnvironment.isEmpty() ? QStringLiteral(BLANKER_UPDATE_SITE_DEFAULT) : fromEnvironment,
                QUrl::StrictMode);
}

QByteArray BuiltInUpdatePublicKey()
{
    return QByteArray::fromHex(BLANKER_UPDATE_PUBLIC_KEY_HEX);
}

QString SupportEmail()
{
    return QStringLiteral(BLANKER_SUPPORT_EMAIL);
}

TUpdateConfig TUpdateConfig::Default()
{
    TUpdateConfig c;
    c.SiteRoot = UpdateSiteRoot();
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
