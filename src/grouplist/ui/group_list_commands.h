#pragma once
// "Кілька груп..." on the "Друк" tab and in the menu: opens the window of
// several groups (made on first use, kept while the main window lives).

#include "window/window_services.h"

namespace blanker {

class TGroupListWindow;

class TGroupListCommands : public TWindowPart {
    Q_OBJECT
public:
    explicit TGroupListCommands(TWindowServices &services);

    void acGroupListExecute();
    // The window, made when first asked for.
    TGroupListWindow *groupListWindow();

private:
    TGroupListWindow *FListWindow = nullptr;
};

} // namespace blanker
