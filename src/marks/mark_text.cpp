/*
 * Turns a mark as typed in the grade sheet into its printed text. GetMarkText picks one scale,
 * with ECTS taking precedence over the 12-point and 5-point ones. The 5- and 12-point paths look
 * the mark up in MarkNames or NumberWords and fall back to the mark itself. The ECTS path reads
 * points, finds the grade from the ranges, and joins up to three pieces in the order set by
 * EctsOrder. MarkIsWorded uses the same lookups to tell whether a wording exists.
 */
#include "marks/mark_text.h"

#include "text/text_utils.h"

namespace blanker {

QString GetMarkText(const TMarkOptions &options, const QString &mark)
{
    if (options.UseECTS)
        return GetEctsMarkText(options, mark);
    // MarkSystem 1 is the 12-point scale; any other value falls to the 5-point one.
    if (options.MarkSystem == 1)
        return GetMark12Text(options, mark);
    return GetMark5Text(options, mark);
}

QString GetMark5Text(const TMarkOptions &options, const QString &mark)
{
    const QString name = options.MarkNames.value(mark);
    if (name.isEmpty())
        return mark;
    switch (options.Mark5View) {
    case 0:
        return name;
    case 1:
        // The "5 (Відмінно)" form is used only for one-character marks; a word mark such as "зар"
        // prints its name alone.
        return mark.size() <= 1 ? QStringLiteral("%1 (%2)").arg(mark, name) : name;
    default:
        return mark;
    }
}

QString GetMark12Text(const TMarkOptions &options, const QString &mark)
{
    const QString word = options.NumberWords.value(mark);
    if (word.isEmpty())
        return mark;
    switch (options.Mark12View) {
    case 0:
        return word;
    case 1:
        return DigitsOnly(mark).isEmpty() ? word : QStringLiteral("%1 (%2)").arg(mark, word);
    default:
        return mark;
    }
}

namespace {
TEctsGrade EctsGradeOf(const TMarkOptions &options, int points)
{
    // Sums outside 0..255, and sums in no range from A to FX, fall to F. Overlapping ranges go to
    // the grade tried first, so with A 90–100 and B 85–95 a sum of 92 is A.
    if (points >= 0 && points <= 255)
        for (int g = gA; g <= gFX; ++g) {
            const TEctsRange &r = options.EctsRanges[g];
            if (points >= r.min && points <= r.max)
                return TEctsGrade(g);
        }
    return gF;
}

QString EctsLetter(TEctsGrade grade)
{
    static const char *const letters[EctsGradeCount] = {"A", "B", "C", "D", "E", "FX", "F"};
    return QLatin1String(letters[grade]);
}

QString NationalKeyOf(TEctsGrade grade)
{
    switch (grade) {
    case gA: return QStringLiteral("5");
    case gB:
    case gC: return QStringLiteral("4");
    case gD:
    case gE: return QStringLiteral("3");
    default: return QStringLiteral("2");
    }
}
} // namespace

QString GetEctsMarkText(const TMarkOptions &options, const QString &mark)
{
    // A plain number is taken as points; otherwise the digits inside the mark are tried. A mark
    // that gives 0 both ways is printed as typed.
    int points = StrToIntDef(mark, 0);
    QString national;
    if (points == 0) {
        points = DigitsToInt(mark, 0);
        if (points == 0)
            return mark;
        // A credit mark with points, such as "зар 75".
        const int eMin = options.EctsRanges[gE].min;
        // With E starting at 60, "зар 55" takes the "нз" name and "зар 75" the "зар" name.
        national = options.MarkNames.value(points < eMin ? QStringLiteral("нз") : QStringLiteral("зар"));
    }
    const TEctsGrade grade = EctsGradeOf(options, points);
    if (national.isEmpty())
        national = options.MarkNames.value(NationalKeyOf(grade));

    auto piece = [&](int item) -> QString {
        switch (item) {
        case int(TEctsPiece::Letter): return EctsLetter(grade);
        case int(TEctsPiece::NationalName): return national;
        case int(TEctsPiece::Points): return QString::number(points);
        default: return QString();
        }
    };
    // Slot 0's piece always starts the result. A '/' is added only between a non-empty result and
    // the next piece, so an empty first piece leaves no leading slash.
    QString result = piece(options.EctsOrder[0]);
    for (int slot = 1; slot < 3; ++slot) {
        const int item = options.EctsOrder[slot];
        if (item == 0 || item < 0)
            continue; // " " or nothing selected: no piece, no separator
        if (!result.isEmpty())
            result += u'/';
        result += piece(item);
    }
    return result;
}

bool MarkIsWorded(const TMarkOptions &options, const QString &mark)
{
    if (mark.isEmpty() || mark == QLatin1String("."))
        return true;
    if (!options.UseECTS)
        return options.MarkSystem == 1 ? !options.NumberWords.value(mark).isEmpty()
                                       : !options.MarkNames.value(mark).isEmpty();
    bool whole = false;
    int points = mark.trimmed().toInt(&whole);
    if (!whole) {
        points = DigitsToInt(mark, 0);
        if (points == 0)
            return false; // a credit word without points prints as typed
        if (mark.contains(u'-'))
            return false;
    }
    for (int g = gA; g <= gF; ++g)
        if (points >= options.EctsRanges[g].min && points <= options.EctsRanges[g].max)
            return true;
    return false;
}

QString EctsExampleText(const TMarkOptions &options)
{
    return QStringLiteral("Приклад: ") + GetEctsMarkText(options, QStringLiteral("100"));
}

} // namespace blanker
