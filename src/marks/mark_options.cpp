/*
 * Builds the defaults of TMarkOptions. These are the mark-name and number-word lists of "key=word"
 * entries, the ECTS point ranges, and the INI key names of those ranges. The constructor fills its
 * three tables from them, so each new object starts with these defaults.
 */
#include "marks/mark_options.h"

namespace blanker {

TMarkOptions::TMarkOptions()
    : EctsRanges(DefaultEctsRanges())
    , MarkNames(DefaultMarkNames())
    , NumberWords(DefaultNumberWords())
{
}

TStringList TMarkOptions::DefaultMarkNames()
{
    return {
        QStringLiteral("2=Незадовільно"), QStringLiteral("3=Задовільно"),
        QStringLiteral("4=Добре"), QStringLiteral("5=Відмінно"),
        QStringLiteral("зв=Звільн."), QStringLiteral("зв.=Звільн."),
        QStringLiteral("зар=Зараховано"), QStringLiteral("зар.=Зараховано"),
        QStringLiteral("нз=Не зараховано"), QStringLiteral("нз.=Не зараховано"),
    };
}

TStringList TMarkOptions::DefaultNumberWords()
{
    static const char16_t *const words[12] = {
        u"Один", u"Два", u"Три", u"Чотири", u"П’ять", u"Шість",
        u"Сім", u"Вісім", u"Дев’ять", u"Десять", u"Одинадцять", u"Дванадцять",
    };
    TStringList list;
    // Each number 1 to 12 gets two keys, plain and with a trailing dot, that map to the same word.
    // For example, i=4 adds "5=" and "5.=" entries.
    for (int i = 0; i < 12; ++i)
        list.add(QString::number(i + 1) + u'=' + QString::fromUtf16(words[i]));
    for (int i = 0; i < 12; ++i)
        list.add(QString::number(i + 1) + QStringLiteral(".=") + QString::fromUtf16(words[i]));
    for (const char16_t *e : {u"на=Не атестовано", u"зв=Звільнено", u"зар=Зараховано", u"зв.=Звільнено",
                              u"зар.=Зараховано", u"зарах=Зараховано", u"зарах.=Зараховано",
                              u"звільн=Звільнено", u"звільн.=Звільнено", u"нз=Не зараховано", u"нз.=Не зараховано"})
        list.add(QString::fromUtf16(e));
    return list;
}

std::array<TEctsRange, EctsGradeCount> TMarkOptions::DefaultEctsRanges()
{
    // The order follows TEctsGrade, so index gB holds 82..89; the seven ranges do not overlap.
    return {{{90, 100}, {82, 89}, {74, 81}, {64, 73}, {60, 63}, {35, 59}, {1, 34}}};
}

QString TMarkOptions::RangeKey(TEctsGrade grade, bool upper)
{
    // Indexed by grade, which must be below EctsGradeCount; for example, gFX with upper false
    // gives "FXmin".
    static const char *const letters[EctsGradeCount] = {"A", "B", "C", "D", "E", "FX", "F"};
    return QLatin1String(letters[grade]) + (upper ? QLatin1String("max") : QLatin1String("min"));
}

} // namespace blanker
