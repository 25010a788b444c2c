#include "scan/blank_scan.h"

#include "scan/rule_ink.h"
#include "scan/scan_ink.h"
#include "scan/scan_reader.h"
#include "text/locale_format.h"

#include <QFileInfo>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace blanker {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// A grey image seen by OpenCV without a copy.
cv::Mat Wrap(const QImage &gray)
{
    return cv::Mat(gray.height(), gray.width(), CV_8UC1, const_cast<uchar *>(gray.constBits()),
                   size_t(gray.bytesPerLine()));
}

QImage ToQImage(const cv::Mat &m)
{
    QImage out(m.cols, m.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < m.rows; ++y)
        std::copy_n(m.ptr<uchar>(y), m.cols, out.scanLine(y));
    return out;
}

struct TEdgeLine {
    cv::Point2d P;
    cv::Point2d Dir;
    bool Ok = false;
};

// The paper's edge near the line from `start` along `along` (length `length`
// pixels), found where the grey crosses `level` walking along `inward` from
// outside the sheet; a straight line fitted through the crossings.
TEdgeLine RefineEdge(const cv::Mat &gray, cv::Point2d start, cv::Point2d along, double length, cv::Point2d inward,
                     double reach, double level)
{
    std::vector<cv::Point2f> points;
    const int samples = 48;
    for (int i = 0; i < samples; ++i) {
        const double t = length * (0.08 + 0.84 * i / (samples - 1));
        const cv::Point2d base = start + along * t;
        double prev = -1;
        for (double s = -reach; s <= reach; s += 1.0) {
            // A little across the edge direction, against the noise.
            double v = 0;
            int n = 0;
            for (int k = -2; k <= 2; ++k) {
                const cv::Point2d q = base + inward * s + along * double(k);
                const double g = Sample(gray, q.x, q.y);
                if (g >= 0) {
                    v += g;
                    ++n;
                }
            }
            if (n == 0) {
                prev = -1;
                continue;
            }
            v /= n;
            if (prev >= 0 && prev < level && v >= level) {
                const double f = (level - prev) / (v - prev);
                const cv::Point2d hit = base + inward * (s - 1 + f);
                points.emplace_back(float(hit.x), float(hit.y));
                break;
            }
            prev = v;
        }
    }
    TEdgeLine line;
    if (points.size() < samples / 2)
        return line;
    cv::Vec4f fit;
    cv::fitLine(points, fit, cv::DIST_HUBER, 0, 0.01, 0.01);
    line.Dir = cv::Point2d(fit[0], fit[1]);
    line.P = cv::Point2d(fit[2], fit[3]);
    line.Ok = true;
    return line;
}

bool Intersect(const TEdgeLine &a, const TEdgeLine &b, cv::Point2d *at)
{
    const double det = a.Dir.x * (-b.Dir.y) - a.Dir.y * (-b.Dir.x);
    if (std::abs(det) < 1e-9)
        return false;
    const cv::Point2d d = b.P - a.P;
    const double t = (d.x * (-b.Dir.y) - d.y * (-b.Dir.x)) / det;
    *at = a.P + a.Dir * t;
    return true;
}

