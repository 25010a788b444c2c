#pragma once
// The floating panel of the ECTS ranges: for each grade A, B, C, D, E, FX, F
// a "від" and a "до" spin edit (1..100), and a note that says at once which
// sums no range claims and which several ranges claim, and what is printed
// for them. The spin edits are a draft: filled from the options when the
// panel opens, written back only by `ApplyToOptions` (the owner's OK).
// Nothing is refused, since overlaps and gaps have a defined result.

#include "marks/mark_options.h"

#include <QFrame>

#include <array>

class QLabel;
class QPushButton;
class QSpinBox;

namespace blanker {

class TEctsScalePanel : public QFrame {
    Q_OBJECT
public:
    TEctsScalePanel(TMarkOptions &options, QWidget *parent);

    void LoadFromOptions();
    // The ranges as the spin edits show them.
    std::array<TEctsRange, EctsGradeCount> Ranges() const;
    void ApplyToOptions();
    // The spin edit of a grade's lower or upper bound (edAmin ... edFmax).
    QSpinBox *Edit(TEctsGrade grade, bool upper) const { return FEdits[grade][upper ? 1 : 0]; }

    QLabel *lblEctsNote = nullptr;
    QPushButton *btnEctsOK = nullptr;
    QPushButton *btnEctsCancel = nullptr;

Q_SIGNALS:
    void okClicked();
    void cancelClicked();

private:
    void UpdateNote();

    TMarkOptions &FOptions;
    std::array<std::array<QSpinBox *, 2>, EctsGradeCount> FEdits{};
};

} // namespace blanker
