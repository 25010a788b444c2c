// `blanker fit-layout` as the user runs it: the lines it reports, the layout
// it writes, and the exit status (0 fitted, 1 no line found, 2 unreadable
// input or a usage error).

#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "scan/scan_fit.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/locale_format.h"

#include "blanker_run.h"
#include "synthetic_scan.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace blanker;
using blanker::test::RunBlanker;
using blanker::test::TBlankerRun;

namespace {

class FitLayoutCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = std::make_unique<TAppState>(test::FoldersIn(dir));
        shared = std::make_unique<TSharedData>(*state);
        state->Lines->CreateLayoutLines();
        Open(state->Folders.ExeDir + QStringLiteral("default.mkt"));
    }
    void Open(const QString &file)
    {
        QString error;
        ASSERT_TRUE(state->Layout->OpenLayoutFile(file, true, &error)) << error.toStdString();
        QCoreApplication::processEvents();
    }
    TImgLine *Line(const char *name) { return state->Lines->Find(QString::fromLatin1(name)); }

    // A worn 300 dpi scan of `part` with the lines moved by `moves`
    // (line, dX, dY), written as PNG; the layout is left as it was.
    QString Scan(TPart part, const std::vector<std::tuple<const char *, int, double>> &moves, const QString &name)
    {
        BlankRules(*state, *shared, part);
        QList<TLineMove> list;
        for (const auto &[line, dx, dy] : moves) {
            TImgLine *l = Line(line);
            list.append(TLineMove{l, l->StoredX(), l->StoredY(), l->StoredX() + dx, l->StoredY() + dy});
        }
        ApplyLineMoves(*state->Lines, list);
        test::TScanRecipe recipe;
        recipe.Part = part;
        recipe.AngleDeg = 0.6;
        recipe.Blur = 1;
        recipe.Noise = 10;
        const QImage scan = test::MakeScan(*state, *shared, recipe);
        ApplyLineMoves(*state->Lines, list, true);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::WriteScan(scan, path, QStringLiteral("png")));
        return path;
    }

    TBlankerRun Fit(const QStringList &args)
    {
        return RunBlanker(QStringList{QStringLiteral("fit-layout")} + args, user.path());
    }

    QTemporaryDir dir;
    QTemporaryDir user;
    std::unique_ptr<TAppState> state;
    std::unique_ptr<TSharedData> shared;
};

// Title, then back with the first run's output: the whole layout fitted.
TEST_F(FitLayoutCommand, FitsBothSpreadsInTwoRuns)
{
    const double surnameY = Line("SurnameLine")->Y();
    const int leftVertX = state->Lines->LeftVertLines[1]->X();
    const double leftFirstY = Line("LeftFirstLine")->Y();
    const QString title = Scan(pTitul, {{"SurnameLine", 0, 1.4}}, QStringLiteral("title.png"));
    const QString back = Scan(pBack, {{"Left1VertLine", 2, 0}, {"LeftFirstLine", 0, -1.2}}, QStringLiteral("back.png"));
    const QString first = dir.filePath(QStringLiteral("title-fitted.mkt"));
    const QString both = dir.filePath(QStringLiteral("fitted.mkt"));

    TBlankerRun r = Fit({title, QStringLiteral("-o"), first});
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.Text().toStdString();
    EXPECT_TRUE(r.Text().contains(QStringLiteral("(SurnameLine): Y"))) << r.Text().toStdString();
    EXPECT_FALSE(r.Text().contains(QStringLiteral("не знайдено"))) << r.Text().toStdString();
    r = Fit({back, QStringLiteral("--spread"), QStringLiteral("back"), QStringLiteral("--layout"), first,
             QStringLiteral("-o"), both});
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.Text().toStdString();
    EXPECT_TRUE(r.Text().contains(QStringLiteral("Left1VertLine")) && r.Text().contains(QStringLiteral("X ")))
        << r.Text().toStdString();

    Open(both);
    EXPECT_NEAR(Line("SurnameLine")->Y(), surnameY + 1.4, 0.3);
    EXPECT_NEAR(Line("LeftFirstLine")->Y(), leftFirstY - 1.2, 0.3);
    EXPECT_EQ(state->Lines->LeftVertLines[1]->X(), leftVertX + 2);
}

TEST_F(FitLayoutCommand, ExitStatusAndMessages)
{
    QImage empty(int(297 * 300 / 25.4), int(209 * 300 / 25.4), QImage::Format_Grayscale8);
    empty.fill(250);
    empty.setDotsPerMeterX(11811);
    empty.setDotsPerMeterY(11811);
    const QString emptyScan = dir.filePath(QStringLiteral("empty.png"));
    ASSERT_TRUE(empty.save(emptyScan));
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    test::WriteAll(text, "не скан");
    const QString badLayout = dir.filePath(QStringLiteral("bad.mkt"));
    test::WriteAll(badLayout, "PK not a zip");
    const QString out = dir.filePath(QStringLiteral("out.mkt"));

    struct TCase {
        const char *what;
        QStringList args;
        int status;
        const char *says; // in stderr
    };
    const std::vector<TCase> cases = {
        {"no line on the scan", {emptyScan, "-o", out}, 1, "жодної лінії"},
        {"not an image", {text, "-o", out}, 2, "не зображення"},
        {"missing scan", {dir.filePath("nothing.png"), "-o", out}, 2, "файлу немає"},
        {"unreadable layout", {emptyScan, "--layout", badLayout, "-o", out}, 2, "bad.mkt"},
        {"no output", {emptyScan}, 2, "Використання"},
        {"unknown spread", {emptyScan, "--spread", "inside", "-o", out}, 2, "Використання"},
        {"two scans", {emptyScan, emptyScan, "-o", out}, 2, "Використання"},
        {"an option of the group commands", {emptyScan, "--graduates", "1", "-o", out}, 2, "Використання"},
        {"bad resolution", {emptyScan, "--dpi", "abc", "-o", out}, 2, "--dpi"},
        {"output is the scan", {emptyScan, "-o", emptyScan}, 2, "вхідним файлом"},
    };
    for (const TCase &c : cases) {
        const TBlankerRun r = Fit(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.what << ": nothing is written";
    }
}

} // namespace
