#pragma once
// What the main window does for its parts: TWindowServices, implemented once
// over the window's own widgets (the graduate list, the tabs, the status bar,
// the help column, the wait panel) and the parts it holds. TMainF derives from
// it and builds those widgets and parts; nothing here lays anything out.
//
// Tests answer messages, choose files and see what would be opened through
// the three hooks instead of dialogs and the desktop.

#include "settings/settings_store.h"
#include "shareddata/shared_data.h"
#include "window/window_services.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QLabel;
class QListWidget;
class QTabWidget;
class QTimer;

namespace blanker {

class TElidedLabel;
class TFloatingPanels;
class TFontCommands;
class TGroupCheckCommands;
class TGroupListCommands;
class TImportCommands;
class TLayoutTab;
class TLineEditing;
class TMarksTab;
class TPdfCommands;
class TPreview;
class TPrintTab;
class TSharedDataCommands;
class TUpdateCommands;

class TShellServices : public QMainWindow, public TWindowServices {
    Q_OBJECT
public:
    TShellServices(TAppState &state, QWidget *parent);
    ~TShellServices() override;

    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString &, QMessageBox::StandardButtons)> AskHook;
    std::function<QString(bool save, const QString &filter)> FileDialogHook;
    std::function<bool(const QString &path)> OpenWithDesktop;

    QString statusMessage() const;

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
    void OpenGroupSheet(const QString &sheetFile) override;
    QPrinter *OutputPrinter() override;
    void SelectPupil(int row) override;
    QList<int> GroupPupils() const override;
    QList<int> SelectedPupils() const override;
    void FocusPupilList() override;
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton AskWithCaptions(QMessageBox::Icon icon, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                const QMap<QMessageBox::StandardButton, QString> &captions,
                                                QMessageBox::StandardButton defaultButton) override;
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

protected:
    // The window a message box or file dialog belongs over.
    QWidget *DialogParent();

    TAppState &FState;
    TSettingsStore FStore;
    TSharedData FShared;
    QStringList FPendingMessages; // warnings raised while loading, shown once started
    QHash<QString, QAction *> FActions;
    bool FStarted = false;
    QString FLastFolder;
    QString FLayoutError; // why the layout at start did not load
    TFloatingPanels *FPanels = nullptr;
    TWaitPanel *WaitPanel = nullptr;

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
    QLabel *lblHelp1 = nullptr;
    TElidedLabel *lblStatusMessage = nullptr;
    QLabel *lblLayoutMissing = nullptr;
    QTimer *FStatusMessageTimer = nullptr;
};

} // namespace blanker
