/*
 * Checks the spread renderer and the PDF export end to end. The fixture builds a TAppState over
 * the default layouts of the build folder, with user data and temp folders inside a temporary
 * directory, a TSharedData built from it, shared texts and dates, and one graduate with five
 * subjects. Tests either write a PDF through WriteSupplementPdf and read its words back with
 * pdfwords, or paint with TSpreadRenderer onto a QImage and sample pixels. Positions are compared
 * in millimetres against the layout lines reached through L() and the structure reached through
 * S(). Every test starts on the three-part layout, and tests that need the two-part one call
 * Open(false) before changing options.
 */
#include "render/spread_renderer.h"

#include "import/grade_sheet_import.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "layout/structure.h"
#include "marks/mark_text.h"
#include "render/pdf_export.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/locale_format.h"
#include "text/text_utils.h"

#include "pdf_words.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace blanker;
using pdfwords::TWord;

namespace {

// Tolerance, in millimetres, for most position checks; Miss, CheckAll and the date checks compare
// against it.
constexpr double kTol = 0.3; // millimetres

// The distance of the nearest word `text` on `page` from where it should be:
// its left edge (or its centre, when `centred`) at x, its bottom at y.
double Miss(const std::vector<TWord> &words, int page, const QString &text, double x, double y, bool centred = false)
{
    // Stays at 1e9 when no word matches, so a missing word fails any check against kTol instead of
    // passing.
    double best = 1e9;
    for (const TWord &w : pdfwords::Find(words, page, text)) {
        const double wx = centred ? (w.Left + w.Right) / 2 : w.Left;
        // Takes the larger of the horizontal and vertical offsets and keeps the smallest over all
        // matches; e.g. a word at left 20.1, bottom 50.4 checked against 20, 50 misses by 0.4 and
        // fails kTol.
        best = std::min(best, std::max(std::abs(wx - x), std::abs(w.Bottom - y)));
    }
    return best;
}

class SpreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Ukrainian locale makes month names such as "травня" and decimal commas such as "1,5"
        // come out as the expectations spell them; TearDown puts the system locale back.
        TLocaleFormat::setCurrent(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
        TFolders f;
        // BLANKER_BIN_DIR is a build-time define; user data and the temp folder go inside the
        // per-test temporary directory, which goes away with the fixture.
        f.ExeDir = QStringLiteral(BLANKER_BIN_DIR "/"); // the default layouts
        f.UserDataDir = dir.path() + u'/';
        f.TempDir = dir.path() + QStringLiteral("/tmp/");
        // Only the top temporary folder exists, so the tmp subfolder is made before the state is
        // given its path.
        QDir().mkpath(f.TempDir);
        // The shared data is built from the state; members are destroyed in reverse order of
        // declaration, so shared goes before state, and both go before dir.
        state = std::make_unique<TAppState>(f);
        shared = std::make_unique<TSharedData>(*state);
        // The layout lines are created before the first layout file is opened.
        state->Lines->CreateLayoutLines();
        // Every test starts on the three-part layout, with a check of its parts mode.
        Open(true);

        shared->SetText(QStringLiteral("edGolova"), QStringLiteral("О.М. Петренко"));
        shared->SetText(QStringLiteral("edDirector"), QStringLiteral("В.В. Коваленко"));
        shared->SetText(QStringLiteral("edStudyForm"), QStringLiteral("Денна"));
        shared->SetText(QStringLiteral("mmQualification"), QStringLiteral("Бакалавр"));
        shared->SetDate(QStringLiteral("dtpVoteDate"), QDate(2017, 5, 31));
        shared->SetDate(QStringLiteral("dtpDate"), QDate(2018, 7, 2));
        shared->SetDate(QStringLiteral("dtpEntryDate"), QDate(2014, 9, 1));
        shared->SetDate(QStringLiteral("dtpExitDate"), QDate(2018, 6, 30));

        // The i-th entry of Marks belongs to the i-th of SubjectNames: the empty mark drops
        // "Порожня" from the table, and "." keeps "Практика" but prints no mark. Names take the
        // form "name=hours~credits", with "*" as a forced row break. So the hour total is
        // 90+45+0+60 = 195 and the credit total 3+1,5+2+2 = 8,5, leaving out the dropped subject.
        TPupil g;
        g.FIO = QStringLiteral("Шевченко Тарас Григорович");
        g.Seria = QStringLiteral("ВК");
        g.Number = QStringLiteral("12345678");
        g.RegNum = QStringLiteral("777");
        g.Birthday = SerialFromDate(QDate(1998, 5, 5));
        g.PrevDoc = QStringLiteral("Атестат");
        g.DiplomWork = QStringLiteral("Робота");
        g.DPA = {QStringLiteral("5"), QStringLiteral("4")};
        g.Marks = {QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3"), QString(), QStringLiteral(".")};
        // The "*" puts "Державний іспит" and "з фаху" on two rows; the DPA marks go with these
        // exams by index.
        state->DpaNames = {QStringLiteral("Державний іспит*з фаху"), QStringLiteral("Захист роботи")};
        state->SubjectNames = TStringList({QStringLiteral("Філософія=90~3"), QStringLiteral("Курсова робота*з фаху=45~1,5"),
                                           QStringLiteral("Фізкультура=0~2"), QStringLiteral("Порожня=30~1"),
                                           QStringLiteral("Практика=60~2")});
        state->Pupils = {g};
        // Selects the only graduate; tests that remove every graduate set this to -1.
        state->PupilIndex = 0;
    }
    void TearDown() override { TLocaleFormat::setCurrent(QLocale::system()); }

    // Loads default.mkt (three parts) or default2p.mkt (two parts) from ExeDir, then checks that
    // the structure's parts mode follows the file.
    void Open(bool three)
    {
        QString error;
        ASSERT_TRUE(state->Layout->OpenLayoutFile(
            state->Folders.ExeDir + (three ? QStringLiteral("default.mkt") : QStringLiteral("default2p.mkt")), true,
            &error))
            << error.toStdString();
        QCoreApplication::processEvents(); // the parts mode of the structure
        ASSERT_EQ(state->b3PartsMode, three);
    }

    // Writes graduate 0 to out.pdf in the temporary directory, overwriting it on each call, and
    // returns its words. title and back choose the spreads and blank adds the printed blank;
    // warnings, when asked for, receive the list WriteSupplementPdf filled. Failures are EXPECTs,
    // so a failed export still returns whatever words were read.
    std::vector<TWord> Pdf(bool title, bool back, bool blank, QStringList *warnings = nullptr)
    {
        TPdfJob job;
        job.FileName = dir.filePath(QStringLiteral("out.pdf"));
        job.Graduates = {0};
        job.Title = title;
        job.Back = back;
        job.WithBlank = blank;
        QString error;
        QStringList w;
        EXPECT_TRUE(WriteSupplementPdf(*state, *shared, job, &w, &error)) << error.toStdString();
        if (warnings)
            *warnings = w;
        bool ok = false;
        auto words = pdfwords::Words(job.FileName, &ok);
        EXPECT_TRUE(ok) << "pdftotext (poppler-utils) failed";
        return words;
    }

    // A mark's text may hold several words; FirstWord gives the part Find can match as one word,
    // or the whole text when it has no blank.
    QString Mark(const QString &mark) const { return GetMarkText(state->Marks, mark); }
    QString FirstWord(const QString &text) const { return text.section(u' ', 0, 0); }

    TLineSet &L() { return *state->Lines; }
    TStructureModel &S() { return *state->Structure; }

    QTemporaryDir dir;
    std::unique_ptr<TAppState> state;
    std::unique_ptr<TSharedData> shared;
};

// One expected word: what labels it in failure messages, and centred compares the word's centre
// instead of its left edge with x.
struct TExpect {
    const char *what;
    QString text;
    double x;
    double y;
    bool centred;
};

// Checks every item on one page and, on a miss, prints its label, text and expected point.
void CheckAll(const std::vector<TWord> &words, int page, const std::vector<TExpect> &items)
{
    for (const TExpect &e : items)
        EXPECT_LE(Miss(words, page, e.text, e.x, e.y, e.centred), kTol)
            << e.what << ": «" << e.text.toStdString() << "» expected at " << e.x << ", " << e.y;
}

// The middle of a line in whole millimetres: X plus half the length through RoundHalfEven; e.g. X
// 40 and length 30 give 55.
int Centre(const TImgLine *line)
{
    return line->X() + RoundHalfEven(line->Length() / 2.0);
}

} // namespace