// The sheet found by its edges on a darker background.
bool FindByEdges(const cv::Mat &gray, double dpi, TScanPlacement *out)
{
    const double s = std::min(1.0, 50.0 / dpi);
    cv::Mat small;
    cv::resize(gray, small, cv::Size(), s, s, cv::INTER_AREA);
    if (small.cols < 20 || small.rows < 20)
        return false;
    const int paper = Percentile(small, 0.9);
    const double border = BorderMean(small);
    if (paper < 100 || border > paper * 0.6)
        return false;
    const double level = (border + paper) / 2;
    cv::Mat bin;
    cv::threshold(small, bin, level, 255, cv::THRESH_BINARY);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bin, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const double k = dpi / 25.4 * s;
    const double sheetArea = kSheetWidthMm * kSheetHeightMm * k * k;
    int best = -1;
    double bestArea = 0;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double a = cv::contourArea(contours[i]);
        if (a > bestArea) {
            bestArea = a;
            best = int(i);
        }
    }
    if (best < 0 || bestArea < 0.6 * sheetArea || bestArea > 1.4 * sheetArea)
        return false;
    const cv::RotatedRect box = cv::minAreaRect(contours[size_t(best)]);
    cv::Point2f pts[4];
    box.points(pts);
    // The turn of the longest side, as a small angle.
    double angle = 0, longest = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f d = pts[(i + 1) % 4] - pts[i];
        const double len = std::hypot(d.x, d.y);
        if (len > longest) {
            longest = len;
            angle = std::atan2(d.y, d.x) / kDegree;
        }
    }
    while (angle > 45)
        angle -= 180;
    while (angle < -135)
        angle += 180;
    if (angle < -45)
        angle += 180;
    if (std::abs(angle) > kMaxScanTurnDeg + 2)
        return false;
    const double c = std::cos(angle * kDegree), sn = std::sin(angle * kDegree);
    cv::Point2d corner;
    double bestSum = 1e18;
    for (const cv::Point2f &p : pts) {
        const double u = c * p.x + sn * p.y, v = -sn * p.x + c * p.y; // turned back
        if (u + v < bestSum) {
            bestSum = u + v;
            corner = cv::Point2d(p.x / s, p.y / s);
        }
    }
    // The edges at the full resolution.
    const double kf = dpi / 25.4;
    const cv::Point2d along(c, sn), down(-sn, c);
    const double reach = std::max(8.0, 3.0 / s);
    const TEdgeLine top = RefineEdge(gray, corner, along, kSheetWidthMm * kf, down, reach, level);
    const TEdgeLine left = RefineEdge(gray, corner, down, kSheetHeightMm * kf, along, reach, level);
    if (top.Ok && left.Ok) {
        cv::Point2d at;
        if (Intersect(top, left, &at) && std::hypot(at.x - corner.x, at.y - corner.y) < 3 * reach) {
            corner = at;
            cv::Point2d d = top.Dir;
            if (d.x < 0)
                d = -d;
            angle = std::atan2(d.y, d.x) / kDegree;
        }
    }
    out->AngleDeg = angle;
    out->CornerX = corner.x;
    out->CornerY = corner.y;
    out->PlacedBy = TPlacedBy::PaperEdges;
    return true;
}

// ------------------------------------------------------------ the turn from the rules

struct TInkPoint {
    float X;
    float Y;
    float V;
};

std::vector<TInkPoint> InkPoints(const cv::Mat &runs)
{
    std::vector<TInkPoint> points;
    for (int y = 0; y < runs.rows; ++y) {
        const uchar *row = runs.ptr<uchar>(y);
        for (int x = 0; x < runs.cols; ++x)
            if (row[x] > 0)
                points.push_back({float(x), float(y), float(row[x])});
    }
    return points;
}

// How sharply the ink of `points` gathers in rows when the image is looked
// at turned by `angleDeg`: the sum of squares of the steps between its rows'
// ink (steps, so that the ink spread evenly over the page counts for nothing).
double Sharpness(const std::vector<TInkPoint> &points, double angleDeg, int width, int height,
                 std::vector<double> &profile)
{
    const double t = std::tan(angleDeg * kDegree);
    const double shift = std::abs(t) * width + 2;
    profile.assign(size_t(height + 2 * shift + 4), 0.0);
    for (const TInkPoint &p : points) {
        const double y = p.Y - p.X * t + shift;
        const int i = int(y);
        const double f = y - i;
        profile[size_t(i)] += p.V * (1 - f);
        profile[size_t(i) + 1] += p.V * f;
    }
    double s = 0;
    for (size_t i = 1; i < profile.size(); ++i)
        s += (profile[i] - profile[i - 1]) * (profile[i] - profile[i - 1]);
    return s;
}

