/*
 * Runs the print tab of the main window: its actions, the choice of printer, the printing itself
 * and the adapt-to-printer panel. Every print command first passes LayoutReadyForOutput,
 * ConfirmSchoolName and EnsurePrinterChosen, then a check of the sheets for errors. One-spread
 * jobs go through PrintPupils and a RunPrintJob wrapped in the journal's BeginRun, BeforeJob,
 * AfterJob and EndRun, while the two-sided group goes through a TPrintRunner. All of them draw
 * with DrawSpread, which briefly points the shared state at the graduate and spread being printed.
 * One lazily made QPrinter, the FPrinterChosen flag and FState.Print.Printer together decide where
 * the output goes, and FState.StopRequested is reset around every job so that a Stop press belongs
 * to one job only.
 */
#include "print/ui/print_tab.h"

#include "check/group_check.h"
#include "journal/ui/print_journal_ui.h"
#include "print/printer_adaptation.h"
#include "print/ui/adapt_to_printer_panel.h"
#include "print/printer_calibration.h"
#include "print/ui/print_job.h"
#include "print/ui/print_runner.h"
#include "render/spread_renderer.h"
#include "scan/scan_reader.h"
#include "text/text_utils.h"
#include "settings/settings_store.h"
#include "window/elided_label.h"
#include "window/ribbon.h"
#include "window/wait_panel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace blanker {

