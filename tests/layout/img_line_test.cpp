/*
 * Tests a layout line as the preview draws it and the page prints it. Positions in millimetres
 * become preview pixels through the draw state's scale, rounded half to even. A caption sets the
 * picture's height and where the rule sits within it. Hints are built in the current locale's
 * number format. Linked and vertical lines read coordinates from their associates, and printing
 * draws in millimetres through TPagePainter. The fixture sets the Ukrainian locale for the decimal
 * comma in hints and restores the system locale after each test.
 */
#include "layout/img_line.h"
#include "render/page_painter.h"
#include "text/locale_format.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

// 96 pixels per inch at a zoom of 1.5.
TDrawState PreviewScale()
{
    // 96 pixels per inch is 3.7795 pixels per millimetre; times the zoom of 1.5 that gives
    // 5.6692915.
    TDrawState s(96); // zoom 1.5
    EXPECT_FLOAT_EQ(s.ScaleX, 5.6692915f);
    return s;
}

class ImgLineTest : public ::testing::Test {
protected:
    // Hints format millimetres with the current locale, so "35,5" needs a decimal comma.
    void SetUp() override { TLocaleFormat::setCurrent(QLocale(QLocale::Ukrainian, QLocale::Ukraine)); }
    void TearDown() override { TLocaleFormat::setCurrent(QLocale::system()); }
    TDrawState scale = PreviewScale();
};

} // namespace

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        double value;
        int expected;
    };
    // Exact halves go to the even neighbour: 0.5 → 0, 2.5 → 2, -15.5 → -16. 56.69 and 453.54 are
    // 10 mm and 80 mm at this scale.
    const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-16.5, -16}, {-15.5, -16}, {56.69, 57}, {453.54, 454}};
    for (const Case &c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

TEST_F(ImgLineTest, LineWithoutCaptionPlacedFromMillimetres)
{
    TImgLine line(scale, QStringLiteral("SurnameLine"), pTitul, 80, QStringLiteral("Прізвище"), QString());
    line.SetX(10);
    line.SetY(20.5);
    line.ReScale();
    // Left is 10 × 5.6693 = 56.69 → 57; Width is 80 × 5.6693 = 453.54 → 454. The rule's row is
    // 20.5 × 5.6693 = 116.22 → 116, and Top is that row less DeltaY 4, so 112.
    EXPECT_EQ(line.Left(), 57);
    EXPECT_EQ(line.Width(), 454);
    EXPECT_EQ(line.Height(), 8);
    EXPECT_EQ(line.Top(), 112);
    EXPECT_EQ(line.DeltaY(), 4);
    EXPECT_EQ(line.Top() + line.DeltaY(), 116); // the rule's preview row
}

TEST_F(ImgLineTest, CaptionedLineSitsOnItsRuleAtTheZoomedFontHeight)
{
    TImgLine line(scale, QStringLiteral("SurnameLine"), pTitul, 80, QStringLiteral("Прізвище"),
                  QStringLiteral("Прізвище "));
    line.SetX(10);
    line.SetY(20.5);
    line.ReScale();
    // -11 at zoom 1.5 is -16.5, rounded to the even -16.
    EXPECT_EQ(line.PictureFont().pixelSize(), 16);
    const int textHeight = QFontMetrics(line.PictureFont()).height();
    EXPECT_EQ(line.TextHeight(), textHeight);
    // With a caption the rule sits two pixels above the text's bottom. Top moves up so that Top +
    // DeltaY is still row 116.
    EXPECT_EQ(line.DeltaY(), textHeight - 2);
    EXPECT_EQ(line.Height(), textHeight + 2);
    EXPECT_EQ(line.Top() + line.DeltaY(), 116);
}

// A line captioned anew (the parts slider going 3, 2, 3 takes the
// attestation's caption off its line and puts it back) keeps its rule on
// the same preview row, with or without the caption, until the next zoom.
TEST_F(ImgLineTest, CaptionPutOnOrTakenOffKeepsTheRuleWhereItWas)
{
    TImgLine line(scale, QStringLiteral("AttestationInfoFirstLine"), pTitul, 80, QStringLiteral("Інформація"),
                  QStringLiteral("Інформація про атестацію"));
    line.SetX(10);
    line.SetY(20.5);
    line.ReScale();
    const QRect captioned = line.Geometry();
    ASSERT_EQ(line.Top() + line.DeltaY(), 116);
    int changes = 0;
    // Counts Changed signals, through which the on-screen control learns the line was rebuilt.
    QObject::connect(&line, &TImgLine::Changed, [&] { ++changes; });

    line.SetText(QString());
    // Without a caption the height falls back to 8, but Top moves so that the rule stays on row
    // 116.
    EXPECT_EQ(line.Top() + line.DeltaY(), 116);
    EXPECT_EQ(line.Height(), 8);
    EXPECT_GT(changes, 0); // the control follows

    line.SetText(QStringLiteral("Інформація про атестацію"));
    EXPECT_EQ(line.Top() + line.DeltaY(), 116);
    // Putting the caption back restores the exact earlier geometry, not just the rule's row.
    EXPECT_EQ(line.Geometry(), captioned);

    // Another caption of the same kind moves nothing.
    line.SetText(QStringLiteral("Інформація"));
    EXPECT_EQ(line.Geometry(), captioned);
}

TEST_F(ImgLineTest, CreatedHiddenInactiveAtTenMillimetres)
{
    TImgLine line(scale, QStringLiteral("CityLine"), pTitul, 40, QStringLiteral("Місто"), QString());
    // A new line stands at 10 mm on both axes, hidden and inactive, with a grey pen. Its fixed
    // hint is only the bold name before two paragraph tags, since no position has been written
    // yet.
    EXPECT_EQ(line.X(), 10);
    EXPECT_DOUBLE_EQ(line.Y(), 10.0);
    EXPECT_EQ(line.Length(), 40);
    EXPECT_FALSE(line.Visible());
    EXPECT_FALSE(line.Active());
    EXPECT_FALSE(line.IsDragging());
    EXPECT_EQ(line.Name(), QStringLiteral("CityLine"));
    EXPECT_EQ(line.ConstHint(), QStringLiteral("<b>Місто</b><p><p>"));
    EXPECT_EQ(line.PenColor(), kLineGrey);
    EXPECT_EQ(line.Cursor(), Qt::SizeAllCursor);
}

TEST_F(ImgLineTest, VerticalLineSpansBetweenItsAssociates)
{
    TImgLine top(scale, QStringLiteral("LeftFirstLine"), pBack, 80, QString(), QString());
    TImgLine bottom(scale, QStringLiteral("RightLastLine"), pBack, 80, QString(), QString());
    top.SetY(50);
    bottom.SetY(190);
    TVertImgLine vertical(scale, QStringLiteral("Left1VertLine"), pBack, &top, &bottom, 14);
    vertical.SetX(100);
    vertical.ReScale();
    // The vertical starts 14 mm above its top associate (50 − 14 = 36) and ends at its bottom
    // associate's Y.
    EXPECT_DOUBLE_EQ(vertical.Y(), 36.0);
    EXPECT_DOUBLE_EQ(vertical.YBottom(), 190.0);
    // Top is 36 × 5.6693 = 204.09 → 204. Height is (190 − 36) × 5.6693 = 873.07 → 873.
    EXPECT_EQ(vertical.Top(), 204);
    EXPECT_EQ(vertical.Height(), 873);
    EXPECT_EQ(vertical.Width(), 8);
    EXPECT_EQ(vertical.DeltaX(), 4);
    EXPECT_EQ(vertical.Length(), 8);

    // The rule is painted in picture column 4.
    QImage image(vertical.Width(), 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        vertical.PaintPicture(p);
    }
    // Column 4 is DeltaX; the outer columns 0 and 7 stay transparent.
    EXPECT_NE(qAlpha(image.pixel(4, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(7, 10)), 0);

    // RePos follows a moved associate.
    bottom.SetY(150);
    vertical.RePos();
    // After RePos the height follows the new bottom: 114 × 5.6693 = 646.3 → 646.
    EXPECT_EQ(vertical.Height(), RoundHalfEven((150.0 - 36.0) * double(scale.ScaleY)));
}

TEST_F(ImgLineTest, LinesWithoutAssociatesReadZero)
{
    TXLnkImgLine x(scale, QStringLiteral("A"), pTitul, nullptr, 80, QString(), QString());
    TYLnkImgLine y(scale, QStringLiteral("B"), pTitul, nullptr, 80, QString(), QString());
    TVertImgLine v(scale, QStringLiteral("C"), pBack, nullptr, nullptr, 7.5);
    // With a null associate the linked coordinate reads 0.
    EXPECT_EQ(x.X(), 0);
    EXPECT_DOUBLE_EQ(y.Y(), 0.0);
    EXPECT_DOUBLE_EQ(v.Y(), 0.0);
    EXPECT_DOUBLE_EQ(v.YBottom(), 0.0);
}

TEST_F(ImgLineTest, WritingTheSameYKeepsTheHintWritingTheSameXRebuildsIt)
{
    TImgLine line(scale, QStringLiteral("GolovaLine"), pTitul, 30, QStringLiteral("Голова комісії"), QString());
    line.SetX(12);
    line.SetY(35.5);
    // The hint joins the fixed hint with the current position in locale format (35,5 with a comma)
    // and the usage text.
    const QString expected = QStringLiteral(
        "<b>Голова комісії</b><p><p>Зліва <b>12</b> мм;<br>Зверху <b>35,5</b> мм <p><p>Для переміщення "
        "використовуйте <b>мишу</b> або <b>стрілки</b> клавіатури.<p>Для більш точного переміщення "
        "утримуйте <b>Ctrl разом зі стрілками</b>.");
    EXPECT_EQ(line.Hint(), expected);

    line.SetConstHint(QStringLiteral("Інша назва")); // not shown until the next position write
    // Writing the Y it already has leaves the hint as it was, so the new fixed hint does not show.
    // Writing X, even the same 12, rebuilds it.
    line.SetY(35.5);
    EXPECT_EQ(line.Hint(), expected);
    line.SetX(12);
    EXPECT_TRUE(line.Hint().startsWith(QStringLiteral("<b>Інша назва</b><p><p>Зліва <b>12</b>")));
}

TEST_F(ImgLineTest, HintsNameOnlyTheCoordinateOfTheirOwn)
{
    TImgLine assoc(scale, QStringLiteral("GosFirstLine"), pTitul, 80, QString(), QString());
    TXLnkImgLine x(scale, QStringLiteral("GosLastLine"), pTitul, &assoc, 80, QStringLiteral("Останній"), QString());
    TYLnkImgLine y(scale, QStringLiteral("MonthLine"), pTitul, &assoc, 14, QStringLiteral("Дата"), QString());
    TVertImgLine v(scale, QStringLiteral("GosVertLine"), pTitul, &assoc, &x, 10);
    x.SetY(7.5);
    y.SetX(33);
    v.SetX(70);
    // An X-linked line owns only its Y, so its hint names only "Зверху". The value is padded with
    // a space below 10 (" 7,5").
    EXPECT_TRUE(x.Hint().startsWith(QStringLiteral("<b>Останній</b><p><p>Зверху <b> 7,5</b> мм <p><p>")))
        << x.Hint().toStdString();
    EXPECT_FALSE(x.Hint().contains(QStringLiteral("Зліва")));
    // Y-linked and vertical lines own only X, so their hints name only "Зліва". Their cursors
    // allow horizontal drags, while the X-linked line's allows vertical ones.
    EXPECT_TRUE(y.Hint().startsWith(QStringLiteral("<b>Дата</b><p><p>Зліва <b>33</b> мм <p><p>")));
    EXPECT_FALSE(y.Hint().contains(QStringLiteral("Зверху")));
    EXPECT_TRUE(v.Hint().contains(QStringLiteral("Зліва <b>70</b> мм <p><p>")));
    EXPECT_FALSE(v.Hint().contains(QStringLiteral("Зверху")));
    EXPECT_EQ(x.Cursor(), Qt::SizeVerCursor);
    EXPECT_EQ(y.Cursor(), Qt::SizeHorCursor);
    EXPECT_EQ(v.Cursor(), Qt::SizeHorCursor);
}

TEST_F(ImgLineTest, LinkedLineReportsItsAssociateBeforeItsPictureMoves)
{
    TImgLine assoc(scale, QStringLiteral("SurnameLine"), pTitul, 80, QString(), QString());
    TXLnkImgLine lower(scale, QStringLiteral("LowerRightLine"), pTitul, &assoc, 80, QString(), QString());
    TYLnkImgLine number(scale, QStringLiteral("NumberLine"), pTitul, &assoc, 19, QString(), QString());
    assoc.SetX(190);
    assoc.SetY(44.5);
    // X() reads through the associate at once, while StoredX keeps the picture's own 10 until it
    // is repositioned. LinePos takes the associate's X and the line's own Y.
    EXPECT_EQ(lower.X(), 190);
    EXPECT_EQ(lower.StoredX(), 10); // the picture has not moved yet
    EXPECT_DOUBLE_EQ(number.Y(), 44.5);
    EXPECT_DOUBLE_EQ(number.StoredY(), 10.0);
    EXPECT_EQ(LinePos(lower), (TLinePos{190, 80, 10.0}));
}

TEST_F(ImgLineTest, WritingYMovesThePictureByTheFixedFourPixels)
{
    TImgLine line(scale, QStringLiteral("QualLastLine"), pTitul, 80, QString(), QStringLiteral("Підпис"));
    line.SetY(30);
    // Before ReScale, SetY assumes a DeltaY of 4: 30 × 5.6693 = 170.08 → 170, so Top is 166.
    EXPECT_EQ(line.Top(), RoundHalfEven(30 * double(scale.ScaleY)) - 4);
    line.ReScale(); // the caption places it exactly
    EXPECT_EQ(line.Top(), RoundHalfEven(30 * double(scale.ScaleY)) - line.DeltaY());
}

TEST_F(ImgLineTest, ActiveLineIsBlackWithFocusFrameExceptWhilePrintingWithBlank)
{
    TImgLine line(scale, QStringLiteral("DayLine"), pTitul, 6, QString(), QString());
    int changes = 0;
    QObject::connect(&line, &TImgLine::Changed, [&] { ++changes; });
    line.SetActive(true);
    EXPECT_EQ(line.PenColor(), kLineBlack);
    EXPECT_TRUE(line.ShowsFocusRect());
    // Only a change of state emits Changed; a second SetActive(true) repaints nothing.
    EXPECT_EQ(changes, 1);
    line.SetActive(true); // no change, no repaint
    EXPECT_EQ(changes, 1);
    line.SetActive(false);
    EXPECT_EQ(line.PenColor(), kLineGrey);
    EXPECT_FALSE(line.ShowsFocusRect());

    scale.PrintingWithBlank = true;
    line.SetActive(true);
    EXPECT_EQ(line.PenColor(), kLineBlack);
    // While printing with the blank the active line is still black, but no focus frame is drawn.
    EXPECT_FALSE(line.ShowsFocusRect());
}

namespace {
// A page of 100 x 50 mm at 4 pixels per millimetre, painted in millimetres.
// A preview of 4 pixels per millimetre.
struct MmPage {
    // 400 x 200 pixels is 100 x 50 mm at 4 pixels per millimetre, which is also the 4000 dots per
    // metre set below.
    QImage image{400, 200, QImage::Format_ARGB32};
    TDrawState state;
    MmPage()
    {
        state.ScaleFromSize(1, 4);
        image.fill(Qt::white);
        image.setDotsPerMeterX(4000);
        image.setDotsPerMeterY(4000);
    }
    // Counts pixels darker than mid grey in the rectangle, both edges included.
    int DarkPixels(const QRect &r) const
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F(ImgLineTest, PrintDrawsOnlyTheRuleAndKeepsThePainterFont)
{
    TImgLine line(scale, QStringLiteral("DirectorLine"), pTitul, 30, QString(), QString());
    line.SetX(10);
    line.SetY(20);
    MmPage page;
    QFont before(QStringLiteral("Liberation Serif"));
    before.setPointSize(13);
    before.setBold(true);
    before.setItalic(true);
    {
        QPainter p(&page.image);
        p.setPen(QPen(Qt::black, 1));
        TPagePainter pp(p, page.state);
        p.setFont(before);
        line.Print(pp);
        // Print may change the font for a caption, but it must hand the painter back with the font
        // it had.
        EXPECT_EQ(p.font(), before);
    }
    // The 30 mm rule from 10 mm at 20 mm covers pixels 40 to 160 on row 80. The box checked lies
    // inside it.
    EXPECT_GT(page.DarkPixels(QRect(44, 79, 112, 2)), 100); // the rule from 10 to 40 mm at 20 mm
    EXPECT_EQ(page.DarkPixels(QRect(0, 0, 400, 76)), 0);    // nothing above it
    EXPECT_EQ(page.DarkPixels(QRect(0, 84, 400, 116)), 0);  // nothing below it
}

TEST_F(ImgLineTest, PrintWritesTheCaptionHalfAMillimetreBelowTheRule)
{
    TImgLine line(scale, QStringLiteral("CityLine"), pTitul, 40, QString(), QStringLiteral("м. Київ"));
    line.SetX(10);
    line.SetY(20);
    MmPage page;
    {
        QPainter p(&page.image);
        p.setPen(QPen(Qt::black, 1));
        TPagePainter pp(p, page.state);
        line.Print(pp);
    }
    // Caption cell bottom at 20.5 mm = row 82; its glyphs stand above the rule.
    EXPECT_GT(page.DarkPixels(QRect(40, 50, 120, 28)), 20);
    EXPECT_EQ(page.DarkPixels(QRect(0, 84, 400, 116)), 0);
}

TEST_F(ImgLineTest, VerticalLinePrintsFromItsTopToItsBottom)
{
    TImgLine top(scale, QStringLiteral("T"), pBack, 80, QString(), QString());
    TImgLine bottom(scale, QStringLiteral("B"), pBack, 80, QString(), QString());
    top.SetY(20);
    bottom.SetY(40);
    TVertImgLine v(scale, QStringLiteral("V"), pBack, &top, &bottom, 5);
    v.SetX(50);
    MmPage page;
    {
        QPainter p(&page.image);
        p.setPen(QPen(Qt::black, 1));
        TPagePainter pp(p, page.state);
        v.Print(pp);
    }
    // The vertical starts 5 mm above its top (20 − 5 = 15 mm, row 60), ends at 40 mm (row 160) and
    // stands in column 200.
    EXPECT_GT(page.DarkPixels(QRect(199, 62, 3, 96)), 80); // 15 .. 40 mm at x 50 mm
    EXPECT_EQ(page.DarkPixels(QRect(0, 0, 400, 56)), 0);
    EXPECT_EQ(page.DarkPixels(QRect(0, 164, 400, 36)), 0);
}
