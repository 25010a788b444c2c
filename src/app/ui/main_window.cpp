#include "app/ui/main_window.h"
#include "check/ui/group_check_panel.h"

#include "app/tips.h"
#include "app/ui/desktop_open.h"
#include "app/ui/help_window.h"
#include "app/ui/icons.h"
#include "app/ui/ribbon.h"
#include "app/ui/wait_panel.h"
#include "import/grade_sheet_import.h"
#include "layout/layout_files.h"
#include "marks/ui/ects_scale_panel.h"
#include "marks/ui/mark_names_panel.h"
#include "print/ui/pdf_export_panel.h"
#include "print/ui/preview_panel.h"
#include "version.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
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

QIcon themeIcon(const QString &name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(name, QApplication::style()->standardIcon(fallback));
}
} // namespace

TMainF::TMainF(TAppState &state, QWidget *parent)
    : QMainWindow(parent)
    , FState(state)
    , FStore(state)
    , FShared(state)
    , FZoom(state.Draw)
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

    FStore.OpenSharedData = [this] {
        QString message;
        FShared.OpenSharedData(QString(), &message);
        if (!message.isEmpty())
            FPendingMessages.append(message);
    };
    FStore.InitLayout = [this] {
        QString error;
        if (!FState.Layout->InitLayout(&error) && !error.isEmpty())
            FPendingMessages.append(error);
        FLayoutError = FState.Layout->Loaded() ? QString() : error;
    };
    connect(FState.Layout.get(), &TLayoutDocument::StateChanged, this, &TMainF::layoutStateChanged);
    FStore.SaveSharedData = [this] {
        QString error;
        if (!FShared.SaveSharedData(QString(), &error))
            FPendingMessages.append(error);
    };

    createActions();
    createUpdates();
    createPreviewActions();
    applyIcons();
    createRibbon();
    createCentre();
    createStatusBar();
    createLineEditing();
    createSchoolNamePanel();
    createAdaptToPrinterPanel();
    PdfExportPanel = new TPdfExportPanel(this);
    createSharedDataWindow();
    createStructureWindow();
    WaitPanel = new TWaitPanel(this);
    connect(WaitPanel, &TWaitPanel::stopClicked, this, &TMainF::btnStopClick);

    FFitTimer = new QTimer(this);
    FFitTimer->setSingleShot(true);
    FFitTimer->setInterval(80);
    connect(FFitTimer, &QTimer::timeout, this, [this] { FitToWindow(false); });

    FRecheckTimer = new QTimer(this);
    FRecheckTimer->setSingleShot(true);
    FRecheckTimer->setInterval(600);
    connect(FRecheckTimer, &QTimer::timeout, this, [this] {
        // Never in the middle of a job that runs the event loop (a print, a
        // PDF, an import): the check borrows the state the job draws with.
        if (WaitPanel->isVisible() || QApplication::activeModalWidget()) {
            FRecheckTimer->start();
            return;
        }
        if (FState.Pupils.isEmpty() || !FState.Layout->Loaded())
            return;
        // An open list of problems follows too.
        if (GroupCheckPanel && GroupCheckPanel->isVisible())
            CheckWholeGroup(false);
        else
            ShowCheckStatus(CheckGroup(FState, FShared, UnprintableMargins()));
    });
    FIdleTimer = new QTimer(this);
    FIdleTimer->setInterval(150);
    connect(FIdleTimer, &QTimer::timeout, this, &TMainF::ActionList32Update);
    FIdleTimer->start();
    resize(1280, 860);
}

TMainF::~TMainF() = default;

QAction *TMainF::makeAction(const QString &name, const QString &caption, const QString &hint,
                            const QKeySequence &shortcut, const QString &icon)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (!icon.isEmpty())
        a->setIcon(QIcon::fromTheme(icon));
    FActions.insert(name, a);
    addAction(a);
    return a;
}