// The angle within [from, to] in `step`s at which the runs line up best,
// refined between the steps.
double SharpestAngle(const std::vector<TInkPoint> &points, int width, int height, double from, double to, double step)
{
    std::vector<double> profile;
    std::vector<double> values;
    const int n = int(std::lround((to - from) / step)) + 1;
    for (int i = 0; i < n; ++i)
        values.push_back(Sharpness(points, from + i * step, width, height, profile));
    const int best = int(std::max_element(values.begin(), values.end()) - values.begin());
    double angle = from + best * step;
    if (best > 0 && best + 1 < n) {
        const double a = values[size_t(best) - 1], b = values[size_t(best)], c = values[size_t(best) + 1];
        const double d = a - 2 * b + c;
        if (d < 0)
            angle += std::clamp(0.5 * (a - c) / d, -0.5, 0.5) * step;
    }
    return angle;
}

// The turn of the long rules among `runs` (k pixels a millimetre) within
// half a degree of `nearDeg`: each rule's own line through its ink, the
// median of them by length; `nearDeg` when none is seen.
double RulesTilt(const cv::Mat &runs, double k, double nearDeg)
{
    cv::Mat bin, labels, stats, centroids;
    cv::threshold(runs, bin, std::max(1.0, 0.15 * RunsLevel(runs)), 255, cv::THRESH_BINARY);
    const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 8, CV_32S);
    // Weighted sums of each component's pixels, for its least-squares line.
    struct TSums {
        double W = 0, X = 0, Y = 0, XX = 0, XY = 0;
    };
    std::vector<TSums> sums(size_t(std::max(n, 1)));
    for (int y = 0; y < labels.rows; ++y) {
        const int *label = labels.ptr<int>(y);
        const uchar *ink = runs.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x) {
            if (label[x] <= 0)
                continue;
            TSums &s = sums[size_t(label[x])];
            const double w = ink[x];
            s.W += w;
            s.X += w * x;
            s.Y += w * y;
            s.XX += w * x * x;
            s.XY += w * x * y;
        }
    }
    struct TSeen {
        double Angle;
        double Weight;
    };
    std::vector<TSeen> seen;
    const double slope = std::tan((std::abs(nearDeg) + 0.5) * kDegree);
    for (int i = 1; i < n; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (w < 20 * k || h > w * slope + 6)
            continue;
        const TSums &s = sums[size_t(i)];
        const double d = s.W * s.XX - s.X * s.X;
        if (d <= 0)
            continue;
        const double a = std::atan((s.W * s.XY - s.X * s.Y) / d) / kDegree;
        if (std::abs(a - nearDeg) <= 0.5)
            seen.push_back({a, double(w)});
    }
    if (seen.size() < 3)
        return nearDeg;
    std::sort(seen.begin(), seen.end(), [](const TSeen &a, const TSeen &b) { return a.Angle < b.Angle; });
    double total = 0;
    for (const TSeen &t : seen)
        total += t.Weight;
    double acc = 0;
    for (const TSeen &t : seen) {
        acc += t.Weight;
        if (acc >= total / 2)
            return t.Angle;
    }
    return nearDeg;
}

// ------------------------------------------------------------ the place from the rules

// The blank's rules that can place a sheet: long enough to be rules, each
// weighed by its length up to 40 mm.
struct TRuleModel {
    std::vector<TRule> Across, Down;
    std::vector<double> AcrossWeight, DownWeight;
    double Total() const
    {
        double t = 0;
        for (double w : AcrossWeight)
            t += w;
        for (double w : DownWeight)
            t += w;
        return t;
    }
};

TRuleModel ModelOf(const QList<TRule> &rules)
{
    TRuleModel m;
    for (TRule r : rules) {
        if (r.Y1 == r.Y2 && std::abs(r.X2 - r.X1) >= 3) {
            if (r.X1 > r.X2)
                std::swap(r.X1, r.X2);
            m.Across.push_back(r);
            m.AcrossWeight.push_back(std::min(r.X2 - r.X1, 40.0) / 40.0);
        } else if (r.X1 == r.X2 && std::abs(r.Y2 - r.Y1) >= 8) {
            if (r.Y1 > r.Y2)
                std::swap(r.Y1, r.Y2);
            m.Down.push_back(r);
            m.DownWeight.push_back(std::min(r.Y2 - r.Y1, 40.0) / 40.0);
        }
    }
    return m;
}

