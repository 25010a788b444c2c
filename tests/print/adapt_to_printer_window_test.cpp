/*
 * Exercises the main window's printer-adaptation panel end to end: opening it from the print tab,
 * a cancelled or failing test print, and corrections proposed from a scanned test sheet. Each test
 * builds a TAppState over a temporary folder and a TMainF on it. Dialogs and message boxes are
 * replaced through hooks (PrintDialog, AskHook, FileDialogHook, RecordLastMessage), so no call
 * waits on a user. Two tests pick a real CUPS PDF queue, so the correction looked up belongs to a
 * named printer. TShowCounter watches the wait panel, which may appear and vanish within a single
 * call.
 */
#include "app/ui/main_window.h"
#include "cups_pdf_queue.h"
#include "print/ui/print_tab.h"
#include "print/printer_adaptation.h"
#include "print/ui/adapt_to_printer_panel.h"
#include "window/elided_label.h"
#include "text/locale_format.h"
#include "test_sheet_scan.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include "test_files.h"
#include "window_answers.h"

using namespace blanker;
using blanker::test::FoldersIn;

namespace {


// Counts how often a widget is shown.
class TShowCounter : public QObject {
public:
    // Number of Show events seen since the filter was installed; it is never reset.
    int Shown = 0;
    // Returning false lets every event still reach the widget, so counting never changes how the
    // wait panel behaves.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++Shown;
        return false;
    }
};

} // namespace

TEST(AdaptToPrinterWindow, FirstButtonOfThePrintTabOpensThePanelCentred)
{
    // The correction shown is that of the printer in use: a real queue.
    blanker::testing::TCupsPdfQueue queue(QStringLiteral("Kafedra"));
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    // The correction is stored before the window is built, so the panel has -1.2 mm in X to show
    // for this queue; the second value, 0, is Y.
    state.Print.Corrections.insert(queue.Name(), CorrectionWithMeasures(-1.2, 0));
    TMainF window(state);
    // The printer is chosen before the panel opens, because the caption checked below comes from
    // the printer in use.
    window.printTab()->UsePrinter(queue.Name());
    window.show();
    QAction *adapt = window.action(QStringLiteral("acAdaptToPrinter"));
    ASSERT_NE(adapt, nullptr);
    EXPECT_TRUE(adapt->isVisible());
    EXPECT_TRUE(adapt->isEnabled());
    EXPECT_EQ(adapt->text(), QStringLiteral("Підлаштування до принтера..."));
    auto *tab = window.findChild<QWidget *>(QStringLiteral("tshPrint"));
    ASSERT_NE(tab, nullptr);
    const auto buttons = tab->findChildren<QToolButton *>();
    ASSERT_FALSE(buttons.isEmpty());
    // The adapt action must be the default action of the first tool button found under the print
    // tab.
    EXPECT_EQ(buttons.first()->defaultAction(), adapt);

    // Triggering the checkable action checks it and shows the panel; whichever close button is
    // used afterwards must uncheck it again.
    adapt->trigger();
    TAdaptToPrinterPanel *panel = window.printTab()->adaptToPrinterPanel();
    EXPECT_TRUE(adapt->isChecked());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->lblXcorr->text(), XcorrCaption(-1.2f));
    const QRect client = window.centralWidget()->geometry();
    // Centring worked through: a central widget at left 0 and 800 wide with a panel 300 wide gives
    // x = 0 + 400 - 150 = 250; integer division rounds odd widths down.
    EXPECT_EQ(panel->x(), client.left() + client.width() / 2 - panel->width() / 2);
    EXPECT_EQ(panel->y(), client.top() + client.height() / 2 - panel->height() / 2);
    // Every text of the panel is shown whole.
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        // Hidden labels are skipped, since the width of a label the user cannot see says nothing
        // about clipped text.
        if (label->isVisible()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    }

    // Both close buttons are tried, reopening in between, and each must clear the check so that
    // the next trigger shows the panel again.
    panel->btnCloseAdaptToPrinterPanel->click();
    EXPECT_FALSE(adapt->isChecked());
    EXPECT_FALSE(panel->isVisible());
    adapt->trigger();
    EXPECT_TRUE(panel->isVisible());
    panel->btnCloseBar->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(adapt->isChecked());
}

TEST(AdaptToPrinterWindow, CancelledDialogPrintsNothingAndShowsNoWaitPanel)
{
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    TMainF window(state);
    window.show();
    auto *wait = window.findChild<QWidget *>(QStringLiteral("WaitPanel"));
    ASSERT_NE(wait, nullptr);
    // The counter is checked rather than isVisible, because a panel shown and hidden within the
    // click would look hidden afterwards.
    TShowCounter counter;
    wait->installEventFilter(&counter);
    int asked = 0;
    // Stands in for the real dialog; returning false is a cancel, and asked proves the dialog is
    // consulted exactly once.
    window.printTab()->PrintDialog = [&](QPrinter &) {
        ++asked;
        return false;
    };
    QString shownError;
    blanker::test::RecordLastMessage(window, shownError);
    window.printTab()->btnTestPrintClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(counter.Shown, 0);
    EXPECT_TRUE(shownError.isEmpty());
    EXPECT_EQ(window.state().Draw.DrawTarget, TDrawTarget::Screen);
}

