#pragma once
// The printer correction read from a scan of the printed test sheet.
//
// The test sheet (DrawTestSheet) carries four crosses at known places and is
// printed without any correction. On the scan each cross is found by its
// shape (two strokes of 20 mm crossing at their middles) and its centre is
// taken to a fraction of a pixel as the centre of its ink. The four make a
// pattern no turn or mirror repeats, so they tell which way up the sheet
// lies, whatever quarter turn the scan has.
//
// Distances are measured, as with a ruler, from the paper's left and top
// edges, found where the sheet lies on a darker background (the scanner's
// lid open, or a dark sheet over it); without visible edges the image's own
// edges are taken for the paper's, and the result says so.
//
// One placement is fitted to the crosses, in millimetres on the paper: a
// shift, a turn and a scale. The correction proposed is the shift that puts
// the middle of the spread where it belongs, to 0.1 mm. A page printed
// scaled ("fit to page") or turned more than a paper path turns a sheet is
// reported as such: no shift mends it, and the result is not to be taken.
//
// Scans come through the reader of scanned blanks (ReadScanImage), with its
// formats and bounds, at its working resolution.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace blanker {

// A print scaled by more than this (a fraction) is not the printer's own
// 100 %; nor is one turned against the paper's edges by more than this many
// degrees (a sheet fed askew turns less).
inline constexpr double kCalibrationScaleTolerance = 0.005;
inline constexpr double kPaperPathTurnDeg = 0.5;
// The resolutions a scan of the test sheet may have.
inline constexpr double kCalibrationMinDpi = 150;
inline constexpr double kCalibrationMaxDpi = 2400;

struct TCalibration {
    bool Ok = false;          // the marks were found and a correction is proposed
    QString Error;            // why not, in Ukrainian
    double Dpi = 0;           // the scan's resolution the distances come from
    int MarksFound = 0;       // of kTestMarkCount
    bool EdgesFound = false;  // measured from the paper's edges (else from the image's)
    int QuarterTurns = 0;     // how the sheet lies on the scan: 0 upright, 1 turned clockwise, ...
    // Where the marks' centres lie, mm from the paper's left and top edges,
    // in the order of kTestMarks; (NaN, NaN) for a mark not found.
    QList<QPointF> Marks;
    // The page as printed against the paper: its scale (1 = 100 %), its turn
    // in degrees (clockwise positive), and the shift of the spread's middle.
    double Scale = 1;
    double TurnDeg = 0;
    double ShiftXMm = 0;
    double ShiftYMm = 0;
    // The largest distance of a mark from where the fitted placement puts it.
    double ResidualMm = 0;
    // The correction proposed, rounded to 0.1 mm: what the panel would set.
    double XcorrMm = 0;
    double YcorrMm = 0;
    bool Scaled = false; // Scale is off 100 % by more than the tolerance
    bool Turned = false; // TurnDeg is more than a paper path explains

    // Whether the correction may be taken: found, neither scaled nor turned.
    bool Acceptable() const { return Ok && !Scaled && !Turned; }
};

// Reads the test sheet off a grey scan of `dpi` pixels per inch.
TCalibration MeasureTestSheet(const QImage &gray, double dpi);

// What was measured and proposed, in lines for the user: the marks and the
// edges, the scale and the turn, the proposed correction, and what keeps it
// from being taken.
QStringList CalibrationReport(const TCalibration &result);

// The result as one JSON object: printer, dpi, x_mm, y_mm (the proposed
// correction), scale, turn_deg, shift_x_mm, shift_y_mm, marks_found,
// edges_found, scaled, turned, acceptable, saved, marks and, when it failed,
// error.
QByteArray CalibrationJson(const TCalibration &result, const QString &printer, bool saved);

} // namespace blanker
