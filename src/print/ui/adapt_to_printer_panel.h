#pragma once
// The floating panel of the printer adaptation: print the test sheet, type in
// where its marks landed, compute or reset the printer correction. The panel
// keeps the measured values of the print options in step with its spin edits
// and writes the correction there; the owner prints the test sheet and
// shows or hides the panel.

#include "print/print_options.h"

#include <QFrame>
#include <QPoint>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace blanker {

class TAdaptToPrinterPanel : public QFrame {
    Q_OBJECT
public:
    TAdaptToPrinterPanel(TPrintOptions &options, QWidget *parent);

    // Spin edits from the options, labels from the correction in force.
    void LoadFromOptions();
    void UpdateCorrectionLabels();

    void btnCalcCorrectionClick();
    void btnZeroCorrectionClick();

    QDoubleSpinBox *edXFact1 = nullptr;
    QDoubleSpinBox *edYFact1 = nullptr;
    QDoubleSpinBox *edXFact2 = nullptr;
    QDoubleSpinBox *edYFact2 = nullptr;
    QLabel *lblXcorr = nullptr;
    QLabel *lblYcorr = nullptr;
    QPushButton *btnTestPrint = nullptr;
    QPushButton *btnZeroCorrection = nullptr;
    QPushButton *btnCalcCorrection = nullptr;
    QPushButton *btnCloseAdaptToPrinterPanel = nullptr;
    QToolButton *btnCloseBar = nullptr;

Q_SIGNALS:
    void testPrintClicked();
    void closeClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDoubleSpinBox *makeSpin(const QString &name, double *value);

    TPrintOptions &FOptions;
    QWidget *FDragBar = nullptr;
    QPoint FDragOffset;
    bool FDragging = false;
};

} // namespace blanker