void TMainF::createActions()
{
    auto *shared = makeAction(QStringLiteral("acSharedData"), QStringLiteral("Спільні дані..."),
                              QStringLiteral("<b>Спільні дані</b><p>Дані, однакові для всіх випускників групи"));
    shared->setIcon(themeIcon(QStringLiteral("x-office-address-book"), QStyle::SP_FileDialogDetailedView));
    auto *school = makeAction(QStringLiteral("acSchoolName"), QStringLiteral("Назва закладу..."),
                              QStringLiteral("<b>Назва навчального закладу</b><p>Друкується на титульній сторінці додатку"));
    school->setCheckable(true);
    school->setIcon(themeIcon(QStringLiteral("go-home"), QStyle::SP_DirHomeIcon));
    connect(school, &QAction::triggered, this, &TMainF::acSchoolNameExecute);

    auto *tmpl = makeAction(QStringLiteral("acOpenTemplate"), QStringLiteral("Створити оціночну відомість..."),
                            QStringLiteral("<b>Створення оціночної відомості... (Ctrl+N)</b><p>Відкрити шаблон Excel для "
                                           "введення даних.<br>Саме цю оціночну відомость слід импортувати до програми."),
                            QKeySequence(QStringLiteral("Ctrl+N")));
    tmpl->setIcon(themeIcon(QStringLiteral("document-new"), QStyle::SP_FileIcon));
    tmpl->setIconText(QStringLiteral("Створити\nвідомість"));
    auto *import = makeAction(QStringLiteral("acImportFromExcel"), QStringLiteral("Імпортувати оціночну відомість..."),
                              QStringLiteral("<b>Імпорт даних з оціночної відомості MS Excel... (Ctrl+O)</b><p>Імпортувати "
                                             "дані з оціночної відомості,<br>що створена з наданого шаблону"),
                              QKeySequence(QStringLiteral("Ctrl+O")));
    import->setIcon(themeIcon(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton));
    import->setIconText(QStringLiteral("Імпортувати\nвідомість"));

    auto *titul = makeAction(QStringLiteral("acShowTitul"), QStringLiteral("Титульна сторінка"));
    auto *back = makeAction(QStringLiteral("acShowBack"), QStringLiteral("Задня сторінка"));
    titul->setCheckable(true);
    back->setCheckable(true);
    titul->setChecked(true);
    titul->setIcon(themeIcon(QStringLiteral("go-first"), QStyle::SP_ArrowLeft));
    back->setIcon(themeIcon(QStringLiteral("go-last"), QStyle::SP_ArrowRight));
    auto *pages = new QActionGroup(this);
    pages->addAction(titul);
    pages->addAction(back);
    auto *blank = makeAction(QStringLiteral("acBlankAppearance"), QStringLiteral("Показати бланк"),
                             QStringLiteral("<b>Показати / Сховати бланк додатку</b><p>Бланк показано сірим кольором тільки "
                                            "на попередньому перегляді.<br>На принтер він не виводиться."));
    blank->setCheckable(true);
    blank->setChecked(true);
    blank->setIcon(themeIcon(QStringLiteral("view-preview"), QStyle::SP_FileDialogContentsView));

    // Captions of the "Макет" tab on two lines: the tab fits a 1024 pixel window.
    makeAction(QStringLiteral("acOpenBlank"), QStringLiteral("Відкрити макет..."), {}, {}, QStringLiteral("document-open"))
        ->setIconText(QStringLiteral("Відкрити\nмакет"));
    makeAction(QStringLiteral("acSaveBlankAs"), QStringLiteral("Зберегти макет як..."), {}, {},
               QStringLiteral("document-save-as"))
        ->setIconText(QStringLiteral("Зберегти\nмакет як"));
    makeAction(QStringLiteral("acSaveBlankSettings"), QStringLiteral("Зберегти зміни макету"),
               QStringLiteral("<b>Зберегти зміни макету</b> (Ctrl+S)"), QKeySequence(QStringLiteral("Ctrl+S")),
               QStringLiteral("document-save"))
        ->setIconText(QStringLiteral("Зберегти\nзміни макету"));
    makeAction(QStringLiteral("acRestoreDefaultBlank"), QStringLiteral("Відновити налаштування макету за замовчуванням"),
               {}, {}, QStringLiteral("edit-clear"))
        ->setIconText(QStringLiteral("Макет за\nзамовчуванням"));
    makeAction(QStringLiteral("acBlankStructure"), QStringLiteral("Структура бланку..."),
               QStringLiteral("<b>Загальна структура бланка</b><p>Розташування та порядок граф<br>в різних частинах бланка"),
               {}, QStringLiteral("view-list-details"))
        ->setIconText(QStringLiteral("Структура\nбланку"));
    makeAction(QStringLiteral("acFonts"), QStringLiteral("Шрифти..."),
               QStringLiteral("<b>Налаштування шрифтів...</b><p><p>Крім отримання бажаного зовнішнього вигляду,<br>"
                              "це може бути корисно, якщо, наприклад,<br>дуже довга назва навчального закладу<br>"
                              "не вміщується до бланку."),
               {}, QStringLiteral("preferences-desktop-font"));
    makeAction(QStringLiteral("acUndo"), QStringLiteral("Скасувати"),
               QStringLiteral("<b>Скасувати</b> останню зміну макета"), QKeySequence(QStringLiteral("Ctrl+Z")),
               QStringLiteral("edit-undo"));
    makeAction(QStringLiteral("acRedo"), QStringLiteral("Повторити"),
               QStringLiteral("<b>Повторити</b> скасовану зміну макета"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
               QStringLiteral("edit-redo"))
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});

    auto *adapt = makeAction(QStringLiteral("acAdaptToPrinter"), QStringLiteral("Підлаштування до принтера..."),
                             QStringLiteral("<b>Підлаштування до принтера</b><p>Коригування похибок принтера<br>"
                                            "за допомогою роздрукування тестової розмітки"));
    adapt->setCheckable(true);
    adapt->setIcon(themeIcon(QStringLiteral("document-page-setup"), QStyle::SP_FileDialogInfoView));
    adapt->setIconText(QStringLiteral("Підлаштування\nдо принтера"));
    connect(adapt, &QAction::triggered, this, &TMainF::acAdaptToPrinterExecute);

    auto *print = makeAction(QStringLiteral("acPrint"), QStringLiteral("Друк на поточний принтер"),
                             QStringLiteral("<b>Виведення <u>на поточний</u> принтер</b><p>На принтер буде виведено<br>"
                                            "<u>показану на даний момент сторінку</u><br>з даними виділеного зліва випускника"),
                             QKeySequence(QStringLiteral("Ctrl+P")));
    print->setIcon(themeIcon(QStringLiteral("document-print"), QStyle::SP_DialogSaveButton));
    print->setIconText(QStringLiteral("Друк на поточний\nпринтер"));
    auto *selectPrinter = makeAction(QStringLiteral("acSelectPrinter"), QStringLiteral("Друк із вибором принтера..."),
               QStringLiteral("<b>Друк після діалогу вибору принтера</b>"), QKeySequence(QStringLiteral("Ctrl+Alt+P")),
               QStringLiteral("printer"));
    auto *printGroup = makeAction(QStringLiteral("acPrintGroup"), QStringLiteral("Друкувати всю групу"),
                                  QStringLiteral("<b>Друкувати всю групу</b><p>Показану сторінку всіх випускників<br>"
                                                 "(або позначених у списку) одним завданням,<br>по аркушу на кожного"),
                                  {}, QStringLiteral("document-print"));
    printGroup->setIconText(QStringLiteral("Друкувати\nвсю групу"));
    selectPrinter->setIconText(QStringLiteral("Друк із вибором\nпринтера"));
    auto *checkGroup = makeAction(QStringLiteral("acCheckGroup"), QStringLiteral("Перевірити групу"),
                                  QStringLiteral("<b>Перевірити групу</b><p>Знайти помилки всіх випускників<br>"
                                                 "до друку: оцінки, переповнені графи,<br>порожні номери, дати"),
                                  {}, QStringLiteral("tools-check-spelling"));
    checkGroup->setIconText(QStringLiteral("Перевірити\nгрупу"));
    connect(checkGroup, &QAction::triggered, this, &TMainF::acCheckGroupExecute);
    auto *savePdf = makeAction(QStringLiteral("acSavePdf"), QStringLiteral("Зберегти у PDF..."),
                               QStringLiteral("<b>Зберегти у PDF</b><p>Сторінки вибраного випускника або всієї групи<br>"
                                              "(позначених у списку) одним файлом PDF,<br>такі самі, як на папері"),
                               QKeySequence(QStringLiteral("Ctrl+Shift+S")), QStringLiteral("document-save-as"));
    savePdf->setIconText(QStringLiteral("Зберегти\nу PDF..."));
    connect(savePdf, &QAction::triggered, this, &TMainF::acSavePdfExecute);
    connect(print, &QAction::triggered, this, &TMainF::acPrintExecute);
    connect(selectPrinter, &QAction::triggered, this, &TMainF::acSelectPrinterExecute);
    connect(printGroup, &QAction::triggered, this, &TMainF::acPrintGroupExecute);

    makeAction(QStringLiteral("acHelp"), QStringLiteral("Довідка..."),
               QStringLiteral("<b>Довідка (F1)</b><p>Посібник користувача, відкритий на розділі<br>про те, з чим ви "
                              "зараз працюєте"),
               QKeySequence(QStringLiteral("F1")), QStringLiteral("help-contents"));
    makeAction(QStringLiteral("acCheckUpdate"), QStringLiteral("Перевірити доступні оновлення зараз..."),
               QStringLiteral("<b>Перевірити наявність нової версії зараз!</b><p>Необхідно підключення до Інтернету"), {},
               QStringLiteral("system-software-update"));
    makeAction(QStringLiteral("acUpdateSite"), QStringLiteral("Адреса оновлень..."),
               QStringLiteral("<b>Адреса оновлень</b><p>Сайт, на якому ваша установа розміщує<br>оновлення програми"));
    action(QStringLiteral("acUpdateSite"))->setIconText(QStringLiteral("Адреса\nоновлень..."));
    makeAction(QStringLiteral("acShowAbout"), QStringLiteral("Про програму..."), QStringLiteral("Про програму..."), {},
               QStringLiteral("help-about"));

    connect(import, &QAction::triggered, this, &TMainF::acImportFromExcelExecute);
    connect(tmpl, &QAction::triggered, this, &TMainF::btnOpenTemplateClick);
    connect(action(QStringLiteral("acOpenBlank")), &QAction::triggered, this, &TMainF::acOpenBlankExecute);
    connect(action(QStringLiteral("acSaveBlankAs")), &QAction::triggered, this, [this] { SaveLayoutAs(); });
    connect(action(QStringLiteral("acSaveBlankSettings")), &QAction::triggered, this,
            &TMainF::acSaveBlankSettingsExecute);
    connect(action(QStringLiteral("acRestoreDefaultBlank")), &QAction::triggered, this,
            &TMainF::acRestoreDefaultBlankExecute);

    // Enabled by the import and by changes of the layout.
    for (const char *name :
         {"acPrint", "acSelectPrinter", "acPrintGroup", "acCheckGroup", "acSavePdf", "acSaveBlankSettings",
          "acRestoreDefaultBlank"})
        FActions.value(QLatin1String(name))->setEnabled(false);
}

