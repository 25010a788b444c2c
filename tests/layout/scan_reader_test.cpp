// Reading a scan whatever the file holds: the working resolution and the
// resolution each format gives, and a Ukrainian refusal, in bounded work,
// for every file that cannot be a scan (too large, too small, a folder, a
// pipe, a device, a PDF with a huge page or picture, a resolution out of range).

#include "scan/scan_reader.h"

#include "synthetic_scan.h"
#include "test_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

#include <cmath>

using namespace blanker;

namespace {

// A white page with three black rules 0.15 mm thick across it.
QImage Page(int width, int height, double dpi)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    const int thick = std::max(1, int(std::lround(0.15 / 25.4 * (dpi > 0 ? dpi : 300))));
    for (int y = height / 4; y + thick < height; y += height / 4)
        for (int t = 0; t < thick; ++t)
            std::fill_n(image.scanLine(y + t), width, uchar(0));
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

class ScanReader : public ::testing::Test {
protected:
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        test::WriteAll(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

// Every refusal names the file and says why, without reading more than its header.
TEST_F(ScanReader, FilesThatCannotBeScansAreRefusedWithTheirReason)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("тека.png")));
    QString fifo;
#ifdef Q_OS_UNIX
    fifo = dir.filePath(QStringLiteral("канал.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
#endif
    const QString large = dir.filePath(QStringLiteral("великий.pdf"));
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        ASSERT_TRUE(f.resize(kScanMaxFileBytes + 1)); // sparse: no disk is used
    }
    QImage ppm(60, 60, QImage::Format_RGB32);
    ppm.fill(Qt::white);
    QByteArray ppmBytes;
    {
        QBuffer buffer(&ppmBytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "ppm").write(ppm);
    }

    struct TCase {
        const char *What;
        QString File;
        double Dpi;
        const char *Says;
    };
    const std::vector<TCase> cases = {
        {"a missing file", dir.filePath(QStringLiteral("немає.png")), 0, "файлу немає"},
        {"a folder", dir.filePath(QStringLiteral("тека.png")), 0, "це тека"},
        {"a pipe", fifo, 0, "канал (FIFO)"},
        {"a device", QStringLiteral("/dev/null"), 0, "пристрій"},
        {"a file over the limit", large, 0, "файл завеликий"},
        {"text", Write(QStringLiteral("текст.png"), "це не зображення"), 0, "не зображення"},
        {"an empty file", Write(QStringLiteral("порожній.jpg"), ""), 0, "не зображення"},
        {"a format scans do not come in", Write(QStringLiteral("кадр.ppm"), ppmBytes), 0, "PPM"},
        {"32 767 pixels wide", Write(QStringLiteral("широкий.png"), test::PngClaiming(32767, 100, 300)), 0,
         "завелике: 32\u00A0767 × 100"},
        {"a billion pixels", Write(QStringLiteral("мільярд.png"), test::PngClaiming(29000, 29000, 2400)), 0,
         "мегапікселів"},
        {"a few pixels", Write(QStringLiteral("крихта.png"), test::PngClaiming(40, 30, 300)), 0, "замале"},
        {"no resolution given", Write(QStringLiteral("без-dpi.png"), test::PngClaiming(3508, 2480, 0)), 0,
         "не вказано роздільність"},
        {"a resolution that makes it a wall", Write(QStringLiteral("стіна.png"), test::PngClaiming(6000, 4000, 100)), 0,
         "більше, ніж буває скан"},
        {"a broken PDF", Write(QStringLiteral("зламаний.pdf"), "%PDF-1.4\n1 0 obj broken"), 0, "PDF"},
        {"a PDF page of 5 metres", Write(QStringLiteral("сторінка.pdf"), test::PdfOfOnePage(14400, 14400)), 0, "завелика"},
        {"a PDF picture of a billion pixels", Write(QStringLiteral("картинка.pdf"), test::PdfOfOnePage(842, 595, 40000)), 0,
         "завелике зображення"},
    };
    for (const TCase &c : cases) {
        if (c.File.isEmpty())
            continue; // no pipes here
        TScanImage image;
        TScanFileInfo info;
        QString error, inspected;
        EXPECT_FALSE(ReadScanImage(c.File, c.Dpi, &image, &error)) << c.What;
        EXPECT_TRUE(error.contains(QFileInfo(c.File).fileName())) << c.What << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Says))) << c.What << ": " << error.toStdString();
        EXPECT_TRUE(image.Gray.isNull()) << c.What;
        // Looking at a file refuses it alike, but for the resolution it leaves to the caller.
        if (QByteArray(c.Says) != "не вказано роздільність" && QByteArray(c.Says) != "більше, ніж буває скан") {
            EXPECT_FALSE(InspectScanFile(c.File, &info, &inspected)) << c.What;
        }
    }
}

