/*
 * Builds and drives the window's preview: a scroll area holding a TPreviewPanel sized by the zoom
 * model, the spread, blank and zoom actions, the popup menus, the "Вигляд" ribbon page and the
 * status-bar zoom controls. RedrawPreview does the drawing. It sizes the panel, paints the blank
 * and the data through a TSpreadRenderer built on the shared state, and then sets which line
 * controls the current spread shows. Every zoom change goes through the slider: actions and
 * Ctrl+wheel set its value, its valueChanged runs ZoomTrackBarChange, and ApplyZoom writes the
 * slider back under a signal blocker. The drawing methods do nothing until the state's lines are
 * created, and Start hands those lines to the panel.
 */
#include "preview/ui/preview.h"

#include "layout/img_line.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "preview/ui/preview_panel.h"
#include "render/spread_renderer.h"
#include "shareddata/shared_data.h"
#include "window/icons.h"
#include "window/ribbon.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace blanker {

TPreview::TPreview(TWindowServices &services)
    : TWindowPart(services)
    , FZoom(FState.Draw)
{
    createActions();
    // The scroll area does not resize its widget: the panel keeps the zoom's page size and the
    // area scrolls over it.
    sScrollBox = new QScrollArea(this->window());
    sScrollBox->setObjectName(QStringLiteral("sScrollBox"));
    sScrollBox->setWidgetResizable(false);
    FPreview = new TPreviewPanel(sScrollBox);
    FPreview->SetPageSize(FZoom.PanelSize());
    sScrollBox->setWidget(FPreview);
    sScrollBox->setAlignment(Qt::AlignCenter);
    // The viewport delivers the wheel events and the scroll box itself delivers the resize events;
    // both reach eventFilter.
    sScrollBox->viewport()->installEventFilter(this);
    sScrollBox->installEventFilter(this);

    FZoomLabel = new QLabel;
    FZoomLabel->setObjectName(QStringLiteral("statusPanel3"));
    FZoomLabel->setAlignment(Qt::AlignCenter);
    FZoomLabel->setToolTip(QStringLiteral("Масштаб"));
    FZoomLabel->setAccessibleName(QStringLiteral("Масштаб"));

    // Each resize restarts this 80 ms single-shot timer, so a run of resizes ends in one
    // FitToWindow(false), which does nothing once the user has picked a zoom.
    FFitTimer = new QTimer(this);
    FFitTimer->setSingleShot(true);
    FFitTimer->setInterval(80);
    connect(FFitTimer, &QTimer::timeout, this, [this] { FitToWindow(false); });
}

