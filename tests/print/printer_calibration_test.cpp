// The printer correction read from scans of the test sheet. The scans are
// made here (test_sheet_scan.h): the sheet printed with a known shift, scale
// and turn, laid on the scanner turned, scanned at 200 to 600 dpi with
// noise. The correction proposed must undo the shift to 0.1 mm.

#include "print/printer_adaptation.h"
#include "print/printer_calibration.h"
#include "scan/scan_reader.h"
#include "text/locale_format.h"

#include "test_sheet_scan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace blanker;
using blanker::test::MakeTestSheetScan;
using blanker::test::TTestSheetScan;

namespace {

// One synthetic scan: the recipe it is made from and how many quarter turns the measurement must
// report for the way the sheet lay on the glass.
struct TScanCase {
    const char *Name;
    TTestSheetScan Recipe;
    int QuarterTurns;
};

// Same locale setup as for the captions, since the report texts checked below carry decimal
// commas.
class TestSheetScan : public ::testing::Test {
protected:
    void SetUp() override { TLocaleFormat::setCurrent(QLocale(QLocale::Ukrainian, QLocale::Ukraine)); }
    void TearDown() override { TLocaleFormat::setCurrent(QLocale::system()); }

    // Renders the scan from the recipe and measures it at the resolution the recipe says it has.
    static TCalibration Measure(const TTestSheetScan &recipe)
    {
        const QImage scan = MakeTestSheetScan(recipe);
        return MeasureTestSheet(scan, recipe.Dpi);
    }
};

} // namespace

TEST_F(TestSheetScan, ProposedCorrectionUndoesTheShiftToATenthOfAMillimetre)
{
    // dpi, shift x and y, scale, print turn, scan turn, dark background, blur, noise, seed.
    const TScanCase cases[] = {
        {"200 dpi, 5 mm right and up, turned 1°", {200, 5, -5, 1, 0, 1.0, true, 0.8, 10, 1}, 0},
        {"300 dpi, left and down, turned -0.6°", {300, -4.3, 2.7, 1, 0, -0.6, true, 0.7, 8, 2}, 0},
        {"600 dpi, small right, far down", {600, 1.2, 4.9, 1, 0, 0.3, true, 1.2, 12, 3}, 0},
        {"400 dpi, 5 mm left and up, turned -1°", {400, -5, -5, 1, 0, -1.0, true, 0.9, 10, 4}, 0},
        {"250 dpi, no shift", {250, 0, 0, 1, 0, 0, true, 0.6, 8, 5}, 0},
        {"a quarter turn clockwise on the glass", {300, 2.2, -1.4, 1, 0, 90.4, true, 0.7, 8, 6}, 1},
        {"upside down", {300, -3.1, 0.8, 1, 0, 180.7, true, 0.7, 8, 7}, 2},
        {"a quarter turn the other way", {300, 0.6, 3.3, 1, 0, 269.2, true, 0.7, 8, 8}, 3},
        {"the paper fills the image, no background", {300, 1.5, -2.5, 1, 0, 0, false, 0.7, 8, 9}, 0},
        {"the paper fills the image, turned a quarter", {200, -2.5, 1.5, 1, 0, 90, false, 0.7, 8, 10}, 1},
        {"printed a little askew by the paper path", {300, 1.0, 1.0, 1, 0.3, 0.2, true, 0.7, 8, 11}, 0},
    };
    // Scan turns of 90.4, 180.7 and 269.2 degrees must come back as 1, 2 and 3 quarter turns.
    // TurnDeg below is checked against the print turn only, so the turn on the glass must not show
    // in it.
    for (const TScanCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TCalibration r = Measure(c.Recipe);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_TRUE(r.Acceptable());
        EXPECT_EQ(r.MarksFound, kTestMarkCount);
        // Paper edges are expected only against the dark background; where the paper fills the
        // image none are found.
        EXPECT_EQ(r.EdgesFound, c.Recipe.DarkCanvas);
        EXPECT_EQ(r.QuarterTurns, c.QuarterTurns);
        // The correction is the shift undone (at the middle of the spread,
        // where a turn of the page moves nothing).
        EXPECT_NEAR(r.XcorrMm, -c.Recipe.ShiftXMm, 0.1);
        EXPECT_NEAR(r.YcorrMm, -c.Recipe.ShiftYMm, 0.1);
        // XcorrMm times ten must already be whole, so the correction is proposed rounded to 0.1
        // mm, not as the raw measurement.
        EXPECT_DOUBLE_EQ(r.XcorrMm * 10, std::round(r.XcorrMm * 10)); // to 0.1 mm
        EXPECT_NEAR(r.Scale, 1, 0.002);
        // Only the turn printed on the paper is reported; in the askew case that is 0.3 degrees,
        // while the 0.2 degrees on the glass is taken out.
        EXPECT_NEAR(r.TurnDeg, c.Recipe.PrintTurnDeg, 0.05);
        EXPECT_LT(r.ResidualMm, 0.1);
        // Mark 1 where a ruler would find it: shifted, then turned with the
        // page about the middle of the spread.
        const double a = c.Recipe.PrintTurnDeg * M_PI / 180;
        // Mark 1 sits nominally at (50, 50); its offset from the point (148.5, 104.5) after the
        // shift is turned by a. With no turn and a 5, -5 shift the expected place is (55, 45).
        const double dx = 50 + c.Recipe.ShiftXMm - 297 / 2.0, dy = 50 + c.Recipe.ShiftYMm - 209 / 2.0;
        EXPECT_NEAR(r.Marks[0].x(), 297 / 2.0 + dx * std::cos(a) - dy * std::sin(a), 0.1);
        EXPECT_NEAR(r.Marks[0].y(), 209 / 2.0 + dx * std::sin(a) + dy * std::cos(a), 0.1);
    }
}