// Title spread of the three-part layout, printed together with the blank.
TEST_F(SpreadTest, TitleSpreadThreePartsOnPaper)
{
    const auto words = Pdf(true, false, true);
    const TPosList &right = S().RightFields;
    // Row pitch of the right column: its rows run from SurnameLine to LowerRightLine,
    // LineCount()-1 steps apart; e.g. 100 mm over 21 lines gives 5 mm.
    const double step = (L().LowerRightLine->Y() - L().SurnameLine->Y()) / (right.LineCount() - 1);
    const TFieldPos *gos = S().LeftFields.Find(QStringLiteral("GosPos"));
    ASSERT_NE(gos, nullptr);
    // Row pitch of the exam field, from its first to its last line.
    const double gs = (L().GosLastLine->Y() - L().GosFirstLine->Y()) / (gos->RowCount() - 1);
    // The birthday starts below every row of the surname and first-name fields; the assertion
    // below makes sure right[2] is that field.
    const int row2 = right[0]->RowCount() + right[1]->RowCount();
    ASSERT_EQ(right[2]->Name(), QStringLiteral("BirthdayPos"));
    // Each word is expected at its own line plus a small indent. The exam's mark sits on the
    // second row, where its name ends after the "*" break; the vote year prints as "17"; the
    // blank's "Додаток" stands 10 mm above DiplomNameLine and its captions 0.5 mm below their
    // lines.
    CheckAll(words, 1,
             {
                 {"series", "ВК", L().SeriaLine->X() + 1.0, L().SeriaLine->Y(), false},
                 {"number", "12345678", L().NumberLine->X() + 5.0, L().NumberLine->Y(), false},
                 {"registration number", "777", double(L().RegNumLine->X()), L().RegNumLine->Y(), false},
                 {"surname", "Шевченко", double(L().SurnameLine->X() + right[0]->FirstLineShift()),
                  L().SurnameLine->Y(), false},
                 {"first name", "Тарас", double(L().SurnameLine->X() + right[1]->FirstLineShift()),
                  L().SurnameLine->Y() + right[0]->RowCount() * step, false},
                 {"birthday", "05", double(L().SurnameLine->X() + right[2]->FirstLineShift()),
                  L().SurnameLine->Y() + row2 * step, false},
                 {"exam, first row", "Державний", L().GosFirstLine->X() + 1.0, L().GosFirstLine->Y(), false},
                 {"exam, second row", "з", L().GosFirstLine->X() + 1.0, L().GosFirstLine->Y() + gs, false},
                 {"exam mark", FirstWord(Mark("5")), L().GosVertLine->X() + 3.0, L().GosFirstLine->Y() + gs, false},
                 {"second exam", "Захист", L().GosFirstLine->X() + 1.0, L().GosFirstLine->Y() + 2 * gs, false},
                 {"vote day", "31", double(Centre(L().VoteDayLine)), L().VoteDayLine->Y(), true},
                 {"vote month", "травня", double(Centre(L().VoteMonthLine)), L().VoteDayLine->Y(), true},
                 {"vote year", "17", double(L().VoteYearLine->X()), L().VoteDayLine->Y(), false},
                 {"issue day", "02", double(Centre(L().DayLine)), L().DayLine->Y(), true},
                 {"issue year", "2018", double(L().YearLine->X()), L().DayLine->Y(), false},
                 {"head of commission", "О.М.", double(L().GolovaLine->X()), L().GolovaLine->Y(), false},
                 {"director", "В.В.", double(L().DirectorLine->X()), L().DirectorLine->Y(), false},
                 {"blank: supplement", "Додаток", double(Centre(L().SurnameLine)), L().DiplomNameLine->Y() - 10, true},
                 {"blank: line caption", "Прізвище", double(L().SurnameLine->X()), L().SurnameLine->Y() + 0.5, false},
                 {"blank: head", "Голова", double(L().QWorkFirstLine->X()), L().GolovaLine->Y() - 3, false},
             });
}

// Two-part title spread: the registration number goes to LongRegNumLine, and series and number are
// not printed.
TEST_F(SpreadTest, TitleSpreadTwoPartsOnPaper)
{
    Open(false);
    const auto words = Pdf(true, false, false);
    CheckAll(words, 1,
             {
                 {"registration number", "777", L().LongRegNumLine->X() + 5.0, L().LongRegNumLine->Y(), false},
                 {"surname", "Шевченко", double(L().SurnameLine->X() + S().RightFields[0]->FirstLineShift()),
                  L().SurnameLine->Y(), false},
             });
    // Neither series nor number; the issue date as one text centred on its line.
    EXPECT_TRUE(pdfwords::Find(words, 1, QStringLiteral("ВК")).empty());
    EXPECT_TRUE(pdfwords::Find(words, 1, QStringLiteral("12345678")).empty());
    // "02" and "року" can occur in other dates on the page, so only the ones lying on FullDateLine
    // are kept.
    const auto day = pdfwords::Find(words, 1, QStringLiteral("02"));
    const auto year = pdfwords::Find(words, 1, QStringLiteral("року"));
    ASSERT_FALSE(day.empty());
    ASSERT_FALSE(year.empty());
    const TWord *d = nullptr, *y = nullptr;
    for (const TWord &w : day)
        if (std::abs(w.Bottom - L().FullDateLine->Y()) < kTol)
            d = &w;
    for (const TWord &w : year)
        if (std::abs(w.Bottom - L().FullDateLine->Y()) < kTol)
            y = &w;
    ASSERT_TRUE(d && y) << "the issue date is not on FullDateLine";
    // The span from the day's left edge to the year word's right edge must be centred on the line.
    EXPECT_NEAR((d->Left + y->Right) / 2, Centre(L().FullDateLine), kTol);
    // Reads the rows between those edges, 0.1 mm wider on the left so the day itself falls inside,
    // and expects the whole date as one row.
    const QStringList rows = pdfwords::Rows(words, 1, d->Left - 0.1, y->Right);
    EXPECT_TRUE(rows.contains(QStringLiteral("02 липня 2018 року"))) << rows.join(u'|').toStdString();
}

