#include "preview/zoom_model.h"

#include <gtest/gtest.h>

using namespace blanker;

TEST(ZoomModel, HundredPercentAndClamps)
{
    TDrawState draw(96);
    TZoomModel zoom(draw);
    EXPECT_FALSE(zoom.SetPosition(100)); // already there
    zoom.SetPosition(150);
    zoom.ZoomTo100();
    EXPECT_EQ(zoom.PanelSize(), QSize(1123, 790));
    EXPECT_EQ(zoom.ZoomText(), QStringLiteral("100\u00A0%"));

    zoom.SetPosition(200);
    zoom.ZoomIn();
    EXPECT_EQ(zoom.Position(), 200);
    EXPECT_FLOAT_EQ(draw.Zoom, 2.0f);
    zoom.SetPosition(40);
    zoom.ZoomOut();
    EXPECT_EQ(zoom.Position(), 40);
    zoom.Wheel(120);
    EXPECT_EQ(zoom.Position(), 50);
    zoom.Wheel(-240);
    EXPECT_EQ(zoom.Position(), 40);
}

TEST(ZoomModel, FitZoomRules)
{
    struct Case {
        int w, h;
        int fitPercent;
    };
    // 96 dpi. A box exactly 297:209 uses the height rule: 836 - 4 - 10 = 822
    // pixels high, 822 / 209 px per mm = zoom 1.0407 -> 104 %.
    // A tall box uses the width rule; tiny and huge boxes clamp to 40 and 200.
    const Case cases[] = {{1188, 836, 104}, {700, 1000, 61}, {200, 150, 40}, {5000, 4000, 200}};
    for (const Case &c : cases) {
        TDrawState draw(96);
        TZoomModel zoom(draw);
        zoom.InitFitZoom(c.w, c.h);
        EXPECT_EQ(zoom.FitZoomPercent(), c.fitPercent) << c.w << "x" << c.h;
        EXPECT_EQ(zoom.Position(), c.fitPercent);
        EXPECT_FALSE(zoom.FitEnabled());
        zoom.ZoomIn();
        EXPECT_EQ(zoom.FitEnabled(), zoom.Position() != c.fitPercent);
        zoom.ZoomToFit();
        EXPECT_FALSE(zoom.FitEnabled());
        // After the first track bar change the zoom is a whole percent.
        EXPECT_FLOAT_EQ(draw.Zoom * 100, float(zoom.Position()));
    }
}
