#include "scan/rule_ink.h"

#include "scan/scan_ink.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace blanker {

namespace {

// Ink runs shorter than these are letters, not rules.
constexpr double kHorizontalRunMm = 2.0;
constexpr double kVerticalRunMm = 4.0;
// A rule is read in pieces of about this length.
constexpr double kPieceMm = 3.0;
constexpr int kMostPieces = 31;
// The ink just inside and just outside a rule's end is taken over this
// length: short, so that an end found a millimetre away counts for nothing.
constexpr double kEndMm = 1.0;
// How dark the rules are is read from runs at least this long.
constexpr double kLevelRunMm = 10.0;
// The paper's tone is taken over squares of about this side.
constexpr double kPaperMm = 15.0;
// Grey levels this close to the paper's are no ink (the grain of the paper).
constexpr int kPaperGrain = 10;

int Odd(int n)
{
    return n % 2 == 0 ? n + 1 : n;
}

} // namespace

double TRuleInk::TSums::Mean(int line, int a, int b) const
{
    if (line < 0 || line >= Lines)
        return 0;
    if (a > b)
        std::swap(a, b);
    a = std::clamp(a, 0, Len);
    b = std::clamp(b, 0, Len);
    if (b <= a)
        return 0;
    const uint32_t *s = &Data[size_t(line) * size_t(Len + 1)];
    return double(s[b] - s[a]) / double(b - a);
}

int Percentile(const cv::Mat &m, double fraction)
{
    std::array<qint64, 256> hist{};
    for (int y = 0; y < m.rows; ++y) {
        const uchar *row = m.ptr<uchar>(y);
        for (int x = 0; x < m.cols; ++x)
            ++hist[row[x]];
    }
    const qint64 want = qint64(fraction * double(m.total()));
    qint64 sum = 0;
    for (int v = 0; v < 256; ++v) {
        sum += hist[size_t(v)];
        if (sum >= want)
            return v;
    }
    return 255;
}

double BorderMean(const cv::Mat &m)
{
    const int bx = std::max(1, m.cols / 40), by = std::max(1, m.rows / 40);
    double sum = 0;
    qint64 n = 0;
    auto add = [&](const cv::Rect &r) {
        sum += cv::sum(m(r))[0];
        n += r.area();
    };
    add(cv::Rect(0, 0, m.cols, by));
    add(cv::Rect(0, m.rows - by, m.cols, by));
    add(cv::Rect(0, by, bx, m.rows - 2 * by));
    add(cv::Rect(m.cols - bx, by, bx, m.rows - 2 * by));
    return n > 0 ? sum / double(n) : 255.0;
}

double Sample(const cv::Mat &m, double x, double y)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    if (x0 < 0 || y0 < 0 || x0 + 1 >= m.cols || y0 + 1 >= m.rows)
        return -1;
    const double fx = x - x0, fy = y - y0;
    const double a = m.at<uchar>(y0, x0), b = m.at<uchar>(y0, x0 + 1);
    const double c = m.at<uchar>(y0 + 1, x0), d = m.at<uchar>(y0 + 1, x0 + 1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

cv::Mat InkAgainstPaper(const cv::Mat &gray, double k)
{
    cv::Mat smooth;
    cv::GaussianBlur(gray, smooth, cv::Size(3, 3), 0);
    // The median at about a millimetre a pixel, where rules and letters are
    // a small part of every square.
    cv::Mat paper;
    {
        const double s = std::min(1.0, 1.0 / k);
        cv::Mat small, median;
        cv::resize(smooth, small, cv::Size(), s, s, cv::INTER_AREA);
        const int side = std::min({int(std::lround(kPaperMm * k * s)), small.cols - 2, small.rows - 2});
        if (side >= 3)
            cv::medianBlur(small, median, Odd(side));
        else
            median = small;
        cv::resize(median, paper, gray.size(), 0, 0, cv::INTER_LINEAR);
    }
    cv::Mat ink;
    cv::subtract(paper, smooth, ink); // saturates at 0: lighter than the paper is no ink
    cv::subtract(ink, cv::Scalar(kPaperGrain), ink);
    return ink;
}

cv::Mat InkRuns(const cv::Mat &ink, double k, double mm, bool across)
{
    const int run = std::max(3, int(std::lround(mm * k)));
    cv::Mat out;
    cv::morphologyEx(ink, out, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_RECT, across ? cv::Size(run, 1) : cv::Size(1, run)));
    return out;
}

double RunsLevel(const cv::Mat &runs)
{
    std::array<qint64, 256> hist{};
    for (int y = 0; y < runs.rows; ++y) {
        const uchar *row = runs.ptr<uchar>(y);
        for (int x = 0; x < runs.cols; ++x)
            ++hist[row[x]];
    }
    qint64 inked = 0;
    for (int i = 1; i < 256; ++i)
        inked += hist[size_t(i)];
    qint64 acc = 0;
    for (int i = 255; i >= 1; --i) {
        acc += hist[size_t(i)];
        if (acc * 10 >= inked)
            return std::max(8, i);
    }
    return 8;
}

