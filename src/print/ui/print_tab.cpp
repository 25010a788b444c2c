#include "print/ui/print_tab.h"

#include "check/group_check.h"
#include "journal/ui/print_journal_ui.h"
#include "print/printer_adaptation.h"
#include "print/ui/adapt_to_printer_panel.h"
#include "print/ui/print_job.h"
#include "render/spread_renderer.h"
#include "window/ribbon.h"
#include "window/wait_panel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStyle>

#include <algorithm>

namespace blanker {

QPrinter &TPrintTab::printer()
{
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

TPrintTab::TPrintTab(TWindowServices &services)
    : TWindowPart(services)
{
    const auto icon = [](const char *name, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
    };
    auto *adapt = FWindow.makeAction(QStringLiteral("acAdaptToPrinter"), QStringLiteral("Підлаштування до принтера..."),
                                     QStringLiteral("<b>Підлаштування до принтера</b><p>Коригування похибок принтера<br>"
                                                    "за допомогою роздрукування тестової розмітки"));
    adapt->setCheckable(true);
    adapt->setIcon(icon("document-page-setup", QStyle::SP_FileDialogInfoView));
    adapt->setIconText(QStringLiteral("Підлаштування\nдо принтера"));
    connect(adapt, &QAction::triggered, this, &TPrintTab::acAdaptToPrinterExecute);

    auto *print = FWindow.makeAction(QStringLiteral("acPrint"), QStringLiteral("Друк на поточний принтер"),
                                     QStringLiteral("<b>Виведення <u>на поточний</u> принтер</b><p>На принтер буде "
                                                    "виведено<br><u>показану на даний момент сторінку</u><br>з даними "
                                                    "виділеного зліва випускника"),
                                     QKeySequence(QStringLiteral("Ctrl+P")));
    print->setIcon(icon("document-print", QStyle::SP_DialogSaveButton));
    print->setIconText(QStringLiteral("Друк на поточний\nпринтер"));
    auto *selectPrinter = FWindow.makeAction(QStringLiteral("acSelectPrinter"), QStringLiteral("Друк із вибором принтера..."),
                                             QStringLiteral("<b>Друк після діалогу вибору принтера</b>"),
                                             QKeySequence(QStringLiteral("Ctrl+Alt+P")), QStringLiteral("printer"));
    auto *printGroup = FWindow.makeAction(QStringLiteral("acPrintGroup"), QStringLiteral("Друкувати всю групу"),
                                          QStringLiteral("<b>Друкувати всю групу</b><p>Показану сторінку всіх "
                                                         "випускників<br>(або позначених у списку) одним завданням,<br>"
                                                         "по аркушу на кожного"),
                                          {}, QStringLiteral("document-print"));
    printGroup->setIconText(QStringLiteral("Друкувати\nвсю групу"));
    selectPrinter->setIconText(QStringLiteral("Друк із вибором\nпринтера"));
    connect(print, &QAction::triggered, this, &TPrintTab::acPrintExecute);
    connect(selectPrinter, &QAction::triggered, this, &TPrintTab::acSelectPrinterExecute);
    connect(printGroup, &QAction::triggered, this, &TPrintTab::acPrintGroupExecute);
    // Enabled by the import and the layout.
    for (QAction *a : {print, selectPrinter, printGroup})
        a->setEnabled(false);

    FJournalUi = new TPrintJournalUi(FState, window(), [this](QMessageBox::Icon icon, const QString &text,
                                                              QMessageBox::StandardButtons buttons) {
        return Ask(icon, text, buttons);
    });
    AdaptToPrinterPanel = new TAdaptToPrinterPanel(FState.Print, window());
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::closeClicked, this, &TPrintTab::btnCloseAdaptToPrinterPanelClick);
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::testPrintClicked, this, &TPrintTab::btnTestPrintClick);
    FWindow.ManagePanel(AdaptToPrinterPanel, [this] { btnCloseAdaptToPrinterPanelClick(); });
    PrintDialog = [this](QPrinter &p) {
        QPrintDialog dialog(&p, window());
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintSelection);
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
        return dialog.exec() == QDialog::Accepted;
    };
    // The spread of a graduate on paper, by the same drawing as the preview.
    DrawSpread = [this](TPagePainter &painter, int pupil, TPart part, bool withBlank) {
        const int shownPupil = FState.PupilIndex;
        const TPart shownPage = FState.CurrentPage;
        FState.PupilIndex = pupil;
        FState.CurrentPage = part;
        TSpreadRenderer renderer(FState, FShared);
        const QStringList warnings = renderer.DrawData(painter.Canvas());
        if (withBlank)
            renderer.DrawBlank(painter.Canvas());
        FState.PupilIndex = shownPupil;
        FState.CurrentPage = shownPage;
        return warnings;
    };
}