void TMainF::syncControlsFromState()
{
    {
        const QSignalBlocker block(sl3parts);
        sl3parts->setValue(FState.Layout->PartsSlider() ? 1 : 0);
    }
    for (int tag = 0; tag < FZViewItems.size(); ++tag)
        if (tag == FState.ZView)
            FZViewItems[tag]->setChecked(true);
}

void TMainF::applyIcons()
{
    const QColor blue(0x2f, 0x6f, 0xb7), green(0x2e, 0x8b, 0x57), orange(0xc8, 0x6a, 0x1e), grey(0x6a, 0x70, 0x7c);
    const struct {
        const char *action;
        const char *theme;
        const char *glyph;
        QColor tile;
    } icons[] = {
        {"acSharedData", "x-office-address-book", "≡", blue},
        {"acSchoolName", "go-home", "⌂", blue},
        {"acOpenTemplate", "document-new", "+", green},
        {"acImportFromExcel", "document-open", "↓", green},
        {"acShowTitul", "go-first", "Т", blue},
        {"acShowBack", "go-last", "О", blue},
        {"acBlankAppearance", "view-preview", "◐", grey},
        {"acZView", "format-text-strikethrough", "Z", grey},
        {"acOpenBlank", "document-open", "↑", orange},
        {"acSaveBlankSettings", "document-save", "✓", orange},
        {"acSaveBlankAs", "document-save-as", "✎", orange},
        {"acRestoreDefaultBlank", "edit-clear", "↺", orange},
        {"acBlankStructure", "view-list-details", "☰", orange},
        {"acFonts", "preferences-desktop-font", "A", orange},
        {"acUndo", "edit-undo", "↶", orange},
        {"acRedo", "edit-redo", "↷", orange},
        {"acAdaptToPrinter", "document-properties", "⌖", grey},
        {"acPrint", "document-print", "⎙", blue},
        {"acSelectPrinter", "printer", "⎙", green},
        {"acPrintGroup", "document-print-preview", "∑", blue},
        {"acCheckGroup", "tools-check-spelling", "✓", green},
        {"acSavePdf", "document-save-as", "P", orange},
        {"acHelp", "help-contents", "?", blue},
        {"acCheckUpdate", "system-software-update", "↻", green},
        {"acShowAbout", "help-about", "i", grey},
        {"acUpdateSite", "network-server", "⌂", grey},
    };
    for (const auto &i : icons)
        if (QAction *a = action(QLatin1String(i.action)); a)
            a->setIcon(CommandIcon(QLatin1String(i.theme), QString::fromUtf8(i.glyph), i.tile));
}

