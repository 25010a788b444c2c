#pragma once
// The "Оцінювання" tab: the mark system, the 12-point view, ECTS with its
// order of pieces, credits with hours, and the two floating panels of mark
// names and ECTS ranges. The controls are kept in step with the state's
// mark options, which is all the drawing reads.

#include "window/window_services.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace blanker {

class TEctsScalePanel;
class TMarkNamesPanel;
class TRadioGroup;
class TRibbonPage;
struct TMarkOptions;

class TMarksTab : public TWindowPart {
    Q_OBJECT
public:
    explicit TMarksTab(TWindowServices &services);

    TRibbonPage *createPage();
    // The tab's controls from the mark options (after loading the settings
    // and after an import has applied the sheet's mark system).
    void ShowMarkOptions();
    void UpdateMarkControlsEnabled();
    TMarkNamesPanel *markNamesPanel() const { return MarkNamesPanel; }
    TEctsScalePanel *ectsScalePanel() const { return EctsScalePanel; }

    // Reactions of the controls and of the two panels.
    void rgMarkSystemChange();
    void cbUseECTSClick();
    void cbEctsOrderChange();
    void cbEctsOrder1CloseUp();
    void acMark5NamesExecute();
    void btnMarkNamesOKClick();
    void btnCancelMarkNamesClick();
    void acEctsScaleExecute();
    void btnEctsOKClick();
    void btnEctsCancelClick();

private:
    // Shows the 12-point view or the names button, as the scale asks; with
    // `closeNamesPanel` the names panel is closed unconfirmed.
    void ShowMarkSystem(bool closeNamesPanel);
    // Asked before a scale under which the group's 5-point marks would print
    // as something else; false: the scale stays.
    bool ConfirmScaleForGroup(const TMarkOptions &wanted);
    void UpdateEctsExample();
    void RedrawMarksIfLoaded();

    TRadioGroup *rgMarkSystem = nullptr;
    TRadioGroup *rgMark12View = nullptr;
    QToolButton *btnMarkNames = nullptr;
    QCheckBox *cbUseECTS = nullptr;
    QToolButton *btnEctsScale = nullptr;
    QCheckBox *cbCreditsWithHours = nullptr;
    std::array<QComboBox *, 3> cbEctsOrder{};
    QLabel *lblEctsExample = nullptr;
    TMarkNamesPanel *MarkNamesPanel = nullptr;
    TEctsScalePanel *EctsScalePanel = nullptr;
};

} // namespace blanker
