#include "print/printer_calibration.h"

#include "print/printer_adaptation.h"
#include "scan/scan_ink.h"
#include "text/locale_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace blanker {

namespace {

using TPoint = cv::Point2d;
// Points of the plane as complex numbers: a placement (a turn, a scale and
// a shift) is then z * p + t. Y grows downwards, so a positive angle turns
// clockwise as the page is seen.
using TComplex = std::complex<double>;

constexpr double kDegree = std::numbers::pi / 180.0;
// The middle of the spread: the correction is the shift that puts it right.
constexpr double kSpreadMiddleXMm = 297 / 2.0;
constexpr double kSpreadMiddleYMm = 209 / 2.0;
// Finer scans are measured at this resolution: enough for 0.1 mm, and a
// bounded cost.
constexpr double kWorkDpi = 600;

TComplex ToComplex(const TPoint &p)
{
    return {p.x, p.y};
}

TComplex ToComplex(const QPointF &p)
{
    return {p.x(), p.y()};
}

cv::Mat Wrap(const QImage &gray)
{
    return cv::Mat(gray.height(), gray.width(), CV_8UC1, const_cast<uchar *>(gray.constBits()),
                   size_t(gray.bytesPerLine()));
}

// ---- The crosses

// Where crosses may be on the scan, roughly: components of ink about 20 mm
// each way with four arms along two lines through their middle. Found on a
// copy at about 100 dpi whose ink was spread first, so that strokes thinner
// than its pixels stay dark.
std::vector<TPoint> CrossCandidates(const cv::Mat &gray, double dpi)
{
    const double s = std::min(1.0, 100.0 / dpi);
    cv::Mat small;
    if (s < 0.95) {
        const int spread = 2 * int(0.5 / s) + 1;
        cv::Mat eroded;
        cv::erode(gray, eroded, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(spread, spread)));
        cv::resize(eroded, small, cv::Size(), s, s, cv::INTER_AREA);
    } else {
        small = gray;
    }
    const double k = dpi / 25.4 * s; // pixels per mm of the copy
    const int paper = Percentile(small, 0.9);
    cv::Mat bin;
    cv::threshold(small, bin, 0.55 * paper, 255, cv::THRESH_BINARY_INV);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 8, CV_32S);
    std::vector<TPoint> found;
    for (int i = 1; i < n && found.size() < 64; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (w < 15 * k || w > 25 * k || h < 15 * k || h > 25 * k || std::abs(w - h) > 4 * k)
            continue;
        if (area > 2 * 25 * 3 * k * k) // a blob, not two strokes
            continue;
        const int x0 = stats.at<int>(i, cv::CC_STAT_LEFT), y0 = stats.at<int>(i, cv::CC_STAT_TOP);
        const double cx = x0 + (w - 1) / 2.0, cy = y0 + (h - 1) / 2.0;
        // Nearly all its ink within 2 mm of the two lines through its middle,
        // and some on each of the four arms, beyond 4 mm from the middle.
        qint64 total = 0, nearLines = 0;
        std::array<qint64, 4> arms{};
        for (int y = y0; y < y0 + h; ++y) {
            const int *row = labels.ptr<int>(y);
            for (int x = x0; x < x0 + w; ++x) {
                if (row[x] != i)
                    continue;
                ++total;
                const double dx = x - cx, dy = y - cy;
                const bool onH = std::abs(dy) <= 2 * k, onV = std::abs(dx) <= 2 * k;
                if (onH || onV)
                    ++nearLines;
                if (onH && dx < -4 * k)
                    ++arms[0];
                if (onH && dx > 4 * k)
                    ++arms[1];
                if (onV && dy < -4 * k)
                    ++arms[2];
                if (onV && dy > 4 * k)
                    ++arms[3];
            }
        }
        if (total == 0 || double(nearLines) < 0.9 * double(total))
            continue;
        if (*std::min_element(arms.begin(), arms.end()) < 4 * k)
            continue;
        // The copy's pixel i covers [i, i + 1) / s of the scan's.
        found.emplace_back((cx + 0.5) / s - 0.5, (cy + 0.5) / s - 0.5);
    }
    return found;
}

