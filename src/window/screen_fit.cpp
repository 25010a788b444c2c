#include "window/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace blanker {

QSize FittedToScreen(const QSize &wanted, const QWidget *near)
{
    const QScreen *screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // Room for the window's frame and title bar around the contents.
    constexpr int kFrameWidth = 16, kFrameHeight = 48;
    const QRect room = screen->availableGeometry();
    return {std::max(200, std::min(wanted.width(), room.width() - kFrameWidth)),
            std::max(150, std::min(wanted.height(), room.height() - kFrameHeight))};
}

} // namespace blanker
