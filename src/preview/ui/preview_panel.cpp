#include "preview/ui/preview_panel.h"

#include "layout/img_line.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace blanker {

TLineControl::TLineControl(TImgLine *line, QWidget *parent)
    : QWidget(parent)
    , FLine(line)
{
    setObjectName(line->Name());
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    connect(line, &TImgLine::Changed, this, &TLineControl::Sync);
    Sync();
}

void TLineControl::Sync()
{
    setGeometry(FLine->Geometry());
    setToolTip(FLine->Hint());
    setCursor(FLine->Cursor());
    setAccessibleName(FLine->AccessibleName());
    update();
}

void TLineControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FLine->PaintPicture(painter);
}

void TLineControl::mousePressEvent(QMouseEvent *event)
{
    // Any button makes the line active; the page under it does not pan.
    // The arrows then go to it, even when it was active already and the
    // focus had left it (its spread was hidden and shown again).
    event->accept();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    Q_EMIT pressed(FLine, event->button(), mapToParent(event->position().toPoint()));
}

void TLineControl::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (event->buttons() != Qt::NoButton)
        Q_EMIT dragged(FLine, mapToParent(event->position().toPoint()));
}

void TLineControl::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT released(FLine);
}

namespace {
bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}
} // namespace

void TLineControl::keyPressEvent(QKeyEvent *event)
{
    // Tab goes round the lines; Ctrl+Tab and Ctrl+Shift+Tab leave them for
    // the window's other controls.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        for (QWidget *w = forward ? nextInFocusChain() : previousInFocusChain(); w && w != this;
             w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (!qobject_cast<TLineControl *>(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
                && w->isEnabled() && w->window() == window()) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                break;
            }
        }
        event->accept();
        return;
    }
    if (IsArrow(event->key())) {
        event->accept();
        if (!event->isAutoRepeat()) {
            FPressedArrow = event->key();
            FPressModifiers = event->modifiers();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void TLineControl::keyReleaseEvent(QKeyEvent *event)
{
    if (IsArrow(event->key())) {
        event->accept();
        if (event->isAutoRepeat())
            return;
        // The modifiers held when the arrow went down: Ctrl let go a moment
        // before the arrow still means the fine step.
        const Qt::KeyboardModifiers modifiers = FPressedArrow == event->key() ? FPressModifiers : event->modifiers();
        FPressedArrow = 0;
        Q_EMIT arrowReleased(FLine, event->key(), modifiers);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TLineControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Only Tab from the page or another line chooses this line (a click
    // chooses it through the mouse). Coming back to the window, from a menu,
    // or from a panel that closed chooses nothing.
    const bool tab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    auto *panel = qobject_cast<TPreviewPanel *>(parentWidget());
    if (tab && panel && panel->FocusWasOnPage())
        Q_EMIT focused(FLine);
}

bool TLineControl::focusNextPrevChild(bool next)
{
    auto *panel = qobject_cast<TPreviewPanel *>(parentWidget());
    // Hidden while it has the focus (the other spread is shown): Qt hands
    // the focus on as if by Tab, which would make the next line active by
    // itself. The page takes it instead; no line is chosen.
    if (panel && !isVisibleTo(panel)) {
        panel->setFocus(Qt::OtherFocusReason);
        return true;
    }
    TLineControl *to = panel ? panel->NextShownControl(this, next) : nullptr;
    if (!to)
        return QWidget::focusNextPrevChild(next);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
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
    // A click on the page takes the focus from a line, so its arrows stop
    // moving it (they scroll the page instead).
    setFocusPolicy(Qt::ClickFocus);
    // Sent after the widget gaining the focus has had its focus-in event, so
    // a line's focus-in still sees where the focus came from.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        FFocusWasOnPage = now && (now == this || now->parentWidget() == this);
    });
}

void TPreviewPanel::SetPageSize(const QSize &size)
{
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
    FBlank.fill(Qt::white);
    if (draw) {
        QPainter painter(&FBlank);
        draw(painter);
    }
    update();
}

void TPreviewPanel::RedrawData(const TDrawer &draw)
{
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
    qDeleteAll(FControls);
    FControls.clear();
    FOrder.clear();
    for (TImgLine *line : lines) {
        auto *control = new TLineControl(line, this);
        connect(control, &TLineControl::pressed, this, &TPreviewPanel::linePressed);
        connect(control, &TLineControl::dragged, this, &TPreviewPanel::lineDragged);
        connect(control, &TLineControl::released, this, &TPreviewPanel::lineReleased);
        connect(control, &TLineControl::arrowReleased, this, &TPreviewPanel::lineArrowReleased);
        connect(control, &TLineControl::focused, this, &TPreviewPanel::lineFocused);
        connect(control, &TLineControl::menuRequested, this, &TPreviewPanel::lineMenuRequested);
        FControls.insert(line, control);
        FOrder.append(control);
    }
}

TLineControl *TPreviewPanel::NextShownControl(const TLineControl *from, bool forward) const
{
    QList<TLineControl *> shown;
    for (TLineControl *control : FOrder)
        if (control->isVisibleTo(this))
            shown.append(control);
    if (shown.isEmpty())
        return nullptr;
    // Reading order of the rules on the page.
    std::stable_sort(shown.begin(), shown.end(), [](const TLineControl *a, const TLineControl *b) {
        const QRect ra = a->line()->Geometry(), rb = b->line()->Geometry();
        const int ya = ra.top() + a->line()->DeltaY(), yb = rb.top() + b->line()->DeltaY();
        return ya != yb ? ya < yb : ra.left() < rb.left();
    });
    const qsizetype at = shown.indexOf(const_cast<TLineControl *>(from));
    if (at < 0)
        return forward ? shown.first() : shown.last();
    const qsizetype n = shown.size();
    return shown[(at + (forward ? 1 : n - 1)) % n];
}

void TPreviewPanel::ShowLines(const std::function<bool(const TImgLine *)> &visible)
{
    for (auto it = FControls.cbegin(); it != FControls.cend(); ++it) {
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
    setFocus(Qt::MouseFocusReason);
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
    const QPoint d = event->position().toPoint() - FPanStart;
    if (d.x() != 0)
        FScrollBox->horizontalScrollBar()->setValue(FScrollBox->horizontalScrollBar()->value() - d.x());
    if (d.y() != 0)
        FScrollBox->verticalScrollBar()->setValue(FScrollBox->verticalScrollBar()->value() - d.y());
    FMoved = FMoved || !d.isNull();
}

void TPreviewPanel::mouseReleaseEvent(QMouseEvent *)
{
    if (FPanning && !FMoved)
        Q_EMIT pageClicked();
    FPanning = false;
    unsetCursor();
}

} // namespace blanker
