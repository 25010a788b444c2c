// The fit of the layout to scans as offices make them, the truth known and
// the fit not told it: the blank printed with lines moved by known amounts
// (several millimetres down and across), in its grey on paper of its tone,
// with a graduate's data and a stamp over the rules, turned, on a white lid
// (no paper's edge to see), on a dark one, or cut to the sheet's size,
// blurred, with noise, saved as JPEG at 75 %; read from the file, placed and
// fitted as the window and `fit-layout` do. And the evidence each line needs:
// a line whose rule is missing or shows in two places stays and is named; a
// scan of another spread or an empty page makes the fit doubtful.

#include "scan/blank_scan.h"
#include "scan/scan_fit.h"
#include "scan/scan_reader.h"

#include "layout/img_line.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/locale_format.h"
#include "text/text_utils.h"

#include "synthetic_scan.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace blanker;
using blanker::test::TLid;
using blanker::test::TScanRecipe;

namespace {

constexpr double kTolMm = 0.3;

// A line moved on the printed blank: by whole millimetres across, by any
// amount down.
struct TShift {
    const char *Line;
    int DX;
    double DY;
};

struct TFitCase {
    const char *Name;
    bool ThreeParts;
    TScanRecipe Recipe;
    const char *Format; // how the scan is written: png, jpg, tif, pdf
    std::vector<TShift> Shifts;
};

void PrintTo(const TFitCase &c, std::ostream *os)
{
    *os << c.Name;
}

using TPlaces = QHash<TImgLine *, QPair<int, double>>;

class ScanFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLocaleFormat::setCurrent(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
        state = std::make_unique<TAppState>(test::FoldersIn(dir));
        shared = std::make_unique<TSharedData>(*state);
        state->Lines->CreateLayoutLines();
    }
    void TearDown() override { TLocaleFormat::setCurrent(QLocale::system()); }

    void Open(bool three)
    {
        QString error;
        ASSERT_TRUE(state->Layout->OpenLayoutFile(
            state->Folders.ExeDir + (three ? QStringLiteral("default.mkt") : QStringLiteral("default2p.mkt")), true,
            &error))
            << error.toStdString();
        QCoreApplication::processEvents();
        ASSERT_EQ(state->b3PartsMode, three);
    }

    // A graduate with every field the title and back spreads print.
    void Fill()
    {
        shared->SetText(QStringLiteral("edGolova"), QStringLiteral("О.М. Петренко"));
        shared->SetText(QStringLiteral("edDirector"), QStringLiteral("В.В. Коваленко"));
        shared->SetText(QStringLiteral("mmQualification"), QStringLiteral("Бакалавр з комп'ютерних наук"));
        shared->SetDate(QStringLiteral("dtpVoteDate"), QDate(2017, 5, 31));
        shared->SetDate(QStringLiteral("dtpDate"), QDate(2018, 7, 2));
        TPupil g;
        g.FIO = QStringLiteral("Шевченко Тарас Григорович");
        g.Seria = QStringLiteral("ВК");
        g.Number = QStringLiteral("12345678");
        g.RegNum = QStringLiteral("777");
        g.Birthday = SerialFromDate(QDate(1998, 5, 5));
        g.PrevDoc = QStringLiteral("Атестат про повну загальну середню освіту");
        g.DiplomWork = QStringLiteral("Система обліку");
        g.DPA = {QStringLiteral("5"), QStringLiteral("4")};
        state->DpaNames = {QStringLiteral("Державний іспит*з фаху"), QStringLiteral("Захист роботи")};
        QStringList names;
        for (int i = 0; i < 30; ++i) {
            names << QStringLiteral("Дисципліна номер %1=90~3").arg(i + 1);
            g.Marks << QString::number(3 + i % 3);
        }
        state->SubjectNames = TStringList(names);
        state->Pupils = {g};
        state->PupilIndex = 0;
    }

    TImgLine *Line(const char *name) { return state->Lines->Find(QString::fromLatin1(name)); }

    // Every line of the spread at its place: X, Y.
    TPlaces Places(TPart part)
    {
        BlankRules(*state, *shared, part); // the vertical lines hung as the blank hangs them
        TPlaces out;
        for (TImgLine *l : state->Lines->ListOf(part))
            out.insert(l, {l->X(), l->Y()});
        return out;
    }