TEST_F(ScanReader, ResolutionGivenMustBeAFiniteNumberInRange)
{
    const QString file = dir.filePath(QStringLiteral("скан.png"));
    ASSERT_TRUE(Page(1200, 850, 0).save(file));
    for (const double dpi : {std::nan(""), HUGE_VAL, -HUGE_VAL, -300.0, 10.0, 49.9, 2401.0}) {
        TScanImage image;
        QString error;
        EXPECT_FALSE(ReadScanImage(file, dpi, &image, &error)) << dpi;
        EXPECT_TRUE(error.contains(QStringLiteral("роздільність"))) << dpi << ": " << error.toStdString();
        EXPECT_FALSE(IsScanDpi(dpi)) << dpi;
    }
    TScanImage image;
    QString error;
    EXPECT_TRUE(ReadScanImage(file, 100, &image, &error)) << error.toStdString();
    EXPECT_TRUE(IsScanDpi(50) && IsScanDpi(2400));
}

// The resolution each format keeps in its header is the one read, before
// anything is decoded; screens' 72 and 96 mean none.
TEST_F(ScanReader, ResolutionComesFromTheFileOrIsUnknown)
{
    struct TCase {
        const char *Format;
        double Written;
        double Read;
    };
    const std::vector<TCase> cases = {
        {"png", 300, 300}, {"png", 200, 200}, {"png", 96, 0}, {"png", 72, 0}, {"jpg", 300, 300},
        {"jpg", 600, 600}, {"jpg", 72, 0},   {"tif", 300, 300}, {"tif", 150, 150}, {"bmp", 300, 300},
        {"bmp", 96, 0},
    };
    for (const TCase &c : cases) {
        const QString file = dir.filePath(QStringLiteral("r%1.%2").arg(c.Written).arg(QLatin1String(c.Format)));
        ASSERT_TRUE(Page(400, 300, c.Written).save(file)) << c.Format;
        TScanFileInfo info;
        QString error;
        ASSERT_TRUE(InspectScanFile(file, &info, &error)) << c.Format << ": " << error.toStdString();
        EXPECT_EQ(info.Dpi, c.Read) << c.Format << " at " << c.Written;
        EXPECT_EQ(info.Pixels, QSize(400, 300)) << c.Format;
    }
}

// A scan finer than the working resolution is brought down to it (its
// rules as dark), one coarser is kept as it is; a PDF page is drawn at it from
// its own size.
TEST_F(ScanReader, ImagesComeAtTheWorkingResolution)
{
    struct TCase {
        const char *Format;
        int Width, Height;
        double Dpi;
        QSize Work;
        double WorkDpi;
    };
    const std::vector<TCase> cases = {
        {"png", 4000, 2800, 1200, QSize(1000, 700), 300}, {"jpg", 2400, 1600, 600, QSize(1200, 800), 300},
        {"tif", 2400, 1600, 600, QSize(1200, 800), 300},  {"bmp", 1800, 1200, 600, QSize(900, 600), 300},
        {"png", 1400, 1000, 200, QSize(1400, 1000), 200},
    };
    for (const TCase &c : cases) {
        const QString file = dir.filePath(QStringLiteral("w%1.%2").arg(c.Dpi).arg(QLatin1String(c.Format)));
        ASSERT_TRUE(Page(c.Width, c.Height, c.Dpi).save(file)) << c.Format;
        TScanImage image;
        QString error;
        ASSERT_TRUE(ReadScanImage(file, 0, &image, &error)) << c.Format << ": " << error.toStdString();
        EXPECT_EQ(image.Gray.size(), c.Work) << c.Format;
        EXPECT_EQ(image.Gray.format(), QImage::Format_Grayscale8) << c.Format;
        EXPECT_EQ(image.Dpi, c.WorkDpi) << c.Format;
        EXPECT_EQ(image.FileDpi, c.Dpi) << c.Format;
        EXPECT_EQ(image.FilePixels, QSize(c.Width, c.Height)) << c.Format;
        // The rule a quarter down is still dark.
        int darkest = 255;
        for (int y = c.Work.height() / 4 - 2; y <= c.Work.height() / 4 + 2; ++y)
            darkest = std::min(darkest, int(image.Gray.constScanLine(y)[c.Work.width() / 2]));
        EXPECT_LT(darkest, 128) << c.Format;
    }
    const QString pdf = dir.filePath(QStringLiteral("сторінка.pdf"));
    test::WriteAll(pdf, test::PdfOfOnePage(842, 595));
    TScanImage image;
    QString error;
    ASSERT_TRUE(ReadScanImage(pdf, 600, &image, &error)) << error.toStdString();
    EXPECT_TRUE(image.FromPdf);
    EXPECT_EQ(image.Dpi, kScanWorkDpi);
    EXPECT_NEAR(image.Gray.width(), 842 / 72.0 * kScanWorkDpi, 1);
    EXPECT_NEAR(image.SizeMm().width(), 297, 0.5);
}

} // namespace
