#pragma once
// The journal's records of a filter as a table, for a journal of any size:
// the number of rows comes from the journal's count, and the rows
// themselves are read a page at a time as the view asks for them (the
// pages near the last one asked for are kept), so a million records open
// and filter as fast as a hundred. The columns are those of the export
// but the grade sheet's hash and layout (in the sheet's tooltip); a
// spoiled row is struck out in red, a sheet not known to be printed stands
// on orange, one never printed is grey.

#include "journal/print_journal.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

namespace blanker {

class TJournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows the records of `filter` in `journal` (kept, not owned; nullptr
    // shows nothing). False with the reason when the journal cannot be read.
    bool SetFilter(const TPrintJournal *journal, const TJournalFilter &filter, QString *error);
    // Reads the current filter again.
    bool Reload(QString *error);
    const TJournalTotals &Totals() const { return FTotals; }
    // The record of `row`, read when it is not read yet; nullptr when it
    // cannot be.
    const TJournalRecord *RecordAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The columns' heads and texts as wide as a column's usual content.
    static QStringList Heads();
    static QStringList Widest();

private:
    static constexpr int kPageRows = 200;
    static constexpr int kPagesKept = 50;
    struct TPage {
        QList<TJournalRecord> Records;
        QList<QStringList> Texts;
    };
    const TPage *PageOf(int row) const;

    const TPrintJournal *FJournal = nullptr;
    TJournalFilter FFilter;
    TJournalTotals FTotals;
    int FRows = 0;
    mutable QHash<int, TPage> FPages;
    mutable QList<int> FPageOrder; // the pages read, the last used last
};

} // namespace blanker
