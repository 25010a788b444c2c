// A scanned blank of any kind (an image Qt's readers take, or a PDF: told by
// content) read as the fitting of a layout reads it. The file is looked at
// first, as the reader does before anything is decoded (its format, its
// pixels, the resolution each format keeps in its header); then read grey at
// the working resolution (the file's own, else the 300 dpi the window offers
// without one), placed by a ruled blank and straightened. Whatever the file
// claims, a refusal has its reason, what is read is a grey image within the
// working resolution, and the placement is a sound one.

#include "fuzz_support.h"
#include "scan/blank_scan.h"
#include "scan/scan_reader.h"

#include <cmath>
#include <cstdlib>

using namespace blanker;

namespace {

// A blank of a frame and ruled rows, in sheet millimetres.
QList<TRule> RuledBlank()
{
    QList<TRule> rules{{10, 10, 287, 10}, {10, 199, 287, 199}, {10, 10, 10, 199}, {287, 10, 287, 199}};
    for (double y = 25; y < 195; y += 17)
        rules.append(TRule{20, y, 277, y});
    return rules;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = fuzz::WriteInput(data, size, QStringLiteral("scan"));
    TScanFileInfo info;
    QString error;
    if (!InspectScanFile(file, &info, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (info.Pixels.width() < kScanMinSidePx || info.Pixels.height() < kScanMinSidePx
        || info.Pixels.width() > kScanMaxSidePx || info.Pixels.height() > kScanMaxSidePx || info.Dpi < 0
        || info.Dpi > kScanMaxDpi)
        std::abort();

    TScanImage scan;
    if (!ReadScanImage(file, info.Dpi > 0 ? 0 : kScanWorkDpi, &scan, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (scan.Gray.isNull() || scan.Gray.format() != QImage::Format_Grayscale8 || !(scan.Dpi > 0)
        || scan.Dpi > kScanWorkDpi || scan.SizeMm().width() > kScanMaxSideMm + 1
        || scan.SizeMm().height() > kScanMaxSideMm + 1)
        std::abort();
    // Too small a scan is refused before the fit; the placement must be
    // sound on it all the same.
    (void)BlankScanProblem(scan, file);

    const TScanPlacement placement = FindScanPlacement(scan.Gray, scan.Dpi, RuledBlank());
    if (!std::isfinite(placement.CornerX) || !std::isfinite(placement.CornerY)
        || !(std::abs(placement.AngleDeg) <= kMaxScanTurnDeg + 1e-9))
        std::abort();
    const double outDpi = 100;
    const QImage sheet = StraightenedSheet(scan.Gray, scan.Dpi, placement, outDpi);
    if (sheet.format() != QImage::Format_Grayscale8
        || sheet.width() != int(std::lround(kSheetWidthMm * outDpi / 25.4))
        || sheet.height() != int(std::lround(kSheetHeightMm * outDpi / 25.4)))
        std::abort();
    return 0;
}
