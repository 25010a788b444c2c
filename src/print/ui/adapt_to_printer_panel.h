#pragma once
// The floating panel of the printer adaptation, for one printer at a time
// (the one the print commands use, named at its top): print the test
// sheet, type in where marks 1 and 2 landed and compute the correction, or
// read a scan of the sheet and accept the correction it proposes; reset it.
// A correction is the printer's own: the panel writes it into the print
// options under the printer's name, only when computed, accepted or reset,
// and says when the printer has none. The owner prints the test sheet,
// reads the scan, chooses the printer and shows or hides the panel.

#include "print/print_options.h"
#include "print/printer_calibration.h"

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

    // The printer whose correction the panel shows and sets; empty when
    // there is none to print on (nothing can be set then).
    void SetPrinter(const QString &printer);
    const QString &Printer() const { return FPrinter; }

    // Spin edits from the printer's measured values (the nominal places for
    // a printer without a correction), labels from its correction; a scan
    // result shown before is put away.
    void LoadFromOptions();
    void UpdateCorrectionLabels();
    // What a scan of the test sheet gave: the report, and the proposed
    // correction to accept when it may be taken.
    void ShowScanResult(const QString &scanName, double scanDpi, const TCalibration &result);

    void btnCalcCorrectionClick();
    void btnZeroCorrectionClick();
    void btnAcceptScanClick();

    QLabel *lblPrinter = nullptr;
    QDoubleSpinBox *edXFact1 = nullptr;
    QDoubleSpinBox *edYFact1 = nullptr;
    QDoubleSpinBox *edXFact2 = nullptr;
    QDoubleSpinBox *edYFact2 = nullptr;
    QLabel *lblXcorr = nullptr;
    QLabel *lblYcorr = nullptr;
    QLabel *lblScanResult = nullptr;
    QPushButton *btnTestPrint = nullptr;
    QPushButton *btnFromScan = nullptr;
    QPushButton *btnAcceptScan = nullptr;
    QPushButton *btnZeroCorrection = nullptr;
    QPushButton *btnCalcCorrection = nullptr;
    QPushButton *btnCloseAdaptToPrinterPanel = nullptr;
    QToolButton *btnCloseBar = nullptr;

Q_SIGNALS:
    void testPrintClicked();
    void fromScanClicked();
    void closeClicked();
    // The printer's correction was set, replaced or taken off.
    void correctionChanged(const QString &printer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDoubleSpinBox *makeSpin(const QString &name);
    void SetCorrection(const TPrinterCorrection &correction);
    void FitSize();

    TPrintOptions &FOptions;
    QString FPrinter;
    std::optional<TCalibration> FScan; // a scan's result waiting to be accepted
    QWidget *FDragBar = nullptr;
    QPoint FDragOffset;
    bool FDragging = false;
};

} // namespace blanker
