#pragma once
// The window's preview: the page in its scroll box with the grey blank, the
// data and the layout lines of the shown spread; the zoom (its commands, the
// slider in the status bar, Ctrl + wheel, the fit that follows the window);
// the spread shown; the "Вигляд" tab; the field framed by the group check.

#include "preview/zoom_model.h"
#include "window/window_services.h"

#include <QRectF>

class QLabel;
class QPainter;
class QMenu;
class QScrollArea;
class QSlider;
class QTimer;

namespace blanker {

class TPreviewPanel;
class TRibbonPage;

class TPreview : public TWindowPart {
    Q_OBJECT
public:
    explicit TPreview(TWindowServices &services);

    TPreviewPanel *panel() const { return FPreview; }
    QScrollArea *scrollBox() const { return sScrollBox; }
    TZoomModel &zoom() { return FZoom; }

    // The "Вигляд" tab; the Z styles' menu comes from the fonts.
    TRibbonPage *createViewPage(QMenu *zViewMenu);
    // The zoom's text and controls for the status bar.
    QLabel *zoomLabel() const { return FZoomLabel; }
    QWidget *createZoomControls(QWidget *parent);
    void fillZoomMenu(QMenu *menu);
    // The page's own menus, once every command in them exists.
    void createPopupMenus();

    // The deferred start: the lines on the page, the fit zoom, the title spread.
    void Start();
    // Redraw the data of the shown spread, the grey blank alone (live while a
    // line is dragged), or the whole page.
    void DrawData();
    void RedrawBlank();
    void RedrawPreview();
    void ShowPage(TPart page);
    void ApplyZoom();
    void ShowPageLines(bool visible);
    // The page fitted to the preview's size, when it follows the window (or
    // `always`, for "За розміром сторінки"); `FitIfPending` does a fit that
    // is waiting for the size to settle at once.
    void FitToWindow(bool always);
    void FitIfPending();
    // Warnings of the last data drawing (subjects left off the sheet).
    const QStringList &drawWarnings() const { return FDrawWarnings; }
    // The field framed on the preview until another graduate or spread is
    // shown, scrolled into sight; `framedArea` is the one framed now.
    void FrameField(TPart spread, const QRectF &area);
    QRectF framedArea() const;
    // The part of the page the user sees, in screen pixels.
    QRect VisiblePageOnScreen() const;
    void IdleUpdate();
    // Drawn over the grey blank, under the data (a scan of the blank).
    std::function<void(QPainter &)> OverBlank;

Q_SIGNALS:
    // The data was drawn again; `sameSpread` when the graduate and spread
    // are the ones drawn before (something they show has changed).
    void dataDrawn(bool sameSpread);
    // The whole page was drawn again.
    void pageRedrawn();
    void drawWarningsChanged(const QStringList &warnings);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void ZoomTrackBarChange(int position);

    QScrollArea *sScrollBox = nullptr;
    TPreviewPanel *FPreview = nullptr;
    TZoomModel FZoom;
    QSlider *ZoomTrackBar = nullptr;
    QLabel *FZoomLabel = nullptr;
    QTimer *FFitTimer = nullptr;
    QStringList FDrawWarnings;
    struct {
        int Pupil = -1;
        TPart Spread = pNone;
        QRectF Area;
    } FFramed;
    QPair<int, TPart> FLastDrawn{-2, pNone}; // the graduate and spread DrawData drew last
};

} // namespace blanker
