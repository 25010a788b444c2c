/*
 * Checks the printer correction. CalcCorrection takes the measured places of marks 1 and 2,
 * nominally 50 and 120 mm on each axis, and gives the mean of nominal minus measured.
 * ZeroCorrection puts the measures back on the nominal places, and XcorrCaption and YcorrCaption
 * format the result. The panel tests build TAdaptToPrinterPanel over a TPrintOptions whose
 * Corrections are keyed by printer name and select printer P with SetPrinter. They then drive the
 * spin boxes and buttons and read back both the labels and what was stored for P.
 */
#include "print/printer_adaptation.h"
#include "print/ui/adapt_to_printer_panel.h"
#include "text/locale_format.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

// Captions depend on the current locale, so tests on this fixture run in Ukrainian, where the
// decimal separator is a comma. TearDown restores the system locale so later tests see their usual
// format.
class UkrainianLocale : public ::testing::Test {
protected:
    void SetUp() override { TLocaleFormat::setCurrent(QLocale(QLocale::Ukrainian, QLocale::Ukraine)); }
    void TearDown() override { TLocaleFormat::setCurrent(QLocale::system()); }
};

struct TMeasured {
    double x1, x2, y1, y2;
    float xcorr, ycorr;
};

} // namespace

TEST(PrinterCorrection, MeanOfTheDifferencesFromTheNominalPlaces)
{
    // Each expected value is the mean of nominal minus measured; for the third row, X = ((50 - 51)
    // + (120 - 121.4)) / 2 = -1.2 and Y = ((50 - 48.5) + (120 - 118.5)) / 2 = 1.5.
    const TMeasured cases[] = {
        {50, 120, 50, 120, 0.0f, 0.0f},
        {52, 122, 50, 120, -2.0f, 0.0f},   // everything moves 2 mm to the left
        {51, 121.4, 48.5, 118.5, -1.2f, 1.5f},
        {49.3, 119.9, 51.1, 121.7, 0.4f, -1.4f},
    };
    for (const TMeasured &c : cases) {
        const TCorrection got = CalcCorrection(c.x1, c.x2, c.y1, c.y2);
        EXPECT_FLOAT_EQ(got.Xcorr, c.xcorr) << c.x1 << " " << c.x2;
        EXPECT_FLOAT_EQ(got.Ycorr, c.ycorr) << c.y1 << " " << c.y2;
    }
}

TEST(PrinterCorrection, ReplacesTheOldCorrectionAndResetGivesZero)
{
    TPrinterCorrection o;
    o.Xcorr = 3;
    o.Ycorr = -4;
    o.XFact1 = 52;
    o.XFact2 = 122;
    o.YFact1 = 49;
    o.YFact2 = 119;
    // Only the measures count: (50 - 52 + 120 - 122) / 2 = -2 and (50 - 49 + 120 - 119) / 2 = 1,
    // so the 3 and -4 held before are replaced, not added to.
    CalcCorrection(o);
    EXPECT_FLOAT_EQ(o.Xcorr, -2.0f); // not 3 - 2
    EXPECT_FLOAT_EQ(o.Ycorr, 1.0f);
    ZeroCorrection(o);
    EXPECT_EQ(o.XFact1, 50);
    EXPECT_EQ(o.XFact2, 120);
    EXPECT_EQ(o.YFact1, 50);
    EXPECT_EQ(o.YFact2, 120);
    EXPECT_EQ(o.Xcorr, 0.0f);
    EXPECT_EQ(o.Ycorr, 0.0f);
}

TEST_F(UkrainianLocale, CaptionsShowOneDecimalInFourCharacters)
{
    // The number takes four characters after the label's space, so zero gets a leading space;
    // -12,5 needs five and is shown whole.
    EXPECT_EQ(XcorrCaption(0), QStringLiteral("Корекція по горизонталі:  0,0 мм"));
    EXPECT_EQ(YcorrCaption(0), QStringLiteral("Корекція по вертикалі:  0,0 мм"));
    EXPECT_EQ(XcorrCaption(-1.2f), QStringLiteral("Корекція по горизонталі: -1,2 мм"));
    EXPECT_EQ(YcorrCaption(12.3f), QStringLiteral("Корекція по вертикалі: 12,3 мм"));
    EXPECT_EQ(XcorrCaption(-12.5f), QStringLiteral("Корекція по горизонталі: -12,5 мм"));
}

