#pragma once
// The printer side of printing: the page set-up of a QPrinter for a spread
// and the print job that draws pages on it with the millimetre painter.
//
// The printer paints the full page, so its painter's origin is the paper's
// edge: a millimetre on the layout is a millimetre from the edge of the
// sheet on every printer, whatever its unprintable margins.

#include "print/print_options.h"
#include "render/draw_state.h"
#include "render/page_painter.h"

#include <QString>
#include <functional>

class QPrinter;

namespace blanker {

// The message when the printer's page cannot be set up.
QString DeviceModeError();
// Why a page set-up failed, in words for the user.
enum class TPrinterSetupFailure {
    NoPrinterInstalled, // the system has no printer at all
    PaperRefused,       // the printer cannot take the sheet
    DeviceRefused,      // the printer refused the orientation or margins
};
QString PrinterSetupMessage(TPrinterSetupFailure failure, const QString &printerName, int widthMm = 209,
                            int lengthMm = 297);

// Paper `widthMm` wide and `lengthMm` long (209 x 297 for a spread),
// landscape, so the page is 297 x 209 mm; full-page painting at the
// printer's resolution. With `setPaper` false only the orientation is set
// and the printer's own paper stays. False with the reason in `error`: no
// printer installed, a sheet the printer cannot take (naming the printer),
// or DeviceModeError() when it refuses the rest of the set-up.
bool SetupPrinterPage(QPrinter &printer, bool setPaper, QString *error, int widthMm = 209, int lengthMm = 297);

struct TPrintResult {
    bool Ok = false;
    bool Stopped = false;  // Stop was asked for: the sheets after it were not sent
    int PagesPrinted = 0;  // whole sheets drawn and sent
    bool HandedOver = false; // the job (its first PagesPrinted sheets) reached the print system
    qint64 JobNumber = 0;  // the print system's number of the job; 0 when it does not tell
    QString Error;         // why it failed or stopped, for the user
};

// What is done while a job is handed to the print system, record first
// (the print journal's part). Record and Numbered may refuse with the
// reason: then no sheet reaches the printer.
struct TJobHandOver {
    // The first `sheets` sheets are drawn and none has reached the printer.
    std::function<bool(int sheets, QString *error)> Record;
    // The print system gave the job its number; its pages have not gone yet.
    std::function<bool(qint64 number, QString *error)> Numbered;
    // The print system accepted the job. False with the reason when that
    // could not be written down (the sheets went all the same).
    std::function<bool(QString *error)> Accepted;
    // The job surely did not print: what Record wrote is taken back.
    std::function<void()> Withdraw;
};

// Draws page `index` (0-based) of the job.
using TDrawPage = std::function<void(TPagePainter &painter, int index)>;

// The name a job on `printer` takes its correction by: the printer's own,
// or empty for output to a file.
QString CorrectionPrinterName(const QPrinter &printer);

// One print job of `pages` sheets on `printer`, set up before. On a CUPS
// printer the pages are drawn into a file first and handed to the queue as
// a job of their own (TCupsJob), so the job's number is known; with
// `handOver` its steps are taken on the way: the sheets are recorded after
// they are drawn and before they go, the job's number written before its
// pages reach the queue, the job confirmed once the queue accepted it. For the job
// `state` draws on the printer with the printer's geometry and `correction`;
// PrintingWithBlank is `withBlank`. The canvas font starts as
// "Times New Roman". `stopRequested` is asked before every sheet: once it
// answers true no further sheet is drawn or sent (before the first, no job is
// begun at all). A sheet whose drawing fails is covered white and the job
// ends there. Whatever happens, the state's target and blank flag are
// restored before it returns; the printer geometry keeps the job's values.
TPrintResult RunPrintJob(QPrinter &printer, TDrawState &state, const TCorrection &correction, bool withBlank,
                         int pages, const TDrawPage &drawPage, const std::function<bool()> &stopRequested = {},
                         const std::function<void(int index)> &progress = {}, const TJobHandOver *handOver = nullptr);
// The same with the correction `options` keep for the printer the job goes
// to (none for a printer without one, or a file).
TPrintResult RunPrintJob(QPrinter &printer, TDrawState &state, const TPrintOptions &options, bool withBlank,
                         int pages, const TDrawPage &drawPage, const std::function<bool()> &stopRequested = {},
                         const std::function<void(int index)> &progress = {}, const TJobHandOver *handOver = nullptr);

} // namespace blanker
