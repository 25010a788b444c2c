/*
 * Stem-based word search in Ukrainian text. A query is split into runs of letters, digits and
 * apostrophes. Each run is folded to lower case with a single apostrophe form and cut to a stem by
 * a fixed list of endings, tried longest first. Find walks the words of a text and reports those
 * that begin with any stem; Count additionally requires every stem to be matched.
 */
#include "text/word_search.h"

#include <algorithm>

namespace blanker {

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'\'' || c == QChar(0x2019) || c == QChar(0x02BC);
}

// One apostrophe for all its forms, lower case.
QString Folded(const QString &word)
{
    QString w = word.toLower();
    w.replace(QChar(0x2019), u'\'');
    w.replace(QChar(0x02BC), u'\'');
    return w;
}

// The endings of Ukrainian nouns, adjectives, participles and verbs, longest
// first so that "ого" goes before "о".
const QStringList &Endings()
{
    static const QStringList endings = [] {
        QStringList e = {
            QStringLiteral("ування"), QStringLiteral("ювання"), QStringLiteral("ання"), QStringLiteral("ення"),
            QStringLiteral("ього"),   QStringLiteral("ьому"),   QStringLiteral("ими"),  QStringLiteral("іми"),
            QStringLiteral("ого"),    QStringLiteral("ому"),    QStringLiteral("ами"),  QStringLiteral("ями"),
            QStringLiteral("ові"),    QStringLiteral("еві"),    QStringLiteral("ати"),  QStringLiteral("ити"),
            QStringLiteral("ються"),  QStringLiteral("ється"),  QStringLiteral("ться"), QStringLiteral("ся"),
            QStringLiteral("ий"),     QStringLiteral("ій"),     QStringLiteral("ім"),   QStringLiteral("их"),
            QStringLiteral("іх"),     QStringLiteral("ої"),     QStringLiteral("ою"),   QStringLiteral("ею"),
            QStringLiteral("єю"),     QStringLiteral("ом"),     QStringLiteral("ем"),   QStringLiteral("ів"),
            QStringLiteral("їв"),     QStringLiteral("ам"),     QStringLiteral("ям"),   QStringLiteral("ах"),
            QStringLiteral("ях"),     QStringLiteral("ей"),     QStringLiteral("ти"),   QStringLiteral("ть"),
            QStringLiteral("ні"),     QStringLiteral("ок"),
        };
        // The one-letter endings: the vowels and the soft sign.
        for (const QChar c : QStringLiteral("аяоеєуюіїиь"))
            e.append(QString(c));
        // The sort is stable, so endings of equal length keep their listed order, and a longer
        // ending is always tried before a shorter one it ends with.
        std::stable_sort(e.begin(), e.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return e;
    }();
    return endings;
}

} // namespace

QString TWordQuery::Stem(const QString &word)
{
    const QString w = Folded(word);
    if (w.size() <= 3)
        return w;
    QString stem = w;
    bool vowelEnding = false;
    for (const QString &ending : Endings())
        if (w.endsWith(ending) && w.size() - ending.size() >= 3) {
            stem = w.left(w.size() - ending.size());
            // Only a vowel sets this, not the soft sign; with a stem of five letters or more, the
            // last consonant is then dropped too: "помилк" becomes "помил", while the four-letter
            // "файл" stays.
            vowelEnding = ending.size() == 1 && QStringLiteral("аяоеєуюіїи").contains(ending);
            break;
        }
    // A vowel may come in before the last consonant in other forms
    // ("помилка", "помилок"): after a vowel ending, that consonant goes too.
    if (vowelEnding && stem.size() >= 5)
        stem.chop(1);
    return stem;
}

TWordQuery::TWordQuery(const QString &query)
{
    QString word;
    auto take = [&] {
        if (!word.isEmpty()) {
            const QString stem = Stem(word);
            // Each distinct stem is kept once, in query order, so words that fold to the same stem
            // add nothing.
            if (!FStems.contains(stem))
                FStems.append(stem);
        }
        word.clear();
    };
    for (const QChar c : query) {
        if (IsWordChar(c))
            word += c;
        else
            take();
    }
    take();
}

QList<TWordMatch> TWordQuery::Find(const QString &text) const
{
    QList<TWordMatch> found;
    if (FStems.isEmpty())
        return found;
    for (qsizetype i = 0; i < text.size();) {
        if (!IsWordChar(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && IsWordChar(text[end]))
            ++end;
        const QString word = Folded(text.mid(i, end - i));
        for (const QString &stem : FStems)
            if (word.startsWith(stem)) {
                // A match always covers the whole word of the text, and each word is reported once
                // even when several stems begin it.
                found.append({i, end - i});
                break;
            }
        i = end;
    }
    return found;
}

int TWordQuery::Count(const QString &text) const
{
    const QList<TWordMatch> found = Find(text);
    // Every stem must begin some matched word: stems "помил" and "файл" against "Помилки у файлі"
    // both match, so Count is 2, while "Помилки" alone gives 0. With no stems, Find's empty list
    // gives 0.
    for (const QString &stem : FStems) {
        const bool matched = std::any_of(found.cbegin(), found.cend(), [&](const TWordMatch &m) {
            return Folded(text.mid(m.Start, m.Length)).startsWith(stem);
        });
        if (!matched)
            return 0;
    }
    return int(found.size());
}

} // namespace blanker
