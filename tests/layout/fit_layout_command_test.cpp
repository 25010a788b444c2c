// `blanker fit-layout` as the user runs it: the lines it reports, the layout
// it writes, and the exit status (0 fitted, 1 no line found, 2 unreadable
// input or a usage error, 3 a doubtful fit, written only with --force); no
// input makes it wait, abort or spend more than it should.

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
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

using namespace blanker;
using blanker::test::RunBlanker;
using blanker::test::TBlankerRun;

namespace {

// Fixture for running the command-line tool against scans it draws itself. SetUp builds a program
// state whose folders lie under `dir`, builds the shared data from that state, creates the lines
// and opens default.mkt from ExeDir, so each test starts from the default layout. Scans and output
// layouts go into `dir`; each run of the tool gets `user` as its own folder.
class FitLayoutCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = std::make_unique<TAppState>(test::FoldersIn(dir));
        // The shared data is built from the state, so it must come after it.
        shared = std::make_unique<TSharedData>(*state);
        // The lines are created before a layout is opened, so that the opened file has lines to
        // place.
        state->Lines->CreateLayoutLines();
        Open(state->Folders.ExeDir + QStringLiteral("default.mkt"));
    }
    void Open(const QString &file)
    {
        QString error;
        // An ASSERT here ends only Open, not the calling test; gtest still marks the test failed.
        ASSERT_TRUE(state->Layout->OpenLayoutFile(file, true, &error)) << error.toStdString();
        // Lets events posted while opening arrive before the test reads the lines.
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
            // Each move runs from the line's stored place to that place plus the deltas. X is in
            // whole millimetres and Y may be fractional, so {"SurnameLine", 0, 1.4} lowers only
            // that rule by 1.4 mm.
            list.append(TLineMove{l, l->StoredX(), l->StoredY(), l->StoredX() + dx, l->StoredY() + dy});
        }
        return ScanOf(part, list, name, test::TLid::None);
    }

    // A scan of the title on a dark lid (its edges place it) whose every line
    // was printed 1.5 mm lower: a fit that moves all lines alike.
    QString ShiftedScan(const QString &name)
    {
        BlankRules(*state, *shared, pTitul);
        QList<TLineMove> list;
        // Only free and X-linked lines keep their own Y; Y-linked and vertical lines read theirs
        // from an associate. Moving these two kinds therefore lowers the whole title by 1.5 mm.
        for (TImgLine *l : state->Lines->ListOf(pTitul))
            if (l->Kind() == TImgLine::kFree || l->Kind() == TImgLine::kXLinked)
                list.append(TLineMove{l, l->StoredX(), l->StoredY(), l->StoredX(), l->StoredY() + 1.5});
        return ScanOf(pTitul, list, name, test::TLid::Dark);
    }

    QString ScanOf(TPart part, const QList<TLineMove> &moves, const QString &name, test::TLid lid)
    {
        // The lines are moved only while the scan is drawn. The second call, with true, puts them
        // back, so the fixture's layout stays the unmoved one the fit starts from.
        ApplyLineMoves(*state->Lines, moves);
        test::TScanRecipe recipe;
        recipe.Part = part;
        // A 0.6 degree tilt, blur and noise, so the fit has to cope with a scan that is not ideal.
        recipe.AngleDeg = 0.6;
        recipe.Lid = lid;
        recipe.Blur = 1;
        recipe.Noise = 10;
        const QImage scan = test::MakeScan(*state, *shared, recipe);
        ApplyLineMoves(*state->Lines, moves, true);
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT: the path is returned even if writing failed, and the run that
        // reads it then fails visibly.
        EXPECT_TRUE(test::WriteScan(scan, path, QStringLiteral("png")));
        return path;
    }

    TBlankerRun Fit(const QStringList &args)
    {
        // Every run gets the fit-layout subcommand first and the test's own user folder.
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
    // Positions are read before Scan and Open change the lines, to compare against at the end.
    const double surnameY = Line("SurnameLine")->Y();
    const int leftVertX = state->Lines->LeftVertLines[1]->X();
    const double leftFirstY = Line("LeftFirstLine")->Y();
    const QString title = Scan(pTitul, {{"SurnameLine", 0, 1.4}}, QStringLiteral("title.png"));
    const QString back = Scan(pBack, {{"Left1VertLine", 2, 0}, {"LeftFirstLine", 0, -1.2}}, QStringLiteral("back.png"));
    const QString first = dir.filePath(QStringLiteral("title-fitted.mkt"));
    const QString both = dir.filePath(QStringLiteral("fitted.mkt"));

    // The first run fits the title only. The second fits the back, starting from the first run's
    // output through --layout, so the written file carries both fits.
    TBlankerRun r = Fit({title, QStringLiteral("-o"), first});
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.Text().toStdString();
    EXPECT_TRUE(r.Text().contains(QStringLiteral("(SurnameLine): Y"))) << r.Text().toStdString();
    // The report counts lines it could not find; zero means every title line was found.
    EXPECT_TRUE(r.Text().contains(QStringLiteral("не знайдено: 0"))) << r.Text().toStdString();
    r = Fit({back, QStringLiteral("--spread"), QStringLiteral("back"), QStringLiteral("--layout"), first,
             QStringLiteral("-o"), both});
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.Text().toStdString();
    EXPECT_TRUE(r.Text().contains(QStringLiteral("Left1VertLine")) && r.Text().contains(QStringLiteral("X ")))
        << r.Text().toStdString();

    Open(both);
    // Y is checked to 0.3 mm because the fit measures a noisy scan. X is a whole number of
    // millimetres, so it is compared exactly.
    EXPECT_NEAR(Line("SurnameLine")->Y(), surnameY + 1.4, 0.3);
    EXPECT_NEAR(Line("LeftFirstLine")->Y(), leftFirstY - 1.2, 0.3);
    EXPECT_EQ(state->Lines->LeftVertLines[1]->X(), leftVertX + 2);
}

