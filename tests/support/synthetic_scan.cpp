#include "synthetic_scan.h"

#include "render/spread_renderer.h"
#include "shareddata/shared_data.h"

#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace blanker::test {

namespace {
cv::Mat Wrap(QImage &gray)
{
    return cv::Mat(gray.height(), gray.width(), CV_8UC1, gray.bits(), size_t(gray.bytesPerLine()));
}
} // namespace

QImage MakeScan(TAppState &state, const TSharedData &shared, const TScanRecipe &recipe)
{
    const double k = recipe.Dpi / 25.4;
    const QSize sheetSize(int(std::lround(297 * k)), int(std::lround(209 * k)));
    QImage sheet(sheetSize, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        const TDrawState saved = state.Draw;
        const TPart page = state.CurrentPage;
        state.Draw.DrawTarget = TDrawTarget::Printer;
        state.Draw.SetPrinter(recipe.Dpi, recipe.Dpi, 0, 0);
        state.Draw.Xcorr = 0;
        state.Draw.Ycorr = 0;
        state.Draw.PrintingWithBlank = true;
        state.CurrentPage = recipe.Part;
        QPainter painter(&sheet);
        painter.setPen(QPen(Qt::black, recipe.PenPx));
        TSpreadRenderer renderer(state, shared);
        if (recipe.Filled) {
            painter.setPen(QPen(Qt::black, recipe.PenPx));
            renderer.DrawData(painter);
        }
        renderer.DrawBlank(painter);
        if (recipe.Stamp) {
            // Two rings and a word, over rules and texts, as a seal lands.
            const QPointF c(75 * k, 165 * k);
            painter.setPen(QPen(QColor(40, 40, 90), 0.5 * k));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(c, 19 * k, 19 * k);
            painter.drawEllipse(c, 13 * k, 13 * k);
            QFont f(QStringLiteral("Liberation Sans"));
            f.setPixelSize(int(4 * k));
            painter.setFont(f);
            painter.drawText(QRectF(c.x() - 12 * k, c.y() - 3 * k, 24 * k, 6 * k), Qt::AlignCenter,
                             QStringLiteral("ПЕЧАТКА"));
        }
        state.Draw = saved;
        state.CurrentPage = page;
    }
    QImage scan;
    if (recipe.DarkCanvas) {
        scan = QImage(sheetSize + QSize(int(30 * k), int(26 * k)), QImage::Format_RGB32);
        scan.fill(QColor(45, 45, 50));
    } else {
        scan = QImage(sheetSize, QImage::Format_RGB32);
        scan.fill(Qt::white);
    }
    {
        QPainter painter(&scan);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF corner = recipe.DarkCanvas ? QPointF(kCanvasMarginXMm * k, kCanvasMarginYMm * k) : QPointF();
        const QPointF centre(sheetSize.width() / 2.0, sheetSize.height() / 2.0);
        painter.translate(corner + centre);
        painter.rotate(recipe.AngleDeg);
        painter.translate(-centre);
        painter.drawImage(0, 0, sheet);
    }
    QImage gray = scan.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat m = Wrap(gray);
    if (recipe.Blur > 0)
        cv::GaussianBlur(m, m, cv::Size(), recipe.Blur);
    if (recipe.Noise > 0) {
        cv::RNG rng(12345);
        cv::Mat noise(m.size(), CV_16SC1);
        rng.fill(noise, cv::RNG::NORMAL, 0, recipe.Noise);
        cv::Mat wide;
        m.convertTo(wide, CV_16SC1);
        wide += noise;
        wide.convertTo(m, CV_8UC1);
    }
    const int dpm = int(std::lround(recipe.Dpi / 0.0254));
    gray.setDotsPerMeterX(dpm);
    gray.setDotsPerMeterY(dpm);
    return gray;
}

bool WriteScan(const QImage &scan, const QString &fileName, const QString &format, int jpegQuality)
{
    if (format == QLatin1String("pdf")) {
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
    if (format == QLatin1String("jpg"))
        writer.setQuality(jpegQuality);
    return writer.write(scan);
}

} // namespace blanker::test
