/*
 * Converts between the seven names of the names panel and the MarkNames key list, builds the live
 * example under that panel, and composes the warning under the ECTS ranges. Mark5NamesOf and
 * MarkNamesFrom work in opposite directions over the same keys: the first reads one key per field,
 * and the second writes ten entries. Mark5ExampleText passes the freshly built list through
 * GetMark5Text, so the example follows the printing code exactly. EctsRangesNote only describes
 * the ranges and changes nothing.
 */
#include "marks/mark_settings.h"

#include "marks/mark_text.h"

#include <QList>
#include <QStringList>

namespace blanker {

namespace {
// Indexed by TMark5NameField, so the order must stay that of the enum: field 0, mnExcellent, reads
// key "5".
const char16_t *const kFieldKeys[Mark5NameFieldCount] = {u"5", u"4", u"3", u"2", u"зар", u"нз", u"зв"};
const char *const kGradeLetters[EctsGradeCount] = {"A", "B", "C", "D", "E", "FX", "F"};

// "61–62" or "95".
QString RunText(int first, int last)
{
    return first == last ? QString::number(first) : QStringLiteral("%1–%2").arg(first).arg(last);
}

// "A і B", "A, B і C".
QString LettersText(const QList<int> &grades)
{
    // Expects at least one grade, since takeLast needs a non-empty list; the only caller passes
    // claims of two or more grades.
    QStringList letters;
    for (int g : grades)
        letters << QLatin1String(kGradeLetters[g]);
    const QString last = letters.takeLast();
    return letters.isEmpty() ? last : letters.join(QStringLiteral(", ")) + QStringLiteral(" і ") + last;
}
} // namespace

QString Mark5NameKey(TMark5NameField field)
{
    return QString::fromUtf16(kFieldKeys[field]);
}

TMark5Names Mark5NamesOf(const TStringList &markNames)
{
    TMark5Names names;
    for (int f = 0; f < Mark5NameFieldCount; ++f)
        names[f] = markNames.value(Mark5NameKey(TMark5NameField(f)));
    return names;
}

TStringList MarkNamesFrom(const TMark5Names &names)
{
    TStringList list;
    for (const auto &[key, field] : {std::pair{u"2", mnUnsatisfactory}, std::pair{u"3", mnSatisfactory},
                                     std::pair{u"4", mnGood}, std::pair{u"5", mnExcellent}})
        list.add(QString::fromUtf16(key) + u'=' + names[field]);
    // Each word mark also gets a key with a trailing dot, so a typed "зар." looks up the same name
    // as "зар". Empty names are written too.
    for (const auto &[key, field] : {std::pair{u"зар", mnPassed}, std::pair{u"нз", mnNotPassed},
                                     std::pair{u"зв", mnFreed}}) {
        list.add(QString::fromUtf16(key) + u'=' + names[field]);
        list.add(QString::fromUtf16(key) + QStringLiteral(".=") + names[field]);
    }
    return list;
}

QString Mark5ExampleText(const TMark5Names &names, int mark5View)
{
    TMarkOptions options;
    options.MarkNames = MarkNamesFrom(names);
    options.Mark5View = mark5View;
    const QString mark = QStringLiteral("4");
    const QString printed = GetMark5Text(options, mark);
    // View 1 already prints "4 (name)", so only the other views get the "4 → " prefix. With an
    // empty name for 4, GetMark5Text returns "4" and view 0 shows "4 → 4".
    return mark5View == 1 ? printed : mark + QStringLiteral(" → ") + printed;
}

QString EctsRangesNote(const std::array<TEctsRange, EctsGradeCount> &ranges)
{
    // The grades whose range holds each sum, in the order they are tried.
    std::array<QList<int>, kEctsMaxPoints + 1> claims;
    // Index 0 is unused. Each list holds its grades in ascending order with A first, which is the
    // order in which grades are tried when printing.
    for (int p = kEctsMinPoints; p <= kEctsMaxPoints; ++p)
        for (int g = gA; g < EctsGradeCount; ++g)
            if (p >= ranges[g].min && p <= ranges[g].max)
                claims[p] << g;

    QStringList gaps;
    // Overlapping sums grouped by the grades that claim them, in order of the first sum.
    QList<QList<int>> overlapGrades;
    QList<QStringList> overlapRuns;
    for (int p = kEctsMinPoints; p <= kEctsMaxPoints;) {
        int last = p;
        // Extends the run while the next sum has the same claim list. With B 80–89 and C 74–81,
        // sums 80 and 81 share {B, C} and form the single run "80–81".
        while (last < kEctsMaxPoints && claims[last + 1] == claims[p])
            ++last;
        if (claims[p].isEmpty()) {
            gaps << RunText(p, last);
        } else if (claims[p].size() > 1) {
            // Runs claimed by the same set of grades are gathered under one entry, even when they
            // lie far apart.
            qsizetype i = overlapGrades.indexOf(claims[p]);
            if (i < 0) {
                overlapGrades << claims[p];
                overlapRuns << QStringList();
                i = overlapGrades.size() - 1;
            }
            overlapRuns[i] << RunText(p, last);
        }
        p = last + 1;
    }

    QStringList parts;
    if (!gaps.isEmpty())
        parts << QStringLiteral("без діапазону: %1 — друкується F").arg(gaps.join(QStringLiteral(", ")));
    for (qsizetype i = 0; i < overlapGrades.size(); ++i)
        parts << QStringLiteral("перетин %1: %2 — друкується %3")
                     .arg(LettersText(overlapGrades[i]), overlapRuns[i].join(QStringLiteral(", ")),
                          QLatin1String(kGradeLetters[overlapGrades[i].first()]));
    QString note = parts.join(QStringLiteral("; "));
    if (!note.isEmpty())
        note[0] = note[0].toUpper();
    return note;
}

} // namespace blanker
