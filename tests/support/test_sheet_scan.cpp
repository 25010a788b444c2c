/*
 * Builds a synthetic grey scan in three passes. First, the test sheet is drawn on a white
 * landscape A4 image through the printer-misplacement transform. Next, that paper is rotated onto
 * a second image, which is either a dark square larger than the paper or white and paper-sized.
 * Last, the grey result is blurred, given noise and tagged with its resolution. Each pass reads
 * only the image the pass before it made.
 */
#include "test_sheet_scan.h"

#include "print/printer_adaptation.h"
#include "render/draw_state.h"
#include "render/page_painter.h"
#include "render/print_fonts.h"

#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace blanker::test {

QImage MakeTestSheetScan(const TTestSheetScan &recipe)
{
    // Pixels per millimetre. At 300 dpi, 300 / 25.4 ≈ 11.81, so the paper is about 3508 by 2480
    // pixels.
    const double k = recipe.Dpi / 25.4;
    QImage paper(int(std::lround(kTestPaperWidthMm * k)), int(std::lround(kTestPaperHeightMm * k)),
                 QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter canvas(&paper);
        canvas.setRenderHint(QPainter::Antialiasing);
        // The printer's misplacement of the page: about the middle of the
        // spread for the scale and the turn, then the shift (as a correction
        // of the same amount would move it).
        const QPointF middle(297 / 2.0 * k, 209 / 2.0 * k);
        canvas.translate(middle);
        canvas.rotate(recipe.PrintTurnDeg);
        canvas.scale(recipe.Scale, recipe.Scale);
        canvas.translate(-middle);
        TDrawState state;
        state.DrawTarget = TDrawTarget::Printer;
        state.SetPrinter(recipe.Dpi, recipe.Dpi, 0, 0);
        state.Xcorr = float(recipe.ShiftXMm);
        state.Ycorr = float(recipe.ShiftYMm);
        canvas.setPen(QPen(Qt::black, 1));
        TPagePainter painter(canvas, state);
        DrawTestSheet(painter, TFontOthers(), QStringLiteral("Тестовий"));
    }
    // The paper's diagonal plus 20 mm, so the paper fits at any turn. At 300 dpi that is about
    // 4296 + 236 = 4532 pixels square.
    const double side = std::hypot(paper.width(), paper.height()) + 20 * k;
    QImage scan;
    if (recipe.DarkCanvas) {
        scan = QImage(int(side), int(side), QImage::Format_RGB32);
        scan.fill(QColor(45, 45, 50));
    } else {
        // The image is the paper, turned within it (a quarter turn swaps its sides).
        const bool across = std::lround(recipe.ScanTurnDeg / 90) % 2 != 0;
        scan = QImage(across ? paper.height() : paper.width(), across ? paper.width() : paper.height(),
                      QImage::Format_RGB32);
        scan.fill(Qt::white);
    }
    {
        QPainter canvas(&scan);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.translate(scan.width() / 2.0, scan.height() / 2.0);
        canvas.rotate(recipe.ScanTurnDeg);
        canvas.translate(-paper.width() / 2.0, -paper.height() / 2.0);
        canvas.drawImage(0, 0, paper);
    }
    QImage gray = scan.convertToFormat(QImage::Format_Grayscale8);
    // m wraps gray's pixel buffer without copying, so the blur and noise written into m change
    // gray itself. bytesPerLine supplies the row stride.
    cv::Mat m(gray.height(), gray.width(), CV_8UC1, gray.bits(), size_t(gray.bytesPerLine()));
    if (recipe.Blur > 0)
        cv::GaussianBlur(m, m, cv::Size(), recipe.Blur);
    if (recipe.Noise > 0) {
        cv::RNG rng(recipe.Seed);
        // The noise is added in signed 16-bit, so negative deviations don't wrap around. convertTo
        // back to 8 bits saturates the sum to 0..255.
        cv::Mat noise(m.size(), CV_16SC1);
        rng.fill(noise, cv::RNG::NORMAL, 0, recipe.Noise);
        cv::Mat wide;
        m.convertTo(wide, CV_16SC1);
        wide += noise;
        wide.convertTo(m, CV_8UC1);
    }
    // Dots per metre: at 300 dpi, 300 / 0.0254 ≈ 11811.
    const int dpm = int(std::lround(recipe.Dpi / 0.0254));
    gray.setDotsPerMeterX(dpm);
    gray.setDotsPerMeterY(dpm);
    return gray;
}

} // namespace blanker::test
