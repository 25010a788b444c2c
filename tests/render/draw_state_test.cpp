/*
 * Checks TDrawState's mapping from millimetres to screen and printer pixels, its half-to-even
 * rounding, and the default print fonts. On screen one millimetre is Zoom × dpi / 25.4 pixels. On
 * the printer, positions are measured from the paper edge less the unprintable margin. The
 * Xcorr/Ycorr shift applies only when DrawTarget is Printer. Each test builds its own state at 96
 * dpi, which starts at zoom 1.5, and calls ScaleFromZoom after setting Zoom by hand so that ScaleX
 * and ScaleY follow it.
 */
#include "render/draw_state.h"
#include "render/print_fonts.h"

#include <gtest/gtest.h>

using namespace blanker;

// Ties go to the even integer for both signs, and other values go to the nearest. Values beyond
// the int range clamp to INT_MAX and INT_MIN.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    const struct {
        double value;
        int expected;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {84.5, 84}, {85.5, 86}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {56.6929, 57}, {56.49, 56}, {1031.1, 1031}, {0.0, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

TEST(DrawState, ScreenScaleAt96DpiAndZoomOneAndAHalf)
{
    // At zoom 1.5 and 96 dpi one millimetre is 1.5 × 96 / 25.4 ≈ 5.669 pixels on both axes.
    TDrawState s(96);
    EXPECT_FLOAT_EQ(s.Zoom, 1.5f);
    EXPECT_EQ(s.ScaleX, 5.6692915f);
    EXPECT_EQ(s.ScaleY, s.ScaleX);
    EXPECT_EQ(s.ScreenX(10), 57); // 56.69
    // With the default screen target, PxX gives the same pixel as ScreenX.
    EXPECT_EQ(s.PxX(10), 57);
    EXPECT_EQ(s.PxY(20.5), 116); // 116.22
}

TEST(DrawState, TruePageSizeAtZoomOne)
{
    TDrawState s(96);
    s.Zoom = 1.0f;
    // Zoom was set by hand, so the scales are recomputed from it: 96 / 25.4 ≈ 3.7795 pixels per
    // millimetre.
    s.ScaleFromZoom();
    EXPECT_NEAR(297 * double(s.ScaleX), 1122.52, 0.005);
    EXPECT_NEAR(209 * double(s.ScaleY), 789.92, 0.005);
    // At true size the 297 × 209 mm page rounds to 1123 × 790 pixels.
    EXPECT_EQ(s.ScreenX(297), 1123);
    EXPECT_EQ(s.ScreenY(209), 790);
}

TEST(DrawState, ScaleFromSizeSetsScaleAndZoom)
{
    TDrawState s(96);
    // 418 pixels over 209 mm is 2 pixels per millimetre. The zoom returned is that scale × 25.4 /
    // 96 ≈ 0.529.
    EXPECT_FLOAT_EQ(s.ScaleFromSize(209, 418), float(2.0 * 25.4 / 96));
    EXPECT_EQ(s.ScaleX, 2.0f);
    EXPECT_EQ(s.ScaleY, 2.0f);
    // Zoom and scale agree again after the zoom is applied back.
    s.ScaleFromZoom();
    EXPECT_NEAR(s.ScaleX, 2.0f, 1e-5);
    // Nothing to compute from an empty panel: the scale stays.
    const float zoom = s.Zoom;
    // A zero in either argument returns the current zoom and leaves the scales unchanged.
    EXPECT_EQ(s.ScaleFromSize(209, 0), zoom);
    EXPECT_EQ(s.ScaleFromSize(0, 500), zoom);
    EXPECT_NEAR(s.ScaleX, 2.0f, 1e-5);
}

TEST(DrawState, CentredTextOnAHalfPixelGoesToTheEvenPixel)
{
    TDrawState s(96);
    s.ScaleFromSize(209, 418); // 2 pixels per millimetre
    // c = 43 mm is pixel 86; text widths 3 and 1 put the left edge on 84.5 and 85.5.
    EXPECT_EQ(s.CenteredLeft(43, 3), 84);
    EXPECT_EQ(s.CenteredLeft(43, 1), 86);
    // Width 4 puts the left edge exactly on 84, so there is no tie to break.
    EXPECT_EQ(s.CenteredLeft(43, 4), 84);
}

TEST(DrawState, PrinterMappingFromThePaperEdge)
{
    TDrawState s(96);
    s.DrawTarget = TDrawTarget::Printer;
    // 600 × 600 dpi, with a quarter-inch unprintable margin on each axis.
    s.SetPrinter(600, 600, 0.25, 0.25);
    EXPECT_EQ(s.MmToPrinterX(50), 1031); // (50 / 25.4 - 0.25) x 600 = 1031.1
    EXPECT_EQ(s.PxX(50), 1031);
    EXPECT_EQ(s.PxY(50), 1031);
    EXPECT_EQ(s.MmToPrinterX(0), -150); // the paper edge lies outside the printable area
    // Printer centring rounds half the text width on its own.
    EXPECT_EQ(s.CenteredLeft(50, 5), 1031 - 2);
    // Half of 5 is 2.5 → 2 and half of 7 is 3.5 → 4, both rounded half to even and taken from the
    // already rounded centre 1031.
    EXPECT_EQ(s.CenteredLeft(50, 7), 1031 - 4);
    // 1417 / 600 × 25.4 = 59.99 mm with no margin added back, and WidthToMm converts the same
    // width the same way.
    EXPECT_EQ(s.PrinterToMm(1417), 60); // 59.99
    EXPECT_EQ(s.WidthToMm(1417), 60);
}

TEST(DrawState, PrinterCorrectionMovesPrintAndLeavesPreview)
{
    TDrawState s(96);
    // SetPrinter alone leaves the screen target in place, so the screen pixels are taken before
    // switching.
    s.SetPrinter(600, 600, 0.25, 0.25);
    s.Xcorr = -1.5f;
    s.Ycorr = 2.0f;
    const int screenX = s.PxX(50);
    const int screenY = s.PxY(50);
    EXPECT_EQ(screenX, s.ScreenX(50));
    EXPECT_EQ(screenY, s.ScreenY(50));

    s.DrawTarget = TDrawTarget::Printer;
    EXPECT_EQ(s.PxX(50), 996);  // (48.5 / 25.4 - 0.25) x 600 = 995.67
    EXPECT_EQ(s.PxY(50), 1078); // (52 / 25.4 - 0.25) x 600 = 1078.3
    EXPECT_EQ(s.PxX(50) - s.MmToPrinterX(50), -35); // 1.5 mm at 600 dpi

    // Back on the screen target, the same state ignores the correction.
    s.DrawTarget = TDrawTarget::Screen;
    EXPECT_EQ(s.PxX(50), screenX);
    EXPECT_EQ(s.PxY(50), screenY);
}

TEST(DrawState, ScreenWidthsInWholeMillimetres)
{
    TDrawState s(96);
    s.ScaleFromSize(209, 418);
    // At 2 pixels per millimetre, widths convert with half-to-even rounding.
    EXPECT_EQ(s.WidthToMm(101), 50); // 50.5 -> 50
    EXPECT_EQ(s.WidthToMm(103), 52); // 51.5 -> 52
    EXPECT_EQ(s.WidthToMm(0), 0);
}

TEST(DrawState, ScreenFontPixelHeightFollowsZoom)
{
    const struct {
        int points;
        float zoom;
        int pixels;
    } cases[] = {
        {11, 1.0f, 15}, // 14.67 at 96 dpi
        {11, 1.5f, 22}, // 22.5 -> 22
        {11, 2.5f, 38}, // 37.5 -> 38
        {12, 1.5f, 24},
        {8, 1.5f, 16},  // 11 x 1.5 = 16.5 -> 16
        {9, 2.0f, 24},
    };
    // Pixels are points × 96 / 72 rounded to whole pixels first, then multiplied by the zoom and
    // rounded half to even. For example, 11 pt is 15 px, and 15 × 1.5 = 22.5 gives 22.
    for (const auto &c : cases) {
        TDrawState s(96);
        s.Zoom = c.zoom;
        s.ScaleFromZoom();
        EXPECT_EQ(s.ScreenFontPixels(c.points), c.pixels) << c.points << " pt at zoom " << c.zoom;
    }
}

TEST(PrintFonts, DefaultsAndLineHeight)
{
    const TDtkFont base;
    EXPECT_EQ(base.Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(base.Size, 11);
    EXPECT_TRUE(base.Italic);
    EXPECT_TRUE(base.Bold);
    EXPECT_EQ(base.Color, QColor(Qt::black));
    // Line height scales with the point size: 12 pt gives 4.908 mm, which is 12/11 of the 4.499 mm
    // for 11 pt.
    EXPECT_NEAR(base.dYmm(), 4.499, 1e-9);
    EXPECT_NEAR(TFontFIO().dYmm(), 4.908, 1e-9);
    EXPECT_EQ(TFontFIO().Size, 12);
    // Each of the four fonts other than TFontFIO compares equal to a default TDtkFont.
    for (const TDtkFont &f : {TDtkFont(TFontSeriaNumb()), TDtkFont(TFontSchool()), TDtkFont(TFontSubjMark()),
                              TDtkFont(TFontOthers())})
        EXPECT_EQ(f, base);
}
