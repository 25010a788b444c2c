#pragma once
// The print fonts' menu (under "Шрифти..." on the "Макет" tab) and the menu
// of Z styles for the empty rows of the back spread (on the "Вигляд" tab).

#include "window/window_services.h"

#include <QFont>

class QMenu;

namespace blanker {

class TFontCommands : public TWindowPart {
    Q_OBJECT
public:
    explicit TFontCommands(TWindowServices &services);

    QMenu *fontsMenu() const { return FFontsMenu; }
    QMenu *zViewMenu() const { return FZViewMenu; }

    // The chosen font of a fonts-menu tag (1..5) is taken over and the data
    // redrawn; tag -1 restores all five after asking.
    void ChooseFont(int tag);
    void ApplyChosenFont(int tag, const QFont &font = QFont());
    // The Z style of the empty rows of the back spread.
    void mBigZClick(int zView);
    // The Z menu from the state (after the settings are loaded).
    void ShowZView();

private:
    QMenu *createFontsMenu();
    QMenu *createZViewMenu();

    QMenu *FFontsMenu = nullptr;
    QMenu *FZViewMenu = nullptr;
    QList<QAction *> FZViewItems;
};

} // namespace blanker
