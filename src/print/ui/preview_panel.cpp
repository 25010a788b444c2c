/*
 * Shows the page being laid out as two images of the same size: an opaque white image holding the
 * blank and a transparent image holding the data. paintEvent copies the damaged rectangle of each,
 * the blank replaced by white when hidden. Each TImgLine gets a child TLineControl that follows
 * the line's geometry, tooltip and cursor on every Changed and passes left presses and context
 * menus up through the panel's signals. A left drag on the page pans the scroll area, and a press
 * released without movement emits pageClicked.
 */
#include "print/ui/preview_panel.h"

#include "layout/img_line.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace blanker {

TLineControl::TLineControl(TImgLine *line, QWidget *parent)
    : QWidget(parent)
    , FLine(line)
{
    // The widget takes the line's own name as its object name.
    setObjectName(line->Name());
    setAttribute(Qt::WA_TranslucentBackground);
    // Sync on every Changed keeps the widget over its line; the call below places it at once.
    connect(line, &TImgLine::Changed, this, &TLineControl::Sync);
    Sync();
}

void TLineControl::Sync()
{
    setGeometry(FLine->Geometry());
    setToolTip(FLine->Hint());
    setCursor(FLine->Cursor());
    update();
}

void TLineControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FLine->PaintPicture(painter);
}

void TLineControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed(FLine);
}

void TLineControl::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT menuRequested(FLine, event->globalPos());
}

TPreviewPanel::TPreviewPanel(QScrollArea *scrollBox, QWidget *parent)
    : QWidget(parent)
    , FScrollBox(scrollBox)
{
    setObjectName(QStringLiteral("PanelPreview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewPanel::SetPageSize(const QSize &size)
{
    // The images are rebuilt only when the size really changes, because rebuilding clears whatever
    // was drawn; after a new size both layers must be redrawn.
    if (size == this->size() && FBlank.size() == size)
        return;
    resize(size);
    FBlank = QImage(size, QImage::Format_RGB32);
    FBlank.fill(Qt::white);
    FData = QImage(size, QImage::Format_ARGB32_Premultiplied);
    FData.fill(Qt::transparent);
}

void TPreviewPanel::RedrawBlank(const TDrawer &draw)
{
    // Cleared first so nothing of the previous drawing remains; an empty drawer leaves the layer
    // plain white.
    FBlank.fill(Qt::white);
    if (draw) {
        QPainter painter(&FBlank);
        draw(painter);
    }
    update();
}

void TPreviewPanel::RedrawData(const TDrawer &draw)
{
    // The data layer is cleared to transparent, so the blank shows through wherever no data is
    // drawn.
    FData.fill(Qt::transparent);
    if (draw) {
        QPainter painter(&FData);
        draw(painter);
    }
    update();
}

void TPreviewPanel::SetBlankVisible(bool visible)
{
    FBlankVisible = visible;
    update();
}

void TPreviewPanel::SetLines(const QList<TImgLine *> &lines)
{
    // The old controls are deleted before the new ones are made; the map is keyed by line.
    qDeleteAll(FControls);
    FControls.clear();
    for (TImgLine *line : lines) {
        auto *control = new TLineControl(line, this);
        connect(control, &TLineControl::pressed, this, &TPreviewPanel::linePressed);
        connect(control, &TLineControl::menuRequested, this, &TPreviewPanel::lineMenuRequested);
        FControls.insert(line, control);
    }
}

void TPreviewPanel::ShowLines(const std::function<bool(const TImgLine *)> &visible)
{
    for (auto it = FControls.cbegin(); it != FControls.cend(); ++it) {
        // Synced before the visibility test, so a control shown again appears at its line's
        // current place.
        it.value()->Sync();
        it.value()->setVisible(visible(it.key()));
    }
}

void TPreviewPanel::SyncLines()
{
    for (TLineControl *control : std::as_const(FControls))
        control->Sync();
}

void TPreviewPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect r = event->rect();
    // Only the damaged rectangle is copied from each layer.
    if (FBlankVisible)
        painter.drawImage(r, FBlank, r);
    else
        painter.fillRect(r, Qt::white);
    painter.drawImage(r, FData, r);
}

void TPreviewPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Panning: the page follows the mouse.
    FPanning = true;
    FMoved = false;
    FPanStart = event->position().toPoint();
    setCursor(Qt::SizeAllCursor);
}

void TPreviewPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!FPanning || !FScrollBox)
        return;
    // The offset is always measured from the press point: subtracting it moves the page with the
    // mouse, e.g. a 10 px drag to the right lowers the horizontal value by 10.
    const QPoint d = event->position().toPoint() - FPanStart;
    if (d.x() != 0)
        FScrollBox->horizontalScrollBar()->setValue(FScrollBox->horizontalScrollBar()->value() - d.x());
    if (d.y() != 0)
        FScrollBox->verticalScrollBar()->setValue(FScrollBox->verticalScrollBar()->value() - d.y());
    // Any movement at all during the press suppresses pageClicked.
    FMoved = FMoved || !d.isNull();
}

void TPreviewPanel::mouseReleaseEvent(QMouseEvent *)
{
    // A press released without a move is a click on the page; a drag is not.
    if (FPanning && !FMoved)
        Q_EMIT pageClicked();
    FPanning = false;
    unsetCursor();
}

} // namespace blanker
