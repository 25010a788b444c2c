#include "app/ui/main_window.h"

#include "check/ui/group_check_commands.h"
#include "grouplist/ui/group_list_commands.h"
#include "help/tips.h"
#include "import/ui/import_commands.h"
#include "journal/ui/print_journal_ui.h"
#include "layout/layout_files.h"
#include "layout/ui/layout_tab.h"
#include "layout/ui/line_editing.h"
#include "marks/ui/marks_tab.h"
#include "preview/ui/preview.h"
#include "preview/ui/preview_panel.h"
#include "print/ui/pdf_commands.h"
#include "print/ui/print_tab.h"
#include "render/ui/font_commands.h"
#include "scan/ui/scan_commands.h"
#include "shareddata/ui/shared_data_commands.h"
#include "update/ui/update_commands.h"
#include "version.h"
#include "window/desktop_open.h"
#include "window/floating_panels.h"
#include "window/icons.h"
#include "window/message_box.h"
#include "window/ribbon.h"
#include "window/wait_panel.h"
#include "window/elided_label.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace blanker {

namespace {
const char *const kStyleSheet = R"(
QTabWidget#sPageControl1::pane { border: 0; border-bottom: 1px solid #c8ccd2; background: #f7f8fa; }
QTabWidget#sPageControl1 > QTabBar::tab { min-width: 92px; min-height: 22px; padding: 2px 8px;
    border: 0; margin-right: 2px; color: #303540; }
QTabWidget#sPageControl1 > QTabBar::tab:selected { font-weight: bold; background: #f7f8fa;
    border-top: 2px solid #2f6fb7; }
QTabWidget#sPageControl1 > QTabBar::tab:!selected:hover { background: #e8edf4; }
QLabel#ribbonGroupCaption { color: #6a707c; font-size: 8pt; }
QFrame#ribbonSeparator { color: #d5d8de; }
QToolButton { padding: 3px; }
QToolButton:hover { background: #e2eaf5; border-radius: 3px; }
QLabel#lblHelp1 { color: #1f4e9c; }
QLabel#lblModified { color: #b00020; font-weight: bold; }
QFrame#WaitPanel, QFrame#SchoolNamePanel, QFrame#MarkNamesPanel, QFrame#EctsScalePanel { background: white; border: 1px solid #9aa3b1; border-radius: 4px; }
QScrollArea#sScrollBox { background: #8d939c; border: 0; }
)";

} // namespace

TMainF::TMainF(TAppState &state, QWidget *parent)
    : TShellServices(state, parent)
{
    OpenWithDesktop = OpenWithDesktopProgram;
    // The preview's millimetres follow the screen's real resolution.
    FState.Draw.ScreenDpi = TDrawState::SystemScreenDpi();
    FState.Draw.ScaleFromZoom();
    // FormCreate: page size, caption, the state's objects; nothing from disk.
    setObjectName(QStringLiteral("MainF"));
    FState.PageWidthMm = 297;
    FState.PageHeightMm = 209;
    setWindowTitle(QStringLiteral("%1 %2").arg(QStringLiteral(BLANKER_PRODUCT_NAME), QStringLiteral(BLANKER_VERSION)));
    setStyleSheet(QString::fromUtf8(kStyleSheet));

    FStore.InitLayout = [this] {
        QString error;
        if (!FState.Layout->InitLayout(&error) && !error.isEmpty())
            FPendingMessages.append(error);
        FLayoutError = FState.Layout->Loaded() ? QString() : error;
    };

    FPanels = new TFloatingPanels(this, [this] { return lbPupils; });
    WaitPanel = new TWaitPanel(this);
    connect(WaitPanel, &TWaitPanel::stopClicked, this, [this] { FState.StopRequested = true; });
    // The ribbon and the centre come first among the window's children, the
    // parts' panels and windows after them.
    setCentralWidget(new QWidget(this));
    sPageControl1 = new QTabWidget(centralWidget());
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    sPageControl1->setDocumentMode(true);
    createParts();
    ApplyCommandIcons([this](const QString &name) { return action(name); });
    createRibbon();
    FPreview->OverBlank = [this](QPainter &painter) { FLayout->scanCommands()->DrawScan(painter); };
    createCentre();
    createStatusBar();
    connect(FState.Layout.get(), &TLayoutDocument::StateChanged, this, &TMainF::layoutStateChanged);
    // Whether the user has been in another program since the window was last
    // active: only a return from outside counts, not the closing of one of
    // our own message boxes, or every answer would bring the question back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            FCameFromOutside = true;
    });
    WaitPanel->raise();

    FIdleTimer = new QTimer(this);
    FIdleTimer->setInterval(150);
    connect(FIdleTimer, &QTimer::timeout, this, &TMainF::IdleUpdate);
    FIdleTimer->start();
    resize(1280, 860);
}

