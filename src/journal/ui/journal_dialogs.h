#pragma once
// The journal window's two questions: the reason a sheet was spoiled, and
// how a sheet not known to be printed is settled (printed, spoiled with a
// reason, not printed). Each names the sheets it is about: graduate,
// series and number, spread, when and where printed.

#include "journal/print_journal.h"

#include <optional>

class QWidget;

namespace blanker {

// "Бойко Іван — В24 000001, титул (13.12.2026 15:32, принтер «Canon»)".
QString SheetLine(const TJournalRecord &record);

// The reason, or none when cancelled.
std::optional<QString> AskSpoilReason(QWidget *parent, const QList<TJournalRecord> &sheets, const QStringList &offered);

struct TSettleAnswer {
    TSettlement How = TSettlement::Printed;
    QString Reason; // for a spoiled sheet
};
std::optional<TSettleAnswer> AskSettlement(QWidget *parent, const QList<TJournalRecord> &sheets,
                                           const QStringList &offered);

} // namespace blanker
