#pragma once
// "Кілька груп...": the window of a faculty's groups. Sheets are added
// (several at once, or every grade sheet of a folder) and each group is
// checked at once in a state of its own, with its own shared data; a double
// click opens the group in the main window to mend it, and its row is
// checked anew when the user comes back. All the groups are then saved as
// PDF (a file per group or one file), the groups with errors asked about
// once, with progress by group and sheet and Stop after the current sheet;
// or printed the same way, a job per group and spread.
// The list is saved and reopened as a small text file of sheet paths.

#include "grouplist/group_list.h"
#include "window/window_services.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace blanker {

class TPrintJournalUi;

class TGroupListWindow : public QDialog {
    Q_OBJECT
public:
    TGroupListWindow(TWindowServices &services, QWidget *parent);
    ~TGroupListWindow() override;

    // The columns of the table.
    enum TColumn { colName, colGraduates, colShared, colErrors, colWarnings, colState, colCount };

    const TGroupList &groups() const { return FList; }
    // Adds the sheets and checks the new groups, with progress.
    void AddSheets(const QStringList &sheets);
    void AddFolder(const QString &folder);
    // Checks the rows again (all when empty).
    void CheckRows(QList<int> rows);
    // Opens the group of `row` in the main window with its check panel.
    void OpenGroup(int row);
    void SaveList();
    void OpenList();
    void SaveAllPdf();
    // The rows of the groups that were read (the others named in `unread`);
    // none, with the user told that there is nothing `nothingTo`.
    QList<int> ReadableRows(QStringList *unread, const QString &nothingTo);
    // Every group on the printer the print commands use: a job per group and
    // spread (titles, then backs), each recorded in the print journal.
    void PrintAll();
    // The journal's side of the groups' print jobs (made with the list's state).
    TPrintJournalUi *journal();

    // The file dialogs of several sheets and of a folder; replaceable, so a
    // test can answer without a modal dialog.
    std::function<QStringList()> ChooseSheets;
    std::function<QString()> ChooseFolder;

    QTableWidget *tblGroups = nullptr;
    QPushButton *btnAddSheets = nullptr;
    QPushButton *btnAddFolder = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnOpenList = nullptr;
    QPushButton *btnSaveList = nullptr;
    QPushButton *btnSaveAllPdf = nullptr;
    QPushButton *btnPrintAll = nullptr;
    QComboBox *cbSpreads = nullptr;
    QComboBox *cbOrder = nullptr;
    QCheckBox *cbWithBlank = nullptr;
    QCheckBox *cbReverse = nullptr;
    QRadioButton *rbPerGroup = nullptr;
    QRadioButton *rbMerged = nullptr;
    QLabel *lblSummary = nullptr;
    QLabel *lblProgress = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btnStop = nullptr;

protected:
    void changeEvent(QEvent *event) override;

private:
    void ShowRow(int row);
    void ShowSummary();
    void SetBusy(bool busy, const QString &text = {});
    bool EnsureSession();
    // The groups with errors named, asked about once: true to go on.
    bool ConfirmErrors(const QList<int> &rows, bool toPdf);

    TWindowServices &FWindow;
    TGroupList FList;
    std::unique_ptr<TGroupSession> FSession;
    std::unique_ptr<TPrintJournalUi> FJournal;
    int FOpenedRow = -1; // the group sent to the main window to be mended
    bool FStop = false;
    bool FBusy = false;
};

} // namespace blanker