TMainF::~TMainF() = default;

void TMainF::createParts()
{
    FSharedCommands = new TSharedDataCommands(*this);
    FImport = new TImportCommands(*this);
    FPreview = new TPreview(*this);
    FLines = new TLineEditing(*this);
    FFonts = new TFontCommands(*this);
    FLayout = new TLayoutTab(*this);
    FMarks = new TMarksTab(*this);
    FPrint = new TPrintTab(*this);
    FCheck = new TGroupCheckCommands(*this);
    FPdf = new TPdfCommands(*this);
    FGroupList = new TGroupListCommands(*this);
    FUpdates = new TUpdateCommands(*this);

    FPreview->createPopupMenus();
    FLines->Attach(FPreview->panel());
    // The group's problems are counted anew a moment after the page shows a
    // change (the same graduate and spread drawn again, or the whole page).
    connect(FPreview, &TPreview::dataDrawn, FCheck, [this](bool sameSpread) {
        if (sameSpread)
            FCheck->ScheduleRecount();
    });
    connect(FPreview, &TPreview::pageRedrawn, FCheck, &TGroupCheckCommands::ScheduleRecount);
    // What did not fit the sheet is said where the user looks, never dropped silently.
    connect(FPreview, &TPreview::drawWarningsChanged, this, [this](const QStringList &warnings) {
        lblHelp2->setText(warnings.join(QStringLiteral("\n\n")));
        lblHelp2->setVisible(!warnings.isEmpty());
    });
    connect(FPdf, &TPdfCommands::printOptionsChanged, FPrint, &TPrintTab::ShowPrintOptions);
}

