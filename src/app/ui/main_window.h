#pragma once
// The main window: ribbon with six tabs and the "Меню" button, graduate list
// on the left, help on the right, preview in the middle, status bar below,
// and the floating panels. It binds the controls to the application state and
// calls the core; the logic stays in the core.

#include "app/app_state.h"
#include "check/group_check.h"
#include "render/draw_state.h"
#include "print/zoom_model.h"
#include "settings/settings_store.h"
#include "shareddata/shared_data.h"
#include "update/download_meter.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QPrinter;
class QLabel;
class QListWidget;
class QMenu;
class QSlider;
class QSplitter;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolButton;

namespace blanker {

class TSharedDataF;
class TStructureF;
class TWaitPanel;
class TAdaptToPrinterPanel;
class TGroupCheckPanel;
class TPdfExportPanel;
class TPagePainter;
class TRadioGroup;
class TRibbonPage;
class TMarkNamesPanel;
class TEctsScalePanel;
class TUpdateClient;
class TAboutBox;
class THelp;
struct TUpdateCheckResult;
struct TDownloadResult;

class TMainF : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainF(TAppState &state, QWidget *parent = nullptr);
    ~TMainF() override;

    TAppState &state() { return FState; }
    TSettingsStore &settingsStore() { return FStore; }
    TSharedData &sharedData() { return FShared; }
    TSharedDataF *sharedDataWindow() const { return SharedDataF; }
    TStructureF *structureWindow() const { return StructureF; }
    QAction *action(const QString &name) const { return FActions.value(name); }

    // Shows the window where the user left it, or maximised at the first start.
    void ShowAtStart();

    void ShowWait(bool show, const QString &text);
    void ShowTips(const QStringList &tips);
    // Lets pending events run, so Stop and other input reach a long operation.
    void ProcessMessages();
    bool isStarted() const { return FStarted; }
    // Whether the layout has changes that are not saved.
    bool IsLayoutModified() const;