struct TRulesMatch {
    double Score = 0;   // of 2 * Total: each rule's ink and its ends
    double Matched = 0; // the weight of the rules found, of Total
    double X = 0;       // the sheet's corner, pixels of the image matched
    double Y = 0;
};

// How well the sheet's corner at (x, y) ± `reach` pixels puts the blank's
// rules on ink: the best place near it and its score.
TRulesMatch MatchRules(const TRuleInk &ink, const TRuleModel &m, double x, double y, int reach)
{
    const double k = ink.K(), level = ink.RuleLevel();
    const int margin = int(std::lround(1.5 * k));
    auto px = [](double v) { return int(std::lround(v)); };
    // A rule a pixel off still counts: the comparison of places is coarse,
    // the line fit is fine.
    auto across = [&](size_t i, int dx, int dy) {
        const TRule &r = m.Across[i];
        const int row = px(y + r.Y1 * k) + dy, x1 = px(x + r.X1 * k) + dx, x2 = px(x + r.X2 * k) + dx;
        return std::min(1.0, std::max({ink.Along(row - 1, x1, x2), ink.Along(row, x1, x2), ink.Along(row + 1, x1, x2)})
                                 / level);
    };
    auto acrossEnds = [&](size_t i, int dx, int dy) {
        const TRule &r = m.Across[i];
        return std::clamp(ink.Ends(px(y + r.Y1 * k) + dy, px(x + r.X1 * k) + dx, px(x + r.X2 * k) + dx) / level,
                          -0.5, 1.0);
    };
    auto down = [&](size_t i, int dx, int dy) {
        const TRule &r = m.Down[i];
        const int column = px(x + r.X1 * k) + dx, y1 = px(y + r.Y1 * k) + dy + margin, y2 = px(y + r.Y2 * k) + dy - margin;
        return std::min(1.0, std::max({ink.Down(column - 1, y1, y2), ink.Down(column, y1, y2), ink.Down(column + 1, y1, y2)})
                                 / level);
    };
    auto downEnds = [&](size_t i, int dx, int dy) {
        const TRule &r = m.Down[i];
        return std::clamp(ink.VerticalEnds(px(x + r.X1 * k) + dx, px(y + r.Y1 * k) + dy, px(y + r.Y2 * k) + dy)
                              / level,
                          -0.5, 1.0);
    };
    auto best = [&](auto &&value) {
        int at = 0;
        double top = -1e18;
        for (int d = -reach; d <= reach; ++d) {
            const double v = value(d) - 1e-6 * std::abs(d); // ties to the nearer place
            if (v > top) {
                top = v;
                at = d;
            }
        }
        return at;
    };
    // Across first by the vertical rules, down by the rows and the vertical
    // rules' ends, across again with the rows' ends.
    int dx = best([&](int d) {
        double s = 0;
        for (size_t i = 0; i < m.Down.size(); ++i)
            s += m.DownWeight[i] * down(i, d, 0);
        return s;
    });
    const int dy = best([&](int d) {
        double s = 0;
        for (size_t i = 0; i < m.Across.size(); ++i)
            s += m.AcrossWeight[i] * across(i, dx, d);
        for (size_t i = 0; i < m.Down.size(); ++i)
            s += m.DownWeight[i] * downEnds(i, dx, d);
        return s;
    });
    dx = best([&](int d) {
        double s = 0;
        for (size_t i = 0; i < m.Down.size(); ++i)
            s += m.DownWeight[i] * down(i, d, dy);
        for (size_t i = 0; i < m.Across.size(); ++i)
            s += m.AcrossWeight[i] * acrossEnds(i, d, dy);
        return s;
    });
    // The place to the pixel: the rows' own ink, then the ends.
    auto exact = [&](size_t i, int ddy) {
        const TRule &r = m.Across[i];
        return std::min(1.0, ink.Along(px(y + r.Y1 * k) + dy + ddy, px(x + r.X1 * k) + dx, px(x + r.X2 * k) + dx)
                                 / level);
    };
    int fineY = 0;
    double topY = -1e18;
    for (int d = -2; d <= 2; ++d) {
        double s = -1e-6 * std::abs(d);
        for (size_t i = 0; i < m.Across.size(); ++i)
            s += m.AcrossWeight[i] * exact(i, d);
        if (s > topY) {
            topY = s;
            fineY = d;
        }
    }
    TRulesMatch out;
    out.X = x + dx;
    out.Y = y + dy + fineY;
    for (size_t i = 0; i < m.Across.size(); ++i) {
        const double e = across(i, dx, dy);
        out.Score += m.AcrossWeight[i] * (e + acrossEnds(i, dx, dy));
        if (e >= 0.5)
            out.Matched += m.AcrossWeight[i];
    }
    for (size_t i = 0; i < m.Down.size(); ++i) {
        const double e = down(i, dx, dy);
        out.Score += m.DownWeight[i] * (e + downEnds(i, dx, dy));
        if (e >= 0.5)
            out.Matched += m.DownWeight[i];
    }
    return out;
}

