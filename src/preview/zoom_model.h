#pragma once
// The preview's zoom: the track bar position in percent (40..200), the fit
// zoom for the preview's size, and the panel size the scale gives. The
// widgets show this model; every zoom command acts through the position.

#include "render/draw_state.h"

#include <QSize>
#include <QString>

namespace blanker {

class TZoomModel {
public:
    static constexpr int MinPercent = 40;
    static constexpr int MaxPercent = 200;
    static constexpr int StepPercent = 10;
    static constexpr int PageWidthMm = 297;
    static constexpr int PageHeightMm = 209;

    explicit TZoomModel(TDrawState &draw);

    // The track bar position. Setting a new one (clamped to 40..200) makes the
    // zoom that whole percent and rescales; true when the position changed.
    int Position() const { return FPosition; }
    bool SetPosition(int percent);

    // Sizes the page to fit a scroll box of the given client size with the
    // panel at (left, top), derives the zoom from the panel height, applies
    // it and returns the zoom in force afterwards.
    float CalcFitZoom(int clientWidth, int clientHeight, int panelLeft = 2, int panelTop = 2);
    // Start-up: CalcFitZoom, and the fit zoom in percent is remembered.
    void InitFitZoom(int clientWidth, int clientHeight);
    int FitZoomPercent() const { return FFitZoomPercent; }
    // Until the user chooses a zoom the page follows the window, fitted
    // anew whenever the preview's size changes; "За розміром сторінки"
    // brings that back.
    bool FollowsWindow() const { return FFollowsWindow; }
    void SetFollowsWindow(bool follows) { FFollowsWindow = follows; }
    bool FitEnabled() const { return FPosition != FFitZoomPercent; }

    void ZoomIn() { SetPosition(FPosition + StepPercent); }
    void ZoomOut() { SetPosition(FPosition - StepPercent); }
    void ZoomTo100() { SetPosition(100); }
    void ZoomToFit() { SetPosition(FFitZoomPercent); }
    // Ctrl + wheel: one step in the direction of the wheel.
    void Wheel(int delta) { SetPosition(FPosition + (delta > 0 ? StepPercent : delta < 0 ? -StepPercent : 0)); }

    // The page in preview pixels at the current scale.
    QSize PanelSize() const;
    // The zoom as the status bar shows it: "100 %".
    QString ZoomText() const;

private:
    // The zoom to the track bar: a position that differs triggers the change.
    void ApplyZoom();

    TDrawState &FDraw;
    int FPosition = 100;
    int FFitZoomPercent = 0;
    bool FFollowsWindow = true;
};

} // namespace blanker
