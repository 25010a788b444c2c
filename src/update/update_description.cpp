/*
 * Reads and judges the update description. The text is decoded and parsed as INI, and four keys
 * are taken from the Blanker section. VerifyDescriptionSignature checks a detached libsodium
 * signature over the raw bytes. CompareVersions orders dotted versions numerically, with no length
 * limit. EvaluateDescription yields Available only for a newer version that has a plain file name
 * and a well-formed SHA-256; it also provides the user-facing messages for a failed check and for
 * updates that come with the system.
 */
#include "update/update_description.h"

#include "text/ini_document.h"
#include "text/text_encoding.h"

#include <QStringList>

#include <algorithm>

#include <sodium.h>

namespace blanker {

namespace {
const QString kSection = QStringLiteral("Blanker");

// The parts of a dotted version without leading zeros, or nothing when it is
// not one. Parts are kept as digit strings, so no length overflows.
std::optional<QStringList> VersionParts(const QString &version)
{
    // Surrounding spaces are ignored. Each part must be non-empty and consist only of ASCII
    // digits, so "1..2" and "1.2a" are rejected. Leading zeros are removed but one digit is kept:
    // "007" becomes "7", and "000" becomes "0".
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QStringList parts = trimmed.split(u'.');
    for (QString &part : parts) {
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        int zeros = 0;
        while (zeros < part.size() - 1 && part[zeros] == u'0')
            ++zeros;
        part = part.mid(zeros);
    }
    return parts;
}

// Works because the parts have no leading zeros: a longer string is the larger number, and strings
// of equal length compare like numbers. For example, "10" beats "9" on length, and "12" is less
// than "19" by plain comparison.
int CompareNumbers(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

TUpdateDescription ParseUpdateDescription(const QByteArray &bytes)
{
    TIniDocument ini;
    // A missing key yields an empty string, which EvaluateDescription treats as nothing to offer
    // or as an error.
    ini.setText(DecodeText(bytes));
    TUpdateDescription d;
    d.LastVersion = ini.readString(kSection, QStringLiteral("LastVersion"), QString());
    d.Importance = ini.readString(kSection, QStringLiteral("Importance"), QString());
    d.SetupFileName = ini.readString(kSection, QStringLiteral("SetupFileName"), QString());
    d.Sha256Hex = ini.readString(kSection, QStringLiteral("SHA256"), QString());
    return d;
}

bool VerifyDescriptionSignature(const QByteArray &description, const QByteArray &signature,
                                const QByteArray &publicKey)
{
    // sodium_init returns a negative value only on failure. A signature or key of the wrong size
    // is rejected without calling the verifier.
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(description.constData()),
                                       static_cast<unsigned long long>(description.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

std::optional<int> CompareVersions(const QString &a, const QString &b)
{
    const auto pa = VersionParts(a);
    const auto pb = VersionParts(b);
    if (!pa || !pb)
        return std::nullopt;
    // Missing trailing parts count as 0, so "1.2" equals "1.2.0", while "1.10" is newer than
    // "1.9".
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = i < pa->size() ? pa->at(i) : QStringLiteral("0");
        const QString y = i < pb->size() ? pb->at(i) : QStringLiteral("0");
        if (const int c = CompareNumbers(x, y); c != 0)
            return c;
    }
    return 0;
}

// Accepts only a single path component: no separators, no control characters, and neither "." nor
// "..".
bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

TUpdateCheckResult EvaluateDescription(const TUpdateDescription &description, const QString &currentVersion)
{
    TUpdateCheckResult r;
    const auto order = CompareVersions(description.LastVersion, currentVersion);
    // An unparseable or not-newer version, or a missing file name, gives NoUpdate with no error.
    // For example, "2.0" against an installed "2.0" offers nothing.
    if (!order || *order <= 0 || description.SetupFileName.isEmpty()) {
        r.Status = TCheckStatus::NoUpdate;
        return r;
    }
    if (!IsPlainFileName(description.SetupFileName)) {
        r.Error = QStringLiteral("ім’я файлу нової версії «%1» неприпустиме").arg(description.SetupFileName);
        return r;
    }
    const QByteArray hex = description.Sha256Hex.trimmed().toLatin1();
    const QByteArray digest = QByteArray::fromHex(hex);
    // Requires 64 characters that decode to 32 bytes and re-encode to the same lowercase text;
    // this rejects any character that fromHex would otherwise skip.
    if (hex.size() != 64 || digest.size() != 32 || digest.toHex() != hex.toLower()) {
        r.Error = QStringLiteral("в описі оновлення немає правильної контрольної суми SHA256");
        return r;
    }
    r.Status = TCheckStatus::Available;
    r.Importance = description.Importance;
    r.SetupFileName = description.SetupFileName;
    r.Sha256 = digest;
    return r;
}

QString CannotCheckText(const QString &reason)
{
    // An empty reason is replaced by "unknown reason" so the sentence stays complete.
    return QStringLiteral("Не вдалося перевірити, чи є нова версія програми: %1.")
        .arg(reason.isEmpty() ? QStringLiteral("причина невідома") : reason);
}

QString UpdatedWithSystemText(const QString &installedVersion)
{
    // Paragraphs are separated by "\r" characters.
    return QStringLiteral("Бланкер оновлюється разом з оновленнями системи: коли система пропонує встановити "
                          "оновлення, нова версія програми приходить разом з ними.\r\rВстановлена версія: %1.\r\r"
                          "Якщо ваша установа розміщує оновлення на власному сайті, впишіть його адресу кнопкою "
                          "«Адреса оновлень...».")
        .arg(installedVersion);
}

} // namespace blanker