// The blank's rules drawn into two templates, across and down, at `k`
// pixels a millimetre: each rule as a line of its weight spread over its length.
void Templates(const TRuleModel &m, double k, cv::Mat *across, cv::Mat *down)
{
    const cv::Size size(int(std::lround(kSheetWidthMm * k)) + 1, int(std::lround(kSheetHeightMm * k)) + 1);
    *across = cv::Mat::zeros(size, CV_32F);
    *down = cv::Mat::zeros(size, CV_32F);
    for (size_t i = 0; i < m.Across.size(); ++i) {
        const TRule &r = m.Across[i];
        const int y = int(std::lround(r.Y1 * k));
        const int x1 = std::max(0, int(std::lround(r.X1 * k))), x2 = std::min(size.width - 1, int(std::lround(r.X2 * k)));
        if (y < 0 || y >= size.height || x2 < x1)
            continue;
        const float w = float(m.AcrossWeight[i] / (x2 - x1 + 1));
        for (int x = x1; x <= x2; ++x)
            across->at<float>(y, x) += w;
    }
    for (size_t i = 0; i < m.Down.size(); ++i) {
        const TRule &r = m.Down[i];
        const int x = int(std::lround(r.X1 * k));
        const int y1 = std::max(0, int(std::lround(r.Y1 * k))), y2 = std::min(size.height - 1, int(std::lround(r.Y2 * k)));
        if (x < 0 || x >= size.width || y2 < y1)
            continue;
        const float w = float(m.DownWeight[i] / (y2 - y1 + 1));
        for (int y = y1; y <= y2; ++y)
            down->at<float>(y, x) += w;
    }
}

// Ink runs as evidence, 0..1 of a printed rule's ink.
cv::Mat Evidence(const cv::Mat &runs, double level, bool across)
{
    cv::Mat e;
    runs.convertTo(e, CV_32F, 1.0 / level);
    cv::threshold(e, e, 1.0, 1.0, cv::THRESH_TRUNC);
    cv::GaussianBlur(e, e, across ? cv::Size(1, 3) : cv::Size(3, 1), 0); // half a pixel either way
    return e;
}

// The scan turned back by `angleDeg` about its centre, the part of it from
// (x0, y0) of `size` (pixels of the turned image). White beyond the scan.
cv::Mat TurnedPart(const cv::Mat &gray, double angleDeg, double x0, double y0, cv::Size size)
{
    const double a = angleDeg * kDegree, c = std::cos(a), s = std::sin(a);
    const double cx = gray.cols / 2.0, cy = gray.rows / 2.0;
    // scan = centre + R * (turned - centre), turned = (x0, y0) + destination
    const cv::Mat m = (cv::Mat_<double>(2, 3) << c, -s, cx + c * (x0 - cx) - s * (y0 - cy), s, c,
                       cy + s * (x0 - cx) + c * (y0 - cy));
    cv::Mat out;
    cv::warpAffine(gray, out, m, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(255));
    return out;
}