    // Every message box of the window goes through here, with the product
    // name as its caption. Tests answer through AskHook instead of a dialog.
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons);
    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString &, QMessageBox::StandardButtons)> AskHook;

    // The deferred start-up step, run once the window is on screen.
    void wmDeferredStart();
    // A grade sheet to import once the window has started (from the command line).
    void setStartupSheet(const QString &fileName) { FStartupSheet = fileName; }

    // Commands of the "Дані" tab.
    // The shared-data window, modal; OK saves the settings with the default
    // shared data, anything else brings the saved data back.
    void acSharedDataExecute();
    void ImportSheet(const QString &fileName);
    void acImportFromExcelExecute();
    void btnOpenTemplateClick();
    // Commands of the "Макет" tab.
    // True when a layout was opened.
    bool acOpenBlankExecute();
    // The structure window, modal; OK keeps the changes (the layout counts as
    // changed), anything else reads the layout in use again.
    void acBlankStructureExecute();
    bool SaveLayoutAs();
    void acSaveBlankSettingsExecute();
    void acRestoreDefaultBlankExecute();

    // Fonts: the chosen font of a fonts-menu tag (1..5) is taken over and the
    // data redrawn; tag -1 restores all five after asking.
    void ChooseFont(int tag);
    void ApplyChosenFont(int tag, const QFont &font = QFont());
    // The Z style of the empty rows of the back spread.
    void mBigZClick(int zView);
    // Redraw the data of the current spread, or the whole preview.
    void DrawData();
    void RedrawPreview();
    // The grey blank alone (its rows follow the lines), live while a line is dragged.
    void RedrawBlank();
    // Preview: the spread shown, the zoom, the blank and the lines.
    void ShowPage(TPart page);
    void ApplyZoom();
    void ShowPageLines(bool visible);
    TZoomModel &zoom() { return FZoom; }
    class TPreviewPanel *preview() const { return FPreview; }
    // Warnings of the last data drawing (subjects left off the sheet).
    const QStringList &drawWarnings() const { return FDrawWarnings; }

    // Tests choose file names instead of a dialog.
    std::function<QString(bool save, const QString &filter)> FileDialogHook;
    // Opens a file or a folder with the desktop's program for it; false when
    // the desktop has none. Tests record what would be opened instead.
    std::function<bool(const QString &path)> OpenWithDesktop;

    // Printing. The current printer is the system's default until the print
    // dialog chooses another; the drawing state is the preview's, switched to
    // the printer while a job runs.
    QPrinter &printer();
    // The printer `name` from now on, as if chosen in the print dialog;
    // empty: the system's default again.
    void UsePrinter(const QString &name);
    TDrawState &drawState() { return FState.Draw; }
    TAdaptToPrinterPanel *adaptToPrinterPanel() const { return AdaptToPrinterPanel; }
    // The print dialog: true when the user confirms a printer. Replaceable,
    // so a test can choose the printer without a modal dialog.
    std::function<bool(QPrinter &)> PrintDialog;

    // Draws the spread `part` of graduate `pupil` (index into the state's
    // Pupils) on a printer page: the data, then with `withBlank` the blank's
    // lines and captions over it. Given by the page drawing; without it the
    // print commands refuse to print. Returns what was left off the sheet.
    std::function<QStringList(TPagePainter &painter, int pupil, TPart part, bool withBlank)> DrawSpread;

    // One sheet with the shown spread of the selected graduate on the
    // current printer; then, with auto-advance on, the next graduate.
    void acPrintExecute();
    // The print dialog, then the same on the printer chosen.
    void acSelectPrinterExecute();
    // The shown spread of every graduate in the list, or of the checked ones
    // when any is checked, as one job of one sheet each, in list order (last
    // first with "У зворотному порядку").
    void acPrintGroupExecute();
    // The graduates a group job prints, in list order.
    QList<int> GroupPupils() const;

    // "Зберегти у PDF...": the file, then the pages to save, then the
    // file written by the same code as `blanker pdf`, with progress and Stop
    // on the wait panel; the status bar then names the file, and a click on
    // it opens it.
    void acSavePdfExecute();
    TPdfExportPanel *pdfExportPanel() const { return PdfExportPanel; }
    QLabel *pdfSavedLabel() const { return lblPdfSaved; }
    QLabel *layoutMissingLabel() const { return lblLayoutMissing; }
    void OpenSavedPdf();

    // The check of the whole group: runs it, shows the count in the status
    // bar and, with `showPanel`, the list of problems in its window.
    TGroupCheck CheckWholeGroup(bool showPanel);
    // The margins of the sheet the chosen printer cannot reach, in millimetres.
    QMarginsF UnprintableMargins();
    QTimer *recheckTimer() const { return FRecheckTimer; }
    void acCheckGroupExecute();
    // A row of the check chosen: the graduate selected, the spread shown,
    // the field framed on the preview (never on paper) until another
    // graduate or spread is shown.
    void ShowCheckedProblem(int pupil, TPart spread, const QRectF &area);
    // The field framed on the preview now, in millimetres; empty: none.
    QRectF framedArea() const;
    TGroupCheckPanel *groupCheckPanel() const { return GroupCheckPanel; }
    QLabel *checkStatusLabel() const { return lblCheckStatus; }
    // A passing word in the status bar (a job sent, a file that failed), for
    // `ms` milliseconds; it takes room from nothing else there.
    void ShowStatusMessage(const QString &text, int ms);
    // A window that changes what the page shows, placed where the user left
    // it (`remembered`, when that is on a screen) or else beside the page,
    // on the side of the screen with more room, covering as little of it as
    // the screen allows.
    void PlaceBesidePage(QWidget *window, const QRect &remembered);
    // The recent-sheets menu as the sheets are now.
    void FillRecentSheets(QMenu *menu);
    QString statusMessage() const;

    // The "Оцінювання" tab: reactions of its controls and of its two panels.
    void rgMarkSystemChange();
    void cbUseECTSClick();
    void cbEctsOrderChange();
    void cbEctsOrder1CloseUp();
    void acMark5NamesExecute();
    void btnMarkNamesOKClick();
    void btnCancelMarkNamesClick();
    void acEctsScaleExecute();
    void btnEctsOKClick();
    void btnEctsCancelClick();
    // The tab's controls from the mark options (after loading the settings
    // and after an import has applied the sheet's mark system).
    void ShowMarkOptions();
    TMarkNamesPanel *markNamesPanel() const { return MarkNamesPanel; }
    TEctsScalePanel *ectsScalePanel() const { return EctsScalePanel; }

    void acAdaptToPrinterExecute();
    void btnCloseAdaptToPrinterPanelClick();
    void btnTestPrintClick();

    // Updates, help and About. The check and the download run in the
    // background; their outcome is told when they end.
    void CheckForUpdates(bool silent);
    void acCheckUpdateExecute();
    // The installer at `url` into `fileName`, with the wait panel; only a whole
    // file whose SHA-256 is `sha256` is written.
    void DownloadUpdate(const QUrl &url, const QByteArray &sha256, const QString &fileName);
    bool isDownloadingUpdate() const { return FDownloading; }
    // The main window became active, at start or back from another program:
    // the automatic check is due in 5 s.
    void FormActivate();
    void UpdateTimerTimer();
    void btnStopClick();
    void acHelpExecute();
    void acUpdateSiteExecute();
    void btnShowAboutClick();
    // Opens an address in the default browser or mail program; says so when it cannot.
    void OpenUrl(const QUrl &url);
    TUpdateClient *updateClient() const { return FUpdateClient; }
    THelp *help() const { return FHelp; }
    QTimer *updateTimer() const { return UpdateTimer; }
    TWaitPanel *waitPanel() const { return WaitPanel; }
    // Tests see the address instead of a browser starting; true means opened.
    std::function<bool(const QUrl &)> OpenUrlHook;

