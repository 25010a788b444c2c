/*
 * Maps drawing positions in millimetres to device pixels: on the preview by a scale derived from
 * screen dpi and Zoom, on a printer by its dpi less the printable area's offset. Every mapping
 * ends in RoundHalfEven, which clamps to the int range. PxX and PxY choose by DrawTarget and add
 * Xcorr and Ycorr only on the printer, so SetPrinter should run before printer mappings are used.
 */
#include "render/draw_state.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QScreen>
#include <climits>
#include <cmath>

namespace blanker {

int RoundHalfEven(double value)
{
    // NaN or infinity gives 0 rather than an undefined int conversion.
    if (!std::isfinite(value))
        return 0;
    // The default floating-point rounding mode rounds halves to even; a
    // position far off the page is clamped instead of overflowing.
    const double r = std::nearbyint(value);
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}

TDrawState::TDrawState(int screenDpi)
    : ScreenDpi(screenDpi > 0 ? screenDpi : 96)
{
    ScaleFromZoom();
}

void TDrawState::ScaleFromZoom()
{
    // With 96 dpi and Zoom 1.5: 96 x 1.5 / 25.4, about 5.669 pixels per millimetre.
    ScaleX = float(double(ScreenDpi) * double(Zoom) / 25.4);
    ScaleY = ScaleX;
}

float TDrawState::ScaleFromSize(int mm, int px)
{
    // A non-positive size leaves ScaleX, ScaleY and Zoom unchanged.
    if (mm <= 0 || px <= 0)
        return Zoom;
    ScaleX = float(double(px) / double(mm));
    ScaleY = ScaleX;
    Zoom = float(double(ScaleX) * 25.4 / double(ScreenDpi));
    return Zoom;
}

void TDrawState::SetPrinter(int dpiX, int dpiY, double offsetXInches, double offsetYInches)
{
    // A device reporting no resolution falls back to 600 dpi, so printer mappings never divide by
    // zero.
    PrinterDpiX = dpiX > 0 ? dpiX : 600;
    PrinterDpiY = dpiY > 0 ? dpiY : 600;
    OffsetX = offsetXInches;
    OffsetY = offsetYInches;
}

void TDrawState::SetPrinter(const QPagedPaintDevice &device)
{
    const QPageLayout layout = device.pageLayout();
    // Millimetres keep the margins as they were set (inches are rounded to
    // hundredths).
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    SetPrinter(device.logicalDpiX(), device.logicalDpiY(), paint.left() / 25.4, paint.top() / 25.4);
}

int TDrawState::MmToPrinterX(double mm) const
{
    // At 600 dpi with OffsetX 0.25 in, 25.4 mm gives (1 - 0.25) x 600 = 450 pixels.
    return RoundHalfEven((mm / 25.4 - OffsetX) * double(PrinterDpiX));
}

int TDrawState::MmToPrinterY(double mm) const
{
    return RoundHalfEven((mm / 25.4 - OffsetY) * double(PrinterDpiY));
}

int TDrawState::PrinterToMm(int pixels) const
{
    // Uses the horizontal dpi only; it converts widths, not vertical lengths.
    return RoundHalfEven(double(pixels) / double(PrinterDpiX) * 25.4);
}

int TDrawState::PxX(double mm) const
{
    return DrawTarget == TDrawTarget::Printer ? MmToPrinterX(mm + double(Xcorr)) : ScreenX(mm);
}

int TDrawState::PxY(double mm) const
{
    return DrawTarget == TDrawTarget::Printer ? MmToPrinterY(mm + double(Ycorr)) : ScreenY(mm);
}

int TDrawState::WidthToMm(int pixels) const
{
    if (DrawTarget == TDrawTarget::Printer)
        return PrinterToMm(pixels);
    return ScaleX > 0 ? RoundHalfEven(double(pixels) / double(ScaleX)) : 0;
}

int TDrawState::CenteredLeft(int c, int textWidth) const
{
    if (DrawTarget == TDrawTarget::Printer)
        return PxX(c) - RoundHalfEven(double(textWidth) / 2.0);
    return RoundHalfEven(double(c) * double(ScaleX) - double(textWidth) / 2.0);
}

int TDrawState::ScreenFontPixels(int points) const
{
    // Points to pixels as the desktop does it (MulDiv: halves away from zero).
    const qint64 n = qint64(points) * ScreenDpi;
    // 10 points at 96 dpi: (960 + 36) / 72 = 13; Zoom 1.5 gives 19.5, which rounds to 20.
    const qint64 base = n >= 0 ? (n + 36) / 72 : -((-n + 36) / 72);
    return RoundHalfEven(double(base) * double(Zoom));
}

int TDrawState::SystemScreenDpi()
{
    // Without a GUI application there is no screen to query, so 96 is returned.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return qMax(1, qRound(screen->logicalDotsPerInch()));
    return 96;
}

} // namespace blanker
