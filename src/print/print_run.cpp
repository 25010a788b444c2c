/*
 * Plans a one-sided print run as a list of steps and writes the registrar's turn-over message.
 * PlanPrintRun emits job steps (a group and a spread) and turn steps (the groups whose titles lie
 * in the stack). TurnStackText builds the pause's text from a TTurnStack, naming its first and
 * last sheets through StackSheetText.
 */
#include "print/print_run.h"

#include "text/text_utils.h"

namespace blanker {

QList<TPrintRunStep> PlanPrintRun(int groups, bool titles, bool backs, TPrintRunOrder order)
{
    QList<TPrintRunStep> steps;
    const auto job = [&](int group, TPart spread) {
        TPrintRunStep step;
        step.Group = group;
        step.Spread = spread;
        steps.append(step);
    };
    const auto turn = [&](QList<int> stack) {
        TPrintRunStep step;
        step.Kind = TPrintRunStep::Turn;
        step.Groups = std::move(stack);
        steps.append(step);
    };
    // With only one side printed no turn is needed, so the order setting does not matter here. For
    // example, 2 groups with both sides and PerGroup give T0, turn{0}, B0, T1, turn{1}, B1, while
    // titles only give T0, T1.
    if (!titles || !backs || order == TPrintRunOrder::PerGroup) {
        for (int g = 0; g < groups; ++g) {
            if (titles)
                job(g, pTitul);
            if (titles && backs)
                turn({g});
            if (backs)
                job(g, pBack);
        }
        return steps;
    }
    QList<int> all;
    // TitlesFirst with 2 groups gives T0, T1, turn{0,1}, B0, B1, with the backs in the same group
    // order as the titles.
    for (int g = 0; g < groups; ++g) {
        job(g, pTitul);
        all.append(g);
    }
    // With no groups the list stays empty rather than holding a turn over an empty stack.
    if (groups > 0)
        turn(all);
    for (int g = 0; g < groups; ++g)
        job(g, pBack);
    return steps;
}

QString StackSheetText(const TStackSheet &sheet)
{
    QStringList where;
    // An empty group and an empty blank leave only the graduate's name. The blank is trimmed, so a
    // blank made only of spaces counts as none.
    if (!sheet.Group.isEmpty())
        where << sheet.Group;
    if (!sheet.Blank.trimmed().isEmpty())
        where << QStringLiteral("бланк ") + sheet.Blank.trimmed();
    return where.isEmpty() ? sheet.Graduate : QStringLiteral("%1 (%2)").arg(sheet.Graduate, where.join(QStringLiteral(", ")));
}

QString TurnStackText(const TTurnStack &stack)
{
    // Plural is given the three word forms to match the sheet count.
    const QString sheets = Plural(stack.Sheets, "аркуш", "аркуші", "аркушів");
    // With no groups there is no prefix. One group reads "група X — ", and several are joined with
    // commas after "групи".
    const QString groups = stack.Groups.isEmpty()      ? QString()
        : stack.Groups.size() == 1 ? QStringLiteral("група %1 — ").arg(stack.Groups.first())
                                   : QStringLiteral("групи %1 — ").arg(stack.Groups.join(QStringLiteral(", ")));
    QString text = QStringLiteral("Титули надруковано. Перш ніж друкувати звороти, переверніть стос.\n\n"
                                  "Стос: %1%2.\n\n")
                       .arg(groups, sheets);
    // Only the first step depends on FaceUp; the steps that follow are the same for both kinds of
    // printer.
    text += stack.FaceUp
        ? QStringLiteral("1. Заберіть стос із лотка принтера, не перекладаючи аркушів. Цей принтер кладе аркуші "
                         "лицем догори (увімкнено «У зворотному порядку»): титули дивляться вгору, перший "
                         "надрукований аркуш лежить у стосі найнижче.\n")
        : QStringLiteral("1. Заберіть стос із лотка принтера, не перекладаючи аркушів. Цей принтер кладе аркуші "
                         "лицем донизу: титули дивляться вниз, перший надрукований аркуш лежить у стосі "
                         "найнижче.\n");
    text += QStringLiteral("2. Покладіть стос у лоток подачі так, як клали чисті бланки для титулів, але перекинувши "
                           "його через короткий край: титулами в інший бік, а вперед — тим коротким краєм, що для "
                           "титулів заходив у принтер останнім.\n");
    // With one sheet the first and the last are the same sheet, so it is named once.
    text += stack.Sheets == 1
        ? QStringLiteral("3. У принтер має піти аркуш: %1.").arg(StackSheetText(stack.First))
        : QStringLiteral("3. Першим у принтер має піти аркуш: %1; останнім: %2.")
              .arg(StackSheetText(stack.First), StackSheetText(stack.Last));
    return text;
}

} // namespace blanker
