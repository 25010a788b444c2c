#include "app/ui/main_window.h"

#include "app/tips.h"
#include "app/ui/ribbon.h"
#include "app/ui/wait_panel.h"
#include "print/printer_adaptation.h"
#include "print/ui/adapt_to_printer_panel.h"
#include "print/ui/print_job.h"
#include "version.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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
QFrame#WaitPanel, QFrame#SchoolNamePanel { background: white; border: 1px solid #9aa3b1; border-radius: 4px; }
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
{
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
    FStore.SaveSharedData = [this] {
        QString error;
        if (!FShared.SaveSharedData(QString(), &error))
            FPendingMessages.append(error);
    };

    createActions();
    createRibbon();
    createCentre();
    createStatusBar();
    createSchoolNamePanel();
    createAdaptToPrinterPanel();
    WaitPanel = new TWaitPanel(this);
    connect(WaitPanel, &TWaitPanel::stopClicked, this, [this] { FState.StopRequested = true; });

    FIdleTimer = new QTimer(this);
    FIdleTimer->setInterval(150);
    connect(FIdleTimer, &QTimer::timeout, this, &TMainF::ActionList32Update);
    FIdleTimer->start();
    resize(1280, 860);
}

TMainF::~TMainF() = default;

QPrinter &TMainF::printer()
{
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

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

    makeAction(QStringLiteral("acOpenBlank"), QStringLiteral("Відкрити макет..."), {}, {}, QStringLiteral("document-open"));
    makeAction(QStringLiteral("acSaveBlankAs"), QStringLiteral("Зберегти макет як..."), {}, {},
               QStringLiteral("document-save-as"));
    makeAction(QStringLiteral("acSaveBlankSettings"), QStringLiteral("Зберегти макет"), {}, {},
               QStringLiteral("document-save"));
    makeAction(QStringLiteral("acRestoreDefaultBlank"), QStringLiteral("Відновити налаштування макету за замовчуванням"),
               {}, {}, QStringLiteral("edit-clear"))
        ->setIconText(QStringLiteral("Макет за\nзамовчуванням"));
    makeAction(QStringLiteral("acBlankStructure"), QStringLiteral("Структура бланка..."), {}, {},
               QStringLiteral("view-list-details"));
    makeAction(QStringLiteral("acFonts"), QStringLiteral("Шрифти..."),
               QStringLiteral("<b>Налаштування шрифтів...</b><p><p>Крім отримання бажаного зовнішнього вигляду,<br>"
                              "це може бути корисно, якщо, наприклад,<br>дуже довга назва навчального закладу<br>"
                              "не вміщується до бланку."),
               {}, QStringLiteral("preferences-desktop-font"));
    makeAction(QStringLiteral("acUndo"), QStringLiteral("Скасувати"),
               QStringLiteral("<b>Скасувати</b> останню зміну макета"), QKeySequence(QStringLiteral("Ctrl+Z")),
               QStringLiteral("edit-undo"));

    auto *adapt = makeAction(QStringLiteral("acAdaptToPrinter"), QStringLiteral("Підлаштування до принтера..."),
                             QStringLiteral("<b>Підлаштування до принтера</b><p>Коригування похибок принтера<br>"
                                            "за допомогою роздрукування тестової розмітки"));
    adapt->setCheckable(true);
    adapt->setIcon(themeIcon(QStringLiteral("document-page-setup"), QStyle::SP_FileDialogInfoView));
    adapt->setIconText(QStringLiteral("Підлаштування\nдо принтера"));
    connect(adapt, &QAction::triggered, this, &TMainF::acAdaptToPrinterExecute);

    auto *print = makeAction(QStringLiteral("acPrint"), QStringLiteral("Друк на поточний принтер"),
                             QStringLiteral("<b>Виведення <u>на поточний</u> принтер</b><p>На принтер буде выведено<br>"
                                            "<u>показану на даний момент сторінку</u><br>з даними виділеного зліва випускника"),
                             QKeySequence(QStringLiteral("Ctrl+P")));
    print->setIcon(themeIcon(QStringLiteral("document-print"), QStyle::SP_DialogSaveButton));
    auto *selectPrinter = makeAction(QStringLiteral("acSelectPrinter"), QStringLiteral("Друк із вибором принтера..."),
               QStringLiteral("<b>Друк після діалогу вибору принтера</b>"), QKeySequence(QStringLiteral("Ctrl+Alt+P")),
               QStringLiteral("printer"));
    auto *printGroup = makeAction(QStringLiteral("acPrintGroup"), QStringLiteral("Друкувати всю групу"),
                                  QStringLiteral("<b>Друкувати всю групу</b><p>Показану сторінку всіх випускників<br>"
                                                 "(або позначених у списку) одним завданням,<br>по аркушу на кожного"),
                                  {}, QStringLiteral("document-print"));
    printGroup->setIconText(QStringLiteral("Друкувати\nвсю групу"));
    connect(print, &QAction::triggered, this, &TMainF::acPrintExecute);
    connect(selectPrinter, &QAction::triggered, this, &TMainF::acSelectPrinterExecute);
    connect(printGroup, &QAction::triggered, this, &TMainF::acPrintGroupExecute);

    makeAction(QStringLiteral("acHelp"), QStringLiteral("Допомога..."),
               QStringLiteral("<b>Довідка в Інтернеті...</b><p>Перехід до довідкового розділу<br>на сайті програми."),
               QKeySequence(QStringLiteral("F1")), QStringLiteral("help-contents"));
    makeAction(QStringLiteral("acCheckUpdate"), QStringLiteral("Перевірити доступні оновлення зараз..."),
               QStringLiteral("<b>Перевірити наявність нової версії зараз!</b><p>Необхідно підключення до Інтернету"), {},
               QStringLiteral("system-software-update"));
    makeAction(QStringLiteral("acShowAbout"), QStringLiteral("Про програму..."), QStringLiteral("Про програму..."), {},
               QStringLiteral("help-about"));

    // Commands whose parts are not in this build yet stay disabled rather than
    // pretend to work.
    for (const char *name : {"acSharedData", "acOpenTemplate", "acImportFromExcel", "acShowTitul", "acShowBack",
                             "acBlankAppearance", "acOpenBlank", "acSaveBlankAs", "acSaveBlankSettings",
                             "acRestoreDefaultBlank", "acBlankStructure", "acFonts", "acUndo", "acPrint",
                             "acSelectPrinter", "acPrintGroup", "acHelp", "acCheckUpdate", "acShowAbout"})
        FActions.value(QLatin1String(name))->setEnabled(false);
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

    auto *marks = new TRibbonPage(QStringLiteral("tshMarks"));
    marks->finish();

    auto *view = new TRibbonPage(QStringLiteral("tshView"));
    view->addGroup(QStringLiteral("Сторінка"));
    view->addButton(action(QStringLiteral("acShowTitul")));
    view->addButton(action(QStringLiteral("acShowBack")));
    view->addGroup(QStringLiteral("Вигляд"));
    view->addButton(action(QStringLiteral("acBlankAppearance")));
    view->finish();

    auto *maket = new TRibbonPage(QStringLiteral("tshMaket"));
    maket->addGroup(QStringLiteral("Файл макета"));
    maket->addButton(action(QStringLiteral("acOpenBlank")));
    maket->addButton(action(QStringLiteral("acSaveBlankSettings")));
    maket->addButton(action(QStringLiteral("acSaveBlankAs")));
    maket->addButton(action(QStringLiteral("acRestoreDefaultBlank")));
    maket->addGroup(QStringLiteral("Налаштування"));
    maket->addButton(action(QStringLiteral("acBlankStructure")));
    maket->addButton(action(QStringLiteral("acFonts")));
    maket->addButton(action(QStringLiteral("acUndo")));
    lblModified = new QLabel(QStringLiteral("Зміни не збережені!"));
    lblModified->setObjectName(QStringLiteral("lblModified"));
    lblModified->hide();
    maket->addWidget(lblModified);
    maket->finish();

    auto *print = new TRibbonPage(QStringLiteral("tshPrint"));
    print->addGroup(QStringLiteral("Друк"));
    print->addButton(action(QStringLiteral("acAdaptToPrinter")));
    print->addButton(action(QStringLiteral("acPrint")));
    print->addButton(action(QStringLiteral("acSelectPrinter")));
    print->addButton(action(QStringLiteral("acPrintGroup")));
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
    print->addWidget(cbAutoNext);
    print->addWidget(cbPrintWithBlank);
    print->finish();

    auto *help = new TRibbonPage(QStringLiteral("tshHelp"));
    help->addGroup(QStringLiteral("Допомога"));
    help->addButton(action(QStringLiteral("acHelp")));
    help->addButton(action(QStringLiteral("acCheckUpdate")));
    help->addButton(action(QStringLiteral("acShowAbout")));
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
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("acSaveBlankAs")));
    menu->addAction(action(QStringLiteral("acOpenBlank")));
    menu->addAction(action(QStringLiteral("acRestoreDefaultBlank")));
    auto *printMenu = menu->addMenu(QStringLiteral("Друк"));
    printMenu->addAction(action(QStringLiteral("acAdaptToPrinter")));
    printMenu->addAction(action(QStringLiteral("acPrint")));
    printMenu->addAction(action(QStringLiteral("acSelectPrinter")));
    printMenu->addAction(action(QStringLiteral("acPrintGroup")));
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
    auto *h = new QHBoxLayout;
    h->setSpacing(0);
    v->addLayout(h, 1);

    lbPupils = new QListWidget(central);
    lbPupils->setObjectName(QStringLiteral("lbPupils"));
    lbPupils->setToolTip(QStringLiteral("<b>Список випускників</b>,<br>що імпортовано з оціночної відомості MS Excel"));
    lbPupils->setFixedWidth(201);
    connect(lbPupils, &QListWidget::itemClicked, this, &TMainF::lbPupilsClick);
    h->addWidget(lbPupils);

    sScrollBox = new QScrollArea(central);
    sScrollBox->setObjectName(QStringLiteral("sScrollBox"));
    sScrollBox->setWidgetResizable(false);
    PanelPreview = new QWidget;
    PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
    PanelPreview->setAutoFillBackground(true);
    QPalette white = PanelPreview->palette();
    white.setColor(QPalette::Window, Qt::white);
    PanelPreview->setPalette(white);
    PanelPreview->resize(1123, 790);
    sScrollBox->setWidget(PanelPreview);
    h->addWidget(sScrollBox, 1);

    auto *right = new QWidget(central);
    right->setObjectName(QStringLiteral("PanelRight"));
    right->setFixedWidth(231);
    auto *rv = new QVBoxLayout(right);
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
    setCentralWidget(central);
}