bool TPrintTab::PrintPupils(const QList<int> &asked)
{
    QList<int> pupils = asked;
    if (!DrawSpread) {
        Ask(QMessageBox::Critical, QStringLiteral("Друк сторінок додатку в цій збірці програми недоступний."), QMessageBox::Ok);
        return false;
    }
    for (const int i : pupils)
        if (i < 0 || i >= FState.Pupils.size()) {
            Ask(QMessageBox::Critical, QStringLiteral("Не вибрано випускника для друку."), QMessageBox::Ok);
            return false;
        }
    QPrinter &p = printer();
    if (!FJournalUi->BeforeJob(pupils, FState.CurrentPage, p.outputFileName().isEmpty()))
        return false;
    ShowWait(true, QStringLiteral("Виведення на друк..."));
    ProcessMessages();
    FState.StopRequested = false;
    FPrintWarnings.clear();
    QString error;
    bool ok = false;
    if (SetupPrinterPage(p, true, &error, FState.PageHeightMm, FState.PageWidthMm)) {
        const TPart part = FState.CurrentPage;
        const bool withBlank = FState.Print.PrintWithBlank;
        const TPrintResult result = RunPrintJob(
            p, FState.Draw, FState.Print, withBlank, int(pupils.size()),
            [&](TPagePainter &painter, int index) {
                // What was left off a sheet is told once, after the job, by graduate.
                const int pupil = pupils[index];
                for (const QString &warning : DrawSpread(painter, pupil, part, withBlank))
                    FPrintWarnings.append(QStringLiteral("%1, %2: %3")
                                              .arg(FState.Pupils[pupil].FIO,
                                                   part == pBack ? QStringLiteral("задня сторінка")
                                                                 : QStringLiteral("титульна сторінка"),
                                                   warning));
            },
            [this] {
                ProcessMessages();
                return FState.StopRequested;
            },
            [&](int index) {
                if (pupils.size() > 1)
                    FWindow.waitPanel()->setStatus(QStringLiteral("Друк: %1 з %2\n%3")
                                             .arg(index + 1)
                                             .arg(pupils.size())
                                             .arg(FState.Pupils[pupils[index]].FIO));
            });
        ok = result.Ok;
        error = result.Error;
        FJournalUi->AfterJob(result, FSheetFile, withBlank, p.printerName());
        // Where the sheets went, for the user who looks for them.
        if (ok)
            FWindow.ShowStatusMessage(QStringLiteral("Надіслано на друк аркушів: %1 — принтер «%2»")
                                         .arg(pupils.size())
                                         .arg(p.printerName()),
                                     30000);
    }
    FState.StopRequested = false;
    ShowWait(false, QString());
    if (!error.isEmpty())
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
    // Subjects left off a sheet are never dropped silently: one list for the job.
    if (!FPrintWarnings.isEmpty())
        Ask(QMessageBox::Warning,
            QStringLiteral("Не все вмістилося на надруковані аркуші:\n\n") + FPrintWarnings.join(QStringLiteral("\n")),
            QMessageBox::Ok);
    FPrintWarnings.clear();
    FWindow.ShowQueuedMessages();
    return ok;
}

void TPrintTab::UsePrinter(const QString &name)
{
    printer().setOutputFileName(QString());
    printer().setPrinterName(name);
    FPrinterChosen = !name.isEmpty();
}

bool TPrintTab::ChoosePrinter()
{
    QPrinter &p = printer();
    if (!PrintDialog || !PrintDialog(p))
        return false;
    FPrinterChosen = !p.printerName().isEmpty() || !p.outputFileName().isEmpty();
    return FPrinterChosen;
}

