#include "scan/blank_scan.h"
#include "scan/scan_fit.h"

#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/locale_format.h"
#include "text/text_utils.h"

#include "synthetic_scan.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace blanker;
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
    QHash<TImgLine *, QPair<int, double>> Places(TPart part)
    {
        BlankRules(*state, *shared, part); // the vertical lines hung as the blank hangs them
        QHash<TImgLine *, QPair<int, double>> out;
        for (TImgLine *l : state->Lines->ListOf(part))
            out.insert(l, {l->X(), l->Y()});
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<TAppState> state;
    std::unique_ptr<TSharedData> shared;
};

class ScanFitCases : public ScanFitTest, public ::testing::WithParamInterface<TFitCase> {};

// The blank is printed with some lines moved; the scan of it is read and
// placed, and the unmoved layout fitted to it: every line of the spread must
// come to its rule, the moved ones and the others alike.
TEST_P(ScanFitCases, FitRecoversEveryLine)
{
    const TFitCase &c = GetParam();
    Open(c.ThreeParts);
    if (c.Recipe.Filled)
        Fill();
    const TPart part = c.Recipe.Part;
    BlankRules(*state, *shared, part); // the lines the spread shows
    const auto original = Places(part);

    QList<TLineMove> shifts;
    for (const TShift &s : c.Shifts) {
        TImgLine *l = Line(s.Line);
        ASSERT_NE(l, nullptr) << s.Line;
        ASSERT_TRUE(state->Lines->ListOf(part).contains(l)) << s.Line << " is not on the spread";
        shifts.append(TLineMove{l, l->StoredX(), l->StoredY(), l->StoredX() + s.DX, l->StoredY() + s.DY});
    }
    ApplyLineMoves(*state->Lines, shifts);
    const auto truth = Places(part);
    const QImage scan = test::MakeScan(*state, *shared, c.Recipe);
    ApplyLineMoves(*state->Lines, shifts, true);
    ASSERT_EQ(Places(part), original);

    const QString file = dir.filePath(QStringLiteral("scan.") + QString::fromLatin1(c.Format));
    ASSERT_TRUE(test::WriteScan(scan, file, QString::fromLatin1(c.Format), 75));
    TScanImage image;
    QString error;
    ASSERT_TRUE(LoadScanImage(file, &image, &error)) << error.toStdString();
    ASSERT_DOUBLE_EQ(image.Dpi, c.Recipe.Dpi);
    const TScanPlacement placement = FindScanPlacement(image.Gray, image.Dpi);
    EXPECT_EQ(placement.EdgesFound, c.Recipe.DarkCanvas);
    EXPECT_NEAR(placement.AngleDeg, c.Recipe.AngleDeg, 0.05);
    const QImage sheet = StraightenedSheet(image.Gray, image.Dpi, placement, image.Dpi);
    const TScanFit fit = FitLinesToSheet(*state, *shared, part, sheet, image.Dpi);
    EXPECT_EQ(Places(part), original) << "the fit itself moves nothing";
    EXPECT_TRUE(fit.NotFound.isEmpty()) << "not found: " << FitLineName(fit.NotFound.value(0)).toStdString();

    QSet<TImgLine *> moved;
    for (const TLineMove &m : fit.Moved)
        moved.insert(m.Line);
    ApplyLineMoves(*state->Lines, fit.Moved);
    BlankRules(*state, *shared, part); // the vertical lines hung as the blank hangs them
    for (auto it = truth.begin(); it != truth.end(); ++it) {
        TImgLine *l = it.key();
        const std::string name = l->Name().toStdString();
        EXPECT_EQ(l->X(), it.value().first) << name;
        EXPECT_NEAR(l->Y(), it.value().second, kTolMm) << name;
        if (truth.value(l) == original.value(l) && l->Kind() != TImgLine::kYLinked
            && l->Kind() != TImgLine::kVertical) {
            EXPECT_FALSE(moved.contains(l)) << name << " was not moved and must stay";
        }
    }
}

