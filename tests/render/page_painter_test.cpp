/*
 * Paints page elements with TPagePainter into white QImage pages sized by TDrawState, then finds
 * where the ink landed. This checks line positions, text baselines, centring, fonts and colours
 * pixel by pixel. Three helpers return the bounding box of one exact colour, of grey or black
 * antialiased text, or of anything not white. Each returns an invalid QRect when nothing matches.
 * Text takes the canvas font's colour while lines take the pen, so a red line and black or blue
 * text can share one image and still be told apart. Further tests check that Times New Roman
 * resolves to Liberation Serif with matching widths, and that TAppState reaches its five fonts by
 * tag.
 */
#include "render/page_painter.h"
#include "state/app_state.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

// Bounding box of the pixels of `color` in the image.
QRect InkBox(const QImage &img, QRgb color)
{
    // The box starts empty: left and top at the far edge, right and bottom at −1, so the first
    // match sets all four. Only the RGB bits are compared, not alpha.
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    // Right stays −1 only when no pixel matched, and then a null QRect is returned, which isValid
    // rejects.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Black and grey pixels (black text, antialiased).
QRect GreyBox(const QImage &img)
{
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Three equal channels below 255 catch black and the grey of antialiased edges, but
            // neither the white background nor a coloured line.
            if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 255) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Any pixel that is not the white background.
QRect AnyInk(const QImage &img)
{
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The image is the whole 297 × 209 mm page at the state's screen scale, 1684 × 1185 pixels at zoom
// 1.5.
QImage WhitePage(const TDrawState &s)
{
    QImage img(s.ScreenX(297), s.ScreenY(209), QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

} // namespace

TEST(PagePainter, LinesLandOnTheirPixels)
{
    TDrawState s(96); // zoom 1.5
    QImage img = WhitePage(s);
    {
        QPainter p(&img);
        // Pen width 0 is Qt's cosmetic one-pixel pen, so each line is a single row or column of
        // pixels.
        p.setPen(QPen(Qt::black, 0));
        TPagePainter pp(p, s);
        pp.HLineMm(10, 80, 20.5);
    }
    // The ink runs from pixel 57 (10 mm) through the pixel of 90 mm, on row 116 (20.5 mm), so both
    // ends are inked.
    EXPECT_EQ(AnyInk(img), QRect(QPoint(57, 116), QPoint(s.ScreenX(90), 116)));

    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 0));
        TPagePainter pp(p, s);
        pp.VLineMm(100, 30.25, 60);
    }
    // 100 mm maps to pixel 567 (566.93), and 60 mm to row 340 (340.16).
    EXPECT_EQ(AnyInk(img), QRect(QPoint(567, s.ScreenY(30.25)), QPoint(567, 340)));

    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 0));
        TPagePainter pp(p, s);
        pp.HLineOnLineMm(TLinePos{200, 50, 150.0});
    }
    // TLinePos holds x, width and y: the line runs from 200 mm (pixel 1134) to 250 mm on row 850
    // (150.39).
    EXPECT_EQ(AnyInk(img), QRect(QPoint(1134, 850), QPoint(s.ScreenX(250), 850)));
}

TEST(PagePainter, TextStandsOnItsLineAndStartsAtItsX)
{
    TDrawState s(96);
    QImage img = WhitePage(s);
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 0));
    TPagePainter pp(p, s);
    TDtkFont plain;
    plain.Italic = false;
    pp.SetCanvasFont(plain);
    pp.TextOutMm(40, QStringLiteral("Ніжин ЕНН"), 100.0); // no descenders
    pp.HLineMm(30, 100, 100.0);
    // Read after SetCanvasFont, so this is the descent of the font the text was drawn in.
    const int descent = p.fontMetrics().descent();
    p.end();

    // The line is red, so the grey box holds only the black glyphs.
    const QRect text = GreyBox(img);
    const QRect line = InkBox(img, qRgb(255, 0, 0));
    ASSERT_TRUE(text.isValid());
    EXPECT_EQ(line.top(), s.ScreenY(100));
    // The cell ends at the line: the letters' baseline sits the font's
    // descent above it, and the text starts at its X.
    EXPECT_NEAR(text.bottom(), s.ScreenY(100) - descent - 1, 1);
    // The glyphs stay strictly above the line's row and never touch it.
    EXPECT_LT(text.bottom(), s.ScreenY(100));
    EXPECT_NEAR(text.left(), s.ScreenX(40), 2);
}

