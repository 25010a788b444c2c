// Redrawing one spread (blank and data) into a preview image, as the main
// window does on every change: median over many runs, for each spread of the
// three- and the two-part default layout. With --png DIR it also writes the
// preview images (grey blank with its layout lines, black data) of the
// graduate it drew, for looking at them.
//
//   bench_render SHEET [--zoom 2.0] [--runs 200] [--graduate N] [--png DIR]
//                      [--shared FILE.shd] [--shared2p FILE.shd] [--school TEXT] [--width PX]

#include "import/grade_sheet_import.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "render/spread_renderer.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/text_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace blanker;

namespace {

// The layout lines of the spread as the preview shows them: grey rules with
// their captions.
void DrawLines(TAppState &state, QPainter &painter)
{
    // save and restore keep the grey pen and font from reaching the data drawn after the lines.
    painter.save();
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 2));
    QFont f(QStringLiteral("Times New Roman"));
    PrepareDrawingFont(f);
    painter.setFont(f);
    TPagePainter p(painter, state.Draw);
    p.SetFontColor(QColor(0x90, 0x90, 0x90));
    // Picks the title's or the back's lines according to the spread being drawn.
    state.Lines->PrintLines(state.CurrentPage == pTitul ? state.Lines->TitulLines : state.Lines->BackLines, p);
    painter.restore();
}

// Draws one preview frame into img and returns it. img is filled white first, since it is reused
// from run to run, then the blank is drawn, then the optional layout lines, then the data with a
// black pen.
QImage Redraw(TAppState &state, TSpreadRenderer &renderer, QImage &img, bool withLines)
{
    img.fill(Qt::white);
    QPainter p(&img);
    renderer.DrawBlank(p);
    if (withLines)
        DrawLines(state, p);
    p.setPen(QPen(Qt::black, 1));
    renderer.DrawData(p);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Always offscreen, whatever QT_QPA_PLATFORM says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString sheet, pngDir, sharedFile, shared2pFile, school;
    double zoom = 2.0;
    int runs = 200, graduate = 1, width = 1400;
    // next() moves i past an option's value. A missing value gives an empty string, so --runs as
    // the last argument becomes 0 and fails the check below. Any other argument is taken as the
    // sheet, and the last one wins.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto next = [&] { return i + 1 < args.size() ? args.at(++i) : QString(); };
        if (a == QLatin1String("--zoom"))
            zoom = next().toDouble();
        else if (a == QLatin1String("--runs"))
            runs = next().toInt();
        else if (a == QLatin1String("--graduate"))
            graduate = next().toInt();
        else if (a == QLatin1String("--png"))
            pngDir = next();
        else if (a == QLatin1String("--shared"))
            sharedFile = next();
        else if (a == QLatin1String("--shared2p"))
            shared2pFile = next();
        else if (a == QLatin1String("--school"))
            school = next();
        else if (a == QLatin1String("--width"))
            width = next().toInt();
        else
            sheet = a;
    }
    // Rejects, for example, --runs 0 or --zoom -1.
    if (sheet.isEmpty() || runs < 1 || zoom <= 0) {
        std::fprintf(stderr, "usage: bench_render SHEET [--zoom Z] [--runs N] [--graduate N] [--png DIR] "
                             "[--shared FILE] [--school TEXT] [--width PX]\n");
        return 2;
    }
    // Default layouts come from the build's bin folder; user data and temporary files go into a
    // temporary directory that is removed at exit.
    QTemporaryDir tmp;
    TFolders folders;
    folders.ExeDir = QStringLiteral(BLANKER_BIN_DIR "/"); // the default layouts
    folders.UserDataDir = tmp.path() + u'/';
    folders.TempDir = tmp.path() + QStringLiteral("/tmp/");
    QDir().mkpath(folders.TempDir);
    TAppState state(folders);
    TSharedData shared(state);
    if (!sharedFile.isEmpty()) {
        QString message;
        if (!shared.OpenSharedData(sharedFile, &message)) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            return 1;
        }
    }
    // A ~ in --school stands for a line break, so "A~B" becomes two lines.
    state.SchoolName = ReplaceAllText(school, QStringLiteral("~"), QStringLiteral("\n"));
    const TImportResult result = ImportGradeSheet(state, sheet);
    if (!result.Imported() || state.Pupils.isEmpty()) {
        std::fprintf(stderr, "cannot import %s\n", qPrintable(sheet));
        return 1;
    }
    // The 1-based --graduate becomes an index clamped into the list: with 100 graduates, 500 gives
    // 99 and 0 gives 0. An empty list was refused above, so the upper bound is never below zero.
    state.PupilIndex = std::clamp(graduate - 1, 0, int(state.Pupils.size()) - 1);
    // The lines are created before either layout is opened.
    state.Lines->CreateLayoutLines();
    if (!pngDir.isEmpty())
        QDir().mkpath(pngDir);

    std::printf("%-12s %-6s %10s %10s\n", "layout", "spread", "median ms", "max ms");
    for (const QString &layout : {QStringLiteral("default.mkt"), QStringLiteral("default2p.mkt")}) {
        QString error;
        if (!state.Layout->OpenLayoutFile(state.Folders.ExeDir + layout, true, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(layout), qPrintable(error));
            return 1;
        }
        QCoreApplication::processEvents();
        // --shared2p is loaded only after opening a layout that left three-part mode off.
        if (!state.b3PartsMode && !shared2pFile.isEmpty() && !shared.OpenSharedData(shared2pFile, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        for (const TPart page : {pTitul, pBack}) {
            state.CurrentPage = page;
            // The screen scale is taken from the zoom and set again for each spread, because the
            // PNG step below changes it.
            state.Draw.DrawTarget = TDrawTarget::Screen;
            state.Draw.Zoom = float(zoom);
            state.Draw.ScaleFromZoom();
            state.Lines->ReScaleAll();
            // The image size is the page in millimetres converted at that scale.
            QImage img(state.Draw.ScreenX(state.PageWidthMm), state.Draw.ScreenY(state.PageHeightMm),
                       QImage::Format_RGB32);
            TSpreadRenderer renderer(state, shared);
            std::vector<double> ms;
            ms.reserve(size_t(runs));
            // The timed frames are drawn without layout lines.
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                Redraw(state, renderer, img, false);
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            std::sort(ms.begin(), ms.end());
            std::printf("%-12s %-6s %10.2f %10.2f\n", qPrintable(layout), page == pTitul ? "title" : "back",
                        ms[ms.size() / 2], ms.back());
            if (!pngDir.isEmpty()) {
                // The picture at the asked width.
                state.Draw.ScaleFromSize(state.PageWidthMm, width);
                state.Lines->ReScaleAll();
                QImage pic(width, state.Draw.ScreenY(state.PageHeightMm), QImage::Format_RGB32);
                Redraw(state, renderer, pic, true);
                // For example DIR/preview-default2p-back.png; section drops the layout's
                // extension.
                const QString name = QStringLiteral("%1/preview-%2-%3.png")
                                         .arg(pngDir, layout.section(u'.', 0, 0),
                                              page == pTitul ? QStringLiteral("title") : QStringLiteral("back"));
                pic.save(name);
            }
        }
    }
    return 0;
}