    // The scan of the blank printed with `shifts`, written as `format`; the
    // layout is left as it was. `truth` gets where the lines should come.
    QString PrintedScan(const TScanRecipe &recipe, const std::vector<TShift> &shifts, const QString &format,
                        TPlaces *truth, int quality = 75)
    {
        const TPart part = recipe.Part;
        BlankRules(*state, *shared, part); // the lines the spread shows
        QList<TLineMove> moves;
        for (const TShift &s : shifts) {
            TImgLine *l = Line(s.Line);
            EXPECT_NE(l, nullptr) << s.Line;
            if (!l)
                continue;
            EXPECT_TRUE(state->Lines->ListOf(part).contains(l)) << s.Line << " is not on the spread";
            moves.append(TLineMove{l, l->StoredX(), l->StoredY(), l->StoredX() + s.DX, l->StoredY() + s.DY});
        }
        ApplyLineMoves(*state->Lines, moves);
        if (truth)
            *truth = Places(part);
        const QImage scan = test::MakeScan(*state, *shared, recipe);
        ApplyLineMoves(*state->Lines, moves, true);
        const QString file = dir.filePath(QStringLiteral("scan.") + format);
        EXPECT_TRUE(test::WriteScan(scan, file, format, quality));
        return file;
    }

    // The fit as the window and the command run it, from the file alone.
    TScanFit FitFile(const QString &file, TPart part, TScanImage *image = nullptr)
    {
        TScanImage read;
        QString error;
        EXPECT_TRUE(ReadScanImage(file, 0, &read, &error)) << error.toStdString();
        const TScanPlacement placement = PlaceBlank(*state, *shared, part, read);
        if (image)
            *image = read;
        return FitLinesToScan(*state, *shared, part, read, placement);
    }

    // Every line found is where the blank printed it: within 0.3 mm down,
    // to the millimetre across; a line not found stays where it was. With
    // `allFound` every line moved on the blank must be found, and a line that
    // takes a place from another must be right there too.
    void ExpectEveryLineRight(const TScanFit &fit, TPart part, const TPlaces &original, const TPlaces &truth,
                              bool allFound)
    {
        QSet<TImgLine *> moved;
        for (const TLineMove &m : fit.Moved)
            moved.insert(m.Line);
        ApplyLineMoves(*state->Lines, fit.Moved);
        const TPlaces now = Places(part);
        for (auto it = truth.begin(); it != truth.end(); ++it) {
            TImgLine *l = it.key();
            const std::string name = l->Name().toStdString();
            const bool shifted = it.value() != original.value(l);
            if (fit.NotFound.contains(l)) {
                // Left where it is; a linked line still follows the line it hangs on.
                if (allFound) {
                    EXPECT_FALSE(shifted) << name << " was moved on the blank and not found";
                }
                if (l->Kind() != TImgLine::kXLinked) {
                    EXPECT_EQ(now.value(l).first, original.value(l).first) << name;
                }
                if (l->Kind() == TImgLine::kFree || l->Kind() == TImgLine::kXLinked) {
                    EXPECT_EQ(now.value(l).second, original.value(l).second) << name;
                }
                continue;
            }
            // A line's own place; one it takes from another line when that
            // one must be found too.
            const bool ownX = l->Kind() != TImgLine::kXLinked;
            const bool ownY = l->Kind() == TImgLine::kFree || l->Kind() == TImgLine::kXLinked;
            if (ownX || allFound) {
                EXPECT_EQ(now.value(l).first, it.value().first) << name;
            }
            if (ownY || allFound) {
                EXPECT_NEAR(now.value(l).second, it.value().second, kTolMm) << name;
            }
            if (!shifted && (l->Kind() == TImgLine::kFree || l->Kind() == TImgLine::kXLinked)) {
                EXPECT_FALSE(moved.contains(l)) << name << " was not moved and must stay";
            }
        }
        ApplyLineMoves(*state->Lines, fit.Moved, true);
    }

    QTemporaryDir dir;
    std::unique_ptr<TAppState> state;
    std::unique_ptr<TSharedData> shared;
};

class ScanFitCases : public ScanFitTest, public ::testing::WithParamInterface<TFitCase> {};

