/*
 * Pure QString helpers used across the program: replacing and cutting text by delimiters, strict
 * and lenient integer parsing, Ukrainian plural forms and digit grouping, making a text printable,
 * and building messages with a detail line. No state is kept except the constant detail marker,
 * which WithDetail, SplitDetail and AddToMessage share, so a message built by WithDetail splits
 * back through SplitDetail.
 */
#include "text/text_utils.h"

#include <limits>

namespace blanker {

QString ReplaceAllText(const QString &text, const QString &what, const QString &by)
{
    if (what.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        // The search resumes after the previous match in the original text, so the inserted `by`
        // is never searched: "aaa" with "aa" replaced by "b" gives "ba".
        const qsizetype at = text.indexOf(what, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result.append(QStringView(text).mid(from, at - from));
        result.append(by);
        from = at + what.size();
    }
    result.append(QStringView(text).mid(from));
    return result;
}

QString SwapLookAlikes(const QString &text, bool toCyrillic)
{
    static const char16_t pairs[][2] = {
        {u'a', u'\u0430'}, {u'o', u'\u043E'}, {u'c', u'\u0441'}, {u'i', u'\u0456'},
        {u'e', u'\u0435'}, {u'y', u'\u0443'}, {u'x', u'\u0445'},
    };
    // The seven pairs share no letter, so replacing them one after another never turns an already
    // swapped letter back; capitals are left as they are.
    QString result = text;
    for (const auto &p : pairs) {
        const QChar from = toCyrillic ? QChar(p[0]) : QChar(p[1]);
        const QChar to = toCyrillic ? QChar(p[1]) : QChar(p[0]);
        result.replace(from, to, Qt::CaseSensitive);
    }
    return result;
}

QString CutToken(QChar delimiter, QString &text, bool remove)
{
    const qsizetype at = text.indexOf(delimiter);
    // Without a delimiter the whole text is the token and, with `remove`, nothing is left; with
    // one, the delimiter goes with the token: "a;b" gives "a" and leaves "b".
    if (at < 0) {
        QString token = text;
        if (remove)
            text.clear();
        return token;
    }
    QString token = text.left(at);
    if (remove)
        text.remove(0, at + 1);
    return token;
}

QString TextBefore(QChar delimiter, const QString &text)
{
    const qsizetype at = text.indexOf(delimiter);
    return at < 0 ? text : text.left(at);
}

QString TextAfter(QChar delimiter, const QString &text)
{
    const qsizetype at = text.indexOf(delimiter);
    return at < 0 ? QString() : text.mid(at + 1);
}

unsigned CountParts(const QString &text, QChar separator)
{
    if (text.isEmpty())
        return 0;
    // A trailing or lone separator still counts: "a;b;c" gives 3, ";" gives 2.
    const qsizetype n = 1 + text.count(separator);
    return n > 255 ? 255u : unsigned(n);
}

QString DigitsOnly(const QString &text)
{
    QString result;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            result.append(c);
    return result;
}

int DigitsToInt(const QString &text, int def)
{
    // Every non-digit is dropped before parsing, so "+7 (050) 123" reads as 7050123 and any sign
    // is lost; a digit run too long for qlonglong fails toLongLong and also gives `def`.
    const QString digits = DigitsOnly(text);
    if (digits.isEmpty())
        return def;
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok);
    if (!ok || v > std::numeric_limits<int>::max())
        return def;
    return int(v);
}

QString JoinWords(const QStringList &words, int count, const QString &separator)
{
    const qsizetype n = count < 0 ? words.size() : std::min<qsizetype>(count, words.size());
    QString result;
    for (qsizetype i = 0; i < n; ++i) {
        // Every word is preceded by the separator, the first one included; the trim below removes
        // that leading separator only when it is blank: "a", "b" with " " give " a b", then "a b".
        result.append(separator);
        result.append(words[i]);
    }
    // Trim blanks and control characters (code <= 32) at both ends.
    qsizetype b = 0, e = result.size();
    while (b < e && result[b].unicode() <= 32)
        ++b;
    while (e > b && result[e - 1].unicode() <= 32)
        --e;
    return result.mid(b, e - b);
}

int StrToIntStrict(const QString &text, bool *ok)
{
    *ok = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= n)
        return 0;
    qint64 value = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
        // Allowing one past INT_MAX lets "-2147483648" through this loop, and the range check
        // after the sign rejects "2147483648"; stopping here also keeps the qint64 from
        // overflowing on long digit strings.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    *ok = true;
    return int(value);
}

QString Plural(int n, const char *one, const char *few, const char *many)
{
    const int d = n % 10, h = n % 100;
    // The last digit picks the form unless the last two digits are 11..14: 21 gives `one`, 22
    // gives `few`, 12, 112 and 25 give `many`.
    const char *word = d == 1 && h != 11 ? one : (d >= 2 && d <= 4 && (h < 12 || h > 14) ? few : many);
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

namespace {
bool IsBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F
        || c == 0x061C;
}
} // namespace

QString PrintableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' || c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            // CR LF is one break and gets one mark, so the LF is skipped.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            out += QChar(0x21B5);
        } else if (c == u'\t') {
            out += u' ';
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsBidiControl(c)) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(++i);
        } else if (QChar::isSurrogate(c)) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString WithoutLoneSurrogates(const QString &text, int *replaced)
{
    int count = 0;
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        // The copy is made only at the first lone surrogate; each replacement swaps one code unit
        // for one, so index i still addresses the same character in `out`.
        if (out.isNull())
            out = text;
        out[i] = QChar(QChar::ReplacementCharacter);
        ++count;
    }
    if (replaced)
        *replaced = count;
    return out.isNull() ? text : out;
}

QString Elided(const QString &text, int most)
{
    return text.size() > most ? text.left(most - 1) + QStringLiteral("…") : text;
}

QString GroupedNumber(qint64 n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    // Grouping starts only at five digits, so 5000 stays whole; for 1250000 a no-break space goes
    // in at 4 and then at 1, giving "1 250 000".
    if (digits.size() > 4)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QChar(0x00A0));
    return n < 0 ? u'-' + digits : digits;
}

namespace {
const QString kDetailLine = QStringLiteral("\nДокладніше: ");
} // namespace

QString WithDetail(const QString &text, const QString &detail)
{
    const QString d = detail.trimmed();
    return d.isEmpty() ? text : text + kDetailLine + d;
}

QString AddToMessage(const QString &message, const QString &more)
{
    // The added text goes at the end of the user's part, before the detail line, so the detail
    // stays last.
    const auto [text, detail] = SplitDetail(message);
    return WithDetail(text + more, detail);
}

QPair<QString, QString> SplitDetail(const QString &message)
{
    QString text = message;
    // Line breaks are unified first so that a message whose breaks became CR LF still splits; when
    // no marker is found, the original message comes back unchanged.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    const qsizetype at = text.indexOf(kDetailLine);
    if (at < 0)
        return {message, QString()};
    return {text.left(at), text.mid(at + kDetailLine.size()).trimmed()};
}

} // namespace blanker