TEST_F(FitLayoutCommand, ExitStatusAndMessages)
{
    // A blank page of 297 x 209 mm at 300 dpi is 3507 x 2468 pixels after truncation. The value
    // 250 leaves it near white with no line to find.
    QImage empty(int(297 * 300 / 25.4), int(209 * 300 / 25.4), QImage::Format_Grayscale8);
    empty.fill(250);
    // 11811 dots per metre is 300 dpi (300 / 0.0254 ≈ 11811).
    empty.setDotsPerMeterX(11811);
    empty.setDotsPerMeterY(11811);
    const QString emptyScan = dir.filePath(QStringLiteral("empty.png"));
    ASSERT_TRUE(empty.save(emptyScan));
    const QString title = Scan(pTitul, {}, QStringLiteral("title.png"));
    const QString shifted = ShiftedScan(QStringLiteral("shifted.png"));
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    // A text file with a .png name, and a .mkt that starts with the zip signature but is no zip.
    test::WriteAll(text, "не скан");
    const QString badLayout = dir.filePath(QStringLiteral("bad.mkt"));
    test::WriteAll(badLayout, "PK not a zip");
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    // PNG files built by test::PngClaiming with the given sizes and resolution; the cases below
    // expect each to be refused as too big.
    test::WriteAll(wide, test::PngClaiming(32767, 200, 300));
    const QString billion = dir.filePath(QStringLiteral("billion.png"));
    test::WriteAll(billion, test::PngClaiming(29000, 29000, 2400));
    const QString hugePage = dir.filePath(QStringLiteral("page.pdf"));
    // Taken as PDF points, 14400 is 200 inches, about 5.08 m: the "five metres" of its case.
    test::WriteAll(hugePage, test::PdfOfOnePage(14400, 14400));
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    // A folder whose name ends in .png, so only its kind can tell it from a scan.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString out = dir.filePath(QStringLiteral("out.mkt"));

    struct TCase {
        const char *what;
        QStringList args;
        int status;
        const char *says; // in stderr
    };
    // In the 2400 dpi case, a title scanned at 300 dpi (about 3507 pixels wide) reads as roughly
    // 37 mm wide, too small for the page. "abc", "nan", "inf" and 20 must each be refused with a
    // message naming --dpi.
    const std::vector<TCase> cases = {
        {"no line on the scan", {emptyScan, "-o", out}, 1, "жодної лінії"},
        {"every line moved alike", {shifted, "-o", out}, 3, "однаково"},
        {"not an image", {text, "-o", out}, 2, "не зображення"},
        {"missing scan", {dir.filePath("nothing.png"), "-o", out}, 2, "файлу немає"},
        {"a folder", {folder, "-o", out}, 2, "це тека"},
        {"32 767 pixels wide", {wide, "-o", out}, 2, "завелике"},
        {"a billion pixels at 2400 dpi", {billion, "-o", out}, 2, "мегапікселів"},
        {"a real scan said to be 2400 dpi", {title, "--dpi", "2400", "-o", out}, 2, "замалий"},
        {"a PDF page of five metres", {hugePage, "-o", out}, 2, "завелика"},
        {"unreadable layout", {emptyScan, "--layout", badLayout, "-o", out}, 2, "bad.mkt"},
        {"no output", {emptyScan}, 2, "Використання"},
        {"unknown spread", {emptyScan, "--spread", "inside", "-o", out}, 2, "Використання"},
        {"two scans", {emptyScan, emptyScan, "-o", out}, 2, "Використання"},
        {"an option of the group commands", {emptyScan, "--graduates", "1", "-o", out}, 2, "Використання"},
        {"shared data named", {emptyScan, "--shared", "група.shd", "-o", out}, 2, "Використання"},
        {"a resolution that is no number", {emptyScan, "--dpi", "abc", "-o", out}, 2, "--dpi"},
        {"a resolution that is not a number", {emptyScan, "--dpi", "nan", "-o", out}, 2, "--dpi"},
        {"an endless resolution", {emptyScan, "--dpi", "inf", "-o", out}, 2, "--dpi"},
        {"a resolution out of range", {emptyScan, "--dpi", "20", "-o", out}, 2, "--dpi"},
        {"output is the scan", {emptyScan, "-o", emptyScan}, 2, "вхідним файлом"},
    };
    // Every case shares `out`. Since none of them may write it, each case starts without the file,
    // and any write shows up at once.
    for (const TCase &c : cases) {
        const TBlankerRun r = Fit(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.what << ": nothing is written";
    }
}

// A doubtful fit is written only when asked for, and still says it is doubtful.
TEST_F(FitLayoutCommand, DoubtfulFitIsWrittenOnlyWithForce)
{
    const double surnameY = Line("SurnameLine")->Y();
    const QString shifted = ShiftedScan(QStringLiteral("shifted.png"));
    const QString out = dir.filePath(QStringLiteral("out.mkt"));
    TBlankerRun r = Fit({shifted, QStringLiteral("-o"), out});
    // Without --force a doubtful fit exits with 3, writes nothing and says how to write it anyway.
    ASSERT_EQ(r.status, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("--force"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    r = Fit({shifted, QStringLiteral("-o"), out, QStringLiteral("--force")});
    // With --force the status stays 3 and the warning stays, but the file is written.
    EXPECT_EQ(r.status, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("сумнівна"))) << r.err.toStdString();
    ASSERT_TRUE(QFile::exists(out));
    Open(out);
    // The forced fit still carries the 1.5 mm shift of every line.
    EXPECT_NEAR(Line("SurnameLine")->Y(), surnameY + 1.5, 0.3);
}

// A pipe named as the scan is refused at once, not read for ever.
TEST_F(FitLayoutCommand, PipeIsRefusedWithoutWaiting)
{
#ifdef Q_OS_UNIX
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    // No writer ever opens the pipe, so reading it would block. Status 2 with the FIFO message
    // shows the file's kind was checked before any read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const TBlankerRun r = RunBlanker({QStringLiteral("fit-layout"), pipe, QStringLiteral("-o"),
                                      dir.filePath(QStringLiteral("out.mkt"))},
                                     user.path(), {}, 30000);
    EXPECT_EQ(r.status, 2) << "it waited or failed: " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("канал (FIFO)"))) << r.err.toStdString();
#else
    // Without mkfifo the test is skipped rather than passed.
    GTEST_SKIP() << "no pipes in the file system here";
#endif
}

} // namespace