// Every line of the spread must come to its rule, the moved ones and the
// others alike: within 0.3 mm down, to the millimetre across; a line not
// found stays where it was; the placement is found from the scan.
TEST_P(ScanFitCases, FitFindsWhereEveryLineWasPrinted)
{
    const TFitCase &c = GetParam();
    Open(c.ThreeParts);
    if (c.Recipe.Filled)
        Fill();
    const TPart part = c.Recipe.Part;
    const TPlaces original = Places(part);
    TPlaces truth;
    const QString file = PrintedScan(c.Recipe, c.Shifts, QString::fromLatin1(c.Format), &truth);
    ASSERT_EQ(Places(part), original);

    TScanImage image;
    const TScanFit fit = FitFile(file, part, &image);
    EXPECT_EQ(image.FileDpi, c.Recipe.Dpi);
    EXPECT_EQ(Places(part), original) << "the fit itself moves nothing";
    const TScanPlacement &p = fit.Placement;
    EXPECT_EQ(p.PlacedBy, c.Recipe.Lid == TLid::Dark ? TPlacedBy::PaperEdges : TPlacedBy::BlankRules);
    EXPECT_NEAR(p.AngleDeg, c.Recipe.AngleDeg, 0.03);
    const QPointF corner = SheetCornerMm(p, image.Dpi), expected = test::SheetCornerOnScan(c.Recipe);
    EXPECT_NEAR(corner.x(), expected.x(), kTolMm);
    EXPECT_NEAR(corner.y(), expected.y(), kTolMm);
    EXPECT_FALSE(fit.Doubtful()) << fit.Doubts.join(u'\n').toStdString();
    EXPECT_LE(fit.NotFound.size(), 1) << FitCountsText(fit).toStdString();

    ExpectEveryLineRight(fit, part, original, truth, true);
}

TScanRecipe Office(TPart part, double angle, TLid lid = TLid::None)
{
    TScanRecipe r;
    r.Part = part;
    r.AngleDeg = angle;
    r.Lid = lid;
    r.Blur = 1.0;
    r.Noise = 6;
    r.Filled = true;
    r.Stamp = true;
    r.Paper = 240;
    r.Ink = 90;
    r.PenMm = 0.2;
    return r;
}

TScanRecipe At(TScanRecipe r, double xMm, double yMm, double widthMm = 0, double heightMm = 0)
{
    r.SheetXMm = xMm;
    r.SheetYMm = yMm;
    r.ScanWidthMm = widthMm;
    r.ScanHeightMm = heightMm;
    return r;
}

// A worse scanner or a worn blank: lighter rules, more noise and blur.
TScanRecipe Worse(TScanRecipe r, int dpi)
{
    r.Dpi = dpi;
    r.Noise = 10;
    r.Blur = dpi > 300 ? 2.2 : 1.2;
    r.Paper = 232;
    r.Ink = 120;
    r.PenMm = 0.15;
    return r;
}

// Ten lines of the title moved by 1.2–4 mm, across too.
const std::vector<TShift> kTitleShifts = {
    {"SurnameLine", 0, 2.1}, {"LowerRightLine", 0, -1.2}, {"QWorkFirstLine", 2, 0.0}, {"GosFirstLine", 0, 3.0},
    {"GosVertLine", 3, 0.0}, {"VoteDayLine", -1, 2.2},    {"CityLine", -2, 1.6},      {"DayLine", 0, -1.4},
    {"InstTypeLine", 1, 2.6}, {"RegNumLine", 2, -4.0},
};
const std::vector<TShift> kTwoPartShifts = {
    {"SurnameLine", 0, 1.4}, {"InstTypeLine", 1, -2.0}, {"FullDateLine", -2, 1.5},
    {"GosVertLine", 3, 0.0}, {"CityLine", 1, 2.5},      {"QualLastLine", 0, -1.2},
};
// A row's first line and the vertical rules of the table, one by 4 mm.
const std::vector<TShift> kBackShifts = {
    {"LeftFirstLine", 0, 1.6}, {"CenterFirstLine", -1, 0.0}, {"Left1VertLine", 2, 0.0},
    {"Right2VertLine", -4, 0.0}, {"Center1VertLine", 1, 0.0},
};
const std::vector<TShift> kTwoPartBackShifts = {
    {"RightLastLine", 0, 1.2}, {"Left3VertLine", -2, 0.0}, {"Right5VertLine", 3, 0.0}, {"Left6VertLine", 1, 0.0},
};

