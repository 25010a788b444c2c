#pragma once
// The "Друк" tab: one sheet on the current printer, the print dialog, the
// whole group or the graduates selected in the list as one job, the printer
// adaptation panel with its test sheet, and the print options. The printer
// is the system's default until the print dialog chooses another, which is
// kept between runs (until it is gone from the system); each job takes the
// correction of the printer it goes to, and the status bar names the
// printer with its correction. The drawing state is the preview's,
// switched to the printer while a job runs.

#include "journal/print_journal.h"
#include "window/window_services.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPrinter;

namespace blanker {

class TAdaptToPrinterPanel;
class TElidedLabel;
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
    // The printer the print commands use now: the one chosen (empty for a
    // file), else the system's default (empty when there is none).
    QString PrinterInUse();
    // At start: the printer chosen in an earlier run, unless it has gone
    // from the system (said once, and forgotten); a correction of older
    // settings, made when one served every printer, given to the printer in use.
    void RestorePrinter();
    // The status bar's label: the printer in use and its correction.
    TElidedLabel *printerStatusLabel() const { return lblPrinter; }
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
    // The shown spread of every graduate in the list as one job of one
    // sheet each, in list order (last first with "У зворотному порядку").
    void acPrintGroupExecute();
    // The same graduates on both sides: the titles, the pause to turn the
    // stack (asked with "Продовжити" and "Зупинити"), then the backs in the
    // order of the titles.
    void acPrintGroupBothExecute();
    // The same for the graduates selected in the list, with the same
    // questions (the check's errors on their sheets).
    void acPrintSelectedExecute();
    void acAdaptToPrinterExecute();
    void btnCloseAdaptToPrinterPanelClick();
    // The test sheet, without correction, on the printer chosen in the
    // print dialog, which becomes the printer in use.
    void btnTestPrintClick();
    // A scan of the test sheet read into the panel's proposal.
    void btnFromScanClick();
    // The resolution of a scan whose file does not give it, in dpi; 0 when
    // cancelled. Replaceable for tests.
    std::function<int()> AskScanDpi;

private:
    // Sheets of `pupils` as one job; false with the message shown on failure.
    bool PrintPupils(const QList<int> &pupils);
    // The same on `part`, whatever spread is shown.
    bool PrintPupils(const QList<int> &pupils, TPart part);
    // The spoiled sheets of the group in the window, still owed (from the
    // journal's window), asked once and printed again: the titles, then the
    // backs, each on its own spread.
    void ReprintSpoiledSheets(const QList<TJournalRecord> &sheets);
    // The graduates of a group job in print order, once the questions before
    // it (layout, institution name, errors, printer) are answered; empty: none.
    QList<int> GroupToPrint();
    // With printers installed but none chosen and no default one, the print
    // dialog lets the user choose; false when it was cancelled.
    bool EnsurePrinterChosen();
    // The print dialog; true when the user chose a printer (or a file),
    // which is used from then on.
    bool ChoosePrinter();
    // The status bar and the panel after the printer or its correction changed.
    void ShowPrinter();
    // Asks before printing sheets of `pupils` on `part` that the group check
    // finds errors on; true to print.
    bool ConfirmSheetErrors(const QList<int> &pupils, TPart part);

    std::unique_ptr<QPrinter> FPrinter;
    bool FPrinterChosen = false; // chosen by the user in the print dialog
    QStringList FPrintWarnings;  // "graduate, spread: what was left off" of the running job
    TAdaptToPrinterPanel *AdaptToPrinterPanel = nullptr;
    TPrintJournalUi *FJournalUi = nullptr;
    QString FSheetFile;
    QCheckBox *cbAutoNext = nullptr;
    QCheckBox *cbPrintWithBlank = nullptr;
    QCheckBox *cbReverseOrder = nullptr;
    TElidedLabel *lblPrinter = nullptr;
};

} // namespace blanker
