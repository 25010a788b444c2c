/*
 * Checks, by reading back real PDF files with the poppler tools, that text drawn through
 * TPagePainter lands on paper at the millimetres it was asked for, and that screen previews
 * measure the same widths. RunTool runs one tool and reports success; PdfWords turns the
 * `pdftotext -bbox` output into word boxes in millimetres, and FindWord picks one out. TPdfPage
 * sets up the 297 x 209 mm printer page used by most tests. Each test closes its painter in an
 * inner scope before reading the file, because the PDF is only complete once painting has ended.
 */
#include "render/page_painter.h"

#include <QFile>
#include <cmath>
#include <functional>
#include <limits>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

constexpr double kMmPerPt = 25.4 / 72.0;

// One word of `pdftotext -bbox`, in millimetres from the page's top-left.
struct TPdfWord {
    QString Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Sets *ok only if the program finished within 30 seconds, exited normally and returned 0; the
// standard output is returned even when *ok is false.
QString RunTool(const QString &program, const QStringList &args, bool *ok)
{
    QProcess proc;
    proc.start(program, args);
    *ok = proc.waitForFinished(30000) && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
    return QString::fromUtf8(proc.readAllStandardOutput());
}

// The "-" argument makes pdftotext write to standard output. A failed run is only a non-fatal
// expectation, so the result may be empty and later lookups then fail on their own.
std::vector<TPdfWord> PdfWords(const QString &pdf)
{
    bool ok = false;
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &ok);
    EXPECT_TRUE(ok) << "pdftotext (poppler-utils) failed";
    std::vector<TPdfWord> words;
    // Static, so the pattern is compiled once; the fifth capture is the word's text and the first
    // four are its box in points.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt,
                         m.captured(3).toDouble() * kMmPerPt, m.captured(4).toDouble() * kMmPerPt});
    }
    return words;
}

// Returns the first exact match, so with repeated words only the earliest box counts; the pointer
// stays valid only while `words` is alive and unchanged.
const TPdfWord *FindWord(const std::vector<TPdfWord> &words, const QString &text)
{
    for (const TPdfWord &w : words)
        if (w.Text == text)
            return &w;
    return nullptr;
}

// A landscape 297 x 209 mm page without margins, drawn through the printer
// mapping with no offsets.
struct TPdfPage {
    QPdfWriter Writer;
    TDrawState State;
    explicit TPdfPage(const QString &fileName)
        : Writer(fileName)
    {
        // The size is given as 209 x 297 portrait with ExactMatch, so Qt keeps it instead of
        // snapping to the near standard A4 size; Landscape then makes it 297 wide and 209 tall.
        Writer.setPageLayout(QPageLayout(QPageSize(QSizeF(209, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0)));
        State.DrawTarget = TDrawTarget::Printer;
        // The writer's one resolution is passed for both axes.
        State.SetPrinter(Writer.resolution(), Writer.resolution());
    }
};

} // namespace

// Where each text is drawn and where it must be found on paper.
struct TPlacedText {
    const char *what;
    QString text;
    // Sets the font before `draw` runs; the width is measured afterwards with the same font.
    std::function<void(TPagePainter &)> font;
    std::function<void(TPagePainter &)> draw;
    double left;   // expected left edge, mm (NaN: not checked)
    double centre; // expected centre, mm (NaN: not checked)
    double bottom; // expected bottom of the text cell, mm
};

