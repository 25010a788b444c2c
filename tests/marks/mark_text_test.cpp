/*
 * Unit tests of GetMarkText, EctsExampleText and MarkIsWorded on TMarkOptions values built in
 * place, with no window. Each test starts from a default TMarkOptions and changes one or a few
 * fields, so the expected words come from the built-in dictionaries that BuiltInDictionaries
 * checks.
 */
#include "marks/mark_text.h"

#include <gtest/gtest.h>

using namespace blanker;

namespace {
struct MarkCase {
    const char *mark;
    const char *expected;
};

// Runs every case through GetMarkText; what names the option set in each failure message.
void expectAll(const TMarkOptions &o, std::initializer_list<MarkCase> cases, const char *what)
{
    for (const MarkCase &c : cases)
        EXPECT_EQ(GetMarkText(o, QString::fromUtf8(c.mark)), QString::fromUtf8(c.expected))
            << what << ": mark \"" << c.mark << "\"";
}
} // namespace

TEST(MarkText, FivePointScale)
{
    TMarkOptions o;
    // Marks the dictionary lacks, such as "6" or " 5" with a leading space, come back unchanged,
    // and so do the empty string and a lone dot. Keys match regardless of case.
    expectAll(o, {{"5", "Відмінно"}, {"2", "Незадовільно"}, {"зар", "Зараховано"}, {"ЗАР", "Зараховано"},
                  {"нз.", "Не зараховано"}, {"6", "6"}, {" 5", " 5"}, {"", ""}, {".", "."}},
              "view 0");
    o.Mark5View = 1;
    expectAll(o, {{"4", "4 (Добре)"}, {"зв", "Звільн."}, {"зв.", "Звільн."}, {"зар", "Зараховано"}, {"", ""}},
              "view 1");
    // A view value other than 0 or 1 prints the bare mark.
    o.Mark5View = -1;
    expectAll(o, {{"5", "5"}}, "no view");
}

TEST(MarkText, TwelvePointScale)
{
    TMarkOptions o;
    o.MarkSystem = 1;
    expectAll(o, {{"12", "Дванадцять"}, {"12.", "Дванадцять"}, {"на", "Не атестовано"}, {"НА", "Не атестовано"},
                  {"зв", "Звільнено"}, {"нз", "Не зараховано"}, {"нз.", "Не зараховано"}, {"13", "13"}, {"", ""}},
              "view 0");
    o.Mark12View = 1;
    expectAll(o, {{"12", "12 (Дванадцять)"}, {"7.", "7. (Сім)"}, {"на", "Не атестовано"}}, "view 1");
}

TEST(MarkText, EctsWorkedExamplesAndEdges)
{
    TMarkOptions o;
    o.UseECTS = true;
    // ECTS is tested with the 12-point scale selected to show that UseECTS takes precedence.
    o.MarkSystem = 1; // the ECTS switch wins over the radio group
    // With the default ranges, 95 falls in A, 85 in B, 62 in E, 40 in FX and 20 in F. "зар" on
    // either side of a number takes that number's grade with the credit word. Numbers above 100 or
    // below zero print as F, while 0 and bare words pass through.
    expectAll(o, {{"95", "A/Відмінно/95"}, {"85", "B/Добре/85"}, {"62", "E/Задовільно/62"},
                  {"40", "FX/Незадовільно/40"}, {"20", "F/Незадовільно/20"}, {"зар 75", "C/Зараховано/75"},
                  {"75 зар", "C/Зараховано/75"}, {"нз 40", "FX/Не зараховано/40"}, {"100", "A/Відмінно/100"},
                  {"101", "F/Незадовільно/101"}, {"300", "F/Незадовільно/300"}, {"-5", "F/Незадовільно/-5"},
                  {"0", "0"}, {"", ""}, {"зар", "зар"}, {"Звільнено", "Звільнено"}},
              "default ECTS");
}