void TPreview::createActions()
{
    auto *titul = FWindow.makeAction(QStringLiteral("acShowTitul"), QStringLiteral("Титул"),
                                     QStringLiteral("<b>Титул</b><p>Титульний бік додатка: дані випускника й закладу"));
    auto *back = FWindow.makeAction(QStringLiteral("acShowBack"), QStringLiteral("Зворот"),
                                    QStringLiteral("<b>Зворот</b><p>Зворотний бік додатка: дисципліни й оцінки"));
    titul->setCheckable(true);
    back->setCheckable(true);
    titul->setChecked(true);
    titul->setIcon(QIcon::fromTheme(QStringLiteral("go-first"), QApplication::style()->standardIcon(QStyle::SP_ArrowLeft)));
    back->setIcon(QIcon::fromTheme(QStringLiteral("go-last"), QApplication::style()->standardIcon(QStyle::SP_ArrowRight)));
    // The group makes the two ribbon spread actions exclusive; ShowPage also checks them directly,
    // so a spread chosen from code keeps them in step.
    auto *pages = new QActionGroup(this);
    pages->addAction(titul);
    pages->addAction(back);
    auto *blank = FWindow.makeAction(QStringLiteral("acBlankAppearance"), QStringLiteral("Показати бланк"),
                                     QStringLiteral("<b>Показати або сховати бланк додатка</b><p>Бланк показано сірим "
                                                    "кольором тільки на попередньому перегляді.<br>На принтер він не "
                                                    "виводиться."));
    blank->setCheckable(true);
    blank->setChecked(true);

    auto *titulSmall = FWindow.makeAction(QStringLiteral("acTitulSmall"), QStringLiteral("Титул"));
    auto *backSmall = FWindow.makeAction(QStringLiteral("acBackSmall"), QStringLiteral("Зворот"));
    titulSmall->setCheckable(true);
    backSmall->setCheckable(true);
    titulSmall->setChecked(true);
    auto *smallGroup = new QActionGroup(this);
    smallGroup->addAction(titulSmall);
    smallGroup->addAction(backSmall);
    // Both pairs of spread actions go through ShowPage, which re-checks each pair, so the ribbon
    // and the small actions agree whichever one was clicked.
    for (QAction *a : {titul, titulSmall})
        connect(a, &QAction::triggered, this, [this] { ShowPage(pTitul); });
    for (QAction *a : {back, backSmall})
        connect(a, &QAction::triggered, this, [this] { ShowPage(pBack); });
    // The same flag hides the layout lines of the shown spread, so the blank and its lines appear
    // and vanish together.
    connect(blank, &QAction::triggered, this, [this](bool on) {
        FPreview->SetBlankVisible(on);
        ShowPageLines(on);
    });

    auto *fit = FWindow.makeAction(QStringLiteral("acZoomToFit"), QStringLiteral("За розміром сторінки"),
                                   QStringLiteral("Масштаб за розміром сторінки"), {}, QStringLiteral("zoom-fit-best"));
    auto *hundred = FWindow.makeAction(QStringLiteral("acZoomTo100"), QStringLiteral("100\u00A0%"),
                                       QStringLiteral("Масштаб 100 %"), {}, QStringLiteral("zoom-original"));
    auto *in = FWindow.makeAction(QStringLiteral("acZoomIn"), QStringLiteral("Збільшити масштаб"),
                                  QStringLiteral("Збільшити масштаб"), QKeySequence::ZoomIn, QStringLiteral("zoom-in"));
    auto *out = FWindow.makeAction(QStringLiteral("acZoomOut"), QStringLiteral("Зменшити масштаб"),
                                   QStringLiteral("Зменшити масштаб"), QKeySequence::ZoomOut, QStringLiteral("zoom-out"));
    // Short faces for the status-bar buttons where the desktop theme has no icon.
    for (auto [a, face] : {std::pair{fit, "⤢"}, std::pair{hundred, "100\u00A0%"}, std::pair{in, "+"}, std::pair{out, "−"}})
        if (a->icon().isNull())
            a->setIconText(QString::fromUtf8(face));
    // Always fits, even when the user had chosen a zoom, and then scrolls the panel into the
    // viewport.
    connect(fit, &QAction::triggered, this, [this] {
        FitToWindow(true);
        sScrollBox->ensureWidgetVisible(FPreview);
    });
    // Zoom commands only move the slider; its valueChanged handler does the zooming, and the
    // slider keeps the value inside its range.
    connect(hundred, &QAction::triggered, this, [this] { ZoomTrackBar->setValue(100); });
    connect(in, &QAction::triggered, this, [this] { ZoomTrackBar->setValue(ZoomTrackBar->value() + TZoomModel::StepPercent); });
    connect(out, &QAction::triggered, this, [this] { ZoomTrackBar->setValue(ZoomTrackBar->value() - TZoomModel::StepPercent); });
}

