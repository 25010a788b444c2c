#pragma once
// The "Друк" tab: one sheet on the current printer, the print dialog, the
// whole group as one job, the printer adaptation panel with its test sheet,
// and the print options. The printer is the system's default until the
// print dialog chooses another; the drawing state is the preview's,
// switched to the printer while a job runs.

#include "window/window_services.h"

#include <memory>

class QCheckBox;
class QPrinter;

namespace blanker {

class TAdaptToPrinterPanel;
class TPagePainter;
class TPrintJournalUi;
class TRibbonPage;

class TPrintTab : public TWindowPart {
    Q_OBJECT
public:
    explicit TPrintTab(TWindowServices &services);
    ~TPrintTab() override;

    TRibbonPage *createPage();
    // The options' boxes from the state (after loading, after the PDF dialog).
    void ShowPrintOptions();

    QPrinter &printer();
    // The printer as the print commands choose it before a job; nullptr when
    // the print dialog was cancelled.
    QPrinter *ReadyPrinter() { return EnsurePrinterChosen() ? &printer() : nullptr; }
    // The printer `name` from now on, as if chosen in the print dialog;
    // empty: the system's default again.
    void UsePrinter(const QString &name);
    // The margins of the sheet the chosen printer cannot reach, in millimetres.
    QMarginsF UnprintableMargins();
    TAdaptToPrinterPanel *adaptToPrinterPanel() const { return AdaptToPrinterPanel; }
    // The journal of printed blanks: its window, the reprint question, recording.
    TPrintJournalUi *journal() const { return FJournalUi; }
    // The grade sheet the group came from, recorded with every sheet printed.
    void SetSheetFile(const QString &fileName) { FSheetFile = fileName; }
    // The print dialog: true when the user confirms a printer. Replaceable,
    // so a test can choose the printer without a modal dialog.
    std::function<bool(QPrinter &)> PrintDialog;
    // Draws the spread `part` of graduate `pupil` (index into the state's
    // Pupils) on a printer page: the data, then with `withBlank` the blank's
    // lines and captions over it. Given by the page drawing; without it the
    // print commands refuse to print. Returns what was left off the sheet.
    std::function<QStringList(TPagePainter &painter, int pupil, TPart part, bool withBlank)> DrawSpread;

    // One sheet with the shown spread of the selected graduate on the
    // current printer; then, with auto-advance on, the next graduate.
    void acPrintExecute();
    // The print dialog, then the same on the printer chosen.
    void acSelectPrinterExecute();
    // The shown spread of every graduate in the list, or of the checked ones
    // when any is checked, as one job of one sheet each, in list order (last
    // first with "У зворотному порядку").
    void acPrintGroupExecute();
    void acAdaptToPrinterExecute();
    void btnCloseAdaptToPrinterPanelClick();
    void btnTestPrintClick();

private:
    // Sheets of `pupils` as one job; false with the message shown on failure.
    bool PrintPupils(const QList<int> &pupils);
    // With printers installed but none chosen and no default one, the print
    // dialog lets the user choose; false when it was cancelled.
    bool EnsurePrinterChosen();
    // The print dialog; true when the user chose a printer (or a file),
    // which is used from then on.
    bool ChoosePrinter();

    std::unique_ptr<QPrinter> FPrinter;
    bool FPrinterChosen = false; // chosen by the user in the print dialog
    QStringList FPrintWarnings;  // "graduate, spread: what was left off" of the running job
    TAdaptToPrinterPanel *AdaptToPrinterPanel = nullptr;
    TPrintJournalUi *FJournalUi = nullptr;
    QString FSheetFile;
    QCheckBox *cbAutoNext = nullptr;
    QCheckBox *cbPrintWithBlank = nullptr;
    QCheckBox *cbReverseOrder = nullptr;
};

} // namespace blanker