void TMainF::createRibbon()
{
    auto *data = new TRibbonPage(QStringLiteral("tshData"));
    FSharedCommands->addGroup(data);
    FImport->addGroup(data);
    data->finish();

    sPageControl1->addTab(data, QStringLiteral("Дані"));
    sPageControl1->addTab(FMarks->createPage(), QStringLiteral("Оцінювання"));
    sPageControl1->addTab(FPreview->createViewPage(FFonts->zViewMenu()), QStringLiteral("Вигляд"));
    sPageControl1->addTab(FLayout->createPage(FFonts->fontsMenu()), QStringLiteral("Макет"));
    sPageControl1->addTab(FPrint->createPage(), QStringLiteral("Друк"));
    sPageControl1->addTab(FUpdates->createPage(), QStringLiteral("Допомога"));
    sPageControl1->setFixedHeight(sPageControl1->sizeHint().height());

    // The "Меню" button drops down the main menu.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    menu->addAction(action(QStringLiteral("acSharedData")));
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("acOpenTemplate")));
    menu->addAction(action(QStringLiteral("acImportFromExcel")));
    // The sheets imported last, as the menu opens: a missing one greyed, with
    // its path in the tip.
    auto *recent = menu->addMenu(QStringLiteral("Останні відомості"));
    recent->setObjectName(QStringLiteral("mRecentSheets"));
    recent->setToolTipsVisible(true);
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { FImport->FillRecentSheets(recent); });
    FImport->FillRecentSheets(recent);
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("acSaveBlankAs")));
    menu->addAction(action(QStringLiteral("acOpenBlank")));
    menu->addAction(action(QStringLiteral("acRestoreDefaultBlank")));
    auto *printMenu = menu->addMenu(QStringLiteral("Друк"));
    printMenu->addAction(action(QStringLiteral("acAdaptToPrinter")));
    printMenu->addAction(action(QStringLiteral("acPrint")));
    printMenu->addAction(action(QStringLiteral("acSelectPrinter")));
    printMenu->addAction(action(QStringLiteral("acPrintGroup")));
    printMenu->addAction(action(QStringLiteral("acPrintGroupBoth")));
    printMenu->addAction(action(QStringLiteral("acPrintSelected")));
    printMenu->addAction(action(QStringLiteral("acCheckGroup")));
    printMenu->addAction(action(QStringLiteral("acGroupList")));
    printMenu->addAction(FPrint->journal()->JournalAction());
    menu->addAction(action(QStringLiteral("acSavePdf")));
    menu->addAction(action(QStringLiteral("acSavePdfSelected")));
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("acHelp")));
    menu->addAction(action(QStringLiteral("acCheckUpdate")));
    menu->addAction(action(QStringLiteral("acShowAbout")));
    menu->addSeparator();
    auto *exit = menu->addAction(QStringLiteral("Вихід"));
    exit->setObjectName(QStringLiteral("mExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    auto *menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("btnMenu"));
    menuButton->setText(QStringLiteral("Меню"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setMenu(menu);
    menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    sPageControl1->setCornerWidget(menuButton, Qt::TopLeftCorner);
}

void TMainF::createCentre()
{
    QWidget *central = centralWidget();
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(sPageControl1);
    // The list, the page and the help side by side; the list's edge can be
    // dragged, and the width is kept.
    auto *h = new QSplitter(Qt::Horizontal, central);
    h->setObjectName(QStringLiteral("splitCentre"));
    h->setChildrenCollapsible(false);
    v->addWidget(h, 1);

    lbPupils = new QListWidget(central);
    lbPupils->setObjectName(QStringLiteral("lbPupils"));
    lbPupils->setToolTip(QStringLiteral("<b>Список випускників</b>,<br>що імпортовано з оціночної відомості MS Excel"));
    lbPupils->setMinimumWidth(120);
    lbPupils->setAccessibleName(QStringLiteral("Список випускників"));
    // Several graduates are picked with Ctrl and Shift, or all at once, for
    // "Друкувати вибраних"; the one clicked last is shown.
    lbPupils->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *selectAll = new QAction(QStringLiteral("Вибрати всіх"), lbPupils);
    selectAll->setObjectName(QStringLiteral("acSelectAllPupils"));
    selectAll->setShortcut(QKeySequence::SelectAll);
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAll, &QAction::triggered, lbPupils, &QListWidget::selectAll);
    FActions.insert(selectAll->objectName(), selectAll);
    lbPupils->addAction(selectAll);
    lbPupils->addAction(action(QStringLiteral("acPrintSelected")));
    lbPupils->addAction(action(QStringLiteral("acSavePdfSelected")));
    lbPupils->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Whatever changes the current graduate, mouse or keys, shows it; a click
    // on the one shown only drops the active line.
    connect(lbPupils, &QListWidget::currentRowChanged, this, &TMainF::lbPupilsClick);
    connect(lbPupils, &QListWidget::itemClicked, FLines, &TLineEditing::ClearActiveLine);
    h->addWidget(lbPupils);

    h->addWidget(FPreview->scrollBox());

    auto *right = new QWidget(central);
    right->setObjectName(QStringLiteral("PanelRight"));
    right->setFixedWidth(231);
    auto *rv = new QVBoxLayout(right);
    {
        // The small question mark at the top opens the manual at the chapter of the tab in front.
        auto *top = new QHBoxLayout;
        top->addStretch(1);
        auto *help = new QToolButton(right);
        help->setObjectName(QStringLiteral("btnHelpSmall"));
        help->setDefaultAction(action(QStringLiteral("acHelp")));
        help->setToolButtonStyle(Qt::ToolButtonIconOnly);
        help->setAutoRaise(true);
        help->setAccessibleName(QStringLiteral("Довідка"));
        top->addWidget(help);
        rv->addLayout(top);
    }
    lblHelp1 = new QLabel(right);
    lblHelp1->setObjectName(QStringLiteral("lblHelp1"));
    lblHelp1->setWordWrap(true);
    lblHelp1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblHelp2 = new QLabel(right);
    lblHelp2->setObjectName(QStringLiteral("lblHelp2"));
    lblHelp2->setWordWrap(true);
    rv->addWidget(lblHelp1);
    rv->addWidget(lblHelp2);
    rv->addStretch(1);
    h->addWidget(right);
    h->setStretchFactor(0, 0);
    h->setStretchFactor(1, 1);
    h->setStretchFactor(2, 0);
    h->setSizes({201, 800, 231});
    connect(h, &QSplitter::splitterMoved, this, [this, h] { FState.PupilListWidth = h->sizes().value(0); });
    FCentreSplitter = h;
}

void TMainF::createStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sStatusBar"));
    bar->setSizeGripEnabled(true);
    // The panels take the width of their texts, no more, so that the zoom
    // controls and a check result stay whole down to a 1024 pixel window.
    // First the small page buttons.
    auto *pages = new QWidget(bar);
    auto *ph = new QHBoxLayout(pages);
    ph->setContentsMargins(0, 0, 0, 0);
    for (const char *name : {"acTitulSmall", "acBackSmall"}) {
        auto *b = new QToolButton(pages);
        b->setDefaultAction(action(QLatin1String(name)));
        b->setObjectName(QStringLiteral("btn") + QLatin1String(name).mid(2));
        b->setAutoRaise(true);
        ph->addWidget(b);
    }
    bar->addWidget(pages);
    // Unsaved layout changes, the active line's place, the zoom.
    bar->addWidget(FLayout->statusLabel());
    bar->addWidget(FLines->statusLabel());
    bar->addWidget(FPreview->zoomLabel());
    // The group check's count: never cut, the other panels give way first.
    bar->addWidget(FCheck->checkStatusLabel());
    // The printer the print commands use, with its correction.
    bar->addWidget(FPrint->printerStatusLabel());
    // Which shared data the group uses, when it has its own.
    lblGroupShared = new TElidedLabel(bar);
    lblGroupShared->setObjectName(QStringLiteral("lblGroupShared"));
    lblGroupShared->setAccessibleName(QStringLiteral("Спільні дані групи"));
    lblGroupShared->hide();
    bar->addWidget(lblGroupShared);
    // Passing words (a job sent): the room that is left, cut before anything else is.
    lblStatusMessage = new TElidedLabel(bar);
    lblStatusMessage->setObjectName(QStringLiteral("lblStatusMessage"));
    bar->addWidget(lblStatusMessage, 1);
    FStatusMessageTimer = new QTimer(this);
    FStatusMessageTimer->setSingleShot(true);
    connect(FStatusMessageTimer, &QTimer::timeout, lblStatusMessage, [this] { lblStatusMessage->setFullText(QString()); });
    bar->addWidget(FPdf->pdfSavedLabel());
    // What stays for long gives way to what is said now: a job sent, the
    // place of the line being moved.
    for (TElidedLabel *lasting : {lblGroupShared, FPdf->pdfSavedLabel(), FPrint->printerStatusLabel()})
        for (const TElidedLabel *now : {lblStatusMessage, FLines->statusLabel()})
            lasting->giveWayTo(now);
    // No layout loaded: why nothing can be printed, and the two ways out.
    lblLayoutMissing = new QLabel(bar);
    lblLayoutMissing->setObjectName(QStringLiteral("lblLayoutMissing"));
    lblLayoutMissing->setTextFormat(Qt::RichText);
    lblLayoutMissing->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblLayoutMissing->setStyleSheet(QStringLiteral("color: #b01020;"));
    lblLayoutMissing->setText(
        QStringLiteral("Макет не завантажено: друк і збереження у PDF вимкнено. "
                       "<a href=\"open\">Відкрити макет...</a> · "
                       "<a href=\"default\">Відновити типовий макет</a>"));
    lblLayoutMissing->setAccessibleName(QStringLiteral("Макет не завантажено"));
    connect(lblLayoutMissing, &QLabel::linkActivated, this, [this](const QString &link) {
        if (link == QLatin1String("open"))
            FLayout->acOpenBlankExecute();
        else
            FLayout->acRestoreDefaultBlankExecute();
    });
    lblLayoutMissing->hide();
    bar->addWidget(lblLayoutMissing);
    bar->addPermanentWidget(FPreview->createZoomControls(bar));
    setStatusBar(bar);
}

void TMainF::SizePupilList()
{
    if (!FCentreSplitter)
        return;
    int want = FState.PupilListWidth;
    if (want <= 0) {
        // Whole names (with the check box), within a third of the window.
        const int names = lbPupils->sizeHintForColumn(0) + 2 * lbPupils->frameWidth()
            + lbPupils->verticalScrollBar()->sizeHint().width() + 4;
        want = std::clamp(names, 201, std::max(201, width() / 3));
    }
    QList<int> sizes = FCentreSplitter->sizes();
    if (sizes.size() < 3 || sizes[0] == want)
        return;
    const int pair = sizes[0] + sizes[1];
    sizes[0] = want;
    sizes[1] = std::max(100, pair - want);
    FCentreSplitter->setSizes(sizes);
    // The page fitted to its new room now, not a moment later under the
    // user's (or a test's) hands.
    FPreview->FitIfPending();
}

void TMainF::ShowAtStart()
{
    FStore.LoadWindowPlacement();
    QRect rect = FState.WindowRect;
    // The screen that holds most of the saved place; none: the window starts
    // maximised.
    QRect area;
    qint64 most = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = rect.isValid() ? screen->availableGeometry().intersected(rect) : QRect();
        if (qint64(common.width()) * common.height() > most) {
            most = qint64(common.width()) * common.height();
            area = screen->availableGeometry();
        }
    }
    if (area.isEmpty()) {
        showMaximized();
        return;
    }
    // A place larger than the screen (saved by a version whose window grew
    // by itself, or on a larger screen) is brought within it.
    rect.setSize(rect.size().boundedTo(area.size()));
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.left() + area.width() - rect.width()));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.top() + area.height() - rect.height()));
    setGeometry(rect);
    if (FState.WindowMaximized)
        showMaximized();
    else
        show();
}

