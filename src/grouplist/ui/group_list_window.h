#pragma once
// "Кілька груп...": the window of a faculty's groups, an ordinary window of
// its own beside the main one (minimised or covered, it leaves the main
// window and its preview alone). Sheets are added (several at once, or every
// grade sheet of a folder) and each group is checked in a state of its own,
// with its own shared data; a double click opens the group in the main
// window to mend it.
//
// A check is never stale: a group is checked again a moment after its sheet
// or its shared data changes on disk (a file watcher, and a look every two
// seconds for what a watcher misses), when the user comes back from the main
// window, and every group right before a print or a save starts; a change of
// the saved settings or layout reads them again and checks every group.
//
// All the groups are then saved as PDF (a file per group or one file) or
// printed, a job per group and spread, with the pause to turn the stack
// between titles and backs (per group or all titles first). The questions
// of one group are asked once for the whole run: no institution name, the
// groups with errors, sheets printed before. Progress by group and sheet;
// Stop finishes the current sheet and sends nothing after it.
//
// The list is kept between runs in the user folder without asking; it can
// also be saved and reopened as a text file of sheet paths.

#include "grouplist/group_list.h"
#include "journal/ui/print_journal_ui.h"
#include "window/window_services.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

namespace blanker {

class TGroupListWindow : public QWidget {
    Q_OBJECT
public:
    // A window of its own: `parent` is for tests and tools only.
    explicit TGroupListWindow(TWindowServices &services, QWidget *parent = nullptr);
    ~TGroupListWindow() override;

    // The columns of the table.
    enum TColumn { colName, colGraduates, colShared, colErrors, colWarnings, colState, colCount };

    const TGroupList &groups() const { return FList; }
    // Adds the sheets and checks the new groups, with progress.
    void AddSheets(const QStringList &sheets);
    void AddFolder(const QString &folder);
    // Checks the groups of `rows` again, with progress.
    void CheckRows(QList<int> rows);
    // Checks again the groups whose files changed since their check (every
    // group when the saved settings or layout changed).
    void CheckStale();
    // "Перевірити знову": the settings and the layout read again, every group checked.
    void CheckAll();
    // Opens the group of `row` in the main window with its check panel.
    void OpenGroup(int row);
    void SaveList();
    void OpenList();
    void SaveAllPdf();
    // The rows of the groups that were read (the others named in `unread`);
    // none, with the user told that there is nothing `nothingTo`.
    QList<int> ReadableRows(QStringList *unread, const QString &nothingTo);
    // Every group on the printer the print commands use: a job per group and
    // spread, the pause to turn the stack before the backs, each sheet
    // recorded in the print journal.
    void PrintAll();
    // The journal's side of the groups' print jobs, made with the state the
    // groups are loaded into (anew when the settings are read again).
    TPrintJournalUi *journal();
    // Where the list is kept between runs.
    QString KeptListFile() const;

    // The file dialogs of several sheets and of a folder (`caption` says what
    // the folder is for, `start` where the dialog opens); replaceable, so a
    // test can answer without a modal dialog.
    std::function<QStringList()> ChooseSheets;
    std::function<QString(const QString &caption, const QString &start)> ChooseFolder;
    // The question about sheets printed before, asked once for a run; by
    // default the journal's own box. Replaceable, so a test can answer it.
    std::function<TReprintAnswer(const QString &text, bool group)> AskReprint;

    QTableWidget *tblGroups = nullptr;
    QPushButton *btnAddSheets = nullptr;
    QPushButton *btnAddFolder = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnRecheck = nullptr;
    QPushButton *btnOpenList = nullptr;
    QPushButton *btnSaveList = nullptr;
    QPushButton *btnSaveAllPdf = nullptr;
    QPushButton *btnPrintAll = nullptr;
    QComboBox *cbSpreads = nullptr;
    QComboBox *cbOrder = nullptr;
    QComboBox *cbPrintOrder = nullptr;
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
    void showEvent(QShowEvent *event) override;

private:
    void ShowRow(int row);
    void ShowSummary();
    void SetBusy(bool busy, const QString &text = {});
    bool EnsureSession();
    void ResetSession();
    // Every group checked anew before a run; false when none could be.
    bool CheckBeforeRun();
    // The groups with errors named, asked about once: true to go on.
    bool ConfirmErrors(const QList<int> &rows, bool toPdf);
    // The list into KeptListFile(); a failure is told once.
    void KeepList();
    void LoadKeptList();
    // The watcher follows the sheets, their shared data and their folders.
    void WatchFiles();

    TWindowServices &FWindow;
    TGroupList FList;
    std::unique_ptr<TGroupSession> FSession;
    std::unique_ptr<TPrintJournalUi> FJournal;
    QFileSystemWatcher *FWatcher = nullptr;
    QTimer *FChangeTimer = nullptr; // a moment after a change on disk
    QTimer *FLookTimer = nullptr;   // every two seconds
    int FOpenedRow = -1; // the group sent to the main window to be mended
    bool FStop = false;
    bool FBusy = false;
    bool FAsking = false;    // a run's questions are open: no check changes the rows under them
    bool FPreparing = false; // the session reads the settings and the layout
    bool FKeepFailureTold = false;
};

} // namespace blanker
