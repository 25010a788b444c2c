/*
 * Serves the journal to a Qt table view page by page: SetFilter counts the filter's records
 * through Totals to fix the row count, and a row's page is read only when the view first asks for
 * it. Each page keeps its row texts, made once per record, and the least recently used page is
 * dropped once the cache is full. Each cell takes its text from the JournalColumns() index that
 * kShown gives, with tooltips, colours and strike-through setting unconfirmed, spoiled and not
 * printed sheets apart.
 */
#include "journal/ui/journal_model.h"

#include <QColor>
#include <QFont>

namespace blanker {

namespace {

// Indexes into JournalColumns(), in the order shown.
constexpr int kShown[] = {0, 1, 2, 3, 4, 5, 6, 18, 7, 15, 8, 9, 10, 13, 21, 16, 17, 19, 20};
constexpr int kSheetColumn = 10;  // the grade sheet: its path, hash and layout in the tooltip
constexpr int kSpoiledColumn = 14; // the columns before it are struck out on a spoiled sheet

} // namespace

// One heading per entry of kShown, in its order, so the two lists change together.
QStringList TJournalModel::Heads()
{
    return {QStringLiteral("Дата і час"), QStringLiteral("Група"),      QStringLiteral("Випускник"),
            QStringLiteral("Серія"),      QStringLiteral("Номер"),      QStringLiteral("Реєстр. №"),
            QStringLiteral("Розворот"),   QStringLiteral("Стан"),       QStringLiteral("З бланком"),
            QStringLiteral("Зіпсовано"),  QStringLiteral("Принтер"),    QStringLiteral("Завдання"),
            QStringLiteral("Відомість"),  QStringLiteral("Надрукував"), QStringLiteral("Комп’ютер"),
            QStringLiteral("Позначив"),
            QStringLiteral("Коли позначено"), QStringLiteral("Стан встановив"), QStringLiteral("Коли встановлено")};
}

// Sample texts in the order of Heads(), one per shown column, for measuring column widths.
QStringList TJournalModel::Widest()
{
    return {QStringLiteral("00.00.0000 00:00:00"), QStringLiteral("КН-41-2026"),
            QStringLiteral("Вакуленко-Сіра Дарина Василівна"), QStringLiteral("ВА24"), QStringLiteral("0000000"),
            QStringLiteral("24/0000"), QStringLiteral("Розворот"), QStringLiteral("невідомо, чи надруковано"),
            QStringLiteral("З бланком"), QStringLiteral("зім’ятий аркуш"), QStringLiteral("Canon_LBP6030"),
            QStringLiteral("Завдання"), QStringLiteral("КН-41-2026.xlsx"), QStringLiteral("Надрукував"),
            QStringLiteral("dean-office-pc"),
            QStringLiteral("Позначив"), QStringLiteral("00.00.0000 00:00:00"), QStringLiteral("Стан встановив"),
            QStringLiteral("00.00.0000 00:00:00")};
}

bool TJournalModel::SetFilter(const TPrintJournal *journal, const TJournalFilter &filter, QString *error)
{
    // The reset brackets the whole change, so attached views drop their rows and no cached page
    // outlives the old filter.
    beginResetModel();
    FJournal = journal;
    FFilter = filter;
    FPages.clear();
    FPageOrder.clear();
    FTotals = {};
    FRows = 0;
    bool ok = true;
    if (FJournal) {
        ok = FJournal->Totals(FFilter, &FTotals, error);
        // When the count fails the table stays empty and the caller gets false with the reason.
        if (ok)
            FRows = int(std::min<qint64>(FTotals.Sheets + FTotals.NotPrinted, std::numeric_limits<int>::max()));
        else
            FTotals = {};
    }
    endResetModel();
    return ok;
}

bool TJournalModel::Reload(QString *error)
{
    return SetFilter(FJournal, FFilter, error);
}

const TJournalModel::TPage *TJournalModel::PageOf(int row) const
{
    if (!FJournal || row < 0 || row >= FRows)
        return nullptr;
    // Row r lies on page r / kPageRows at position r % kPageRows, as RecordAt and data() also
    // compute.
    const int page = row / kPageRows;
    auto it = FPages.find(page);
    if (it == FPages.end()) {
        // The page after one already read goes on from its last record (no
        // counting over the rows before it).
        qint64 below = 0;
        if (auto before = FPages.constFind(page - 1); before != FPages.cend() && !before->Records.isEmpty())
            below = before->Records.last().Id;
        TPage read;
        QString error;
        // Without a read page before it the offset is used; a failed read returns null and caches
        // nothing, so a later request tries again.
        if (!FJournal->Page(FFilter, qint64(page) * kPageRows, kPageRows, &read.Records, &error, below))
            return nullptr;
        TJournalRowTexts texts;
        read.Texts.reserve(read.Records.size());
        for (const TJournalRecord &r : std::as_const(read.Records))
            read.Texts.append(texts(r));
        // When the cache is full the page used longest ago, first in FPageOrder, is dropped.
        if (FPages.size() >= kPagesKept && !FPageOrder.isEmpty())
            FPages.remove(FPageOrder.takeFirst());
        it = FPages.insert(page, std::move(read));
    }
    // Every access, read or cached, moves the page to the end of FPageOrder as most recently used.
    FPageOrder.removeOne(page);
    FPageOrder.append(page);
    return &*it;
}

const TJournalRecord *TJournalModel::RecordAt(int row) const
{
    const TPage *page = PageOf(row);
    const int at = row % kPageRows;
    return page && at < page->Records.size() ? &page->Records[at] : nullptr;
}

int TJournalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int TJournalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kShown));
}

QVariant TJournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return Heads().value(section);
}

QVariant TJournalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= FRows)
        return {};
    const TPage *page = PageOf(index.row());
    const int at = index.row() % kPageRows;
    // A page that could not be read, or holds fewer records than FRows counted, leaves the cell
    // empty.
    if (!page || at >= page->Records.size())
        return {};
    const TJournalRecord &r = page->Records[at];
    // The view's column is mapped through kShown to the JournalColumns() index used by the texts
    // and the checks below.
    const int column = kShown[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return page->Texts[at].value(column);
    case Qt::ToolTipRole:
        if (column == kSheetColumn)
            return QVariant(r.SheetFile + QStringLiteral("\nSHA-256: ") + r.SheetSha256 + QStringLiteral("\nМакет: ")
                            + r.Layout);
        if (r.Status == TSheetStatus::Sent)
            return QStringLiteral("Невідомо, чи надруковано цей аркуш: друк перервано, перш ніж система друку "
                                  "підтвердила завдання. Перевірте бланк і встановіть стан аркуша.");
        return {};
    case Qt::ForegroundRole:
        if (r.Spoiled)
            return QColor(0xA0, 0, 0);
        if (r.Status == TSheetStatus::NotPrinted)
            return QColor(0x70, 0x70, 0x70);
        return {};
    case Qt::BackgroundRole:
        return r.Status == TSheetStatus::Sent ? QVariant(QColor(0xFF, 0xE0, 0xB2)) : QVariant();
    case Qt::FontRole:
        if (r.Spoiled) {
            QFont f;
            // Only the columns before kSpoiledColumn are struck out; the rest stay plain.
            f.setStrikeOut(column < kSpoiledColumn);
            return f;
        }
        return {};
    default:
        return {};
    }
}

} // namespace blanker