void TMainF::createRibbon()
{
    sPageControl1 = new QTabWidget(this);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    sPageControl1->setDocumentMode(true);

    auto *data = new TRibbonPage(QStringLiteral("tshData"));
    data->addGroup(QStringLiteral("Спільне для групи"));
    data->addButton(action(QStringLiteral("acSharedData")));
    data->addButton(action(QStringLiteral("acSchoolName")));
    data->addGroup(QStringLiteral("Оціночна відомість"));
    data->addButton(action(QStringLiteral("acOpenTemplate")));
    data->addButton(action(QStringLiteral("acImportFromExcel")));
    data->finish();

    TRibbonPage *marks = createMarksPage();

    auto *view = new TRibbonPage(QStringLiteral("tshView"));
    view->addGroup(QStringLiteral("Сторінка"));
    view->addButton(action(QStringLiteral("acShowTitul")));
    view->addButton(action(QStringLiteral("acShowBack")));
    view->addGroup(QStringLiteral("Вигляд"));
    view->addButton(action(QStringLiteral("acBlankAppearance")));
    {
        auto *zoomMenu = new QMenu(this);
        zoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
        fillZoomMenu(zoomMenu);
        auto *zoom = makeAction(QStringLiteral("acZoomMenu"), QStringLiteral("Масштаб"),
                                QStringLiteral("<b>Масштаб попереднього перегляду</b>"));
        zoom->setIcon(CommandIcon(QStringLiteral("zoom-in"), QStringLiteral("⤢"), QColor(0x6a, 0x70, 0x7c)));
        auto *button = view->addButton(zoom);
        button->setObjectName(QStringLiteral("btnZoom"));
        button->setMenu(zoomMenu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    {
        auto *z = makeAction(QStringLiteral("acZView"), QStringLiteral("Варіанти\nнаписання Z"));
        z->setIcon(CommandIcon(QStringLiteral("format-text-strikethrough"), QStringLiteral("Z"), QColor(0x6a, 0x70, 0x7c)));
        z->setToolTip(QStringLiteral("<b>Вибір варіантів літери Z</b><p>Як буде виглядати літера Z на незаповнених рядках"));
        z->setIcon(themeIcon(QStringLiteral("format-text-strikethrough"), QStyle::SP_DialogResetButton));
        auto *button = view->addButton(z);
        button->setObjectName(QStringLiteral("btnZView"));
        button->setMenu(createZViewMenu());
        button->setPopupMode(QToolButton::InstantPopup);
    }
    view->finish();

    auto *maket = new TRibbonPage(QStringLiteral("tshMaket"));
    maket->addGroup(QStringLiteral("Файл макета"));
    maket->addButton(action(QStringLiteral("acOpenBlank")));
    maket->addButton(action(QStringLiteral("acSaveBlankSettings")));
    maket->addButton(action(QStringLiteral("acSaveBlankAs")));
    maket->addButton(action(QStringLiteral("acRestoreDefaultBlank")));
    maket->addGroup(QStringLiteral("Титульна сторінка"));
    maket->addWidget(createPartsSlider());
    maket->addGroup(QStringLiteral("Налаштування"));
    maket->addButton(action(QStringLiteral("acBlankStructure")));
    {
        auto *button = maket->addButton(action(QStringLiteral("acFonts")));
        button->setObjectName(QStringLiteral("btnFonts"));
        button->setMenu(createFontsMenu());
        button->setPopupMode(QToolButton::InstantPopup);
    }
    maket->addButtonColumn({action(QStringLiteral("acUndo")), action(QStringLiteral("acRedo"))});
    lblModified = new QLabel(QStringLiteral("Зміни не збережені!"));
    lblModified->setToolTip(QStringLiteral("Зберегти зміни макета"));
    lblModified->setCursor(Qt::PointingHandCursor);
    lblModified->installEventFilter(this);
    lblModified->setObjectName(QStringLiteral("lblModified"));
    {
        // Its place is kept while hidden, so the tab's buttons do not jump.
        QSizePolicy policy = lblModified->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        lblModified->setSizePolicy(policy);
    }
    lblModified->hide();
    maket->addWidget(lblModified);
    maket->finish();

    auto *print = new TRibbonPage(QStringLiteral("tshPrint"));
    print->addGroup(QStringLiteral("Друк"));
    print->addButton(action(QStringLiteral("acAdaptToPrinter")));
    print->addButton(action(QStringLiteral("acPrint")));
    print->addButton(action(QStringLiteral("acSelectPrinter")));
    print->addButton(action(QStringLiteral("acPrintGroup")));
    print->addButton(action(QStringLiteral("acCheckGroup")));
    print->addButton(action(QStringLiteral("acSavePdf")));
    print->addGroup(QStringLiteral("Параметри"));
    cbAutoNext = new QCheckBox(QStringLiteral("Автоперехід\nпісля\nдруку"));
    cbAutoNext->setObjectName(QStringLiteral("cbAutoNext"));
    cbAutoNext->setToolTip(QStringLiteral("<b>Автоперехід після друку</b><p>Автоматичний перехід після відправлення на друк"
                                          "<br>до наступного в списку випускника"));
    cbPrintWithBlank = new QCheckBox(QStringLiteral("Друкувати\nразом\nіз бланком"));
    cbPrintWithBlank->setObjectName(QStringLiteral("cbPrintWithBlank"));
    cbPrintWithBlank->setToolTip(QStringLiteral("<b>Друкувати разом із бланком</b><p>Ввімкніть цю опцію,<br>якщо потрібно "
                                                "друкувати не тільки самі дані,<br>а й лінії та надписи бланку"));
    cbAutoNext->setChecked(FState.Print.AutoNext);
    cbPrintWithBlank->setChecked(FState.Print.PrintWithBlank);
    connect(cbAutoNext, &QCheckBox::toggled, this, [this](bool on) { FState.Print.AutoNext = on; });
    connect(cbPrintWithBlank, &QCheckBox::toggled, this, [this](bool on) { FState.Print.PrintWithBlank = on; });
    cbReverseOrder = new QCheckBox(QStringLiteral("У зворотному\nпорядку"));
    cbReverseOrder->setObjectName(QStringLiteral("cbReverseOrder"));
    cbReverseOrder->setAccessibleName(QStringLiteral("У зворотному порядку"));
    cbReverseOrder->setToolTip(QStringLiteral("<b>У зворотному порядку</b><p>Група друкується й зберігається у PDF<br>"
                                              "з останнього випускника: для принтерів, що кладуть<br>аркуші лицем "
                                              "догори, щоб після перевертання стосу<br>звороти зустрілися зі своїми "
                                              "титулами"));
    cbReverseOrder->setChecked(FState.Print.ReverseOrder);
    connect(cbReverseOrder, &QCheckBox::toggled, this, [this](bool on) { FState.Print.ReverseOrder = on; });
    print->addWidget(cbAutoNext);
    print->addWidget(cbPrintWithBlank);
    print->addWidget(cbReverseOrder);
    print->finish();

    auto *help = new TRibbonPage(QStringLiteral("tshHelp"));
    help->addGroup(QStringLiteral("Допомога"));
    help->addButton(action(QStringLiteral("acHelp")));
    help->addButton(action(QStringLiteral("acShowAbout")));
    createUpdateGroup(help);
    help->finish();

    sPageControl1->addTab(data, QStringLiteral("Дані"));
    sPageControl1->addTab(marks, QStringLiteral("Оцінювання"));
    sPageControl1->addTab(view, QStringLiteral("Вигляд"));
    sPageControl1->addTab(maket, QStringLiteral("Макет"));
    sPageControl1->addTab(print, QStringLiteral("Друк"));
    sPageControl1->addTab(help, QStringLiteral("Допомога"));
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
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { FillRecentSheets(recent); });
    FillRecentSheets(recent);
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("acSaveBlankAs")));
    menu->addAction(action(QStringLiteral("acOpenBlank")));
    menu->addAction(action(QStringLiteral("acRestoreDefaultBlank")));
    auto *printMenu = menu->addMenu(QStringLiteral("Друк"));
    printMenu->addAction(action(QStringLiteral("acAdaptToPrinter")));
    printMenu->addAction(action(QStringLiteral("acPrint")));
    printMenu->addAction(action(QStringLiteral("acSelectPrinter")));
    printMenu->addAction(action(QStringLiteral("acPrintGroup")));
    printMenu->addAction(action(QStringLiteral("acCheckGroup")));
    menu->addAction(action(QStringLiteral("acSavePdf")));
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
    auto *central = new QWidget(this);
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
    // Whatever changes the current graduate, mouse or keys, shows it; a click
    // on the one shown only drops the active line.
    connect(lbPupils, &QListWidget::currentRowChanged, this, &TMainF::lbPupilsClick);
    connect(lbPupils, &QListWidget::itemClicked, this, &TMainF::ClearActiveLine);
    h->addWidget(lbPupils);

    sScrollBox = new QScrollArea(central);
    sScrollBox->setObjectName(QStringLiteral("sScrollBox"));
    sScrollBox->setWidgetResizable(false);
    FPreview = new TPreviewPanel(sScrollBox);
    FPreview->SetPageSize(FZoom.PanelSize());
    sScrollBox->setWidget(FPreview);
    sScrollBox->setAlignment(Qt::AlignCenter);
    sScrollBox->viewport()->installEventFilter(this);
    // The preview's own menu: undo, zoom, the spread and the blank.
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("MainPopupMenu"));
    popup->addAction(action(QStringLiteral("acUndo")));
    popup->addAction(action(QStringLiteral("acRedo")));
    fillZoomMenu(popup->addMenu(QStringLiteral("Масштаб")));
    popup->addSeparator();
    popup->addAction(action(QStringLiteral("acShowTitul")));
    popup->addAction(action(QStringLiteral("acShowBack")));
    popup->addSeparator();
    popup->addAction(action(QStringLiteral("acBlankAppearance")));
    FPreview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FPreview, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(FPreview->mapToGlobal(at)); });
    // The registration-number line has a menu of its own: the printed words.
    auto *regNumMenu = new QMenu(this);
    regNumMenu->setObjectName(QStringLiteral("RegNumPopupMenu"));
    auto *regNumWords = regNumMenu->addAction(QStringLiteral("Показувати слова \"Реєстраційний номер\""));
    regNumWords->setObjectName(QStringLiteral("mShowRegNumWords"));
    regNumWords->setCheckable(true);
    connect(regNumWords, &QAction::triggered, this, [this] { FState.Layout->ShowRegNumWordsClick(); });
    connect(FPreview, &TPreviewPanel::lineMenuRequested, this, [this, regNumMenu, regNumWords](TImgLine *line, const QPoint &at) {
        if (line != FState.Lines->RegNumLine)
            return;
        regNumWords->setChecked(FState.Layout->ShowRegNumWordsChecked());
        regNumMenu->popup(at);
    });
    h->addWidget(sScrollBox);
    sScrollBox->installEventFilter(this);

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
    setCentralWidget(central);
}