TEST_F(SpreadTest, BackSpreadThreePartsRowsAndColumns)
{
    const auto words = Pdf(false, true, false);
    const TImgLine *f = L().LeftFirstLine;
    // Row pitch of the back tables: the left column's LeftSubjCount rows end on RightLastLine, so
    // all columns share this pitch.
    const double s = (L().RightLastLine->Y() - f->Y()) / (S().Options.LeftSubjCount - 1);
    const int v1 = L().LeftVertLines[1]->X() + 3, v2 = L().LeftVertLines[2]->X() + 3;
    // Star split, an empty mark takes no row, hours 0 print no hours, "."
    // prints no mark.
    const QStringList rows = pdfwords::Rows(words, 1, f->X(), f->X() + f->Length() + 10);
    // Read only within the left column, with 10 mm to spare on the right; the split name takes two
    // rows and its hours and mark follow the second.
    const QStringList expected = {
        QStringLiteral("Філософія 90 ") + Mark("5"),
        QStringLiteral("Курсова робота"),
        QStringLiteral("з фаху 45 ") + Mark("4"),
        QStringLiteral("Фізкультура ") + Mark("3"),
        QStringLiteral("Практика 60"),
    };
    // The hour total expected below is the 195 of the fixture, under RightVertLines[1].
    EXPECT_EQ(rows, expected);
    CheckAll(words, 1,
             {
                 {"first subject", "Філософія", f->X() + 1.0, f->Y(), false},
                 {"second row of a split name", "з", f->X() + 1.0, f->Y() + 2 * s, false},
                 {"hours", "45", (v1 + v2) / 2 - 3.0, f->Y() + 2 * s, true},
                 {"mark", FirstWord(Mark("4")), double(v2), f->Y() + 2 * s, false},
                 {"hour total", "195", L().RightVertLines[1]->X() + 3.0, L().RightLastLine->Y(), false},
             });
    // The credit total is a two-part thing.
    EXPECT_TRUE(pdfwords::Find(words, 1, QStringLiteral("8,5")).empty());
}

// Two-part back spread with five mark columns and the hundred-point mark system.
TEST_F(SpreadTest, BackSpreadTwoPartsFiveColumns)
{
    Open(false);
    ASSERT_EQ(S().Options.MarksColCount, 5);
    // Switched before the marks are set, so "95", "74" and "82" get their texts from the new
    // system.
    ApplyMarkSystem(state->Marks, 100);
    state->Pupils[0].Marks = {QStringLiteral("95"), QStringLiteral("74"), QStringLiteral("82"), QString(),
                              QStringLiteral(".")};
    const auto words = Pdf(false, true, true);
    const TImgLine *f = L().LeftFirstLine;
    const double s = (L().RightLastLine->Y() - f->Y()) / (S().Options.LeftSubjCount - 1);
    auto v = [&](int n) { return L().LeftVertLines[n]->X() + 3; };
    const QStringList rows = pdfwords::Rows(words, 1, f->X(), f->X() + f->Length() + 10);
    // Name, hours, credits, points (the digits of the mark), mark; what is
    // empty is not written.
    const auto row = [](QStringList parts) {
        // Drops empty pieces before joining, so a missing piece leaves no double blank in the
        // expected row.
        parts.removeAll(QString());
        return parts.join(u' ');
    };
    // The blank's headings come first, so 4 heading rows plus the 5 data rows must be there before
    // the last five are taken.
    ASSERT_GE(rows.size(), 9) << rows.join(u'|').toStdString();
    const QStringList data = rows.mid(rows.size() - 5); // after the headings of the blank
    const QStringList expected = {
        row({QStringLiteral("Філософія 90 3"), DigitsOnly(Mark("95")), Mark("95")}),
        QStringLiteral("Курсова робота"),
        row({QStringLiteral("з фаху 45 1,5"), DigitsOnly(Mark("74")), Mark("74")}),
        QStringLiteral("Фізкультура ") + Mark("82"),
        QStringLiteral("Практика 60 2"),
    };
    // As expected here, a subject of zero hours shows only its name and mark, and "." keeps hours
    // and credits but drops points and mark. The hour total stands by RightVertLines[3] and the
    // credit total 8,5 by RightVertLines[4].
    EXPECT_EQ(data, expected) << rows.join(u'|').toStdString();
    CheckAll(words, 1,
             {
                 {"first subject", "Філософія", f->X() + 1.0, f->Y(), false},
                 {"hours", "45", (v(3) + v(4)) / 2 - 3.0, f->Y() + 2 * s, true},
                 {"credits", "1,5", (v(4) + v(5)) / 2 - 2.0, f->Y() + 2 * s, true},
                 {"mark", FirstWord(Mark("74")), double(v(6)), f->Y() + 2 * s, false},
                 {"hour total", "195", L().RightVertLines[3]->X() + 1.0, L().RightLastLine->Y(), false},
                 {"credit total", "8,5", L().RightVertLines[4]->X() + 3.0, L().RightLastLine->Y(), false},
                 {"blank: column 5", "Оцінки", (f->X() + f->Length() + L().LeftVertLines[6]->X()) / 2 + 1.0,
                  f->Y() - s - 5, true},
             });
}

// Subjects beyond the table's rows are left out and reported.
TEST_F(SpreadTest, SubjectsThatDoNotFitAreReportedAndTheTotalsRowStaysFree)
{
    S().Options.LeftSubjCount = 2;
    S().Options.CenterSubjCount = 2;
    S().Options.RightSubjCount = 3; // the last row is the totals row
    QStringList names, marks;
    // Ten one-row subjects of 30 hours, each with the mark 5.
    for (int i = 1; i <= 10; ++i) {
        names << QStringLiteral("Предмет%1=30~1").arg(i);
        marks << QStringLiteral("5");
    }
    state->SubjectNames = TStringList(names);
    state->Pupils[0].Marks = marks;
    QStringList warnings;
    // Rows 2 + 2 + 3, less the totals row, give 6 places, so "Предмет7" to "Предмет10" do not fit;
    // the single warning names the graduate and those four, and not "Предмет6".
    const auto words = Pdf(false, true, false, &warnings);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Шевченко Тарас Григорович")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("«Предмет7», «Предмет8», «Предмет9», «Предмет10»")))
        << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("Предмет6»")));
    const TImgLine *r = L().RightLastLine;
    // Pitch of the right column: CenterFirstLine to RightLastLine spans its 3 rows, 2 steps;
    // "Предмет6" sits one step above the totals row.
    const double s = (r->Y() - L().CenterFirstLine->Y()) / 2;
    EXPECT_LE(Miss(words, 1, QStringLiteral("Предмет6"), r->X() + 1.0, r->Y() - s), kTol);
    EXPECT_TRUE(pdfwords::Find(words, 1, QStringLiteral("Предмет7")).empty());
    // The hour total counts only printed subjects: 6 × 30 = 180.
    EXPECT_LE(Miss(words, 1, QStringLiteral("180"), L().RightVertLines[1]->X() + 3.0, r->Y()), kTol);

    // Without any total the last row takes a subject too.
    S().Options.ShowHourSum = false;
    S().Options.ShowCreditSum = false;
    // Freeing the totals row gives 7 places, so 3 subjects are left over and the warning gives the
    // count "(3)" before its list, which starts at "Предмет8".
    Pdf(false, true, false, &warnings);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("(3): «Предмет8»"))) << warnings[0].toStdString();
}