// The sheet placed by the blank's rules on a scan turned by `angleDeg`.
bool PlaceByRules(const cv::Mat &gray, double dpi, const QList<TRule> &rules, double angleDeg, TScanPlacement *out)
{
    const TRuleModel model = ModelOf(rules);
    if (model.Across.size() + model.Down.size() < 3)
        return false;
    const double k = dpi / 25.4;

    // Where the rules may lie: every place of the sheet matched at a quarter
    // of a millimetre over the whole scan and around it.
    const double s = std::min(1.0, 4.0 / k);
    const double kc = k * s;
    const cv::Mat small = ReducedGray(gray, s);
    const cv::Mat straight = TurnedPart(small, angleDeg, 0, 0, small.size());
    const cv::Mat ink = InkAgainstPaper(straight, kc);
    const cv::Mat runsAcross = InkRuns(ink, kc, 2, true), runsDown = InkRuns(ink, kc, 4, false);
    const double level = RunsLevel(InkRuns(ink, kc, 10, true)); // the rules', not the letters' ink
    cv::Mat tAcross, tDown;
    Templates(model, kc, &tAcross, &tDown);
    // The sheet may stand out of the scan by 30 mm at any side, and, on a
    // scan smaller than the sheet, show either of its ends.
    const int pad = int(std::lround(30 * kc));
    const int padX = pad + std::max(0, tAcross.cols - small.cols);
    const int padY = pad + std::max(0, tAcross.rows - small.rows);
    cv::Mat eAcross, eDown, rAcross, rDown;
    cv::copyMakeBorder(Evidence(runsAcross, level, true), eAcross, padY, padY, padX, padX, cv::BORDER_CONSTANT, 0);
    cv::copyMakeBorder(Evidence(runsDown, level, false), eDown, padY, padY, padX, padX, cv::BORDER_CONSTANT, 0);
    cv::matchTemplate(eAcross, tAcross, rAcross, cv::TM_CCORR);
    cv::matchTemplate(eDown, tDown, rDown, cv::TM_CCORR);
    cv::Mat score = rAcross + rDown;

    // The best few places, at least 2 mm apart.
    std::vector<cv::Point2d> candidates; // the sheet's corner, pixels of the turned scan at full resolution
    const int apart = std::max(2, int(std::lround(2 * kc)));
    for (int i = 0; i < 8; ++i) {
        double top = 0;
        cv::Point at;
        cv::minMaxLoc(score, nullptr, &top, nullptr, &at);
        if (top <= 0)
            break;
        candidates.emplace_back((at.x - padX) / s, (at.y - padY) / s);
        cv::rectangle(score, cv::Rect(at.x - apart, at.y - apart, 2 * apart + 1, 2 * apart + 1), cv::Scalar(-1), cv::FILLED);
    }
    if (candidates.empty())
        return false;

    // Each looked at closely at full resolution, in one turned part of the
    // scan that holds them all.
    const double reachMm = 1.5, marginMm = 3;
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const cv::Point2d &c : candidates) {
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    x0 = std::floor(x0 - marginMm * k);
    y0 = std::floor(y0 - marginMm * k);
    const cv::Size size(int(std::ceil(x1 - x0 + (kSheetWidthMm + marginMm) * k)),
                        int(std::ceil(y1 - y0 + (kSheetHeightMm + marginMm) * k)));
    const cv::Mat part = TurnedPart(gray, angleDeg, x0, y0, size);
    const QImage partImage(part.data, part.cols, part.rows, int(part.step), QImage::Format_Grayscale8);
    const TRuleInk fine(partImage, dpi);
    std::vector<TRulesMatch> matches;
    for (const cv::Point2d &c : candidates)
        matches.push_back(MatchRules(fine, model, c.x - x0, c.y - y0, int(std::lround(reachMm * k))));
    const auto best = std::max_element(matches.begin(), matches.end(),
                                       [](const TRulesMatch &a, const TRulesMatch &b) { return a.Score < b.Score; });
    double second = 0;
    const TRulesMatch *rival = nullptr;
    for (const TRulesMatch &m : matches)
        if (std::hypot(m.X - best->X, m.Y - best->Y) >= 2 * k && m.Score > second) {
            second = m.Score;
            rival = &m;
        }
    const double total = model.Total();

    // The corner back on the scan.
    const double a = angleDeg * kDegree, c = std::cos(a), sn = std::sin(a);
    const double cx = gray.cols / 2.0, cy = gray.rows / 2.0;
    auto onScan = [&](const TRulesMatch &m) {
        const double tx = m.X + x0 - cx, ty = m.Y + y0 - cy;
        return cv::Point2d(cx + c * tx - sn * ty, cy + sn * tx + c * ty);
    };
    const cv::Point2d corner = onScan(*best);
    out->AngleDeg = angleDeg;
    out->CornerX = corner.x;
    out->CornerY = corner.y;
    out->PlacedBy = TPlacedBy::BlankRules;
    // Too few rules met, or another place nearly as good.
    const bool weak = best->Matched < std::max(3.0, 0.15 * total);
    if (weak)
        return false; // the blank's rules are not on this scan: nothing to place by
    const bool close = rival && best->Score - second < std::max(3.0, 0.03 * best->Score);
    out->Doubtful = close;
    out->HasRival = close;
    if (out->HasRival) {
        const cv::Point2d other = onScan(*rival);
        out->RivalX = other.x;
        out->RivalY = other.y;
    }
    return true;
}

} // namespace