bool TPrintTab::EnsurePrinterChosen()
{
    if (FPrinterChosen)
        return true;
    // Until the user chooses in the program, the system's default printer
    // as it is now (it may have changed since the last sheet), never a queue
    // the print system happened to list first.
    QPrinter &p = printer();
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull()) {
        p.setOutputFileName(QString());
        p.setPrinterName(def.printerName());
        return true;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return true; // the message that there is no printer comes with the job
    return ChoosePrinter();
}

void TPrintTab::acPrintExecute()
{
    if (!FWindow.LayoutReadyForOutput() || !FWindow.ConfirmSchoolName(false) || !EnsurePrinterChosen())
        return;
    // The graduate shown on the preview, which is the one selected.
    const int row = FState.PupilIndex;
    // Asked first, as for the whole group, when this sheet would print wrong.
    const TGroupCheck check = FWindow.CheckWholeGroup(false);
    const QList<TCheckProblem> errors = SheetErrors(check, row, FState.CurrentPage);
    if (!errors.isEmpty()) {
        QStringList lines;
        for (const TCheckProblem &e : errors.mid(0, 5))
            lines << QStringLiteral("• %1: %2").arg(e.Field, e.Text);
        if (errors.size() > 5)
            lines << QStringLiteral("… і ще %1").arg(errors.size() - 5);
        if (Ask(QMessageBox::Warning,
                QStringLiteral("На цьому аркуші перевірка знайшла помилок: %1.\n%2\n\nДрукувати все одно?")
                    .arg(errors.size())
                    .arg(lines.join(u'\n')),
                QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
            FWindow.CheckWholeGroup(true);
            return;
        }
    }
    if (!PrintPupils({row}))
        return;
    if (FState.Print.AutoNext)
        FWindow.SelectPupil(row + 1);
}

void TPrintTab::acSelectPrinterExecute()
{
    if (!FWindow.LayoutReadyForOutput())
        return;
    if (ChoosePrinter())
        acPrintExecute();
}

void TPrintTab::acPrintGroupExecute()
{
    QList<int> pupils = FWindow.GroupPupils();
    // Last graduate first for a printer that stacks face up.
    if (FState.Print.ReverseOrder)
        std::reverse(pupils.begin(), pupils.end());
    if (pupils.isEmpty() || !FWindow.LayoutReadyForOutput() || !FWindow.ConfirmSchoolName(false) || !EnsurePrinterChosen())
        return;
    // Blanks are numbered and dear: errors found beforehand are asked about.
    const TGroupCheck check = FWindow.CheckWholeGroup(false);
    if (check.Errors > 0
        && Ask(QMessageBox::Warning,
               QStringLiteral("Перевірка групи знайшла помилок: %1 (попереджень: %2). Ці аркуші буде надруковано з "
                              "помилками.\nДрукувати все одно?")
                   .arg(check.Errors)
                   .arg(check.Warnings),
               QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes) {
        FWindow.CheckWholeGroup(true);
        return;
    }
    PrintPupils(pupils);
}

void TPrintTab::acAdaptToPrinterExecute()
{
    const bool shown = action(QStringLiteral("acAdaptToPrinter"))->isChecked();
    AdaptToPrinterPanel->setVisible(shown);
    if (!shown)
        return;
    // Centred in the window's client area; the measured values and the
    // correction as they are now.
    const QRect client = FWindow.ClientArea();
    AdaptToPrinterPanel->move(client.left() + client.width() / 2 - AdaptToPrinterPanel->width() / 2,
                              client.top() + client.height() / 2 - AdaptToPrinterPanel->height() / 2);
    AdaptToPrinterPanel->LoadFromOptions();
    AdaptToPrinterPanel->raise();
    AdaptToPrinterPanel->edXFact1->setFocus();
}

void TPrintTab::btnCloseAdaptToPrinterPanelClick()
{
    action(QStringLiteral("acAdaptToPrinter"))->setChecked(false);
    AdaptToPrinterPanel->hide();
}

void TPrintTab::btnTestPrintClick()
{
    QPrinter &p = printer();
    if (!ChoosePrinter())
        return;
    ShowWait(true, QStringLiteral("Виведення на друк..."));
    ProcessMessages();
    QString error;
    // The test sheet goes on the printer's own paper; only landscape is set.
    if (SetupPrinterPage(p, false, &error)) {
        const TDtkFont fontOthers = FState.FontOthers;
        const TPrintResult result = RunPrintJob(p, FState.Draw, FState.Print, false, 1,
                                                [&fontOthers](TPagePainter &painter, int) {
                                                    DrawTestSheet(painter, fontOthers);
                                                });
        error = result.Error;
    }
    ShowWait(false, QString());
    if (!error.isEmpty())
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
}

TPrintTab::~TPrintTab() = default;

TRibbonPage *TPrintTab::createPage()
{
    auto *print = new TRibbonPage(QStringLiteral("tshPrint"));
    print->addGroup(QStringLiteral("Друк"));
    for (const char *name : {"acAdaptToPrinter", "acPrint", "acSelectPrinter", "acPrintGroup", "acCheckGroup", "acSavePdf"})
        print->addButton(action(QLatin1String(name)));
    // Two commands of a few uses a year, one above the other: the tab keeps
    // to a 1024-pixel window.
    print->addButtonColumn({action(QStringLiteral("acGroupList")), FJournalUi->JournalAction()});
    print->addGroup(QStringLiteral("Параметри"));
    cbAutoNext = new QCheckBox(QStringLiteral("Автоперехід\nпісля\nдруку"));
    cbAutoNext->setObjectName(QStringLiteral("cbAutoNext"));
    cbAutoNext->setToolTip(QStringLiteral("<b>Автоперехід після друку</b><p>Автоматичний перехід після відправлення на друк"
                                          "<br>до наступного в списку випускника"));
    cbPrintWithBlank = new QCheckBox(QStringLiteral("Друкувати\nразом\nіз бланком"));
    cbPrintWithBlank->setObjectName(QStringLiteral("cbPrintWithBlank"));
    cbPrintWithBlank->setToolTip(QStringLiteral("<b>Друкувати разом із бланком</b><p>Ввімкніть цю опцію,<br>якщо потрібно "
                                                "друкувати не тільки самі дані,<br>а й лінії та надписи бланку"));
    cbReverseOrder = new QCheckBox(QStringLiteral("У зворотному\nпорядку"));
    cbReverseOrder->setObjectName(QStringLiteral("cbReverseOrder"));
    cbReverseOrder->setAccessibleName(QStringLiteral("У зворотному порядку"));
    cbReverseOrder->setToolTip(QStringLiteral("<b>У зворотному порядку</b><p>Група друкується й зберігається у PDF<br>"
                                              "з останнього випускника: для принтерів, що кладуть<br>аркуші лицем "
                                              "догори, щоб після перевертання стосу<br>звороти зустрілися зі своїми "
                                              "титулами"));
    ShowPrintOptions();
    connect(cbAutoNext, &QCheckBox::toggled, this, [this](bool on) { FState.Print.AutoNext = on; });
    connect(cbPrintWithBlank, &QCheckBox::toggled, this, [this](bool on) { FState.Print.PrintWithBlank = on; });
    connect(cbReverseOrder, &QCheckBox::toggled, this, [this](bool on) { FState.Print.ReverseOrder = on; });
    print->addWidget(cbAutoNext);
    print->addWidget(cbPrintWithBlank);
    print->addWidget(cbReverseOrder);
    print->finish();
    return print;
}

void TPrintTab::ShowPrintOptions()
{
    cbAutoNext->setChecked(FState.Print.AutoNext);
    cbPrintWithBlank->setChecked(FState.Print.PrintWithBlank);
    cbReverseOrder->setChecked(FState.Print.ReverseOrder);
}

QMarginsF TPrintTab::UnprintableMargins()
{
    // A printer chosen in the program tells its own margins (the widest side
    // taken all round: the sheet goes in landscape); a file or no choice at
    // all is taken as 4 mm.
    QPrinter &p = printer();
    if (p.printerName().isEmpty() || !p.outputFileName().isEmpty())
        return QMarginsF(4, 4, 4, 4);
    QPageLayout layout = p.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF m = layout.minimumMargins();
    const double side = std::max({m.left(), m.top(), m.right(), m.bottom()});
    return QMarginsF(side, side, side, side);
}

} // namespace blanker