// Made on first use with high resolution; every later call returns the same printer, so a name or
// file set on it stays for later jobs.
QPrinter &TPrintTab::printer()
{
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

// Builds the tab's actions, wires the journal window and the adapt-to-printer panel to this tab,
// and sets the replaceable hooks (PrintDialog, AskScanDpi, DrawSpread) that the printing methods
// call.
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
                                                    "виведено<br><u>показаний зараз розворот</u><br>з даними "
                                                    "виділеного зліва випускника"),
                                     QKeySequence(QStringLiteral("Ctrl+P")));
    print->setIcon(icon("document-print", QStyle::SP_DialogSaveButton));
    print->setIconText(QStringLiteral("Друк на поточний\nпринтер"));
    auto *selectPrinter = FWindow.makeAction(QStringLiteral("acSelectPrinter"), QStringLiteral("Друк із вибором принтера..."),
                                             QStringLiteral("<b>Друк після діалогу вибору принтера</b>"),
                                             QKeySequence(QStringLiteral("Ctrl+Alt+P")), QStringLiteral("printer"));
    auto *printGroup = FWindow.makeAction(QStringLiteral("acPrintGroup"), QStringLiteral("Друкувати всю групу"),
                                          QStringLiteral("<b>Друкувати всю групу</b><p>Показаний розворот усіх "
                                                         "випускників<br>одним завданням, по аркушу на кожного"),
                                          {}, QStringLiteral("document-print"));
    printGroup->setIconText(QStringLiteral("Друкувати\nвсю групу"));
    auto *printGroupBoth = FWindow.makeAction(
        QStringLiteral("acPrintGroupBoth"), QStringLiteral("Друкувати всю групу з обох боків"),
        QStringLiteral("<b>Друкувати всю групу з обох боків</b><p>Титули всіх випускників,<br>"
                       "потім пауза, щоб перевернути стос,<br>і звороти в тому самому порядку"),
        {}, QStringLiteral("document-print"));
    auto *printSelected = FWindow.makeAction(
        QStringLiteral("acPrintSelected"), QStringLiteral("Друкувати вибраних"),
        QStringLiteral("<b>Друкувати вибраних</b><p>Показаний розворот випускників, вибраних у списку<br>(Ctrl або Shift "
                       "з мишею чи клавішами),<br>одним завданням, по аркушу на кожного"),
        {}, QStringLiteral("document-print"));
    connect(printSelected, &QAction::triggered, this, &TPrintTab::acPrintSelectedExecute);
    selectPrinter->setIconText(QStringLiteral("Друк із вибором\nпринтера"));
    connect(print, &QAction::triggered, this, &TPrintTab::acPrintExecute);
    connect(selectPrinter, &QAction::triggered, this, &TPrintTab::acSelectPrinterExecute);
    connect(printGroup, &QAction::triggered, this, &TPrintTab::acPrintGroupExecute);
    connect(printGroupBoth, &QAction::triggered, this, &TPrintTab::acPrintGroupBothExecute);
    // Enabled by the import and the layout.
    for (QAction *a : {print, selectPrinter, printGroup, printGroupBoth, printSelected})
        a->setEnabled(false);

    // The journal asks its questions through this tab's Ask, so they look like the tab's other
    // messages.
    FJournalUi = new TPrintJournalUi(FState, window(), [this](QMessageBox::Icon icon, const QString &text,
                                                              QMessageBox::StandardButtons buttons) {
        return Ask(icon, text, buttons);
    });
    // The journal's window prints the spoiled sheets of the group shown again.
    FJournalUi->WindowGroup = [this] { return FSheetFile.isEmpty() ? QString() : QFileInfo(FSheetFile).completeBaseName(); };
    FJournalUi->ReprintSpoiled = [this](const QList<TJournalRecord> &sheets) { ReprintSpoiledSheets(sheets); };
    FJournalUi->SaveJournalLocation = [this](const QString &location) { return FStore.UpdateJournalSetting(location); };
    // A journal held by another copy: waited for on the wait panel, with Stop.
    FJournalUi->Waiting = [this](const QString &text) {
        // The wait panel is shown and events processed, so the Stop button can set StopRequested;
        // returning false tells the journal to stop waiting.
        ShowWait(true, text);
        ProcessMessages();
        return !FState.StopRequested;
    };
    AdaptToPrinterPanel = new TAdaptToPrinterPanel(FState.Print, window());
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::closeClicked, this, &TPrintTab::btnCloseAdaptToPrinterPanelClick);
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::testPrintClicked, this, &TPrintTab::btnTestPrintClick);
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::fromScanClicked, this, &TPrintTab::btnFromScanClick);
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::correctionChanged, this, &TPrintTab::ShowPrinter);
    lblPrinter = new TElidedLabel;
    lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
    lblPrinter->setAccessibleName(QStringLiteral("Принтер"));
    // Returns 0 when the user cancels, which btnFromScanClick takes as giving up. The spin starts
    // at 300 dpi and moves in steps of 50 within the calibration bounds.
    AskScanDpi = [this] {
        bool ok = false;
        const int dpi = QInputDialog::getInt(window(), QStringLiteral("Роздільність скану"),
                                             QStringLiteral("У файлі не вказано роздільність.\nРоздільність скану, dpi:"),
                                             300, int(kCalibrationMinDpi), int(kCalibrationMaxDpi), 50, &ok);
        return ok ? dpi : 0;
    };
    FWindow.ManagePanel(AdaptToPrinterPanel, [this] { btnCloseAdaptToPrinterPanelClick(); });
    // The Selection range is preset so the dialog opens on printing the selection.
    PrintDialog = [this](QPrinter &p) {
        QPrintDialog dialog(&p, window());
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintSelection);
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
        return dialog.exec() == QDialog::Accepted;
    };
    // The spread of a graduate on paper, by the same drawing as the preview.
    DrawSpread = [this](TPagePainter &painter, int pupil, TPart part, bool withBlank) {
        // The renderer reads the graduate and the page from the state, so both are switched for
        // the drawing and then put back, leaving the preview where it was.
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

bool TPrintTab::PrintPupils(const QList<int> &pupils)
{
    // Prints the spread shown on the preview.
    return PrintPupils(pupils, FState.CurrentPage);
}

bool TPrintTab::PrintPupils(const QList<int> &asked, TPart part)
{
    // A local copy: the journal calls below receive this list, and emptiness is checked only after
    // them.
    QList<int> pupils = asked;
    if (!DrawSpread) {
        Ask(QMessageBox::Critical, QStringLiteral("Друк додатка в цій збірці програми недоступний."), QMessageBox::Ok);
        return false;
    }
    // Every index must fall within the state's pupils before anything reaches the journal or the
    // printer.
    for (const int i : pupils)
        if (i < 0 || i >= FState.Pupils.size()) {
            Ask(QMessageBox::Critical, QStringLiteral("Не вибрано випускника для друку."), QMessageBox::Ok);
            return false;
        }
    QPrinter &p = printer();
    const bool toPrinter = p.outputFileName().isEmpty();
    // Asked once about the blanks printed before, naming the group.
    FState.StopRequested = false;
    if (!FJournalUi->BeginRun(QFileInfo(FSheetFile).completeBaseName(), pupils, {part}, toPrinter)
        || !FJournalUi->BeforeJob(pupils, part, toPrinter) || pupils.isEmpty()) {
        FJournalUi->EndRun();
        ShowWait(false, QString());
        FState.StopRequested = false;
        return false;
    }
    ShowWait(true, QStringLiteral("Виведення на друк..."));
    ProcessMessages();
    // Cleared after the events are processed, so a Stop pressed during the questions does not stop
    // this job.
    FState.StopRequested = false;
    FPrintWarnings.clear();
    QString error;
    bool ok = false;
    // When the page cannot be set up, no job runs and error carries the reason to the message
    // below.
    if (SetupPrinterPage(p, true, &error, FState.PageHeightMm, FState.PageWidthMm)) {
        const bool withBlank = FState.Print.PrintWithBlank;
        const TPrintResult result = RunPrintJob(
            p, FState.Draw, FState.Print, withBlank, int(pupils.size()),
            [&](TPagePainter &painter, int index) {
                // What was left off a sheet is told once, after the job, by graduate.
                const int pupil = pupils[index];
                // Warnings are collected, not shown, while the job runs, so drawing is never
                // paused by a dialog.
                for (const QString &warning : DrawSpread(painter, pupil, part, withBlank))
                    FPrintWarnings.append(QStringLiteral("%1, %2: %3")
                                              .arg(FState.Pupils[pupil].FIO,
                                                   part == pBack ? QStringLiteral("зворот")
                                                                 : QStringLiteral("титул"),
                                                   warning));
            },
            [this] {
                // Processing events here is what lets a Stop click reach StopRequested between
                // sheets.
                ProcessMessages();
                return FState.StopRequested;
            },
            [&](int index) {
                // A single sheet needs no running count on the wait panel.
                if (pupils.size() > 1)
                    FWindow.waitPanel()->setStatus(QStringLiteral("Друк: %1 з %2\n%3")
                                             .arg(index + 1)
                                             .arg(pupils.size())
                                             .arg(FState.Pupils[pupils[index]].FIO));
            },
            FJournalUi->HandOver(FSheetFile, withBlank, p.printerName()));
        ok = result.Ok;
        error = result.Error;
        // Called after every job that ran, successful or not, to close the journal job before
        // EndRun.
        FJournalUi->AfterJob();
        // Where the sheets went, for the user who looks for them.
        if (ok)
            FWindow.ShowStatusMessage(QStringLiteral("Надіслано на друк аркушів: %1 — принтер %2")
                                         .arg(pupils.size())
                                         .arg(PrinterCorrectionCaption(FState.Print, CorrectionPrinterName(p))),
                                     30000);
    }
    // Ends the run opened by BeginRun on this path too, whether or not the page setup succeeded.
    FJournalUi->EndRun();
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
    // Shows the messages that waited for the job to end.
    FWindow.ShowQueuedMessages();
    return ok;
}

void TPrintTab::UsePrinter(const QString &name)
{
    // Clearing the output file makes the output go to the named printer rather than to a file; an
    // empty name means no printer chosen in the program.
    printer().setOutputFileName(QString());
    printer().setPrinterName(name);
    FPrinterChosen = !name.isEmpty();
    FState.Print.Printer = name;
    ShowPrinter();
}

QString TPrintTab::PrinterInUse()
{
    // Without a choice made in the program, the system's current default printer; an empty result
    // with FPrinterChosen is what ShowPrinter reads as output to a file.
    return FPrinterChosen ? CorrectionPrinterName(printer()) : QPrinterInfo::defaultPrinterName();
}

void TPrintTab::RestorePrinter()
{
    const QString remembered = FState.Print.Printer;
    if (!remembered.isEmpty()) {
        // A remembered printer is used only while the system still lists it; otherwise it is
        // forgotten and a message is queued rather than shown, to appear at the next
        // ShowQueuedMessages.
        if (QPrinterInfo::availablePrinterNames().contains(remembered)) {
            printer().setOutputFileName(QString());
            printer().setPrinterName(remembered);
            FPrinterChosen = true;
        } else {
            // Said once: the printer is forgotten, the default one used.
            FState.Print.Printer.clear();
            FPrinterChosen = false;
            const QString fallback = QPrinterInfo::defaultPrinterName();
            FWindow.QueueMessage(
                QStringLiteral("Принтера «%1», вибраного для друку раніше, у системі вже немає.\n%2")
                    .arg(remembered, fallback.isEmpty() ? QStringLiteral("Виберіть інший принтер: «Друк із вибором "
                                                                         "принтера...».")
                                                        : QStringLiteral("Друк піде на типовий принтер «%1»; інший "
                                                                         "можна вибрати: «Друк із вибором принтера...».")
                                                              .arg(fallback)),
                false);
        }
    }
    const QString inUse = PrinterInUse();
    // A correction saved before corrections were kept per printer is handed to the printer now in
    // use, and the user is told once.
    if (AssignUnassignedCorrection(FState.Print, inUse))
        FWindow.ShowStatusMessage(QStringLiteral("Корекцію принтера з попередніх налаштувань віднесено до принтера «%1»: "
                                                 "тепер кожен принтер має свою.")
                                      .arg(inUse),
                                  30000);
    ShowPrinter();
}

void TPrintTab::ShowPrinter()
{
    const QString inUse = PrinterInUse();
    QString text;
    // Three cases: a choice with no printer name is a file, with no correction; no name without a
    // choice means the system has no printer; otherwise the printer with its correction caption.
    if (FPrinterChosen && inUse.isEmpty())
        text = QStringLiteral("Друк у файл, без корекції");
    else if (inUse.isEmpty())
        text = QStringLiteral("Принтера немає");
    else
        text = QStringLiteral("Принтер ") + PrinterCorrectionCaption(FState.Print, inUse);
    lblPrinter->setFullText(text);
    const TCorrection c = FState.Print.CorrectionFor(inUse);
    lblPrinter->setExtraTip(inUse.isEmpty() ? QString()
                            : FState.Print.HasCorrection(inUse)
                                ? QStringLiteral("Друк іде на принтер «%1» з його корекцією: %2, %3.")
                                      .arg(inUse, XcorrCaption(c.Xcorr).toLower(), YcorrCaption(c.Ycorr).toLower())
                                : QStringLiteral("Для принтера «%1» корекцію не визначено: друк без корекції.\n"
                                                 "Визначити її: «Підлаштування до принтера» на вкладці «Друк».")
                                      .arg(inUse));
    // SetPrinter only when the printer changed; otherwise the panel's correction labels are just
    // refreshed, for example after correctionChanged.
    if (AdaptToPrinterPanel->Printer() != inUse)
        AdaptToPrinterPanel->SetPrinter(inUse);
    else
        AdaptToPrinterPanel->UpdateCorrectionLabels();
}

bool TPrintTab::ChoosePrinter()
{
    QPrinter &p = printer();
    // A missing dialog or a cancel returns false and leaves the earlier choice as it was.
    if (!PrintDialog || !PrintDialog(p))
        return false;
    // Choosing a file counts as a choice too, so later print commands do not ask again.
    FPrinterChosen = !p.printerName().isEmpty() || !p.outputFileName().isEmpty();
    // A printer is kept for the next run; a file is not a printer.
    if (!CorrectionPrinterName(p).isEmpty())
        FState.Print.Printer = p.printerName();
    ShowPrinter();
    return FPrinterChosen;
}

// Decides where the next job goes. A chosen file, or a chosen printer the system still lists,
// stays as it is. A vanished printer is forgotten; with a default printer the user may take it or
// cancel, and with none they are warned. With no choice in effect, the system's default printer is
// taken as it is now; if there is none but some printers exist, the print dialog is shown, and if
// there are no printers at all the job itself reports that.
bool TPrintTab::EnsurePrinterChosen()
{
    if (FPrinterChosen) {
        // A printer chosen earlier may have gone from the system since.
        const QString chosen = CorrectionPrinterName(printer());
        // An empty name means output to a file, which cannot vanish from the system.
        if (chosen.isEmpty() || QPrinterInfo::availablePrinterNames().contains(chosen))
            return true;
        FPrinterChosen = false;
        FState.Print.Printer.clear();
        ShowPrinter();
        const QString fallback = QPrinterInfo::defaultPrinterName();
        if (fallback.isEmpty()) {
            Ask(QMessageBox::Warning,
                QStringLiteral("Принтера «%1», вибраного для друку, у системі вже немає.").arg(chosen), QMessageBox::Ok);
        } else if (Ask(QMessageBox::Question,
                       QStringLiteral("Принтера «%1», вибраного для друку, у системі вже немає.\nДрукувати на типовий "
                                      "принтер «%2»?")
                           .arg(chosen, fallback),
                       QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes) {
            return false;
        }
    }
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
    // Any refusal among the checks ends the command before anything is printed.
    if (!FWindow.LayoutReadyForOutput() || !FWindow.ConfirmSchoolName(false) || !EnsurePrinterChosen())
        return;
    // The graduate shown on the preview, which is the one selected.
    const int row = FState.PupilIndex;
    // Asked first, as for the whole group, when this sheet would print wrong.
    const TGroupCheck check = FWindow.CheckWholeGroup(false);
    // Only the errors of this graduate's shown spread count here.
    const QList<TCheckProblem> errors = SheetErrors(check, row, FState.CurrentPage);
    if (!errors.isEmpty()) {
        QStringList lines;
        // At most five errors are listed: with 7 there are five lines and "… і ще 2".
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
    // A failed or refused print does not move the selection on.
    if (!PrintPupils({row}))
        return;
    if (FState.Print.AutoNext)
        FWindow.SelectPupil(row + 1);
}

void TPrintTab::acSelectPrinterExecute()
{
    if (!FWindow.LayoutReadyForOutput())
        return;
    // Prints only when the dialog was accepted, on the printer just chosen.
    if (ChoosePrinter())
        acPrintExecute();
}

// Returns the graduates to print in their print order, or an empty list when there is nothing to
// print or any check or question is refused; callers treat empty as "do nothing".
QList<int> TPrintTab::GroupToPrint()
{
    QList<int> pupils = FWindow.GroupPupils();
    // Last graduate first for a printer that stacks face up.
    if (FState.Print.ReverseOrder)
        std::reverse(pupils.begin(), pupils.end());
    if (pupils.isEmpty() || !FWindow.LayoutReadyForOutput() || !FWindow.ConfirmSchoolName(false) || !EnsurePrinterChosen())
        return {};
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
        return {};
    }
    return pupils;
}

void TPrintTab::acPrintGroupExecute()
{
    const QList<int> pupils = GroupToPrint();
    // Empty already covers every refusal in GroupToPrint, which has asked its questions.
    if (!pupils.isEmpty())
        PrintPupils(pupils);
}

// Prints the shown group's titles, asks to turn the stack, then prints the backs, through one
// TPrintRunner with a single group; LoadGroup is left unset, so the runner uses the group already
// in the state.
void TPrintTab::acPrintGroupBothExecute()
{
    const QList<int> pupils = GroupToPrint();
    if (pupils.isEmpty())
        return;
    if (!DrawSpread) {
        Ask(QMessageBox::Critical, QStringLiteral("Друк сторінок додатку в цій збірці програми недоступний."), QMessageBox::Ok);
        return;
    }
    QPrinter &p = printer();
    const bool withBlank = FState.Print.PrintWithBlank;
    // The group's name is the sheet file's base name, and the runner records the file itself with
    // every sheet.
    const TPrintRunGroup group{QFileInfo(FSheetFile).completeBaseName(), FSheetFile, pupils};
    TPrintRunner runner(FState, *FJournalUi, p);
    // The runner's hooks capture locals by reference, which holds because the runner lives only in
    // this method.
    runner.DrawSheet = [&](TPagePainter &painter, int pupil, TPart spread) {
        return DrawSpread(painter, pupil, spread, withBlank);
    };
    runner.StopRequested = [this] {
        ProcessMessages();
        return FState.StopRequested;
    };
    runner.Progress = [&](int, TPart spread, int sheet, int sheets, int pupil) {
        FWindow.waitPanel()->setStatus(QStringLiteral("Друк %1: %2 з %3\n%4")
                                           .arg(spread == pBack ? QStringLiteral("зворотів") : QStringLiteral("титулів"))
                                           .arg(sheet + 1)
                                           .arg(sheets)
                                           .arg(FState.Pupils[pupil].FIO));
    };
    runner.AskTurn = [&](const QString &question) {
        // The wait panel is hidden while the question is up and shown again only when the backs
        // are to go.
        ShowWait(false, QString());
        const bool go = FWindow.AskWithCaptions(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                                                {{QMessageBox::Yes, QStringLiteral("Продовжити")},
                                                 {QMessageBox::No, QStringLiteral("Зупинити")}},
                                                QMessageBox::No)
            == QMessageBox::Yes;
        if (go) {
            ShowWait(true, QStringLiteral("Виведення на друк..."));
            ProcessMessages();
        }
        return go;
    };
    ShowWait(true, QStringLiteral("Виведення на друк..."));
    ProcessMessages();
    FState.StopRequested = false;
    // The printer's face-up stacking is taken from the reverse-order option, the same one that
    // reversed the list in GroupToPrint.
    const TPrintRunReport report =
        runner.Run({group}, true, true, TPrintRunOrder::PerGroup, withBlank, FState.Print, FState.Print.ReverseOrder);
    FState.StopRequested = false;
    ShowWait(false, QString());
    // Where the sheets went, for the user who looks for them.
    if (report.Sheets > 0)
        FWindow.ShowStatusMessage(QStringLiteral("Надіслано на друк аркушів: %1 (титулів %2, зворотів %3) — принтер %4")
                                      .arg(report.Sheets)
                                      .arg(report.TitlesSent.value(0))
                                      .arg(report.BacksSent.value(0))
                                      .arg(PrinterCorrectionCaption(FState.Print, CorrectionPrinterName(p))),
                                  30000);
    // Only one outcome is told, in this order: failure, a stop at the turn, or a stop during
    // printing.
    if (report.Failed)
        Ask(QMessageBox::Critical, report.Error, QMessageBox::Ok);
    else if (report.TurnDeclined)
        Ask(QMessageBox::Information,
            QStringLiteral("Зупинено перед зворотами: надруковано титулів %1, жодного звороту не надіслано.\n"
                           "Звороти цих аркушів можна надрукувати пізніше: покажіть зворот і натисніть "
                           "«Друкувати всю групу».")
                .arg(report.TitlesSent.value(0)),
            QMessageBox::Ok);
    else if (report.Stopped)
        Ask(QMessageBox::Warning,
            QStringLiteral("Друк зупинено: надіслано титулів %1, зворотів %2.")
                .arg(report.TitlesSent.value(0))
                .arg(report.BacksSent.value(0)),
            QMessageBox::Ok);
    // Every graduate left out: said, as a run of one spread says it.
    if (report.Sheets == 0 && !report.Failed && !report.Cancelled && report.Skipped.value(0) == group.Pupils.size())
        Ask(QMessageBox::Information,
            QStringLiteral("%1Усіх випускників (%2) пропущено як надрукованих раніше, тож нічого не надіслано на "
                           "принтер.")
                .arg(group.Name.isEmpty() ? QString() : QStringLiteral("Група %1. ").arg(group.Name))
                .arg(group.Pupils.size()),
            QMessageBox::Ok);
    else if (report.Skipped.value(0) > 0)
        FWindow.ShowStatusMessage(QStringLiteral("Пропущено як надруковані раніше: %1")
                                      .arg(Plural(report.Skipped.value(0), "випускник", "випускники", "випускників")),
                                  30000);
    // Subjects left off a sheet are never dropped silently: one list for the run.
    if (!report.Warnings.isEmpty())
        Ask(QMessageBox::Warning, QStringLiteral("Не все вмістилося на надруковані аркуші:\n\n") + report.Warnings.join(u'\n'),
            QMessageBox::Ok);
    FWindow.ShowQueuedMessages();
}

// Counts the check's errors that concern the sheets to be printed: the ones on this spread or on
// none, belonging to one of these graduates or to no graduate at all. Sheets counts the graduates
// whose sheet has any error, so 4 errors on 2 of 10 selected graduates read "4 (2 of 10)". No
// errors means no question; a refusal returns false.
bool TPrintTab::ConfirmSheetErrors(const QList<int> &pupils, TPart part)
{
    const TGroupCheck check = FWindow.CheckWholeGroup(false);
    QList<const TCheckProblem *> errors;
    int sheets = 0;
    for (const TCheckProblem &p : check.Problems) {
        if (p.Level != TCheckLevel::Error || (p.Spread != part && p.Spread != pNone))
            continue;
        if (p.Pupil < 0 || pupils.contains(p.Pupil))
            errors.append(&p);
    }
    for (const int pupil : pupils)
        if (!SheetErrors(check, pupil, part).isEmpty())
            ++sheets;
    if (errors.isEmpty())
        return true;
    if (Ask(QMessageBox::Warning,
            QStringLiteral("Перевірка знайшла помилок на аркушах, що друкуватимуться: %1 (аркушів із помилками: %2 із "
                           "%3).\nДрукувати все одно?")
                .arg(errors.size())
                .arg(sheets)
                .arg(pupils.size()),
            QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        return true;
    FWindow.CheckWholeGroup(true);
    return false;
}

void TPrintTab::acPrintSelectedExecute()
{
    // Taken in the list's selection order; an empty selection is told about instead of silently
    // doing nothing.
    QList<int> pupils = FWindow.SelectedPupils();
    if (pupils.isEmpty()) {
        Ask(QMessageBox::Information,
            QStringLiteral("У списку не вибрано жодного випускника.\nВиберіть їх мишею чи клавішами з Ctrl або Shift "
                           "(усіх — Ctrl+A)."),
            QMessageBox::Ok);
        return;
    }
    // Last graduate first for a printer that stacks face up.
    if (FState.Print.ReverseOrder)
        std::reverse(pupils.begin(), pupils.end());
    // ConfirmSheetErrors comes after the printer is settled, so its question is the last one
    // before printing.
    if (!FWindow.LayoutReadyForOutput() || !FWindow.ConfirmSchoolName(false) || !EnsurePrinterChosen()
        || !ConfirmSheetErrors(pupils, FState.CurrentPage))
        return;
    PrintPupils(pupils);
}

// Reprints the sheets the journal window marked as spoiled, each on its own spread, after one
// question listing them.
void TPrintTab::ReprintSpoiledSheets(const QList<TJournalRecord> &sheets)
{
    // Each sheet to the graduate of the group in the window: by the blank's
    // series and number, or by name for a sheet printed without them.
    QList<int> titles, backs;
    QStringList lines, missing;
    for (const TJournalRecord &r : sheets) {
        const TJournalSheet &s = r.Sheet;
        // A sheet with either series or number is matched by both; only a sheet with neither is
        // matched by name.
        const bool numbered = !s.Seria.isEmpty() || !s.Number.isEmpty();
        int pupil = -1;
        for (int i = 0; i < FState.Pupils.size() && pupil < 0; ++i) {
            const TPupil &p = FState.Pupils[i];
            if (numbered ? p.Seria == s.Seria && p.Number == s.Number : p.FIO == s.Graduate)
                pupil = i;
        }
        const QString spread = s.Spread == pBack ? QStringLiteral("зворот") : QStringLiteral("титул");
        const QString blank = numbered ? QStringLiteral(", бланк %1 %2").arg(s.Seria, s.Number) : QString();
        if (pupil < 0) {
            missing << QStringLiteral("• %1, %2%3").arg(s.Graduate, spread, blank);
            continue;
        }
        QList<int> &to = s.Spread == pBack ? backs : titles;
        // The same graduate and spread listed twice is printed once.
        if (to.contains(pupil))
            continue;
        to.append(pupil);
        lines << QStringLiteral("• %1, %2%3%4")
                     .arg(FState.Pupils[pupil].FIO, spread, blank,
                          r.SpoiledReason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(r.SpoiledReason));
    }
    const QString group = QFileInfo(FSheetFile).completeBaseName();
    const QString notHere = missing.isEmpty()
        ? QString()
        : QStringLiteral("\n\nУ групі у вікні немає (відомість змінилася?), їх не надруковано:\n") + missing.join(u'\n');
    // Nothing matched: the user is told, together with any sheets whose graduate is no longer in
    // the group.
    if (lines.isEmpty()) {
        Ask(QMessageBox::Information, QStringLiteral("Немає зіпсованих аркушів групи %1, які можна надрукувати знову.%2")
                                          .arg(group, notHere),
            QMessageBox::Ok);
        return;
    }
    if (Ask(QMessageBox::Question,
            QStringLiteral("Надрукувати знову зіпсовані аркуші групи %1 (%2), кожен на своєму розвороті?\n%3%4")
                .arg(group)
                .arg(lines.size())
                .arg(lines.join(u'\n'), notHere),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!FWindow.LayoutReadyForOutput() || !FWindow.ConfirmSchoolName(false) || !EnsurePrinterChosen())
        return;
    // In list order (last first for a printer that stacks face up); the
    // titles first, then the backs.
    for (QList<int> *list : {&titles, &backs}) {
        // Sorting the indices gives the list's order; for example backs [7, 2, 5] print as 2, 5,
        // 7, or as 7, 5, 2 with reverse order.
        std::sort(list->begin(), list->end());
        if (FState.Print.ReverseOrder)
            std::reverse(list->begin(), list->end());
    }
    // A failed or refused title job keeps the backs from printing.
    if (!titles.isEmpty() && !PrintPupils(titles, pTitul))
        return;
    if (!backs.isEmpty())
        PrintPupils(backs, pBack);
}

// Shows or hides the panel as the checkable action says. On showing, the panel is centred: a
// client area from x 0 and 1000 wide with a 400-wide panel gives x 300. It then loads the current
// printer and options and takes the focus.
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
    ShowPrinter();
    AdaptToPrinterPanel->LoadFromOptions();
    AdaptToPrinterPanel->raise();
    AdaptToPrinterPanel->edXFact1->setFocus();
}

void TPrintTab::btnCloseAdaptToPrinterPanelClick()
{
    // Unchecked here, so the action matches a panel closed by its own button or by the window.
    action(QStringLiteral("acAdaptToPrinter"))->setChecked(false);
    AdaptToPrinterPanel->hide();
}

void TPrintTab::btnTestPrintClick()
{
    QPrinter &p = printer();
    // The print dialog is shown for every test sheet, so the user sees which printer it goes to.
    if (!ChoosePrinter())
        return;
    ShowWait(true, QStringLiteral("Виведення на друк..."));
    ProcessMessages();
    QString error;
    // The test sheet goes on the printer's own paper; only landscape is set.
    if (SetupPrinterPage(p, false, &error)) {
        // Without any correction: the sheet shows where the printer itself
        // puts a page, which is what the correction is to undo.
        const TDtkFont fontOthers = FState.FontOthers;
        const QString name = CorrectionPrinterName(p);
        const TPrintResult result = RunPrintJob(p, FState.Draw, TCorrection(), false, 1,
                                                [&](TPagePainter &painter, int) {
                                                    DrawTestSheet(painter, fontOthers, name);
                                                });
        error = result.Error;
    }
    ShowWait(false, QString());
    if (!error.isEmpty())
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
}

void TPrintTab::btnFromScanClick()
{
    const QString file = FWindow.ChooseFile(false, QStringLiteral("Скани (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.pdf);;"
                                                                  "Усі файли (*)"));
    if (file.isEmpty())
        return;
    // The same reader, formats and bounds as a scanned blank.
    TScanFileInfo info;
    QString error;
    if (!InspectScanFile(file, &info, &error)) {
        Ask(QMessageBox::Warning, error, QMessageBox::Ok);
        return;
    }
    double dpi = 0;
    // A PDF, or an image that states its resolution, needs no question; then dpi stays 0 for
    // ReadScanImage.
    if (!info.Pdf() && info.Dpi <= 0) {
        dpi = AskScanDpi ? AskScanDpi() : 0;
        if (dpi <= 0)
            return;
    }
    // The wait cursor is restored before any message, so dialogs never show it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TScanImage scan;
    const bool read = ReadScanImage(file, dpi, &scan, &error);
    QApplication::restoreOverrideCursor();
    if (!read) {
        Ask(QMessageBox::Warning, error, QMessageBox::Ok);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TCalibration result = MeasureTestSheet(scan.Gray, scan.Dpi);
    // Measured at the reader's working resolution; said as the scan's own.
    if (scan.FileDpi > 0)
        result.Dpi = scan.FileDpi;
    QApplication::restoreOverrideCursor();
    // Shows the file's resolution when it has one, otherwise the one the reader worked at.
    AdaptToPrinterPanel->ShowScanResult(QFileInfo(file).fileName(), scan.FileDpi > 0 ? scan.FileDpi : scan.Dpi, result);
}

TPrintTab::~TPrintTab() = default;

TRibbonPage *TPrintTab::createPage()
{
    auto *print = new TRibbonPage(QStringLiteral("tshPrint"));
    print->addGroup(QStringLiteral("Друк"));
    // Adds the buttons in this order onto the one ribbon group.
    for (const char *name : {"acAdaptToPrinter", "acPrint", "acSelectPrinter", "acPrintGroup", "acCheckGroup", "acSavePdf"}) {
        QToolButton *button = print->addButton(action(QLatin1String(name)));
        // Both sides of the group under the arrow of its button.
        if (qstrcmp(name, "acPrintGroup") == 0) {
            auto *menu = new QMenu(button);
            menu->addAction(action(QStringLiteral("acPrintGroup")));
            menu->addAction(action(QStringLiteral("acPrintGroupBoth")));
            menu->addAction(action(QStringLiteral("acPrintSelected")));
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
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
    // Set before the signals are connected, so loading the options does not write them back
    // through the handlers.
    ShowPrintOptions();
    // Each box writes its option straight into the state as soon as it is toggled.
    connect(cbAutoNext, &QCheckBox::toggled, this, [this](bool on) { FState.Print.AutoNext = on; });
    connect(cbPrintWithBlank, &QCheckBox::toggled, this, [this](bool on) { FState.Print.PrintWithBlank = on; });
    connect(cbReverseOrder, &QCheckBox::toggled, this, [this](bool on) { FState.Print.ReverseOrder = on; });
    print->addWidget(cbAutoNext);
    print->addWidget(cbPrintWithBlank);
    print->addWidget(cbReverseOrder);
    print->finish();
    return print;
}

// Needs the check boxes that createPage makes.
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
    // No printer name, or output to a file, gives 4 mm on every side.
    if (p.printerName().isEmpty() || !p.outputFileName().isEmpty())
        return QMarginsF(4, 4, 4, 4);
    QPageLayout layout = p.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF m = layout.minimumMargins();
    // The widest minimum margin on all four sides: margins 3, 5, 3 and 4 mm give 5 mm all round.
    const double side = std::max({m.left(), m.top(), m.right(), m.bottom()});
    return QMarginsF(side, side, side, side);
}

} // namespace blanker