// ZView 3 marks empty rows with a printed "Z".
TEST_F(SpreadTest, PrintedZInEveryEmptyRowButTheTotalsRow)
{
    S().Options.LeftSubjCount = 5;
    S().Options.CenterSubjCount = 4;
    S().Options.RightSubjCount = 4;
    state->ZView = 3;
    const auto words = Pdf(false, true, false);
    const auto zs = pdfwords::Find(words, 1, QStringLiteral("Z"));
    // Left: 5 rows, the 5 subjects take 5 rows (one split) - none left;
    // centre: 4; right: 3 (its last row is the totals row).
    EXPECT_EQ(zs.size(), size_t(7));
    // A Z right of RightLastLine's X is in the right column and must stand more than 1 mm above
    // that column's last line.
    for (const TWord &z : zs)
        if (z.Left > L().RightLastLine->X()) {
            EXPECT_GT(L().RightLastLine->Y() - z.Bottom, 1.0) << "a Z on the totals row";
        }
    // Centre pitch over its 4 rows, 3 steps; one Z is expected on the centre's second row, 21 mm
    // in from its line.
    const double cs = (L().RightLastLine->Y() - L().CenterFirstLine->Y()) / 3;
    EXPECT_LE(Miss(words, 1, QStringLiteral("Z"), L().CenterFirstLine->X() + 21.0, L().CenterFirstLine->Y() + cs), kTol);
}

// ZView 1 draws one large Z over the left column's empty rows and ZView 2 adds a bar through its
// middle; both are checked on a 96 dpi screen image at zoom 1.
TEST_F(SpreadTest, BigZWithAndWithoutItsBar)
{
    state->Draw = TDrawState(96);
    state->Draw.Zoom = 1.0f;
    state->Draw.ScaleFromZoom();
    state->CurrentPage = pBack;
    const TImgLine *f = L().LeftFirstLine;
    const int n = S().Options.LeftSubjCount;
    const double s = (L().RightLastLine->Y() - f->Y()) / (n - 1);
    // Five subjects take five rows; the Z starts half a row above the sixth.
    const double top = f->Y() + 5 * s - s / 2, bottom = L().RightLastLine->Y() - s / 2;
    // With f at 50 mm and a 6 mm pitch, top is 50+30−3 = 77; the left edge is taken 6 mm right of
    // the first line, and the checks sample 10, 35 and 75 mm further right.
    const int left = f->X() + 1 + 5;
    for (const int view : {1, 2}) {
        state->ZView = quint8(view);
        // A 297 × 209 mm landscape page in screen pixels.
        QImage img(state->Draw.ScreenX(297), state->Draw.ScreenY(209), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter lives in its own scope, so painting ends before pixels are read.
            QPainter p(&img);
            TSpreadRenderer r(*state, *shared);
            r.DrawData(p);
        }
        // A point counts as dark when any of three vertically adjacent pixels is darker than mid
        // grey, which allows for a one-pixel shift of thin strokes.
        auto dark = [&](double x, double y) {
            for (int dy = -1; dy <= 1; ++dy)
                if (qGray(img.pixel(state->Draw.ScreenX(x), state->Draw.ScreenY(y) + dy)) < 128)
                    return true;
            return false;
        };
        EXPECT_TRUE(dark(left + 10, top)) << view;         // top stroke
        EXPECT_TRUE(dark(left + 10, bottom)) << view;      // bottom stroke
        EXPECT_TRUE(dark(left + 35, (top + bottom) / 2)) << view; // the diagonal's middle
        EXPECT_EQ(dark(left + 10, (top + bottom) / 2), view == 2) << view; // the bar
        EXPECT_FALSE(dark(left + 75, top)) << "70 mm wide";
    }
}

// Birthday and entry-date forms on the title spread.
TEST_F(SpreadTest, DateForms)
{
    struct Case {
        const char *what;
        double birthday;
        int inOut;
        QString present;
        QString absent;
    };
    // A zero birthday counts as none and must print no year; InOutDateLength 0 gives the long "01
    // вересня 2014 року" form and 1 the short "01.09.2014".
    const Case cases[] = {
        {"birthday", SerialFromDate(QDate(1998, 5, 5)), 0, QStringLiteral("05 травня 1998 року"), QString()},
        {"empty birthday prints nothing", 0, 0, QString(), QStringLiteral("1899")},
        {"long entry date", 0, 0, QStringLiteral("01 вересня 2014 року"), QStringLiteral("01.09.2014")},
        {"short entry date", 0, 1, QStringLiteral("01.09.2014"), QStringLiteral("вересня")},
    };
    for (const Case &c : cases) {
        state->Pupils[0].Birthday = c.birthday;
        state->InOutDateLength = c.inOut;
        const auto words = Pdf(true, false, false);
        // Every row right of SurnameLine's X, joined with "|" so a phrase is found only inside one
        // row.
        const QStringList rows = pdfwords::Rows(words, 1, L().SurnameLine->X());
        const QString all = rows.join(u'|');
        // An empty present or absent string skips that check.
        if (!c.present.isEmpty()) {
            EXPECT_TRUE(all.contains(c.present)) << c.what << ": " << all.toStdString();
        }
        if (!c.absent.isEmpty()) {
            EXPECT_FALSE(all.contains(c.absent)) << c.what << ": " << all.toStdString();
        }
    }
}

// DrawBlank sets the parts, lengths and texts of the layout lines for the current page; the test
// reads those lines back after each call.
TEST_F(SpreadTest, BlankDecidesTheLinesOfTheSpread)
{
    QImage img(100, 100, QImage::Format_RGB32);
    QPainter p(&img);
    TSpreadRenderer r(*state, *shared);
    state->CurrentPage = pTitul;

    state->VoteYearDigits = 1;
    r.DrawBlank(p);
    const TFieldPos *gos = S().LeftFields.Find(QStringLiteral("GosPos"));
    const double s = (L().GosLastLine->Y() - L().GosFirstLine->Y()) / (gos->RowCount() - 1);
    // The exam table's vertical line starts two rows down, less 0.5 mm; e.g. a 6 mm pitch gives
    // 11.5.
    EXPECT_DOUBLE_EQ(L().GosVertLine->TopFlange(), 2 * s - 0.5);
    EXPECT_EQ(L().VoteYearLine->Length(), 8);
    EXPECT_EQ(L().QWorkFirstLine->Part(), pTitul);
    // SurnameLine takes its text from the caption of the first right field.
    EXPECT_EQ(L().SurnameLine->Text(), S().RightFields[0]->Caption());

    state->VoteYearDigits = 0;
    // Marking QWorkPos unused takes both its lines off the title page and puts them among the
    // hidden lines.
    S().SetFieldUsed(S().LeftFields.Find(QStringLiteral("QWorkPos")), false);
    r.DrawBlank(p);
    EXPECT_EQ(L().VoteYearLine->Length(), 4);
    EXPECT_EQ(L().QWorkFirstLine->Part(), pNone);
    EXPECT_EQ(L().QWorkLastLine->Part(), pNone);
    EXPECT_TRUE(L().HiddenLines.contains(L().QWorkFirstLine));

    // The renderer built above keeps working after the layout is reopened.
    Open(false);
    S().Options.MarksColCount = 5;
    state->CurrentPage = pBack;
    r.DrawBlank(p);
    for (int n = 3; n <= 6; ++n) {
        EXPECT_EQ(L().LeftVertLines[n]->Part(), pBack) << n;
        EXPECT_EQ(L().RightVertLines[n]->Part(), pBack) << n;
        EXPECT_EQ(L().CenterVertLines[n]->Part(), pNone) << n;
    }
    EXPECT_EQ(L().LeftVertLines[1]->Part(), pNone);

    // The two-part blank's table of three columns has no centre part: its
    // lines would stand inside the right column.
    S().Options.MarksColCount = 3;
    r.DrawBlank(p);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(L().LeftVertLines[n]->Part(), pBack) << n;
        EXPECT_EQ(L().RightVertLines[n]->Part(), pBack) << n;
        EXPECT_EQ(L().CenterVertLines[n]->Part(), pNone) << n;
    }
    Open(true);
    // The three-part back does use the centre table's lines.
    r.DrawBlank(p);
    EXPECT_EQ(L().CenterVertLines[1]->Part(), pBack);
}

