/*
 * Tests page setup and the print-job loop against a QPrinter that writes a local PDF, with no
 * print queue involved. SetupPrinterPage prepares the printer for a landscape, full-page spread or
 * fails with a message built by PrinterSetupMessage. RunPrintJob then switches a TDrawState to the
 * printer, applies the correction, calls the drawing callback once per sheet, and restores the
 * state. It ends early on an exception or when the stop callback asks it to. Each resulting PDF is
 * read back with TPrintedPdf to check page sizes, text positions, strokes and ink.
 */
#include "print/printer_adaptation.h"
#include "print/ui/print_job.h"
#include "printed_pdf.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QPrinterInfo>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace blanker;
using blanker::testing::TPrintedPdf;

namespace {

// A printer writing a PDF file, set up as for a spread.
struct TPdfPrinter {
    // The temporary directory owns the output file and removes it when the helper goes out of
    // scope.
    QTemporaryDir Dir;
    QPrinter Printer{QPrinter::HighResolution};
    QString File;
    TPdfPrinter()
    {
        File = Dir.filePath(QStringLiteral("job.pdf"));
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(File);
    }
};

} // namespace

// Setup for a spread must give landscape paper of 297 × 209 mm with full-page drawing. A draw
// state attached to this printer then takes the printer's resolution and zero offsets, so
// millimetres are measured from the paper edge.
TEST(PrinterPage, SpreadPaperIsLandscapeFullPageFromThePaperEdge)
{
    TPdfPrinter p;
    QString error;
    ASSERT_TRUE(SetupPrinterPage(p.Printer, true, &error)) << error.toStdString();
    const QPageLayout layout = p.Printer.pageLayout();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(full.width(), 297, 0.01);
    EXPECT_NEAR(full.height(), 209, 0.01);
    EXPECT_TRUE(p.Printer.fullPage());

    TDrawState state;
    state.SetPrinter(p.Printer);
    EXPECT_EQ(state.PrinterDpiX, p.Printer.resolution());
    EXPECT_EQ(state.OffsetX, 0.0);
    EXPECT_EQ(state.OffsetY, 0.0);
    // 50 mm from the edge at the printer's resolution.
    EXPECT_EQ(state.MmToPrinterX(50), qRound(50 / 25.4 * p.Printer.resolution()));
}

TEST(PrinterPage, PaperThePrinterCannotTakeIsNamedWithThePrinter)
{
    // Sizes with a zero, a negative or a 5000 mm dimension must each fail. The expected message
    // carries an empty printer name and the size as given.
    for (const QSize paper : {QSize(0, 297), QSize(209, -1), QSize(5000, 297)}) {
        TPdfPrinter p;
        QString error;
        EXPECT_FALSE(SetupPrinterPage(p.Printer, true, &error, paper.width(), paper.height()));
        EXPECT_EQ(error, PrinterSetupMessage(TPrinterSetupFailure::PaperRefused, QString(), paper.width(), paper.height()));
    }
}

TEST(PrinterPage, SetUpFailuresAreToldInUkrainian)
{
    const struct {
        TPrinterSetupFailure Failure;
        QString Printer;
        QString Expected;
    } cases[] = {
        {TPrinterSetupFailure::NoPrinterInstalled, QString(),
         QStringLiteral("У системі не встановлено жодного принтера.\nВстановіть принтер у налаштуваннях системи та повторіть друк.")},
        {TPrinterSetupFailure::PaperRefused, QStringLiteral("HP_LaserJet"),
         QStringLiteral("Принтер \"HP_LaserJet\" не може друкувати на аркуші 209 × 297 мм.\n"
                        "Виберіть інший принтер (\"Друк із вибором принтера...\").")},
        {TPrinterSetupFailure::DeviceRefused, QStringLiteral("HP_LaserJet"),
         QStringLiteral("Не вдалося налаштувати принтер: система друку не прийняла параметри сторінки.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrinterSetupMessage(c.Failure, c.Printer), c.Expected) << c.Expected.toStdString();
}

TEST(PrinterPage, NoPrinterInstalledIsSaidSo)
{
    // A print server that is not there shows no printer at all (each test
    // runs in a process of its own).
    QTemporaryDir dir;
    // Pointing CUPS_SERVER at a socket path that does not exist leaves Qt listing no printers; the
    // assertion on the next line checks this before setup is tried.
    qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("no-cupsd.sock")).toLocal8Bit());
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty());
    QPrinter printer(QPrinter::HighResolution);
    QString error;
    EXPECT_FALSE(SetupPrinterPage(printer, true, &error));
    EXPECT_EQ(error, PrinterSetupMessage(TPrinterSetupFailure::NoPrinterInstalled, QString()));
}

