// The main window's print commands: one sheet, the print dialog, the whole
// group, and the printer adaptation panel with its test sheet.
#include "app/ui/main_window.h"

#include "app/ui/wait_panel.h"
#include "print/printer_adaptation.h"
#include "print/ui/adapt_to_printer_panel.h"
#include "print/ui/print_job.h"
#include "print/ui/print_journal_ui.h"
#include "render/spread_renderer.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>

#include <algorithm>

namespace blanker {

// Made on first use at high resolution; every print command shares this one printer, so a name or
// output file chosen once stays for later jobs.
QPrinter &TMainF::printer()
{
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

// Besides the panel, this installs the PrintDialog and DrawSpread callbacks: ChoosePrinter returns
// false and PrintPupils refuses to print while they are unset, so this must run before any print
// command.
void TMainF::createAdaptToPrinterPanel()
{
    AdaptToPrinterPanel = new TAdaptToPrinterPanel(FState.Print, this);
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::closeClicked, this, &TMainF::btnCloseAdaptToPrinterPanelClick);
    connect(AdaptToPrinterPanel, &TAdaptToPrinterPanel::testPrintClicked, this, &TMainF::btnTestPrintClick);
    ManagePanel(AdaptToPrinterPanel, [this] { btnCloseAdaptToPrinterPanelClick(); });
    PrintDialog = [this](QPrinter &p) {
        QPrintDialog dialog(&p, this);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintSelection);
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
        // On acceptance the dialog has written the user's choices into p, the shared printer.
        return dialog.exec() == QDialog::Accepted;
    };
    // The spread of a graduate on paper, by the same drawing as the preview.
    DrawSpread = [this](TPagePainter &painter, int pupil, TPart part, bool withBlank) {
        // The renderer reads the graduate and the page from FState, so both are switched for the
        // sheet and then put back. Example: the preview shows graduate 3's title while graduate
        // 7's back is printed; the state is set to 7 and back, drawn, then returned to 3 and
        // title.
        const int shownPupil = FState.PupilIndex;
        const TPart shownPage = FState.CurrentPage;
        FState.PupilIndex = pupil;
        FState.CurrentPage = part;
        TSpreadRenderer renderer(FState, FShared);
        // Warnings come from the data only; the blank is drawn after the data, over the same
        // canvas.
        const QStringList warnings = renderer.DrawData(painter.Canvas());
        if (withBlank)
            renderer.DrawBlank(painter.Canvas());
        FState.PupilIndex = shownPupil;
        FState.CurrentPage = shownPage;
        return warnings;
    };
}

