#pragma once
// Reading a scanned sheet: the one way a file of a scan becomes an image the
// program works on, whatever the file holds, with the work it costs bounded.
//
// Only a regular file is opened: a folder, a pipe, a socket or a device is
// refused with its own reason, and nothing waits on one. The file's size, its
// pixels and its resolution are read from its header (PNG, JPEG, TIFF, BMP)
// and checked before any image library decodes it. The image comes out grey
// at a working resolution of at most kScanWorkDpi: JPEG is decoded straight
// to about it by the library (never at full size), the others at their own
// size, which is capped lower for that. A PDF gives its first page drawn at the
// working resolution from the page's own size; the pictures it declares are
// checked first and the drawing is given up after a few seconds.
//
// A refusal is one Ukrainian sentence: «Не вдалося прочитати скан «ім’я»:
// причина.» The resolution a file gives counts when it lies within 100–2400
// dpi (72 and 96 are what programs write when they know none).

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace blanker {

// The resolution the work is done at: finer scans are brought down to it.
inline constexpr double kScanWorkDpi = 300;
// The resolutions a scan may be given.
inline constexpr double kScanMinDpi = 50;
inline constexpr double kScanMaxDpi = 2400;
// The limits of a scan that is read (and why):
inline constexpr qint64 kScanMaxFileBytes = 200ll << 20; // a file read whole (a PDF) stays small beside the rest
inline constexpr int kScanMaxSidePx = 30000;             // image libraries' own limits start at 32 767
inline constexpr double kScanMaxMegapixels = 150;        // JPEG, decoded to the working resolution: time
inline constexpr double kScanMaxFullMegapixels = 40;     // the others, decoded at full size first: memory
inline constexpr double kScanMaxSideMm = 450;            // an A3 scan with room to spare
inline constexpr int kScanMinSidePx = 50;

struct TScanFileInfo {
    QByteArray Format; // "png", "jpeg", "tiff", "bmp" or "pdf"
    QSize Pixels;      // as stored (a PDF: its first page at kScanWorkDpi)
    double Dpi = 0;    // the resolution the file gives; 0 when none (a PDF: kScanWorkDpi)
    bool Pdf() const { return Format == "pdf"; }
};

struct TScanImage {
    QImage Gray;         // Format_Grayscale8 at Dpi
    double Dpi = 0;      // the resolution of Gray
    double FileDpi = 0;  // the resolution the scan was made at (the file's or the one given)
    QSize FilePixels;    // the scan's size in the file
    bool FromPdf = false;
    // The scanned area in millimetres.
    QSizeF SizeMm() const;
};

// True when `dpi` is a resolution a scan may be given: a finite number
// within kScanMinDpi..kScanMaxDpi.
bool IsScanDpi(double dpi);

// Looks at a scan file without decoding its image: that it is a regular
// file of a known format within the limits, its pixels and its resolution.
// False with a Ukrainian `error`.
bool InspectScanFile(const QString &fileName, TScanFileInfo *out, QString *error);

// Reads a scan, grey, at the working resolution. `dpi` is the scan's
// resolution when the file gives none or gives it wrong; 0 takes the file's
// own (a PDF's page has its size and needs none). False with a Ukrainian
// `error` when it cannot be read within the limits, or its resolution is
// known neither from the file nor from `dpi`.
bool ReadScanImage(const QString &fileName, double dpi, TScanImage *out, QString *error);

} // namespace blanker
