#pragma once
// The floating panel that renames the marks of the 5-point scale: seven
// edits (5, 4, 3, 2, "зар", "нз", "зв"), the 5-point view and a live example
// of the mark 4. The edits are a draft: they are filled from MarkNames when
// the panel opens and written back only by `ApplyToOptions` (the owner's OK);
// the view, by contrast, is an option in step with its radio group, taking
// effect at the next drawing whether the panel is confirmed or not.

#include "marks/mark_settings.h"

#include <QFrame>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace blanker {

class TRadioGroup;

class TMarkNamesPanel : public QFrame {
    Q_OBJECT
public:
    TMarkNamesPanel(TMarkOptions &options, QWidget *parent);

    // Edits from MarkNames, the view from the options.
    void LoadFromOptions();
    // The seven names as typed, in the panel's order.
    TMark5Names Names() const;
    // MarkNames rebuilt from the edits.
    void ApplyToOptions();

    QLineEdit *edMarkNames5 = nullptr;
    QLineEdit *edMarkNames4 = nullptr;
    QLineEdit *edMarkNames3 = nullptr;
    QLineEdit *edMarkNames2 = nullptr;
    QLineEdit *edMarkNamesPassed = nullptr;
    QLineEdit *edMarkNamesNotPassed = nullptr;
    QLineEdit *edMarkNamesFreed = nullptr;
    TRadioGroup *rgMark5View = nullptr;
    QLabel *lblMark5Example = nullptr;
    QPushButton *btnMarkNamesOK = nullptr;
    QPushButton *btnCancelMarkNames = nullptr;

Q_SIGNALS:
    void okClicked();
    void cancelClicked();

private:
    void UpdateExample();

    TMarkOptions &FOptions;
    std::array<QLineEdit *, Mark5NameFieldCount> FEdits{};
};

} // namespace blanker
