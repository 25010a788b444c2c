/*
 * Reads a printed PDF through the pdftotext and pdftoppm command-line tools. pdftotext -bbox gives
 * each page's size and each word's box in points, which the constructor turns into spread
 * millimetres. pdftoppm renders a page to a grey image at 10 pixels per mm, cached per page, and
 * InkBox, DarkPixels and Strokes measure that image. Every position, whether from a word or from a
 * pixel, passes through ToSpread, so a portrait sheet with the spread turned onto it reports
 * coordinates as the layout gives them. Pages are 0-based here and 1-based on pdftoppm's command
 * line.
 */
#include "printed_pdf.h"

#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

namespace blanker::testing {

namespace {

// One point is 1/72 inch and an inch is 25.4 mm, so 72 pt become 25.4 mm.
constexpr double kMmPerPt = 25.4 / 72.0;
// Render passes kPxPerMm * 254 / 10 = 254 dpi to pdftoppm, and 254 / 25.4 gives exactly 10 pixels
// per mm.
constexpr int kPxPerMm = 10; // 254 dpi

// Waits up to two minutes. On a timeout, a crash or a non-zero exit it returns false and fills
// `error` with the command, Qt's error text and the tool's stderr; otherwise stdout goes to `out`.
bool RunTool(const QString &program, const QStringList &args, QByteArray *out, QString *error)
{
    QProcess proc;
    proc.start(program, args);
    if (!proc.waitForFinished(120000) || proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3 %4")
                     .arg(program, args.join(u' '), proc.errorString(), QString::fromLocal8Bit(proc.readAllStandardError()));
        return false;
    }
    *out = proc.readAllStandardOutput();
    return true;
}

} // namespace

void TPrintedPdf::ToSpread(const TSheetSize &sheet, double sheetX, double sheetY, double *x, double *y)
{
    // Example on a 209 x 297 sheet: sheet point (10, 280) becomes spread x = 297 - 280 = 17 and y
    // = 10.
    if (sheet.Turned()) {
        // The spread's left edge runs along the sheet's bottom edge.
        *x = sheet.HeightMm - sheetY;
        *y = sheetX;
    } else {
        *x = sheetX;
        *y = sheetY;
    }
}

TPrintedPdf::TPrintedPdf(const QString &file)
    : FFile(file)
{
    QByteArray out;
    if (!RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}, &out, &FError))
        return;
    const QString html = QString::fromUtf8(out);
    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordRe(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    // Offsets of each page tag, in ascending order as found. They let each word be assigned to the
    // page whose tag precedes it.
    std::vector<qsizetype> pageStarts;
    for (auto it = pageRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        FSizes.push_back({m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt});
        pageStarts.push_back(m.capturedStart());
    }
    for (auto it = wordRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // With page tags at offsets {100, 5000}, a word at 6000 gets upper_bound index 2, which is
        // page 1. A word before any page tag gets -1 and is skipped.
        const int page = int(std::upper_bound(pageStarts.begin(), pageStarts.end(), m.capturedStart()) - pageStarts.begin()) - 1;
        if (page < 0)
            continue;
        const TSheetSize &sheet = FSizes[size_t(page)];
        double x1, y1, x2, y2;
        // Both corners are converted separately. On a turned sheet the conversion swaps which
        // corner is smaller, so the box is rebuilt with qMin and qMax below.
        ToSpread(sheet, m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt, &x1, &y1);
        ToSpread(sheet, m.captured(3).toDouble() * kMmPerPt, m.captured(4).toDouble() * kMmPerPt, &x2, &y2);
        QString text = m.captured(5);
        // The entities pdftotext writes in its markup are decoded, so Find compares against plain
        // text.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        FWords.push_back({page, text, qMin(x1, x2), qMin(y1, y2), qMax(x1, x2), qMax(y1, y2)});
    }
    // FError is set only when no page is found; a PDF without words is still Ok.
    if (FSizes.empty())
        FError = QStringLiteral("%1: no pages").arg(file);
}

// Linear search in pdftotext's output order, so the first match wins.
const TPrintedWord *TPrintedPdf::Find(const QString &text, int page) const
{
    for (const TPrintedWord &w : FWords)
        if (w.Page == page && w.Text == text)
            return &w;
    return nullptr;
}

QImage TPrintedPdf::Render(int page) const
{
    // Failed renders return before being stored, so they are tried again on the next call; the
    // mutable map lets const methods fill it.
    const auto cached = FRendered.find(page);
    if (cached != FRendered.end())
        return cached->second;
    // The temporary folder is removed when Render returns, after the image has been loaded from
    // it.
    QTemporaryDir dir;
    QByteArray out;
    QString error;
    const QString base = dir.filePath(QStringLiteral("page"));
    // Anti-aliasing is off, so edges are fully dark or light for the 128 threshold. -singlefile
    // writes base.pgm with no page suffix.
    if (!RunTool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-gray"), QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-r"), QString::number(kPxPerMm * 254 / 10),
                  QStringLiteral("-f"), QString::number(page + 1), QStringLiteral("-l"), QString::number(page + 1),
                  QStringLiteral("-singlefile"), FFile, base},
                 &out, &error))
        return QImage();
    const QImage image = QImage(base + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
    FRendered[page] = image;
    return image;
}

