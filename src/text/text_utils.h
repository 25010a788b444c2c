#pragma once
// Small pure functions on texts shared by the whole program. Two conventions
// ride on them: a line break stored in an INI value or a column caption is
// written as "~", and "*" inside a printed text forces a line break.
// Positions are UTF-16 code units; comparisons are exact.

#include <QPair>
#include <QString>
#include <QStringList>

namespace blanker {

// Replaces every occurrence of `what` by `by`, never rescanning inserted text.
// An empty `what` is never found.
QString ReplaceAllText(const QString &text, const QString &what, const QString &by);

// Swaps the seven lowercase Latin/Cyrillic look-alike letters (a o c i e y x)
// towards Cyrillic or towards Latin.
QString SwapLookAlikes(const QString &text, bool toCyrillic);

// The part of `text` before the first `delimiter` (all of it when there is
// none); with `remove` the token and the delimiter are cut from `text`.
QString CutToken(QChar delimiter, QString &text, bool remove);

QString TextBefore(QChar delimiter, const QString &text);
QString TextAfter(QChar delimiter, const QString &text);

// 0 for an empty text, else 1 + the number of separators, capped at 255.
unsigned CountParts(const QString &text, QChar separator);

// Only the characters 0..9 of the text, in order.
QString DigitsOnly(const QString &text);

// DigitsOnly as a 32-bit integer; `def` when empty or out of range.
int DigitsToInt(const QString &text, int def);

// Separator + word for each of the first `count` words (-1: all), trimmed of
// blanks and control characters at both ends.
QString JoinWords(const QStringList &words, int count, const QString &separator);

// Strict whole-text integer conversion: optional leading blanks, optional
// sign, decimal digits, nothing after. `ok` is false for anything else.
int StrToIntStrict(const QString &text, bool *ok);
inline int StrToIntDef(const QString &text, int def)
{
    bool ok = false;
    const int v = StrToIntStrict(text, &ok);
    return ok ? v : def;
}

// A count with its Ukrainian noun in the form the number asks for:
// Plural(1, "група", "групи", "груп") is "1 група", 3 gives "3 групи",
// 5, 11 and 0 give "5 груп", "11 груп", "0 груп". The forms are UTF-8.
QString Plural(int n, const char *one, const char *few, const char *many);

// A whole number as a Ukrainian text writes it: thousands apart by a
// no-break space from five digits on ("20 000", "1 250 000"), four digits
// together ("5000").
QString GroupedNumber(qint64 n);

// A text as it may be shown on a terminal or in a one-line message without
// deceiving: every line break (CR, LF, CR LF, U+0085, U+2028, U+2029) becomes
// the visible mark "↵", a tab a blank, every other C0 or C1 control, DEL,
// a bidirectional override and a lone surrogate U+FFFD. Anything else stays.
QString PrintableText(const QString &text);

// `text` whole up to `most` characters, else its start and "…" in `most`:
// how a message quotes a text of the sheet (a cell holds 32,767 characters).
QString Elided(const QString &text, int most = 100);

// A message for the user with the technical detail of a failure (a
// library's or the system's own words, often English) kept apart from the
// Ukrainian text: "text\nДокладніше: detail". A message box of the program
// shows the detail only under its "Докладніше" button; a terminal prints
// the line as it stands. No detail, no line.
QString WithDetail(const QString &text, const QString &detail);
// A message split into the text the user reads and its detail (empty when
// it has none): the detail is everything after the first "Докладніше:" line.
QPair<QString, QString> SplitDetail(const QString &message);
// `message` with `more` added to its text (a question after it), its detail
// kept last.
QString AddToMessage(const QString &message, const QString &more);

// Lone surrogates (UTF-16 halves without their pair) replaced by U+FFFD;
// `replaced` (when given) counts them.
QString WithoutLoneSurrogates(const QString &text, int *replaced = nullptr);

} // namespace blanker
