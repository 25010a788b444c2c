/*
 * Lists a group's spoiled blanks that are still owed: it sorts the group's records oldest first,
 * keeps each blank's last record and returns those marked spoiled, in the order first printed.
 */
#include "journal/spoiled_sheets.h"

#include <QHash>

#include <algorithm>

namespace blanker {

QList<TJournalRecord> SpoiledNotReprinted(const TPrintJournal &journal, const QString &group)
{
    // An empty group filter would read the whole journal, so no group yields nothing.
    if (group.isEmpty())
        return {};
    TJournalFilter filter;
    filter.Group = group;
    QList<TJournalRecord> records = journal.Records(filter);
    // Oldest first: a later record of the same blank replaces an earlier one.
    std::stable_sort(records.begin(), records.end(), [](const TJournalRecord &a, const TJournalRecord &b) {
        return a.PrintedAt != b.PrintedAt ? a.PrintedAt < b.PrintedAt : a.Id < b.Id;
    });
    QHash<QString, qsizetype> latest; // blank -> index into `records`
    QList<QString> order;             // blanks in the order first printed
    for (qsizetype i = 0; i < records.size(); ++i) {
        const TJournalSheet &s = records[i].Sheet;
        const bool numbered = !s.Seria.isEmpty() || !s.Number.isEmpty();
        // A blank is keyed by series and number, or by graduate when it has neither, plus spread;
        // control-character separators keep one field from running into the next.
        const QString key = (numbered ? QStringLiteral("n\x1f%1\x1f%2").arg(s.Seria, s.Number)
                                      : QStringLiteral("g\x1f%1").arg(s.Graduate))
            + QStringLiteral("\x1f%1").arg(int(s.Spread));
        if (!latest.contains(key))
            order.append(key);
        // Overwriting keeps each blank's latest record, so a spoiled blank printed again without a
        // new spoil mark drops out.
        latest.insert(key, i);
    }
    QList<TJournalRecord> owed;
    for (const QString &key : std::as_const(order))
        if (const TJournalRecord &r = records[latest.value(key)]; r.Spoiled)
            owed.append(r);
    return owed;
}

} // namespace blanker