const TScanRecipe kClean{pTitul, 300, 0, false, 0, 0, false, 2, false};

TScanRecipe Worn(TPart part, double angle, bool dark, int dpi = 300, bool filled = false)
{
    return TScanRecipe{part, dpi, angle, dark, 1.0, 12, filled, 2, false};
}

// A filled form with a round stamp across the rules.
TScanRecipe Stamped(TPart part, double angle)
{
    TScanRecipe r = Worn(part, angle, false, 300, true);
    r.Stamp = true;
    return r;
}

const std::vector<TShift> kTitleShifts = {
    {"SurnameLine", 0, 1.4},    {"LowerRightLine", 0, -0.8}, {"QWorkFirstLine", 2, 0.0},
    {"GosFirstLine", 0, 3.0},   {"GosVertLine", 3, 0.0},     {"VoteDayLine", -1, 2.2},
    {"CityLine", -2, 0.6},      {"DayLine", 0, -1.2},        {"InstTypeLine", 1, 2.6},
};
const std::vector<TShift> kTwoPartShifts = {
    {"SurnameLine", 0, 1.4},  {"LowerRightLine", 0, -0.8}, {"QWorkFirstLine", 2, 0.0}, {"GosFirstLine", 0, 3.0},
    {"GosVertLine", 3, 0.0},  {"VoteDayLine", -1, 2.2},    {"InstTypeLine", 1, 2.6},   {"FullDateLine", 0, 1.0},
};
const std::vector<TShift> kBackShifts = {
    {"LeftFirstLine", 0, 1.6},  {"RightLastLine", 0, -1.0},  {"CenterFirstLine", -1, 0.0},
    {"Left1VertLine", 2, 0.0},  {"Right2VertLine", -3, 0.0},
};

INSTANTIATE_TEST_SUITE_P(
    Scans, ScanFitCases,
    ::testing::Values(TFitCase{"title_clean_png", true, kClean, "png", kTitleShifts},
                      TFitCase{"title_worn_jpeg_turned_1deg", true, Worn(pTitul, 1.0, false), "jpg", kTitleShifts},
                      TFitCase{"title_dark_canvas", true, Worn(pTitul, -0.7, true), "jpg", kTitleShifts},
                      TFitCase{"title_filled", true, Worn(pTitul, 0.5, false, 300, true), "jpg", kTitleShifts},
                      TFitCase{"title_filled_stamped", true, Stamped(pTitul, -0.3), "jpg", kTitleShifts},
                      TFitCase{"back_filled_stamped", true, Stamped(pBack, 0.3), "jpg", kBackShifts},
                      TFitCase{"title_200dpi", true, Worn(pTitul, -0.6, false, 200), "jpg", kTitleShifts},
                      TFitCase{"title_two_parts_tiff", false, Worn(pTitul, 0.8, false), "tif", kTwoPartShifts},
                      TFitCase{"back_worn_jpeg", true, Worn(pBack, 0.8, false), "jpg", kBackShifts},
                      TFitCase{"back_dark_canvas_pdf", true, Worn(pBack, -1.0, true), "pdf", kBackShifts},
                      TFitCase{"back_filled", true, Worn(pBack, -0.4, false, 300, true), "jpg", kBackShifts}),
    [](const ::testing::TestParamInfo<TFitCase> &info) { return std::string(info.param.Name); });

