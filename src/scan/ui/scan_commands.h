#pragma once
// The scanned blank on the "Макет" tab: "Скан бланка..." opens a scan of the
// empty blank for the spread shown (placed on the sheet by the paper's edges
// or by the blank's own rules; a doubtful placement is told at once), the
// preview draws it with the grey blank (or in its place) at the chosen
// opacity, and "Підігнати лінії до скану" moves the spread's lines to the
// rules found on it as one step of the undo list, then says how sure the fit
// is and lists the lines moved and those not found. A fit with doubts (too
// few lines found, the placement doubtful) moves nothing unless the user says
// so. The scan, its resolution, placement and opacity are remembered per
// layout and spread.
//
// The window gives the hooks (file choice, messages, the resolution question,
// the question before a doubtful fit, a redraw) and draws the scan through
// DrawScan right after the blank.

#include "scan/blank_scan.h"
#include "scan/scan_fit.h"
#include "scan/scan_memory.h"
#include "scan/scan_reader.h"

#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QObject>
#include <QSet>

#include <functional>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QMenu;
class QPainter;
class QSlider;
class QToolButton;
class QWidget;

namespace blanker {

class TWindowServices;
class TRibbonPage;
class TSharedData;

// The short account of a fit: how the sheet was placed, how many lines moved,
// stayed or were not found, the doubts, which lines moved by how much and
// which were not found; whether the moves were made.
class TScanFitReport : public QDialog {
    Q_OBJECT
public:
    explicit TScanFitReport(QWidget *parent = nullptr);
    void Show(const TScanFit &fit, double dpi, bool applied);
    QStringList Items() const;
    QString Summary() const;

private:
    QLabel *FSummary;
    QListWidget *FList;
};

class TScanCommands : public QObject {
    Q_OBJECT
public:
    TScanCommands(TAppState &state, TSharedData &shared, QWidget *window);

    // "Скан бланка" on the ribbon: a button whose menu holds the commands
    // and the controls below.
    QAction *MenuAction() const { return FMenuAction; }
    // Gives the button made for MenuAction on `page` its menu.
    void AttachTo(TRibbonPage &page);
    QAction *OpenAction() const { return FOpen; }
    QAction *FitAction() const { return FFit; }
    QAction *RemoveAction() const { return FRemove; }
    // The opacity, the grey blank over the scan and the hand shift, for the ribbon.
    QWidget *Controls() const { return FControls; }

    std::function<QString(const QString &filter)> ChooseFile;
    std::function<void(QMessageBox::Icon, const QString &)> Tell;
    // The resolution for a file that gives none; 0 when the user cancels.
    std::function<int()> AskDpi;
    // The question before a doubtful fit is applied: true to move the lines.
    std::function<bool(const QString &question)> Confirm;
    std::function<void()> Redraw;

    // The scan of the shown spread at the preview's scale, over the blank
    // just drawn: multiplied into it, or in its place when the grey blank is
    // not wanted. Nothing without a scan.
    void DrawScan(QPainter &painter);

    // "Скан бланка..." with a file chosen; false when it was not opened.
    bool OpenScan(const QString &fileName);
    void FitToScan();
    void RemoveScan();
    // The layout in use was saved under another name: its scans go with it.
    void LayoutSavedAs(const QString &oldLayoutKey);
    bool HasScan();
    const TScanSettings &Settings() const { return FSettings; }
    void SetOpacity(int percent);
    void SetBlankToo(bool on);
    void SetShift(double xMm, double yMm);
    TScanFitReport *Report() const { return FReport; }
    TScanMemory &Memory() { return FMemory; }
    // How many times the preview image of the scan was made (once per zoom step).
    int ViewsMade() const { return FViewsMade; }

private:
    void Sync();
    void Remember();
    void UpdateControls();

    TAppState &FState;
    TSharedData &FShared;
    QWidget *FWindow;
    TScanMemory FMemory;
    QAction *FMenuAction;
    QMenu *FMenu;
    QAction *FOpen;
    QAction *FFit;
    QAction *FRemove;
    QWidget *FControls;
    QSlider *FOpacity;
    QCheckBox *FBlankToo;
    QDoubleSpinBox *FShiftX;
    QDoubleSpinBox *FShiftY;
    TScanFitReport *FReport;

    QString FKey;       // the layout and spread the scan belongs to
    TScanSettings FSettings;
    TScanImage FScan;   // empty without a scan
    QSet<QString> FReported; // missing scans already told
    QImage FView;       // the scan at the preview's scale
    QString FViewKey;
    int FViewsMade = 0;
    bool FSyncing = false;
};

// Makes the commands for `window`, with its file choice, messages and redraw.
TScanCommands *MakeScanCommands(TWindowServices &window);

} // namespace blanker