void TMainF::createStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sStatusBar"));
    bar->setSizeGripEnabled(true);
    // The panels take the width of their texts, no more, so that the zoom
    // controls and a check result stay whole down to a 1024 pixel window.
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        label->setAlignment(i == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        FStatusPanels.append(label);
    }
    // Panel 0 holds the small page buttons, panel 4 the zoom controls.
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
    for (int i = 1; i < 4; ++i)
        bar->addWidget(FStatusPanels[i]);
    // How many errors and warnings the check found in the imported group.
    lblCheckStatus = new QLabel(bar);
    lblCheckStatus->setObjectName(QStringLiteral("lblCheckStatus"));
    lblCheckStatus->setToolTip(QStringLiteral("Результат перевірки групи: «Друк» → «Перевірити групу» покаже подробиці"));
    // Never cut: the other panels give way first.
    bar->addWidget(lblCheckStatus);
    // Passing words (a job sent): the room that is left, cut before anything else is.
    lblStatusMessage = new QLabel(bar);
    lblStatusMessage->setObjectName(QStringLiteral("lblStatusMessage"));
    lblStatusMessage->setMinimumWidth(1);
    bar->addWidget(lblStatusMessage, 1);
    FStatusMessageTimer = new QTimer(this);
    FStatusMessageTimer->setSingleShot(true);
    connect(FStatusMessageTimer, &QTimer::timeout, lblStatusMessage, [this] {
        lblStatusMessage->clear();
        lblStatusMessage->setToolTip(QString());
    });
    // The active line's place may be cut on a small window: the tip keeps it whole.
    FStatusPanels[2]->setMinimumWidth(1);
    // The last PDF saved; a click opens it.
    lblPdfSaved = new QLabel(bar);
    lblPdfSaved->setObjectName(QStringLiteral("lblPdfSaved"));
    lblPdfSaved->setTextFormat(Qt::RichText);
    lblPdfSaved->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(lblPdfSaved, &QLabel::linkActivated, this, [this] { OpenSavedPdf(); });
    lblPdfSaved->hide();
    bar->addWidget(lblPdfSaved);
    // No layout loaded: why nothing can be printed, and the two ways out.
    lblLayoutMissing = new QLabel(bar);
    lblLayoutMissing->setObjectName(QStringLiteral("lblLayoutMissing"));
    lblLayoutMissing->setTextFormat(Qt::RichText);
    lblLayoutMissing->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblLayoutMissing->setStyleSheet(QStringLiteral("color: #b01020;"));
    lblLayoutMissing->setText(
        QStringLiteral("Макет не завантажено: друк і збереження у PDF вимкнено. "
                       "<a href=\"open\">Відкрити макет...</a> · "
                       "<a href=\"default\">Відновити макет за замовчуванням</a>"));
    lblLayoutMissing->setAccessibleName(QStringLiteral("Макет не завантажено"));
    connect(lblLayoutMissing, &QLabel::linkActivated, this, [this](const QString &link) {
        if (link == QLatin1String("open"))
            acOpenBlankExecute();
        else
            acRestoreDefaultBlankExecute();
    });
    lblLayoutMissing->hide();
    bar->addWidget(lblLayoutMissing);
    auto *zoomBox = new QWidget(bar);
    auto *zh = new QHBoxLayout(zoomBox);
    zh->setContentsMargins(0, 0, 0, 0);
    zh->setSpacing(1);
    auto addZoomButton = [&](const char *actionName, const char *buttonName) {
        auto *b = new QToolButton(zoomBox);
        b->setDefaultAction(action(QLatin1String(actionName)));
        b->setObjectName(QLatin1String(buttonName));
        b->setAutoRaise(true);
        b->setToolButtonStyle(b->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        zh->addWidget(b);
    };
    addZoomButton("acZoomTo100", "btnZoomTo100");
    addZoomButton("acZoomToFit", "btnZoomToFit");
    zh->addSpacing(8);
    addZoomButton("acZoomOut", "btnZoomOut");
    ZoomTrackBar = new QSlider(Qt::Horizontal, zoomBox);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    ZoomTrackBar->setRange(TZoomModel::MinPercent, TZoomModel::MaxPercent);
    ZoomTrackBar->setSingleStep(10);
    ZoomTrackBar->setPageStep(50);
    ZoomTrackBar->setValue(FZoom.Position());
    ZoomTrackBar->setFocusPolicy(Qt::NoFocus);
    ZoomTrackBar->setFixedWidth(160);
    ZoomTrackBar->setToolTip(QStringLiteral("Масштаб"));
    ZoomTrackBar->setAccessibleName(QStringLiteral("Масштаб"));
    connect(ZoomTrackBar, &QSlider::valueChanged, this, &TMainF::ZoomTrackBarChange);
    zh->addWidget(ZoomTrackBar);
    addZoomButton("acZoomIn", "btnZoomIn");
    bar->addPermanentWidget(zoomBox);
    setStatusBar(bar);
}