void TMainF::createStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sStatusBar"));
    bar->setSizeGripEnabled(true);
    const int widths[5] = {170, 300, 500, 100, 400};
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        label->setMinimumWidth(i == 4 ? 0 : widths[i]);
        label->setAlignment(i == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        bar->addWidget(label, i == 4 ? 1 : 0);
        FStatusPanels.append(label);
    }
    setStatusBar(bar);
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
    v->addWidget(mmSchool);
    auto *buttons = new QHBoxLayout;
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
}

void TMainF::createAdaptToPrinterPanel()
{
    AdaptToPrinterPanel = new TAdaptToPrinterPanel(FState.Print, this);
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::closeClicked, this, &TMainF::btnCloseAdaptToPrinterPanelClick);
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::testPrintClicked, this, &TMainF::btnTestPrintClick);
    PrintDialog = [this](QPrinter &p) {
        QPrintDialog dialog(&p, this);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintSelection);
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
        return dialog.exec() == QDialog::Accepted;
    };
    ShowError = [this](const QString &message) {
        QMessageBox::critical(this, QStringLiteral(BLANKER_PRODUCT_NAME), message);
    };
    AskYesNo = [this](const QString &question) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral(BLANKER_PRODUCT_NAME), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        return box.exec() == QMessageBox::Yes;
    };
}

