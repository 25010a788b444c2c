// Each printer prints with its own correction: two real CUPS queues with
// different corrections, the window's commands (one graduate, the group on
// both sides with the pause) before and after a restart and the command line, every job's ink compared with the PDF of the same
// spread (the page's own edge, no correction) moved by the correction of
// the printer it went to.

#include "app/ui/main_window.h"
#include "cups_pdf_queue.h"
#include "print/printer_adaptation.h"
#include "print/ui/adapt_to_printer_panel.h"
#include "journal/ui/print_journal_ui.h"
#include "print/ui/print_tab.h"
#include "printed_pdf.h"
#include "render/pdf_export.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include "window/elided_label.h"
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "blanker_run.h"
#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

using namespace blanker;
using blanker::test::FoldersIn;
using blanker::test::RunBlanker;
using blanker::test::StartWithSample;
using blanker::testing::TCupsPdfQueue;
using blanker::testing::TPrintedPdf;
using blanker::testing::TPrintedWord;

namespace {

// The ink of a dozen words of `reference` page `refPage` lies on `printed`
// page `page` where the reference has it, moved by (dx, dy).
void ExpectInkMovedBy(const TPrintedPdf &reference, int refPage, const TPrintedPdf &printed, int page, double dx,
                      double dy)
{
    std::vector<TPrintedWord> words;
    for (const TPrintedWord &w : reference.Words())
        if (w.Page == refPage)
            words.push_back(w);
    ASSERT_GE(words.size(), 10u);
    int inked = 0;
    for (size_t i = 0; i < words.size(); i += std::max<size_t>(1, words.size() / 12)) {
        const TPrintedWord &r = words[i];
        double a[4], b[4];
        const bool inkR = reference.InkBox(refPage, r.Left - 0.3, r.Top, r.Right + 0.3, r.Bottom, a);
        const bool inkP = printed.InkBox(page, r.Left - 0.3 + dx, r.Top + dy, r.Right + 0.3 + dx, r.Bottom + dy, b);
        ASSERT_EQ(inkR, inkP) << r.Text.toStdString();
        if (!inkR)
            continue;
        ++inked;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(b[k], a[k] + (k % 2 == 0 ? dx : dy), k % 2 == 0 ? 0.5 : 0.3)
                << r.Text.toStdString() << " edge " << k;
    }
    EXPECT_GE(inked, 5);
}

// Printer A's correction as the program names it, in the user's decimal
// separator.
QRegularExpression AsCaptioned(const QString &printer)
{
    return QRegularExpression(QStringLiteral("«%1»: корекція −1[.,]5 / \\+1[.,]0 мм").arg(QRegularExpression::escape(printer)));
}

// The correction typed into the panel for the printer in use: marks 1 and 2
// measured `dx`, `dy` off their places the other way.
void CalibrateInPanel(TMainF &window, double x, double y)
{
    window.action(QStringLiteral("acAdaptToPrinter"))->trigger();
    TAdaptToPrinterPanel *panel = window.printTab()->adaptToPrinterPanel();
    panel->edXFact1->setValue(50 - x);
    panel->edXFact2->setValue(120 - x);
    panel->edYFact1->setValue(50 - y);
    panel->edYFact2->setValue(120 - y);
    panel->btnCalcCorrection->click();
    panel->btnCloseAdaptToPrinterPanel->click();
}

} // namespace

