// Printing through a real CUPS queue (cups-pdf), checked in the PDF that CUPS
// writes. The queue is made fresh for every test; if the scheduler cannot be
// started or the queue added, the test fails with the reason.

#include "app/ui/main_window.h"
#include "print/ui/print_tab.h"
#include "cups_pdf_queue.h"
#include "print/printer_adaptation.h"
#include "print/ui/adapt_to_printer_panel.h"
#include "print/ui/print_job.h"
#include "printed_pdf.h"

#include <QDoubleSpinBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "test_files.h"
#include "window_answers.h"

using namespace blanker;
using blanker::test::FoldersIn;
using blanker::testing::TCupsPdfQueue;
using blanker::testing::BaselineMm;
using blanker::testing::TPrintedPdf;
using blanker::testing::TStroke;

namespace {


// How many of the two crosses' four strokes lie where a cross centred on
// (c + dx, c + dy), 20 mm each way, belongs.
int CrossStrokesAt(const std::vector<TStroke> &strokes, double dx, double dy, double tolerance)
{
    int matched = 0;
    for (const double c : {kMark1Mm, kMark2Mm})
        for (const TStroke &s : strokes) {
            const double at = s.Horizontal ? c + dy : c + dx;
            const double from = (s.Horizontal ? c + dx : c + dy) - 10;
            if (qAbs(s.At - at) <= tolerance && qAbs(s.From - from) <= tolerance &&
                qAbs(s.To - (from + 20)) <= tolerance)
                ++matched;
        }
    return matched;
}

} // namespace