// DrawBackBlankSample draws a preview of the back blank for a given number of mark columns at a
// given width and must leave the layout state as it found it.
TEST_F(SpreadTest, BackBlankSamplesShowBothTablesAndLeaveTheStateAlone)
{
    QImage img(100, 100, QImage::Format_RGB32);
    QPainter p(&img);
    TSpreadRenderer r(*state, *shared);
    state->CurrentPage = pBack;
    r.DrawBlank(p);
    // Snapshot of the part of every layout line, compared again after the samples are drawn.
    auto pages = [&] {
        QList<TPart> parts;
        for (const TImgLine *line : L().All())
            parts.append(line->Part());
        return parts;
    };
    const QList<TPart> before = pages();
    // Dark pixels in a column: the number of table rules a sample shows.
    auto rules = [](const QImage &image) {
        int columns = 0;
        for (int x = 0; x < image.width(); ++x) {
            int dark = 0;
            for (int y = 0; y < image.height(); ++y)
                dark += qGray(image.pixel(x, y)) < 160;
            columns += dark > image.height() / 3;
        }
        return columns;
    };
    // Drawn after DrawBlank on the back page, so the samples must not undo what it set.
    const QImage three = DrawBackBlankSample(*state, *shared, 3, 330);
    const QImage five = DrawBackBlankSample(*state, *shared, 5, 330);
    EXPECT_EQ(three.width(), 330);
    EXPECT_GT(rules(three), 0);
    // Five columns need more vertical rules than three.
    EXPECT_GT(rules(five), rules(three));
    // Drawing the five-column sample leaves MarksColCount at 3 and the printing flag off.
    EXPECT_EQ(S().Options.MarksColCount, 3);
    EXPECT_FALSE(state->Draw.PrintingWithBlank);
    EXPECT_EQ(pages(), before);
}

// WrapText(painter, text, x, shift, length, y, step) draws text in rows from y, the first row
// starting shift mm in, and returns the row past its last, counting a row skipped for a too wide
// indent. Each case goes to its own page of a 600 dpi PDF whose words are read back.
TEST_F(SpreadTest, WrapTextKeepsEveryWordAndAlwaysEnds)
{
    struct Case {
        const char *what;
        QString text;
        int shift;
        int length;
        QStringList rows;   // expected rows (empty: only the words are checked)
        int firstRow;       // the row the text starts on
    };
    const Case cases[] = {
        {"fits", QStringLiteral("Тарас Григорович"), 30, 80, {QStringLiteral("Тарас Григорович")}, 0},
        {"word wider than the row", QStringLiteral("а Надзвичайнодовгеслововнашомутексті б"), 0, 20,
         {QStringLiteral("а"), QStringLiteral("Надзвичайнодовгеслововнашомутексті"), QStringLiteral("б")}, 0},
        {"indent wider than the row", QStringLiteral("Слово"), 50, 40, {QStringLiteral("Слово")}, 1},
        {"forced break", QStringLiteral("Подільський університет*Вінницький університет"), 30, 80,
         {QStringLiteral("Подільський університет"), QStringLiteral("Вінницький університет")}, 0},
        {"blank runs", QStringLiteral("  один  два три чотири п'ять шість"), 10, 30, {}, 0},
        {"long text", QStringLiteral("Розроблення інформаційної системи обліку успішності студентів закладу вищої "
                                     "освіти з використанням хмарних технологій"),
         20, 80, {}, 0},
    };
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("wrap.pdf"));
    // Six millimetres between rows.
    const double step = 6;
    std::vector<int> used;
    {
        QPdfWriter writer(file);
        writer.setResolution(600);
        // 209 × 297 mm turned landscape: a 297 × 209 mm page without margins.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(209, 297), QPageSize::Millimeter, QString(),
                                                   QPageSize::ExactMatch),
                                         QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        // Printer drawing at 600 dpi matches the writer's resolution; the target is set back to
        // Screen before the scope ends.
        state->Draw.DrawTarget = TDrawTarget::Printer;
        state->Draw.SetPrinter(600, 600);
        // Declared after the writer, so it is destroyed first and ends painting before the writer
        // finishes the file; the words are read only after the scope.
        QPainter p(&writer);
        TPagePainter pp(p, state->Draw);
        pp.SetCanvasFont(state->FontOthers);
        TSpreadRenderer r(*state, *shared);
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (i > 0)
                writer.newPage();
            used.push_back(r.WrapText(pp, cases[i].text, 20, cases[i].shift, cases[i].length, 30, step));
        }
        state->Draw.DrawTarget = TDrawTarget::Screen;
    }
    bool ok = false;
    const auto words = pdfwords::Words(file, &ok);
    ASSERT_TRUE(ok);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const int page = int(i) + 1;
        const QStringList rows = pdfwords::Rows(words, page);
        // Every word survives, in order: the rows joined with blanks equal the text with "*" made
        // a blank and runs of blanks collapsed.
        EXPECT_EQ(rows.join(u' '), QString(c.text).replace(u'*', u' ').simplified()) << c.what << ": " << rows.join(u'|').toStdString();
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(rows, c.rows) << c.what;
            // For fixed rows the return value is the first row plus the row count; e.g. the indent
            // case starts on row 1 and returns 2.
            EXPECT_EQ(used[i], c.firstRow + c.rows.size()) << c.what;
        }
        // Rows sit `step` apart from the first (or second) row; the first
        // row starts after the indent, the others at x.
        std::vector<TWord> pageWords;
        for (const TWord &w : words)
            if (w.Page == page)
                pageWords.push_back(w);
        ASSERT_FALSE(pageWords.empty()) << c.what;
        double minBottom = 1e9;
        for (const TWord &w : pageWords)
            minBottom = std::min(minBottom, w.Bottom);
        // The top row lies at 30 plus one step per skipped row; e.g. 36 when the indent pushes the
        // text to row 1.
        EXPECT_NEAR(minBottom, 30 + c.firstRow * step, kTol) << c.what;
        for (const TWord &w : pageWords) {
            // Row from the baseline: bottom 42 gives (42−30)/6 = row 2, which must be whole within
            // 0.05 row, i.e. 0.3 mm.
            const double row = (w.Bottom - 30) / step;
            EXPECT_NEAR(row, std::round(row), 0.05) << c.what << " " << w.Text.toStdString();
            // On row 0 only a word starting before indent+1 mm is checked, and it must start at
            // the indent; on later rows words starting before 21 mm must start at x = 20.
            if (std::round(row) == 0 && w.Left < 20 + c.shift + 1) {
                EXPECT_NEAR(w.Left, 20 + c.shift, kTol) << c.what;
            }
            if (std::round(row) > 0 && w.Left < 21) {
                EXPECT_NEAR(w.Left, 20, kTol) << c.what;
            }
        }
    }
}