TEST(MarkText, EctsOrdersNamesAndRanges)
{
    TMarkOptions o;
    o.UseECTS = true;
    // Order items: 0 adds nothing, 1 the letter, 2 the word, 3 the number; the chosen pieces are
    // joined with "/".
    o.EctsOrder = {2, 0, 3};
    EXPECT_EQ(GetMarkText(o, QStringLiteral("85")), QStringLiteral("Добре/85"));
    o.EctsOrder = {0, 0, 3};
    EXPECT_EQ(GetMarkText(o, QStringLiteral("85")), QStringLiteral("85"));
    o.EctsOrder = {1, 0, 0};
    EXPECT_EQ(GetMarkText(o, QStringLiteral("40")), QStringLiteral("FX"));
    o.EctsOrder = {0, 0, 0};
    EXPECT_EQ(GetMarkText(o, QStringLiteral("95")), QString());
    EXPECT_EQ(EctsExampleText(o), QStringLiteral("Приклад: "));
    o.EctsOrder = {1, -1, 3}; // a list with nothing selected adds nothing
    EXPECT_EQ(GetMarkText(o, QStringLiteral("95")), QStringLiteral("A/95"));

    TMarkOptions edited;
    edited.UseECTS = true;
    // An emptied name still takes its place in the order, leaving an empty piece between the
    // slashes.
    edited.MarkNames = TStringList{QStringLiteral("5="), QStringLiteral("4=Добре")};
    EXPECT_EQ(GetMarkText(edited, QStringLiteral("95")), QStringLiteral("A//95"));

    TMarkOptions overlap;
    overlap.UseECTS = true;
    // 86 lies in both A (80 to 100) and B (85 to 89), and A is chosen.
    overlap.EctsRanges[gA] = {80, 100};
    overlap.EctsRanges[gB] = {85, 89};
    EXPECT_EQ(GetMarkText(overlap, QStringLiteral("86")), QStringLiteral("A/Відмінно/86"));
    EXPECT_EQ(EctsExampleText(TMarkOptions()), QStringLiteral("Приклад: A/Відмінно/100"));
}

TEST(MarkText, BuiltInDictionaries)
{
    const TMarkOptions o;
    ASSERT_EQ(o.MarkNames.count(), 10);
    EXPECT_EQ(o.MarkNames[0], QStringLiteral("2=Незадовільно"));
    EXPECT_EQ(o.MarkNames[9], QStringLiteral("нз.=Не зараховано"));
    ASSERT_EQ(o.NumberWords.count(), 35);
    EXPECT_EQ(o.NumberWords[4], QStringLiteral("5=П’ять"));
    EXPECT_EQ(o.NumberWords[23], QStringLiteral("12.=Дванадцять"));
    EXPECT_EQ(o.NumberWords[32], QStringLiteral("звільн.=Звільнено"));
    EXPECT_EQ(o.NumberWords[34], QStringLiteral("нз.=Не зараховано"));
    // "зв" is worded differently by the two dictionaries.
    EXPECT_EQ(o.MarkNames.value(QStringLiteral("зв")), QStringLiteral("Звільн."));
    EXPECT_EQ(o.NumberWords.value(QStringLiteral("зв")), QStringLiteral("Звільнено"));
    EXPECT_EQ(TMarkOptions::RangeKey(gFX, true), QStringLiteral("FXmax"));
}

TEST(MarkText, WhichMarksTheOptionsCanWord)
{
    struct Case {
        // System 2 is not a MarkSystem value: the loop maps it to UseECTS with MarkSystem 0.
        int system; // 0 five-point, 1 twelve-point, 2 ECTS
        const char *mark;
        bool worded;
    };
    // The empty mark counts as worded on every scale. Under ECTS only a number from 1 to 100,
    // alone or with "зар", is worded, while bare word marks such as "зв" are not.
    const Case cases[] = {
        {0, "5", true},     {0, "2", true},    {0, "зар", true},   {0, "НЗ.", true}, {0, "7", false},
        {0, "12", false},   {0, "абв", false}, {0, "", true},      {0, ".", true},   {1, "12", true},
        {1, "7.", true},    {1, "на", true},   {1, "13", false},   {1, "0", false},  {1, "відмінно", false},
        {2, "100", true},   {2, "1", true},    {2, "зар 75", true}, {2, "75 зар", true}, {2, "зв", false},
        {2, "зар", false},  {2, "нз", false},
        {2, "101", false},  {2, "-5", false},  {2, "0", false},    {2, "300", false}, {2, "зар 101", false},
        {2, "абв", false},  {2, "", true},
    };
    for (const Case &c : cases) {
        TMarkOptions o;
        o.MarkSystem = c.system == 1 ? 1 : 0;
        o.UseECTS = c.system == 2;
        EXPECT_EQ(MarkIsWorded(o, QString::fromUtf8(c.mark)), c.worded) << "system " << c.system << ", mark \""
                                                                         << c.mark << "\"";
    }
}
