#pragma once
// "Кілька груп..." on the "Друк" tab and in the menu: opens the window of
// several groups (made on first use, kept while the main window lives), a
// window of its own placed beside the main one the first time.

#include "window/window_services.h"

#include <memory>

namespace blanker {

class TGroupListWindow;

class TGroupListCommands : public TWindowPart {
    Q_OBJECT
public:
    explicit TGroupListCommands(TWindowServices &services);
    ~TGroupListCommands() override;

    void acGroupListExecute();
    // The window, made when first asked for.
    TGroupListWindow *groupListWindow();

private:
    // Beside the main window where the screen has room, else at the
    // screen's right edge, over the help column rather than the preview.
    void PlaceBesideMain(QWidget *list) const;

    std::unique_ptr<TGroupListWindow> FListWindow;
    bool FPlaced = false;
};

} // namespace blanker
