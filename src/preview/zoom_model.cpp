/*
 * Keeps the track bar's percent and the draw state's zoom and scale in step. SetPosition clamps a
 * percent, stores it, writes Zoom and then asks the draw state to rescale. CalcFitZoom goes the
 * other way: it sets the scale from a panel height and feeds the resulting zoom back through
 * SetPosition.
 */
#include "preview/zoom_model.h"

#include <algorithm>

namespace blanker {

TZoomModel::TZoomModel(TDrawState &draw)
    : FDraw(draw)
{
}

bool TZoomModel::SetPosition(int percent)
{
    percent = std::clamp(percent, MinPercent, MaxPercent);
    // An unchanged position returns false and leaves the draw state untouched.
    if (percent == FPosition)
        return false;
    FPosition = percent;
    FDraw.Zoom = float(percent) / 100.0f;
    FDraw.ScaleFromZoom();
    return true;
}

void TZoomModel::ApplyZoom()
{
    // When the rounded percent equals the current position, SetPosition returns early and Zoom
    // keeps the unrounded value ScaleFromSize left.
    SetPosition(RoundHalfEven(double(FDraw.Zoom) * 100.0));
}

float TZoomModel::CalcFitZoom(int clientWidth, int clientHeight, int panelLeft, int panelTop)
{
    const float r = float(clientWidth) / float(clientHeight);
    const float page = float(PageWidthMm) / float(PageHeightMm);
    int panelHeight = 0;
    // The page ratio is 297/209 ≈ 1.42. A 1000×600 client (ratio ≈ 1.67) takes this branch, giving
    // a panel height of 600 − 4 − 10 = 586.
    if (!(r < page)) {
        // The height limits (also when the ratio is not a number).
        panelHeight = clientHeight - 2 * panelTop - 10;
    } else {
        const int panelWidth = clientWidth - 2 * panelLeft - 10;
        // An 800×700 client (ratio ≈ 1.14) gives panelWidth 786, and a height of about 553.1,
        // rounded to a whole pixel.
        panelHeight = RoundHalfEven(double(panelWidth) / (double(PageWidthMm) / PageHeightMm));
    }
    FDraw.ScaleFromSize(PageHeightMm, panelHeight);
    ApplyZoom();
    return FDraw.Zoom;
}

void TZoomModel::InitFitZoom(int clientWidth, int clientHeight)
{
    // The remembered value is the zoom actually in force after clamping, not the raw fit.
    FFitZoomPercent = RoundHalfEven(double(CalcFitZoom(clientWidth, clientHeight)) * 100.0);
}

QSize TZoomModel::PanelSize() const
{
    return QSize(RoundHalfEven(PageWidthMm * double(FDraw.ScaleX)), RoundHalfEven(PageHeightMm * double(FDraw.ScaleY)));
}

QString TZoomModel::ZoomText() const
{
    return QStringLiteral("%1\u00A0%").arg(RoundHalfEven(double(FDraw.Zoom) * 100.0));
}

} // namespace blanker
