/*
 * Opens a scan file, checks it against size limits before anything is decoded, and reads it as a
 * grey image at the working resolution. Open holds the checks that InspectScanFile and
 * ReadScanImage share: it refuses anything but a regular file within the byte limit, then tells a
 * PDF by its first bytes and otherwise lets QImageReader name the format, and fills TScanFileInfo
 * with the pixel size and the resolution from the file's header. ReadScanImage then draws a PDF's
 * first page with Poppler under a deadline, or decodes the image, turns it by its own orientation
 * and reduces it by area averaging. Each error is a Ukrainian sentence that Failure prefixes with
 * the file's name.
 */
#include "scan/scan_reader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QVariant>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <poppler-qt6.h>

#include <cmath>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace blanker {

namespace {

// A PDF page that takes longer than this to draw is given up.
constexpr int kPdfDrawMs = 3000;

// 30000 as "30 000": a non-breaking space between the thousands.
QString Count(qint64 n)
{
    // Works from the right in groups of three: "30000" gets a space at index 2, giving "30 000",
    // and the next index, -1, ends the loop.
    QString digits = QString::number(n);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QChar(0x00A0));
    return digits;
}

QString Mm(double mm)
{
    // Whole millimetres, for messages only.
    return QString::number(std::lround(mm));
}

// ------------------------------------------------------------ opening

// Opens `fileName` for reading when it is a regular file; `why` tells the
// reason otherwise. A pipe or a device is never waited on.
bool OpenRegular(const QString &fileName, QFile *file, QString *why)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(fileName);
    // O_NONBLOCK lets opening a FIFO that has no writer return at once instead of hanging;
    // O_CLOEXEC keeps the descriptor from child processes.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR)
            *why = QStringLiteral("файлу немає.");
        else if (e == EACCES || e == EPERM)
            *why = QStringLiteral("немає дозволу на читання.");
        else
            *why = QStringLiteral("файл не вдалося відкрити.");
        return false;
    }
    struct stat st {};
    // fstat on the opened descriptor checks the very file that was opened; if it fails, the zeroed
    // st_mode matches no type and gives the generic message.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const mode_t m = st.st_mode;
        ::close(fd);
        if (S_ISDIR(m))
            *why = QStringLiteral("це тека, а не файл.");
        else if (S_ISFIFO(m))
            *why = QStringLiteral("це канал (FIFO), а не звичайний файл.");
        else if (S_ISSOCK(m))
            *why = QStringLiteral("це сокет, а не звичайний файл.");
        else if (S_ISCHR(m) || S_ISBLK(m))
            *why = QStringLiteral("це пристрій, а не звичайний файл.");
        else
            *why = QStringLiteral("це не звичайний файл.");
        return false;
    }
    // Reads of a regular file do not block; the flag only mattered to open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle QFile owns the descriptor from here on; if open fails, it is closed
    // here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *why = QStringLiteral("файл не вдалося відкрити.");
        return false;
    }
    return true;
#else
    // Without POSIX calls the checks go by path, and any failure to open is reported as no
    // permission to read.
    const QFileInfo info(fileName);
    if (!info.exists()) {
        *why = QStringLiteral("файлу немає.");
        return false;
    }
    if (info.isDir()) {
        *why = QStringLiteral("це тека, а не файл.");
        return false;
    }
    if (!info.isFile()) {
        *why = QStringLiteral("це не звичайний файл.");
        return false;
    }
    file->setFileName(fileName);
    if (!file->open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("немає дозволу на читання.");
        return false;
    }
    return true;
#endif
}

// ------------------------------------------------------------ resolution from the header

quint32 Be32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

quint16 Be16(const uchar *p)
{
    return quint16(p[0] << 8 | p[1]);
}

// A resolution as the files give it: dots per inch, or 0 when it is none a
// scanner writes.
double Dpi(double perInch)
{
    // Rounded first, so 299.9994 becomes 300; 72, NaN or anything outside 100..kScanMaxDpi gives
    // 0, which the reader treats as no resolution.
    const double dpi = std::isfinite(perInch) ? std::round(perInch) : 0.0;
    return dpi >= 100 && dpi <= kScanMaxDpi ? dpi : 0.0;
}