void TMainF::FillRecentSheets(QMenu *menu)
{
    menu->clear();
    for (const QString &path : std::as_const(FState.RecentSheets)) {
        QAction *a = menu->addAction(QFileInfo(path).fileName());
        a->setObjectName(QStringLiteral("mRecentSheet"));
        const bool there = QFileInfo(path).isFile();
        a->setEnabled(there);
        a->setToolTip(there ? path : QStringLiteral("Файл не знайдено: %1").arg(path));
        connect(a, &QAction::triggered, this, [this, path] { ImportSheet(path); });
    }
    if (FState.RecentSheets.isEmpty())
        menu->addAction(QStringLiteral("(немає)"))->setEnabled(false);
    menu->addSeparator();
    QAction *atStart = menu->addAction(QStringLiteral("Відкривати останню відомість під час запуску"));
    atStart->setObjectName(QStringLiteral("mOpenLastSheetAtStart"));
    atStart->setCheckable(true);
    atStart->setChecked(FState.OpenLastSheetAtStart);
    connect(atStart, &QAction::toggled, this, [this](bool on) { FState.OpenLastSheetAtStart = on; });
}

void TMainF::PlaceBesidePage(QWidget *w, const QRect &remembered)
{
    for (const QScreen *screen : QGuiApplication::screens())
        if (remembered.isValid() && screen->availableGeometry().contains(remembered.center())) {
            w->setGeometry(remembered);
            return;
        }
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The page as it is seen: the preview within its scroll box.
    const QRect viewport(sScrollBox->viewport()->mapToGlobal(QPoint(0, 0)), sScrollBox->viewport()->size());
    const QRect page = QRect(FPreview->mapToGlobal(QPoint(0, 0)), FPreview->size()).intersected(viewport);
    const QSize size(std::min(w->width(), avail.width()), std::min(w->height(), avail.height()));
    const int roomLeft = page.left() - avail.left(), roomRight = avail.right() - page.right();
    int x = 0;
    if (roomRight >= roomLeft)
        x = roomRight >= size.width() ? page.right() + 1 : avail.right() + 1 - size.width();
    else
        x = roomLeft >= size.width() ? page.left() - size.width() : avail.left();
    const int y = std::clamp(page.top(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - size.height()));
    w->setGeometry(QRect(QPoint(x, y), size));
}

