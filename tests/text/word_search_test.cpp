#include "text/word_search.h"

#include <gtest/gtest.h>

using namespace blanker;

// What a registrar types finds the chapters that speak of it in any form;
// several words find only where all of them are.
TEST(WordSearch, AnyFormOfEveryWordTyped)
{
    const struct {
        const char *query, *text;
        int count; // words matched; 0: the text does not match
    } cases[] = {
        {"помилка", "Перевірка знайшла 2 помилки і 3 попередження.", 1},
        {"помилки", "Немає помилок. Помилка друку.", 2},
        {"Помилок", "помилковий запис", 1},
        {"журнал", "Кожен аркуш записано до журналу друку; Журнал друку відкриває кнопка.", 2},
        {"скан", "Скан бланка: відкрийте скану, сканованого бланка", 3},
        {"зіпсований", "Позначте зіпсовані аркуші; зіпсованим аркушем", 2},
        {"зіпсований аркуш", "зіпсовані аркуші", 2},
        {"зіпсований аркуш", "зіпсовані бланки", 0}, // both words, or nothing
        {"калібрування", "Калібруванням називають підлаштування; калібрування", 2},
        {"зім'ятий", "причина «зім’ятий аркуш»", 1}, // either apostrophe
        {"PDF", "Збереження у PDF, файли pdf", 2},
        {"друк", "друкувати, друку, надрукувати", 2}, // a word's start, not its middle
        {"", "будь-що", 0},
        {"  ,. ", "будь-що", 0},
        {"шкала оцінювання", "Шкалу оцінювання вибирають", 2},
    };
    for (const auto &c : cases) {
        const TWordQuery query(QString::fromUtf8(c.query));
        EXPECT_EQ(query.Count(QString::fromUtf8(c.text)), c.count) << c.query << " in «" << c.text << "»";
    }
}

TEST(WordSearch, StemsAndTheWordsFound)
{
    const std::pair<const char *, const char *> stems[] = {
        {"помилка", "помил"}, {"помилки", "помил"}, {"помилок", "помил"}, {"журналу", "журна"},
        {"Скан", "скан"},     {"ЗІПСОВАНИЙ", "зіпсован"}, {"F1", "f1"},    {"шкала", "шкал"},
    };
    for (const auto &[word, stem] : stems)
        EXPECT_EQ(TWordQuery::Stem(QString::fromUtf8(word)), QString::fromUtf8(stem)) << word;

    // The same word typed twice is one stem; the whole word is what is found.
    const TWordQuery query(QStringLiteral("журналу, журналі"));
    EXPECT_EQ(query.Stems(), QStringList{QStringLiteral("журна")});
    const QString text = QStringLiteral("Див. «Журнал друку» і журналі.");
    const QList<TWordMatch> found = query.Find(text);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(text.mid(found[0].Start, found[0].Length), QStringLiteral("Журнал"));
    EXPECT_EQ(text.mid(found[1].Start, found[1].Length), QStringLiteral("журналі"));
}