INSTANTIATE_TEST_SUITE_P(
    OfficeScans, ScanFitCases,
    ::testing::Values(
        TFitCase{"title_sheet_size_turned", true, At(Office(pTitul, 0.4), 1.5, 2.0), "jpg", kTitleShifts},
        TFitCase{"title_white_lid", true, At(Office(pTitul, 0.7, TLid::White), 3.5, 6.0, 305, 220), "jpg",
                 kTitleShifts},
        TFitCase{"title_dark_lid", true, At(Office(pTitul, -0.9, TLid::Dark), 9, 8, 320, 230), "jpg", kTitleShifts},
        TFitCase{"title_worse_200dpi_png", true, At(Worse(Office(pTitul, 1.0), 200), 1, -1), "png", kTitleShifts},
        TFitCase{"title_600dpi_cut", true, At(Worse(Office(pTitul, -0.3), 600), -2, 0.5, 280, 209), "jpg",
                 kTitleShifts},
        TFitCase{"title_two_parts_tiff", false, At(Office(pTitul, -1.3, TLid::White), 0.5, -1.0, 300, 212), "tif",
                 kTwoPartShifts},
        TFitCase{"back_sheet_size_turned", true, At(Office(pBack, -0.5), -1, 1.5), "jpg", kBackShifts},
        TFitCase{"back_white_lid_pdf", true, At(Office(pBack, 0.3, TLid::White), 4, 3, 305, 220), "pdf",
                 kBackShifts},
        TFitCase{"back_a3_white_lid", true, At(Office(pBack, -2.7, TLid::White), 60, 40, 420, 297), "jpg",
                 kBackShifts},
        TFitCase{"back_two_parts_dark_lid", false, Office(pBack, -0.4, TLid::Dark), "jpg", kTwoPartBackShifts},
        TFitCase{"back_two_parts_white_lid", false, At(Worse(Office(pBack, 2.2, TLid::White), 300), 12, 15, 330, 240),
                 "jpg", kTwoPartBackShifts}),
    [](const ::testing::TestParamInfo<TFitCase> &info) { return std::string(info.param.Name); });

// Scans worse than an office should make (faint thin rules at 200 dpi, much
// noise; a JPEG saved at 30 %): lines may go unfound, none goes wrong.
TEST_F(ScanFitTest, PoorScanPutsNoLineInAWrongPlace)
{
    struct TCase {
        const char *What;
        TScanRecipe Recipe;
        const char *Format;
        int Quality;
    };
    TScanRecipe faint = At(Office(pTitul, 1.0), 1, -1);
    faint.Dpi = 200;
    faint.Noise = 12;
    faint.Blur = 1.3;
    faint.Paper = 232;
    faint.Ink = 140;
    faint.PenMm = 0.12;
    TScanRecipe blocky = At(Office(pBack, -0.6, TLid::White), 2, 3, 305, 220);
    blocky.Noise = 10;
    const std::vector<TCase> cases = {
        {"faint thin rules at 200 dpi", faint, "png", 100},
        {"a JPEG at 30 %", blocky, "jpg", 30},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        Open(true);
        Fill();
        const TPart part = c.Recipe.Part;
        const TPlaces original = Places(part);
        TPlaces truth;
        const QString file = PrintedScan(c.Recipe, part == pTitul ? kTitleShifts : kBackShifts,
                                         QString::fromLatin1(c.Format), &truth, c.Quality);
        const TScanFit fit = FitFile(file, part);
        ExpectEveryLineRight(fit, part, original, truth, false);
    }
}

// Scans the fit must not be trusted on: of the other spread, of the other
// layout's blank, of nothing. The fit says so, whatever it found.
TEST_F(ScanFitTest, ScansOfSomethingElseMakeTheFitDoubtful)
{
    struct TCase {
        const char *What;
        bool PrintedThree;
        TPart Printed;
        bool FittedThree;
        TPart Fitted;
        bool Empty;
    };
    const std::vector<TCase> cases = {
        {"the title fitted as the back", true, pTitul, true, pBack, false},
        {"the back fitted as the title", true, pBack, true, pTitul, false},
        {"the two-part back fitted as the three-part title", false, pBack, true, pTitul, false},
        {"an empty page", true, pTitul, true, pTitul, true},
    };
    for (const TCase &c : cases) {
        Open(c.PrintedThree);
        TScanRecipe recipe = At(Office(c.Printed, 0.6, TLid::White), 3, 4, 305, 220);
        if (c.Empty) {
            recipe.Ink = recipe.Paper;
            recipe.Filled = recipe.Stamp = false;
        }
        const QString file = PrintedScan(recipe, {}, QStringLiteral("jpg"), nullptr);
        Open(c.FittedThree);
        const TScanFit fit = FitFile(file, c.Fitted);
        EXPECT_TRUE(fit.Doubtful()) << c.What << ": " << FitCountsText(fit).toStdString();
        if (c.Empty) {
            EXPECT_EQ(fit.Found(), 0) << c.What;
            EXPECT_EQ(fit.Placement.PlacedBy, TPlacedBy::ScanCorner) << c.What;
        }
    }
}

