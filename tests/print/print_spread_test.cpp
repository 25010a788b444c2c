// A graduate of the sample grade sheet printed with the window's command
// through a real CUPS queue, against the same spread written by the PDF
// export (the page's own edge, no correction): every checked word lies where
// the export puts it, moved by exactly the printer correction.

#include "app/ui/main_window.h"
#include "import/ui/import_commands.h"
#include "print/printer_adaptation.h"
#include "print/ui/print_tab.h"
#include "cups_pdf_queue.h"
#include "printed_pdf.h"
#include "render/pdf_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_files.h"
#include "window_run.h"

using namespace blanker;
using blanker::test::ShowStarted;
using blanker::testing::TCupsPdfQueue;
using blanker::testing::TPrintedPdf;
using blanker::testing::TPrintedWord;

namespace {

// Words found once on the reference page and once on the printed one.
std::vector<std::pair<TPrintedWord, TPrintedWord>> CommonWords(const TPrintedPdf &reference, const TPrintedPdf &printed)
{
    std::vector<std::pair<TPrintedWord, TPrintedWord>> common;
    for (const TPrintedWord &r : reference.Words()) {
        if (r.Text.size() < 4)
            continue;
        int inReference = 0, inPrinted = 0;
        const TPrintedWord *match = nullptr;
        for (const TPrintedWord &w : reference.Words())
            inReference += w.Text == r.Text;
        for (const TPrintedWord &w : printed.Words())
            if (w.Text == r.Text) {
                ++inPrinted;
                match = &w;
            }
        if (inReference == 1 && inPrinted == 1)
            common.emplace_back(r, *match);
    }
    return common;
}

} // namespace

TEST(CupsSpreadPrinting, SampleGraduateLandsWhereTheLayoutPutsIt)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir dir;
    TAppState state(blanker::test::FoldersIn(dir));
    TMainF window(state);
    QStringList messages, errors;
    window.AskHook = [&](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
        messages.append(text);
        if (icon == QMessageBox::Critical)
            errors.append(text);
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    ASSERT_TRUE(ShowStarted(window));
    window.imports()->ImportSheet(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"));
    ASSERT_EQ(state.Pupils.size(), 25) << messages.join(u'\n').toStdString();
    ASSERT_TRUE(window.action(QStringLiteral("acPrint"))->isEnabled());
    window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Університет"));
    window.printTab()->UsePrinter(queue.Name());
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lbPupils"));
    list->setCurrentRow(1);

    for (const TPart part : {pTitul, pBack}) {
        SCOPED_TRACE(part == pTitul ? "title spread" : "back spread");
        const bool corrected = part == pBack;
        state.Print.Corrections.insert(queue.Name(), CorrectionWithMeasures(corrected ? -1.5 : 0, corrected ? 2 : 0));
        state.CurrentPage = part;
        state.Print.AutoNext = false;
        const int pupil = list->currentRow();
        errors.clear();
        window.action(QStringLiteral("acPrint"))->trigger();
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(state.Draw.DrawTarget, TDrawTarget::Screen);

        QString error;
        const QStringList files = queue.WaitForPdfs(part == pTitul ? 1 : 2, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const TPrintedPdf printed(files.last());
        ASSERT_EQ(printed.PageCount(), 1);
        EXPECT_NEAR(printed.Sheet(0).WidthMm, 209, 0.2);
        EXPECT_NEAR(printed.Sheet(0).HeightMm, 297, 0.2);

        TPdfJob job;
        job.FileName = dir.filePath(QStringLiteral("reference.pdf"));
        job.Graduates = {pupil};
        job.Title = part == pTitul;
        job.Back = part == pBack;
        QStringList warnings;
        ASSERT_TRUE(WriteSupplementPdf(state, window.sharedData(), job, &warnings, &error)) << error.toStdString();
        const TPrintedPdf reference(job.FileName);
        ASSERT_EQ(reference.PageCount(), 1);

        const TCorrection c = state.Print.CorrectionFor(queue.Name());
        const double dx = c.Xcorr, dy = c.Ycorr;
        // Texts that survive the way through PostScript with their letters
        // are found by their words.
        const auto common = CommonWords(reference, printed);
        EXPECT_GE(common.size(), 4u);
        for (const auto &[r, p] : common) {
            EXPECT_NEAR(p.Left, r.Left + dx, 0.5) << r.Text.toStdString();
            EXPECT_NEAR(p.Right, r.Right + dx, 0.5) << r.Text.toStdString();
        }
        // Every text is found by its ink (some fonts lose their letter codes
        // in the filters, not their shapes): the ink of a word of the
        // reference lies on paper where the reference has it, moved by the
        // correction. The surname is among them on the title spread.
        const QString surname = state.Pupils[pupil].FIO.section(u' ', 0, 0);
        std::vector<TPrintedWord> checked;
        for (const TPrintedWord &r : reference.Words())
            if (r.Text == surname)
                checked.push_back(r);
        if (part == pTitul) {
            EXPECT_EQ(checked.size(), 1u) << surname.toStdString();
        }
        const auto &all = reference.Words();
        for (size_t i = 0; i < all.size(); i += qMax<size_t>(1, all.size() / 12))
            checked.push_back(all[i]);
        int inked = 0;
        for (const TPrintedWord &r : checked) {
            double a[4], b[4];
            const bool inkR = reference.InkBox(0, r.Left - 0.3, r.Top, r.Right + 0.3, r.Bottom, a);
            const bool inkP = printed.InkBox(0, r.Left - 0.3 + dx, r.Top + dy, r.Right + 0.3 + dx, r.Bottom + dy, b);
            ASSERT_EQ(inkR, inkP) << r.Text.toStdString();
            if (!inkR)
                continue;
            ++inked;
            // Across, within the half millimetre the layout allows (the
            // export draws at 600 dpi, the printer at its own resolution);
            // up and down to the rendering's tenth of a millimetre.
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(b[k], a[k] + (k % 2 == 0 ? dx : dy), k % 2 == 0 ? 0.5 : 0.25)
                    << r.Text.toStdString() << " edge " << k;
        }
        EXPECT_GE(inked, 4);
    }
}
