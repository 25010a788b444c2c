/*
 * Each part is parented to the window widget, which owns it, and binds the window's shared objects
 * once.
 */
#include "window/window_services.h"

#include <QWidget>

namespace blanker {

TWindowPart::TWindowPart(TWindowServices &services)
    : QObject(services.windowWidget())
    , FWindow(services)
    , FState(services.state())
    , FShared(services.sharedData())
    , FStore(services.settingsStore())
{
}

} // namespace blanker