// The back's rows all hang on a few lines; when those moved, each its own
// way, the rules alone on a white lid can hardly tell the sheet a little off
// from all the lines a little more off. The fit is then right or says it is
// doubtful, never silently a fraction off; on a dark lid the paper's edges
// tell, and the fit is sure and right.
TEST_F(ScanFitTest, BackWithItsRowsMovedIsRightOrDoubtful)
{
    struct TCase {
        const char *What;
        std::vector<TShift> Shifts;
    };
    const std::vector<TCase> cases = {
        {"the first and the last rows moved apart",
         {{"LeftFirstLine", 0, 1.6}, {"CenterFirstLine", -1, 0.0}, {"RightLastLine", 0, -1.2},
          {"Left1VertLine", 2, 0.0}, {"Right2VertLine", -4, 0.0}}},
        {"every row moved",
         {{"LeftFirstLine", 0, 1.6}, {"CenterFirstLine", -1, 0.8}, {"RightLastLine", 0, -1.2},
          {"Left1VertLine", 2, 0.0}}},
    };
    int offAndMoved = 0;
    for (const TCase &c : cases)
        for (const TLid lid : {TLid::White, TLid::Dark}) {
            const bool white = lid == TLid::White;
            SCOPED_TRACE(std::string(c.What) + (white ? ", white lid" : ", dark lid"));
            Open(true);
            Fill();
            const TPlaces original = Places(pBack);
            TPlaces truth;
            // Hairline rules, as a real blank's often are.
            TScanRecipe recipe = At(Office(pBack, 0.4, lid), 4, 3, 320, 230);
            recipe.PenMm = 0.1;
            recipe.Ink = 60;
            const QString file = PrintedScan(recipe, c.Shifts, QStringLiteral("jpg"), &truth);
            TScanImage image;
            const TScanFit fit = FitFile(file, pBack, &image);
            EXPECT_TRUE(white || !fit.Doubtful()) << fit.Doubts.join(u'\n').toStdString();
            if (!fit.Doubtful())
                ExpectEveryLineRight(fit, pBack, original, truth, true);
            if (!white)
                continue;
            // The sheet taken half a millimetre lower by its rules: no row is
            // where it was, so a line moved down on that is told doubtful.
            TScanPlacement lower = fit.Placement;
            lower.CornerY += 0.5 * image.Dpi / 25.4;
            lower.Doubtful = false;
            const TScanFit off = FitLinesToScan(*state, *shared, pBack, image, lower);
            QStringList movedDown;
            for (const TLineMove &m : off.Moved)
                if (m.NewY != m.OldY)
                    movedDown << LineMoveText(m);
            if (!movedDown.isEmpty()) {
                ++offAndMoved;
                EXPECT_EQ(off.Doubts.filter(QStringLiteral("не лишилася на місці по Y")).size(), 1)
                    << movedDown.join(u'\n').toStdString();
            }
        }
    EXPECT_GT(offAndMoved, 0) << "the sheet half a millimetre off must move some line";
}

TEST_F(ScanFitTest, DarkLidCornerIsTheSheetsCorner)
{
    Open(true);
    for (const double angle : {0.0, 1.0, -2.5}) {
        TScanRecipe r = Office(pTitul, angle, TLid::Dark);
        const QImage scan = test::MakeScan(*state, *shared, r);
        const TScanPlacement p = FindScanPlacement(scan, 300, {});
        ASSERT_EQ(p.PlacedBy, TPlacedBy::PaperEdges) << angle;
        EXPECT_FALSE(p.Doubtful);
        const QPointF corner = SheetCornerMm(p, 300), expected = test::SheetCornerOnScan(r);
        EXPECT_NEAR(corner.x(), expected.x(), 0.2) << angle;
        EXPECT_NEAR(corner.y(), expected.y(), 0.2) << angle;
        EXPECT_NEAR(p.AngleDeg, angle, 0.03) << angle;
    }
}

// A page without rules: nothing is taken for a line, nothing moves.
TEST_F(ScanFitTest, EmptyPageFindsNoLine)
{
    Open(true);
    QImage page(int(297 * 300 / 25.4), int(209 * 300 / 25.4), QImage::Format_Grayscale8);
    page.fill(250);
    const TScanFit fit = FitLinesToSheet(*state, *shared, pTitul, page, 300);
    EXPECT_TRUE(fit.Moved.isEmpty());
    EXPECT_EQ(fit.Found(), 0);
    EXPECT_EQ(fit.NotFound.size(), state->Lines->TitulLines.size());
}

