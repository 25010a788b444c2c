#pragma once
// The image work the scan's readers share (OpenCV stays inside the scan
// code): a grey image taken against its paper, its runs of ink, and the same
// image brought down in resolution without losing thin rules.

#include <opencv2/core.hpp>

namespace blanker {

// The grey below which `fraction` of the image's pixels lie.
int Percentile(const cv::Mat &m, double fraction);

// The mean grey of a band along the image's border, 1/40 of its size wide.
double BorderMean(const cv::Mat &m);

// The grey at (x, y) between pixels, bilinear; -1 outside the image.
double Sample(const cv::Mat &m, double x, double y);

// Ink, 0 (paper) to 255: the grey image against the paper's own tone,
// measured over squares of about 15 mm (a scan is lighter in one corner than
// in another, a lid shows beside the sheet), less the paper's grain. `k`:
// pixels per millimetre.
cv::Mat InkAgainstPaper(const cv::Mat &gray, double k);

// The runs of `ink` at least `mm` long, across or down (a morphological opening).
cv::Mat InkRuns(const cv::Mat &ink, double k, double mm, bool across);

// How dark printed rules are in `runs`: the darker tenth of its inked pixels
// (the middles of the rules' widths).
double RunsLevel(const cv::Mat &runs);

// `gray` scaled by s <= 1, ink first spread to about a pixel of the result,
// so that rules thinner than a pixel stay as dark as they are printed.
cv::Mat ReducedGray(const cv::Mat &gray, double s);

} // namespace blanker
