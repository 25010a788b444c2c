/*
 * Makes grey scans of a spread for tests. MakeScan draws the blank, and optionally the data,
 * through the program's spread renderer set up to print at the scan's dpi, plus an optional stamp,
 * each on a white layer. It multiplies the layers onto the paper tone and lays the sheet, turned
 * about its centre, on a scan canvas with or without a lid. Then it blurs and adds noise with
 * OpenCV and tags the image with its dpi. SheetCornerOnScan repeats the placement arithmetic so
 * tests know where the sheet landed, and WriteScan saves the image. PngClaiming and PdfOfOnePage
 * hand-build minimal files whose headers declare more than their data holds.
 */
#include "synthetic_scan.h"

#include "render/spread_renderer.h"
#include "shareddata/shared_data.h"

#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace blanker::test {

namespace {

// The sheet is landscape: 297 mm across, 209 mm down.
constexpr double kSheetWidthMm = 297;
constexpr double kSheetHeightMm = 209;
// Data ink is this grey on white paper and is capped by a darker paper tone in MakeScan.
constexpr int kDataInk = 25; // the grey of a laser printer's black on a scan

QImage White(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The Mat views the image's own bytes, so OpenCV's in-place blur and noise land in `gray`. The row
// step is bytesPerLine because Qt pads each row to four bytes.
cv::Mat Wrap(QImage &gray)
{
    return cv::Mat(gray.height(), gray.width(), CV_8UC1, gray.bits(), size_t(gray.bytesPerLine()));
}

// A size given in both dimensions wins. Otherwise the sheet's own size is used without a lid, and
// the sheet plus 30 x 26 mm with one.
QSizeF ScanSizeMm(const TScanRecipe &r)
{
    if (r.ScanWidthMm > 0 && r.ScanHeightMm > 0)
        return QSizeF(r.ScanWidthMm, r.ScanHeightMm);
    if (r.Lid == TLid::None)
        return QSizeF(kSheetWidthMm, kSheetHeightMm);
    return QSizeF(kSheetWidthMm + kLidExtraWidthMm, kSheetHeightMm + kLidExtraHeightMm);
}

QPointF SheetPlaceMm(const TScanRecipe &r)
{
    // The default lid margins apply only when no scan size is given and the corner is left at (0,
    // 0); otherwise the recipe's corner is used.
    if (r.Lid != TLid::None && r.ScanWidthMm <= 0 && r.SheetXMm == 0 && r.SheetYMm == 0)
        return QPointF(kLidMarginXMm, kLidMarginYMm);
    return QPointF(r.SheetXMm, r.SheetYMm);
}

// PNG stores its integers big-endian.
QByteArray Be(quint32 v)
{
    QByteArray out;
    for (int shift : {24, 16, 8, 0})
        out += char((v >> shift) & 0xFF);
    return out;
}

// PNG's CRC-32 of a chunk's type and data.
quint32 Crc(const QByteArray &typeAndData)
{
    // The mask 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is xored in only then, one bit at a time, least significant first.
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : typeAndData) {
        crc ^= uchar(ch);
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Chunk(QByteArray &png, const char *type, const QByteArray &data)
{
    // The CRC covers the type and data, not the length.
    const QByteArray body = QByteArray(type) + data;
    png += Be(quint32(data.size())) + body + Be(Crc(body));
}

} // namespace

QByteArray PngClaiming(quint32 width, quint32 height, double dpi)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // After width and height come bit depth 8, colour type 0 (grey), and zero compression, filter
    // and interlace.
    Chunk(png, "IHDR", Be(width) + Be(height) + QByteArray("\x08\x00\x00\x00\x00", 5));
    if (dpi > 0) {
        // For example, 300 dpi / 0.0254 gives 11811 pixels per metre; the unit byte 1 means
        // metres.
        const quint32 perMetre = quint32(std::lround(dpi / 0.0254));
        Chunk(png, "pHYs", Be(perMetre) + Be(perMetre) + QByteArray(1, '\x01'));
    }
    // qCompress puts a 4-byte length before the zlib stream, and mid(4) drops it. The 64 zero
    // bytes are far fewer than the declared size needs.
    Chunk(png, "IDAT", qCompress(QByteArray(64, '\0')).mid(4));
    Chunk(png, "IEND", {});
    return png;
}

QByteArray PdfOfOnePage(double widthPt, double heightPt, int pictureSide)
{
    // Objects are numbered 1 upwards in call order, so the fixed references 2 0 R, 3 0 R, 4 0 R
    // and 5 0 R depend on the calls below staying in this order.
    QByteArray body = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    auto object = [&](const QByteArray &text) {
        offsets.append(body.size());
        body += QByteArray::number(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    const QByteArray content = pictureSide > 0 ? "q 100 0 0 100 0 0 cm /Im1 Do Q" : "";
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(widthPt) + " "
           + QByteArray::number(heightPt) + "] /Contents 4 0 R"
           + (pictureSide > 0 ? " /Resources << /XObject << /Im1 5 0 R >> >>" : "") + " >>");
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    if (pictureSide > 0)
        object("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(pictureSide) + " /Height "
               + QByteArray::number(pictureSide) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 0 >>\n"
               "stream\n\nendstream");
    const qsizetype xref = body.size();
    // Entry 0 heads the free list; each object then gets a 20-byte line with its 10-digit offset,
    // and startxref points at the table.
    body += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        body += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
            + QByteArray::number(xref) + "\n%%EOF\n";
    return body;
}

QPointF SheetCornerOnScan(const TScanRecipe &r)
{
    // The corner relative to the centre, (-cx, -cy), is rotated by the angle and moved back by the
    // centre and the place. At 90° and 300 dpi this gives place + (253, -44) mm for a 297 x 209
    // sheet.
    const double a = r.AngleDeg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double k = r.Dpi / 25.4;
    // The sheet's image is whole pixels; it turns about its own centre.
    const double cx = std::lround(kSheetWidthMm * k) / 2.0 / k, cy = std::lround(kSheetHeightMm * k) / 2.0 / k;
    const QPointF place = SheetPlaceMm(r);
    return QPointF(place.x() + cx - c * cx + s * cy, place.y() + cy - s * cx - c * cy);
}

QImage MakeScan(TAppState &state, const TSharedData &shared, const TScanRecipe &r)
{
    // k is pixels per mm. At 300 dpi the sheet is round(297 * 11.811) x round(209 * 11.811) = 3508
    // x 2469 px.
    const double k = r.Dpi / 25.4;
    const QSize sheetSize(int(std::lround(kSheetWidthMm * k)), int(std::lround(kSheetHeightMm * k)));
    // The blank, the data and the stamp each on a layer of its own, then
    // laid on the paper as inks are: each darkens what is under it.
    QImage blank = White(sheetSize), data = White(sheetSize), stamp = White(sheetSize);
    {
        // The renderer reads state.Draw and CurrentPage. They are switched to printing at the
        // scan's dpi, with no offsets or corrections, and restored after so the caller's state is
        // unchanged.
        const TDrawState saved = state.Draw;
        const TPart page = state.CurrentPage;
        state.Draw.DrawTarget = TDrawTarget::Printer;
        state.Draw.SetPrinter(r.Dpi, r.Dpi, 0, 0);
        state.Draw.Xcorr = 0;
        state.Draw.Ycorr = 0;
        state.Draw.PrintingWithBlank = true;
        state.CurrentPage = r.Part;
        TSpreadRenderer renderer(state, shared);
        {
            QPainter painter(&blank);
            // The pen is at least one pixel wide: 0.17 mm at 300 dpi is about 2 px.
            painter.setPen(QPen(Qt::black, std::max(1.0, r.PenMm * k)));
            renderer.DrawBlank(painter);
        }
        if (r.Filled) {
            QPainter painter(&data);
            painter.setPen(QPen(Qt::black, 1));
            renderer.DrawData(painter);
        }
        state.Draw = saved;
        state.CurrentPage = page;
    }
    if (r.Stamp) {
        // Two rings and a word, and a signature's flourish beside them,
        // over the rules and texts, as a seal and a pen land.
        QPainter painter(&stamp);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF c = r.Part == pTitul ? QPointF(75 * k, 165 * k) : QPointF(120 * k, 150 * k);
        painter.setPen(QPen(QColor(60, 60, 60), 0.5 * k));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, 19 * k, 19 * k);
        painter.drawEllipse(c, 13 * k, 13 * k);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(int(4 * k));
        painter.setFont(f);
        painter.drawText(QRectF(c.x() - 12 * k, c.y() - 3 * k, 24 * k, 6 * k), Qt::AlignCenter,
                         QStringLiteral("ПЕЧАТКА"));
        painter.setPen(QPen(QColor(30, 30, 30), 0.35 * k));
        QPainterPath flourish(c + QPointF(-30 * k, -22 * k));
        flourish.cubicTo(c + QPointF(-20 * k, -30 * k), c + QPointF(-10 * k, -12 * k), c + QPointF(5 * k, -24 * k));
        flourish.cubicTo(c + QPointF(15 * k, -30 * k), c + QPointF(25 * k, -20 * k), c + QPointF(40 * k, -23 * k));
        painter.drawPath(flourish);
    }
    QImage sheet(sheetSize, QImage::Format_RGB32);
    // The paper tone is at least 1, so the divisions below never divide by zero.
    const double paper = std::max(r.Paper, 1);
    for (int y = 0; y < sheetSize.height(); ++y) {
        const auto *b = reinterpret_cast<const QRgb *>(blank.constScanLine(y));
        const auto *d = reinterpret_cast<const QRgb *>(data.constScanLine(y));
        const auto *s = reinterpret_cast<const QRgb *>(stamp.constScanLine(y));
        auto *o = reinterpret_cast<QRgb *>(sheet.scanLine(y));
        for (int x = 0; x < sheetSize.width(); ++x) {
            double v = paper;
            // Each layer's darkness (255 - grey)/255 scales the value toward the ink's tone. On
            // paper 240, full black gives 0 for blank ink 0, and 240 * (25/240) = 25 for data. The
            // stamp removes at most 55 %, and overlapping layers multiply.
            v *= 1 - (255 - qGray(b[x])) / 255.0 * (1 - std::min(double(r.Ink), paper) / paper);
            v *= 1 - (255 - qGray(d[x])) / 255.0 * (1 - std::min(double(kDataInk), paper) / paper);
            v *= 1 - (255 - qGray(s[x])) / 255.0 * 0.55;
            const int g = std::clamp(int(std::lround(v)), 0, 255);
            o[x] = qRgb(g, g, g);
        }
    }
    blank = data = stamp = QImage();

    const QSizeF scanMm = ScanSizeMm(r);
    QImage scan(QSize(int(std::lround(scanMm.width() * k)), int(std::lround(scanMm.height() * k))),
                QImage::Format_RGB32);
    // Without a lid the near-white fill shows only at the corners a turned sheet leaves uncovered.
    scan.fill(r.Lid == TLid::Dark ? QColor(45, 45, 50) : QColor(252, 252, 252));
    {
        QPainter painter(&scan);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Translating to place + centre, rotating and translating back turns the sheet about its
        // own centre, as SheetCornerOnScan assumes.
        const QPointF place = SheetPlaceMm(r) * k;
        const QPointF centre(sheetSize.width() / 2.0, sheetSize.height() / 2.0);
        painter.translate(place + centre);
        painter.rotate(r.AngleDeg);
        painter.translate(-centre);
        painter.drawImage(0, 0, sheet);
    }
    sheet = QImage();
    QImage gray = scan.convertToFormat(QImage::Format_Grayscale8);
    scan = QImage();
    cv::Mat m = Wrap(gray);
    if (r.Blur > 0)
        cv::GaussianBlur(m, m, cv::Size(), r.Blur);
    if (r.Noise > 0) {
        // A fixed seed gives the same recipe the same noise on every run.
        cv::RNG rng(12345);
        cv::Mat noise(m.size(), CV_16SC1);
        rng.fill(noise, cv::RNG::NORMAL, 0, r.Noise);
        cv::Mat wide;
        // Signed 16-bit pixels keep negative noise from wrapping; converting back saturates to
        // 0..255.
        m.convertTo(wide, CV_16SC1);
        wide += noise;
        wide.convertTo(m, CV_8UC1);
    }
    // Qt stores resolution in dots per metre; WriteScan reads it back for a PDF.
    const int dpm = int(std::lround(r.Dpi / 0.0254));
    gray.setDotsPerMeterX(dpm);
    gray.setDotsPerMeterY(dpm);
    return gray;
}

bool WriteScan(const QImage &scan, const QString &fileName, const QString &format, int jpegQuality)
{
    if (format == QLatin1String("pdf")) {
        // The page size in mm comes from pixels divided by dpi, and the painter's resolution
        // matches, so the image fills the page exactly.
        const double dpi = scan.dotsPerMeterX() * 0.0254;
        QPdfWriter pdf(fileName);
        pdf.setResolution(int(std::lround(dpi)));
        pdf.setPageSize(QPageSize(QSizeF(scan.width() / dpi * 25.4, scan.height() / dpi * 25.4), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF());
        QPainter painter(&pdf);
        painter.drawImage(QRect(0, 0, scan.width(), scan.height()), scan);
        return painter.end();
    }
    QImageWriter writer(fileName, format.toLatin1());
    // Quality applies only to "jpg"; other formats use the writer's defaults.
    if (format == QLatin1String("jpg"))
        writer.setQuality(jpegQuality);
    return writer.write(scan);
}

} // namespace blanker::test