TEST(PdfPositions, TextsSitWhereTheirMillimetresSay)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Points at the page state of the current pass and is reassigned at the start of each one.
    TDrawState *state = nullptr;
    const std::vector<TPlacedText> items = {
        {"surname", QStringLiteral("Шевченко"), [](TPagePainter &p) { p.SetCanvasFont(TFontFIO()); },
         [](TPagePainter &p) { p.TextOutMm(153, QStringLiteral("Шевченко"), 27.5); }, 153, none, 27.5},
        {"series", QStringLiteral("ВР"), [](TPagePainter &p) { p.SetCanvasFont(TFontSeriaNumb()); },
         [](TPagePainter &p) { p.TextOutMm(21, QStringLiteral("ВР"), 14.25); }, 21, none, 14.25},
        {"heading", QStringLiteral("ДОДАТОК"), [](TPagePainter &p) { p.SetCanvasFontSize(9, true); },
         [](TPagePainter &p) { p.TextCenterAtMm(223, QStringLiteral("ДОДАТОК"), 10); }, none, 223, 10},
        {"on line", QStringLiteral("магістр"), [](TPagePainter &p) { p.SetCanvasFont(TFontOthers()); },
         [](TPagePainter &p) { p.TextCenterOnLineMm(TLinePos{10, 125, 0}, QStringLiteral("магістр"), 120.4); },
         none, 72, 120.4}, // 10 + Round(62.5), the half going to even
        {"left part", QStringLiteral("Голова"), [](TPagePainter &p) { p.SetCanvasFontSize(8, false); },
         [](TPagePainter &p) { p.TextCenterLeftMm(QStringLiteral("Голова"), 200.75); }, none, 71, 200.75},
        {"mark", QStringLiteral("відмінно"), [](TPagePainter &p) { p.SetCanvasFont(TFontSubjMark()); },
         [](TPagePainter &p) { p.TextOutMm(280, QStringLiteral("відмінно"), 205); }, 280, none, 205},
    };

    // Runs once without corrections and once with Xcorr -1.5 and Ycorr 0.75; the expected
    // positions shift by the same millimetres, e.g. the surname's left edge moves from 153 to
    // 151.5 and its bottom from 27.5 to 28.25.
    for (const bool corrected : {false, true}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("page.pdf"));
        std::vector<int> widthsMm;
        {
            TPdfPage page(file);
            state = &page.State;
            // The "left part" item expects its centre at 71, the same value, so TextCenterLeftMm
            // is checked against this field.
            state->QWorkCenterX = 71;
            if (corrected) {
                state->Xcorr = -1.5f;
                state->Ycorr = 0.75f;
            }
            QPainter p(&page.Writer);
            TPagePainter pp(p, *state);
            for (const TPlacedText &item : items) {
                item.font(pp);
                item.draw(pp);
                // Widths are kept as whole millimetres, so their check below allows half a
                // millimetre of rounding on top of the 0.3 mm box tolerance.
                widthsMm.push_back(pp.TextWidthMm(item.text));
            }
        }
        // Mirrors the corrections set above, as millimetres to add to every expected position.
        const double dx = corrected ? -1.5 : 0, dy = corrected ? 0.75 : 0;
        const auto words = PdfWords(file);
        for (size_t i = 0; i < items.size(); ++i) {
            const TPlacedText &item = items[i];
            const TPdfWord *w = FindWord(words, item.text);
            // An assertion, so the first missing word ends the whole test, including the corrected
            // pass.
            ASSERT_NE(w, nullptr) << item.what << ": text not found in the PDF";
            if (!std::isnan(item.left)) {
                EXPECT_NEAR(w->Left, item.left + dx, 0.3) << item.what << (corrected ? " corrected" : "");
            }
            if (!std::isnan(item.centre)) {
                EXPECT_NEAR((w->Left + w->Right) / 2, item.centre + dx, 0.3) << item.what << (corrected ? " corrected" : "");
            }
            EXPECT_NEAR(w->Bottom, item.bottom + dy, 0.3) << item.what << (corrected ? " corrected" : "");
            // The width the drawing measures is the width on paper.
            EXPECT_NEAR(w->Right - w->Left, widthsMm[i], 0.5 + 0.3) << item.what;
        }
    }
}

TEST(PdfPositions, PageIsLandscapeWithLiberationSerifEmbedded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fonts.pdf"));
    {
        TPdfPage page(file);
        QPainter p(&page.Writer);
        TPagePainter pp(p, page.State);
        TFontFIO fio;
        fio.Bold = false;
        pp.SetCanvasFont(fio);
        pp.TextOutMm(20, QStringLiteral("Прізвище"), 30);
        // Bold was already cleared, so the two calls need two faces; the expected names below
        // require the first word in the italic face and the second in the regular one.
        fio.Italic = false;
        pp.SetCanvasFont(fio);
        pp.TextOutMm(20, QStringLiteral("Ім'я"), 40);
    }
    bool ok = false;
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file}, &ok);
    ASSERT_TRUE(ok);
    static const QRegularExpression sizeRe(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    const auto m = sizeRe.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // The page box is written in whole points: 842 x 592 pt.
    EXPECT_NEAR(m.captured(1).toDouble() * kMmPerPt, 297, 0.2);
    // 592 pt is about 208.84 mm, 0.16 mm short of 209, which the 0.2 mm tolerance covers.
    EXPECT_NEAR(m.captured(2).toDouble() * kMmPerPt, 209, 0.2);

    const QString fonts = RunTool(QStringLiteral("pdffonts"), {file}, &ok);
    ASSERT_TRUE(ok);
    // pdffonts starts with a column header and a dashed rule, which mid(2) skips.
    const QStringList lines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2); // after the header
    ASSERT_EQ(lines.size(), 2) << fonts.toStdString();
    QStringList names;
    for (const QString &line : lines) {
        const QStringList cols = line.simplified().split(u' ');
        // section(u'+', -1) keeps the text after the last '+', and the whole name when there is
        // none.
        names << cols.first().section(u'+', -1); // a subset prefix is not part of the name
        // The surrounding spaces keep the match to a whole "yes" column entry.
        EXPECT_TRUE(line.contains(QLatin1String(" yes "))) << "not embedded: " << line.toStdString();
    }
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("LiberationSerif"), QStringLiteral("LiberationSerif-Italic")}));
}

