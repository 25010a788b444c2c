#pragma once
// Printing options kept in step with the controls of the "Друк" tab and of
// the printer adaptation panel.

namespace blanker {

struct TPrintOptions {
    bool AutoNext = true;         // select the next graduate after printing
    bool PrintWithBlank = false;  // print the blank's own rules and captions too
    // A group (printed or saved as PDF) last graduate first, for printers
    // that stack their sheets face up.
    bool ReverseOrder = false;
    // Printer correction in millimetres, added on paper only (single precision,
    // as it is stored).
    float Xcorr = 0;
    float Ycorr = 0;
    // The values measured on the test sheet.
    double XFact1 = 50;
    double XFact2 = 120;
    double YFact1 = 50;
    double YFact2 = 120;
};

} // namespace blanker