TEST(CupsPrinting, TestSheetMarksLandAt50And120MmAndMoveByTheCorrection)
{
    struct TCase {
        const char *what;
        double x1, x2, y1, y2; // measured on an earlier sheet
        double dx, dy;         // the correction they give
    };
    const TCase cases[] = {
        {"no correction", 50, 120, 50, 120, 0, 0},
        {"measured 52/122, 48.5/118.5", 52, 122, 48.5, 118.5, -2, 1.5},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        TCupsPdfQueue queue;
        ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();

        QTemporaryDir dir;
        TAppState state(FoldersIn(dir));
        TMainF window(state);
        QString shownError;
        blanker::test::RecordLastMessage(window, shownError);
        window.printTab()->PrintDialog = [&](QPrinter &p) {
            p.setPrinterName(queue.Name());
            return true;
        };
        window.printTab()->UsePrinter(queue.Name());
        window.action(QStringLiteral("acAdaptToPrinter"))->trigger();
        TAdaptToPrinterPanel *panel = window.printTab()->adaptToPrinterPanel();
        panel->edXFact1->setValue(c.x1);
        panel->edXFact2->setValue(c.x2);
        panel->edYFact1->setValue(c.y1);
        panel->edYFact2->setValue(c.y2);
        panel->btnCalcCorrection->click();
        ASSERT_EQ(state.Print.CorrectionFor(queue.Name()), (TCorrection{float(c.dx), float(c.dy)}));

        panel->btnTestPrint->click();
        EXPECT_TRUE(shownError.isEmpty()) << shownError.toStdString();
        EXPECT_EQ(window.state().Draw.DrawTarget, TDrawTarget::Screen);
        EXPECT_EQ(window.printTab()->printer().printerName(), queue.Name());

        QString error;
        const QString file = queue.WaitForPdf(&error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const TPrintedPdf pdf(file);
        ASSERT_TRUE(pdf.Ok()) << pdf.Error().toStdString();
        ASSERT_EQ(pdf.PageCount(), 1);
        // The test sheet keeps the printer's paper (A4 here), turned to
        // landscape: the sheet comes out 210 x 297 with the page across it.
        EXPECT_NEAR(pdf.Sheet(0).WidthMm, 210, 0.5);
        EXPECT_NEAR(pdf.Sheet(0).HeightMm, 297, 0.5);

        const auto strokes = pdf.Strokes(0, 15);
        EXPECT_EQ(strokes.size(), 2u * kTestMarkCount);
        // The test sheet goes out without any correction, whatever the
        // printer has: it shows where the printer itself puts a page.
        EXPECT_EQ(CrossStrokesAt(strokes, 0, 0, 0.25), 4);
        // The labels' digits stand on the baseline of a cell 5 mm left of and
        // above each centre; the text boxes pdftotext gives vary with the
        // font subset, so the ink is measured.
        const double baseline = BaselineMm(TFontOthers().ToQFont(), 0);
        for (int m = 0; m < kTestMarkCount; ++m) {
            const double x = kTestMarks[m].x() - 5, y = kTestMarks[m].y() - 5;
            double ink[4];
            ASSERT_TRUE(pdf.InkBox(0, x - 2, y - 7, x + 4.5, y + 1, ink)) << m;
            EXPECT_NEAR(ink[0], x, 0.5) << m;
            EXPECT_NEAR(ink[3], y + baseline, 0.25) << m;
        }
        // The instruction starts at 60 mm from the left edge.
        double line[4];
        ASSERT_TRUE(pdf.InkBox(0, 55, 51, 140, 61, line));
        EXPECT_NEAR(line[0], 60, 0.5);
    }
}

TEST(CupsPrinting, SpreadPaperGoesOutAsTheBlankWithTextsInPlace)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();

    struct TText {
        QString text;
        int x;
        double y;
    };
    const std::vector<TText> texts = {
        {QStringLiteral("Шевченко"), 153, 27.5},
        {QStringLiteral("ВР"), 21, 14.25},
        {QStringLiteral("Кононенко"), 260, 205},
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue.Name());
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    QString error;
    ASSERT_TRUE(SetupPrinterPage(printer, true, &error)) << error.toStdString();
    TDrawState state;
    // The queue's own correction, taken by its name.
    TPrintOptions options;
    options.Corrections.insert(queue.Name(), CorrectionWithMeasures(-1.5, 0.75));
    options.Corrections.insert(QStringLiteral("Інший"), CorrectionWithMeasures(3, 3));
    const int sheets = 3;
    const TPrintResult r = RunPrintJob(printer, state, options, false, sheets, [&](TPagePainter &p, int i) {
        p.SetCanvasFont(TFontOthers());
        for (const TText &t : texts)
            p.TextOutMm(t.x, t.text, t.y);
        p.TextOutMm(100, QStringLiteral("Аркуш%1").arg(i + 1), 100);
        p.HLineMm(20, 250, 150);
    });
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(state.DrawTarget, TDrawTarget::Screen);

    const QString file = queue.WaitForPdf(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const TPrintedPdf pdf(file);
    ASSERT_TRUE(pdf.Ok()) << pdf.Error().toStdString();
    ASSERT_EQ(pdf.PageCount(), sheets); // one job, one sheet each
    for (int i = 0; i < sheets; ++i) {
        SCOPED_TRACE(i);
        // Paper 209 mm wide and 297 mm long, the 297 x 209 spread across it.
        EXPECT_NEAR(pdf.Sheet(i).WidthMm, 209, 0.2);
        EXPECT_NEAR(pdf.Sheet(i).HeightMm, 297, 0.2);
        for (const TText &t : texts) {
            const auto *w = pdf.Find(t.text, i);
            ASSERT_NE(w, nullptr) << t.text.toStdString();
            EXPECT_NEAR(w->Left, t.x - 1.5, 0.5) << t.text.toStdString();
            // Landscape: the word runs along the spread's width.
            EXPECT_GT(w->Right - w->Left, w->Bottom - w->Top) << t.text.toStdString();
            // Letters without descenders: the ink ends on the baseline.
            double ink[4];
            ASSERT_TRUE(pdf.InkBox(i, w->Left - 1, t.y - 7, w->Right + 1, t.y + 2.5, ink)) << t.text.toStdString();
            EXPECT_NEAR(ink[3], BaselineMm(TFontOthers().ToQFont(), t.y) + 0.75, 0.25) << t.text.toStdString();
            EXPECT_NEAR(ink[0], t.x - 1.5, 0.5) << t.text.toStdString();
        }
        EXPECT_NE(pdf.Find(QStringLiteral("Аркуш%1").arg(i + 1), i), nullptr);
    }
    const auto strokes = pdf.Strokes(0, 100);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_TRUE(strokes[0].Horizontal);
    EXPECT_NEAR(strokes[0].At, 150.75, 0.25);
    EXPECT_NEAR(strokes[0].From, 18.5, 0.25);
    EXPECT_NEAR(strokes[0].To, 268.5, 0.25);
}