void TMainF::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FDeferredQueued) {
        // The slow part of the start runs once the window is painted.
        FDeferredQueued = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QMetaObject::invokeMethod(this, &TMainF::wmDeferredStart, Qt::QueuedConnection);
    }
}

void TMainF::wmDeferredStart()
{
    const QString message = FStore.LoadSettings(false);
    if (!message.isEmpty())
        FPendingMessages.prepend(message);
    FLayout->ShowLayoutOptions();
    FFonts->ShowZView();
    SizePupilList();
    UpdateOutputActions();
    FMarks->ShowMarkOptions();
    FPreview->Start();
    FSharedCommands->Start();
    FPrint->ShowPrintOptions();
    FPrint->RestorePrinter();
    FUpdates->ShowUpdateOptions();
    ShowTips(StartTips());
    QApplication::restoreOverrideCursor();
    FStarted = true;
    ShowQueuedMessages();
    Q_EMIT started();
    // The sheet of the last session again, unless one was named to open.
    if (FStartupSheet.isEmpty() && FState.OpenLastSheetAtStart && !FState.RecentSheets.isEmpty()
        && QFileInfo(FState.RecentSheets.first()).isFile())
        FStartupSheet = FState.RecentSheets.first();
    if (!FStartupSheet.isEmpty())
        QMetaObject::invokeMethod(this, [this] { FImport->ImportSheet(std::exchange(FStartupSheet, {})); }, Qt::QueuedConnection);
}