// The centre of the cross near `coarse`, to a fraction of a pixel: the
// centre of its ink (both strokes are symmetric about it), weighted by how
// dark each pixel is, within half a millimetre of the cross.
bool RefineCross(const cv::Mat &gray, TPoint coarse, double k, TPoint *centre)
{
    const int half = int(std::ceil(14 * k));
    cv::Rect roi(int(std::lround(coarse.x)) - half, int(std::lround(coarse.y)) - half, 2 * half + 1, 2 * half + 1);
    roi &= cv::Rect(0, 0, gray.cols, gray.rows);
    if (roi.width < half || roi.height < half)
        return false;
    const cv::Mat patch = gray(roi);
    const int paper = Percentile(patch, 0.9);
    cv::Mat bin;
    cv::threshold(patch, bin, 0.55 * paper, 255, cv::THRESH_BINARY_INV);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 8, CV_32S);
    int best = -1, bestArea = 0;
    for (int i = 1; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) > bestArea) {
            bestArea = stats.at<int>(i, cv::CC_STAT_AREA);
            best = i;
        }
    if (best < 0)
        return false;
    cv::Mat mask = labels == best;
    const int r = std::max(1, int(std::lround(0.5 * k)));
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1)));
    // Grey noise on the paper weighs nothing.
    const double floor = paper - 0.15 * paper;
    double sw = 0, sx = 0, sy = 0;
    for (int y = 0; y < patch.rows; ++y) {
        const uchar *g = patch.ptr<uchar>(y);
        const uchar *m = mask.ptr<uchar>(y);
        for (int x = 0; x < patch.cols; ++x) {
            if (!m[x])
                continue;
            const double w = floor - g[x];
            if (w <= 0)
                continue;
            sw += w;
            sx += w * x;
            sy += w * y;
        }
    }
    if (sw <= 0)
        return false;
    *centre = TPoint(roi.x + sx / sw, roi.y + sy / sw);
    return true;
}

// The placement z * p + t that takes the points `from` onto `to` best (least
// squares over a turn, a scale and a shift).
void FitPlacement(const std::vector<TComplex> &from, const std::vector<TComplex> &to, TComplex *z, TComplex *t)
{
    TComplex mf, mt;
    for (size_t i = 0; i < from.size(); ++i) {
        mf += from[i];
        mt += to[i];
    }
    mf /= double(from.size());
    mt /= double(to.size());
    TComplex num;
    double den = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        num += (to[i] - mt) * std::conj(from[i] - mf);
        den += std::norm(from[i] - mf);
    }
    *z = den > 0 ? num / den : TComplex(1, 0);
    *t = mt - *z * mf;
}

