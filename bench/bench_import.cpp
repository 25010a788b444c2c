// Times the grade-sheet import inside one process: the median of several
// imports of the same sheet, without process start-up.
//
//   bench_import SHEET [RUNS]

#include "import/grade_sheet_import.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace blanker;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_import SHEET [RUNS]\n");
        return 2;
    }
    // A non-numeric count such as "x" gives 0, which is raised to one run; without a count the
    // bench does 15 runs.
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 15;
    std::vector<double> ms;
    qsizetype pupils = 0;
    for (int i = 0; i < runs; ++i) {
        // A fresh state is built each run, outside the timer, so every import starts empty and
        // only the import itself is timed.
        TAppState state;
        QElapsedTimer timer;
        timer.start();
        const TImportResult r = ImportGradeSheet(state, args[1]);
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (!r.Imported()) {
            // value(0) yields an empty message when the result holds none.
            std::fprintf(stderr, "import failed: %s\n", qPrintable(r.Messages.value(0).Text));
            return 1;
        }
        pupils = state.Pupils.size();
    }
    std::sort(ms.begin(), ms.end());
    // With 15 runs the median is the eighth fastest, at index 7.
    std::printf("import of %lld graduates: median %.1f ms, min %.1f ms, max %.1f ms (%d runs)\n",
                static_cast<long long>(pupils), ms[ms.size() / 2], ms.front(), ms.back(), runs);
    return 0;
}