double RulesAngle(const QImage &grayImage, double dpi)
{
    if (grayImage.isNull() || dpi <= 0)
        return 0;
    const cv::Mat gray = Wrap(grayImage);
    const double k = dpi / 25.4;
    // Roughly at about 100 dpi over the whole range, then finely.
    const double s = std::min(1.0, 100.0 / dpi);
    const cv::Mat small = ReducedGray(gray, s);
    const std::vector<TInkPoint> rough = InkPoints(InkRuns(InkAgainstPaper(small, k * s), k * s, 2, true));
    if (rough.size() < size_t(50 * k * s)) // not even 50 mm of rules
        return 0;
    const double limit = kMaxScanTurnDeg + 0.5;
    const double angle = SharpestAngle(rough, small.cols, small.rows, -limit, limit, 0.1);
    // Each long rule's own line at up to 150 dpi: a hundredth of a degree is
    // a pixel's third over a rule 80 mm long.
    const double f = std::min(1.0, 150.0 / dpi);
    const cv::Mat finer = ReducedGray(gray, f);
    const double fine = RulesTilt(InkRuns(InkAgainstPaper(finer, k * f), k * f, 2, true), k * f, angle);
    return std::clamp(fine, -kMaxScanTurnDeg, kMaxScanTurnDeg);
}

QString BlankScanProblem(const TScanImage &scan, const QString &fileName)
{
    const QSizeF mm = scan.SizeMm();
    const double longer = std::max(mm.width(), mm.height()), shorter = std::min(mm.width(), mm.height());
    if (longer >= kSheetWidthMm / 2 && shorter >= kSheetHeightMm / 2)
        return {};
    return QStringLiteral("Скан «%1» замалий для бланка: за роздільності %2 dpi він має %3 × %4 мм, а аркуш бланка — "
                          "%5 × %6 мм. Перевірте роздільність скану.")
        .arg(QFileInfo(fileName).fileName())
        .arg(scan.FileDpi)
        .arg(std::lround(mm.width()))
        .arg(std::lround(mm.height()))
        .arg(kSheetWidthMm)
        .arg(kSheetHeightMm);
}