// Three sheets with an x correction of −1.5 mm and a y correction of +2 mm. The blank flag passed
// as true must be visible inside the callback, and the caller's state must be back on screen with
// the blank off afterwards.
TEST(PrintJob, DrawsEveryPageOnThePrinterAndRestoresTheState)
{
    TPdfPrinter p;
    QString error;
    ASSERT_TRUE(SetupPrinterPage(p.Printer, true, &error));
    TDrawState state;
    const TCorrection correction{-1.5f, 2};
    std::vector<int> seen;
    const TPrintResult r = RunPrintJob(p.Printer, state, correction, true, 3, [&](TPagePainter &painter, int i) {
        EXPECT_EQ(painter.State().DrawTarget, TDrawTarget::Printer);
        EXPECT_TRUE(painter.State().PrintingWithBlank);
        painter.TextOutMm(100, QStringLiteral("Аркуш%1").arg(i + 1), 80);
        seen.push_back(i);
    });
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.PagesPrinted, 3);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(state.DrawTarget, TDrawTarget::Screen);
    EXPECT_FALSE(state.PrintingWithBlank);

    const TPrintedPdf pdf(p.File);
    ASSERT_TRUE(pdf.Ok()) << pdf.Error().toStdString();
    ASSERT_EQ(pdf.PageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The PDF writer gives the page in whole points.
        EXPECT_NEAR(pdf.Sheet(i).WidthMm, 297, 0.2);
        EXPECT_NEAR(pdf.Sheet(i).HeightMm, 209, 0.2);
        const auto *w = pdf.Find(QStringLiteral("Аркуш%1").arg(i + 1), i);
        ASSERT_NE(w, nullptr) << "page " << i;
        // Text is drawn at x 100 mm with baseline 80 mm; the correction moves it to 98.5 mm and 82
        // mm.
        EXPECT_NEAR(w->Left, 100 - 1.5, 0.3);
        EXPECT_NEAR(w->Bottom, 80 + 2, 0.3);
    }
}

// The throw on the second sheet (i == 1) fails the result with one page counted. The error names
// sheet 2 and the exception text, and the state is still restored. The PDF ends after the second
// page, which carries no ink even though text was drawn on it before the throw.
TEST(PrintJob, FailedSheetIsLeftBlankAndTheStateComesBack)
{
    TPdfPrinter p;
    QString error;
    ASSERT_TRUE(SetupPrinterPage(p.Printer, true, &error));
    TDrawState state;
    const TPrintResult r = RunPrintJob(p.Printer, state, TPrintOptions(), true, 3, [](TPagePainter &painter, int i) {
        painter.TextOutMm(100, QStringLiteral("Дані%1").arg(i + 1), 80);
        if (i == 1)
            throw std::runtime_error("broken layout");
    });
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.PagesPrinted, 1);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("аркуша 2"))) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains(QStringLiteral("broken layout")));
    EXPECT_EQ(state.DrawTarget, TDrawTarget::Screen);
    EXPECT_FALSE(state.PrintingWithBlank);

    const TPrintedPdf pdf(p.File);
    ASSERT_EQ(pdf.PageCount(), 2); // the third sheet was never begun
    EXPECT_NE(pdf.Find(QStringLiteral("Дані1"), 0), nullptr);
    EXPECT_GT(pdf.DarkPixels(0), 100);
    // The half-drawn sheet is covered: nothing of it shows on paper.
    EXPECT_EQ(pdf.DarkPixels(1), 0);
}

