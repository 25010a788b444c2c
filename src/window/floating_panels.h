#pragma once
// The floating panels of a window: Escape acts as a panel's Cancel, and when
// a panel hides, the keyboard focus goes back where it was when the panel
// was shown (to the fallback when that is gone), never on to whatever comes
// next in the chain.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

namespace blanker {

class TFloatingPanels : public QObject {
    Q_OBJECT
public:
    // `window` is the window the panels float over; `fallback` takes the
    // focus when the place it came from is gone.
    TFloatingPanels(QWidget *window, std::function<QWidget *()> fallback);

    void Manage(QWidget *panel, std::function<void()> cancel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Shown(QWidget *panel);
    void Hidden(QWidget *panel);

    QWidget *FWindow;
    std::function<QWidget *()> FFallback;
    QSet<QObject *> FPanels;
    QHash<QObject *, QPointer<QWidget>> FReturnFocus; // where the focus goes when a panel hides
};

} // namespace blanker