// PNG: the pHYs chunk, before the image data.
double PngDpi(QIODevice &d)
{
    // The first read skips the 8-byte PNG signature; each loop then reads a chunk's 4-byte
    // big-endian length and 4-byte type.
    QByteArray b = d.read(8);
    while (!d.atEnd()) {
        b = d.read(8);
        if (b.size() < 8)
            return 0;
        const auto *h = reinterpret_cast<const uchar *>(b.constData());
        const quint32 length = Be32(h);
        const QByteArray type = b.mid(4, 4);
        // pHYs must come before the image data, so reaching IDAT or IEND ends the search; a length
        // above 16 MiB is taken as a damaged file.
        if (type == "IDAT" || type == "IEND" || length > (1u << 24))
            return 0;
        if (type == "pHYs" && length == 9) {
            const QByteArray c = d.read(9);
            if (c.size() < 9)
                return 0;
            const auto *p = reinterpret_cast<const uchar *>(c.constData());
            // The body holds X per unit, Y per unit and a unit byte, where 1 means metres: 11811
            // per metre × 0.0254 ≈ 300 dpi.
            return p[8] == 1 ? Dpi(Be32(p) * 0.0254) : 0.0;
        }
        // Skips the chunk's body and its 4-byte CRC.
        if (!d.seek(d.pos() + qint64(length) + 4))
            return 0;
    }
    return 0;
}

// TIFF's first directory (a TIFF file, or the Exif block of a JPEG, `base`
// bytes into `data`): XResolution with its ResolutionUnit.
double TiffDpi(const QByteArray &data, qint64 base)
{
    // Every read goes through this bounds check, so an offset or count from a damaged file makes
    // the parse return 0 instead of reading past `data`.
    auto at = [&](qint64 offset, int n) -> const uchar * {
        if (offset < 0 || base + offset + n > data.size())
            return nullptr;
        return reinterpret_cast<const uchar *>(data.constData() + base + offset);
    };
    const uchar *h = at(0, 8);
    if (!h)
        return 0;
    const bool little = h[0] == 'I' && h[1] == 'I';
    if (!little && !(h[0] == 'M' && h[1] == 'M'))
        return 0;
    auto u16 = [&](const uchar *p) { return little ? quint16(p[0] | p[1] << 8) : Be16(p); };
    auto u32 = [&](const uchar *p) {
        return little ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24 : Be32(p);
    };
    // Bytes 4–7 of the header give the offset of the first directory, relative to `base`.
    const qint64 ifd = u32(h + 4);
    const uchar *c = at(ifd, 2);
    if (!c)
        return 0;
    const int entries = u16(c);
    double resolution = 0;
    int unit = 2; // inches unless told
    // Each entry is 12 bytes: tag, type, count, then the value itself or an offset to it.
    for (int i = 0; i < entries; ++i) {
        const uchar *e = at(ifd + 2 + 12 * i, 12);
        if (!e)
            return 0;
        const int tag = u16(e), type = u16(e + 2);
        if (tag == 0x011A && type == 5) { // XResolution, a RATIONAL elsewhere in the file
            const uchar *r = at(u32(e + 8), 8);
            if (r && u32(r + 4) != 0)
                resolution = double(u32(r)) / double(u32(r + 4));
        } else if (tag == 0x0128 && type == 3) { // ResolutionUnit
            unit = u16(e + 8);
        }
    }
    // Unit 3 is centimetres, so 118.11 per cm × 2.54 = 300 dpi; unit 1 (none) or any other value
    // gives 0.
    if (unit == 3)
        return Dpi(resolution * 2.54);
    return unit == 2 ? Dpi(resolution) : 0.0;
}

