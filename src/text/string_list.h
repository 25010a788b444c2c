#pragma once
// An ordered list of texts that doubles as a name=value dictionary, as the
// program's dictionaries (mark names, number words, subject headers) need:
// the name of an entry is its text up to the first "=", the value the rest;
// a lookup takes the first entry whose name matches ignoring letter case
// (Cyrillic included) and is exact otherwise.

#include <QString>
#include <QStringList>

namespace blanker {

class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<QString> entries) : FItems(entries) {}
    explicit TStringList(const QStringList &entries) : FItems(entries) {}

    qsizetype count() const { return FItems.size(); }
    bool isEmpty() const { return FItems.isEmpty(); }
    const QString &operator[](qsizetype i) const { return FItems[i]; }
    void add(const QString &entry) { FItems.append(entry); }
    void clear() { FItems.clear(); }
    const QStringList &items() const { return FItems; }
    void setItems(const QStringList &items) { FItems = items; }

    // Name and value of entry i.
    QString nameAt(qsizetype i) const;
    QString valueAt(qsizetype i) const;
    // Index of the first entry named `name`, or -1.
    qsizetype indexOfName(const QString &name) const;
    // Value of the first entry named `name`; empty when none.
    QString value(const QString &name) const;

    bool operator==(const TStringList &other) const = default;

private:
    QStringList FItems;
};

} // namespace blanker