TEST(PdfPositions, ScreenAndPaperMeasureTheSameMillimetres)
{
    // The wrapping decides by widths in whole millimetres; the preview
    // breaks lines where the paper does when the font's size in points is a
    // whole number of screen pixels (at 96 dpi an 11 pt font is 15 pixels
    // instead of 14.67, and the preview's texts are that much wider).
    const QStringList texts = {
        QStringLiteral("Національний технічний університет"),
        QStringLiteral("Диплом бакалавра з відзнакою"),
        QStringLiteral("Іванов-Петренко Олександр Вікторович"),
        QStringLiteral("12 (дванадцять), 5 (відмінно), A"),
    };
    QTemporaryDir dir;
    TPdfPage page(dir.filePath(QStringLiteral("w.pdf")));
    QPainter pdf(&page.Writer);
    TPagePainter paper(pdf, page.State);

    // The paper painter is shared by every zoom; only the screen state is rebuilt for each one.
    for (const float zoom : {1.0f, 1.5f, 2.0f, 3.0f}) {
        TDrawState screen(144);
        screen.Zoom = zoom;
        // Derives the scale from Zoom, so Zoom has to be set first.
        screen.ScaleFromZoom();
        // A small image serves only as a device for measuring; nothing needs to be visible on it.
        QImage img(10, 10, QImage::Format_RGB32);
        QPainter p(&img);
        TPagePainter preview(p, screen);
        for (const TDtkFont &font : {TDtkFont(TFontOthers()), TDtkFont(TFontFIO())}) {
            preview.SetCanvasFont(font);
            paper.SetCanvasFont(font);
            for (const QString &text : texts)
                EXPECT_NEAR(preview.TextWidthMm(text), paper.TextWidthMm(text), 1)
                    << text.toStdString() << " at zoom " << zoom << ", " << font.Size << " pt";
        }
    }
}

TEST(PdfPositions, PositionsCountFromThePaperEdgeWhateverTheMargins)
{
    // A device whose painter starts at its printable area (10 and 7 mm in):
    // the text still lands at its millimetres from the sheet's edge.
    for (const QMarginsF &margins : {QMarginsF(0, 0, 0, 0), QMarginsF(10, 7, 5, 5)}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("m.pdf"));
        TDrawState state;
        {
            QPdfWriter writer(file);
            writer.setResolution(600);
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(209, 297), QPageSize::Millimeter, QString(),
                                                       QPageSize::ExactMatch),
                                             QPageLayout::Landscape, margins, QPageLayout::Millimeter));
            state.DrawTarget = TDrawTarget::Printer;
            state.SetPrinter(writer);
            QPainter p(&writer);
            TPagePainter pp(p, state);
            pp.SetCanvasFont(TFontOthers());
            pp.TextOutMm(50, QStringLiteral("Київ"), 60);
        }
        // OffsetX and OffsetY come out in inches: a 10 mm left margin gives OffsetX = 10 / 25.4 ≈
        // 0.394.
        EXPECT_EQ(state.PrinterDpiX, 600);
        EXPECT_NEAR(state.OffsetX * 25.4, margins.left(), 1e-6);
        EXPECT_NEAR(state.OffsetY * 25.4, margins.top(), 1e-6);
        const auto words = PdfWords(file);
        const TPdfWord *w = FindWord(words, QStringLiteral("Київ"));
        ASSERT_NE(w, nullptr);
        // Expected in sheet coordinates for both margin sets, so the painter has to undo the
        // printable-area offset itself.
        EXPECT_NEAR(w->Left, 50, 0.3) << margins.left();
        EXPECT_NEAR(w->Bottom, 60, 0.3) << margins.top();
    }
}