// Without graduates nothing is painted and no PDF is written.
TEST_F(SpreadTest, NoGraduateDrawsTheSharedDataOnly)
{
    state->Pupils.clear();
    state->PupilIndex = -1;
    QImage img(state->Draw.ScreenX(297), state->Draw.ScreenY(209), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TSpreadRenderer r(*state, *shared);
    state->CurrentPage = pBack;
    // DrawData returns an empty result here and leaves the image white.
    EXPECT_TRUE(r.DrawData(p).isEmpty());
    p.end();
    EXPECT_EQ(img.pixel(10, 10), QColor(Qt::white).rgb());
    // Title: the shared data without any graduate.
    TPdfJob job;
    job.FileName = dir.filePath(QStringLiteral("none.pdf"));
    QString error;
    // A null warnings pointer is accepted; the failure leaves no file and sets error.
    EXPECT_FALSE(WriteSupplementPdf(*state, *shared, job, nullptr, &error)); // no page to write
    EXPECT_FALSE(QFile::exists(job.FileName));
    EXPECT_FALSE(error.isEmpty());
}

// ParseGraduateList turns 1-based numbers and ranges, separated by commas, into 0-based indexes up
// to count; e.g. "1,3-5" with count 5 gives 0, 2, 3, 4. Zero, a number past count, a reversed
// range, an empty item, a non-number and empty text all fail.
TEST(GraduateList, ParsesNumbersAndRanges)
{
    struct Case {
        const char *text;
        int count;
        bool ok;
        QList<int> indexes;
    };
    const Case cases[] = {
        {"1,3-5", 5, true, {0, 2, 3, 4}},
        {"2", 2, true, {1}},
        {" 1 , 2 ", 3, true, {0, 1}},
        {"0", 5, false, {}},
        {"6", 5, false, {}},
        {"3-1", 5, false, {}},
        {"1,,2", 5, false, {}},
        {"a", 5, false, {}},
        {"", 5, false, {}},
    };
    for (const Case &c : cases) {
        QList<int> got;
        EXPECT_EQ(ParseGraduateList(QString::fromUtf8(c.text), c.count, &got), c.ok) << c.text;
        // Indexes are checked only when parsing succeeds.
        if (c.ok) {
            EXPECT_EQ(got, c.indexes) << c.text;
        }
    }
}

TEST_F(SpreadTest, TotalsFollowTheTableInUse)
{
    // Three parts with five mark columns: the hour total under the hours
    // column of that table, no credit total.
    S().Options.MarksColCount = 5;
    auto words = Pdf(false, true, false);
    // With five columns the hour total stands 1 mm right of RightVertLines[3].
    EXPECT_LE(Miss(words, 1, QStringLiteral("195"), L().RightVertLines[3]->X() + 1.0, L().RightLastLine->Y()), kTol);
    EXPECT_TRUE(pdfwords::Find(words, 1, QStringLiteral("8,5")).empty());
    // Two parts with three mark columns: there is no credits column.
    Open(false);
    S().Options.MarksColCount = 3;
    words = Pdf(false, true, false);
    // With three columns it stands 3 mm right of RightVertLines[1].
    EXPECT_LE(Miss(words, 1, QStringLiteral("195"), L().RightVertLines[1]->X() + 3.0, L().RightLastLine->Y()), kTol);
    EXPECT_TRUE(pdfwords::Find(words, 1, QStringLiteral("8,5")).empty());
    // "ВСЬОГО" from the data even when both totals are zero.
    S().Options.PrintSumWord = true;
    // One subject of 0 hours and 0 credits makes both totals zero; PrintSumWord still prints the
    // word on RightLastLine, 4 mm in.
    state->SubjectNames = TStringList({QStringLiteral("Без годин=0~0")});
    state->Pupils[0].Marks = {QStringLiteral("5")};
    words = Pdf(false, true, false);
    EXPECT_LE(Miss(words, 1, QStringLiteral("ВСЬОГО"), L().RightLastLine->X() + 4.0, L().RightLastLine->Y()), kTol);
}

// "р." after the issue year and the century before the vote year are blank words governed by
// YearWord and VoteYearDigits.
TEST_F(SpreadTest, BlankWordsFollowTheOptions)
{
    struct Case {
        const char *what;
        bool yearWord;
        int voteDigits;
    };
    for (const Case &c : {Case{"year word off, two-digit vote year", false, 0}, Case{"year word on, four digits", true, 1}}) {
        state->YearWord = c.yearWord;
        state->VoteYearDigits = c.voteDigits;
        const auto words = Pdf(true, false, true);
        // "р." after the issue year only without the year word.
        const double rx = L().YearLine->X() + 8 + 1; // DateYearDigits 1: an 8 mm year line
        // Compares whether the word is near its place with whether it should be there, so presence
        // and absence are both checked.
        EXPECT_EQ(Miss(words, 1, QStringLiteral("р."), rx, L().DayLine->Y()) <= kTol, !c.yearWord) << c.what;
        // The century before a two-digit vote year.
        EXPECT_EQ(Miss(words, 1, QStringLiteral("20"), L().VoteYearLine->X() - 4.0, L().VoteDayLine->Y()) <= kTol,
                  c.voteDigits == 0)
            << c.what;
    }
}

// On the printed blank "ВСЬОГО" stands 1 mm above RightLastLine, 4 mm in, while the hours total is
// shown.
TEST_F(SpreadTest, TotalWordOnTheBlankOnlyWithHours)
{
    ASSERT_TRUE(S().Options.ShowHourSum);
    ASSERT_FALSE(S().Options.PrintSumWord);
    const double x = L().RightLastLine->X() + 4.0, y = L().RightLastLine->Y() - 1;
    auto words = Pdf(false, true, true);
    EXPECT_LE(Miss(words, 1, QStringLiteral("ВСЬОГО"), x, y), kTol);
    // With no hours among the subjects the printed blank leaves the word out.
    state->SubjectNames = TStringList({QStringLiteral("Без годин=0~0")});
    state->Pupils[0].Marks = {QStringLiteral("5")};
    words = Pdf(false, true, true);
    EXPECT_TRUE(pdfwords::Find(words, 1, QStringLiteral("ВСЬОГО")).empty());
    // Without graduates the blank shows it.
    state->Pupils.clear();
    state->PupilIndex = -1;
    state->CurrentPage = pBack;
    // Screen drawing, so the pixel box below maps through ScreenX and ScreenY.
    state->Draw.DrawTarget = TDrawTarget::Screen;
    QImage img(state->Draw.ScreenX(297), state->Draw.ScreenY(209), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        TSpreadRenderer(*state, *shared).DrawBlank(p);
    }
    // A 15 × 3 mm box ending at the word's place; more than 20 non-white pixels mean the word was
    // drawn.
    const QRect word(state->Draw.ScreenX(x), state->Draw.ScreenY(y - 3), state->Draw.ScreenX(15),
                     state->Draw.ScreenX(3));
    int grey = 0;
    for (int py = word.top(); py <= word.bottom(); ++py)
        for (int px = word.left(); px <= word.right(); ++px)
            grey += img.pixel(px, py) != QColor(Qt::white).rgb() ? 1 : 0;
    EXPECT_GT(grey, 20);
}

TEST_F(SpreadTest, CaptionRowsAndRuledRows)
{
    // A two-piece caption with one data row: the first caption row has no
    // rule, the second carries the rule, the second piece and the data.
    TFieldPos *birthday = S().RightFields.Find(QStringLiteral("BirthdayPos"));
    ASSERT_NE(birthday, nullptr);
    // "~" splits the caption into two rows while the field keeps one data row.
    birthday->SetCaption(QStringLiteral("Дата~народження"));
    ASSERT_EQ(birthday->RowCount(), 1);
    const auto words = Pdf(true, false, true);
    const auto second = pdfwords::Find(words, 1, QStringLiteral("народження"));
    const auto first = pdfwords::Find(words, 1, QStringLiteral("Дата"));
    ASSERT_EQ(second.size(), size_t(1));
    const double step = (L().LowerRightLine->Y() - L().SurnameLine->Y()) / (S().RightFields.LineCount() - 1);
    const double dataRow = second[0].Bottom - 0.5; // captions sit half a millimetre low
    // The data sits on the second caption row, at the field's first-line shift.
    EXPECT_LE(Miss(words, 1, QStringLiteral("05"), L().SurnameLine->X() + birthday->FirstLineShift(), dataRow), kTol);
    bool above = false;
    // "Дата" may occur elsewhere, so any copy exactly one row pitch above the second piece will
    // do.
    for (const TWord &w : first)
        above = above || std::abs(second[0].Bottom - step - w.Bottom) < kTol;
    EXPECT_TRUE(above) << "the first piece one row above";

    // Rules on the screen, 4 pixels a millimetre: the left column of the back
    // spread has LeftSubjCount - 1 rules below its first line, the last on
    // RightLastLine; the rows of the birthday column as said above.
    state->Draw.DrawTarget = TDrawTarget::Screen;
    state->Draw.ScaleFromSize(1, 4);
    // Paints the blank for the current page with a 1-pixel black pen, then walks one pixel column
    // from fromMm to toMm and records where each run of ink starts.
    auto rulesAt = [&](double xMm, double fromMm, double toMm, QList<double> *at) {
        QImage img(state->Draw.ScreenX(297), state->Draw.ScreenY(209), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setPen(QPen(Qt::black, 1));
            TSpreadRenderer(*state, *shared).DrawBlank(p);
        }
        const int px = state->Draw.ScreenX(xMm);
        bool inRule = false;
        for (int py = state->Draw.ScreenY(fromMm); py <= state->Draw.ScreenY(toMm); ++py) {
            const bool ink = img.pixel(px, py) != QColor(Qt::white).rgb();
            // Only the top pixel of each run is kept, divided by 4 back into millimetres.
            if (ink && !inRule)
                at->append(py / 4.0);
            inRule = ink;
        }
    };
    state->CurrentPage = pTitul;
    const int row = S().RightFields[0]->RowCount() + S().RightFields[1]->RowCount(); // birthday's first row
    const double y0 = L().SurnameLine->Y() + row * step;
    QList<double> rules;
    // Scans 60 mm into the birthday column, from half a row above its first caption row to 1.5
    // rows below it.
    rulesAt(L().SurnameLine->X() + 60, y0 - 0.5 * step, y0 + 1.5 * step, &rules);
    ASSERT_EQ(rules.size(), 1) << "only the second caption row is ruled";
    // The one rule lies a row below the first caption row, on the second.
    EXPECT_NEAR(rules[0], y0 + step, 0.3);

    state->CurrentPage = pBack;
    rules.clear();
    const TImgLine *f = L().LeftFirstLine;
    // From 1 mm below the left table's first line to 1 mm below RightLastLine, so the first line
    // is not counted and the last one is.
    rulesAt(f->X() + 20, f->Y() + 1, L().RightLastLine->Y() + 1, &rules);
    ASSERT_EQ(rules.size(), S().Options.LeftSubjCount - 1);
    EXPECT_NEAR(rules.last(), L().RightLastLine->Y(), 0.3);
}

// ColumnsNotPrinted names each used column placed where the renderer prints none of its data.
TEST_F(SpreadTest, ColumnsThatPrintNothingWhereTheyStandAreNamed)
{
    TSpreadRenderer r(*state, *shared);
    // Nothing is named for the default placement of either layout.
    EXPECT_EQ(r.ColumnsNotPrinted(), QStringList());
    Open(false);
    EXPECT_EQ(r.ColumnsNotPrinted(), QStringList());
    Open(true);

    const struct {
        const char *column;
        int part;
        int index;
        bool printed;
    } moves[] = {
        {"GiveDatePos", 2, 5, false},   // drawn on its own lines of the left part only
        {"BirthdayPos", 1, 3, false},   // the graduate's birthday: right part only
        {"EntryDatePos", 1, 3, false},  // a shared date: the centre draws memos only
        {"ExitDatePos", 2, 0, false},   // the first rows carry the name
        {"StudyLoadPos", 2, 4, true},   // a shared memo prints in the right part too
        {"AllInstsPos", 1, 2, true},    // moved within its part
        {"QWorkPos", 0, 0, true},
    };
    for (const auto &m : moves) {
        // Reopening the three-part layout before each move undoes the previous one.
        Open(true);
        TFieldPos *column = S().FindField(QLatin1String(m.column));
        ASSERT_NE(column, nullptr) << m.column;
        column->SetUsed(true);
        // MoveField(column, part, index) puts the column at that place; the table's comments say
        // why each place prints or not.
        S().MoveField(column, m.part, m.index);
        const QStringList named = r.ColumnsNotPrinted();
        QString caption = column->Caption();
        // The name in the message is the caption with "~" as a blank and runs of blanks collapsed.
        caption.replace(u'~', u' ');
        EXPECT_EQ(named.size(), m.printed ? 0 : 1) << m.column << ": " << named.join(u'|').toStdString();
        if (!m.printed && !named.isEmpty()) {
            EXPECT_TRUE(named.first().contains(caption.simplified())) << named.first().toStdString();
        }
        // An unused column prints nothing anyway.
        column->SetUsed(false);
        EXPECT_TRUE(r.ColumnsNotPrinted().isEmpty()) << m.column;
    }
}

// The wrapping, and the text widths it rests on, must not depend on the device or the zoom.
TEST_F(SpreadTest, LineBreaksAreTheSameOnScreenAtEveryZoomOnThePrinterAndInThePdf)
{
    const QStringList texts = {
        QStringLiteral("Розроблення інформаційної системи обліку успішності студентів закладу вищої освіти з "
                       "використанням хмарних технологій"),
        QStringLiteral("Іноземна мова (за професійним спрямуванням) та ділове спілкування в галузі"),
        QStringLiteral("Атестат про повну загальну середню освіту, ВК № 59515456, 2021"),
        QStringLiteral("Вінницький національний технічний університет, факультет інформаційних технологій"),
    };
    // Each text is wrapped at each of these widths, from x 10 with a 12 mm indent, starting at y
    // 50 with 5 mm rows.
    const int widths[] = {60, 73, 80, 95};
    TSpreadRenderer r(*state, *shared);
    // Rows and each row's width, per text and width, on one target.
    auto breaks = [&](QPainter &painter, TDrawState &d) {
        TPagePainter p(painter, d);
        QList<int> all;
        for (const TDtkFont *font : {static_cast<const TDtkFont *>(&state->FontOthers),
                                     static_cast<const TDtkFont *>(&state->FontFIO)}) {
            p.SetCanvasFont(*font);
            for (const QString &text : texts) {
                for (int width : widths)
                    all.append(r.WrapText(p, text, 10, 12, width, 50, 5));
                // Every word-boundary prefix: where a break would fall.
                const QStringList words = text.split(u' ');
                for (int n = 1; n <= words.size(); ++n)
                    all.append(p.TextWidthMm(words.mid(0, n).join(u' ')));
            }
        }
        return all;
    };

    QList<int> reference;
    // Zooms 40% to 200% in steps of 8; the first, 40%, sets the reference that every other target
    // must equal.
    for (int zoom = 40; zoom <= 200; zoom += 8) {
        TDrawState d(96);
        d.Zoom = float(zoom) / 100.0f;
        d.ScaleFromZoom();
        QImage img(d.ScreenX(297), d.ScreenY(209), QImage::Format_RGB32);
        QPainter painter(&img);
        const QList<int> got = breaks(painter, d);
        if (reference.isEmpty())
            reference = got;
        EXPECT_EQ(got, reference) << "zoom " << zoom << "%";
    }
    ASSERT_FALSE(reference.isEmpty());
    {
        TDrawState d(96);
        d.DrawTarget = TDrawTarget::Printer;
        d.SetPrinter(600, 600, 0.25, 0.25);
        // 23622 dots per metre is 600 dpi, matching SetPrinter.
        QImage img(600 * 297 / 254, 600 * 209 / 254, QImage::Format_RGB32);
        img.setDotsPerMeterX(23622);
        img.setDotsPerMeterY(23622);
        QPainter painter(&img);
        EXPECT_EQ(breaks(painter, d), reference) << "printer at 600 dpi";
    }
    {
        QPdfWriter pdf(dir.filePath(QStringLiteral("breaks.pdf")));
        // A 1200 dpi PDF with a 297 × 209 mm page and no margins.
        pdf.setResolution(1200);
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(297, 209), QPageSize::Millimeter), QPageLayout::Portrait,
                                      QMarginsF()));
        TDrawState d(96);
        d.DrawTarget = TDrawTarget::Printer;
        d.SetPrinter(1200, 1200, 0, 0);
        QPainter painter(&pdf);
        EXPECT_EQ(breaks(painter, d), reference) << "PDF";
    }
}

