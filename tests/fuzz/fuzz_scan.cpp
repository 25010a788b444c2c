// A scanned blank of any kind (an image Qt's readers take, or a PDF: told by
// content) read as the fitting of a layout reads it: the grey scan, its
// resolution (the file's, else the 300 dpi taken without one), where the
// sheet lies on it and the sheet straightened at that resolution. What is
// read must be a grey image the fit can use, and the placement a sound one.

#include "fuzz_support.h"
#include "scan/blank_scan.h"

#include <cmath>
#include <cstdlib>

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TScanImage scan;
    QString error;
    if (!LoadScanImage(fuzz::WriteInput(data, size, QStringLiteral("scan")), &scan, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (scan.Gray.format() != QImage::Format_Grayscale8 || scan.Gray.width() < 50 || scan.Gray.height() < 50
        || scan.Dpi < 0 || scan.Dpi > 2400)
        std::abort();
    const double dpi = scan.Dpi > 0 ? scan.Dpi : 300;
    const TScanPlacement placement = FindScanPlacement(scan.Gray, dpi);
    if (!std::isfinite(placement.CornerX) || !std::isfinite(placement.CornerY)
        || std::abs(placement.AngleDeg) > kMaxScanTurnDeg + 1e-9)
        std::abort();
    const QImage sheet = StraightenedSheet(scan.Gray, dpi, placement, dpi);
    if (sheet.isNull() || sheet.format() != QImage::Format_Grayscale8)
        std::abort();
    return 0;
}