void TPreview::createPopupMenus()
{
    // The preview's own menu: undo, zoom, the spread and the blank.
    auto *popup = new QMenu(window());
    popup->setObjectName(QStringLiteral("MainPopupMenu"));
    popup->addAction(action(QStringLiteral("acUndo")));
    popup->addAction(action(QStringLiteral("acRedo")));
    fillZoomMenu(popup->addMenu(QStringLiteral("Масштаб")));
    popup->addSeparator();
    popup->addAction(action(QStringLiteral("acShowTitul")));
    popup->addAction(action(QStringLiteral("acShowBack")));
    popup->addSeparator();
    popup->addAction(action(QStringLiteral("acBlankAppearance")));
    // Right-clicks on the page itself open this menu; a line control's menu request goes through
    // lineMenuRequested instead.
    FPreview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FPreview, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(FPreview->mapToGlobal(at)); });
    // The registration-number line has a menu of its own: the printed words.
    auto *regNumMenu = new QMenu(window());
    regNumMenu->setObjectName(QStringLiteral("RegNumPopupMenu"));
    auto *regNumWords = regNumMenu->addAction(QStringLiteral("Показувати слова \"Реєстраційний номер\""));
    regNumWords->setObjectName(QStringLiteral("mShowRegNumWords"));
    regNumWords->setCheckable(true);
    connect(regNumWords, &QAction::triggered, this, [this] { FState.Layout->ShowRegNumWordsClick(); });
    // Only the registration-number line opens this menu; menu requests from other lines are
    // ignored.
    connect(FPreview, &TPreviewPanel::lineMenuRequested, this, [this, regNumMenu, regNumWords](TImgLine *line, const QPoint &at) {
        if (line != FState.Lines->RegNumLine)
            return;
        // The check mark is read from the layout each time the menu opens, so it follows changes
        // made elsewhere.
        regNumWords->setChecked(FState.Layout->ShowRegNumWordsChecked());
        // The line controls report the position in screen coordinates, so unlike the page menu it
        // is not mapped.
        regNumMenu->popup(at);
    });
}

