/*
 * Holds one field's layout settings for a blank form, and a list of such fields. TFieldPos reads
 * and writes its settings under an INI section named after the field. Each setter that really
 * changes a value asks TStructureNotifier to post BlankStructureChanged, queued so that listeners
 * run after the current call returns. TPosList owns its items through unique_ptr, ignores indices
 * out of range, finds by name regardless of case, sorts by Order while keeping ties in place, and
 * counts the lines its used fields take.
 */
#include "layout/field_pos.h"

#include "text/ini_document.h"
#include "text/text_utils.h"

#include <algorithm>

namespace blanker {

void TStructureNotifier::PostStructureChanged()
{
    // The signal is emitted later from the event loop, not inside the setter. Each change posts
    // its own event.
    QMetaObject::invokeMethod(
        this, [this] { emit BlankStructureChanged(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- TFieldPos

TFieldPos::TFieldPos(const QString &name, const TIniDocument *ini, TStructureNotifier *notifier)
    : FName(name)
    , FNotifier(notifier)
{
    // Without an ini the field keeps no file name and loads nothing.
    if (ini) {
        FIniFileName = ini->fileName();
        Load(*ini);
    }
}

void TFieldPos::Load(const TIniDocument &ini)
{
    FCaption = ini.readString(FName, QStringLiteral("Caption"), QString());
    // Missing keys take the defaults shown: Part 1, Order 30, RowCount 1, FirstLineShift 0 and
    // Used true.
    FPart = ini.readInteger(FName, QStringLiteral("Part"), 1);
    FOrder = ini.readInteger(FName, QStringLiteral("Order"), 30);
    FRowCount = ini.readInteger(FName, QStringLiteral("RowCount"), 1);
    FFirstLineShift = ini.readInteger(FName, QStringLiteral("FirstLineShift"), 0);
    FUsed = ini.readBool(FName, QStringLiteral("Used"), true);
    FHint = ini.readString(FName, QStringLiteral("Hint"), QString());
}

void TFieldPos::Save(TIniDocument &ini) const
{
    // Every key is written, including those still at their defaults.
    ini.writeString(FName, QStringLiteral("Caption"), FCaption);
    ini.writeInteger(FName, QStringLiteral("Part"), FPart);
    ini.writeInteger(FName, QStringLiteral("Order"), FOrder);
    ini.writeInteger(FName, QStringLiteral("RowCount"), FRowCount);
    ini.writeInteger(FName, QStringLiteral("FirstLineShift"), FFirstLineShift);
    ini.writeBool(FName, QStringLiteral("Used"), FUsed);
    ini.writeString(FName, QStringLiteral("Hint"), FHint);
}

void TFieldPos::Changed()
{
    // A field with no notifier changes silently.
    if (FNotifier)
        FNotifier->PostStructureChanged();
}

void TFieldPos::SetCaption(const QString &value)
{
    // Setting the same value returns early, so no notification is posted; the other setters do the
    // same.
    if (value == FCaption)
        return;
    FCaption = value;
    Changed();
}

void TFieldPos::SetPart(int value)
{
    if (value == FPart)
        return;
    FPart = value;
    Changed();
}

void TFieldPos::SetRowCount(int value)
{
    if (value == FRowCount)
        return;
    FRowCount = value;
    Changed();
}

void TFieldPos::SetFirstLineShift(int value)
{
    if (value == FFirstLineShift)
        return;
    FFirstLineShift = value;
    Changed();
}

void TFieldPos::SetUsed(bool value)
{
    if (value == FUsed)
        return;
    FUsed = value;
    Changed();
}

// ----------------------------------------------------------------- TPosList

int TPosList::Add(std::unique_ptr<TFieldPos> item)
{
    FItems.push_back(std::move(item));
    // The new item always goes last, so its index is the new Count minus one.
    return Count() - 1;
}

void TPosList::Insert(int index, std::unique_ptr<TFieldPos> item)
{
    // The index is clamped: -5 inserts at the front, and anything past Count appends.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, std::move(item));
}

void TPosList::Delete(int index)
{
    // An index out of range is ignored, not reported.
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

std::unique_ptr<TFieldPos> TPosList::Extract(TFieldPos *item)
{
    // Ownership goes back to the caller. An item not in the list gives nullptr and the list is
    // unchanged.
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TFieldPos> taken = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    return taken;
}

int TPosList::IndexOf(const TFieldPos *item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == item)
            return i;
    return -1;
}

TFieldPos *TPosList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[size_t(index)].get();
}

TFieldPos *TPosList::Find(const QString &name) const
{
    // The first match wins, compared without regard to case.
    for (const auto &item : FItems)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

void TPosList::Sort()
{
    // The stable sort keeps fields with equal Order in their current relative order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto &a, const auto &b) { return a->Order() < b->Order(); });
}

int TPosList::GetLastUsedIndex() const
{
    // The result is -1 when no field is used.
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[size_t(i)]->Used())
            return i;
    return -1;
}

int TPosList::LineCount() const
{
    int rows = 0;
    for (const auto &item : FItems)
        if (item->Used())
            rows += int(CountParts(item->Caption(), u'~')) + item->RowCount() - 1;
    return rows;
}

} // namespace blanker
