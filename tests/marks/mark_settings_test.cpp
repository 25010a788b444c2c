/*
 * Tests the mark settings helpers: reading a mark-name list into the panel's seven names and
 * writing them back under both keys, the panel's example line, and the note that describes gaps
 * and overlaps in the ECTS ranges. The last test checks that the note names the same grade that
 * GetEctsMarkText prints for a given sum. With() builds each range set from the defaults, so a
 * case states only the grades it changes.
 */
#include "marks/mark_settings.h"
#include "marks/mark_text.h"

#include <gtest/gtest.h>

using namespace blanker;

namespace {
using TRanges = std::array<TEctsRange, EctsGradeCount>;

// Starts from the default ranges and replaces only the listed grades; if a grade is listed twice,
// its last range is kept.
TRanges With(std::initializer_list<std::pair<TEctsGrade, TEctsRange>> changes)
{
    TRanges r = TMarkOptions::DefaultEctsRanges();
    for (const auto &[grade, range] : changes)
        r[grade] = range;
    return r;
}
} // namespace

TEST(MarkSettings, NamesAreShownByTheirFirstKeyAndWrittenToBothKeys)
{
    // Entries whose two keys differ: the panel shows the key without the dot.
    TStringList names{QStringLiteral("зар.=З крапкою"), QStringLiteral("зар=Залік"), QStringLiteral("5=Чудово"),
                      QStringLiteral("нз=Незалік"), QStringLiteral("ЗВ=Звільнено")};
    const TMark5Names shown = Mark5NamesOf(names);
    EXPECT_EQ(shown[mnExcellent], QStringLiteral("Чудово"));
    EXPECT_EQ(shown[mnGood], QString()); // no "4" entry
    EXPECT_EQ(shown[mnPassed], QStringLiteral("Залік"));
    EXPECT_EQ(shown[mnNotPassed], QStringLiteral("Незалік"));
    EXPECT_EQ(shown[mnFreed], QStringLiteral("Звільнено"));

    // The names are typed in the panel's slot order, which the expected list maps to the keys 5,
    // 4, 3, 2, зар, нз and зв. An empty name still writes its keys with an empty value, and
    // surrounding spaces are kept as typed.
    const TMark5Names typed{QStringLiteral("В"), QStringLiteral("Д"), QStringLiteral("З"), QStringLiteral("Н"),
                            QStringLiteral("Зар"), QString(), QStringLiteral(" Зв ")};
    const TStringList written = MarkNamesFrom(typed);
    EXPECT_EQ(written.items(),
              (QStringList{QStringLiteral("2=Н"), QStringLiteral("3=З"), QStringLiteral("4=Д"), QStringLiteral("5=В"),
                           QStringLiteral("зар=Зар"), QStringLiteral("зар.=Зар"), QStringLiteral("нз="),
                           QStringLiteral("нз.="), QStringLiteral("зв= Зв "), QStringLiteral("зв.= Зв ")}));
    // Reading the written list back must give exactly the typed names, the empty one and the
    // spaced one included.
    EXPECT_EQ(Mark5NamesOf(written), typed);
    // The defaults survive the round trip with their wording.
    TMarkOptions defaults;
    TMarkOptions o;
    // The defaults pass through the panel and back, and are then compared by the printed text of
    // every key rather than by the raw list.
    o.MarkNames = MarkNamesFrom(Mark5NamesOf(defaults.MarkNames));
    for (const char *mark : {"2", "3", "4", "5", "зар", "зар.", "нз", "нз.", "зв", "зв."})
        EXPECT_EQ(GetMark5Text(o, QString::fromUtf8(mark)), GetMark5Text(defaults, QString::fromUtf8(mark))) << mark;
}