// Passes at once when the school name is filled; otherwise only Yes lets the print or the PDF go
// on, the question worded by toPdf.
bool TMainF::ConfirmSchoolName(bool toPdf)
{
    if (!mmSchool->toPlainText().isEmpty())
        return true;
    return Ask(QMessageBox::Warning,
               toPdf ? QStringLiteral("Відсутня назва навчального закладу!\r\rВсе одно зберегти у PDF?")
                     : QStringLiteral("Відсутня назва навчального закладу!\r\rВсе одно роздрукувати?"),
               QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// The indices go into FState.Pupils in printing order; a single bad index stops the whole job
// before anything is sent.
bool TMainF::PrintPupils(const QList<int> &asked)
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
    // The last argument is true when the output goes to a printer, not a file. A refusal from the
    // journal cancels before the wait panel appears.
    if (!FJournalUi->BeforeJob(pupils, FState.CurrentPage, p.outputFileName().isEmpty()))
        return false;
    ShowWait(true, QStringLiteral("Виведення на друк..."));
    ProcessMessages();
    // Reset so an earlier Stop cannot cancel this job; the stop callback below polls it after
    // processing pending events.
    FState.StopRequested = false;
    FPrintWarnings.clear();
    QString error;
    bool ok = false;
    // Unlike the test sheet, the page size from FState (height, then width in mm) is passed; a
    // failure leaves its text in error, shown after the wait panel closes.
    if (SetupPrinterPage(p, true, &error, FState.PageHeightMm, FState.PageWidthMm)) {
        const TPart part = FState.CurrentPage;
        const bool withBlank = FState.Print.PrintWithBlank;
        // The index given to the callbacks is a position in pupils, not a graduate index.
        const TPrintResult result = RunPrintJob(
            p, FState.Draw, FState.Print, withBlank, int(pupils.size()),
            [&](TPagePainter &painter, int index) {
                // What was left off a sheet is told once, after the job, by graduate.
                const int pupil = pupils[index];
                // Each warning is prefixed with the graduate's name and the page, e.g. "<name>,
                // задня сторінка: <warning>".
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
                // Shown only for a batch; index + 1 makes the first sheet read "Друк: 1 з 3".
                if (pupils.size() > 1)
                    WaitPanel->setStatus(QStringLiteral("Друк: %1 з %2\n%3")
                                             .arg(index + 1)
                                             .arg(pupils.size())
                                             .arg(FState.Pupils[pupils[index]].FIO));
            });
        ok = result.Ok;
        error = result.Error;
        // Called once the page is set up, whether the job succeeded or not.
        FJournalUi->AfterJob(result, FSheetFile, withBlank, p.printerName());
        // Where the sheets went, for the user who looks for them.
        if (ok)
            ShowStatusMessage(QStringLiteral("Надіслано на друк аркушів: %1 — принтер «%2»")
                                         .arg(pupils.size())
                                         .arg(p.printerName()),
                                     30000);
    }
    // Reset again so a Stop pressed late does not cancel the next job.
    FState.StopRequested = false;
    ShowWait(false, QString());
    if (!error.isEmpty())
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
    // Subjects left off a sheet are never dropped silently: one list for the job.
    if (!FPrintWarnings.isEmpty())
        Ask(QMessageBox::Warning,
            QStringLiteral("Не все вмістилося на надруковані аркуші:\n\n") + FPrintWarnings.join(QStringLiteral("\n")),
            QMessageBox::Ok);
    // Cleared so the next job starts empty even if it never reaches the reset at its start.
    FPrintWarnings.clear();
    showPendingMessages();
    return ok;
}

// Clearing the output file sends the next job to a printer, not a file; an empty name clears
// FPrinterChosen, so the next print falls back to EnsurePrinterChosen.
void TMainF::UsePrinter(const QString &name)
{
    printer().setOutputFileName(QString());
    printer().setPrinterName(name);
    FPrinterChosen = !name.isEmpty();
}

// Cancel leaves FPrinterChosen as it was; acceptance counts as a choice only with a printer name
// or an output file.
bool TMainF::ChoosePrinter()
{
    QPrinter &p = printer();
    if (!PrintDialog || !PrintDialog(p))
        return false;
    FPrinterChosen = !p.printerName().isEmpty() || !p.outputFileName().isEmpty();
    return FPrinterChosen;
}

// In order: a choice made in the program, the current system default, no printer at all (the job
// reports it), and only then the dialog.
bool TMainF::EnsurePrinterChosen()
{
    if (FPrinterChosen)
        return true;
    // Until the user chooses in the program, the system's default printer
    // as it is now (it may have changed since the last sheet), never a queue
    // the print system happened to list first.
    QPrinter &p = printer();
    // The default is not stored as a choice, so it is looked up again for every job.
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

void TMainF::acPrintExecute()
{
    if (!LayoutReadyForOutput() || !ConfirmSchoolName() || !EnsurePrinterChosen())
        return;
    // The graduate shown on the preview, which is the one selected.
    const int row = FState.PupilIndex;
    // Asked first, as for the whole group, when this sheet would print wrong.
    const TGroupCheck check = CheckWholeGroup(false);
    // Only the problems of this graduate's shown page are kept from the whole-group check.
    const QList<TCheckProblem> errors = SheetErrors(check, row, FState.CurrentPage);
    if (!errors.isEmpty()) {
        QStringList lines;
        // At most five are listed; e.g. 8 errors give five lines and "… і ще 3".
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
            // Any answer but Yes runs the group check again with true and prints nothing.
            CheckWholeGroup(true);
            return;
        }
    }
    if (!PrintPupils({row}))
        return;
    // The next row is selected only after a successful print, and never past the last row.
    if (FState.Print.AutoNext && row + 1 < lbPupils->count())
        lbPupils->setCurrentRow(row + 1);
}

// Cancelling the dialog prints nothing.
void TMainF::acSelectPrinterExecute()
{
    if (!LayoutReadyForOutput())
        return;
    if (ChoosePrinter())
        acPrintExecute();
}

// Rows in list order: the checked ones, or all when none is checked; an empty list gives an empty
// group.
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
    QList<int> pupils = GroupPupils();
    // Last graduate first for a printer that stacks face up.
    if (FState.Print.ReverseOrder)
        std::reverse(pupils.begin(), pupils.end());
    // An empty group returns before any question or dialog.
    if (pupils.isEmpty() || !LayoutReadyForOutput() || !ConfirmSchoolName() || !EnsurePrinterChosen())
        return;
    // Blanks are numbered and dear: errors found beforehand are asked about.
    const TGroupCheck check = CheckWholeGroup(false);
    // Only errors stop for a question; warnings are just counted in it.
    if (check.Errors > 0
        && Ask(QMessageBox::Warning,
               QStringLiteral("Перевірка групи знайшла помилок: %1 (попереджень: %2). Ці аркуші буде надруковано з "
                              "помилками.\nДрукувати все одно?")
                   .arg(check.Errors)
                   .arg(check.Warnings),
               QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes) {
        CheckWholeGroup(true);
        return;
    }
    PrintPupils(pupils);
}

void TMainF::acAdaptToPrinterExecute()
{
    // The action's checked state is the source of truth; the panel follows it.
    const bool shown = action(QStringLiteral("acAdaptToPrinter"))->isChecked();
    AdaptToPrinterPanel->setVisible(shown);
    if (!shown)
        return;
    // Centred in the window's client area; the measured values and the
    // correction as they are now.
    const QRect client = centralWidget() ? centralWidget()->geometry() : rect();
    // Example: a client area at x 0 and 1000 wide with a 400-wide panel puts the panel at x 300.
    AdaptToPrinterPanel->move(client.left() + client.width() / 2 - AdaptToPrinterPanel->width() / 2,
                              client.top() + client.height() / 2 - AdaptToPrinterPanel->height() / 2);
    AdaptToPrinterPanel->LoadFromOptions();
    AdaptToPrinterPanel->raise();
    AdaptToPrinterPanel->edXFact1->setFocus();
}

void TMainF::btnCloseAdaptToPrinterPanelClick()
{
    // Unchecked so the next toggle of the action shows the panel again.
    action(QStringLiteral("acAdaptToPrinter"))->setChecked(false);
    AdaptToPrinterPanel->hide();
}

void TMainF::btnTestPrintClick()
{
    QPrinter &p = printer();
    // The test sheet always opens the print dialog, even when a printer is already chosen.
    if (!ChoosePrinter())
        return;
    ShowWait(true, QStringLiteral("Виведення на друк..."));
    ProcessMessages();
    QString error;
    // The test sheet goes on the printer's own paper; only landscape is set.
    if (SetupPrinterPage(p, false, &error)) {
        // A copy of the font is captured, so the drawing does not depend on FState during the job.
        const TDtkFont fontOthers = FState.FontOthers;
        // One sheet and never the blank.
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

} // namespace blanker