TEST_F(SpreadTest, BackSpreadWrapsLongNamesAndNamesWhatCrossesItsCell)
{
    // A long name wraps at blanks into the next row, as "*" does; one word
    // wider than the name cell and a mark wider than its cell are printed as
    // they are, reported with how far they cross, and framed on the preview.
    state->SubjectNames = TStringList({QStringLiteral("Іноземна мова (за професійним спрямуванням)=120~4"),
                                       QStringLiteral("Електроенергопостачальнотехнологічний=30~1"),
                                       QStringLiteral("Філософія=90~3")});
    // Marks go by index: "5" with the foreign-language subject, "4" with the one-word name and
    // longMark with "Філософія".
    TPupil &g = state->Pupils[0];
    // A mark the names do not know is printed as it stands.
    const QString longMark = QStringLiteral("Дуже-дуже-дуже-довга-оцінка");
    g.Marks = {QStringLiteral("5"), QStringLiteral("4"), longMark};
    QStringList warnings;
    const auto words = Pdf(false, true, false, &warnings);
    const TImgLine *f = L().LeftFirstLine;
    const double s = (L().RightLastLine->Y() - f->Y()) / (S().Options.LeftSubjCount - 1);
    // 40 mm to spare on the right, so the overlong word and mark stay in their rows.
    const QStringList rows = pdfwords::Rows(words, 1, f->X(), f->X() + f->Length() + 40);
    ASSERT_GE(rows.size(), 5) << rows.join(u'|').toStdString();
    // The long name breaks at blanks over three rows, the third also holding its hours; the
    // one-word name takes row 3 and "Філософія" moves to row 4.
    EXPECT_EQ(rows.at(0), QStringLiteral("Іноземна мова (за"));
    EXPECT_EQ(rows.at(1), QStringLiteral("професійним"));
    EXPECT_TRUE(rows.at(2).startsWith(QStringLiteral("спрямуванням) 120"))) << rows.at(2).toStdString();
    EXPECT_TRUE(rows.at(3).startsWith(QStringLiteral("Електроенергопостачальнотехнологічний 30")));
    EXPECT_LE(Miss(words, 1, QStringLiteral("Філософія"), f->X() + 1.0, f->Y() + 4 * s), kTol);

    // One warning for the graduate, starting with the name; each crossing piece is quoted with its
    // kind and how far it crosses. longMark is named as a mark, so "Філософія" itself does not
    // appear.
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    const QString w = warnings.first();
    EXPECT_TRUE(w.startsWith(g.FIO)) << w.toStdString();
    EXPECT_TRUE(w.contains(QStringLiteral("«Електроенергопостачальнотехнологічний» (назва дисципліни, на ")))
        << w.toStdString();
    EXPECT_TRUE(w.contains(QStringLiteral("«") + longMark + QStringLiteral("» (оцінка, на "))) << w.toStdString();
    EXPECT_FALSE(w.contains(QStringLiteral("Філософія"))) << w.toStdString();

    // Red frames on the preview, never on paper.
    auto redPixels = [&](TDrawTarget target) {
        state->Draw.DrawTarget = target;
        if (target == TDrawTarget::Printer)
            state->Draw.SetPrinter(150, 150, 0, 0);
        // The 150 dpi printer image: 297 / 25.4 × 150 ≈ 1754 pixels wide and 209 mm ≈ 1235 high.
        QImage img(target == TDrawTarget::Screen ? state->Draw.ScreenX(297) : 1754,
                   target == TDrawTarget::Screen ? state->Draw.ScreenY(209) : 1235, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        state->CurrentPage = pBack;
        TSpreadRenderer(*state, *shared).DrawData(painter);
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // A pixel counts as red when its red is above 180 and its green and blue below 80.
                red += qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80;
            }
        return red;
    };
    EXPECT_GT(redPixels(TDrawTarget::Screen), 20);
    EXPECT_EQ(redPixels(TDrawTarget::Printer), 0);
    // Sets back the screen target that the other drawing calls assume.
    state->Draw.DrawTarget = TDrawTarget::Screen;
}