// Example: a descent of 420 px at 2000 px gives a share of 0.21; for a 10 pt font the baseline
// lies 0.21 * 10 * 25.4 / 72 ≈ 0.74 mm above y.
double BaselineMm(const QFont &font, double y)
{
    // The descent as a share of the size, measured large so hinting does
    // not round it.
    QFont big = font;
    big.setPixelSize(2000);
    const double share = QFontMetricsF(big).descent() / 2000.0;
    return y - share * font.pointSizeF() * 25.4 / 72.0;
}

bool TPrintedPdf::InkBox(int page, double left, double top, double right, double bottom, double box[4]) const
{
    // Visits every pixel of the page. It tests each dark pixel's centre against the area, then
    // widens the box by that pixel's edges, so one pixel alone yields a box 0.1 mm square.
    const QImage gray = Render(page);
    if (gray.isNull())
        return false;
    const TSheetSize &sheet = FSizes.at(size_t(page));
    bool any = false;
    for (int r = 0; r < gray.height(); ++r)
        for (int c = 0; c < gray.width(); ++c) {
            if (gray.constScanLine(r)[c] >= 128)
                continue;
            double x, y;
            // Column c covers c/10 to (c+1)/10 mm of the sheet, so its centre is (c + 0.5)/10.
            ToSpread(sheet, (c + 0.5) / kPxPerMm, (r + 0.5) / kPxPerMm, &x, &y);
            if (x < left || x > right || y < top || y > bottom)
                continue;
            // The pixel's edges, not its centre.
            const double x0 = x - 0.5 / kPxPerMm, x1 = x + 0.5 / kPxPerMm;
            const double y0 = y - 0.5 / kPxPerMm, y1 = y + 0.5 / kPxPerMm;
            if (!any) {
                box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
                any = true;
            } else {
                box[0] = qMin(box[0], x0), box[1] = qMin(box[1], y0);
                box[2] = qMax(box[2], x1), box[3] = qMax(box[3], y1);
            }
        }
    // `box` is left untouched when false is returned.
    return any;
}

int TPrintedPdf::DarkPixels(int page) const
{
    const QImage gray = Render(page);
    // -1 tells a render failure apart from a blank page, which gives 0.
    if (gray.isNull())
        return -1;
    int n = 0;
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            n += gray.constScanLine(y)[x] < 128 ? 1 : 0;
    return n;
}

std::vector<TStroke> TPrintedPdf::Strokes(int page, double minLengthMm) const
{
    std::vector<TStroke> strokes;
    const QImage gray = Render(page);
    if (gray.isNull())
        return strokes;
    const int w = gray.width(), h = gray.height();
    auto dark = [&](int x, int y) { return gray.constScanLine(y)[x] < 128; };
    // A minimum of 10 mm becomes 100 pixels (truncated).
    const int minRun = int(minLengthMm * kPxPerMm);

    // Long dark runs along the rows and along the columns of the sheet;
    // runs on neighbouring lines with the same ends make one stroke.
    struct TRun { int Line, From, To; };
    auto collect = [&](bool rows) {
        std::vector<TRun> runs;
        const int lines = rows ? h : w, length = rows ? w : h;
        for (int l = 0; l < lines; ++l) {
            int start = -1;
            // The loop runs one step past the end with d false, which closes a run that touches
            // the image's edge.
            for (int i = 0; i <= length; ++i) {
                const bool d = i < length && (rows ? dark(i, l) : dark(l, i));
                if (d && start < 0)
                    start = i;
                if (!d && start >= 0) {
                    if (i - start >= minRun)
                        runs.push_back({l, start, i});
                    start = -1;
                }
            }
        }
        std::vector<TStroke> found;
        std::vector<bool> used(runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            if (used[i])
                continue;
            double sum = runs[i].Line, n = 1;
            int last = runs[i].Line, from = runs[i].From, to = runs[i].To;
            for (size_t j = i + 1; j < runs.size(); ++j) {
                if (used[j] || runs[j].Line > last + 1)
                    continue;
                if (runs[j].Line == last + 1 && qAbs(runs[j].From - from) <= 3 && qAbs(runs[j].To - to) <= 3) {
                    used[j] = true;
                    sum += runs[j].Line;
                    ++n;
                    last = runs[j].Line;
                }
            }
            // Pixel l covers l..l+1: its centre is l + 0.5.
            const double at = (sum / n + 0.5) / kPxPerMm;
            // `To` is one past the last dark pixel, so b is the run's far edge.
            const double a = double(from) / kPxPerMm, b = double(to) / kPxPerMm;
            TStroke s;
            double x1, y1, x2, y2;
            const TSheetSize &sheet = FSizes.at(size_t(page));
            if (rows) {
                ToSpread(sheet, a, at, &x1, &y1);
                ToSpread(sheet, b, at, &x2, &y2);
            } else {
                ToSpread(sheet, at, a, &x1, &y1);
                ToSpread(sheet, at, b, &x2, &y2);
            }
            // On a turned sheet an image row becomes a vertical line of the spread, so orientation
            // is taken from the converted ends, not from `rows`.
            s.Horizontal = qAbs(y1 - y2) < 1e-9;
            s.At = s.Horizontal ? y1 : x1;
            s.From = s.Horizontal ? qMin(x1, x2) : qMin(y1, y2);
            s.To = s.Horizontal ? qMax(x1, x2) : qMax(y1, y2);
            found.push_back(s);
        }
        return found;
    };
    // Row strokes come first, then column strokes. A dark block long in both directions yields one
    // of each.
    for (const TStroke &s : collect(true))
        strokes.push_back(s);
    for (const TStroke &s : collect(false))
        strokes.push_back(s);
    return strokes;
}

} // namespace blanker::testing