// The straightened sheet of a clean scan of the blank, and a way to draw on it.
class ScanFitSheet : public ScanFitTest {
protected:
    QImage Sheet(TPart part)
    {
        Open(true);
        TScanRecipe r;
        r.Part = part;
        r.Noise = 6;
        r.Blur = 1;
        const QImage scan = test::MakeScan(*state, *shared, r);
        return StraightenedSheet(scan, 300, FindScanPlacement(scan, 300, BlankRules(*state, *shared, part)), 300);
    }
    static constexpr double k = 300 / 25.4;
    // A rule from x1 to x2 at y (millimetres), in `grey`.
    static void Rule(QImage &sheet, double x1, double x2, double y, int grey)
    {
        QPainter painter(&sheet);
        painter.fillRect(QRectF(x1 * k, y * k - 1.5, (x2 - x1) * k, 3), QColor(grey, grey, grey));
    }
};

// Lines the printing house left off its blank are not taken for their
// neighbours' rules: they stay and are named.
TEST_F(ScanFitSheet, LineWithoutRuleStaysAndIsNamed)
{
    QImage sheet = Sheet(pBack);
    TVertImgLine *v1 = state->Lines->RightVertLines[1];
    TVertImgLine *v2 = state->Lines->RightVertLines[2];
    ASSERT_TRUE(state->Lines->BackLines.contains(v1));
    {
        QPainter painter(&sheet);
        for (const TVertImgLine *v : {v1, v2})
            painter.fillRect(QRectF((v->X() - 0.7) * k, (v->Y() - 0.5) * k, 1.4 * k, (v->YBottom() - v->Y() + 1) * k),
                             QColor(250, 250, 250));
    }
    const TScanFit fit = FitLinesToSheet(*state, *shared, pBack, sheet, 300);
    EXPECT_TRUE(fit.NotFound.contains(v1));
    EXPECT_TRUE(fit.NotFound.contains(v2));
    EXPECT_EQ(fit.NotFound.size(), 2);
    for (const TLineMove &m : fit.Moved)
        ADD_FAILURE() << LineMoveText(m).toStdString();
}

// A line moves only where one place stands out: its rule wiped and printed
// again once 2.5 mm lower, it follows; printed twice, 2.5 mm above and
// below, it stays and is named; a rule half hidden under a stamp is still its.
TEST_F(ScanFitSheet, LineMovesOnlyToOnePlaceThatStandsOut)
{
    TImgLine *city = Line("CityLine");
    const QImage clean = Sheet(pTitul);
    const double x1 = city->X(), x2 = city->X() + city->Length(), y = city->Y();
    auto wiped = [&] {
        QImage sheet = clean;
        QPainter(&sheet).fillRect(QRectF(x1 * k - 2, (y - 0.6) * k, (x2 - x1) * k + 4, 1.2 * k), QColor(250, 250, 250));
        return sheet;
    };
    auto moveOf = [&](const TScanFit &fit) -> const TLineMove * {
        for (const TLineMove &m : fit.Moved)
            if (m.Line == city)
                return &m;
        return nullptr;
    };

    QImage once = wiped();
    Rule(once, x1, x2, y + 2.5, 40);
    TScanFit fit = FitLinesToSheet(*state, *shared, pTitul, once, 300);
    const TLineMove *m = moveOf(fit);
    ASSERT_NE(m, nullptr) << FitCountsText(fit).toStdString();
    EXPECT_NEAR(m->NewY, y + 2.5, kTolMm);
    EXPECT_EQ(m->NewX, m->OldX);

    QImage twice = wiped();
    Rule(twice, x1, x2, y + 2.5, 40);
    Rule(twice, x1, x2, y - 2.5, 40);
    fit = FitLinesToSheet(*state, *shared, pTitul, twice, 300);
    EXPECT_EQ(moveOf(fit), nullptr);
    EXPECT_TRUE(fit.NotFound.contains(city));

    QImage stamped = clean;
    {
        QPainter painter(&stamped);
        painter.setPen(QPen(QColor(60, 60, 60), 0.5 * k));
        painter.drawEllipse(QPointF((x1 + 8) * k, (y - 1) * k), 10 * k, 10 * k);
    }
    fit = FitLinesToSheet(*state, *shared, pTitul, stamped, 300);
    EXPECT_TRUE(fit.InPlace.contains(city)) << FitCountsText(fit).toStdString();
    EXPECT_EQ(moveOf(fit), nullptr);
}

} // namespace
