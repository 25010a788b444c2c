/*
 * Tests the layout's line set: the fifty lines made by CreateLayoutLines, their split into title,
 * back and hidden lists, each line's kind, associate, length and caption, hiding and showing,
 * switching between three-part and two-part mode, linked lines following a moved one, printing a
 * list and centre rounding. Each test gets a fresh TAppState and a TLineSet built on it in SetUp,
 * so no test sees another's changes.
 */
#include "layout/line_set.h"
#include "render/page_painter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

// Gathers each line's Name in list order, so a whole list, order included, is checked with one
// comparison that prints both lists on failure.
QStringList Names(const TImgLineList &list)
{
    QStringList names;
    for (const TImgLine *line : list)
        names.append(line->Name());
    return names;
}

class LineSetTest : public ::testing::Test {
protected:
    void SetUp() override { lines.CreateLayoutLines(); }
    TAppState state;
    // Declared after state so that state is already built when the set takes it, since members are
    // initialised in declaration order.
    TLineSet lines{state};
};

} // namespace

TEST_F(LineSetTest, FiftyLinesInCreationOrderWithTheirLists)
{
    // Fifty is the sum of the three lists below: 26 title lines, 9 back lines and 15 hidden ones.
    ASSERT_EQ(lines.All().size(), 50);
    const QStringList titul = {
        "SeriaLine", "NumberLine", "SurnameLine", "LowerRightLine", "DiplomNameLine", "InstTypeLine",
        "LowerCenterLine", "QWorkFirstLine", "QWorkLastLine", "GosFirstLine", "GosLastLine", "GosVertLine",
        "AttestationInfoFirstLine", "AttestationInfoLastLine", "VoteDayLine", "VoteMonthLine", "VoteYearLine",
        "QualLastLine", "GolovaLine", "PostLine", "DirectorLine", "CityLine", "DayLine", "MonthLine", "YearLine",
        "RegNumLine"};
    EXPECT_EQ(Names(lines.TitulLines), titul);
    const QStringList back = {"LeftFirstLine",   "CenterFirstLine", "RightLastLine",
                              "Left1VertLine",   "Left2VertLine",   "Center1VertLine",
                              "Center2VertLine", "Right1VertLine",  "Right2VertLine"};
    EXPECT_EQ(Names(lines.BackLines), back);
    const QStringList hidden = {"FullDateLine",     "LongRegNumLine",   "RightFirstLine",   "Left3VertLine",
                                "Left4VertLine",    "Left5VertLine",    "Left6VertLine",    "Center3VertLine",
                                "Center4VertLine",  "Center5VertLine",  "Center6VertLine",  "Right3VertLine",
                                "Right4VertLine",   "Right5VertLine",   "Right6VertLine"};
    EXPECT_EQ(Names(lines.HiddenLines), hidden);
    // Each line's Part must agree with the list holding it: pTitul for title, pBack for back and
    // pNone for hidden.
    for (const TImgLine *line : lines.TitulLines)
        EXPECT_EQ(line->Part(), pTitul) << line->Name().toStdString();
    for (const TImgLine *line : lines.BackLines)
        EXPECT_EQ(line->Part(), pBack) << line->Name().toStdString();
    for (const TImgLine *line : lines.HiddenLines)
        EXPECT_EQ(line->Part(), pNone) << line->Name().toStdString();
}