TEST(PrinterCorrections, EachQueuePrintsWithItsOwnCorrectionBeforeAndAfterARestart)
{
    TCupsPdfQueue a(QStringLiteral("BlankerA")), b(QStringLiteral("BlankerB"));
    ASSERT_TRUE(a.Ok()) << a.Error().toStdString();
    ASSERT_TRUE(b.Ok()) << b.Error().toStdString();
    const double ax = -1.5, ay = 1.0, bx = 2.0, by = -0.5;
    QTemporaryDir dir;
    QString reference;
    {
        TAppState state(FoldersIn(dir));
        TMainF window(state);
        QStringList messages;
        blanker::test::AnswerWith(window, messages, QMessageBox::Yes);
        ASSERT_TRUE(StartWithSample(window));
        window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Університет"));
        state.Print.AutoNext = false;
        auto *status = window.printTab()->printerStatusLabel();

        window.printTab()->UsePrinter(a.Name());
        EXPECT_EQ(status->fullText(), QStringLiteral("Принтер «%1»: без корекції").arg(a.Name()));
        CalibrateInPanel(window, ax, ay);
        EXPECT_TRUE(status->fullText().contains(AsCaptioned(a.Name()))) << status->fullText().toStdString();
        window.printTab()->UsePrinter(b.Name());
        // The other printer has none of its own until it is calibrated.
        EXPECT_EQ(window.printTab()->adaptToPrinterPanel()->lblPrinter->text(),
                  QStringLiteral("Принтер «%1»: корекцію не визначено, друк без корекції.").arg(b.Name()));
        CalibrateInPanel(window, bx, by);
        EXPECT_EQ(state.Print.CorrectionFor(a.Name()), (TCorrection{-1.5f, 1.0f}));
        EXPECT_EQ(state.Print.CorrectionFor(b.Name()), (TCorrection{2.0f, -0.5f}));

        auto *list = window.findChild<QListWidget *>(QStringLiteral("lbPupils"));
        list->setCurrentRow(0);
        window.printTab()->acPrintExecute(); // graduate 1 on B
        window.printTab()->UsePrinter(a.Name());
        list->setCurrentRow(1);
        window.printTab()->acPrintExecute(); // graduate 2 on A, the printer kept for the next run
        EXPECT_TRUE(window.statusMessage().contains(AsCaptioned(a.Name())))
            << window.statusMessage().toStdString();

        TPdfJob job;
        job.FileName = reference = dir.filePath(QStringLiteral("reference.pdf"));
        job.Graduates = {0, 1, 2, 3, 4};
        job.Back = false;
        QStringList warnings;
        QString error;
        ASSERT_TRUE(WriteSupplementPdf(state, window.sharedData(), job, &warnings, &error)) << error.toStdString();
        window.close();
    }
    const TPrintedPdf expected(reference);
    ASSERT_EQ(expected.PageCount(), 5);
    QString error;
    {
        const QStringList onA = a.WaitForPdfs(1, &error), onB = b.WaitForPdfs(1, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ExpectInkMovedBy(expected, 1, TPrintedPdf(onA.first()), 0, ax, ay);
        ExpectInkMovedBy(expected, 0, TPrintedPdf(onB.first()), 0, bx, by);
    }

    // After a restart: the printer chosen last, with its correction, and the
    // other one through the print dialog with its own.
    {
        TAppState state(FoldersIn(dir));
        TMainF window(state);
        QStringList messages;
        blanker::test::AnswerWith(window, messages, QMessageBox::Yes);
        ASSERT_TRUE(StartWithSample(window));
        window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Університет"));
        state.Print.AutoNext = false;
        EXPECT_EQ(window.printTab()->PrinterInUse(), a.Name());
        EXPECT_EQ(state.Print.CorrectionFor(b.Name()), (TCorrection{2.0f, -0.5f}));
        auto *list = window.findChild<QListWidget *>(QStringLiteral("lbPupils"));
        list->setCurrentRow(2);
        window.printTab()->acPrintExecute(); // graduate 3 on A
        window.printTab()->PrintDialog = [&](QPrinter &p) {
            p.setPrinterName(b.Name());
            return true;
        };
        list->setCurrentRow(3);
        window.printTab()->acSelectPrinterExecute(); // graduate 4 on B
        EXPECT_EQ(state.Print.Printer, b.Name());
        // The whole group on both sides, with the pause to turn the stack,
        // on B (the sheets printed before printed again).
        auto *journal = window.findChild<TPrintJournalUi *>(QStringLiteral("PrintJournalUi"));
        ASSERT_NE(journal, nullptr);
        journal->AskReprint = [](const QString &, bool) { return TReprintAnswer::PrintAll; };
        window.printTab()->acPrintGroupBothExecute();
        window.close();
    }
    const QStringList onA = a.WaitForPdfs(2, &error), onB = b.WaitForPdfs(4, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ExpectInkMovedBy(expected, 2, TPrintedPdf(onA.last()), 0, ax, ay);
    ExpectInkMovedBy(expected, 3, TPrintedPdf(onB[1]), 0, bx, by);
    // The titles of the run, then its backs; the first five titles against
    // the reference.
    const TPrintedPdf titles(onB[2]), backs(onB[3]);
    ASSERT_EQ(titles.PageCount(), 25); // every graduate of the sample
    EXPECT_EQ(backs.PageCount(), 25);
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        ExpectInkMovedBy(expected, page, titles, page, bx, by);
    }

    // The command line, with the settings the window saved.
    const blanker::test::TBlankerRun run =
        RunBlanker({QStringLiteral("print"), QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"),
                    QStringLiteral("--graduates"), QStringLiteral("5"), QStringLiteral("--printer"), a.Name(), QStringLiteral("--reprint")},
                   FoldersIn(dir).UserDataDir);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(AsCaptioned(a.Name()))) << run.err.toStdString();
    const QStringList cli = a.WaitForPdfs(3, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ExpectInkMovedBy(expected, 4, TPrintedPdf(cli.last()), 0, ax, ay);
}
