// `blanker calibrate` as the user runs it: the test sheet written as a PDF,
// a scan of it read (the scans made here, test_sheet_scan.h), the correction
// saved for a printer only when asked and only when it may be taken, and a
// group then printed through a real CUPS queue with it.

#include "state/app_state.h"
#include "print/printer_adaptation.h"
#include "settings/settings_store.h"

#include "blanker_run.h"
#include "cups_pdf_queue.h"
#include "printed_pdf.h"
#include "test_files.h"
#include "test_sheet_scan.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;
using blanker::test::FoldersIn;
using blanker::test::MakeTestSheetScan;
using blanker::test::RunBlanker;
using blanker::test::TBlankerRun;
using blanker::test::TTestSheetScan;
using blanker::testing::TCupsPdfQueue;
using blanker::testing::TPrintedPdf;
using blanker::testing::TStroke;

namespace {

// Points the run's user data at the temporary folder, so settings saved by one run are seen by
// later runs and by SavedPrinters in the same test.
TBlankerRun Blanker(const QTemporaryDir &dir, const QStringList &args)
{
    return RunBlanker(args, FoldersIn(dir).UserDataDir);
}

QJsonObject Json(const TBlankerRun &run)
{
    // Output that is not a JSON object yields an empty object, so the lookups then fail their
    // expectations instead of crashing.
    return QJsonDocument::fromJson(run.out).object();
}

TPrintOptions SavedPrinters(const QTemporaryDir &dir)
{
    // Loads the settings into a fresh state, the way the app does, so the checks see what was
    // written to disk and nothing left in memory.
    TAppState state(FoldersIn(dir));
    TSettingsStore store(state);
    store.LoadSettings(false);
    return state.Print;
}

QString WriteScan(const QTemporaryDir &dir, const QString &name, const TTestSheetScan &recipe, bool withDpi = true)
{
    QImage scan = MakeTestSheetScan(recipe);
    if (!withDpi) {
        // 72 dpi is what programs write when they know none.
        scan.setDotsPerMeterX(2835);
        scan.setDotsPerMeterY(2835);
    }
    const QString file = dir.filePath(name);
    EXPECT_TRUE(scan.save(file));
    return file;
}

} // namespace

TEST(CalibrateCommand, TestSheetPdfCarriesItsFourCrossesWhereTheyBelong)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("розмітка.pdf"));
    const TBlankerRun run = Blanker(dir, {QStringLiteral("calibrate"), QStringLiteral("--test-sheet"), file});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // On success the run must also tell the user, on stderr, to print at 100 %.
    EXPECT_TRUE(run.err.contains(QStringLiteral("100 %"))) << run.err.toStdString();
    const TPrintedPdf pdf(file);
    ASSERT_TRUE(pdf.Ok()) << pdf.Error().toStdString();
    ASSERT_EQ(pdf.PageCount(), 1);
    // The sheet is A4 landscape, 297 by 210 mm, within half a millimetre.
    EXPECT_NEAR(pdf.Sheet(0).WidthMm, 297, 0.5);
    EXPECT_NEAR(pdf.Sheet(0).HeightMm, 210, 0.5);
    const std::vector<TStroke> strokes = pdf.Strokes(0, 15);
    // Each mark is a cross of one horizontal and one vertical stroke, so twice the mark count in
    // all.
    ASSERT_EQ(strokes.size(), 2u * kTestMarkCount);
    for (const QPointF &mark : kTestMarks) {
        int found = 0;
        for (const TStroke &s : strokes) {
            // With an arm of a mm, a horizontal stroke through (x, y) has At = y, From = x - a and
            // To = x + a; a vertical one swaps x and y. Each mark must match exactly two strokes.
            const double at = s.Horizontal ? mark.y() : mark.x();
            const double from = (s.Horizontal ? mark.x() : mark.y()) - kTestMarkArmMm;
            found += qAbs(s.At - at) < 0.2 && qAbs(s.From - from) < 0.2 && qAbs(s.To - from - 2 * kTestMarkArmMm) < 0.2;
        }
        EXPECT_EQ(found, 2) << mark.x() << " " << mark.y();
    }
    EXPECT_NE(pdf.Find(QStringLiteral("Виміряйте")), nullptr);

    // A file that is not a PDF is never written over.
    const QString notPdf = dir.filePath(QStringLiteral("КН-41.xlsx"));
    QFile f(notPdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 a grade sheet");
    f.close();
    const TBlankerRun refused = Blanker(dir, {QStringLiteral("calibrate"), QStringLiteral("--test-sheet"), notPdf});
    // Status 2 is the refusal, and the file's bytes are compared afterwards to prove nothing was
    // written.
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(blanker::test::ReadAll(notPdf), QByteArray("PK\x03\x04 a grade sheet"));
}