// Which candidate is which mark: the placement of the sheet that puts the
// most marks on candidates (within 3 mm), from every pair of marks on every
// pair of candidates. -1 for a mark on no candidate.
std::array<int, kTestMarkCount> AssignMarks(const std::vector<TPoint> &candidates, double k)
{
    std::array<int, kTestMarkCount> best;
    best.fill(-1);
    int bestCount = 0;
    double bestCost = std::numeric_limits<double>::max();
    const double reach = 3 * k;
    const auto m = int(candidates.size());
    for (int i = 0; i < kTestMarkCount; ++i)
        for (int j = i + 1; j < kTestMarkCount; ++j)
            for (int a = 0; a < m; ++a)
                for (int b = 0; b < m; ++b) {
                    if (a == b)
                        continue;
                    const TComplex ni = ToComplex(kTestMarks[i]), nj = ToComplex(kTestMarks[j]);
                    const TComplex z = (ToComplex(candidates[size_t(b)]) - ToComplex(candidates[size_t(a)])) / (nj - ni);
                    if (std::abs(z) < 0.85 * k || std::abs(z) > 1.15 * k)
                        continue;
                    const TComplex t = ToComplex(candidates[size_t(a)]) - z * ni;
                    std::array<int, kTestMarkCount> assigned;
                    assigned.fill(-1);
                    int count = 0;
                    double cost = 0;
                    for (int l = 0; l < kTestMarkCount; ++l) {
                        const TComplex want = z * ToComplex(kTestMarks[l]) + t;
                        int nearest = -1;
                        double nearestDistance = reach;
                        for (int c = 0; c < m; ++c) {
                            const double d = std::abs(ToComplex(candidates[size_t(c)]) - want);
                            if (d < nearestDistance
                                && std::find(assigned.begin(), assigned.end(), c) == assigned.end()) {
                                nearest = c;
                                nearestDistance = d;
                            }
                        }
                        if (nearest >= 0) {
                            assigned[size_t(l)] = nearest;
                            ++count;
                            cost += nearestDistance * nearestDistance;
                        }
                    }
                    if (count > bestCount || (count == bestCount && cost < bestCost)) {
                        best = assigned;
                        bestCount = count;
                        bestCost = cost;
                    }
                }
    return best;
}

// ---- The paper's edges

struct TEdge {
    TPoint P;        // a point of the edge (for the image's, its first end)
    TPoint Dir;      // its direction, a unit vector
    double Length = 0; // the image's edges: how long
};

// The paper's edge near the line from `start` along `along` (`length`
// pixels), where the grey crosses `level` walking `inward` from outside the
// sheet; a straight line through the crossings. False when too few are seen
// (no darker background there, or the image ends).
bool RefineEdge(const cv::Mat &gray, TPoint start, TPoint along, double length, TPoint inward, double reach,
                double level, TEdge *edge)
{
    std::vector<cv::Point2f> points;
    const int samples = 48;
    for (int i = 0; i < samples; ++i) {
        const TPoint base = start + along * (length * (0.1 + 0.8 * i / (samples - 1)));
        double prev = -1;
        for (double s = -reach; s <= reach; s += 1.0) {
            double v = 0;
            int n = 0;
            for (int q = -2; q <= 2; ++q) {
                const TPoint p = base + inward * s + along * double(q);
                const double g = Sample(gray, p.x, p.y);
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
                const TPoint hit = base + inward * (s - 1 + f);
                points.emplace_back(float(hit.x), float(hit.y));
                break;
            }
            prev = v;
        }
    }
    if (points.size() < samples * 2 / 3)
        return false;
    cv::Vec4f fit;
    cv::fitLine(points, fit, cv::DIST_HUBER, 0, 0.01, 0.01);
    edge->Dir = TPoint(fit[0], fit[1]);
    edge->P = TPoint(fit[2], fit[3]);
    return true;
}

// The sides of the paper where it lies on a darker background: the largest
// bright region of a copy at about 50 dpi, its sides refined at the full
// resolution. Only the sides seen are returned.
std::vector<TEdge> PaperEdges(const cv::Mat &gray, double dpi)
{
    std::vector<TEdge> edges;
    const double s = std::min(1.0, 50.0 / dpi);
    cv::Mat small;
    cv::resize(gray, small, cv::Size(), s, s, cv::INTER_AREA);
    if (small.cols < 20 || small.rows < 20)
        return edges;
    const int paper = Percentile(small, 0.9);
    const double border = BorderMean(small);
    if (paper < 100 || border > paper * 0.6)
        return edges;
    const double level = (border + paper) / 2;
    cv::Mat bin;
    cv::threshold(small, bin, level, 255, cv::THRESH_BINARY);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bin, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const double ks = dpi / 25.4 * s;
    size_t best = contours.size();
    double bestArea = 0;
    for (size_t i = 0; i < contours.size(); ++i)
        if (const double a = cv::contourArea(contours[i]); a > bestArea) {
            bestArea = a;
            best = i;
        }
    // A sheet of about A5 to A3 landscape.
    if (best == contours.size() || bestArea < 140 * 100 * ks * ks || bestArea > 440 * 310 * ks * ks)
        return edges;
    const cv::RotatedRect box = cv::minAreaRect(contours[best]);
    cv::Point2f corners[4];
    box.points(corners);
    const TPoint centre(box.center.x / s, box.center.y / s);
    const double reach = std::max(8.0, 3.0 / s);
    for (int i = 0; i < 4; ++i) {
        const TPoint a(corners[i].x / s, corners[i].y / s), b(corners[(i + 1) % 4].x / s, corners[(i + 1) % 4].y / s);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length < 1)
            continue;
        const TPoint along = (b - a) / length;
        TPoint inward(-along.y, along.x);
        if ((centre - a).dot(inward) < 0)
            inward = -inward;
        TEdge edge;
        if (RefineEdge(gray, a, along, length, inward, reach, level, &edge))
            edges.push_back(edge);
    }
    return edges;
}