Q_SIGNALS:
    void started();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    QAction *makeAction(const QString &name, const QString &caption, const QString &hint = {},
                        const QKeySequence &shortcut = {}, const QString &icon = {});
    void createActions();
    void createRibbon();
    void createCentre();
    void createStatusBar();
    void createPreviewActions();
    void applyIcons();
    void ZoomTrackBarChange(int position);
    // The page fitted to the preview's size, when it follows the window (or
    // `always`, for "За розміром сторінки").
    void FitToWindow(bool always);
    QTimer *FFitTimer = nullptr;
    QSplitter *FCentreSplitter = nullptr;
    // The graduate list as wide as the user left it, or as its names need.
    void SizePupilList();
    // Moving the layout lines on the preview.
    void createLineEditing();
    void undoStateChanged();
    void ClearActiveLine();
    void ShowActiveLineStatus();
    void fillZoomMenu(QMenu *menu);
    void createSchoolNamePanel();
    QMenu *createFontsMenu();
    QMenu *createZViewMenu();
    QWidget *createPartsSlider();
    void syncControlsFromState();
    void createAdaptToPrinterPanel();
    TRibbonPage *createMarksPage();
    // Shows the 12-point view or the names button, as the scale asks; with
    // `closeNamesPanel` the names panel is closed unconfirmed.
    void ShowMarkSystem(bool closeNamesPanel);
    void UpdateMarkControlsEnabled();
    // Asked before a scale under which the group's 5-point marks would print
    // as something else; false: the scale stays.
    bool ConfirmScaleForGroup(const TMarkOptions &wanted);
    void UpdateEctsExample();
    void RedrawMarksIfLoaded();
    // The question about an empty institution name; true to go on printing.
    // The institution name is there, or the user goes on without it; `toPdf`
    // asks about saving rather than printing.
    bool ConfirmSchoolName(bool toPdf = false);
    // Sheets of `pupils` as one job; false with the message shown on failure.
    bool PrintPupils(const QList<int> &pupils);
    // With printers installed but none chosen and no default one, the print
    // dialog lets the user choose; false when it was cancelled.
    bool EnsurePrinterChosen();
    // The print dialog; true when the user chose a printer (or a file),
    // which is used from then on.
    bool ChoosePrinter();
    void placeFloatingPanels();
    // A floating panel of the window: Escape acts as its Cancel, and when it
    // hides the keyboard focus goes back where it was when it was shown (the
    // graduate list when that is gone), never on to whatever comes next.
    void ManagePanel(QWidget *panel, std::function<void()> cancel);
    void PanelShown(QWidget *panel);
    void PanelHidden(QWidget *panel);
    void showPendingMessages();
    // The window a message box or file dialog belongs over.
    QWidget *DialogParent();
    void createSharedDataWindow();
    void createStructureWindow();
    // Notices of the shared-data window, received queued.
    void wmSharedDataEnter();
    void wmSharedDataChanged();
    void layoutStateChanged();
    // Printing, the check and the PDF follow the group and the layout: with
    // no graduate or no layout loaded they are off, and the status bar says
    // why the layout is missing, with links to open one or restore the default.
    void UpdateOutputActions();
    // False, with the reason told, when no layout is loaded.
    bool LayoutReadyForOutput();

    void ActionList32Update();
    void acSchoolNameExecute();
    void btnOKClick();
    void mmSchoolChange();
    void lbPupilsClick();
    QString chooseFile(bool save, const QString &filter, const QString &defaultSuffix = {},
                       const QString &proposedName = {});
    void createUpdates();
    void createUpdateGroup(TRibbonPage *page);
    void ShowUpdateSite();
    void UpdateCheckFinished(const TUpdateCheckResult &result);
    void DownloadWorkBegin(qint64 total);
    void DownloadWork(qint64 received, qint64 total);
    void DownloadFinished(const TDownloadResult &result);

    TAppState &FState;
    TSettingsStore FStore;
    TSharedData FShared;
    QStringList FPendingMessages; // warnings raised while loading, shown once started
    QHash<QString, QAction *> FActions;
    bool FStarted = false;
    bool FDeferredQueued = false;
    QString FStartupSheet;
    QString FLastFolder;
    QSet<QString> FNotReady; // actions whose parts are not in this build
    QSet<QObject *> FPanels; // the floating panels, by ManagePanel
    QHash<QObject *, QPointer<QWidget>> FPanelReturnFocus; // where the focus goes when a panel hides

    QTabWidget *sPageControl1 = nullptr;
    QListWidget *lbPupils = nullptr;
    QLabel *lblHelp1 = nullptr;
    QLabel *lblHelp2 = nullptr;
    QScrollArea *sScrollBox = nullptr;
    class TPreviewPanel *FPreview = nullptr;
    TZoomModel FZoom;
    QSlider *ZoomTrackBar = nullptr;
    QStringList FDrawWarnings;
    struct {
        int Pupil = -1;
        TPart Spread = pNone;
        QRectF Area;
    } FFramed;
    QStringList FPrintWarnings; // "graduate, spread: what was left off" of the running job
    QList<QLabel *> FStatusPanels;
    QLabel *lblModified = nullptr;
    TWaitPanel *WaitPanel = nullptr;
    TSharedDataF *SharedDataF = nullptr;
    TStructureF *StructureF = nullptr;
    QWidget *SchoolNamePanel = nullptr;
    QPlainTextEdit *mmSchool = nullptr;
    QTimer *FIdleTimer = nullptr;
    // Counts the group's problems again a moment after the preview was
    // redrawn for a change (shared data, layout, marks, the institution).
    QTimer *FRecheckTimer = nullptr;
    QPair<int, TPart> FLastDrawn{-2, pNone}; // the graduate and spread DrawData drew last
    void ShowCheckStatus(const TGroupCheck &check);
    QList<QAction *> FZViewItems;
    QSlider *sl3parts = nullptr;
    std::unique_ptr<QPrinter> FPrinter;
    bool FPrinterChosen = false; // chosen by the user in the print dialog
    TAdaptToPrinterPanel *AdaptToPrinterPanel = nullptr;
    QCheckBox *cbAutoNext = nullptr;
    QCheckBox *cbPrintWithBlank = nullptr;
    QCheckBox *cbReverseOrder = nullptr;
    QLabel *lblPdfSaved = nullptr;
    QLabel *lblLayoutMissing = nullptr;
    QString FLayoutError; // why the layout at start did not load
    TPdfExportPanel *PdfExportPanel = nullptr;
    QString FSheetFile;  // the grade sheet imported last
    QString FSavedPdf;   // the PDF saved last
    TRadioGroup *rgMarkSystem = nullptr;
    TRadioGroup *rgMark12View = nullptr;
    QToolButton *btnMarkNames = nullptr;
    QCheckBox *cbUseECTS = nullptr;
    QToolButton *btnEctsScale = nullptr;
    QCheckBox *cbCreditsWithHours = nullptr;
    std::array<QComboBox *, 3> cbEctsOrder{};
    QLabel *lblEctsExample = nullptr;
    TMarkNamesPanel *MarkNamesPanel = nullptr;
    TEctsScalePanel *EctsScalePanel = nullptr;
    TUpdateClient *FUpdateClient = nullptr;
    QTimer *UpdateTimer = nullptr;
    QCheckBox *cbAutoCheckUpdate = nullptr;
    QLabel *lblUpdatedBySystem = nullptr;
    TAboutBox *AboutBox = nullptr;
    THelp *FHelp = nullptr;
    bool FSilentCheck = false;
    QRect FNormalRect; // the window's place when last neither maximised nor full screen
    bool FCameFromOutside = true; // the first activation counts as a return

    bool FDownloading = false;
    QString FDownloadFile;
    QElapsedTimer FDownloadClock;
    TDownloadMeter FDownloadMeter;
    TGroupCheckPanel *GroupCheckPanel = nullptr;
    QLabel *lblCheckStatus = nullptr;
    QLabel *lblStatusMessage = nullptr;
    QTimer *FStatusMessageTimer = nullptr;
};

} // namespace blanker
