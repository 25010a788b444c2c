// The order of a print run and the question at its pause: jobs as a table of
// runs, and the turn question naming what the registrar needs at the printer.

#include "print/print_run.h"

#include <gtest/gtest.h>

using namespace blanker;

namespace {

// "T0 B0" for jobs, "~0,1" for a turn over the titles of groups 0 and 1.
QString Steps(const QList<TPrintRunStep> &steps)
{
    QStringList out;
    for (const TPrintRunStep &s : steps) {
        if (s.Kind == TPrintRunStep::Turn) {
            QStringList groups;
            for (const int g : s.Groups)
                groups << QString::number(g);
            out << u'~' + groups.join(u',');
        } else {
            out << (s.Spread == pBack ? u'B' : u'T') + QString::number(s.Group);
        }
    }
    return out.join(u' ');
}

} // namespace

TEST(PrintRun, NoBackBeforeItsTurnInEitherOrder)
{
    struct TCase {
        int groups;
        bool titles, backs;
        TPrintRunOrder order;
        const char *expected;
    };
    const TCase cases[] = {
        {1, true, true, TPrintRunOrder::PerGroup, "T0 ~0 B0"},
        {1, true, true, TPrintRunOrder::TitlesFirst, "T0 ~0 B0"},
        {3, true, true, TPrintRunOrder::PerGroup, "T0 ~0 B0 T1 ~1 B1 T2 ~2 B2"},
        {3, true, true, TPrintRunOrder::TitlesFirst, "T0 T1 T2 ~0,1,2 B0 B1 B2"},
        // One side: no pause at all, whatever the order.
        {3, true, false, TPrintRunOrder::TitlesFirst, "T0 T1 T2"},
        {2, false, true, TPrintRunOrder::PerGroup, "B0 B1"},
        {2, false, false, TPrintRunOrder::PerGroup, ""},
        {0, true, true, TPrintRunOrder::TitlesFirst, ""},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Steps(PlanPrintRun(c.groups, c.titles, c.backs, c.order)), QString::fromUtf8(c.expected))
            << c.groups << " groups, titles " << c.titles << ", backs " << c.backs << ", order " << int(c.order);
}

TEST(PrintRun, TurnQuestionNamesTheStackTheFaceTheEdgeAndTheFirstSheet)
{
    TTurnStack stack;
    stack.Groups = {QStringLiteral("КН-41"), QStringLiteral("КН-42")};
    stack.Sheets = 5;
    stack.First = {QStringLiteral("Бондаренко Анна Іванівна"), QStringLiteral("КН-41"), QStringLiteral("В24 000001")};
    stack.Last = {QStringLiteral("Мельник Олег Степанович"), QStringLiteral("КН-42"), QStringLiteral("В24 000003")};
    const QString down = TurnStackText(stack);
    for (const char *part : {"групи КН-41, КН-42 — 5 аркушів", "лицем донизу", "через короткий край",
                             "що для титулів заходив у принтер останнім",
                             "Першим у принтер має піти аркуш: Бондаренко Анна Іванівна (КН-41, бланк В24 000001)",
                             "останнім: Мельник Олег Степанович (КН-42, бланк В24 000003)"})
        EXPECT_TRUE(down.contains(QString::fromUtf8(part))) << part << "\n" << down.toStdString();
    EXPECT_FALSE(down.contains(QStringLiteral("догори")));

    stack.FaceUp = true;
    EXPECT_TRUE(TurnStackText(stack).contains(QStringLiteral("лицем догори (увімкнено «У зворотному порядку»)")));

    // One sheet of one group: its count in the singular, no "first" and "last".
    stack.Groups = {QStringLiteral("КН-43")};
    stack.Sheets = 1;
    stack.First = stack.Last = {QStringLiteral("Коваль Ірина Петрівна"), QStringLiteral("КН-43"), QStringLiteral(" ")};
    const QString one = TurnStackText(stack);
    EXPECT_TRUE(one.contains(QStringLiteral("група КН-43 — 1 аркуш."))) << one.toStdString();
    EXPECT_TRUE(one.contains(QStringLiteral("У принтер має піти аркуш: Коваль Ірина Петрівна (КН-43).")))
        << one.toStdString();

    // A group without a sheet's name (typed in by hand): the count alone.
    stack.Groups.clear();
    stack.Sheets = 3;
    EXPECT_TRUE(TurnStackText(stack).contains(QStringLiteral("Стос: 3 аркуші.\n")));
}