TEST_F(LineSetTest, ClassesAssociatesLengthsAndCaptionsOfTheTable)
{
    struct Row {
        const char *name;
        TImgLine::TKind kind;
        const char *assoc; // associate, or top line of a vertical one
        int length;
        const char *caption;
    };
    // An empty associate means a free line; for a vertical line the associate is the line it hangs
    // from.
    const Row rows[] = {
        {"SeriaLine", TImgLine::kFree, "", 16, ""},
        {"NumberLine", TImgLine::kYLinked, "SeriaLine", 19, "№ "},
        {"SurnameLine", TImgLine::kFree, "", 80, "Прізвище "},
        {"DiplomNameLine", TImgLine::kXLinked, "SurnameLine", 80, ""},
        {"InstTypeLine", TImgLine::kFree, "", 80, "Тип закладу освіти "},
        {"LowerCenterLine", TImgLine::kXLinked, "InstTypeLine", 80, ""},
        {"GosVertLine", TImgLine::kVertical, "GosFirstLine", 8, ""},
        {"AttestationInfoFirstLine", TImgLine::kFree, "", 80, "Інформація про атестацію здобувача"},
        {"VoteYearLine", TImgLine::kYLinked, "VoteDayLine", 4, ""},
        {"DayLine", TImgLine::kFree, "", 6, ""},
        {"YearLine", TImgLine::kYLinked, "DayLine", 8, ""},
        {"LongRegNumLine", TImgLine::kYLinked, "FullDateLine", 45, ""},
        {"CenterFirstLine", TImgLine::kFree, "", 89, ""},
        {"RightFirstLine", TImgLine::kXLinked, "RightLastLine", 134, ""},
        {"Left4VertLine", TImgLine::kVertical, "LeftFirstLine", 8, ""},
        {"Right5VertLine", TImgLine::kVertical, "CenterFirstLine", 8, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TImgLine *line = lines.Find(QString::fromUtf8(r.name));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Kind(), r.kind);
        EXPECT_EQ(line->Length(), r.length);
        EXPECT_EQ(line->Text(), QString::fromUtf8(r.caption));
        TImgLine *assoc = nullptr;
        // The associate is read through the accessor of the line's kind, so a free line leaves it
        // null and compares equal to the empty name.
        if (r.kind == TImgLine::kXLinked)
            assoc = static_cast<TXLnkImgLine *>(line)->AssocIL();
        else if (r.kind == TImgLine::kYLinked)
            assoc = static_cast<TYLnkImgLine *>(line)->AssocIL();
        else if (r.kind == TImgLine::kVertical)
            assoc = static_cast<TVertImgLine *>(line)->AssocTopIL();
        EXPECT_EQ(assoc ? assoc->Name() : QString(), QString::fromUtf8(r.assoc));
    }
    // A vertical line also has a top flange in millimetres and a bottom line, e.g. GosVertLine
    // hangs from GosFirstLine down to GosLastLine.
    EXPECT_DOUBLE_EQ(lines.GosVertLine->TopFlange(), 10.0);
    EXPECT_EQ(lines.GosVertLine->AssocBottomIL(), lines.GosLastLine);
    EXPECT_DOUBLE_EQ(lines.LeftVertLines[1]->TopFlange(), 14.0);
    EXPECT_DOUBLE_EQ(lines.CenterVertLines[6]->TopFlange(), 7.5);
    EXPECT_EQ(lines.RightVertLines[6]->AssocBottomIL(), lines.RightLastLine);
    // The lookup ignores case, and an unknown name gives nullptr rather than failing.
    EXPECT_EQ(lines.Find(QStringLiteral("surnameline")), lines.SurnameLine);
    EXPECT_EQ(lines.Find(QStringLiteral("NoSuchLine")), nullptr);
}

TEST_F(LineSetTest, HidingTwiceLeavesOneEntryAndShowingAppendsAtTheEnd)
{
    // Hiding an already hidden line must not add it to HiddenLines a second time.
    lines.SetLinePage(lines.CityLine, false, pTitul);
    lines.SetLinePage(lines.CityLine, false, pTitul);
    EXPECT_EQ(lines.HiddenLines.count(lines.CityLine), 1);
    EXPECT_FALSE(lines.TitulLines.contains(lines.CityLine));
    EXPECT_EQ(lines.CityLine->Part(), pNone);

    // Showing puts the line at the end of TitulLines, not back at its old place in creation order.
    lines.SetLinePage(lines.CityLine, true, pTitul);
    EXPECT_FALSE(lines.HiddenLines.contains(lines.CityLine));
    EXPECT_EQ(lines.TitulLines.last(), lines.CityLine);
    EXPECT_EQ(lines.CityLine->Part(), pTitul);
    const qsizetype before = lines.TitulLines.size();
    lines.SetLinePage(lines.CityLine, true, pTitul); // already shown: only a rescale
    EXPECT_EQ(lines.TitulLines.size(), before);
}

TEST_F(LineSetTest, SwitchToTwoPartsLengthensEveryEightyMillimetreLine)
{
    // A fresh state starts in three-part mode, where fourteen lines are 80 mm long.
    ASSERT_TRUE(state.b3PartsMode);
    QStringList eighty;
    for (const TImgLine *line : lines.All())
        if (line->Length() == 80)
            eighty.append(line->Name());
    EXPECT_EQ(eighty.size(), 14);

    // SetPartsMode returns true only when the mode actually changes, and the default layout file
    // then becomes default2p.mkt in the program folder.
    EXPECT_TRUE(lines.SetPartsMode(false));
    EXPECT_FALSE(state.b3PartsMode);
    EXPECT_EQ(state.DefaultMaket(), state.Folders.ExeDir + QStringLiteral("default2p.mkt"));
    for (const TImgLine *line : lines.All()) {
        SCOPED_TRACE(line->Name().toStdString());
        // Every 80 mm line and RightFirstLine become 134 mm, and no other line does, so
        // CenterFirstLine keeps its 89.
        if (eighty.contains(line->Name()) || line == lines.RightFirstLine)
            EXPECT_EQ(line->Length(), 134);
        else
            EXPECT_NE(line->Length(), 134);
    }
    EXPECT_EQ(lines.CenterFirstLine->Length(), 89);
    // Lines of the two-part title spread.
    for (TImgLine *line : {lines.SeriaLine, static_cast<TImgLine *>(lines.NumberLine), lines.DayLine,
                           static_cast<TImgLine *>(lines.MonthLine), static_cast<TImgLine *>(lines.YearLine),
                           lines.RegNumLine, lines.CenterFirstLine})
        EXPECT_EQ(line->Part(), pNone) << line->Name().toStdString();
    EXPECT_EQ(lines.RightFirstLine->Part(), pBack);
    EXPECT_EQ(lines.FullDateLine->Part(), pTitul);
    EXPECT_EQ(lines.LongRegNumLine->Part(), pTitul);
    for (int n = 3; n <= 6; ++n)
        EXPECT_EQ(lines.RightVertLines[n]->AssocTopIL(), lines.RightFirstLine);

    // Switching back returns all the 134 mm lines, RightFirstLine too, to 80 and swaps the two top
    // lines of the back spread again.
    EXPECT_TRUE(lines.SetPartsMode(true));
    for (const TImgLine *line : lines.All())
        EXPECT_NE(line->Length(), 134) << line->Name().toStdString();
    EXPECT_EQ(lines.RightFirstLine->Length(), 80);
    EXPECT_EQ(lines.CenterFirstLine->Part(), pBack);
    EXPECT_EQ(lines.RightFirstLine->Part(), pNone);
    for (int n = 3; n <= 6; ++n)
        EXPECT_EQ(lines.RightVertLines[n]->AssocTopIL(), lines.CenterFirstLine);
}

