// The fit of a layout to a scanned blank, as "Підігнати лінії до скану" and
// `blanker fit-layout` run it: reading a scan, placing the sheet on it,
// straightening and fitting the lines of one spread. The scans are made by
// the program itself as offices make them (the blank with some lines moved,
// turned, on a white or dark lid, a graduate's data and a stamp, blurred,
// with noise, JPEG at 75 %), at 300 dpi and large: an A3 white lid at 600
// dpi, the sheet at 600 dpi as PNG and at 1200 dpi as JPEG (and as PNG,
// which is refused). Median over the runs of each step and of the
// whole; target: the whole under 2 s.
//
// With --inputs FOLDER it only writes the scans there, for
// bench/scan_fit_bench.py to time `blanker fit-layout` on them as whole
// processes (time and peak memory, target 2 s and 500 MB).
//
//   bench_scan_fit [--runs 5] [--inputs FOLDER]

#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "scan/blank_scan.h"
#include "scan/scan_fit.h"
#include "scan/scan_reader.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"

#include "synthetic_scan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace blanker;
using test::TLid;

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct TBenchScan {
    const char *Name; // the file's name
    TPart Part;
    int Dpi;          // made at
    int Upscale;      // then enlarged this many times (its resolution with it)
    TLid Lid;
    double WidthMm, HeightMm;
    const char *Format;
};

// The largest a scan may be: a JPEG of 146 megapixels (decoded at a quarter
// of its size), a PNG of 35 (decoded whole); a PNG of 146 is refused.
const TBenchScan kScans[] = {
    {"title-300.jpg", pTitul, 300, 1, TLid::None, 0, 0, "jpg"},
    {"back-300-dark.jpg", pBack, 300, 1, TLid::Dark, 0, 0, "jpg"},
    {"title-a3-600-white.jpg", pTitul, 600, 1, TLid::White, 420, 297, "jpg"},
    {"title-600.png", pTitul, 600, 1, TLid::None, 0, 0, "png"},
    {"back-1200.jpg", pBack, 600, 2, TLid::White, 305, 215, "jpg"},
    {"back-1200.png", pBack, 600, 2, TLid::White, 305, 215, "png"},
};

QImage Upscaled(const QImage &gray, int times)
{
    if (times <= 1)
        return gray;
    QImage out(gray.width() * times, gray.height() * times, QImage::Format_Grayscale8);
    const cv::Mat src(gray.height(), gray.width(), CV_8UC1, const_cast<uchar *>(gray.constBits()),
                      size_t(gray.bytesPerLine()));
    cv::Mat dst(out.height(), out.width(), CV_8UC1, out.bits(), size_t(out.bytesPerLine()));
    cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
    out.setDotsPerMeterX(gray.dotsPerMeterX() * times);
    out.setDotsPerMeterY(gray.dotsPerMeterY() * times);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int runs = 5;
    QString inputs;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--inputs") && i + 1 < args.size())
            inputs = args.at(++i);
        else {
            std::fprintf(stderr, "usage: bench_scan_fit [--runs N] [--inputs FOLDER]\n");
            return 2;
        }
    }
    QTemporaryDir tmp;
    TFolders folders;
    folders.ExeDir = QStringLiteral(BLANKER_BIN_DIR "/");
    folders.UserDataDir = tmp.path() + u'/';
    folders.TempDir = tmp.path() + QStringLiteral("/tmp/");
    QDir().mkpath(folders.TempDir);
    TAppState state(folders);
    TSharedData shared(state);
    state.Lines->CreateLayoutLines();
    QString error;
    if (!state.Layout->OpenLayoutFile(folders.ExeDir + QStringLiteral("default.mkt"), true, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QCoreApplication::processEvents();

    const QString folder = inputs.isEmpty() ? tmp.path() : inputs;
    QDir().mkpath(folder);
    if (inputs.isEmpty())
        std::printf("%-24s %7s %7s %7s %7s %7s\n", "scan (ms, median)", "read", "place", "fit", "whole", "moved");
    bool over = false;
    for (const TBenchScan &b : kScans) {
        // The surname's block 1.6 mm lower, the first row of the back's left column 1.2 mm higher and 1 mm across.
        TImgLine *moved = b.Part == pTitul ? state.Lines->SurnameLine : state.Lines->LeftFirstLine;
        const double y = moved->StoredY();
        const QList<TLineMove> shift{TLineMove{moved, moved->StoredX(), y, moved->StoredX() + 1,
                                                y + (b.Part == pTitul ? 1.6 : -1.2)}};
        BlankRules(state, shared, b.Part);
        ApplyLineMoves(*state.Lines, shift);
        test::TScanRecipe recipe;
        recipe.Part = b.Part;
        recipe.Dpi = b.Dpi;
        recipe.AngleDeg = b.Lid == TLid::Dark ? -0.8 : 0.7;
        recipe.Lid = b.Lid;
        recipe.SheetXMm = b.Lid == TLid::White ? 40 : 0;
        recipe.SheetYMm = b.Lid == TLid::White ? 30 : 0;
        recipe.ScanWidthMm = b.WidthMm;
        recipe.ScanHeightMm = b.HeightMm;
        if (b.Lid == TLid::White && b.WidthMm < 400) {
            recipe.SheetXMm = 4;
            recipe.SheetYMm = 3;
        }
        recipe.Blur = 1;
        recipe.Noise = 6;
        recipe.Stamp = true;
        recipe.Paper = 240;
        recipe.Ink = 90;
        const QImage made = Upscaled(test::MakeScan(state, shared, recipe), b.Upscale);
        ApplyLineMoves(*state.Lines, shift, true);
        const QString file = folder + u'/' + QLatin1String(b.Name);
        if (!test::WriteScan(made, file, QLatin1String(b.Format), 75)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        if (!inputs.isEmpty())
            continue;
        std::vector<double> read, place, fit, whole;
        qsizetype movedCount = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            TScanImage scan;
            if (!ReadScanImage(file, 0, &scan, &error)) {
                const qint64 refused = t.nsecsElapsed();
                if (r + 1 < runs)
                    continue;
                std::printf("%-24s %7.0f  refused: %s\n", b.Name, refused / 1e6, qPrintable(error));
                break;
            }
            const qint64 t1 = t.nsecsElapsed();
            const TScanPlacement p = PlaceBlank(state, shared, b.Part, scan);
            const qint64 t2 = t.nsecsElapsed();
            const TScanFit result = FitLinesToScan(state, shared, b.Part, scan, p);
            const qint64 t3 = t.nsecsElapsed();
            movedCount = result.Moved.size();
            read.push_back(t1 / 1e6);
            place.push_back((t2 - t1) / 1e6);
            fit.push_back((t3 - t2) / 1e6);
            whole.push_back(t3 / 1e6);
        }
        if (whole.empty())
            continue;
        const double w = Median(whole);
        over = over || w >= 2000;
        std::printf("%-24s %7.0f %7.0f %7.0f %7.0f %7lld%s\n", b.Name, Median(read), Median(place), Median(fit), w,
                    static_cast<long long>(movedCount), w >= 2000 ? "  (over target)" : "");
    }
    return over ? 1 : 0;
}