// The edges of the image itself, as if they were the paper's.
std::vector<TEdge> ImageEdges(const cv::Mat &gray)
{
    const double r = gray.cols - 0.5, b = gray.rows - 0.5;
    return {{TPoint(-0.5, -0.5), TPoint(1, 0), double(gray.cols)},
            {TPoint(-0.5, b), TPoint(1, 0), double(gray.cols)},
            {TPoint(-0.5, -0.5), TPoint(0, 1), double(gray.rows)},
            {TPoint(r, -0.5), TPoint(0, 1), double(gray.rows)}};
}

// The mean grey of a band 1 to 3 mm inside one of the image's edges: paper
// when the sheet reaches that edge, something darker when it does not.
double BandInside(const cv::Mat &gray, const TEdge &edge, TPoint inside, double k)
{
    TPoint normal(-edge.Dir.y, edge.Dir.x);
    if ((inside - edge.P).dot(normal) < 0)
        normal = -normal;
    double sum = 0;
    int n = 0;
    for (int i = 0; i < 200; ++i)
        for (const double depth : {1.0, 2.0, 3.0}) {
            const TPoint p = edge.P + edge.Dir * (edge.Length * (i + 0.5) / 200) + normal * (depth * k);
            if (const double g = Sample(gray, p.x, p.y); g >= 0) {
                sum += g;
                ++n;
            }
        }
    return n > 0 ? sum / n : 0;
}

// Whether the image's edges may stand for the paper's: the image is as
// large as a sheet of A4 or Letter (or the blank) as the page lies on it,
// and paper reaches each of its edges (a darker band is a background whose
// paper edge was not made out; a scan cropped inside the sheet is no sheet).
// The image's left and top edges as the page reads go to `left` and `top`.
bool ImageIsTheSheet(const cv::Mat &gray, double k, int quarterTurns, TPoint ex, TPoint ey, TPoint inside,
                     TEdge *left, TEdge *top);

// Among `edges`, the sheet's left and top edges as the page reads (its X
// axis `ex`, its Y axis `ey` on the scan), the page's marks lying around
// `inside`. False when either is missing.
bool LeftAndTop(const std::vector<TEdge> &edges, TPoint ex, TPoint ey, TPoint inside, TEdge *left, TEdge *top)
{
    const double parallel = std::cos(20 * kDegree);
    bool haveLeft = false, haveTop = false;
    double leftAt = 0, topAt = 0;
    for (const TEdge &e : edges) {
        const double alongX = std::abs(e.Dir.dot(ex)), alongY = std::abs(e.Dir.dot(ey));
        const TPoint toEdge = e.P - inside;
        if (alongY > parallel && toEdge.dot(ex) < 0 && (!haveLeft || toEdge.dot(ex) > leftAt)) {
            *left = e;
            leftAt = toEdge.dot(ex);
            haveLeft = true;
        }
        if (alongX > parallel && toEdge.dot(ey) < 0 && (!haveTop || toEdge.dot(ey) > topAt)) {
            *top = e;
            topAt = toEdge.dot(ey);
            haveTop = true;
        }
    }
    return haveLeft && haveTop;
}