// JPEG: the JFIF density, else the Exif resolution.
double JpegDpi(QIODevice &d)
{
    // Only the first 256 KiB is walked; a segment that starts beyond it is not seen. i = 2 skips
    // the start-of-image marker.
    const QByteArray head = d.read(256 * 1024);
    const auto *p = reinterpret_cast<const uchar *>(head.constData());
    qint64 i = 2;
    double exif = 0;
    while (i + 4 <= head.size() && p[i] == 0xFF) {
        const int marker = p[i + 1];
        if (marker == 0xDA || marker == 0xD9) // the image data
            break;
        // The length counts its own two bytes, so the body is length − 2 bytes after the 4-byte
        // marker and length.
        const int length = Be16(p + i + 2);
        if (length < 2)
            break;
        const qint64 body = i + 4, size = length - 2;
        // After "JFIF\0" come the version bytes, the units byte at +7 and the X density at +8.
        // Units 0 (an aspect ratio only) falls through and the walk goes on.
        if (marker == 0xE0 && size >= 12 && body + 12 <= head.size() && head.mid(int(body), 5) == QByteArray("JFIF\0", 5)) {
            const int units = p[body + 7];
            const double x = Be16(p + body + 8);
            if (units == 1)
                return Dpi(x);
            if (units == 2)
                return Dpi(x * 2.54);
        } else if (marker == 0xE1 && size > 14 && head.mid(int(body), 6) == QByteArray("Exif\0\0", 6)) {
            // Exif is only a fallback: a later JFIF density with units returns first, and a later
            // Exif segment replaces an earlier one.
            exif = TiffDpi(head, body + 6);
        }
        i = body + size;
    }
    return exif;
}

double BmpDpi(QIODevice &d)
{
    const QByteArray h = d.read(54);
    if (h.size() < 46)
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(h.constData());
    // The horizontal pixels-per-metre of the info header, a signed field at byte 38; a negative
    // value fails Dpi's range and gives 0.
    const qint32 perMetre = qint32(quint32(p[38]) | quint32(p[39]) << 8 | quint32(p[40]) << 16 | quint32(p[41]) << 24);
    return Dpi(perMetre * 0.0254);
}

double HeaderDpi(QIODevice &d, const QByteArray &format)
{
    // The position is saved and restored, so the header parse does not move the device under the
    // caller.
    const qint64 pos = d.pos();
    double dpi = 0;
    d.seek(0);
    if (format == "png")
        dpi = PngDpi(d);
    else if (format == "jpeg")
        dpi = JpegDpi(d);
    else if (format == "bmp")
        dpi = BmpDpi(d);
    else if (format == "tiff")
        dpi = TiffDpi(d.readAll(), 0); // the directory may stand after the image; the file is within the limit
    d.seek(pos);
    return dpi;
}

// ------------------------------------------------------------ PDF

// The sizes a PDF declares for its pictures ("/Width 2480 /Height 3508" in
// each picture's dictionary, which PDF keeps outside compressed streams).
bool PdfPicturesFit(const QByteArray &data, QString *why)
{
    // Takes the largest number after any "/Width" and any "/Height" in the raw bytes; the two
    // maxima may come from different pictures, so their product can overstate a single picture.
    qint64 widest = 0, tallest = 0;
    for (const char *key : {"/Width", "/Height"}) {
        const QByteArray k(key);
        qint64 &most = k == "/Width" ? widest : tallest;
        for (qsizetype i = data.indexOf(k); i >= 0; i = data.indexOf(k, i + 1)) {
            qsizetype j = i + k.size();
            if (j >= data.size() || !QChar::isSpace(uchar(data[j])))
                continue; // "/Widths" and the like
            while (j < data.size() && QChar::isSpace(uchar(data[j])))
                ++j;
            qint64 v = 0;
            int digits = 0;
            // At most 12 digits, so v stays far inside qint64.
            for (; j < data.size() && data[j] >= '0' && data[j] <= '9' && digits < 12; ++j, ++digits)
                v = v * 10 + (data[j] - '0');
            if (digits > 0)
                most = std::max(most, v);
        }
    }
    // Checked before Poppler loads the document, so an oversized picture is refused before it is
    // decoded.
    if (widest > kScanMaxSidePx || tallest > kScanMaxSidePx
        || double(widest) * double(tallest) > kScanMaxMegapixels * 1e6) {
        *why = QStringLiteral("PDF містить завелике зображення (%1 × %2 точок).").arg(Count(widest), Count(tallest));
        return false;
    }
    return true;
}

bool PdfDrawTooLong(const QVariant &deadline)
{
    // Poppler's abort callback: true once the time passes the deadline, which travels as
    // milliseconds since the epoch in a QVariant.
    return QDateTime::currentMSecsSinceEpoch() > deadline.toLongLong();
}

// Doc is declared before Page, so Page is destroyed first, while its document still exists.
struct TPdfPage {
    std::unique_ptr<Poppler::Document> Doc;
    std::unique_ptr<Poppler::Page> Page;
    QSizeF Mm;
};