void TMainF::ShowStatusMessage(const QString &text, int ms)
{
    lblStatusMessage->setText(text);
    lblStatusMessage->setToolTip(text);
    FStatusMessageTimer->start(ms);
}

QString TMainF::statusMessage() const
{
    return lblStatusMessage->text();
}

void TMainF::createSchoolNamePanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("SchoolNamePanel"));
    panel->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(panel);
    v->addWidget(new QLabel(QStringLiteral("Назва навчального закладу:"), panel));
    mmSchool = new QPlainTextEdit(panel);
    mmSchool->setObjectName(QStringLiteral("mmSchool"));
    mmSchool->setToolTip(QStringLiteral("<b>Назва навчального закладу</b><p>Розриви рядків друкуються так, як введено"));
    mmSchool->setMinimumSize(420, 110);
    mmSchool->setAccessibleName(QStringLiteral("Назва навчального закладу"));
    v->addWidget(mmSchool);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NewHelpButton(panel));
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Скасувати"), panel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TMainF::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, [this] {
        action(QStringLiteral("acSchoolName"))->setChecked(false);
        acSchoolNameExecute();
    });
    panel->adjustSize();
    panel->hide();
    SchoolNamePanel = panel;
    ManagePanel(panel, [cancel] { cancel->click(); });
}

void TMainF::ManagePanel(QWidget *panel, std::function<void()> cancel)
{
    FPanels.insert(panel);
    panel->installEventFilter(this);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, std::move(cancel));
    if (panel->isVisible())
        PanelShown(panel);
}

void TMainF::PanelShown(QWidget *panel)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !panel->isAncestorOf(focus))
        FPanelReturnFocus.insert(panel, focus);
}

void TMainF::PanelHidden(QWidget *panel)
{
    // Runs before Qt moves the focus on from a hidden widget, so the focus
    // lands where it was, not on the next control in the chain (a layout
    // line, whose arrows would move it).
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != panel && !panel->isAncestorOf(focus) && focus->window() == window())
        return; // the user has gone on elsewhere already
    QWidget *back = FPanelReturnFocus.take(panel);
    if (!back || !back->isVisible() || !back->isEnabled() || back->window() != window())
        back = lbPupils;
    if (back && back->isVisible())
        back->setFocus(Qt::OtherFocusReason);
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
    if (FFitTimer && FFitTimer->isActive()) {
        FFitTimer->stop();
        FitToWindow(false);
    }
}

void TMainF::placeFloatingPanels()
{
    const QPoint below = sPageControl1->mapTo(this, QPoint(8, sPageControl1->height()));
    SchoolNamePanel->move(below);
    SchoolNamePanel->raise();
    // The mark panels drop down under their toggle buttons.
    const int ribbonBottom = below.y();
    MarkNamesPanel->move(btnMarkNames->mapTo(this, QPoint(0, 0)).x() + 4, ribbonBottom);
    EctsScalePanel->move(btnEctsScale->mapTo(this, QPoint(0, 0)).x() + 4, ribbonBottom);
}

void TMainF::ShowAtStart()
{
    FStore.LoadWindowPlacement();
    const QRect rect = FState.WindowRect;
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || (rect.isValid() && screen->availableGeometry().intersects(rect));
    if (!onScreen) {
        showMaximized();
        return;
    }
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
    syncControlsFromState();
    SizePupilList();
    UpdateOutputActions();
    ShowMarkOptions();
    FPreview->SetLines(FState.Lines->All());
    connect(FState.Layout.get(), &TLayoutDocument::RedrawPreviewRequested, this, &TMainF::RedrawPreview,
            Qt::UniqueConnection);
    // The fit zoom, computed once with the scroll bars out of the way.
    sScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FZoom.InitFitZoom(sScrollBox->viewport()->width(), sScrollBox->viewport()->height());
    FState.FitZoomPercent = FZoom.FitZoomPercent();
    ApplyZoom();
    ShowPage(pTitul);
    sScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Loading the name must not run the live update: it is attached only now.
    mmSchool->setPlainText(FState.SchoolName);
    cbAutoNext->setChecked(FState.Print.AutoNext);
    cbPrintWithBlank->setChecked(FState.Print.PrintWithBlank);
    cbReverseOrder->setChecked(FState.Print.ReverseOrder);
    cbAutoCheckUpdate->setChecked(FState.Update.AutoCheckUpdate);
    connect(mmSchool, &QPlainTextEdit::textChanged, this, &TMainF::mmSchoolChange, Qt::UniqueConnection);
    placeFloatingPanels();
    ShowTips(StartTips());
    QApplication::restoreOverrideCursor();
    FStarted = true;
    showPendingMessages();
    Q_EMIT started();
    // The sheet of the last session again, unless one was named to open.
    if (FStartupSheet.isEmpty() && FState.OpenLastSheetAtStart && !FState.RecentSheets.isEmpty()
        && QFileInfo(FState.RecentSheets.first()).isFile())
        FStartupSheet = FState.RecentSheets.first();
    if (!FStartupSheet.isEmpty())
        QMetaObject::invokeMethod(this, [this] { ImportSheet(std::exchange(FStartupSheet, {})); }, Qt::QueuedConnection);
}