bool ImageIsTheSheet(const cv::Mat &gray, double k, int quarterTurns, TPoint ex, TPoint ey, TPoint inside,
                     TEdge *left, TEdge *top)
{
    double width = gray.cols / k, height = gray.rows / k;
    if (quarterTurns % 2 != 0)
        std::swap(width, height);
    constexpr double kSheets[][2] = {{297, 210}, {279.4, 215.9}, {297, 209}};
    bool sheet = false;
    for (const auto &size : kSheets)
        sheet = sheet || (std::abs(width - size[0]) <= 3 && std::abs(height - size[1]) <= 3);
    if (!sheet)
        return false;
    const std::vector<TEdge> edges = ImageEdges(gray);
    const double paper = Percentile(gray, 0.9);
    for (const TEdge &e : edges)
        if (BandInside(gray, e, inside, k) < 0.75 * paper)
            return false;
    return LeftAndTop(edges, ex, ey, inside, left, top);
}

// The distance of `p` from the line of `edge`, positive on the side of `inside`.
double DistanceFrom(const TEdge &edge, TPoint p, TPoint inside)
{
    TPoint normal(-edge.Dir.y, edge.Dir.x);
    if ((inside - edge.P).dot(normal) < 0)
        normal = -normal;
    return (p - edge.P).dot(normal);
}

double Tenth(double v)
{
    const double r = std::round(v * 10) / 10;
    return r == 0 ? 0.0 : r; // never "-0,0"
}

QString Mm(double v, int decimals = 1)
{
    QString text = TLocaleFormat::current().FormatFixed(std::abs(v), 0, decimals);
    if (v < 0 && text != TLocaleFormat::current().FormatFixed(0, 0, decimals))
        text.prepend(QStringLiteral("−"));
    return text;
}

} // namespace

