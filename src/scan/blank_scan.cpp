#include "scan/blank_scan.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <poppler-qt6.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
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

// The grey level below which `fraction` of the pixels lie.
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
    out->EdgesFound = true;
    return true;
}

} // namespace

double FileDpi(const QImage &image)
{
    const double dpi = image.dotsPerMeterX() * 0.0254;
    return dpi >= 100 && dpi <= 2400 ? std::round(dpi) : 0.0;
}

bool LoadScanImage(const QString &fileName, TScanImage *out, QString *error, double pdfDpi)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Не вдалося прочитати скан «%1»: %2").arg(QFileInfo(fileName).fileName(), why);
        return false;
    };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.exists() ? QStringLiteral("немає дозволу на читання.") : QStringLiteral("файлу немає."));
    const bool pdf = file.peek(5) == QByteArrayLiteral("%PDF-");
    file.close();
    QImage image;
    double dpi = 0;
    if (pdf) {
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(fileName);
        if (!doc || doc->isLocked() || doc->numPages() < 1)
            return fail(QStringLiteral("PDF пошкоджений, захищений паролем або без сторінок."));
        std::unique_ptr<Poppler::Page> page = doc->page(0);
        if (!page)
            return fail(QStringLiteral("першу сторінку PDF не прочитано."));
        const QSizeF points = page->pageSizeF();
        if (points.width() / 72 * pdfDpi > 20000 || points.height() / 72 * pdfDpi > 20000)
            return fail(QStringLiteral("сторінка PDF завелика для скану бланка."));
        doc->setRenderHint(Poppler::Document::Antialiasing, true);
        image = page->renderToImage(pdfDpi, pdfDpi);
        if (image.isNull())
            return fail(QStringLiteral("першу сторінку PDF не намальовано."));
        dpi = pdfDpi;
    } else {
        QImageReader reader(fileName);
        reader.setAutoTransform(true);
        image = reader.read();
        if (image.isNull())
            return fail(QStringLiteral("це не зображення (PNG, JPEG, TIFF) і не PDF, або файл пошкоджений."));
        dpi = FileDpi(image);
    }
    if (image.width() < 50 || image.height() < 50)
        return fail(QStringLiteral("зображення замале для скану бланка."));
    if (image.hasAlphaChannel()) { // transparent parts are paper
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    out->Gray = image.convertToFormat(QImage::Format_Grayscale8);
    out->Dpi = dpi;
    out->FromPdf = pdf;
    return true;
}

double RulesAngle(const QImage &grayImage, double dpi)
{
    const cv::Mat gray = Wrap(grayImage);
    const double s = std::min(1.0, 100.0 / dpi);
    const double k = dpi / 25.4 * s;
    cv::Mat small, bin;
    cv::resize(gray, small, cv::Size(), s, s, cv::INTER_AREA);
    cv::bitwise_not(small, small);
    cv::threshold(small, bin, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const int kernel = std::max(5, int(std::lround(3 * k)));
    cv::morphologyEx(bin, bin, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kernel, 1)));
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 8, CV_32S);
    struct TSeen {
        double Angle;
        double Weight;
    };
    std::vector<TSeen> seen;
    const double slope = std::tan((kMaxScanTurnDeg + 1) * kDegree);
    for (int i = 1; i < n; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (w < 25 * k || h > w * slope + 6)
            continue;
        const int x0 = stats.at<int>(i, cv::CC_STAT_LEFT), y0 = stats.at<int>(i, cv::CC_STAT_TOP);
        std::vector<cv::Point2f> points;
        for (int y = y0; y < y0 + h; ++y) {
            const int *row = labels.ptr<int>(y);
            for (int x = x0; x < x0 + w; ++x)
                if (row[x] == i)
                    points.emplace_back(float(x), float(y));
        }
        cv::Vec4f fit;
        cv::fitLine(points, fit, cv::DIST_L2, 0, 0.01, 0.01);
        double a = std::atan2(fit[1], fit[0]) / kDegree;
        if (a > 90)
            a -= 180;
        if (a < -90)
            a += 180;
        if (std::abs(a) <= kMaxScanTurnDeg + 0.5)
            seen.push_back({a, double(w)});
    }
    if (seen.size() < 3)
        return 0;
    std::sort(seen.begin(), seen.end(), [](const TSeen &a, const TSeen &b) { return a.Angle < b.Angle; });
    double total = 0;
    for (const TSeen &t : seen)
        total += t.Weight;
    double acc = 0;
    for (const TSeen &t : seen) {
        acc += t.Weight;
        if (acc >= total / 2)
            return std::clamp(t.Angle, -kMaxScanTurnDeg, kMaxScanTurnDeg);
    }
    return 0;
}

TScanPlacement FindScanPlacement(const QImage &gray, double dpi)
{
    TScanPlacement p;
    if (gray.isNull() || dpi <= 0)
        return p;
    if (FindByEdges(Wrap(gray), dpi, &p))
        return p;
    // The scan's corner is the sheet's: straightened about its centre.
    p.AngleDeg = RulesAngle(gray, dpi);
    const double a = p.AngleDeg * kDegree, c = std::cos(a), s = std::sin(a);
    const double cx = gray.width() / 2.0, cy = gray.height() / 2.0;
    p.CornerX = cx - (c * cx - s * cy);
    p.CornerY = cy - (s * cx + c * cy);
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
    cv::Mat reduced;
    if (kO < 0.9 * kS) { // averaged down first
        const double f = kO / kS;
        // Ink spread to about a pixel of the result first, so that rules
        // thinner than a pixel stay as dark as they are printed.
        const int spread = 2 * int(0.5 / f) + 1;
        if (spread > 1) {
            cv::erode(src, reduced, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(spread, spread)));
            src = reduced;
        }
        cv::resize(src, reduced, cv::Size(), f, f, cv::INTER_AREA);
        src = reduced;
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

} // namespace blanker