bool TMainF::ConfirmSchoolName()
{
    if (!mmSchool->toPlainText().isEmpty())
        return true;
    QString question = QStringLiteral("Відсутня назва навчального закладу!\r\rВсе одно роздрукувати?");
    question.replace(u'\r', u'\n');
    return AskYesNo && AskYesNo(question);
}

bool TMainF::PrintPupils(const QList<int> &pupils)
{
    if (!DrawSpread) {
        if (ShowError)
            ShowError(QStringLiteral("Друк сторінок додатку в цій збірці програми недоступний."));
        return false;
    }
    for (const int i : pupils)
        if (i < 0 || i >= FState.Pupils.size()) {
            if (ShowError)
                ShowError(QStringLiteral("Не вибрано випускника для друку."));
            return false;
        }
    ShowWait(true, QStringLiteral("Виведення на друк..."));
    ProcessMessages();
    FState.StopRequested = false;
    QPrinter &p = printer();
    QString error;
    bool ok = false;
    if (SetupPrinterPage(p, true, &error, FState.PageHeightMm, FState.PageWidthMm)) {
        const TPart part = FState.CurrentPage;
        const bool withBlank = FState.Print.PrintWithBlank;
        const TPrintResult result = RunPrintJob(
            p, FDrawState, FState.Print, withBlank, int(pupils.size()),
            [&](TPagePainter &painter, int index) { DrawSpread(painter, pupils[index], part, withBlank); },
            [this] {
                ProcessMessages();
                return FState.StopRequested;
            },
            [&](int index) {
                if (pupils.size() > 1)
                    WaitPanel->setStatus(QStringLiteral("Виведення на друк: %1 із %2\n%3")
                                             .arg(index + 1)
                                             .arg(pupils.size())
                                             .arg(FState.Pupils[pupils[index]].FIO));
            });
        ok = result.Ok;
        error = result.Error;
    }
    FState.StopRequested = false;
    ShowWait(false, QString());
    if (!error.isEmpty() && ShowError)
        ShowError(error);
    return ok;
}