TEST_F(LineSetTest, SwitchToTheCurrentModeDoesNothing)
{
    int switches = 0;
    QObject::connect(&lines, &TLineSet::PartsModeChanged, [&] { ++switches; });
    const QStringList titul = Names(lines.TitulLines);
    // Asking for the mode already in use returns false, emits no PartsModeChanged and leaves the
    // lists as they were.
    EXPECT_FALSE(lines.SetPartsMode(true));
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(Names(lines.TitulLines), titul);
    // RightFirstLine is still at 134 mm, its length as created, because no switch took place.
    EXPECT_EQ(lines.RightFirstLine->Length(), 134);
}

TEST_F(LineSetTest, LinkedLinesFollowAMovedLineAlsoWhenHidden)
{
    lines.LeftFirstLine->SetX(15);
    lines.LeftFirstLine->SetY(30);
    lines.RightLastLine->SetY(195);
    // Only BackLines is passed, yet the hidden lines hanging on RightLastLine are updated as well.
    lines.UpdateLinkedLines(lines.RightLastLine, lines.BackLines);
    // Hidden five-column lines hanging on RightLastLine are re-positioned too.
    TVertImgLine *hidden = lines.LeftVertLines[4];
    ASSERT_EQ(hidden->Part(), pNone);
    // The height runs from the line's own Y down to RightLastLine at 195 mm, in page pixels
    // rounded half to even.
    EXPECT_EQ(hidden->Height(),
              RoundHalfEven((195.0 - hidden->Y()) * double(lines.Scale().ScaleY)));
    // The hidden X-linked RightFirstLine takes RightLastLine's X.
    lines.RightLastLine->SetX(205);
    lines.UpdateLinkedLines(lines.RightLastLine, lines.BackLines);
    EXPECT_EQ(lines.RightFirstLine->StoredX(), 205);
}

TEST_F(LineSetTest, PrintLinesDrawsEveryLineOfTheList)
{
    for (TImgLine *line : lines.BackLines)
        line->SetX(20);
    lines.LeftFirstLine->SetY(30);
    lines.CenterFirstLine->SetY(30);
    lines.RightLastLine->SetY(190);
    // A 297 by 209 mm page at two pixels per millimetre, so a point at (x, y) mm is checked at
    // pixel (2x, 2y).
    QImage image(297 * 2, 209 * 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        TDrawState twoPerMm;
        twoPerMm.ScaleFromSize(1, 2);
        TPagePainter pp(p, twoPerMm);
        lines.PrintLines(lines.BackLines, pp);
    }
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // The point 60 mm from the left lies on LeftFirstLine, which starts at 20 mm at a height of 30
    // mm.
    EXPECT_TRUE(dark(2 * 60, 2 * 30));  // LeftFirstLine
    EXPECT_TRUE(dark(2 * 60, 2 * 190)); // RightLastLine
    EXPECT_TRUE(dark(2 * 20, 2 * 100)); // the vertical lines at X 20
    // Nothing is drawn at 200 mm across and 100 mm down, so the checks above do not pass merely
    // because the whole page is dark.
    EXPECT_FALSE(dark(2 * 200, 2 * 100));
}

TEST_F(LineSetTest, CentresOfSurnameAndQualificationWorkRoundHalvesToEven)
{
    lines.SurnameLine->SetX(200);
    lines.SurnameLine->SetLength(45);
    lines.QWorkFirstLine->SetX(10);
    lines.QWorkFirstLine->SetLength(81);
    // UpdateCenters places each centre at X plus half the length, 200 + 22.5 and 10 + 40.5, with a
    // half going to the even neighbour, not upward.
    lines.UpdateCenters();
    EXPECT_EQ(state.Draw.SurnameCenterX, 222); // 22.5 rounds to 22
    EXPECT_EQ(state.Draw.QWorkCenterX, 50);    // 40.5 rounds to 40
}
