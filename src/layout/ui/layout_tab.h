#pragma once
// The "Макет" tab: the layout file (open, save, save as, the default back),
// the number of parts of the title spread, the blank's structure window, the
// fonts' button, undo and redo, and the notice of unsaved changes.

#include "window/window_services.h"

class QLabel;
class QMenu;
class QSlider;

namespace blanker {

class TRibbonPage;
class TScanCommands;
class TStructureF;

class TLayoutTab : public TWindowPart {
    Q_OBJECT
public:
    explicit TLayoutTab(TWindowServices &services);

    // The tab; the fonts' menu comes from the fonts.
    TRibbonPage *createPage(QMenu *fontsMenu);
    // The unsaved-changes notice for the status bar.
    QLabel *statusLabel() const { return FStatus; }
    TStructureF *structureWindow() const { return StructureF; }
    // The scanned blank under the preview and the lines fitted to it.
    TScanCommands *scanCommands() const { return FScanCommands; }

    // True when a layout was opened.
    bool acOpenBlankExecute();
    bool SaveLayoutAs();
    void acSaveBlankSettingsExecute();
    void acRestoreDefaultBlankExecute();
    // The structure window, modal; OK keeps the changes (the layout counts as
    // changed), anything else reads the layout in use again.
    void acBlankStructureExecute();
    // The controls from the layout in use (after the settings are loaded).
    void ShowLayoutOptions();
    void IdleUpdate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createPartsSlider();
    void createStructureWindow();
    void layoutStateChanged();

    QSlider *sl3parts = nullptr;
    QLabel *lblModified = nullptr;
    QLabel *FStatus = nullptr;
    TStructureF *StructureF = nullptr;
    TScanCommands *FScanCommands = nullptr;
};

} // namespace blanker
