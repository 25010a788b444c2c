// The fit of a layout to a scanned blank, as "Підігнати лінії до скану" and
// `blanker fit-layout` run it: reading a 300 dpi JPEG scan, finding the
// sheet on it, straightening it and fitting the lines of one spread. The
// scans are made by the program itself (the blank drawn with some lines
// moved, turned, blurred, with noise), once the sheet's size and once on a
// larger dark canvas. Median over the runs of each step and of the whole.
// Target: the whole under 1 s per spread.
//
//   bench_scan_fit [--runs 7] [--dpi 300]

#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "scan/blank_scan.h"
#include "scan/scan_fit.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"

#include "synthetic_scan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace blanker;

namespace {
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int runs = 7, dpi = 300;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--dpi") && i + 1 < args.size())
            dpi = args.at(++i).toInt();
        else {
            std::fprintf(stderr, "usage: bench_scan_fit [--runs N] [--dpi N]\n");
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

    std::printf("%-26s %8s %8s %8s %8s %8s %6s\n", "scan (ms, median)", "read", "place", "straight", "fit",
                "whole", "moved");
    bool over = false;
    for (const TPart part : {pTitul, pBack})
        for (const bool dark : {false, true}) {
            test::TScanRecipe recipe;
            recipe.Part = part;
            recipe.Dpi = dpi;
            recipe.AngleDeg = dark ? -0.8 : 0.7;
            recipe.DarkCanvas = dark;
            recipe.Blur = 1;
            recipe.Noise = 10;
            TImgLine *moved = part == pTitul ? state.Lines->SurnameLine : state.Lines->LeftFirstLine;
            const double y = moved->StoredY();
            const QList<TLineMove> shift{TLineMove{moved, moved->StoredX(), y, moved->StoredX() + 1, y + 1.6}};
            BlankRules(state, shared, part);
            ApplyLineMoves(*state.Lines, shift);
            const QImage made = test::MakeScan(state, shared, recipe);
            ApplyLineMoves(*state.Lines, shift, true);
            const QString file = tmp.filePath(QStringLiteral("scan.jpg"));
            if (!test::WriteScan(made, file, QStringLiteral("jpg"), 75)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::vector<double> read, place, straight, fit, whole;
            qsizetype movedCount = 0;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                TScanImage scan;
                if (!LoadScanImage(file, &scan, &error)) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return 1;
                }
                const qint64 t1 = t.nsecsElapsed();
                const TScanPlacement p = FindScanPlacement(scan.Gray, scan.Dpi);
                const qint64 t2 = t.nsecsElapsed();
                const QImage sheet = StraightenedSheet(scan.Gray, scan.Dpi, p, scan.Dpi);
                const qint64 t3 = t.nsecsElapsed();
                const TScanFit result = FitLinesToSheet(state, shared, part, sheet, scan.Dpi);
                const qint64 t4 = t.nsecsElapsed();
                movedCount = result.Moved.size();
                read.push_back(t1 / 1e6);
                place.push_back((t2 - t1) / 1e6);
                straight.push_back((t3 - t2) / 1e6);
                fit.push_back((t4 - t3) / 1e6);
                whole.push_back(t4 / 1e6);
            }
            const QString label = QStringLiteral("%1, %2 dpi, %3")
                                      .arg(part == pTitul ? QStringLiteral("title") : QStringLiteral("back"))
                                      .arg(dpi)
                                      .arg(dark ? QStringLiteral("dark canvas") : QStringLiteral("sheet"));
            const double w = Median(whole);
            over = over || w >= 1000;
            std::printf("%-26s %8.0f %8.0f %8.0f %8.0f %8.0f %6lld%s\n", qPrintable(label), Median(read),
                        Median(place), Median(straight), Median(fit), w, static_cast<long long>(movedCount),
                        w >= 1000 ? "  (over target)" : "");
        }
    return over ? 1 : 0;
}