TEST(PagePainter, CentredTextsAreCentred)
{
    TDrawState s(96);
    // The centre used by TextCenterLeftMm, in millimetres.
    s.QWorkCenterX = 70;
    QImage img = WhitePage(s);
    QPainter p(&img);
    TPagePainter pp(p, s);
    TDtkFont plain;
    plain.Italic = false;
    pp.SetCanvasFont(plain);
    const QString word = QStringLiteral("ДОДАТОК");
    // The painter's own measure of the word in this font, used to check that each case draws the
    // word whole and once.
    const int width = pp.TextWidth(word);

    const struct {
        const char *how;
        std::function<void()> draw;
        int centreMm;
    } cases[] = {
        {"at", [&] { pp.TextCenterAtMm(148, word, 50); }, 148},
        {"on line", [&] { pp.TextCenterOnLineMm(TLinePos{100, 61, 0.0}, word, 50); }, 130}, // 100 + Round(30.5)
        {"left part", [&] { pp.TextCenterLeftMm(word, 50); }, 70},
    };
    // Each case draws on a freshly whitened image, so the ink box holds only its own word.
    for (const auto &c : cases) {
        img.fill(Qt::white);
        c.draw();
        const QRect ink = AnyInk(img);
        ASSERT_TRUE(ink.isValid()) << c.how;
        // (left + right + 1) / 2 is the middle of the inked pixels, and it must be within 3 pixels
        // of the expected centre.
        EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, s.ScreenX(c.centreMm), 3) << c.how;
        EXPECT_NEAR(ink.width(), width, 4) << c.how; // the whole word, once
    }
}

TEST(PagePainter, TextOriginsFollowTheTarget)
{
    TDrawState s(96);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    TPagePainter pp(p, s);
    // On screen, x is ScreenX(10) = 57 and y is ScreenY(20.5) = 116 less the third argument 16, so
    // the text cell ends on the line.
    EXPECT_EQ(pp.TextOutOrigin(10, 20.5, 16), QPoint(57, 100));
    s.DrawTarget = TDrawTarget::Printer;
    s.SetPrinter(600, 600, 0.25, 0.25);
    s.Xcorr = -1.5f;
    // On the printer, x takes the −1.5 mm correction and becomes 996, and y is the 1031 of 50 mm
    // less 100.
    EXPECT_EQ(pp.TextOutOrigin(50, 50, 100), QPoint(996, 931));
    // Half of the width 7 is 3.5, rounded half to even to 4, and taken off the corrected x.
    EXPECT_EQ(pp.TextCenterOrigin(50, 50, 7, 100), QPoint(996 - 4, 931));
}

TEST(PagePainter, CanvasFontOnScreenAndOnPrinter)
{
    TDrawState s(96);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    p.setPen(QColor(Qt::gray));
    TPagePainter pp(p, s);
    // Before any canvas font is set, the font colour is the pen's colour.
    EXPECT_EQ(pp.FontColor(), QColor(Qt::gray));

    TFontFIO fio;
    fio.Color = QColor(Qt::blue);
    pp.SetCanvasFont(fio);
    // 12 pt is 16 px at 96 dpi, times zoom 1.5.
    EXPECT_EQ(p.font().pixelSize(), 24); // 16 px x 1.5
    EXPECT_TRUE(p.font().italic());
    EXPECT_TRUE(p.font().bold());
    EXPECT_EQ(pp.FontColor(), QColor(Qt::blue));
    EXPECT_EQ(fio.Size, 12); // the font object is never changed by drawing

    // The second argument sets bold. Italic is turned off, while the family and colour stay from
    // the last SetCanvasFont.
    pp.SetCanvasFontSize(8, true);
    EXPECT_EQ(p.font().pixelSize(), 16); // 16.5 -> 16
    EXPECT_TRUE(p.font().bold());
    EXPECT_FALSE(p.font().italic());
    EXPECT_EQ(p.font().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(pp.FontColor(), QColor(Qt::blue));

    s.DrawTarget = TDrawTarget::Printer;
    pp.SetCanvasFont(fio);
    // On the printer target the font is sized in points, not pixels.
    EXPECT_EQ(p.font().pointSize(), 12);
    pp.SetCanvasFontSize(9, false);
    EXPECT_EQ(p.font().pointSize(), 9);
    EXPECT_FALSE(p.font().bold());
}

TEST(PagePainter, TextsUseTheFontColourAndLinesThePen)
{
    TDrawState s(96);
    QImage img = WhitePage(s);
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 0));
    TPagePainter pp(p, s);
    TDtkFont f;
    f.Color = QColor(Qt::blue);
    pp.SetCanvasFont(f);
    pp.TextOutMm(10, QStringLiteral("Текст"), 30);
    pp.HLineMm(10, 50, 40);
    // Drawing the text in the font's blue leaves the painter's red pen in place for the line that
    // follows.
    EXPECT_EQ(p.pen().color(), QColor(Qt::red));
    p.end();
    const QRect blue = InkBox(img, qRgb(0, 0, 255));
    const QRect red = InkBox(img, qRgb(255, 0, 0));
    ASSERT_TRUE(blue.isValid());
    ASSERT_TRUE(red.isValid());
    // The blue text ends above its line at 30 mm, and the red line lies on the row of 40 mm.
    EXPECT_LT(blue.bottom(), s.ScreenY(30));
    EXPECT_EQ(red.top(), s.ScreenY(40));
}

