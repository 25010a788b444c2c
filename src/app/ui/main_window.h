#pragma once
// The main window, a shell: the ribbon built from the parts' tabs with the
// "Меню" button, the graduate list on the left, the preview in the middle,
// help on the right, the status bar below. Each tab or panel is a part of its
// subsystem that reaches the window through TWindowServices; the window
// lays them out, keeps its own place and size, and connects them.

#include "window/window_services.h"
#include "settings/settings_store.h"
#include "shareddata/shared_data.h"

#include <QHash>
#include <QMainWindow>

class QLabel;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTimer;

namespace blanker {

class TFloatingPanels;
class TFontCommands;
class TGroupCheckCommands;
class TImportCommands;
class TLayoutTab;
class TLineEditing;
class TMarksTab;
class TPdfCommands;
class TGroupListCommands;
class TPreview;
class TPrintTab;
class TSharedDataCommands;
class TUpdateCommands;

class TMainF : public QMainWindow, public TWindowServices {
    Q_OBJECT
public:
    explicit TMainF(TAppState &state, QWidget *parent = nullptr);
    ~TMainF() override;

    // The parts, for the tests that drive them.
    TPreview *preview() const { return FPreview; }
    TLineEditing *lineEditing() const { return FLines; }
    TLayoutTab *layoutTab() const { return FLayout; }
    TFontCommands *fonts() const { return FFonts; }
    TMarksTab *marksTab() const { return FMarks; }
    TSharedDataCommands *sharedDataCommands() const { return FSharedCommands; }
    TImportCommands *imports() const { return FImport; }
    TPrintTab *printTab() const { return FPrint; }
    TPdfCommands *pdf() const { return FPdf; }
    TGroupListCommands *groupList() const { return FGroupList; }
    TGroupCheckCommands *groupCheck() const { return FCheck; }
    TUpdateCommands *updates() const { return FUpdates; }
    QLabel *layoutMissingLabel() const { return lblLayoutMissing; }

    // Shows the window where the user left it, or maximised at the first start.
    void ShowAtStart();
    // The deferred start-up step, run once the window is on screen.
    void wmDeferredStart();
    bool isStarted() const { return FStarted; }
    // A grade sheet to import once the window has started (from the command line).
    void setStartupSheet(const QString &fileName) { FStartupSheet = fileName; }
    // Whether the layout has changes that are not saved.
    bool IsLayoutModified() const;
    QString statusMessage() const;

    // Tests answer messages, choose files and see what would be opened here
    // instead of dialogs and the desktop.
    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString &, QMessageBox::StandardButtons)> AskHook;
    std::function<QString(bool save, const QString &filter)> FileDialogHook;
    std::function<bool(const QString &path)> OpenWithDesktop;

    // TWindowServices
    QWidget *windowWidget() override { return this; }
    TAppState &state() override { return FState; }
    TSettingsStore &settingsStore() override { return FStore; }
    TSharedData &sharedData() override { return FShared; }
    QAction *action(const QString &name) const override { return FActions.value(name); }
    QAction *makeAction(const QString &name, const QString &caption, const QString &hint = {},
                        const QKeySequence &shortcut = {}, const QString &icon = {}) override;
    void DrawData() override;
    void RedrawBlank() override;
    void RedrawPreview() override;
    void ShowPage(TPart page) override;
    void FrameField(TPart spread, const QRectF &area) override;
    void ShowTab(const QString &name) override;
    QString CurrentTabName() const override;
    void ShowImportedGroup(const QString &sheetFile) override;
    void OpenGroupSheet(const QString &sheetFile) override;
    QPrinter *OutputPrinter() override;
    void ShowGroupSharedData(const QString &fileName) override;
    void SelectPupil(int row) override;
    QList<int> GroupPupils() const override;
    void FocusPupilList() override;
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons) override;
    void QueueMessage(const QString &text, bool first = true) override;
    void ShowQueuedMessages() override;
    QString ChooseFile(bool save, const QString &filter, const QString &defaultSuffix = {},
                       const QString &proposedName = {}) override;
    bool OpenPath(const QString &path) override { return OpenWithDesktop && OpenWithDesktop(path); }
    void ShowWait(bool show, const QString &text) override;
    TWaitPanel *waitPanel() override { return WaitPanel; }
    void ProcessMessages() override;
    void ShowStatusMessage(const QString &text, int ms) override;
    void ShowTips(const QStringList &tips) override;
    bool IsStarted() const override { return FStarted; }
    void ManagePanel(QWidget *panel, std::function<void()> cancel) override;
    QPoint PanelPlace(QWidget *button) const override;
    QRect ClientArea() const override;
    void PlaceBesidePage(QWidget *window, const QRect &remembered) override;
    bool LayoutReadyForOutput() override;
    void UpdateOutputActions() override;
    bool ConfirmSchoolName(bool toPdf) override;
    TGroupCheck CheckWholeGroup(bool showPanel) override;
    void ScheduleGroupRecount() override;
    QMarginsF UnprintableMargins() override;

Q_SIGNALS:
    void started();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void createParts();
    void createRibbon();
    void createCentre();
    void createStatusBar();
    // The graduate list as wide as the user left it, or as its names need.
    void SizePupilList();
    void lbPupilsClick();
    void IdleUpdate();
    void layoutStateChanged();
    // The window a message box or file dialog belongs over.
    QWidget *DialogParent();

    TAppState &FState;
    TSettingsStore FStore;
    TSharedData FShared;
    QStringList FPendingMessages; // warnings raised while loading, shown once started
    QHash<QString, QAction *> FActions;
    bool FStarted = false;
    bool FDeferredQueued = false;
    bool FCameFromOutside = true; // the first activation counts as a return
    QString FStartupSheet;
    QString FLastFolder;
    QString FLayoutError;    // why the layout at start did not load
    QString FGroupShared;    // the group's own shared data file shown in the title
    QRect FNormalRect;       // the window's place when last neither maximised nor full screen
    TFloatingPanels *FPanels = nullptr;

    TPreview *FPreview = nullptr;
    TLineEditing *FLines = nullptr;
    TLayoutTab *FLayout = nullptr;
    TFontCommands *FFonts = nullptr;
    TMarksTab *FMarks = nullptr;
    TSharedDataCommands *FSharedCommands = nullptr;
    TImportCommands *FImport = nullptr;
    TPrintTab *FPrint = nullptr;
    TPdfCommands *FPdf = nullptr;
    TGroupListCommands *FGroupList = nullptr;
    TGroupCheckCommands *FCheck = nullptr;
    TUpdateCommands *FUpdates = nullptr;

    QTabWidget *sPageControl1 = nullptr;
    QListWidget *lbPupils = nullptr;
    QSplitter *FCentreSplitter = nullptr;
    QLabel *lblHelp1 = nullptr;
    QLabel *lblHelp2 = nullptr;
    QLabel *lblStatusMessage = nullptr;
    QLabel *lblLayoutMissing = nullptr;
    QLabel *lblGroupShared = nullptr;
    QTimer *FStatusMessageTimer = nullptr;
    QTimer *FIdleTimer = nullptr;
    TWaitPanel *WaitPanel = nullptr;
};

} // namespace blanker
