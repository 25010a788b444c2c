// `blanker print` as the user runs it: a group as one job through a real
// CUPS queue, sheet for sheet where `blanker pdf` puts the same spreads.

#include "blanker_run.h"
#include "cups_pdf_queue.h"
#include "printed_pdf.h"
#include "workbook_builder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using blanker::testing::TCupsPdfQueue;
using blanker::testing::TPrintedPdf;
using blanker::testing::TPrintedWord;
using blanker::test::RunBlanker;
using blanker::test::TBlankerRun;

namespace {

// Passes the test's temporary directory path to RunBlanker along with the arguments, so all runs
// in one test share that directory and no two tests share one.
TBlankerRun Blanker(const QTemporaryDir &user, const QStringList &args)
{
    return RunBlanker(args, user.path());
}

// BLANKER_BIN_DIR is joined to the literal at compile time, so the sample workbook is looked up
// under the build's binary directory.
const QString kSheet = QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx");

} // namespace

// Prints the back spread of graduates 2 to 4 through the queue, writes the same spread with
// `blanker pdf`, and compares the two page by page: three pages each, the paper size, and ink
// boxes around sampled words that must agree within a few device pixels.
TEST(PrintCommand, GroupIsOneJobSheetForSheetLikeThePdf)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user, dir;
    // Both runs get the same options, so any difference between the two outputs comes from the
    // print path. The range 2-4 selects three graduates, which gives the three pages checked
    // below.
    const QStringList common = {kSheet, QStringLiteral("--spread"), QStringLiteral("back"), QStringLiteral("--graduates"),
                                QStringLiteral("2-4")};
    const TBlankerRun printed = Blanker(user, QStringList{QStringLiteral("print")} + common +
                                           QStringList{QStringLiteral("--printer"), queue.Name()});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
    const TBlankerRun pdf = Blanker(user, QStringList{QStringLiteral("pdf")} + common + QStringList{QStringLiteral("-o"), reference});
    ASSERT_EQ(pdf.status, 0) << pdf.err.toStdString();

    QString error;
    // The queue's output is only awaited after both runs have finished; the size check below then
    // shows that the whole group came out as a single file.
    const QStringList files = queue.WaitForPdfs(1, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(files.size(), 1); // one job
    const TPrintedPdf sheets(files[0]), expected(reference);
    ASSERT_EQ(sheets.PageCount(), 3);
    ASSERT_EQ(expected.PageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_NEAR(sheets.Sheet(page).WidthMm, 209, 0.2);
        EXPECT_NEAR(sheets.Sheet(page).HeightMm, 297, 0.2);
        // Words are taken from the reference only. The same boxes are then probed for ink on both
        // PDFs, so no text has to be extracted from the queue's output.
        std::vector<TPrintedWord> words;
        for (const TPrintedWord &w : expected.Words())
            if (w.Page == page)
                words.push_back(w);
        // Ten or more words keep the step words.size() / 8 at 1 or above. With 10 words the step
        // is 1 and every word is sampled; with 40 words the step is 5 and indices 0, 5, …, 35 are
        // sampled, which is eight words.
        ASSERT_GE(words.size(), 10u);
        int inked = 0;
        for (size_t i = 0; i < words.size(); i += words.size() / 8) {
            const TPrintedWord &r = words[i];
            double a[4], b[4];
            // The box is widened by 0.3 mm on the left and the right, so ink just outside the
            // extracted word bounds still counts. Both PDFs must agree on whether the box holds
            // any ink at all.
            const bool inkR = expected.InkBox(page, r.Left - 0.3, r.Top, r.Right + 0.3, r.Bottom, a);
            const bool inkP = sheets.InkBox(page, r.Left - 0.3, r.Top, r.Right + 0.3, r.Bottom, b);
            ASSERT_EQ(inkR, inkP) << r.Text.toStdString();
            if (!inkR)
                continue;
            ++inked;
            // The queue renders glyphs as bitmaps at its 300 dpi: an edge of
            // a glyph may land a few device pixels from the vector's.
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(b[k], a[k], k % 2 == 0 ? 0.5 : 0.35) << r.Text.toStdString() << " edge " << k;
        }
        // Requiring at least five inked probes stops a page from passing only because every probe
        // found nothing on both sides.
        EXPECT_GE(inked, 5);
    }
}