TScanPlacement FindScanPlacement(const QImage &gray, double dpi, const QList<TRule> &rules)
{
    TScanPlacement p;
    p.Doubtful = true;
    if (gray.isNull() || dpi <= 0)
        return p;
    if (FindByEdges(Wrap(gray), dpi, &p)) {
        p.Doubtful = false;
        return p;
    }
    p.AngleDeg = RulesAngle(gray, dpi);
    if (PlaceByRules(Wrap(gray), dpi, rules, p.AngleDeg, &p))
        return p;
    // The scan's corner is the sheet's: straightened about its centre.
    const double a = p.AngleDeg * kDegree, c = std::cos(a), s = std::sin(a);
    const double cx = gray.width() / 2.0, cy = gray.height() / 2.0;
    p.CornerX = cx - (c * cx - s * cy);
    p.CornerY = cy - (s * cx + c * cy);
    p.PlacedBy = TPlacedBy::ScanCorner;
    p.Doubtful = true;
    return p;
}

QImage StraightenedSheet(const QImage &grayImage, double dpi, const TScanPlacement &placement, double outDpi)
{
    const cv::Size size(int(std::lround(kSheetWidthMm * outDpi / 25.4)),
                        int(std::lround(kSheetHeightMm * outDpi / 25.4)));
    if (grayImage.isNull() || dpi <= 0 || outDpi <= 0 || size.width < 1 || size.height < 1) {
        QImage blank(std::max(1, size.width), std::max(1, size.height), QImage::Format_Grayscale8);
        blank.fill(255);
        return blank;
    }
    cv::Mat src = Wrap(grayImage);
    double kS = dpi / 25.4;
    const double kO = outDpi / 25.4;
    double px = placement.CornerX, py = placement.CornerY;
    if (kO < 0.9 * kS) { // averaged down first
        const double f = kO / kS;
        src = ReducedGray(src, f);
        kS *= f;
        px *= f;
        py *= f;
    }
    const double a = placement.AngleDeg * kDegree, c = std::cos(a), s = std::sin(a);
    const double g = kS / kO;
    const double sx = placement.ShiftXMm * kS, sy = placement.ShiftYMm * kS;
    cv::Mat m = (cv::Mat_<double>(2, 3) << c * g, -s * g, px - (c * sx - s * sy), s * g, c * g,
                 py - (s * sx + c * sy));
    cv::Mat out;
    cv::warpAffine(src, out, m, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar(255));
    return ToQImage(out);
}

QPointF SheetCornerMm(const TScanPlacement &p, double dpi)
{
    if (dpi <= 0)
        return {};
    const double k = dpi / 25.4;
    const double a = p.AngleDeg * kDegree, c = std::cos(a), s = std::sin(a);
    const double x = p.CornerX - (c * p.ShiftXMm - s * p.ShiftYMm) * k;
    const double y = p.CornerY - (s * p.ShiftXMm + c * p.ShiftYMm) * k;
    return QPointF(x / k, y / k);
}

QString PlacementText(const TScanPlacement &p, double dpi)
{
    const TLocaleFormat &f = TLocaleFormat::current();
    QString how;
    switch (p.PlacedBy) {
    case TPlacedBy::PaperEdges:
        how = QStringLiteral("аркуш знайдено за краями паперу");
        break;
    case TPlacedBy::BlankRules:
        how = p.Doubtful ? QStringLiteral("аркуш знайдено за лініями бланка, але непевно")
                         : QStringLiteral("аркуш знайдено за лініями бланка");
        break;
    case TPlacedBy::ScanCorner:
        how = QStringLiteral("аркуша на скані не знайдено, за його кут узято кут скану");
        break;
    }
    const QPointF corner = SheetCornerMm(p, dpi);
    return QStringLiteral("%1: поворот %2°; кут аркуша на %3 мм %4 і на %5 мм %6 від кута скану")
        .arg(how, f.FormatFixed(p.AngleDeg, 0, 2), f.FormatFixed(std::abs(corner.x()), 0, 1),
             corner.x() < 0 ? QStringLiteral("лівіше") : QStringLiteral("правіше"),
             f.FormatFixed(std::abs(corner.y()), 0, 1),
             corner.y() < 0 ? QStringLiteral("вище") : QStringLiteral("нижче"));
}

} // namespace blanker