void TMainF::closeEvent(QCloseEvent *event)
{
    // The settings are written every time, also when the close is then cancelled.
    FState.WindowMaximized = isMaximized();
    const bool full = isMaximized() || isFullScreen();
    // Maximised: the place to come back to. Qt's normal geometry can lag
    // behind a maximise that has not settled yet, so the window keeps its own.
    FState.WindowRect = !full ? geometry() : FNormalRect.isValid() ? FNormalRect : normalGeometry();
    const QString error = FStore.SaveSettings();
    if (!error.isEmpty())
        FPendingMessages.prepend(error);
    ShowQueuedMessages();
    if (IsLayoutModified()) {
        const auto answer = Ask(QMessageBox::Question, QStringLiteral("Зміни макета не збережено. Зберегти?"),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            action(QStringLiteral("acSaveBlankSettings"))->trigger();
            // A save cancelled (no name chosen) or failed keeps the window
            // open with the changes.
            if (IsLayoutModified()) {
                event->ignore();
                return;
            }
        }
    }
    event->accept();
}

bool TMainF::IsLayoutModified() const
{
    return FState.Layout->Modified();
}

void TMainF::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (!isMaximized() && !isFullScreen() && !isMinimized())
        FNormalRect = geometry();
}

void TMainF::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!isMaximized() && !isFullScreen() && !isMinimized())
        FNormalRect = geometry();
    if (WaitPanel && WaitPanel->isVisible())
        WaitPanel->move(width() / 2 - WaitPanel->width() / 2, height() / 2 - WaitPanel->height() / 2);
}