// Builds a three-graduate workbook, prints its title spread with --reverse, and checks that sheet
// 0 shows only the third surname, sheet 1 only the second and sheet 2 only the first.
TEST(PrintCommand, ReverseSendsTheLastGraduateFirst)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir user;
    // Three graduates whose surnames have no letter below the baseline: the
    // queue's glyph bitmaps lose such words to pdftotext.
    const QStringList surnames = {QStringLiteral("Антоненко"), QStringLiteral("Бойко"), QStringLiteral("Василенко")};
    QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "*"},
        testwb::FixedColumns() + QStringList{"", "", "#90"},
        testwb::FixedColumns() + QStringList{"", "", "#3"},
    };
    // Each on a blank of its own: the journal takes one blank once.
    for (int i = 0; i < surnames.size(); ++i)
        grid.append({"1/01", surnames[i] + QStringLiteral(" Анна"), "В24", QStringLiteral("00000%1").arg(i + 1),
                     "#37681", "Атестат", "ПЗСО", "ВНТУ", "2020–2024", "Робота", "Атестована", "4", "", "4"});
    const QString sheet = user.filePath(QStringLiteral("group.xlsx"));
    ASSERT_TRUE(testwb::WriteGridXlsx(sheet, grid));

    const QStringList common = {sheet, QStringLiteral("--spread"), QStringLiteral("title")};
    const TBlankerRun printed = Blanker(user, QStringList{QStringLiteral("print")} + common +
                                           QStringList{QStringLiteral("--reverse"), QStringLiteral("--printer"), queue.Name()});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    QString error;
    const QString file = queue.WaitForPdf(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const TPrintedPdf sheets(file);
    ASSERT_EQ(sheets.PageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        for (int graduate = 0; graduate < 3; ++graduate) {
            // The expression graduate == 2 - page encodes the reversed order. Each surname must
            // appear on its own page and must be absent from the other two.
            EXPECT_EQ(sheets.Find(surnames[graduate], page) != nullptr, graduate == 2 - page)
                << "sheet " << page << ", " << surnames[graduate].toStdString();
        }
    }
}

TEST(PrintCommand, RefusesWhatItCannotDo)
{
    QTemporaryDir user;
    struct TCase {
        QStringList args;
        int status;
        QString message;
    };
    // Status 1 is expected for a printer the system does not know. Status 2 is expected for
    // arguments that print rejects: the sides spread, -o, no workbook, two workbooks, and --order.
    const TCase cases[] = {
        {{kSheet, QStringLiteral("--printer"), QStringLiteral("Немає_такого_принтера")}, 1,
         QStringLiteral("Принтер «Немає_такого_принтера» не знайдено.")},
        // Both sides pause for the turn: with nobody at a terminal, nothing is printed.
        {{kSheet, QStringLiteral("--spread"), QStringLiteral("both")}, 2, QStringLiteral("Додайте --no-pause")},
        {{kSheet, QStringLiteral("--spread"), QStringLiteral("sides")}, 2, QStringLiteral("Використання: blanker print")},
        {{kSheet, QStringLiteral("-o"), QStringLiteral("x.pdf")}, 2, QStringLiteral("Використання: blanker print")},
        {{}, 2, QStringLiteral("Використання: blanker print")},
        {{kSheet, kSheet}, 2, QStringLiteral("Використання: blanker print")},
        {{kSheet, QStringLiteral("--order"), QStringLiteral("spreads")}, 2, QStringLiteral("Використання: blanker print")},
    };
    for (const TCase &c : cases) {
        const TBlankerRun r = Blanker(user, QStringList{QStringLiteral("print")} + c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(u' ').toStdString();
        // The check uses contains rather than equality, so only the key phrase has to appear in
        // stderr and the rest of the text may differ.
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}