TCalibration MeasureTestSheet(const QImage &image, double dpi)
{
    TCalibration result;
    result.Dpi = dpi;
    for (int i = 0; i < kTestMarkCount; ++i)
        result.Marks.append(QPointF(qQNaN(), qQNaN()));
    if (!(dpi >= kCalibrationMinDpi && dpi <= kCalibrationMaxDpi)) {
        result.Error = QStringLiteral("Роздільність скану %1 dpi не підходить: потрібно від %2 до %3 dpi.")
                           .arg(std::isfinite(dpi) ? QString::number(std::lround(dpi)) : QStringLiteral("?"))
                           .arg(kCalibrationMinDpi)
                           .arg(kCalibrationMaxDpi);
        return result;
    }
    if (image.isNull() || image.width() < 50 || image.height() < 50) {
        result.Error = QStringLiteral("Зображення замале для скану тестової розмітки.");
        return result;
    }
    QImage gray = image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat scan = Wrap(gray);
    cv::Mat reduced;
    double workDpi = dpi;
    if (dpi > kWorkDpi * 1.05) {
        cv::resize(scan, reduced, cv::Size(), kWorkDpi / dpi, kWorkDpi / dpi, cv::INTER_AREA);
        scan = reduced;
        workDpi = dpi * double(reduced.cols) / double(gray.width());
    }
    const double k = workDpi / 25.4;

    // The crosses, and which is which.
    std::vector<TPoint> candidates;
    for (const TPoint &coarse : CrossCandidates(scan, workDpi)) {
        TPoint fine;
        if (RefineCross(scan, coarse, k, &fine))
            candidates.push_back(fine);
    }
    const std::array<int, kTestMarkCount> assigned = AssignMarks(candidates, k);
    std::vector<TComplex> nominal, onScan;
    for (int l = 0; l < kTestMarkCount; ++l)
        if (assigned[size_t(l)] >= 0) {
            nominal.push_back(ToComplex(kTestMarks[l]));
            onScan.push_back(ToComplex(candidates[size_t(assigned[size_t(l)])]));
        }
    result.MarksFound = int(nominal.size());
    if (result.MarksFound < 3) {
        result.Error = QStringLiteral("На скані не знайдено міток тестової розмітки (знайдено %1 з %2). Відскануйте "
                                      "весь аркуш тестової розмітки, надрукований цією програмою.")
                           .arg(result.MarksFound)
                           .arg(kTestMarkCount);
        return result;
    }
    TComplex zScan, tScan;
    FitPlacement(nominal, onScan, &zScan, &tScan);
    const double angle = std::arg(zScan);
    const TPoint ex(std::cos(angle), std::sin(angle)), ey(-std::sin(angle), std::cos(angle));
    result.QuarterTurns = (int(std::lround(angle / (90 * kDegree))) % 4 + 4) % 4;
    TPoint inside(0, 0);
    for (const TComplex &p : onScan)
        inside += TPoint(p.real(), p.imag());
    inside /= double(onScan.size());

    // Distances from the paper's left and top edges, or from the image's.
    TEdge left, top;
    result.EdgesFound = LeftAndTop(PaperEdges(scan, workDpi), ex, ey, inside, &left, &top);
    if (!result.EdgesFound && !ImageIsTheSheet(scan, k, result.QuarterTurns, ex, ey, inside, &left, &top)) {
        result.Error = QStringLiteral("На скані не видно країв аркуша, а саме зображення не є цілим аркушем. "
                                      "Відскануйте весь аркуш із відкритою кришкою сканера або накривши його темним "
                                      "аркушем, щоб довкола паперу було темне тло.");
        return result;
    }
    std::vector<TComplex> measured;
    for (int l = 0; l < kTestMarkCount; ++l) {
        if (assigned[size_t(l)] < 0)
            continue;
        const TPoint c = candidates[size_t(assigned[size_t(l)])];
        const QPointF mm(DistanceFrom(left, c, inside) / k, DistanceFrom(top, c, inside) / k);
        result.Marks[l] = mm;
        measured.push_back(ToComplex(mm));
    }

    // One placement of the page on the paper.
    TComplex z, t;
    FitPlacement(nominal, measured, &z, &t);
    for (size_t i = 0; i < nominal.size(); ++i)
        result.ResidualMm = std::max(result.ResidualMm, std::abs(z * nominal[i] + t - measured[i]));
    result.Scale = std::abs(z);
    result.TurnDeg = std::arg(z) / kDegree;
    const TComplex middle(kSpreadMiddleXMm, kSpreadMiddleYMm);
    const TComplex shift = z * middle + t - middle;
    result.ShiftXMm = shift.real();
    result.ShiftYMm = shift.imag();
    // Printed with correction c, the middle lands at z (middle + c) + t: the
    // correction that lands it on the middle itself.
    const TComplex correction = (middle - t) / z - middle;
    result.XcorrMm = Tenth(correction.real());
    result.YcorrMm = Tenth(correction.imag());
    result.Scaled = std::abs(result.Scale - 1) > kCalibrationScaleTolerance;
    result.Turned = std::abs(result.TurnDeg) > kPaperPathTurnDeg;
    if (result.ResidualMm > 0.5) {
        result.Error = QStringLiteral("Мітки на скані не узгоджуються між собою (розбіжність до %1 мм): скан "
                                      "спотворено або аркуш зім’ято. Відскануйте рівний аркуш ще раз.")
                           .arg(Mm(result.ResidualMm));
        return result;
    }
    result.Ok = true;
    return result;
}