TEST(PrintFonts, TimesNewRomanIsLiberationSerifWithItsWidths)
{
    for (bool italic : {false, true}) {
        TDtkFont f;
        f.Bold = false;
        f.Italic = italic;
        QFont q = f.ToQFont();
        // ResolvedFamily reports the family actually used, here the one serving Times New Roman.
        EXPECT_EQ(ResolvedFamily(q), QStringLiteral("Liberation Serif"));
        // Times New Roman's figures are half an em wide and its blank a
        // quarter: at 2048 pixels per em, 1024 and 512.
        q.setPixelSize(2048);
        q.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF fm(q);
        // Ten digits at 1024 units each give 10240. Hinting is off so the advances are not rounded
        // to pixels.
        EXPECT_NEAR(fm.horizontalAdvance(QStringLiteral("0123456789")), 10240, 1) << italic;
        EXPECT_NEAR(fm.horizontalAdvance(QStringLiteral(" ")), 512, 1) << italic;
        // The same widths as the font asked for by its own name.
        QFont twin(QStringLiteral("Liberation Serif"));
        twin.setItalic(italic);
        twin.setPixelSize(2048);
        twin.setHintingPreference(QFont::PreferNoHinting);
        // The twin goes through the same preparation as drawing fonts, so both are measured under
        // one set of settings.
        PrepareDrawingFont(twin);
        const QString text = QStringLiteral("Прізвище, ім'я та по батькові: Wolf AVATAR fi");
        // Cyrillic, the AV pairs and the fi pair must measure exactly alike in both fonts.
        EXPECT_DOUBLE_EQ(fm.horizontalAdvance(text), QFontMetricsF(twin).horizontalAdvance(text));
    }
}

TEST(PrintFonts, WarningOnlyForAFontThatIsNotThere)
{
    TDtkFont f;
    // The default Times New Roman, served by its substitute, gives no warning.
    EXPECT_TRUE(PrintFontWarning(f).isEmpty()) << PrintFontWarning(f).toStdString();
    f.Name = QStringLiteral("Liberation Serif");
    EXPECT_TRUE(PrintFontWarning(f).isEmpty());
    f.Name = QStringLiteral("Шрифт якого немає");
    const QString warning = PrintFontWarning(f);
    EXPECT_TRUE(warning.contains(QStringLiteral("«Шрифт якого немає» не встановлено"))) << warning.toStdString();
    // The warning also names the family that will print in the missing font's place.
    EXPECT_TRUE(warning.contains(ResolvedFamily(f.ToQFont()))) << warning.toStdString();
}

TEST(PrintFonts, TextWidthIsTheSumOfItsCharacters)
{
    // No kerning and no ligatures: "AVATAR" and "fi" measure what their
    // letters measure one by one, as on the users' desktops.
    QFont q = TDtkFont().ToQFont();
    q.setPixelSize(2048);
    q.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(q);
    for (const QString &text : {QStringLiteral("AVATAR"), QStringLiteral("fi"), QStringLiteral("Wolf, Tyr.")}) {
        qreal sum = 0;
        for (QChar ch : text)
            sum += fm.horizontalAdvance(QString(ch));
        // At 2048 pixels per em, a kerning pair or a ligature would move the total by whole units,
        // far past the 0.5 allowed.
        EXPECT_NEAR(fm.horizontalAdvance(text), sum, 0.5) << text.toStdString();
    }
}

TEST(PrintFonts, AppStateHoldsTheFiveFontsAndRestoresTheirDefaults)
{
    TAppState state;
    EXPECT_EQ(state.FontByTag(1), &state.FontSeriaNumb);
    EXPECT_EQ(state.FontByTag(2), &state.FontFIO);
    EXPECT_EQ(state.FontByTag(3), &state.FontSchool);
    EXPECT_EQ(state.FontByTag(4), &state.FontSubjMark);
    EXPECT_EQ(state.FontByTag(5), &state.FontOthers);
    // Tags outside 1–5 give a null pointer.
    for (int tag : {-1, 0, 6})
        EXPECT_EQ(state.FontByTag(tag), nullptr) << tag;

    TDtkFont *fio = state.FontByTag(2);
    // Every font is moved away from its defaults so the restore has something to undo.
    for (int tag = 1; tag <= 5; ++tag) {
        TDtkFont *f = state.FontByTag(tag);
        f->Name = QStringLiteral("DejaVu Sans");
        f->Size = 20;
        f->Bold = false;
        f->Italic = false;
    }
    // The five fonts are reset in place, so pointers taken before the restore still point at the
    // same members.
    state.RestoreDefaultFonts();
    EXPECT_EQ(fio, &state.FontFIO); // references stay valid
    for (int tag = 1; tag <= 5; ++tag) {
        const TDtkFont *f = state.FontByTag(tag);
        EXPECT_EQ(f->Name, QStringLiteral("Times New Roman")) << tag;
        // Only tag 2, the FIO font, defaults to 12 pt; the other four default to 11 pt.
        EXPECT_EQ(f->Size, tag == 2 ? 12 : 11) << tag;
        EXPECT_TRUE(f->Italic) << tag;
        EXPECT_TRUE(f->Bold) << tag; // bold italic, as at the first start
    }
}