bool OpenPdf(QFile &file, TPdfPage *out, QString *why)
{
    const QByteArray data = file.readAll();
    if (!PdfPicturesFit(data, why))
        return false;
    out->Doc = Poppler::Document::loadFromData(data);
    if (!out->Doc || out->Doc->isLocked() || out->Doc->numPages() < 1) {
        *why = QStringLiteral("PDF пошкоджений, захищений паролем або без сторінок.");
        return false;
    }
    out->Page = out->Doc->page(0);
    if (!out->Page) {
        *why = QStringLiteral("першу сторінку PDF не прочитано.");
        return false;
    }
    const QSizeF points = out->Page->pageSizeF();
    // PDF points are 1/72 inch: an A4 width of 595.28 pt gives 210 mm.
    out->Mm = QSizeF(points.width() / 72 * 25.4, points.height() / 72 * 25.4);
    if (!std::isfinite(out->Mm.width()) || !std::isfinite(out->Mm.height()) || out->Mm.width() > kScanMaxSideMm
        || out->Mm.height() > kScanMaxSideMm) {
        *why = QStringLiteral("сторінка PDF завелика для скану бланка (%1 × %2 мм; найбільше — %3 мм з кожного боку).")
                   .arg(Mm(out->Mm.width()), Mm(out->Mm.height()), Mm(kScanMaxSideMm));
        return false;
    }
    // Refused when either side drawn at the working resolution would be fewer than kScanMinSidePx
    // pixels.
    if (out->Mm.width() / 25.4 * kScanWorkDpi < kScanMinSidePx
        || out->Mm.height() / 25.4 * kScanWorkDpi < kScanMinSidePx) {
        *why = QStringLiteral("сторінка PDF замала для скану бланка (%1 × %2 мм).")
                   .arg(Mm(out->Mm.width()), Mm(out->Mm.height()));
        return false;
    }
    return true;
}

// ------------------------------------------------------------ checks shared by both readers

struct TOpened {
    QFile File;
    TScanFileInfo Info;
    TPdfPage Pdf;
};

bool Open(const QString &fileName, TOpened *o, QString *why)
{
    if (!OpenRegular(fileName, &o->File, why))
        return false;
    // The byte size is checked before any content is read.
    if (o->File.size() > kScanMaxFileBytes) {
        *why = QStringLiteral("файл завеликий для скану (%1 МБ; найбільше — %2 МБ).")
                   .arg(Count(o->File.size() >> 20), Count(kScanMaxFileBytes >> 20));
        return false;
    }
    // peek does not advance the file, so the image reader below sees it from its first byte.
    if (o->File.peek(5) == QByteArrayLiteral("%PDF-")) {
        o->Info.Format = "pdf";
        if (!OpenPdf(o->File, &o->Pdf, why))
            return false;
        // A PDF is drawn at the working resolution, so that is its resolution, and its pixel size
        // follows from the page in millimetres.
        o->Info.Dpi = kScanWorkDpi;
        o->Info.Pixels = QSize(int(std::lround(o->Pdf.Mm.width() / 25.4 * kScanWorkDpi)),
                               int(std::lround(o->Pdf.Mm.height() / 25.4 * kScanWorkDpi)));
        return true;
    }
    QImageReader reader(&o->File);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "tiff" && format != "bmp") {
        *why = format.isEmpty()
                   ? QStringLiteral("це не зображення (PNG, JPEG, TIFF) і не PDF, або файл пошкоджений.")
                   : QStringLiteral("зображення у форматі %1 не читається як скан; збережіть його як PNG, JPEG, "
                                    "TIFF або PDF.")
                         .arg(QString::fromLatin1(format.toUpper()));
        return false;
    }
    const QSize pixels = reader.size();
    if (!pixels.isValid()) {
        *why = QStringLiteral("це не зображення (PNG, JPEG, TIFF) і не PDF, або файл пошкоджений.");
        return false;
    }
    if (pixels.width() > kScanMaxSidePx || pixels.height() > kScanMaxSidePx) {
        *why = QStringLiteral("зображення завелике: %1 × %2 точок (найбільше — %3 з кожного боку).")
                   .arg(Count(pixels.width()), Count(pixels.height()), Count(kScanMaxSidePx));
        return false;
    }
    if (pixels.width() < kScanMinSidePx || pixels.height() < kScanMinSidePx) {
        *why = QStringLiteral("зображення замале для скану бланка (%1 × %2 точок).")
                   .arg(pixels.width())
                   .arg(pixels.height());
        return false;
    }
    // JPEG is decoded at a half, a quarter or an eighth of its size by the
    // library itself; the others are held whole while they are decoded (PNG
    // too: Qt's scaled PNG reader holds the whole image, four bytes a pixel).
    const bool scaled = format == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize);
    const double megapixels = double(pixels.width()) * double(pixels.height()) / 1e6;
    const double most = scaled ? kScanMaxMegapixels : kScanMaxFullMegapixels;
    if (megapixels > most) {
        *why = QStringLiteral("зображення завелике: %1 × %2 точок, це %3 мегапікселів (найбільше — %4). Для підгонки "
                              "досить скану з роздільністю 300 dpi.")
                   .arg(Count(pixels.width()), Count(pixels.height()), Count(std::lround(megapixels)),
                        Count(std::lround(most)));
        return false;
    }
    o->Info.Format = format;
    o->Info.Pixels = pixels;
    // Can be 0, in which case ReadScanImage needs a resolution from its caller.
    o->Info.Dpi = HeaderDpi(o->File, format);
    return true;
}

