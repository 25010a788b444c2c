// The main window's preview: the shown spread, the zoom, the blank and the
// layout lines on the page.
#include "app/ui/main_window.h"

#include "layout/img_line.h"
#include "layout/line_set.h"
#include "layout/ui/scan_commands.h"
#include "print/ui/preview_panel.h"
#include "render/spread_renderer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

namespace blanker {

void TMainF::DrawData()
{
    // Nothing to draw on until the lines exist (the deferred start).
    if (!FPreview || !FState.Lines->Created())
        return;
    // The same graduate and spread drawn again: something they show changed
    // (fonts, marks, lines, shared data, the name), so the group's problems
    // are counted anew soon. Going to another graduate changes nothing.
    const QPair<int, TPart> drawn(FState.PupilIndex, FState.CurrentPage);
    if (drawn == FLastDrawn && FRecheckTimer && !FState.Pupils.isEmpty())
        FRecheckTimer->start();
    FLastDrawn = drawn;
    TSpreadRenderer renderer(FState, FShared);
    FPreview->RedrawData([&](QPainter &painter) {
        FDrawWarnings = renderer.DrawData(painter);
        DrawFieldFrame(painter, FState.Draw, framedArea());
    });
    // What did not fit the sheet is said where the user looks, never dropped silently.
    lblHelp2->setText(FDrawWarnings.join(QStringLiteral("\n\n")));
    lblHelp2->setVisible(!FDrawWarnings.isEmpty());
}

void TMainF::RedrawBlank()
{
    if (!FPreview || !FState.Lines->Created())
        return;
    TSpreadRenderer renderer(FState, FShared);
    FPreview->RedrawBlank([&](QPainter &painter) {
        renderer.DrawBlank(painter);
        if (FScanCommands)
            FScanCommands->DrawScan(painter);
    });
}

void TMainF::RedrawPreview()
{
    if (!FPreview || !FState.Lines->Created())
        return;
    FPreview->SetPageSize(FZoom.PanelSize());
    RedrawBlank();
    DrawData();
    ShowPageLines(action(QStringLiteral("acBlankAppearance"))->isChecked());
    // What was changed may have mended or made problems: counted anew soon.
    if (FRecheckTimer && !FState.Pupils.isEmpty())
        FRecheckTimer->start();
}

void TMainF::ShowPageLines(bool visible)
{
    if (!FState.Lines || !FState.Lines->Created())
        return;
    const TImgLineList &shown = FState.CurrentPage == pBack ? FState.Lines->BackLines : FState.Lines->TitulLines;
    const TImgLineList &other = FState.CurrentPage == pBack ? FState.Lines->TitulLines : FState.Lines->BackLines;
    for (TImgLine *line : other)
        line->SetVisible(false);
    for (TImgLine *line : FState.Lines->HiddenLines)
        line->SetVisible(false);
    for (TImgLine *line : shown)
        line->SetVisible(visible);
    FPreview->ShowLines([](const TImgLine *line) { return line->Visible(); });
}

void TMainF::ShowPage(TPart page)
{
    action(page == pBack ? QStringLiteral("acShowBack") : QStringLiteral("acShowTitul"))->setChecked(true);
    FState.PageWidthMm = 297;
    FState.PageHeightMm = 209;
    FState.CurrentPage = page;
    if (FFramed.Spread != page)
        FFramed = {};
    RedrawPreview();
    action(QStringLiteral("acTitulSmall"))->setChecked(page != pBack);
    action(QStringLiteral("acBackSmall"))->setChecked(page == pBack);
}

void TMainF::ApplyZoom()
{
    FPreview->SetPageSize(FZoom.PanelSize());
    if (FState.Lines && FState.Lines->Created())
        FState.Lines->ReScaleAll();
    FStatusPanels[3]->setText(FZoom.ZoomText());
    ZoomTrackBar->setToolTip(FZoom.ZoomText());
    const QSignalBlocker block(ZoomTrackBar);
    ZoomTrackBar->setValue(FZoom.Position());
}

void TMainF::FitToWindow(bool always)
{
    if (!FStarted || (!always && !FZoom.FollowsWindow()))
        return;
    // The whole viewport, as if no scroll bar were shown: a fitted page needs none.
    const QSize room = sScrollBox->maximumViewportSize();
    const int before = FZoom.Position();
    FZoom.InitFitZoom(room.width(), room.height());
    FState.FitZoomPercent = FZoom.FitZoomPercent();
    FZoom.SetFollowsWindow(true);
    if (FZoom.Position() == before && FPreview->size() == FZoom.PanelSize())
        return;
    ApplyZoom();
    RedrawPreview();
}

void TMainF::ZoomTrackBarChange(int position)
{
    // One update for the user: painting waits until the page is redrawn.
    sScrollBox->setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Resume {
        TMainF *w;
        ~Resume()
        {
            w->sScrollBox->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } resume{this};
    // A zoom chosen by the user stays when the window changes size.
    FZoom.SetFollowsWindow(false);
    FZoom.SetPosition(position);
    ApplyZoom();
    RedrawPreview();
}

void TMainF::createPreviewActions()
{
    auto *titulSmall = makeAction(QStringLiteral("acTitulSmall"), QStringLiteral("Титул"));
    auto *backSmall = makeAction(QStringLiteral("acBackSmall"), QStringLiteral("Оцінки"));
    titulSmall->setCheckable(true);
    backSmall->setCheckable(true);
    titulSmall->setChecked(true);
    auto *smallGroup = new QActionGroup(this);
    smallGroup->addAction(titulSmall);
    smallGroup->addAction(backSmall);
    for (QAction *a : {action(QStringLiteral("acShowTitul")), titulSmall})
        connect(a, &QAction::triggered, this, [this] { ShowPage(pTitul); });
    for (QAction *a : {action(QStringLiteral("acShowBack")), backSmall})
        connect(a, &QAction::triggered, this, [this] { ShowPage(pBack); });
    connect(action(QStringLiteral("acBlankAppearance")), &QAction::triggered, this, [this](bool on) {
        FPreview->SetBlankVisible(on);
        ShowPageLines(on);
    });

    auto *fit = makeAction(QStringLiteral("acZoomToFit"), QStringLiteral("За розміром сторінки"),
                           QStringLiteral("Масштаб за розміром сторінки"), {}, QStringLiteral("zoom-fit-best"));
    auto *hundred = makeAction(QStringLiteral("acZoomTo100"), QStringLiteral("100%"), QStringLiteral("Масштаб 100%"), {},
                               QStringLiteral("zoom-original"));
    auto *in = makeAction(QStringLiteral("acZoomIn"), QStringLiteral("Збільшити масштаб"),
                          QStringLiteral("Збільшити масштаб"), QKeySequence::ZoomIn, QStringLiteral("zoom-in"));
    auto *out = makeAction(QStringLiteral("acZoomOut"), QStringLiteral("Зменшити масштаб"),
                           QStringLiteral("Зменшити масштаб"), QKeySequence::ZoomOut, QStringLiteral("zoom-out"));
    // Short faces for the status-bar buttons where the desktop theme has no icon.
    for (auto [a, face] : {std::pair{fit, "⤢"}, std::pair{hundred, "100%"}, std::pair{in, "+"}, std::pair{out, "−"}})
        if (a->icon().isNull())
            a->setIconText(QString::fromUtf8(face));
    connect(fit, &QAction::triggered, this, [this] {
        FitToWindow(true);
        sScrollBox->ensureWidgetVisible(FPreview);
    });
    connect(hundred, &QAction::triggered, this, [this] { ZoomTrackBar->setValue(100); });
    connect(in, &QAction::triggered, this, [this] { ZoomTrackBar->setValue(ZoomTrackBar->value() + TZoomModel::StepPercent); });
    connect(out, &QAction::triggered, this, [this] { ZoomTrackBar->setValue(ZoomTrackBar->value() - TZoomModel::StepPercent); });
}

void TMainF::fillZoomMenu(QMenu *menu)
{
    menu->addAction(action(QStringLiteral("acZoomToFit")));
    menu->addSeparator();
    for (const char *name : {"acZoomTo100", "acZoomIn", "acZoomOut"})
        menu->addAction(action(QLatin1String(name)));
}

bool TMainF::eventFilter(QObject *watched, QEvent *event)
{
    // A panel shown again while shown (a toggle clicked twice) keeps the
    // place the focus came from the first time.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous() && FPanels.contains(watched)
        && FPanelReturnFocus.contains(watched) == (event->type() == QEvent::Hide)) {
        auto *panel = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show)
            PanelShown(panel);
        else
            PanelHidden(panel);
    }
    // A click on the unsaved-changes notice saves the layout.
    if (watched == lblModified && event->type() == QEvent::MouseButtonRelease) {
        acSaveBlankSettingsExecute();
        return true;
    }
    // The preview's size changed (the window, the list beside it): fitted
    // once the size settles, not at every step of a drag.
    if (sScrollBox && watched == sScrollBox && event->type() == QEvent::Resize && FFitTimer && FStarted)
        FFitTimer->start();
    // Ctrl + wheel zooms; the wheel alone scrolls the page.
    if (sScrollBox && watched == sScrollBox->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta != 0)
                ZoomTrackBar->setValue(ZoomTrackBar->value() + (delta > 0 ? 1 : -1) * TZoomModel::StepPercent);
            if (FState.ActiveLine && FPreview->Control(FState.ActiveLine))
                sScrollBox->ensureWidgetVisible(FPreview->Control(FState.ActiveLine));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace blanker
