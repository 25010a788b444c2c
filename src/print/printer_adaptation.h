#pragma once
// Printer adaptation: a test sheet with two cross marks at known places on
// paper; the user measures where they landed and the printer correction is
// the mean difference between the nominal and the measured positions.

#include "print/print_options.h"
#include "render/page_painter.h"

#include <QString>

namespace blanker {

// Where the centres of the two marks are meant to be, mm from the left and
// from the top paper edge.
inline constexpr double kMark1Mm = 50;
inline constexpr double kMark2Mm = 120;

struct TCorrection {
    float Xcorr = 0;
    float Ycorr = 0;
};

// Xcorr = ((50 - XFact1) + (120 - XFact2)) / 2, Ycorr likewise, computed in
// double precision and kept in single precision. Measured 52 and 122 give -2:
// everything on paper moves 2 mm to the left.
TCorrection CalcCorrection(double xFact1, double xFact2, double yFact1, double yFact2);
// The same from the measured values of `options`, stored into its Xcorr and
// Ycorr (the new correction replaces the old one).
TCorrection CalcCorrection(TPrintOptions &options);
// The measured values back to the nominal ones, which gives no correction.
void ZeroCorrection(TPrintOptions &options);

// "Корекція по горизонталі:  0,0 мм": the number right-aligned in four
// characters with one decimal, in the user's decimal separator.
QString XcorrCaption(float xcorr);
QString YcorrCaption(float ycorr);

// The test sheet on a printer page (the painter's state on the printer, the
// correction in force): cross 1 centred on (50, 50) with the label "1" at
// (45, 45), cross 2 on (120, 120) with "2" at (115, 115), each stroke 20 mm
// long, and three lines of instruction from x = 60 with bottoms at 60, 60 + d
// and 60 + 2d, d being the line step of `fontOthers`. The canvas font comes
// back as it was.
void DrawTestSheet(TPagePainter &painter, const TDtkFont &fontOthers);

// The instruction's lines, in order.
QStringList TestSheetInstruction();

} // namespace blanker