TEST_F(ScanFitTest, DarkCanvasCornerIsTheSheetsCorner)
{
    Open(true);
    for (const double angle : {0.0, 1.0, -2.5}) {
        TScanRecipe r = Worn(pTitul, angle, true);
        const QImage scan = test::MakeScan(*state, *shared, r);
        const TScanPlacement p = FindScanPlacement(scan, 300);
        ASSERT_TRUE(p.EdgesFound) << angle;
        // The sheet was turned about its centre, then put at the margins.
        const double k = 300 / 25.4, a = angle * M_PI / 180;
        const double cx = 297 * k / 2, cy = 209 * k / 2;
        const double x = test::kCanvasMarginXMm * k + cx + (-cx * std::cos(a) + cy * std::sin(a));
        const double y = test::kCanvasMarginYMm * k + cy + (-cx * std::sin(a) - cy * std::cos(a));
        EXPECT_NEAR(p.CornerX / k, x / k, 0.2) << angle;
        EXPECT_NEAR(p.CornerY / k, y / k, 0.2) << angle;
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
    EXPECT_TRUE(fit.Found.isEmpty());
    EXPECT_EQ(fit.NotFound.size(), state->Lines->TitulLines.size());
}

// Lines the printing house left off its blank are not taken for their
// neighbours' rules: they stay and are named.
TEST_F(ScanFitTest, LineWithoutRuleStaysAndIsNamed)
{
    Open(true);
    const QImage scan = test::MakeScan(*state, *shared, Worn(pBack, 0, false));
    QImage sheet = StraightenedSheet(scan, 300, FindScanPlacement(scan, 300), 300);
    // The right column's vertical lines wiped off the blank.
    TVertImgLine *v1 = state->Lines->RightVertLines[1];
    TVertImgLine *v2 = state->Lines->RightVertLines[2];
    ASSERT_TRUE(state->Lines->BackLines.contains(v1));
    const double k = 300 / 25.4;
    for (const TVertImgLine *v : {v1, v2}) {
        const int x = int(std::lround(v->X() * k));
        for (int y = int(v->Y() * k) - 5; y < int(v->YBottom() * k) + 5; ++y)
            for (int dx = -8; dx <= 8; ++dx)
                sheet.scanLine(y)[x + dx] = 250;
    }
    const TScanFit fit = FitLinesToSheet(*state, *shared, pBack, sheet, 300);
    EXPECT_TRUE(fit.NotFound.contains(v1));
    EXPECT_TRUE(fit.NotFound.contains(v2));
    EXPECT_EQ(fit.NotFound.size(), 2);
    for (const TLineMove &m : fit.Moved)
        ADD_FAILURE() << LineMoveText(m).toStdString();
}

TEST_F(ScanFitTest, UnreadableScansAreRefusedInUkrainian)
{
    struct TBad {
        const char *Name;
        QByteArray Bytes;
        const char *Says;
    };
    const std::vector<TBad> bad = {
        {"text.png", "це не зображення", "не зображення"},
        {"broken.pdf", "%PDF-1.4\n1 0 obj broken", "PDF"},
        {"empty.jpg", "", "не зображення"},
    };
    for (const TBad &b : bad) {
        const QString path = dir.filePath(QString::fromLatin1(b.Name));
        test::WriteAll(path, b.Bytes);
        TScanImage image;
        QString error;
        EXPECT_FALSE(LoadScanImage(path, &image, &error)) << b.Name;
        EXPECT_TRUE(error.contains(QString::fromLatin1(b.Name))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(b.Says))) << error.toStdString();
    }
    TScanImage image;
    QString error;
    EXPECT_FALSE(LoadScanImage(dir.filePath(QStringLiteral("missing.png")), &image, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("файлу немає"))) << error.toStdString();
}

TEST_F(ScanFitTest, ResolutionComesFromTheFileOrIsUnknown)
{
    QImage image(200, 100, QImage::Format_Grayscale8);
    image.fill(255);
    for (const auto &[dpi, expected] : std::vector<std::pair<double, double>>{{300, 300}, {200, 200}, {96, 0}, {72, 0}}) {
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        const QString path = dir.filePath(QStringLiteral("r%1.png").arg(dpi));
        ASSERT_TRUE(image.save(path));
        TScanImage read;
        QString error;
        ASSERT_TRUE(LoadScanImage(path, &read, &error));
        EXPECT_EQ(read.Dpi, expected) << dpi;
    }
}

} // namespace
