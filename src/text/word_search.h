#pragma once
// Search in a Ukrainian text by the words a reader types, whatever form they
// stand in. Each word of the query is cut to its stem: the ending its forms
// take is dropped ("зіпсований" → "зіпсован"), and after a vowel ending a
// stem of five letters or more loses its last consonant too, for the vowel
// that comes and goes before it ("помилка", "помилки", "помилок" → "помил").
// A word of the text matches a stem
// it begins with; a text matches the query when every stem matches a word
// of it (several words: all of them, anywhere). Letter case does not count,
// nor the form of the apostrophe (’ or '); words of three letters or fewer
// ("PDF", "F1") are taken whole as the start of a word.

#include <QList>
#include <QString>
#include <QStringList>

namespace blanker {

struct TWordMatch {
    qsizetype Start = 0;  // in UTF-16 code units of the text
    qsizetype Length = 0; // the whole word matched
};

class TWordQuery {
public:
    explicit TWordQuery(const QString &query = QString());

    bool isEmpty() const { return FStems.isEmpty(); }
    // The stems of the query's words, lower case, in the order typed, each once.
    const QStringList &Stems() const { return FStems; }

    // The words of `text` that some stem begins, in text order.
    QList<TWordMatch> Find(const QString &text) const;
    // How many words of `text` match, when every stem matches at least one;
    // 0 otherwise.
    int Count(const QString &text) const;

    // The stem of one word as the query cuts it.
    static QString Stem(const QString &word);

private:
    QStringList FStems;
};

} // namespace blanker