TEST_F(TestSheetScan, ScaledOrTurnedPageIsReportedAndNotTaken)
{
    struct TCase {
        const char *Name;
        TTestSheetScan Recipe;
        bool Scaled, Turned;
        const char *Said;
    };
    // Scale and print turn cause the faults; a scan turn (0.4, -0.8, 0.5) or a shift must not, so
    // each case raises exactly one of Scaled or Turned. The last expected text uses the Unicode
    // minus sign, not a hyphen.
    const TCase cases[] = {
        {"printed at 97 %", {300, 0, 0, 0.97, 0, 0.4, true, 0.7, 8, 21}, true, false, "масштабі 97,0 %"},
        {"printed at 97 % with a shift", {200, 2, -3, 0.97, 0, -0.8, true, 0.7, 10, 22}, true, false,
         "масштабі 97,0 %"},
        {"printed at 103 %", {300, 0, 0, 1.03, 0, 0, true, 0.7, 8, 23}, true, false, "масштабі 103,0 %"},
        {"page turned 1.5° on the paper", {300, 1, 0, 1, 1.5, 0, true, 0.7, 8, 24}, false, true,
         "повернуто відносно країв аркуша на 1,50°"},
        {"page turned -0.8° on the paper", {300, 0, 1, 1, -0.8, 0.5, true, 0.7, 8, 25}, false, true,
         "на −0,80°"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TCalibration r = Measure(c.Recipe);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_EQ(r.Scaled, c.Scaled);
        EXPECT_EQ(r.Turned, c.Turned);
        // Ok alone is not enough: a scaled or turned page is read, yet not acceptable.
        EXPECT_FALSE(r.Acceptable());
        EXPECT_NEAR(r.Scale, c.Recipe.Scale, 0.002);
        EXPECT_NEAR(r.TurnDeg, c.Recipe.PrintTurnDeg, 0.05);
        const QString report = CalibrationReport(r).join(u'\n');
        EXPECT_TRUE(report.contains(QString::fromUtf8(c.Said))) << report.toStdString();
        // Every such report also says that a shift cannot fix it, whatever the fault.
        EXPECT_TRUE(report.contains(QStringLiteral("Зсувом цього не виправити"))) << report.toStdString();
    }
}

TEST_F(TestSheetScan, WhatIsNotATestSheetScanIsSaidSo)
{
    struct TCase {
        const char *Name;
        QImage Scan;
        double Dpi;
        const char *Said;
    };
    // A blank light-grey image with no marks at all.
    QImage white(2480, 1754, QImage::Format_Grayscale8);
    white.fill(250);
    // The paper lies on a dark background but runs off the image at its
    // left and top: neither the paper's edges nor the image's can be used.
    TTestSheetScan cut;
    cut.Dpi = 200;
    QImage cropped = MakeTestSheetScan(cut);
    // At 200 dpi the sheet is 297 * 200 / 25.4 ≈ 2339 px wide, so margin is the background left of
    // the paper taken as centred. The copy starts 60 px inside the paper's left and top edges,
    // cutting them off.
    const int margin = int((cropped.width() - 297 * 200 / 25.4) / 2);
    cropped = cropped.copy(margin + 60, int((cropped.height() - 210 * 200 / 25.4) / 2) + 60, 2300, 1600);
    // The failures are no marks found, paper edges cut off, a resolution rejected (72 or NaN), and
    // an image too small to measure; each must be named in Error.
    const TCase cases[] = {
        {"an empty page", white, 300, "знайдено 0 з 4"},
        {"the sheet's edges cut off", cropped, 200, "не видно країв аркуша"},
        {"a resolution no scan has", MakeTestSheetScan({}), 72, "72 dpi не підходить"},
        {"a resolution that is not a number", MakeTestSheetScan({}), std::nan(""), "не підходить"},
        {"a null image", QImage(), 300, "замале"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TCalibration r = MeasureTestSheet(c.Scan, c.Dpi);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Acceptable());
        EXPECT_TRUE(r.Error.contains(QString::fromUtf8(c.Said))) << r.Error.toStdString();
        // For a failed measurement the report is the error alone, as one line.
        EXPECT_EQ(CalibrationReport(r), QStringList{r.Error});
    }
}

TEST_F(TestSheetScan, ThroughTheScanReaderInEveryFormatAndAsJson)
{
    TTestSheetScan recipe;
    recipe.ShiftXMm = -1.7;
    recipe.ShiftYMm = 2.4;
    recipe.ScanTurnDeg = 0.5;
    const QImage scan = MakeTestSheetScan(recipe);
    QTemporaryDir dir;
    // The scan, shifted -1.7 and 2.4 mm, is saved in three formats; after reading back, the
    // correction must still be the shift undone, 1.7 and -2.4.
    for (const char *format : {"png", "jpg", "tif"}) {
        SCOPED_TRACE(format);
        const QString file = dir.filePath(QStringLiteral("scan.") + QLatin1String(format));
        ASSERT_TRUE(scan.save(file, format, 85));
        TScanImage read;
        QString error;
        ASSERT_TRUE(ReadScanImage(file, 0, &read, &error)) << error.toStdString();
        ASSERT_EQ(read.FileDpi, 300);
        // Measured at read.Dpi, the resolution the reader hands on, not the file's own FileDpi.
        const TCalibration r = MeasureTestSheet(read.Gray, read.Dpi);
        ASSERT_TRUE(r.Acceptable()) << r.Error.toStdString();
        EXPECT_NEAR(r.XcorrMm, 1.7, 0.1);
        EXPECT_NEAR(r.YcorrMm, -2.4, 0.1);

        // The JSON carries the printer name given, the correction and scale, the Acceptable
        // verdict, the saved flag passed as false, and one entry per mark.
        const QJsonObject json = QJsonDocument::fromJson(CalibrationJson(r, QStringLiteral("Офіс"), false)).object();
        EXPECT_EQ(json.value(QStringLiteral("printer")).toString(), QStringLiteral("Офіс"));
        EXPECT_DOUBLE_EQ(json.value(QStringLiteral("x_mm")).toDouble(), r.XcorrMm);
        EXPECT_DOUBLE_EQ(json.value(QStringLiteral("y_mm")).toDouble(), r.YcorrMm);
        EXPECT_NEAR(json.value(QStringLiteral("scale")).toDouble(), 1, 0.002);
        EXPECT_TRUE(json.value(QStringLiteral("acceptable")).toBool());
        EXPECT_FALSE(json.value(QStringLiteral("saved")).toBool());
        EXPECT_EQ(json.value(QStringLiteral("marks")).toArray().size(), kTestMarkCount);
    }
}

TEST(TestSheetCorrection, AScanCorrectionKeepsTheMeasuresARulerWouldHaveGiven)
{
    // A scan correction is stored as the measures a ruler would have given. X = -1.5 puts XFact1
    // at 50 - (-1.5) = 51.5, and Y = 0.7 puts YFact2 at 120 - 0.7 = 119.3, so recomputing from
    // them gives the same correction back.
    const TPrinterCorrection c = CorrectionWithMeasures(-1.5, 0.7);
    EXPECT_FLOAT_EQ(c.Xcorr, -1.5f);
    EXPECT_FLOAT_EQ(c.Ycorr, 0.7f);
    TPrinterCorrection again = c;
    CalcCorrection(again);
    EXPECT_FLOAT_EQ(again.Xcorr, c.Xcorr);
    EXPECT_FLOAT_EQ(again.Ycorr, c.Ycorr);
    EXPECT_DOUBLE_EQ(c.XFact1, 51.5);
    EXPECT_DOUBLE_EQ(c.YFact2, 119.3);
}

TEST_F(TestSheetScan, FineAndCoarseScansThroughTheScanReaderKeepATenthOfAMillimetre)
{
    // The reader brings a fine scan down to its working resolution: the
    // correction proposed from it is as good as from the scan itself.
    struct TCase {
        const char *Name;
        TTestSheetScan Recipe;
        bool Scaled;
    };
    // Resolutions up to 600 dpi; the 97 % case must still be caught as scaled after the reader has
    // brought the scan down.
    const TCase cases[] = {
        {"600 dpi, 4.6 mm left and 3.8 mm down, turned 0.9°", {600, -4.6, 3.8, 1, 0, 0.9, true, 1.2, 12, 31}, false},
        {"400 dpi, 2.9 mm right, turned -1°", {400, 2.9, -0.4, 1, 0, -1.0, true, 0.9, 10, 32}, false},
        {"200 dpi, 5 mm right and down", {200, 5, 5, 1, 0, 0.5, true, 0.7, 10, 33}, false},
        {"600 dpi printed at 97 %", {600, 1, 1, 0.97, 0, 0.3, true, 1.2, 12, 34}, true},
    };
    QTemporaryDir dir;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // JPEG, as scanners save: decoded by the reader straight to its
        // working resolution.
        const QString file = dir.filePath(QStringLiteral("scan.jpg"));
        ASSERT_TRUE(MakeTestSheetScan(c.Recipe).save(file, "jpg", 90));
        TScanImage read;
        QString error;
        ASSERT_TRUE(ReadScanImage(file, 0, &read, &error)) << error.toStdString();
        // The file keeps its own resolution within half a dot per inch, while the image handed on
        // is at most kScanWorkDpi.
        EXPECT_NEAR(read.FileDpi, c.Recipe.Dpi, 0.5);
        EXPECT_LE(read.Dpi, kScanWorkDpi);
        const TCalibration r = MeasureTestSheet(read.Gray, read.Dpi);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_EQ(r.Scaled, c.Scaled);
        // A scaled page must be found scaled and refused; only the shift of the others is
        // compared.
        EXPECT_EQ(r.Acceptable(), !c.Scaled);
        EXPECT_NEAR(r.Scale, c.Recipe.Scale, 0.002);
        if (!c.Scaled) {
            EXPECT_NEAR(r.XcorrMm, -c.Recipe.ShiftXMm, 0.1);
            EXPECT_NEAR(r.YcorrMm, -c.Recipe.ShiftYMm, 0.1);
        }
    }
}
