#include "window/floating_panels.h"

#include <QApplication>
#include <QEvent>
#include <QShortcut>

namespace blanker {

TFloatingPanels::TFloatingPanels(QWidget *window, std::function<QWidget *()> fallback)
    : QObject(window)
    , FWindow(window)
    , FFallback(std::move(fallback))
{
}

void TFloatingPanels::Manage(QWidget *panel, std::function<void()> cancel)
{
    FPanels.insert(panel);
    panel->installEventFilter(this);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, std::move(cancel));
    if (panel->isVisible())
        Shown(panel);
}

void TFloatingPanels::Shown(QWidget *panel)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !panel->isAncestorOf(focus))
        FReturnFocus.insert(panel, focus);
}

void TFloatingPanels::Hidden(QWidget *panel)
{
    // Runs before Qt moves the focus on from a hidden widget, so the focus
    // lands where it was, not on the next control in the chain (a layout
    // line, whose arrows would move it).
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != panel && !panel->isAncestorOf(focus) && focus->window() == FWindow->window())
        return; // the user has gone on elsewhere already
    QWidget *back = FReturnFocus.take(panel);
    if (!back || !back->isVisible() || !back->isEnabled() || back->window() != FWindow->window())
        back = FFallback();
    if (back && back->isVisible())
        back->setFocus(Qt::OtherFocusReason);
}

bool TFloatingPanels::eventFilter(QObject *watched, QEvent *event)
{
    // A panel shown again while shown (a toggle clicked twice) keeps the
    // place the focus came from the first time.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous() && FPanels.contains(watched)
        && FReturnFocus.contains(watched) == (event->type() == QEvent::Hide)) {
        auto *panel = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show)
            Shown(panel);
        else
            Hidden(panel);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace blanker