QString Failure(const QString &fileName, const QString &why)
{
    return QStringLiteral("Не вдалося прочитати скан «%1»: %2").arg(QFileInfo(fileName).fileName(), why);
}

// The image libraries refuse images above their own allocation limit; the
// limits above are ours.
class TAllocationLimit {
public:
    // Raises Qt's process-wide allocation limit for this object's lifetime, never lowering it, and
    // the destructor puts the kept value back.
    explicit TAllocationLimit(int megabytes)
        : FKept(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(std::max(FKept, megabytes));
    }
    ~TAllocationLimit() { QImageReader::setAllocationLimit(FKept); }
    TAllocationLimit(const TAllocationLimit &) = delete;
    TAllocationLimit &operator=(const TAllocationLimit &) = delete;

private:
    int FKept;
};

QImage Grey(QImage image)
{
    // Drawn over white first, so transparent pixels become paper instead of black.
    if (image.hasAlphaChannel()) { // transparent parts are paper
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    return image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

QSizeF TScanImage::SizeMm() const
{
    // An empty size when no resolution is known.
    if (Dpi <= 0)
        return {};
    return QSizeF(Gray.width() / Dpi * 25.4, Gray.height() / Dpi * 25.4);
}

bool IsScanDpi(double dpi)
{
    // isfinite also refuses NaN, which would otherwise fail both comparisons without a sign of
    // error.
    return std::isfinite(dpi) && dpi >= kScanMinDpi && dpi <= kScanMaxDpi;
}

bool InspectScanFile(const QString &fileName, TScanFileInfo *out, QString *error)
{
    TOpened o;
    QString why;
    if (!Open(fileName, &o, &why)) {
        if (error)
            *error = Failure(fileName, why);
        return false;
    }
    *out = o.Info;
    return true;
}

bool ReadScanImage(const QString &fileName, double dpi, TScanImage *out, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = Failure(fileName, why);
        return false;
    };
    TOpened o;
    QString why;
    if (!Open(fileName, &o, &why))
        return fail(why);
    if (o.Info.Pdf()) {
        o.Pdf.Doc->setRenderBackend(Poppler::Document::SplashBackend); // draws pictures row by row
        o.Pdf.Doc->setRenderHint(Poppler::Document::Antialiasing, true);
        // Poppler calls PdfDrawTooLong while drawing and stops once it returns true; the same
        // check is repeated after drawing, so a stopped drawing is reported as too slow and not
        // used.
        const QVariant deadline = QDateTime::currentMSecsSinceEpoch() + kPdfDrawMs;
        QImage page = o.Pdf.Page->renderToImage(kScanWorkDpi, kScanWorkDpi, -1, -1, -1, -1, Poppler::Page::Rotate0,
                                                nullptr, nullptr, PdfDrawTooLong, deadline);
        if (PdfDrawTooLong(deadline))
            return fail(QStringLiteral("сторінка PDF малюється задовго; збережіть скан як PNG або JPEG."));
        if (page.isNull())
            return fail(QStringLiteral("першу сторінку PDF не намальовано."));
        out->Gray = Grey(page);
        // The working resolution serves as both Dpi and FileDpi; FilePixels is the page size at
        // that resolution.
        out->Dpi = out->FileDpi = kScanWorkDpi;
        out->FilePixels = o.Info.Pixels;
        out->FromPdf = true;
        return true;
    }

    // 0 means the header's resolution; any resolution the caller gives must be in range.
    if (dpi != 0 && !IsScanDpi(dpi))
        return fail(QStringLiteral("роздільність має бути від %1 до %2 dpi.").arg(kScanMinDpi).arg(kScanMaxDpi));
    const double fileDpi = dpi > 0 ? dpi : o.Info.Dpi;
    if (fileDpi <= 0)
        return fail(QStringLiteral("у файлі не вказано роздільність."));
    const QSize pixels = o.Info.Pixels;
    // Millimetres from pixels: 2480 px at 300 dpi is 2480 / 300 × 25.4 = 210 mm.
    const double wMm = pixels.width() / fileDpi * 25.4, hMm = pixels.height() / fileDpi * 25.4;
    if (wMm > kScanMaxSideMm || hMm > kScanMaxSideMm)
        return fail(QStringLiteral("за роздільності %1 dpi зображення має %2 × %3 мм — більше, ніж буває скан "
                                   "бланка (до %4 мм з кожного боку). Перевірте роздільність.")
                        .arg(fileDpi)
                        .arg(Mm(wMm), Mm(hMm), Mm(kScanMaxSideMm)));
    // Never scaled up: a file below kScanWorkDpi keeps its own resolution. Each side of the
    // working size is at least 1 pixel.
    const double workDpi = std::min(fileDpi, kScanWorkDpi);
    const QSize work(std::max(1, int(std::lround(pixels.width() * workDpi / fileDpi))),
                     std::max(1, int(std::lround(pixels.height() * workDpi / fileDpi))));

    // Rewound because Open's reader and the header parse moved the file position.
    o.File.seek(0);
    QImageReader reader(&o.File, o.Info.Format);
    // Applies the file's own orientation, so the decoded image may come out transposed.
    reader.setAutoTransform(true);
    const bool scaled = reader.supportsOption(QImageIOHandler::ScaledSize) && o.Info.Format == "jpeg";
    // Only a JPEG is scaled while decoding; other formats are decoded whole and reduced below.
    if (scaled && work != pixels)
        reader.setScaledSize(work);
    QImage image;
    {
        // Decoded at most at kScanMaxFullMegapixels, 8 bytes a pixel (16-bit colour).
        const TAllocationLimit limit(int(kScanMaxFullMegapixels * 8) + 16);
        image = reader.read();
    }
    if (image.isNull())
        return fail(QStringLiteral("це не зображення (PNG, JPEG, TIFF) і не PDF, або файл пошкоджений."));
    QImage gray = Grey(std::move(image));
    // Turned by the file's own orientation: the working size turns too.
    const bool across = work.width() != work.height()
                        && (gray.size() == pixels.transposed() || gray.size() == work.transposed());
    const QSize turned = across ? work.transposed() : work;
    // Also reaches a scaled JPEG whose decoded size is not exactly `turned`. The cv::Mat headers
    // wrap both QImage buffers, so INTER_AREA averaging writes straight into `small`.
    if (gray.size() != turned) {
        const cv::Mat src(gray.height(), gray.width(), CV_8UC1, const_cast<uchar *>(gray.constBits()),
                          size_t(gray.bytesPerLine()));
        QImage small(turned, QImage::Format_Grayscale8);
        cv::Mat dst(small.height(), small.width(), CV_8UC1, small.bits(), size_t(small.bytesPerLine()));
        cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_AREA);
        gray = small;
    }
    // Dpi is Gray's working resolution, while FileDpi and FilePixels describe the file as stored,
    // before any turn.
    out->Gray = gray;
    out->Dpi = workDpi;
    out->FileDpi = fileDpi;
    out->FilePixels = pixels;
    out->FromPdf = false;
    return true;
}

} // namespace blanker