TEST_F(UkrainianLocale, PanelComputesFromItsEditsAndResets)
{
    TPrintOptions options;
    // A 1.5 mm X correction is stored with the measures that would give it, hence edXFact2 = 120 -
    // 1.5 = 118.5 below.
    options.Corrections.insert(QStringLiteral("P"), CorrectionWithMeasures(1.5, 0));
    TAdaptToPrinterPanel panel(options, nullptr);
    panel.SetPrinter(QStringLiteral("P"));
    // Never smaller than the classic panel; larger where its texts need it.
    EXPECT_GE(panel.width(), 457);
    EXPECT_GE(panel.height(), 241);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.lblXcorr->text(), QStringLiteral("Корекція по горизонталі:  1,5 мм"));
    EXPECT_TRUE(panel.lblXcorr->font().bold());
    EXPECT_EQ(panel.btnTestPrint->text(), QStringLiteral("Роздрукувати\nтестову розмітку"));
    EXPECT_EQ(panel.btnCalcCorrection->text(), QStringLiteral("Розрахувати\nкорекцію"));
    EXPECT_EQ(panel.btnZeroCorrection->text(), QStringLiteral("Скинути корекцію"));
    EXPECT_EQ(panel.btnCloseBar->toolTip(), QStringLiteral("Закрити"));
    EXPECT_EQ(panel.edXFact1->decimals(), 1);
    EXPECT_DOUBLE_EQ(panel.edXFact1->singleStep(), 0.1);
    EXPECT_DOUBLE_EQ(panel.edXFact2->value(), 118.5); // what gave the printer's correction

    // These give X = ((50 - 51) + (120 - 121.4)) / 2 = -1.2 and Y = ((50 - 49) + (120 - 119)) / 2
    // = 1.0 once the correction is computed.
    panel.edXFact1->setValue(51);
    panel.edXFact2->setValue(121.4);
    panel.edYFact1->setValue(49);
    panel.edYFact2->setValue(119);
    // Nothing is set until the correction is computed, then the printer's own.
    EXPECT_DOUBLE_EQ(options.Corrections.value(QStringLiteral("P")).XFact2, 118.5);
    panel.btnCalcCorrection->click();
    const TPrinterCorrection &o = options.Corrections[QStringLiteral("P")];
    EXPECT_DOUBLE_EQ(o.XFact2, 121.4);
    EXPECT_FLOAT_EQ(o.Xcorr, -1.2f);
    EXPECT_FLOAT_EQ(o.Ycorr, 1.0f);
    // Computing for P touches no other printer: a name with no entry gets the default, zero
    // correction.
    EXPECT_EQ(options.CorrectionFor(QStringLiteral("Q")), TCorrection());
    EXPECT_EQ(panel.lblXcorr->text(), QStringLiteral("Корекція по горизонталі: -1,2 мм"));
    EXPECT_EQ(panel.lblYcorr->text(), QStringLiteral("Корекція по вертикалі:  1,0 мм"));

    panel.btnZeroCorrection->click();
    EXPECT_DOUBLE_EQ(panel.edXFact1->value(), 50);
    EXPECT_DOUBLE_EQ(panel.edXFact2->value(), 120);
    EXPECT_DOUBLE_EQ(panel.edYFact1->value(), 50);
    EXPECT_DOUBLE_EQ(panel.edYFact2->value(), 120);
    EXPECT_FALSE(options.HasCorrection(QStringLiteral("P"))); // prints with none
    EXPECT_EQ(panel.lblXcorr->text(), QStringLiteral("Корекція по горизонталі:  0,0 мм"));
    EXPECT_EQ(panel.lblYcorr->text(), QStringLiteral("Корекція по вертикалі:  0,0 мм"));
}

TEST(PrinterCorrectionPanel, ShowsTheMeasuredValuesItIsGiven)
{
    TPrintOptions options;
    TPrinterCorrection &o = options.Corrections[QStringLiteral("P")];
    o.XFact1 = 48.7;
    o.YFact1 = 51.2;
    o.XFact2 = 118.9;
    o.YFact2 = 121.3;
    TAdaptToPrinterPanel panel(options, nullptr);
    panel.SetPrinter(QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(panel.edXFact1->value(), 48.7);
    EXPECT_DOUBLE_EQ(panel.edYFact1->value(), 51.2);
    EXPECT_DOUBLE_EQ(panel.edXFact2->value(), 118.9);
    EXPECT_DOUBLE_EQ(panel.edYFact2->value(), 121.3);
    EXPECT_DOUBLE_EQ(o.XFact2, 118.9); // loading did not overwrite the others
}