TEST(CalibrateCommand, ProposesFromAScanAndSavesForThePrinterOnlyWhenTaken)
{
    TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    QTemporaryDir dir;
    TTestSheetScan shifted;
    shifted.ShiftXMm = 1.8;
    shifted.ShiftYMm = -2.2;
    shifted.ScanTurnDeg = -0.7;
    const QString scan = WriteScan(dir, QStringLiteral("скан.png"), shifted);

    // Proposed, not saved.
    TBlankerRun run = Blanker(dir, {QStringLiteral("calibrate"), scan, QStringLiteral("--json"),
                                    QStringLiteral("--printer"), queue.Name()});
    // Without --save the proposal comes out as JSON with saved false, a note goes to stderr, and
    // the settings stay without a correction.
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QJsonObject json = Json(run);
    // The correction is the shift negated: 1.8 mm right gives x_mm -1.8 and -2.2 gives y_mm 2.2;
    // scale must be within 0.002 of 1.
    EXPECT_DOUBLE_EQ(json.value(QStringLiteral("x_mm")).toDouble(), -1.8);
    EXPECT_DOUBLE_EQ(json.value(QStringLiteral("y_mm")).toDouble(), 2.2);
    EXPECT_NEAR(json.value(QStringLiteral("scale")).toDouble(), 1, 0.002);
    EXPECT_EQ(json.value(QStringLiteral("printer")).toString(), queue.Name());
    EXPECT_FALSE(json.value(QStringLiteral("saved")).toBool());
    EXPECT_TRUE(run.err.contains(QStringLiteral("не збережено"))) << run.err.toStdString();
    EXPECT_FALSE(SavedPrinters(dir).HasCorrection(queue.Name()));

    // A page printed at 97 % is said to be scaled, and nothing is saved.
    TTestSheetScan scaled = shifted;
    scaled.Scale = 0.97;
    run = Blanker(dir, {QStringLiteral("calibrate"), WriteScan(dir, QStringLiteral("97.png"), scaled),
                        QStringLiteral("--printer"), queue.Name(), QStringLiteral("--save")});
    // Status 1: the scan was read, but the result is refused because the page is scaled, even
    // though --save was given.
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    // In the user's decimal separator.
    EXPECT_TRUE(run.Text().contains(QRegularExpression(QStringLiteral("масштабі 97[.,]0 %")))) << run.Text().toStdString();
    EXPECT_FALSE(SavedPrinters(dir).HasCorrection(queue.Name()));

    // Saved for the printer named.
    run = Blanker(dir, {QStringLiteral("calibrate"), scan, QStringLiteral("--printer"), queue.Name(),
                        QStringLiteral("--save")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.Text().contains(QStringLiteral("Корекцію збережено для принтера «%1»").arg(queue.Name())))
        << run.Text().toStdString();
    // Only this run, with --save and an unscaled scan, stores the correction.
    EXPECT_EQ(SavedPrinters(dir).CorrectionFor(queue.Name()), (TCorrection{-1.8f, 2.2f}));

    // Printed with it: the page lands where the scan said it should.
    const QString sheet = QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx");
    const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
    // The same sheet rendered to PDF with one graduate and the title spread gives the positions
    // expected before the correction is applied.
    run = Blanker(dir, {QStringLiteral("pdf"), sheet, QStringLiteral("-o"), reference, QStringLiteral("--graduates"),
                        QStringLiteral("1"), QStringLiteral("--spread"), QStringLiteral("title")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    run = Blanker(dir, {QStringLiteral("print"), sheet, QStringLiteral("--graduates"), QStringLiteral("1"),
                        QStringLiteral("--printer"), queue.Name()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QString error;
    const QString printed = queue.WaitForPdf(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const TPrintedPdf expected(reference), sheetOut(printed);
    int inked = 0;
    for (const auto &w : expected.Words()) {
        double a[4], b[4];
        // Each reference word box is widened by 0.3 mm on each side and looked up on the printed
        // page moved by (-1.8, +2.2); words with no ink in either box are skipped.
        if (!expected.InkBox(0, w.Left - 0.3, w.Top, w.Right + 0.3, w.Bottom, a)
            || !sheetOut.InkBox(0, w.Left - 0.3 - 1.8, w.Top + 2.2, w.Right + 0.3 - 1.8, w.Bottom + 2.2, b))
            continue;
        ++inked;
        // The left ink edge (index 0) and the bottom (index 3) must move by the correction; for
        // example, a left edge at 40.0 mm must print at 38.2 ± 0.5 mm.
        EXPECT_NEAR(b[0], a[0] - 1.8, 0.5) << w.Text.toStdString();
        EXPECT_NEAR(b[3], a[3] + 2.2, 0.3) << w.Text.toStdString();
    }
    // At least ten words must be compared, so skipping cannot let the test pass with nothing
    // checked.
    EXPECT_GE(inked, 10);
}

TEST(CalibrateCommand, RefusesWhatItCannotDo)
{
    QTemporaryDir dir;
    const QString scan = WriteScan(dir, QStringLiteral("scan.png"), TTestSheetScan());
    const QString noDpi = WriteScan(dir, QStringLiteral("nodpi.png"), TTestSheetScan(), false);
    QFile text(dir.filePath(QStringLiteral("text.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    struct TCase {
        QStringList Args;
        int Status;
        const char *Said;
    };
    // Each case gives the arguments after calibrate, the exit status and a text that stderr must
    // contain, ignoring case; all of these refusals exit with 2.
    const TCase cases[] = {
        {{}, 2, "Використання"},
        {{scan, scan}, 2, "Використання"},
        {{scan, QStringLiteral("--spread"), QStringLiteral("title")}, 2, "Використання"},
        {{scan, QStringLiteral("--bogus")}, 2, "Використання"},
        {{QStringLiteral("--test-sheet"), dir.filePath(QStringLiteral("t.pdf")), scan}, 2, "Використання"},
        {{scan, QStringLiteral("--dpi"), QStringLiteral("72")}, 2, "від 150 до 2400"},
        {{scan, QStringLiteral("--dpi"), QStringLiteral("nan")}, 2, "від 150 до 2400"},
        {{scan, QStringLiteral("--printer"), QStringLiteral("Немає_такого")}, 2, "не знайдено"},
        {{noDpi}, 2, "--dpi"},
        {{text.fileName()}, 2, "не вдалося прочитати"},
        {{dir.filePath(QStringLiteral("missing.png"))}, 2, "файлу немає"},
    };
    for (const TCase &c : cases) {
        // The subcommand is prepended to each case's arguments, so the empty case runs calibrate
        // alone.
        const TBlankerRun run = Blanker(dir, QStringList{QStringLiteral("calibrate")} + c.Args);
        EXPECT_EQ(run.status, c.Status) << c.Args.join(u' ').toStdString() << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.Said), Qt::CaseInsensitive))
            << c.Args.join(u' ').toStdString() << "\n" << run.err.toStdString();
    }
    // A scan without its resolution reads with one given.
    const TBlankerRun given = Blanker(dir, {QStringLiteral("calibrate"), noDpi, QStringLiteral("--dpi"),
                                            QStringLiteral("300")});
    // With --dpi 300 the same scan that had no usable resolution is accepted.
    EXPECT_EQ(given.status, 0) << given.err.toStdString();
}