TEST(AdaptToPrinterWindow, PrinterThatCannotPrintGivesAMessageAndTheWindowKeepsWorking)
{
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    TMainF window(state);
    window.show();
    auto *wait = window.findChild<QWidget *>(QStringLiteral("WaitPanel"));
    TShowCounter counter;
    wait->installEventFilter(&counter);
    // The dialog accepts but sends output into a folder that does not exist, so the job fails
    // after the wait panel has appeared.
    window.printTab()->PrintDialog = [&](QPrinter &p) {
        // A PDF printer with nowhere to write: the job cannot begin.
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
        return true;
    };
    QString shownError;
    blanker::test::RecordLastMessage(window, shownError);
    window.printTab()->btnTestPrintClick();
    EXPECT_TRUE(shownError.startsWith(QStringLiteral("Не вдалося розпочати друк"))) << shownError.toStdString();
    // The wait panel is shown once and hidden again, and the draw state goes back to Screen with
    // PrintingWithBlank cleared, so the window can print again.
    EXPECT_EQ(counter.Shown, 1);
    EXPECT_FALSE(wait->isVisible());
    EXPECT_EQ(window.state().Draw.DrawTarget, TDrawTarget::Screen);
    EXPECT_FALSE(window.state().Draw.PrintingWithBlank);
}

TEST(AdaptToPrinterWindow, FromAScanTheCorrectionIsProposedAndStoredOnlyWhenAccepted)
{
    blanker::testing::TCupsPdfQueue queue(QStringLiteral("Scanned"));
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    TMainF window(state);
    QStringList messages;
    // Every message box is answered Ok and recorded; the good scans must raise none and the
    // unreadable file exactly one.
    window.AskHook = [&](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons) {
        messages.append(text);
        return QMessageBox::Ok;
    };
    window.printTab()->UsePrinter(queue.Name());
    window.show();
    window.action(QStringLiteral("acAdaptToPrinter"))->trigger();
    TAdaptToPrinterPanel *panel = window.printTab()->adaptToPrinterPanel();
    QString file;
    // The hook returns whatever file holds when the button is clicked, so each section below sets
    // file before clicking.
    window.FileDialogHook = [&](bool, const QString &) { return file; };

    blanker::test::TTestSheetScan shifted;
    // The proposed correction is the shift negated: 1.8 and -2.2 mm become -1.8 and 2.2 mm; the
    // 0.6 degree turn of the scan must not change it.
    shifted.ShiftXMm = 1.8;
    shifted.ShiftYMm = -2.2;
    shifted.ScanTurnDeg = 0.6;
    file = dir.filePath(QStringLiteral("скан.png"));
    ASSERT_TRUE(blanker::test::MakeTestSheetScan(shifted).save(file));
    panel->btnFromScan->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(panel->lblScanResult->isVisible());
    EXPECT_TRUE(panel->lblScanResult->text().contains(QStringLiteral("скан.png"))) << panel->lblScanResult->text().toStdString();
    // The horizontal value appears with a true minus sign and either decimal separator.
    EXPECT_TRUE(panel->lblScanResult->text().contains(QRegularExpression(QStringLiteral("по горизонталі −1[.,]8 мм"))))
        << panel->lblScanResult->text().toStdString();
    ASSERT_TRUE(panel->btnAcceptScan->isVisible());
    // Nothing is stored until accepted.
    EXPECT_FALSE(state.Print.HasCorrection(queue.Name()));
    panel->btnAcceptScan->click();
    EXPECT_EQ(state.Print.CorrectionFor(queue.Name()), (TCorrection{-1.8f, 2.2f}));
    EXPECT_TRUE(window.printTab()->printerStatusLabel()->fullText().contains(QStringLiteral("корекція")));

    // A page printed at 97 %: said, and nothing to accept.
    blanker::test::TTestSheetScan scaled = shifted;
    // A page scaled to 97 % cannot be corrected by a shift, so the accept button stays hidden and
    // the correction from the first scan is kept.
    scaled.Scale = 0.97;
    file = dir.filePath(QStringLiteral("97.png"));
    ASSERT_TRUE(blanker::test::MakeTestSheetScan(scaled).save(file));
    panel->btnFromScan->click();
    EXPECT_TRUE(panel->lblScanResult->text().contains(QStringLiteral("Зсувом цього не виправити")))
        << panel->lblScanResult->text().toStdString();
    EXPECT_FALSE(panel->btnAcceptScan->isVisible());
    EXPECT_EQ(state.Print.CorrectionFor(queue.Name()), (TCorrection{-1.8f, 2.2f}));

    // What is not a scan: said in Ukrainian, nothing changed.
    file = dir.filePath(QStringLiteral("текст.png"));
    // A file with an image name but text content; reading fails through a message box, not through
    // the result label.
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    panel->btnFromScan->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Не вдалося прочитати скан"))) << messages[0].toStdString();
    EXPECT_EQ(state.Print.CorrectionFor(queue.Name()), (TCorrection{-1.8f, 2.2f}));
}