void TMainF::acPrintExecute()
{
    if (!ConfirmSchoolName())
        return;
    const int row = lbPupils->currentRow();
    if (!PrintPupils({row}))
        return;
    if (FState.Print.AutoNext && row + 1 < lbPupils->count()) {
        lbPupils->setCurrentRow(row + 1);
        lbPupilsClick();
    }
}

void TMainF::acSelectPrinterExecute()
{
    if (PrintDialog && PrintDialog(printer()))
        acPrintExecute();
}

QList<int> TMainF::GroupPupils() const
{
    QList<int> all, checked;
    for (int i = 0; i < lbPupils->count(); ++i) {
        all.append(i);
        if (lbPupils->item(i)->checkState() == Qt::Checked)
            checked.append(i);
    }
    return checked.isEmpty() ? all : checked;
}

void TMainF::acPrintGroupExecute()
{
    const QList<int> pupils = GroupPupils();
    if (pupils.isEmpty() || !ConfirmSchoolName())
        return;
    PrintPupils(pupils);
}

void TMainF::acAdaptToPrinterExecute()
{
    const bool shown = action(QStringLiteral("acAdaptToPrinter"))->isChecked();
    AdaptToPrinterPanel->setVisible(shown);
    if (!shown)
        return;
    // Centred in the window's client area; the measured values and the
    // correction as they are now.
    const QRect client = centralWidget() ? centralWidget()->geometry() : rect();
    AdaptToPrinterPanel->move(client.left() + client.width() / 2 - AdaptToPrinterPanel->width() / 2,
                              client.top() + client.height() / 2 - AdaptToPrinterPanel->height() / 2);
    AdaptToPrinterPanel->LoadFromOptions();
    AdaptToPrinterPanel->raise();
    AdaptToPrinterPanel->edXFact1->setFocus();
}

