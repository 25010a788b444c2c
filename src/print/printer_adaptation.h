#pragma once
// Printer adaptation: a test sheet with cross marks at known places on
// paper, printed without any correction; the user measures where marks 1
// and 2 landed (or a scan of the sheet is read, see printer_calibration.h)
// and the printer's correction is the mean difference between the nominal
// and the measured positions.

#include "print/print_options.h"
#include "render/page_painter.h"

#include <QPointF>
#include <QString>

namespace blanker {

// Where the centres of the two marks measured with a ruler are meant to be,
// mm from the left and from the top paper edge.
inline constexpr double kMark1Mm = 50;
inline constexpr double kMark2Mm = 120;

// Every cross of the test sheet, mm from the left and top paper edges:
// marks 1 and 2 for the ruler, 3 and 4 for the scan. No turn or mirror
// takes the four onto themselves, so on a scan they also tell which way up
// the sheet lies. Each cross is two strokes 20 mm long crossing at their
// middles, 0.3 mm wide; all lie within 240 x 170 mm, on any paper a
// landscape page of A4 or Letter gives.
inline constexpr int kTestMarkCount = 4;
inline constexpr QPointF kTestMarks[kTestMarkCount] = {{50, 50}, {120, 120}, {230, 50}, {50, 160}};
inline constexpr double kTestMarkArmMm = 10;
inline constexpr double kTestMarkPenMm = 0.3;

// Xcorr = ((50 - XFact1) + (120 - XFact2)) / 2, Ycorr likewise, computed in
// double precision and kept in single precision. Measured 52 and 122 give -2:
// everything on paper moves 2 mm to the left.
TCorrection CalcCorrection(double xFact1, double xFact2, double yFact1, double yFact2);
// The same from the measured values of `correction`, stored into its Xcorr
// and Ycorr (the new correction replaces the old one).
TCorrection CalcCorrection(TPrinterCorrection &correction);
// The measured values back to the nominal ones, which gives no correction.
void ZeroCorrection(TPrinterCorrection &correction);
// A correction with the measured values a ruler would have given for it
// (marks 1 and 2 where the correction says they landed).
TPrinterCorrection CorrectionWithMeasures(double xcorr, double ycorr);

// "Корекція по горизонталі:  0,0 мм": the number right-aligned in four
// characters with one decimal, in the user's decimal separator.
QString XcorrCaption(float xcorr);
QString YcorrCaption(float ycorr);
// What a printer prints with, for the status bar and the panel:
// "«HP_LaserJet»: корекція −1,5 мм / +0,5 мм", "«HP_LaserJet»: без
// корекції"; "файл: без корекції" for an empty name.
QString PrinterCorrectionCaption(const TPrintOptions &options, const QString &printer);

// Gives a correction of old settings (one correction for every printer) to
// `printerInUse`, the printer the program prints on, unless that printer
// has one of its own by now. Does nothing without such a correction or
// without a printer (it waits then for one). True when it was given.
bool AssignUnassignedCorrection(TPrintOptions &options, const QString &printerInUse);

// The test sheet on a printer page (the painter's state on the printer; the
// job runs with no correction): the crosses of kTestMarks, labels "1" to
// "4" with their left edge 5 mm left of and their bottom 5 mm above each
// centre, the instruction from x = 60 with bottoms at 60, 60 + d, ..., d
// being the line step of `fontOthers`, and a line naming `printer` at the
// bottom. The canvas font and pen come back as they were.
void DrawTestSheet(TPagePainter &painter, const TDtkFont &fontOthers, const QString &printer = {});

// The instruction's lines, in order.
QStringList TestSheetInstruction();

// The test sheet as a one-page PDF, A4 landscape, to print from another
// program (at 100 %: a page printed "fit to page" shows on its scan as
// scaled). Written whole or not at all; false with the reason in Ukrainian.
bool WriteTestSheetPdf(const QString &fileName, const TDtkFont &fontOthers, QString *error);

} // namespace blanker