namespace {

// The ink's left and right ends, in pixels, of the rows `top`..`bottom` of a
// grey image (a pixel darker than half grey is ink); {-1, -1} without ink.
std::pair<int, int> InkSpan(const QImage &grey, int top, int bottom)
{
    int left = -1, right = -1;
    // Rows are clamped to the image, so a band reaching past either edge is cut, not read out of
    // range.
    for (int y = std::max(0, top); y <= bottom && y < grey.height(); ++y) {
        // Reads one byte per pixel, so the image must already be 8-bit grey; callers convert or
        // create it that way.
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (row[x] < 128) {
                // Left and right are the extremes over all rows in the band, not those of any one
                // row.
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    }
    return {left, right};
}

} // namespace

TEST(PdfPositions, PreviewTextIsAsWideAsOnPaperAtEveryZoom)
{
    const QString text =
        QStringLiteral("Київський національний університет будівництва і архітектури, факультет автоматизації");
    TFontOthers font; // bold italic 11 pt, as the title spread's texts
    constexpr int kX = 20;
    constexpr double kY = 30;
    // Paper: the PDF rendered by poppler at 300 dpi is the witness.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("line.pdf"));
    {
        TPdfPage page(file);
        QPainter p(&page.Writer);
        TPagePainter pp(p, page.State);
        pp.SetCanvasFont(font);
        pp.TextOutMm(kX, text, kY);
    }
    bool ok = false;
    // With -singlefile pdftoppm writes exactly one file, the given prefix plus ".png", which is
    // loaded below.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), file,
             dir.filePath(QStringLiteral("line"))},
            &ok);
    ASSERT_TRUE(ok) << "pdftoppm (poppler-utils) failed";
    QImage paper(dir.filePath(QStringLiteral("line.png")));
    ASSERT_FALSE(paper.isNull());
    // Converted so InkSpan's one-byte-per-pixel reading is valid.
    paper = paper.convertToFormat(QImage::Format_Grayscale8);
    const double paperPxPerMm = 300 / 25.4;
    // The band runs from 8 mm above to 3 mm below the text's bottom; at 300 dpi (11.81 px per mm)
    // that is rows 259 to 389.
    const auto [pl, pr] = InkSpan(paper, int((kY - 8) * paperPxPerMm), int((kY + 3) * paperPxPerMm));
    ASSERT_GE(pl, 0);
    // The +1 counts both end pixels, since pl and pr are both ink.
    const double paperLeft = pl / paperPxPerMm, paperWidth = (pr - pl + 1) / paperPxPerMm;
    // A span this long shows the band caught the whole line, so a partial catch fails here rather
    // than in the comparisons below.
    ASSERT_GT(paperWidth, 120) << "a long line";

    // The preview at every zoom step the slider offers, and the fit zooms in between.
    QList<int> zooms;
    for (int z = 40; z <= 200; z += 10)
        zooms << z;
    // The fit zooms lie between slider steps, so scales that are not multiples of 10 % are covered
    // too.
    zooms << 74 << 84 << 94 << 104 << 124 << 144 << 154;
    for (const int z : zooms) {
        TDrawState s(96);
        s.Zoom = float(z / 100.0);
        s.ScaleFromZoom();
        // ScaleX and ScaleY are pixels per millimetre: the image is the page's full width plus one
        // pixel and 60 mm tall, enough for the band at 22 to 33 mm.
        QImage screen(int(297 * s.ScaleX) + 1, int(60 * s.ScaleY), QImage::Format_Grayscale8);
        // A white background, so only the drawn text falls below InkSpan's half-grey threshold.
        screen.fill(255);
        {
            QPainter p(&screen);
            TPagePainter pp(p, s);
            pp.SetCanvasFont(font);
            pp.TextOutMm(kX, text, kY);
        }
        const double px = s.ScaleX;
        const auto [sl, sr] = InkSpan(screen, int((kY - 8) * px), int((kY + 3) * px));
        ASSERT_GE(sl, 0) << z;
        const double width = (sr - sl + 1) / px, left = sl / px;
        // Antialiasing and whole pixels: a pixel and a half at each end.
        const double slack = 1.5 / px + 0.2;
        // The width also gets 0.2 % of its length, e.g. 0.24 mm more for a 120 mm line.
        EXPECT_NEAR(width, paperWidth, slack + 0.002 * paperWidth) << "zoom " << z << " %";
        EXPECT_NEAR(left, paperLeft, slack) << "zoom " << z << " %";
    }
}
