#pragma once
// The window "Журнал друку": the journal's records, newest first, filtered
// by group, by graduate (a part of the name or the blank's number, searched
// as it is typed) and by a range of dates, with the totals of the filter.
// The records are read a page at a time (TJournalModel), so the window
// opens a journal of many years at once.
//
// Sheets not known to be printed (the print was cut short before the print
// system confirmed the job) are shown on orange, named above the table,
// and settled one by one or together: printed, spoiled with a reason, or
// not printed; the settlement keeps the system user and the time. Selected
// records are marked spoiled with a reason or have their mark taken off;
// the filter's records are exported, as they are read, to .xlsx (a
// registration book to print and sign) or CSV. The window keeps a
// connection of its own that only reads (a change opens the journal for
// writing just for itself), and reads again whenever it is shown or
// Refresh() is called.
//
// The journal may be this computer's file or an institution's PostgreSQL
// server (the line above the buttons says which); the window works the
// same on both, the filters running where the journal is. With a server,
// "Перенести журнал цього комп’ютера..." moves the local journal onto it
// (once: moving again adds nothing), and "Де журнал..." (ChooseStore)
// chooses where the journal is kept.

#include "journal/print_journal.h"
#include "journal/ui/journal_dialogs.h"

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
    // Shows the journal at `location` (a file or a server) from now on.
    void SetLocation(const QString &location);
    QString Location() const { return FPath; }
    // This computer's journal file, which MoveToServer() moves; empty: the
    // window offers no move.
    QString LocalPath;
    // Moves the local journal onto the server shown, after asking; says what
    // was moved.
    void MoveToServer();
    // The records shown: how many, and the one in `row` (nullptr past the end).
    int ShownCount() const;
    const TJournalRecord *ShownAt(int row) const;
    TJournalFilter Filter() const;

    // The reasons offered for a spoiled sheet.
    static QStringList SpoilReasons();

    // What the window asks and tells; tests answer instead of dialogs.
    // The reason for the mark of `sheets`, or none when cancelled.
    std::function<std::optional<QString>(const QList<TJournalRecord> &sheets, const QStringList &offered)> AskReason;
    // How `sheets` not known to be printed are settled, or none.
    std::function<std::optional<TSettleAnswer>(const QList<TJournalRecord> &sheets, const QStringList &offered)>
        AskSettle;
    // The file to export to, or empty when cancelled.
    std::function<QString(const QString &caption, const QString &filter, const QString &proposed)> AskSaveFile;
    std::function<void(const QString &text)> ShowError;
    std::function<void(const QString &text)> ShowInfo;
    std::function<bool(const QString &question)> Confirm;
    // Where the journal is to be kept: the new location, or none when the
    // user cancelled; unset, the window offers no such choice.
    std::function<std::optional<QString>()> ChooseStore;
    // The group shown in the main window (the grade sheet's name without
    // extension), and what prints `sheets`, its spoiled sheets still owed,
    // again; unset, the window offers no such step.
    std::function<QString()> WindowGroup;
    std::function<void(const QList<TJournalRecord> &sheets)> ReprintSpoiled;

    QComboBox *cbGroup = nullptr;
    QLineEdit *edGraduate = nullptr;
    QCheckBox *cbFrom = nullptr;
    QDateEdit *deFrom = nullptr;
    QCheckBox *cbTo = nullptr;
    QDateEdit *deTo = nullptr;
    QCheckBox *cbUnsettled = nullptr;
    QLabel *lblUnsettled = nullptr;
    QTableView *tvRecords = nullptr;
    QLabel *lblTotals = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblWhere = nullptr;
    QPushButton *btnStore = nullptr;
    QPushButton *btnMove = nullptr;
    QPushButton *btnSettle = nullptr;
    QPushButton *btnSpoil = nullptr;
    QPushButton *btnUnmark = nullptr;
    QPushButton *btnReprintSpoiled = nullptr;
    QPushButton *btnXlsx = nullptr;
    QPushButton *btnCsv = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<TJournalRecord> Selected(const std::function<bool(const TJournalRecord &)> &which) const;
    QList<qint64> SelectedIds(const std::function<bool(const TJournalRecord &)> &which) const;
    void UpdateButtons();
    void MarkSelected();
    void UnmarkSelected();
    void SettleSelected();
    void Export(bool xlsx);
    void FillGroups();
    void ShowUnsettled();
    // The journal opened for a change; nullptr (the user told) when it cannot be.
    std::unique_ptr<TPrintJournal> Writer();

    QString FPath;
    QList<TJournalRecord> FOwed; // the spoiled sheets of the window's group still owed
    std::unique_ptr<TPrintJournal> FJournal;
    TJournalModel *FModel = nullptr;
    bool FFilling = false;
};

} // namespace blanker
