/*
 * Turns reals and dates into the user's regional form and back. A single TLocaleFormat, built from
 * the system locale the first time current() is called unless setCurrent replaced it, fixes the
 * decimal separator and a short-date pattern with a four-digit year. Writing a number swaps "."
 * for that separator, and reading accepts either separator.
 */
#include "text/locale_format.h"

#include <cmath>
#include <memory>

namespace blanker {

namespace {
std::unique_ptr<TLocaleFormat> &currentFormat()
{
    static std::unique_ptr<TLocaleFormat> format;
    return format;
}
} // namespace

const TLocaleFormat &TLocaleFormat::current()
{
    auto &f = currentFormat();
    if (!f)
        f = std::make_unique<TLocaleFormat>(QLocale::system());
    return *f;
}

void TLocaleFormat::setCurrent(const QLocale &locale)
{
    currentFormat() = std::make_unique<TLocaleFormat>(locale);
}

TLocaleFormat::TLocaleFormat(const QLocale &locale)
    : FLocale(locale)
{
    const QString dp = locale.decimalPoint();
    // An empty decimal point falls back to "."; only its first character is used.
    FDecimal = dp.isEmpty() ? QChar(u'.') : dp.at(0);
    // Short dates carry the full year, as on the users' desktops
    // (CLDR gives two digits for some locales).
    QString fmt = locale.dateFormat(QLocale::ShortFormat);
    // "dd.MM.yy" becomes "dd.MM.yyyy", while a pattern already holding "yyyy" is left alone.
    if (!fmt.contains(QLatin1String("yyyy")))
        fmt.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    FShortDate = fmt;
}

QString TLocaleFormat::FloatToStr(double value) const
{
    // Infinities and NaN are written as "0".
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0)
        value = 0; // no "-0"
    QString s = QString::number(value, 'g', 15);
    s.replace(u'.', FDecimal);
    return s;
}

QString TLocaleFormat::FormatFixed(double value, int width, int decimals) const
{
    QString s = QString::number(value, 'f', decimals);
    s.replace(u'.', FDecimal);
    return s.rightJustified(width, u' ');
}

double TLocaleFormat::StrToFloat(const QString &text, bool *ok) const
{
    QString t = text.trimmed();
    // Both separators are accepted: a file written under one regional setting
    // must keep its values when read under another.
    t.replace(u',', u'.');
    // Once commas become points, more than one point is refused, so "1,234.5" and "1.2.3" fail and
    // thousands separators are never read.
    if (t.isEmpty() || t.count(u'.') > 1) {
        *ok = false;
        return 0;
    }
    bool good = false;
    const double v = t.toDouble(&good);
    *ok = good && std::isfinite(v);
    return *ok ? v : 0;
}

double TLocaleFormat::StrToFloatDef(const QString &text, double def) const
{
    bool ok = false;
    const double v = StrToFloat(text, &ok);
    return ok ? v : def;
}

QString TLocaleFormat::ShortDate(const QDate &date) const
{
    return FLocale.toString(date, FShortDate);
}

QDate DateFromSerial(double serial)
{
    // floor drops the time of day and rounds negatives down: 1.75 gives 31 December 1899, and -0.5
    // gives 29 December.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
}

double SerialFromDate(const QDate &date)
{
    return double(QDate(1899, 12, 30).daysTo(date));
}

} // namespace blanker