void TMainF::IdleUpdate()
{
    FLines->ShowActiveLineStatus();
    FPreview->IdleUpdate();
    FMarks->UpdateMarkControlsEnabled();
    FLayout->IdleUpdate();
}

void TMainF::layoutStateChanged()
{
    setWindowTitle(FGroupShared.isEmpty() ? FState.Layout->WindowTitle()
                                          : QStringLiteral("%1 — спільні дані групи: %2")
                                                .arg(FState.Layout->WindowTitle(), FGroupShared));
    UpdateOutputActions();
    IdleUpdate();
}

void TMainF::lbPupilsClick()
{
    FLines->ClearActiveLine();
    const int row = lbPupils->currentRow();
    FState.PupilIndex = row >= 0 && row < FState.Pupils.size() ? row : -1;
    DrawData();
}

void TMainF::ShowGroupSharedData(const QString &fileName)
{
    FGroupShared = fileName.isEmpty() ? QString() : QFileInfo(fileName).fileName();
    lblGroupShared->setFullText(FGroupShared.isEmpty() ? QString() : QStringLiteral("Спільні дані групи: %1").arg(FGroupShared));
    lblGroupShared->setExtraTip(QDir::toNativeSeparators(fileName));
    lblGroupShared->setVisible(!FGroupShared.isEmpty());
    layoutStateChanged(); // the title
}

void TMainF::ShowImportedGroup(const QString &sheetFile)
{
    // The group's own shared data (beside its sheet), or the default set.
    FSharedCommands->UseGroupOf(sheetFile);
    FMarks->ShowMarkOptions();
    {
        const QSignalBlocker block(lbPupils);
        lbPupils->clear();
        for (const TPupil &p : std::as_const(FState.Pupils)) {
            // A name wider than the list is read whole in its tip.
            auto *item = new QListWidgetItem(p.FIO, lbPupils);
            item->setToolTip(p.FIO);
        }
    }
    // The first graduate is shown; with none, nothing of the previous group
    // stays on the preview or can be printed.
    SizePupilList();
    if (lbPupils->count() > 0)
        lbPupils->setCurrentRow(0);
    lbPupilsClick();
    FPdf->SetSheetFile(sheetFile);
    FPrint->SetSheetFile(sheetFile);
    FState.NoteRecentSheet(sheetFile);
    UpdateOutputActions();
    // The count of the group's problems in the status bar.
    FCheck->CountImportedGroup();
}

void TMainF::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FCameFromOutside) {
        FCameFromOutside = false;
        FUpdates->FormActivate();
    }
}

} // namespace blanker
