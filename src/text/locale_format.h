#pragma once
// The one place where numbers and dates take the user's regional form.
// Everything that writes a real or a short date asks here, so tests can set
// the locale once and files written on one system read back on another.

#include <QDate>
#include <QLocale>
#include <QString>

namespace blanker {

class TLocaleFormat {
public:
    // The locale in force: the system's unless a test or the program set one.
    static const TLocaleFormat &current();
    static void setCurrent(const QLocale &locale);

    explicit TLocaleFormat(const QLocale &locale);

    QChar decimalSeparator() const { return FDecimal; }
    const QLocale &locale() const { return FLocale; }

    // Shortest general form with up to 15 significant digits: 50, 1,5, 64,5.
    QString FloatToStr(double value) const;
    // Fixed notation right-aligned in `width` characters: "%4.1F".
    QString FormatFixed(double value, int width, int decimals) const;
    // Reads a real with either "." or "," as the decimal separator, blanks
    // around it allowed. `ok` is false for anything else.
    double StrToFloat(const QString &text, bool *ok) const;
    double StrToFloatDef(const QString &text, double def) const;

    // The locale's short date, with a four-digit year.
    QString ShortDate(const QDate &date) const;
    QString shortDateFormat() const { return FShortDate; }

private:
    QLocale FLocale;
    QChar FDecimal;
    QString FShortDate;
};

// Helpers on day numbers as the grade sheet and the state keep them: days
// since 30 December 1899, the fraction being the time of day.
QDate DateFromSerial(double serial);
double SerialFromDate(const QDate &date);

} // namespace blanker