TRibbonPage *TPreview::createViewPage(QMenu *zViewMenu)
{
    auto *view = new TRibbonPage(QStringLiteral("tshView"));
    view->addGroup(QStringLiteral("Розворот"));
    view->addButton(action(QStringLiteral("acShowTitul")));
    view->addButton(action(QStringLiteral("acShowBack")));
    view->addGroup(QStringLiteral("Вигляд"));
    view->addButton(action(QStringLiteral("acBlankAppearance")));
    {
        // A menu of its own for the ribbon button, filled with the same actions as the page
        // popup's zoom submenu.
        auto *zoomMenu = new QMenu(window());
        zoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
        fillZoomMenu(zoomMenu);
        auto *zoom = FWindow.makeAction(QStringLiteral("acZoomMenu"), QStringLiteral("Масштаб"),
                                        QStringLiteral("<b>Масштаб попереднього перегляду</b>"));
        zoom->setIcon(CommandIcon(QStringLiteral("zoom-in"), QStringLiteral("⤢"), QColor(0x6a, 0x70, 0x7c)));
        auto *button = view->addButton(zoom);
        button->setObjectName(QStringLiteral("btnZoom"));
        button->setMenu(zoomMenu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    {
        auto *button = view->addButton(action(QStringLiteral("acZView")));
        button->setObjectName(QStringLiteral("btnZView"));
        button->setMenu(zViewMenu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    view->finish();
    return view;
}

QWidget *TPreview::createZoomControls(QWidget *parent)
{
    auto *zoomBox = new QWidget(parent);
    auto *zh = new QHBoxLayout(zoomBox);
    zh->setContentsMargins(0, 0, 0, 0);
    zh->setSpacing(1);
    auto addZoomButton = [&](const char *actionName, const char *buttonName) {
        auto *b = new QToolButton(zoomBox);
        b->setDefaultAction(action(QLatin1String(actionName)));
        b->setObjectName(QLatin1String(buttonName));
        b->setAutoRaise(true);
        // Where the theme gives no icon, the button shows the short face that createActions set as
        // icon text.
        b->setToolButtonStyle(b->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        zh->addWidget(b);
    };
    addZoomButton("acZoomTo100", "btnZoomTo100");
    addZoomButton("acZoomToFit", "btnZoomToFit");
    zh->addSpacing(8);
    addZoomButton("acZoomOut", "btnZoomOut");
    ZoomTrackBar = new QSlider(Qt::Horizontal, zoomBox);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    // The slider's value is the zoom position, so its range bounds every zoom step coming from
    // actions or the wheel.
    ZoomTrackBar->setRange(TZoomModel::MinPercent, TZoomModel::MaxPercent);
    ZoomTrackBar->setSingleStep(10);
    ZoomTrackBar->setPageStep(50);
    // Set before the connection below, so this first value starts no zoom. ApplyZoom and Start use
    // ZoomTrackBar, so this method must run before them.
    ZoomTrackBar->setValue(FZoom.Position());
    ZoomTrackBar->setFocusPolicy(Qt::NoFocus);
    ZoomTrackBar->setFixedWidth(100);
    ZoomTrackBar->setToolTip(QStringLiteral("Масштаб"));
    ZoomTrackBar->setAccessibleName(QStringLiteral("Масштаб"));
    connect(ZoomTrackBar, &QSlider::valueChanged, this, &TPreview::ZoomTrackBarChange);
    zh->addWidget(ZoomTrackBar);
    addZoomButton("acZoomIn", "btnZoomIn");
    return zoomBox;
}

void TPreview::fillZoomMenu(QMenu *menu)
{
    menu->addAction(action(QStringLiteral("acZoomToFit")));
    menu->addSeparator();
    for (const char *name : {"acZoomTo100", "acZoomIn", "acZoomOut"})
        menu->addAction(action(QLatin1String(name)));
}

void TPreview::Start()
{
    // Replaces the panel's line controls with one control for each line of the state.
    FPreview->SetLines(FState.Lines->All());
    // UniqueConnection keeps a repeated Start from connecting the layout's redraw request twice.
    connect(FState.Layout.get(), &TLayoutDocument::RedrawPreviewRequested, this, &TPreview::RedrawPreview,
            Qt::UniqueConnection);
    // The fit zoom, computed once with the scroll bars out of the way.
    sScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bars turned off the viewport has its full size, so the fit zoom is not reduced by
    // scroll bars that a fitted page does not need.
    FZoom.InitFitZoom(sScrollBox->viewport()->width(), sScrollBox->viewport()->height());
    FState.FitZoomPercent = FZoom.FitZoomPercent();
    ApplyZoom();
    // ShowPage ends in RedrawPreview, so this is the first full drawing of the page.
    ShowPage(pTitul);
    sScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TPreview::DrawData()
{
    // Nothing to draw on until the lines exist (the deferred start).
    if (!FState.Lines->Created())
        return;
    // A frame belongs to its graduate: another one shown drops it.
    if (FFramed.Pupil != FState.PupilIndex)
        FFramed = {};
    // The same graduate and spread drawn again: something they show changed
    // (fonts, marks, lines, shared data, the name), so the group's problems
    // are counted anew soon. Going to another graduate changes nothing.
    const QPair<int, TPart> drawn(FState.PupilIndex, FState.CurrentPage);
    // FLastDrawn starts at (-2, pNone), so the first drawing never counts as the same.
    const bool same = drawn == FLastDrawn;
    FLastDrawn = drawn;
    TSpreadRenderer renderer(FState, FShared);
    // The panel clears its data layer first, then the renderer and the frame draw into it in one
    // pass, with the frame on top.
    FPreview->RedrawData([&](QPainter &painter) {
        FDrawWarnings = renderer.DrawData(painter);
        // framedArea is empty unless the frame belongs to the shown graduate and spread.
        DrawFieldFrame(painter, FState.Draw, framedArea());
    });
    // What did not fit the sheet is said where the user looks, never dropped silently.
    Q_EMIT drawWarningsChanged(FDrawWarnings);
    Q_EMIT dataDrawn(same);
}

void TPreview::RedrawBlank()
{
    if (!FState.Lines->Created())
        return;
    TSpreadRenderer renderer(FState, FShared);
    FPreview->RedrawBlank([&](QPainter &painter) {
        renderer.DrawBlank(painter);
        // OverBlank is optional; it paints into the blank layer after the blank, so the data layer
        // still covers it.
        if (OverBlank)
            OverBlank(painter);
    });
}

void TPreview::RedrawPreview()
{
    if (!FState.Lines->Created())
        return;
    // The size comes first: a changed size reallocates the panel's images before anything is drawn
    // on them.
    FPreview->SetPageSize(FZoom.PanelSize());
    RedrawBlank();
    DrawData();
    // The line controls follow the blank action's check state, as in the action's own handler.
    ShowPageLines(action(QStringLiteral("acBlankAppearance"))->isChecked());
    // What was changed may have mended or made problems: counted anew soon.
    Q_EMIT pageRedrawn();
}

void TPreview::ShowPageLines(bool visible)
{
    if (!FState.Lines || !FState.Lines->Created())
        return;
    const TImgLineList &shown = FState.CurrentPage == pBack ? FState.Lines->BackLines : FState.Lines->TitulLines;
    const TImgLineList &other = FState.CurrentPage == pBack ? FState.Lines->TitulLines : FState.Lines->BackLines;
    // The other spread's lines and the hidden lines are turned off first; the shown spread's loop
    // runs last, so a line in both lists follows `visible`.
    for (TImgLine *line : other)
        line->SetVisible(false);
    for (TImgLine *line : FState.Lines->HiddenLines)
        line->SetVisible(false);
    for (TImgLine *line : shown)
        line->SetVisible(visible);
    // The panel syncs each control's geometry to its line and shows it as the line's Visible says.
    FPreview->ShowLines([](const TImgLine *line) { return line->Visible(); });
}

void TPreview::ShowPage(TPart page)
{
    action(page == pBack ? QStringLiteral("acShowBack") : QStringLiteral("acShowTitul"))->setChecked(true);
    // Both spreads use the same 297 × 209 mm sheet.
    FState.PageWidthMm = 297;
    FState.PageHeightMm = 209;
    FState.CurrentPage = page;
    // A frame on the other spread is dropped before the redraw, so it is not drawn again when its
    // spread comes back.
    if (FFramed.Spread != page)
        FFramed = {};
    RedrawPreview();
    // The small actions are set after the redraw; ShowPage may be called from code, so their group
    // alone would not keep them in step.
    action(QStringLiteral("acTitulSmall"))->setChecked(page != pBack);
    action(QStringLiteral("acBackSmall"))->setChecked(page == pBack);
}

void TPreview::ApplyZoom()
{
    FPreview->SetPageSize(FZoom.PanelSize());
    // The lines rescale to the new zoom so their controls match the resized page.
    if (FState.Lines && FState.Lines->Created())
        FState.Lines->ReScaleAll();
    FZoomLabel->setText(FZoom.ZoomText());
    ZoomTrackBar->setToolTip(QStringLiteral("Масштаб %1").arg(FZoom.ZoomText()));
    // The blocker keeps the write-back from calling ZoomTrackBarChange again.
    const QSignalBlocker block(ZoomTrackBar);
    ZoomTrackBar->setValue(FZoom.Position());
}

void TPreview::FitToWindow(bool always)
{
    // Does nothing before the window starts; without `always` it also does nothing while the
    // user's chosen zoom is in force.
    if (!FWindow.IsStarted() || (!always && !FZoom.FollowsWindow()))
        return;
    // The whole viewport, as if no scroll bar were shown: a fitted page needs none.
    const QSize room = sScrollBox->maximumViewportSize();
    const int before = FZoom.Position();
    FZoom.InitFitZoom(room.width(), room.height());
    FState.FitZoomPercent = FZoom.FitZoomPercent();
    // A fit puts the zoom back to following the window, so later resizes refit it.
    FZoom.SetFollowsWindow(true);
    // Skips the work when neither the zoom position nor the panel size changed, so a resize that
    // changes nothing redraws nothing.
    if (FZoom.Position() == before && FPreview->size() == FZoom.PanelSize())
        return;
    ApplyZoom();
    RedrawPreview();
}

void TPreview::FitIfPending()
{
    // A fit waiting on the timer runs now, so the caller sees the fitted size at once; with no fit
    // waiting, nothing happens.
    if (FFitTimer->isActive()) {
        FFitTimer->stop();
        FitToWindow(false);
    }
}

void TPreview::ZoomTrackBarChange(int position)
{
    // One update for the user: painting waits until the page is redrawn.
    sScrollBox->setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard turns painting back on and restores the cursor when the function returns, by
    // whatever path.
    struct Resume {
        QScrollArea *box;
        ~Resume()
        {
            box->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } resume{sScrollBox};
    // A zoom chosen by the user stays when the window changes size.
    FZoom.SetFollowsWindow(false);
    // The position is set after the follow flag is cleared, so a fit already waiting on the timer
    // leaves this zoom alone.
    FZoom.SetPosition(position);
    ApplyZoom();
    RedrawPreview();
}

void TPreview::FrameField(TPart spread, const QRectF &area)
{
    // The frame is tied to the current graduate, so DrawData drops it when another graduate is
    // shown.
    FFramed = {FState.PupilIndex, spread, area};
    // For the title or the back, ShowPage switches to that spread and redraws everything; any
    // other value redraws only the data of the current spread.
    if (spread == pTitul || spread == pBack)
        ShowPage(spread);
    else
        DrawData();
    if (!area.isEmpty()) {
        // Scrolled so that the field is in sight.
        const TDrawState &d = FState.Draw;
        // The area's centre in panel pixels, taken as the middle of its converted edges through
        // the draw state's PxX and PxY.
        const QPoint centre((d.PxX(area.left()) + d.PxX(area.right())) / 2,
                            (d.PxY(area.top()) + d.PxY(area.bottom())) / 2);
        // The margins keep the centre away from the edges. Example: a 900 × 600 box gives margins
        // of 300 and 200 pixels.
        sScrollBox->ensureVisible(centre.x(), centre.y(), sScrollBox->width() / 3, sScrollBox->height() / 3);
    }
}

QRectF TPreview::framedArea() const
{
    // An empty rectangle when another graduate or spread is shown, so DrawFieldFrame is given no
    // area.
    return FFramed.Pupil == FState.PupilIndex && FFramed.Spread == FState.CurrentPage ? FFramed.Area : QRectF();
}

QRect TPreview::VisiblePageOnScreen() const
{
    // The viewport's rectangle in screen coordinates, to clip the panel against.
    const QRect viewport(sScrollBox->viewport()->mapToGlobal(QPoint(0, 0)), sScrollBox->viewport()->size());
    // The result is empty when the page is scrolled entirely out of sight.
    return QRect(FPreview->mapToGlobal(QPoint(0, 0)), FPreview->size()).intersected(viewport);
}

void TPreview::IdleUpdate()
{
    // The fit command is enabled only after the start and only while the zoom model allows a fit.
    action(QStringLiteral("acZoomToFit"))->setEnabled(FWindow.IsStarted() && FZoom.FitEnabled());
}

bool TPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The preview's size changed (the window, the list beside it): fitted
    // once the size settles, not at every step of a drag.
    if (watched == sScrollBox && event->type() == QEvent::Resize && FWindow.IsStarted())
        FFitTimer->start();
    // Ctrl + wheel zooms; the wheel alone scrolls the page.
    if (watched == sScrollBox->viewport() && event->type() == QEvent::Wheel) {
        // The event type checked above makes this cast valid.
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            // Each wheel event moves the zoom by one StepPercent in the direction of the delta,
            // whatever its size. An event with no vertical delta zooms nothing but is still
            // consumed.
            if (delta != 0)
                ZoomTrackBar->setValue(ZoomTrackBar->value() + (delta > 0 ? 1 : -1) * TZoomModel::StepPercent);
            // After the zoom, the active line's control is kept in view, if it has one.
            if (FState.ActiveLine && FPreview->Control(FState.ActiveLine))
                sScrollBox->ensureWidgetVisible(FPreview->Control(FState.ActiveLine));
            // Returning true keeps the scroll area from also scrolling on a Ctrl+wheel.
            return true;
        }
    }
    // Every other event, and the resize that started the timer, goes on to the base filter.
    return TWindowPart::eventFilter(watched, event);
}

} // namespace blanker
