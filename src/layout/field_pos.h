#pragma once
// The columns of the title spread ("графи") and the ordered lists of them,
// one per part of the spread: left (0), centre (1), right (2).

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

namespace blanker {

class TIniDocument;

// Receives the notice that a column changed; the notice is posted (queued),
// one per effective change, so the preview redraws after the edit returns.
class TStructureNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void PostStructureChanged();

signals:
    // Message 3041: the structure changed, redraw the preview.
    void BlankStructureChanged();
};

class TFieldPos {
public:
    // Reads the column's section from `ini` (nullptr: defaults only).
    TFieldPos(const QString &name, const TIniDocument *ini, TStructureNotifier *notifier = nullptr);

    // Reads the seven keys of the section `Name`; posts nothing.
    void Load(const TIniDocument &ini);
    // Writes them, in file order.
    void Save(TIniDocument &ini) const;

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    const QString &IniFileName() const { return FIniFileName; }
    void SetIniFileName(const QString &value) { FIniFileName = value; }
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    int Part() const { return FPart; }
    void SetPart(int value);
    int Order() const { return FOrder; }
    void SetOrder(int value) { FOrder = value; } // never causes a redraw
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FirstLineShift() const { return FFirstLineShift; }
    void SetFirstLineShift(int value);
    bool Used() const { return FUsed; }
    void SetUsed(bool value);
    const QString &Hint() const { return FHint; }

    void SetNotifier(TStructureNotifier *notifier) { FNotifier = notifier; }

private:
    void Changed();

    bool FUsed = true;
    int FPart = 1;
    int FOrder = 30;
    int FRowCount = 1;
    QString FCaption;
    QString FName;
    QString FIniFileName;
    int FFirstLineShift = 0;
    QString FHint;
    QPointer<TStructureNotifier> FNotifier;
};

// An ordered list of columns that owns them: Clear and Delete free a column,
// Extract hands it over.
class TPosList {
public:
    explicit TPosList(int part = 0)
        : FPartNo(part)
    {
    }
    TPosList(const TPosList &) = delete;
    TPosList &operator=(const TPosList &) = delete;

    int PartNo() const { return FPartNo; }
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }

    int Add(std::unique_ptr<TFieldPos> item);
    void Insert(int index, std::unique_ptr<TFieldPos> item);
    void Clear() { FItems.clear(); }
    void Delete(int index);
    std::unique_ptr<TFieldPos> Extract(TFieldPos *item);
    int IndexOf(const TFieldPos *item) const;
    // The column at `index`, or nullptr outside the list.
    TFieldPos *GetItem(int index) const;
    TFieldPos *operator[](int index) const { return GetItem(index); }
    // The column named so (ignoring letter case), or nullptr.
    TFieldPos *Find(const QString &name) const;
    // Ascending by Order; columns of equal Order keep their relative order.
    void Sort();
    // Index of the last used column, -1 when none is used.
    int GetLastUsedIndex() const;
    // Printed rows of the used columns: heading pieces + RowCount - 1 each.
    int LineCount() const;

private:
    int FPartNo;
    std::vector<std::unique_ptr<TFieldPos>> FItems;
};

} // namespace blanker