TEST(PrintJob, StopEndsTheJobBeforeTheNextSheet)
{
    struct TCase {
        int stopBefore; // the sheet before which Stop is asked for
        int printed;
    };
    // The stop callback counts its calls in asked and returns true from call stopBefore onwards.
    // With 0, the first call stops before any sheet. With 2, calls 0 and 1 let sheets 0 and 1
    // through and call 2 stops, so two pages are printed.
    for (const TCase c : {TCase{0, 0}, TCase{2, 2}}) {
        TPdfPrinter p;
        QString error;
        ASSERT_TRUE(SetupPrinterPage(p.Printer, true, &error));
        TDrawState state;
        int drawn = 0;
        int asked = 0;
        const TPrintResult r = RunPrintJob(
            p.Printer, state, TPrintOptions(), false, 4,
            [&](TPagePainter &painter, int i) {
                painter.TextOutMm(100, QStringLiteral("Дані%1").arg(i + 1), 80);
                ++drawn;
            },
            [&] { return asked++ >= c.stopBefore; });
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Stopped);
        EXPECT_EQ(r.PagesPrinted, c.printed);
        EXPECT_EQ(drawn, c.printed);
        EXPECT_TRUE(r.Error.startsWith(QStringLiteral("Друк зупинено"))) << r.Error.toStdString();
        EXPECT_EQ(state.DrawTarget, TDrawTarget::Screen);
        if (c.printed == 0) {
            EXPECT_FALSE(QFile::exists(p.File)) << "no job is begun when stopped before the first sheet";
        } else {
            const TPrintedPdf pdf(p.File);
            EXPECT_EQ(pdf.PageCount(), c.printed);
        }
    }
}

// Draws the test sheet once plain and once with an x correction of −2 mm and a y correction of
// +1.5 mm. Marks, the label "1" at (45, 45) and the instruction lines from (60, 60) must all shift
// by exactly the correction.
TEST(TestSheet, MarksLabelsAndInstructionWhereTheyBelong)
{
    for (const bool corrected : {false, true}) {
        TPdfPrinter p;
        QString error;
        ASSERT_TRUE(SetupPrinterPage(p.Printer, true, &error));
        TDrawState state;
        TCorrection options;
        if (corrected) {
            options.Xcorr = -2;
            options.Ycorr = 1.5f;
        }
        const TPrintResult r = RunPrintJob(p.Printer, state, options, false, 1, [](TPagePainter &painter, int) {
            DrawTestSheet(painter, TFontOthers());
        });
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        const double dx = options.Xcorr, dy = options.Ycorr;
        const TPrintedPdf pdf(p.File);
        ASSERT_TRUE(pdf.Ok());
        const auto strokes = pdf.Strokes(0, 15);
        ASSERT_EQ(strokes.size(), 2u * kTestMarkCount);
        int matched = 0;
        // A horizontal stroke must lie at y c + dy and run from c + dx − 10 to c + dx + 10; a
        // vertical stroke is the same with x and y swapped. Two centres with one stroke of each
        // kind give the 4 matches. Corrected, the horizontal stroke at c 50 lies at y 51.5 and
        // runs from 38 to 58.
        for (const double c : {50.0, 120.0})
            for (const blanker::testing::TStroke &s : strokes) {
                const double at = s.Horizontal ? c + dy : c + dx;
                const double from = (s.Horizontal ? c + dx : c + dy) - 10;
                if (qAbs(s.At - at) < 0.3 && qAbs(s.From - from) < 0.3 && qAbs(s.To - (from + 20)) < 0.3)
                    ++matched;
            }
        EXPECT_EQ(matched, 4) << (corrected ? "corrected" : "plain");
        const auto *one = pdf.Find(QStringLiteral("1"));
        ASSERT_NE(one, nullptr);
        EXPECT_NEAR(one->Left, 45 + dx, 0.3);
        EXPECT_NEAR(one->Bottom, 45 + dy, 0.3);
        const auto *first = pdf.Find(QStringLiteral("Виміряйте"));
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->Left, 60 + dx, 0.3);
        EXPECT_NEAR(first->Bottom, 60 + dy, 0.3);
        const auto *third = pdf.Find(QStringLiteral("лівого"));
        ASSERT_NE(third, nullptr);
        // The third line's word sits two line heights below the first, using the font's line step
        // dYmm.
        EXPECT_NEAR(third->Bottom, 60 + 2 * TFontOthers().dYmm() + dy, 0.3);
    }
}