cv::Mat ReducedGray(const cv::Mat &gray, double s)
{
    if (s >= 0.99)
        return gray;
    cv::Mat spread, out;
    const int n = 2 * int(0.5 / s) + 1;
    if (n > 1)
        cv::erode(gray, spread, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(n, n)));
    else
        spread = gray;
    cv::resize(spread, out, cv::Size(), s, s, cv::INTER_AREA);
    return out;
}

TRuleInk::TRuleInk(const QImage &sheet, double dpi)
    : FK(dpi / 25.4)
    , FWidth(sheet.width())
    , FHeight(sheet.height())
{
    if (sheet.isNull() || dpi <= 0 || sheet.format() != QImage::Format_Grayscale8)
        return;
    const cv::Mat gray(sheet.height(), sheet.width(), CV_8UC1, const_cast<uchar *>(sheet.constBits()),
                       size_t(sheet.bytesPerLine()));
    const cv::Mat ink = InkAgainstPaper(gray, FK);
    const cv::Mat h = InkRuns(ink, FK, kHorizontalRunMm, true);
    const cv::Mat v = InkRuns(ink, FK, kVerticalRunMm, false);

    FRows.Lines = h.rows;
    FRows.Len = h.cols;
    FRows.Data.assign(size_t(h.rows) * size_t(h.cols + 1), 0);
    for (int y = 0; y < h.rows; ++y) {
        const uchar *row = h.ptr<uchar>(y);
        uint32_t *s = &FRows.Data[size_t(y) * size_t(h.cols + 1)];
        for (int x = 0; x < h.cols; ++x)
            s[x + 1] = s[x] + row[x];
    }
    cv::Mat columns; // a column of the vertical runs to a row, for the sums
    cv::transpose(v, columns);
    FColumns.Lines = columns.rows;
    FColumns.Len = columns.cols;
    FColumns.Data.assign(size_t(columns.rows) * size_t(columns.cols + 1), 0);
    for (int x = 0; x < columns.rows; ++x) {
        const uchar *column = columns.ptr<uchar>(x);
        uint32_t *s = &FColumns.Data[size_t(x) * size_t(columns.cols + 1)];
        for (int y = 0; y < columns.cols; ++y)
            s[y + 1] = s[y] + column[y];
    }
    // The rules' own ink, from runs no letter makes: the data printed on a
    // form may be far darker than the blank's rules.
    FLevel = RunsLevel(InkRuns(ink, FK, kLevelRunMm, true));
}

double TRuleInk::Pieces(const TSums &sums, int line, int a, int b) const
{
    if (a > b)
        std::swap(a, b);
    const int len = b - a;
    if (len <= 0 || line < 0 || line >= sums.Lines)
        return 0;
    const int n = std::clamp(int(std::lround(len / (kPieceMm * FK))), 1, kMostPieces);
    std::array<double, kMostPieces> piece{};
    for (int i = 0; i < n; ++i)
        piece[size_t(i)] = sums.Mean(line, a + int(std::lround(double(len) * i / n)),
                                     a + int(std::lround(double(len) * (i + 1) / n)));
    auto mid = piece.begin() + n / 2;
    std::nth_element(piece.begin(), mid, piece.begin() + n);
    if (n % 2 == 1)
        return *mid;
    const double upper = *mid;
    const double lower = *std::max_element(piece.begin(), mid);
    return (lower + upper) / 2;
}

double TRuleInk::Along(int y, int x1, int x2) const
{
    return Pieces(FRows, y, x1, x2);
}

double TRuleInk::Down(int x, int y1, int y2) const
{
    return Pieces(FColumns, x, y1, y2);
}

double TRuleInk::EndsOf(const TSums &sums, int line, int a, int b) const
{
    if (a > b)
        std::swap(a, b);
    const int e = std::max(2, std::min(int(std::lround(kEndMm * FK)), (b - a) / 2));
    double best = -1e9;
    for (int d = -1; d <= 1; ++d) {
        const int l = line + d;
        const double left = sums.Mean(l, a, a + e) - sums.Mean(l, a - e, a);
        const double right = sums.Mean(l, b - e, b) - sums.Mean(l, b, b + e);
        best = std::max(best, (left + right) / 2);
    }
    return best;
}

double TRuleInk::Ends(int y, int x1, int x2) const
{
    return EndsOf(FRows, y, x1, x2);
}

double TRuleInk::VerticalEnds(int x, int y1, int y2) const
{
    return EndsOf(FColumns, x, y1, y2);
}

} // namespace blanker
