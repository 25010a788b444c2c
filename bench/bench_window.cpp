// Benchmark of the main window: from the start of the process to the first
// painted window with the default layout, and the redraw of one zoom step.
// Run under Xvfb for real painting: xvfb-run -a build/.../bench/bench_window
#include "app/ui/main_window.h"
#include "preview/ui/preview_panel.h"
#include "settings/folders.h"
#include "state/app_state.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace blanker;

namespace {
// Notes when the preview panel is painted.
class TPaintSpy : public QObject {
public:
    bool Painted = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QTemporaryDir user;
    qputenv("BLANKER_USER_DIR", user.path().toLocal8Bit());
    TAppState state(TFolders::Compute(QStringLiteral(BLANKER_BIN_DIR)));
    TMainF window(state);
    TPaintSpy spy;
    window.findChild<TPreviewPanel *>()->installEventFilter(&spy);
    window.resize(1366, 768);
    window.show();
    while (!(window.isStarted() && spy.Painted))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double startMs = double(clock.nsecsElapsed()) / 1e6;

    std::vector<double> steps;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        spy.Painted = false;
        window.action(i % 2 ? QStringLiteral("acZoomOut") : QStringLiteral("acZoomIn"))->trigger();
        while (!spy.Painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        steps.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("{\"start_to_first_paint_ms\": %.1f, \"zoom_step_median_ms\": %.1f, \"zoom_step_max_ms\": %.1f}\n",
                startMs, median(steps), *std::max_element(steps.begin(), steps.end()));
    std::fflush(stdout);
    return 0;
}
