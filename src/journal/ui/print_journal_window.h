#pragma once
// The window "Журнал друку": the journal's records, newest first, filtered
// by group, by graduate (a part of the name or the blank's number, searched
// as it is typed) and by a range of dates, with the totals of the filter.
// Selected records are marked spoiled with a reason (chosen or typed; the
// mark keeps the system user and the time) or have their mark taken off; the
// filtered records are exported to .xlsx (a registration book to print and
// sign) or CSV. The window keeps its own connection to the journal and reads
// it again whenever it is shown or Refresh() is called.

#include "journal/print_journal.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace blanker {

class TJournalModel;

class TPrintJournalWindow : public QDialog {
    Q_OBJECT
public:
    explicit TPrintJournalWindow(QString journalPath, QWidget *parent = nullptr);
    ~TPrintJournalWindow() override;

    // Reads the journal again (opening it when it is not open) and shows the
    // records of the filter.
    void Refresh();
    // The records shown, in the order shown.
    const QList<TJournalRecord> &Shown() const;
    TJournalFilter Filter() const;

    // The reasons offered for a spoiled sheet.
    static QStringList SpoilReasons();

    // What the window asks and tells; tests answer instead of dialogs.
    // The reason for the mark, or none when cancelled.
    std::function<std::optional<QString>(const QStringList &offered)> AskReason;
    // The file to export to, or empty when cancelled.
    std::function<QString(const QString &caption, const QString &filter, const QString &proposed)> AskSaveFile;
    std::function<void(const QString &text)> ShowError;

    QComboBox *cbGroup = nullptr;
    QLineEdit *edGraduate = nullptr;
    QCheckBox *cbFrom = nullptr;
    QDateEdit *deFrom = nullptr;
    QCheckBox *cbTo = nullptr;
    QDateEdit *deTo = nullptr;
    QTableView *tvRecords = nullptr;
    QLabel *lblTotals = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnSpoil = nullptr;
    QPushButton *btnUnmark = nullptr;
    QPushButton *btnXlsx = nullptr;
    QPushButton *btnCsv = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<qint64> SelectedIds(bool spoiledOnly) const;
    void UpdateButtons();
    void MarkSelected();
    void UnmarkSelected();
    void Export(bool xlsx);
    void FillGroups();

    QString FPath;
    std::unique_ptr<TPrintJournal> FJournal;
    TJournalModel *FModel = nullptr;
    bool FFilling = false;
};

} // namespace blanker