QString TMainF::chooseFile(bool save, const QString &filter, const QString &defaultSuffix, const QString &proposedName)
{
    if (FileDialogHook)
        return FileDialogHook(save, filter);
    QFileDialog dialog(DialogParent());
    dialog.setNameFilter(filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (!FLastFolder.isEmpty())
        dialog.setDirectory(FLastFolder);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().first();
    FLastFolder = QFileInfo(file).absolutePath();
    return file;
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
    showPendingMessages();
    if (IsLayoutModified()) {
        const auto answer = Ask(QMessageBox::Question, QStringLiteral("Зміни макету бланку не збережені! Зберегти?"),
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

QMessageBox::StandardButton TMainF::Ask(QMessageBox::Icon icon, const QString &text,
                                       QMessageBox::StandardButtons buttons)
{
    if (AskHook)
        return AskHook(icon, text, buttons);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(u'\r', u'\n');
    // A long list (what did not fit, graduate by graduate) would push the
    // buttons off the screen: its start is shown, the whole under "details".
    const QStringList lines = shown.split(u'\n');
    constexpr qsizetype kShownChars = 1200; // about half a 768 pixel screen of wrapped text
    qsizetype kept = 0, chars = 0;
    while (kept < lines.size() && chars + lines[kept].size() <= kShownChars)
        chars += lines[kept++].size();
    QString details;
    if (kept < lines.size() && lines.size() > 1) {
        details = shown;
        shown = lines.mid(0, std::max<qsizetype>(kept, 1)).join(u'\n')
            + QStringLiteral("\n…\n(ще рядків: %1; увесь список — у деталях)").arg(lines.size() - std::max<qsizetype>(kept, 1));
    }
    QMessageBox box(icon, QStringLiteral(BLANKER_PRODUCT_NAME), shown, buttons, DialogParent());
    if (!details.isEmpty())
        box.setDetailedText(details);
    return QMessageBox::StandardButton(box.exec());
}

QWidget *TMainF::DialogParent()
{
    // Over the modal window that asks, so the box is not hidden behind it.
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : this;
}

void TMainF::showPendingMessages()
{
    const QStringList messages = std::exchange(FPendingMessages, {});
    for (const QString &m : messages)
        Ask(QMessageBox::Warning, m, QMessageBox::Ok);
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

void TMainF::ShowWait(bool show, const QString &text)
{
    WaitPanel->setVisible(show);
    if (show) {
        WaitPanel->raise();
        WaitPanel->move(width() / 2 - WaitPanel->width() / 2, height() / 2 - WaitPanel->height() / 2);
        WaitPanel->setStatus(text);
    } else {
        WaitPanel->setStatus(QString());
    }
}

void TMainF::ShowTips(const QStringList &tips)
{
    const QString text = TipsText(tips);
    lblHelp1->setProperty("tipsText", text);
    QString shown = text;
    shown.replace(u'\r', u'\n');
    lblHelp1->setText(shown.trimmed());
}

void TMainF::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void TMainF::ActionList32Update()
{
    ShowActiveLineStatus();
    action(QStringLiteral("acZoomToFit"))->setEnabled(FStarted && FZoom.FitEnabled());
    UpdateMarkControlsEnabled();
    const bool modified = IsLayoutModified();
    lblModified->setVisible(modified);
    FStatusPanels[1]->setText(modified ? QStringLiteral("Зміни макету бланку не збережені!") : QString());
}

void TMainF::acSchoolNameExecute()
{
    const bool shown = action(QStringLiteral("acSchoolName"))->isChecked();
    SchoolNamePanel->setVisible(shown);
    if (shown) {
        placeFloatingPanels();
        mmSchool->setFocus();
        // The name is printed on the title spread: shown at once.
        if (FState.CurrentPage != pTitul)
            ShowPage(pTitul);
        return;
    }
    // Hidden without OK: the saved name comes back, an unconfirmed edit is dropped.
    FStore.LoadSettings(true);
    {
        const QSignalBlocker block(mmSchool);
        mmSchool->setPlainText(FState.SchoolName);
    }
    // The preview showed the discarded name while it was typed.
    DrawData();
}

void TMainF::btnOKClick()
{
    FState.SchoolName = mmSchool->toPlainText();
    ProcessMessages();
    const QString error = FStore.SaveSettings();
    if (!error.isEmpty())
        FPendingMessages.prepend(error);
    showPendingMessages();
    ShowTips(lbPupils->count() == 0 ? StartTips() : ImportTips());
    SchoolNamePanel->hide();
    action(QStringLiteral("acSchoolName"))->setChecked(false);
}

void TMainF::mmSchoolChange()
{
    // The institution name on the title spread follows every keystroke.
    const QString confirmed = std::exchange(FState.SchoolName, mmSchool->toPlainText());
    ShowPage(pTitul);
    FState.SchoolName = confirmed;
}

void TMainF::lbPupilsClick()
{
    ClearActiveLine();
    const int row = lbPupils->currentRow();
    FState.PupilIndex = row >= 0 && row < FState.Pupils.size() ? row : -1;
    if (FFramed.Pupil != FState.PupilIndex)
        FFramed = {};
    DrawData();
}

void TMainF::UpdateOutputActions()
{
    const bool loaded = FState.Layout->Loaded();
    const bool printable = loaded && !FState.Pupils.isEmpty();
    for (const char *name : {"acPrint", "acSelectPrinter", "acPrintGroup", "acCheckGroup", "acSavePdf"})
        if (!FNotReady.contains(QLatin1String(name)))
            action(QLatin1String(name))->setEnabled(printable);
    if (lblLayoutMissing) {
        lblLayoutMissing->setToolTip(FLayoutError);
        lblLayoutMissing->setVisible(!loaded);
    }
    if (!loaded && lblCheckStatus)
        lblCheckStatus->clear(); // a count from pages without a layout means nothing
}

bool TMainF::LayoutReadyForOutput()
{
    if (FState.Layout->Loaded())
        return true;
    Ask(QMessageBox::Critical,
        QStringLiteral("Макет не завантажено, тому друкувати й зберігати у PDF нема з чим: усі поля лягли б в один "
                       "кут аркуша.\rВідкрийте макет («Макет» → «Відкрити макет...») або відновіть макет за "
                       "замовчуванням."),
        QMessageBox::Ok);
    return false;
}

} // namespace blanker
