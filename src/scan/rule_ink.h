#pragma once
// The ink of a scanned sheet as a blank's rules see it: how much of a rule
// shows at a given place, how sharply it ends there, measured on an image
// whose axes are the sheet's (straightened).
//
// The grey image is taken against the paper's own tone, measured locally (a
// scan is lighter in one corner than in another, the lid shows beside the
// sheet), and looked at through morphological openings that keep straight
// runs of ink at least 2 mm long across or 4 mm down: letters, stamps,
// signatures and the data printed on a filled form mostly fall out, the
// rules stay. Along a rule the ink is read from prefix sums of each row (or
// column) of the opened image in pieces of about 3 mm, and the median of the
// pieces is the rule's ink: what crosses a few pieces of a rule neither makes
// a rule nor hides one.
//
// Ink is 0 (paper) to 255; RuleLevel() is how dark the rules of this scan
// are, so that a measure can be compared with what a printed rule gives.

#include <QImage>

#include <cstdint>
#include <vector>

namespace blanker {

class TRuleInk {
public:
    // `sheet`: grey (Format_Grayscale8), its axes along the sheet's, at `dpi`.
    TRuleInk(const QImage &sheet, double dpi);

    double K() const { return FK; } // pixels per millimetre
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // The ink of a horizontal rule on row `y` from x1 to x2 (pixels); 0 off the image.
    double Along(int y, int x1, int x2) const;
    // The ink of a vertical rule on column `x` from y1 to y2.
    double Down(int x, int y1, int y2) const;
    // How sharply a horizontal rule on row `y` (or one beside it) ends at x1
    // and x2: the ink just inside each end less the ink just outside, the
    // mean of both ends; a rule ending where it is told gives about its ink.
    double Ends(int y, int x1, int x2) const;
    // The same for the ends of a vertical rule at y1 and y2.
    double VerticalEnds(int x, int y1, int y2) const;
    // How dark the printed rules are, on the same scale.
    double RuleLevel() const { return FLevel; }

private:
    // Prefix sums of each line (row or column) of an 8-bit image.
    struct TSums {
        int Lines = 0;
        int Len = 0;
        std::vector<uint32_t> Data;
        double Mean(int line, int a, int b) const; // [a, b), clipped; 0 off the image
    };
    double Pieces(const TSums &sums, int line, int a, int b) const;
    double EndsOf(const TSums &sums, int line, int a, int b) const;

    double FK = 0;
    int FWidth = 0;
    int FHeight = 0;
    TSums FRows;    // of the horizontal runs
    TSums FColumns; // of the vertical runs
    double FLevel = 1;
};

} // namespace blanker