QStringList CalibrationReport(const TCalibration &r)
{
    QStringList lines;
    if (!r.Ok) {
        if (!r.Error.isEmpty())
            lines << r.Error;
        return lines;
    }
    const TLocaleFormat &f = TLocaleFormat::current();
    lines << QStringLiteral("Знайдено міток: %1 з %2; %3.")
                 .arg(r.MarksFound)
                 .arg(kTestMarkCount)
                 .arg(r.EdgesFound ? QStringLiteral("відстані виміряно від країв аркуша")
                                   : QStringLiteral("країв аркуша на скані не видно, тож відстані виміряно від країв "
                                                    "зображення (для точності скануйте з відкритою кришкою або "
                                                    "накрийте аркуш темним аркушем)"));
    auto way = [](double v, const char *minus, const char *plus) {
        return QStringLiteral("%1 %2 мм").arg(QString::fromUtf8(v < 0 ? minus : plus), Mm(std::abs(v)));
    };
    lines << QStringLiteral("Друк зсунуто %1 і %2; масштаб %3 %, поворот %4°.")
                 .arg(way(r.ShiftXMm, "ліворуч на", "праворуч на"), way(r.ShiftYMm, "вгору на", "вниз на"),
                      f.FormatFixed(r.Scale * 100, 0, 1), Mm(r.TurnDeg, 2));
    lines << QStringLiteral("Пропонована корекція: по горизонталі %1 мм, по вертикалі %2 мм.")
                 .arg(Mm(r.XcorrMm), Mm(r.YcorrMm));
    if (r.Scaled)
        lines << QStringLiteral("Аркуш надруковано в масштабі %1 %, а не 100 % (або скан має іншу роздільність, ніж "
                                "%2 dpi). Зсувом цього не виправити: вимкніть у налаштуваннях друку «За розміром "
                                "сторінки» чи інше масштабування й надрукуйте тестову розмітку знову.")
                     .arg(f.FormatFixed(r.Scale * 100, 0, 1))
                     .arg(std::lround(r.Dpi));
    if (r.Turned)
        lines << QStringLiteral("Друк повернуто відносно країв аркуша на %1° — більше, ніж буває від подачі паперу. "
                                "Зсувом цього не виправити: вирівняйте папір у лотку (напрямні) й надрукуйте "
                                "тестову розмітку знову.")
                     .arg(Mm(r.TurnDeg, 2));
    return lines;
}

QByteArray CalibrationJson(const TCalibration &r, const QString &printer, bool saved)
{
    auto round = [](double v, double unit) { return std::round(v / unit) * unit; };
    QJsonObject o;
    o.insert(QStringLiteral("printer"), printer.isEmpty() ? QJsonValue() : QJsonValue(printer));
    o.insert(QStringLiteral("dpi"), r.Dpi);
    o.insert(QStringLiteral("marks_found"), r.MarksFound);
    if (r.Ok) {
        o.insert(QStringLiteral("x_mm"), r.XcorrMm);
        o.insert(QStringLiteral("y_mm"), r.YcorrMm);
        o.insert(QStringLiteral("scale"), round(r.Scale, 1e-4));
        o.insert(QStringLiteral("turn_deg"), round(r.TurnDeg, 1e-3));
        o.insert(QStringLiteral("shift_x_mm"), round(r.ShiftXMm, 1e-2));
        o.insert(QStringLiteral("shift_y_mm"), round(r.ShiftYMm, 1e-2));
        o.insert(QStringLiteral("edges_found"), r.EdgesFound);
        o.insert(QStringLiteral("scaled"), r.Scaled);
        o.insert(QStringLiteral("turned"), r.Turned);
        QJsonArray marks;
        for (const QPointF &m : r.Marks)
            marks.append(std::isnan(m.x()) ? QJsonValue()
                                            : QJsonValue(QJsonObject{{QStringLiteral("x"), round(m.x(), 1e-2)},
                                                                     {QStringLiteral("y"), round(m.y(), 1e-2)}}));
        o.insert(QStringLiteral("marks"), marks);
    } else {
        o.insert(QStringLiteral("error"), r.Error);
    }
    o.insert(QStringLiteral("acceptable"), r.Acceptable());
    o.insert(QStringLiteral("saved"), saved);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace blanker