TEST(MarkSettings, ExampleOfTheNamesPanel)
{
    TMark5Names names = Mark5NamesOf(TMarkOptions::DefaultMarkNames());
    // Style 0 shows the mark, an arrow and the name; style 1 shows the name in parentheses after
    // the mark.
    EXPECT_EQ(Mark5ExampleText(names, 0), QStringLiteral("4 → Добре"));
    EXPECT_EQ(Mark5ExampleText(names, 1), QStringLiteral("4 (Добре)"));
    names[mnGood] = QStringLiteral("Непогано");
    EXPECT_EQ(Mark5ExampleText(names, 1), QStringLiteral("4 (Непогано)"));
    // An empty name prints the mark as it is.
    names[mnGood].clear();
    // With no name, style 0 shows the mark on both sides of the arrow, while style 1 drops the
    // parentheses.
    EXPECT_EQ(Mark5ExampleText(names, 0), QStringLiteral("4 → 4"));
    EXPECT_EQ(Mark5ExampleText(names, 1), QStringLiteral("4"));
}

TEST(MarkSettings, NoteOnGapsAndOverlapsOfTheRanges)
{
    // An empty note means every sum from 1 to 100 falls in exactly one range. Otherwise each gap
    // prints F, and each overlap prints the grade that is tried first. For example, A set to
    // 80–100 covers C's 80–81 and B's 85–89, so A is printed on both.
    const struct {
        const char *what;
        TRanges ranges;
        const char *note;
    } cases[] = {
        {"defaults", TMarkOptions::DefaultEctsRanges(), ""},
        {"A ends at 99", With({{gA, {90, 99}}}), "Без діапазону: 100 — друкується F"},
        {"two gaps", With({{gA, {95, 100}}, {gE, {61, 63}}}), "Без діапазону: 60, 90–94 — друкується F"},
        {"A over B", With({{gA, {80, 100}}, {gB, {85, 89}}}),
         "Перетин A і C: 80–81 — друкується A; перетин A і B: 85–89 — друкується A"},
        {"F over FX, F is tried last", With({{gF, {1, 40}}}), "Перетин FX і F: 35–40 — друкується FX"},
        {"ranges sharing their ends", With({{gC, {74, 82}}, {gD, {64, 74}}}),
         "Перетин C і D: 74 — друкується C; перетин B і C: 82 — друкується B"},
        {"everything in A", With({{gA, {1, 100}}}),
         "Перетин A і F: 1–34 — друкується A; перетин A і FX: 35–59 — друкується A; перетин A і E: 60–63 — "
         "друкується A; перетин A і D: 64–73 — друкується A; перетин A і C: 74–81 — друкується A; перетин A і B: "
         "82–89 — друкується A"},
        {"inverted range is empty", With({{gB, {89, 82}}}), "Без діапазону: 82–89 — друкується F"},
        {"gap and overlap", With({{gA, {91, 100}}, {gC, {74, 83}}}),
         "Без діапазону: 90 — друкується F; перетин B і C: 82–83 — друкується B"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EctsRangesNote(c.ranges), QString::fromUtf8(c.note)) << c.what;

    // Three grades on one sum are named together.
    EXPECT_EQ(EctsRangesNote(With({{gA, {50, 100}}, {gFX, {35, 60}}})).section(u';', 0, 0),
              QStringLiteral("Перетин A і FX: 50–59 — друкується A"));
    // With A at 60–100 and B at 60–89, the default E range 60–63 lies under both, so all three
    // grades are named in one entry.
    EXPECT_EQ(EctsRangesNote(With({{gA, {60, 100}}, {gB, {60, 89}}})).section(u';', 0, 0),
              QStringLiteral("Перетин A, B і E: 60–63 — друкується A"));
}

TEST(MarkSettings, NoteAgreesWithTheConversion)
{
    // Whatever the note says is printed for a sum is what the wording gives.
    TMarkOptions o;
    o.EctsOrder = {1, 0, 0};
    // A sum of 86 lies in both A and B and converts to A. A sum of 60 falls between the default FX
    // range, which ends at 59, and the moved E range, which starts at 61, so it converts to F, as
    // the note says.
    o.EctsRanges = With({{gA, {80, 100}}, {gB, {85, 89}}, {gE, {61, 63}}});
    EXPECT_EQ(GetEctsMarkText(o, QStringLiteral("86")), QStringLiteral("A"));
    EXPECT_EQ(GetEctsMarkText(o, QStringLiteral("60")), QStringLiteral("F"));
    EXPECT_TRUE(EctsRangesNote(o.EctsRanges).contains(QStringLiteral("Без діапазону: 60 — друкується F")));
}
