#pragma once
// Where a page is drawn and how its millimetres become device pixels.
//
// Every position on a spread is in millimetres from the top-left corner of
// the 297 x 209 mm sheet: X and lengths are whole millimetres, Y is a real
// number. The same drawing code paints the preview image and the printer's
// page; only the mapping below differs:
// - screen: pixel = Round(mm x ScaleX), ScaleX = screen dpi x Zoom / 25.4;
// - printer: pixel = Round(((mm + correction) / 25.4 - offset) x dpi), the
//   offset being the distance in inches from the paper edge to the printable
//   area, so the page is placed from the edge of the sheet.
// Round is to the nearest integer with halves to the even neighbour.

#include <QtGlobal>

class QPagedPaintDevice;

namespace blanker {

// Nearest integer, a half going to the even neighbour: 84.5 -> 84, 85.5 -> 86.
int RoundHalfEven(double value);

enum class TDrawTarget : quint8 { Screen = 0, Printer = 1 };

// A layout line's place: X and Length in whole millimetres, Y in millimetres.
struct TLinePos {
    int X = 0;
    int Length = 0;
    double Y = 0;

    bool operator==(const TLinePos &) const = default;
};

// The drawing state every drawing routine obeys. One object, owned by the
// application and handed to the page painter; a print job switches it to the
// printer for its duration.
class TDrawState {
public:
    // `screenDpi`: the screen's logical pixels per inch.
    explicit TDrawState(int screenDpi = 96);

    TDrawTarget DrawTarget = TDrawTarget::Screen;
    // True only while a print job also prints the blank's lines and captions.
    bool PrintingWithBlank = false;

    // Preview size relative to true size (1.0: a millimetre is a millimetre
    // on the screen), and the preview pixels per millimetre it gives. Single
    // precision, as the scale has always been kept.
    float Zoom = 1.5f;
    float ScaleX = 0;
    float ScaleY = 0;
    int ScreenDpi = 96;

    // Printer geometry, measured when a print job starts: pixels per inch and
    // the printable area's distance from the paper edge in inches.
    int PrinterDpiX = 600;
    int PrinterDpiY = 600;
    double OffsetX = 0;
    double OffsetY = 0;
    // Printer correction in millimetres, added to every printed X (Y).
    float Xcorr = 0;
    float Ycorr = 0;

    // Centre of the surname line and of the title spread's left part, whole
    // millimetres; recomputed whenever layout positions are read.
    int SurnameCenterX = 0;
    int QWorkCenterX = 0;

    // ScaleX = ScaleY = screen dpi x Zoom / 25.4.
    void ScaleFromZoom();
    // ScaleX = ScaleY = px / mm, Zoom from that scale; returns the new Zoom.
    // Does nothing and returns Zoom when mm or px is not positive.
    float ScaleFromSize(int mm, int px);

    // Sets the printer geometry of a print job.
    void SetPrinter(int dpiX, int dpiY, double offsetXInches = 0, double offsetYInches = 0);
    // The same from the page device a job paints on (a printer or a PDF
    // writer): its resolution, and where its painter's origin lies from the
    // paper edge (the printable area's corner, or the edge itself when the
    // device paints the full page).
    void SetPrinter(const QPagedPaintDevice &device);

    // Screen mapping.
    int ScreenX(double mm) const { return RoundHalfEven(mm * double(ScaleX)); }
    int ScreenY(double mm) const { return RoundHalfEven(mm * double(ScaleY)); }
    // Printer mapping, without the correction.
    int MmToPrinterX(double mm) const;
    int MmToPrinterY(double mm) const;
    // A printer width in pixels as whole millimetres.
    int PrinterToMm(int pixels) const;

    // The mapping of the current target; on the printer with the correction.
    int PxX(double mm) const;
    int PxY(double mm) const;
    // A text width in device pixels as whole millimetres on the current target.
    int WidthToMm(int pixels) const;
    // Left pixel of a text `textWidth` pixels wide centred on `c` mm:
    // screen Round(c x ScaleX - w / 2), printer px(c) - Round(w / 2).
    int CenteredLeft(int c, int textWidth) const;

    // The preview pixel height of a font of `points`: its height at the
    // screen's dpi (rounded half away from zero, as the desktop sizes fonts)
    // multiplied by Zoom and rounded. On the printer a font keeps its size in
    // points and the printer's resolution gives the true size.
    int ScreenFontPixels(int points) const;

    // The primary screen's logical pixels per inch, 96 without a screen.
    static int SystemScreenDpi();
};

} // namespace blanker
