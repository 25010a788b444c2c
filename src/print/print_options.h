#pragma once
// Printing options kept in step with the controls of the "Друк" tab and of
// the printer adaptation panel.
//
// The printer correction belongs to a printer: each keeps its own under its
// name (a CUPS queue's name), and a job takes the correction of the printer
// it goes to. A printer without one prints with none, and so does output to
// a file.

#include <QMap>
#include <QString>
#include <optional>

namespace blanker {

// A printer correction in millimetres, added on paper only to every X (Y)
// (single precision, as it is stored).
struct TCorrection {
    float Xcorr = 0;
    float Ycorr = 0;
    bool operator==(const TCorrection &) const = default;
};

// One printer's correction with the distances measured on its test sheet
// that gave it (with a ruler, or read from a scan).
struct TPrinterCorrection {
    float Xcorr = 0;
    float Ycorr = 0;
    double XFact1 = 50;
    double XFact2 = 120;
    double YFact1 = 50;
    double YFact2 = 120;
    TCorrection Correction() const { return {Xcorr, Ycorr}; }
    bool operator==(const TPrinterCorrection &) const = default;
};

struct TPrintOptions {
    bool AutoNext = true;         // select the next graduate after printing
    bool PrintWithBlank = false;  // print the blank's own rules and captions too
    // A group (printed or saved as PDF) last graduate first, for printers
    // that stack their sheets face up.
    bool ReverseOrder = false;
    // The printer chosen in the print dialog, kept between runs; empty: the
    // system's default printer.
    QString Printer;
    // Where the print journal is kept: empty for the file in the user's
    // folder, or a PostgreSQL server's URI (without a password).
    QString Journal;
    // Each printer's correction, by the printer's name.
    QMap<QString, TPrinterCorrection> Corrections;
    // A correction of settings written when one correction served every
    // printer, not yet given to the printer it was measured on (see
    // AssignUnassignedCorrection).
    std::optional<TPrinterCorrection> UnassignedCorrection;

    // The correction of `printer`; none for a printer without its own and
    // for an empty name (a file).
    TCorrection CorrectionFor(const QString &printer) const
    {
        const auto it = Corrections.constFind(printer);
        return printer.isEmpty() || it == Corrections.constEnd() ? TCorrection() : it->Correction();
    }
    bool HasCorrection(const QString &printer) const { return !printer.isEmpty() && Corrections.contains(printer); }
};

} // namespace blanker