void TMainF::btnCloseAdaptToPrinterPanelClick()
{
    action(QStringLiteral("acAdaptToPrinter"))->setChecked(false);
    AdaptToPrinterPanel->hide();
}

void TMainF::btnTestPrintClick()
{
    QPrinter &p = printer();
    if (!PrintDialog || !PrintDialog(p))
        return;
    ShowWait(true, QStringLiteral("Виведення на друк..."));
    ProcessMessages();
    QString error;
    // The test sheet goes on the printer's own paper; only landscape is set.
    if (SetupPrinterPage(p, false, &error)) {
        const TDtkFont fontOthers = FState.FontOthers;
        const TPrintResult result = RunPrintJob(p, FDrawState, FState.Print, false, 1,
                                                [&fontOthers](TPagePainter &painter, int) {
                                                    DrawTestSheet(painter, fontOthers);
                                                });
        error = result.Error;
    }
    ShowWait(false, QString());
    if (!error.isEmpty() && ShowError)
        ShowError(error);
}

void TMainF::placeFloatingPanels()
{
    const QPoint below = sPageControl1->mapTo(this, QPoint(8, sPageControl1->height()));
    SchoolNamePanel->move(below);
    SchoolNamePanel->raise();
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
    // Loading the name must not run the live update: it is attached only now.
    mmSchool->setPlainText(FState.SchoolName);
    cbAutoNext->setChecked(FState.Print.AutoNext);
    cbPrintWithBlank->setChecked(FState.Print.PrintWithBlank);
    connect(mmSchool, &QPlainTextEdit::textChanged, this, &TMainF::mmSchoolChange, Qt::UniqueConnection);
    placeFloatingPanels();
    ShowTips(StartTips());
    QApplication::restoreOverrideCursor();
    FStarted = true;
    showPendingMessages();
    Q_EMIT started();
}

void TMainF::closeEvent(QCloseEvent *event)
{
    // The settings are written every time, also when the close is then cancelled.
    const QString error = FStore.SaveSettings();
    if (!error.isEmpty())
        FPendingMessages.prepend(error);
    showPendingMessages();
    if (IsLayoutModified()) {
        const auto answer = QMessageBox::question(this, QStringLiteral(BLANKER_PRODUCT_NAME),
                                                  QStringLiteral("Зміни макету бланку не збережені! Зберегти?"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes)
            action(QStringLiteral("acSaveBlankSettings"))->trigger();
    }
    event->accept();
}

void TMainF::showPendingMessages()
{
    const QStringList messages = std::exchange(FPendingMessages, {});
    for (const QString &m : messages)
        QMessageBox::warning(this, QStringLiteral(BLANKER_PRODUCT_NAME), m);
}

bool TMainF::IsLayoutModified() const
{
    return false;
}

void TMainF::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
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
    const bool modified = IsLayoutModified();
    lblModified->setVisible(modified);
    FStatusPanels[1]->setText(modified ? QStringLiteral("Зміни макету бланку не збережені !") : QString());
}

void TMainF::acSchoolNameExecute()
{
    const bool shown = action(QStringLiteral("acSchoolName"))->isChecked();
    SchoolNamePanel->setVisible(shown);
    if (shown) {
        placeFloatingPanels();
        mmSchool->setFocus();
        return;
    }
    // Hidden without OK: the saved name comes back, an unconfirmed edit is dropped.
    FStore.LoadSettings(true);
    const QSignalBlocker block(mmSchool);
    mmSchool->setPlainText(FState.SchoolName);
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
    // The preview of the title spread follows every keystroke once it exists.
}

void TMainF::lbPupilsClick()
{
    FState.PupilIndex = lbPupils->currentRow();
}

} // namespace blanker
