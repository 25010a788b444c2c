/*
 * Tests ImportGradeSheet against the template's cell map: B1 holds the template version and C1 the
 * mark system; row 2 holds, after eleven fixed columns, the exam names up to a lone "*" and the
 * subjects up to the next; rows 3 and 4 hold each subject's credits and hours; graduates run from
 * row 5 down to the first empty name. Most tests build small grids with testwb, import them into a
 * state that already holds an earlier import, and check either the new state or that a failure
 * kept the earlier one. Files saved by LibreOffice and Gnumeric check that every format reads the
 * same, and the fixture sets the Ukrainian locale before each test and the C locale after.
 */
#include "import/grade_sheet_import.h"
#include "marks/mark_options.h"
#include "state/app_state.h"
#include "text/locale_format.h"
#include "workbook_builder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

// The old-template refusal text; its sentences are separated by a bare \r, and the
// not-a-grade-sheet case appends one more after another \r.
const QString kOldTemplate = QStringLiteral("Ця оціночна відомість створена за старим шаблоном.\rІмпорт з неї неможливий");

class GradeSheetImport : public ::testing::Test {
protected:
    // The Ukrainian locale makes credits such as 4.5 come out as "4,5" in the subject entries
    // checked below.
    void SetUp() override { TLocaleFormat::setCurrent(QLocale(QLocale::Ukrainian, QLocale::Ukraine)); }
    // Restored so that the locale set here does not reach tests outside this fixture.
    void TearDown() override { TLocaleFormat::setCurrent(QLocale::c()); }

    // Each test's files live in the fixture's own temporary folder, removed with it.
    QString path(const QString &name) const { return FDir.filePath(name); }

    // A state holding an earlier import, to see that failures keep it.
    static void FillEarlier(TAppState &state)
    {
        // One pupil, one subject and one exam, each different from anything a test sheet holds, so
        // any overwrite shows.
        TPupil p;
        p.FIO = QStringLiteral("Попередній Випускник");
        state.Pupils = {p};
        state.PupilIndex = 0;
        state.SubjectNames.add(QStringLiteral("Стара дисципліна=30~1"));
        state.DpaNames = {QStringLiteral("Старий іспит")};
    }

    // ASSERT on the size first so that the index below is never out of range.
    static void ExpectEarlierKept(const TAppState &state)
    {
        ASSERT_EQ(state.Pupils.size(), 1);
        EXPECT_EQ(state.Pupils[0].FIO, QStringLiteral("Попередній Випускник"));
        EXPECT_EQ(state.SubjectNames.items(), QStringList{QStringLiteral("Стара дисципліна=30~1")});
        EXPECT_EQ(state.DpaNames, QStringList{QStringLiteral("Старий іспит")});
    }

    // A small sheet: version, mark system, one exam, two subjects, two graduates.
    static QList<QStringList> Sheet(const QString &version = QStringLiteral("#5"),
                                    const QString &marks = QStringLiteral("#5"))
    {
        // Row 1 puts the version in B1 and the marks in C1; row 2 gives L as the exam, M as the
        // closing star, N and O as subjects, P as the star closing them; rows 3 and 4 give N and O
        // credits 3 and 4.5 and hours 90 and 135, so the subjects come out as Філософія=90~3 and
        // Фізика=135~4,5; a leading "#" makes testwb write a number.
        return {
            {"", version, marks},
            testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "Фізика", "*"},
            testwb::FixedColumns() + QStringList{"", "", "#3", "#4.5"},
            testwb::FixedColumns() + QStringList{"", "", "#90", "#135"},
            QStringList{"1/01", "Бондаренко Анна", "В24", "012345", "#37381", "Атестат", "ПЗСО", "ВНТУ", "2020–2024",
                        "Робота", "Атестована", "5", "", "зар", "."},
            QStringList{"", "Мельник Остап", "", "", "", "", "", "", "", "", "", "4", "", "#4", ""},
        };
    }

    // Holds the written files for the length of one test.
    QTemporaryDir FDir;
};

} // namespace

TEST_F(GradeSheetImport, ReadsHeadersAndGraduatesByTheCellMap)
{
    // The state starts with an earlier import, so every value checked below must have come from
    // this sheet.
    ASSERT_TRUE(testwb::WriteGridXlsx(path("a.xlsx"), Sheet()));
    TAppState state;
    FillEarlier(state);
    const TImportResult r = ImportGradeSheet(state, path("a.xlsx"));
    ASSERT_EQ(r.Status, TImportStatus::Imported);
    EXPECT_EQ(r.TemplateVersion, 5);
    EXPECT_EQ(r.MarkSystem, 5);
    EXPECT_TRUE(r.Messages.isEmpty());
    // The exam names replace the earlier ones; subjects read name=hours~credits, the credits in
    // the Ukrainian format.
    EXPECT_EQ(state.DpaNames, QStringList{QStringLiteral("Іспит")});
    EXPECT_EQ(state.SubjectNames.items(),
              (QStringList{QStringLiteral("Філософія=90~3"), QStringLiteral("Фізика=135~4,5")}));
    ASSERT_EQ(state.Pupils.size(), 2);
    // The first graduate becomes the current one.
    EXPECT_EQ(state.PupilIndex, 0);
    const TPupil &a = state.Pupils[0];
    EXPECT_EQ(a.RegNum, QStringLiteral("1/01"));
    EXPECT_EQ(a.FIO, QStringLiteral("Бондаренко Анна"));
    EXPECT_EQ(a.Seria, QStringLiteral("В24"));
    EXPECT_EQ(a.Number, QStringLiteral("012345"));
    EXPECT_EQ(a.Birthday, 37381);
    EXPECT_EQ(a.PrevDoc, QStringLiteral("Атестат"));
    EXPECT_EQ(a.EntryConditions, QStringLiteral("ПЗСО"));
    EXPECT_EQ(a.AllInsts, QStringLiteral("ВНТУ"));
    EXPECT_EQ(a.AllStudyTimes, QStringLiteral("2020–2024"));
    EXPECT_EQ(a.DiplomWork, QStringLiteral("Робота"));
    EXPECT_EQ(a.AttestationInfo, QStringLiteral("Атестована"));
    EXPECT_EQ(a.DPA, QStringList{QStringLiteral("5")});
    // Mark texts such as "зар" and "." are kept as written, not turned into numbers.
    EXPECT_EQ(a.Marks, (QStringList{QStringLiteral("зар"), QStringLiteral(".")}));
    EXPECT_FALSE(a.IsDublicat);
    const TPupil &b = state.Pupils[1];
    // An empty birthday cell gives 0 and no message, unlike text that is no date.
    EXPECT_EQ(b.Birthday, 0);
    // An empty mark cell is kept as an empty string, so the list still has one entry per subject.
    EXPECT_EQ(b.Marks, (QStringList{QStringLiteral("4"), QString()}));
}

// The same small grade sheet saved by LibreOffice and Gnumeric in each format.
class RealFixture : public GradeSheetImport, public ::testing::WithParamInterface<const char *> {};

TEST_P(RealFixture, SameContentFromEveryProgramAndFormat)
{
    TAppState state;
    QStringList messages;
    TImportCallbacks cb;
    // Messages are gathered through the callback, to check that they reach it and not only the
    // result.
    cb.Message = [&](const TImportMessage &m) { messages.append(m.Text); };
    const TImportResult r =
        ImportGradeSheet(state, QStringLiteral(BLANKER_TEST_DATA_DIR "/import/") + QString::fromUtf8(GetParam()), cb);
    ASSERT_EQ(r.Status, TImportStatus::Imported) << (r.Messages.isEmpty() ? std::string() : r.Messages[0].Text.toStdString());
    EXPECT_EQ(r.TemplateVersion, 5);
    EXPECT_EQ(r.MarkSystem, 12);
    EXPECT_EQ(state.DpaNames, QStringList{QStringLiteral("Іспит")});
    EXPECT_EQ(state.SubjectNames.items(), (QStringList{QStringLiteral("Філософія=90~3"), QStringLiteral("Фізика=135~4,5"),
                                                       QStringLiteral("Історія*України=60~0")}));
    ASSERT_EQ(state.Pupils.size(), 3);
    const TPupil &a = state.Pupils[0];
    EXPECT_EQ(a.FIO, QStringLiteral("Бондаренко Анна Петрівна"));
    EXPECT_EQ(a.Number, QStringLiteral("012345"));
    EXPECT_EQ(DateFromSerial(a.Birthday), QDate(2002, 5, 5));
    EXPECT_EQ(a.DiplomWork, QStringLiteral("Система обліку\nуспішності студентів"));
    EXPECT_EQ(a.DPA, QStringList{QStringLiteral("12")});
    EXPECT_EQ(a.Marks, (QStringList{QStringLiteral("10"), QStringLiteral("зар"), QStringLiteral(".")}));
    const TPupil &b = state.Pupils[1];
    EXPECT_EQ(b.FIO, QStringLiteral("Мельник Остап Юрійович"));
    // The birthday typed as text gives 0 and the one birthday message checked at the end.
    EXPECT_EQ(b.Birthday, 0); // typed as text
    EXPECT_EQ(b.RegNum, QString());
    EXPECT_EQ(b.Marks, (QStringList{QString(), QStringLiteral("11"), QStringLiteral("9,5")}));
    const TPupil &c = state.Pupils[2];
    EXPECT_EQ(c.Number, QStringLiteral("123456"));
    // A number without a date format is taken as a day count all the same.
    EXPECT_EQ(c.Birthday, 37000); // a plain number is days
    EXPECT_EQ(c.DPA, QStringList{QString()});
    // A fractional mark, 0.25, is written with the locale's comma.
    EXPECT_EQ(c.Marks, (QStringList{QStringLiteral("12"), QString(), QStringLiteral("0,25")}));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Неправильний формат дати народження\r\n(Мельник Остап Юрійович)")});
}

INSTANTIATE_TEST_SUITE_P(Programs, RealFixture,
                         ::testing::Values("lo-grade-sheet.xlsx", "lo-grade-sheet.ods", "lo-grade-sheet.xls",
                                           "gnumeric-grade-sheet.xlsx", "gnumeric-grade-sheet.ods",
                                           "gnumeric-grade-sheet.xls"));

// Long Cyrillic texts (in .xls their shared strings run on into CONTINUE
// records) and a workbook counting its dates from 1904.
class LongTexts : public GradeSheetImport, public ::testing::WithParamInterface<const char *> {};

TEST_P(LongTexts, EveryFormatReadsTheSame)
{
    TAppState state;
    const TImportResult r =
        ImportGradeSheet(state, QStringLiteral(BLANKER_TEST_DATA_DIR "/import/") + QString::fromUtf8(GetParam()));
    ASSERT_TRUE(r.Imported());
    EXPECT_EQ(r.MarkSystem, 100);
    EXPECT_TRUE(state.DpaNames.isEmpty());
    ASSERT_EQ(state.SubjectNames.count(), 60);
    for (int i = 0; i < 60; ++i) {
        // Hours cycle 90, 105, 120 and credits 3, 4, 5 over every three subjects: subject 1 is
        // =90~3, subject 2 =105~4, subject 3 =120~5.
        const QString expected =
            QStringLiteral("Дисципліна вільного вибору студента номер %1: теорія та практика прикладних досліджень=%2~%3")
                .arg(i + 1)
                .arg(90 + 15 * (i % 3))
                .arg(3 + i % 3);
        EXPECT_EQ(state.SubjectNames[i], expected);
    }
    ASSERT_EQ(state.Pupils.size(), 2);
    const TPupil &a = state.Pupils[0];
    EXPECT_EQ(a.FIO, QStringLiteral("Вакуленко-Сіра Соломія Степанівна"));
    EXPECT_EQ(a.Number, QStringLiteral("000017"));
    EXPECT_EQ(DateFromSerial(a.Birthday), QDate(1999, 12, 31));
    EXPECT_TRUE(a.DiplomWork.endsWith(QStringLiteral("в умовах воєнного стану та післявоєнного відновлення")));
    ASSERT_EQ(a.Marks.size(), 60);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(a.Marks[i], QString::number(60 + i % 41));
    // The second graduate's date must come out right in a workbook counting from 1904, so the
    // import has to honour the workbook's date base.
    EXPECT_EQ(DateFromSerial(state.Pupils[1].Birthday), QDate(1904, 1, 2));
    EXPECT_EQ(state.Pupils[1].Marks, QStringList(60, QStringLiteral("зар")));
}

INSTANTIATE_TEST_SUITE_P(Formats, LongTexts,
                         ::testing::Values("lo-long-texts.xlsx", "lo-long-texts.xls", "lo-long-texts.ods"));

TEST_F(GradeSheetImport, XlsActiveSheetAndFormulaResults)
{
    // Saved by LibreOffice: the second of two sheets is active, and the mark
    // N5 is the formula =2+2, kept in the file as its cached result.
    TAppState state;
    const TImportResult r = ImportGradeSheet(state, QStringLiteral(BLANKER_TEST_DATA_DIR "/import/lo-second-sheet-active.xls"));
    ASSERT_TRUE(r.Imported()) << (r.Messages.isEmpty() ? std::string() : r.Messages[0].Text.toStdString());
    // Only the active sheet is read, so its one subject and graduate are the ones expected.
    EXPECT_EQ(state.SubjectNames.items(), QStringList{QStringLiteral("Логіка=30~0")});
    ASSERT_EQ(state.Pupils.size(), 1);
    EXPECT_EQ(state.Pupils[0].FIO, QStringLiteral("Савчук Тарас"));
    EXPECT_EQ(state.Pupils[0].DPA, QStringList{QStringLiteral("5")});
    // The formula's cached result, 4, is taken as the mark.
    EXPECT_EQ(state.Pupils[0].Marks, QStringList{QStringLiteral("4")});
}

TEST_F(GradeSheetImport, OldOrUnreadableTemplateVersionRefusesAndKeepsEarlierData)
{
    // Refused: version 4, nothing, text that is no number, a fraction and a negative number.
    const char *refused[] = {"#4", "", "5a", "#5.5", "#-5"};
    for (const char *version : refused) {
        ASSERT_TRUE(testwb::WriteGridXlsx(path("v.xlsx"), Sheet(QString::fromUtf8(version))));
        TAppState state;
        FillEarlier(state);
        const TImportResult r = ImportGradeSheet(state, path("v.xlsx"));
        EXPECT_EQ(r.Status, TImportStatus::Refused) << version;
        ASSERT_EQ(r.Messages.size(), 1) << version;
        // The same text for every refused version, as an error, with the earlier data left in
        // place.
        EXPECT_EQ(r.Messages[0].Text, kOldTemplate);
        EXPECT_EQ(r.Messages[0].Kind, TImportMessage::Error);
        ExpectEarlierKept(state);
    }
    // A spreadsheet with nothing of the template is named as such.
    const QList<QStringList> shopping = {{QStringLiteral("Товар"), QStringLiteral("Ціна")},
                                         {QStringLiteral("Хліб"), QStringLiteral("30")},
                                         {QStringLiteral("Молоко"), QStringLiteral("45")}};
    ASSERT_TRUE(testwb::WriteGridXlsx(path("покупки.xlsx"), shopping));
    {
        TAppState state;
        const TImportResult r = ImportGradeSheet(state, path("покупки.xlsx"));
        EXPECT_EQ(r.Status, TImportStatus::Refused);
        ASSERT_EQ(r.Messages.size(), 1);
        // Without any part of the template the message adds a sentence naming the file.
        EXPECT_EQ(r.Messages[0].Text, kOldTemplate + QStringLiteral("\rФайл «покупки.xlsx» не схожий на оціночну "
                                                                     "відомість, створену за шаблоном програми."));
    }
    // Accepted: the text "5" as well as the number 5, a later version, and 5.0, which is whole.
    const char *accepted[] = {"#5", "5", "#6", "#5.0"};
    for (const char *version : accepted) {
        ASSERT_TRUE(testwb::WriteGridXlsx(path("v.xlsx"), Sheet(QString::fromUtf8(version))));
        TAppState state;
        EXPECT_EQ(ImportGradeSheet(state, path("v.xlsx")).Status, TImportStatus::Imported) << version;
        // Each accepted sheet gives both graduates of Sheet().
        EXPECT_EQ(state.Pupils.size(), 2);
    }
}

TEST_F(GradeSheetImport, MarkSystemFromC1)
{
    struct Case {
        const char *c1;
        int reported;
        bool applied;
        bool useEcts;
        int markSystem;
    } cases[] = {
        {"#5", 5, true, false, 0},   {"#12", 12, true, false, 1}, {"#100", 100, true, true, 1},
        {"#7", 7, false, true, 1},   {"сто", 0, false, true, 1},  {"", 0, false, true, 1},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(testwb::WriteGridXlsx(path("m.xlsx"), Sheet(QStringLiteral("#5"), QString::fromUtf8(c.c1))));
        // Start from the 12-point scale with ECTS on: what C1 leaves alone stays.
        TAppState state;
        state.Marks.UseECTS = true;
        state.Marks.MarkSystem = 1;
        const TImportResult r = ImportGradeSheet(state, path("m.xlsx"));
        EXPECT_EQ(r.MarkSystem, c.reported) << c.c1;
        EXPECT_EQ(state.Marks.UseECTS, c.useEcts) << c.c1;
        EXPECT_EQ(state.Marks.MarkSystem, c.markSystem) << c.c1;
        TMarkOptions options;
        options.UseECTS = true;
        options.MarkSystem = 1;
        // ApplyMarkSystem on the same starting options must say whether C1's value was applied,
        // matching what the import did to the state; 12 counts as applied because it turns ECTS
        // off.
        EXPECT_EQ(ApplyMarkSystem(options, r.MarkSystem), c.applied) << c.c1;
    }
}

TEST_F(GradeSheetImport, EmptyStateAttestationBlockAndEmptyHoursOrCredits)
{
    // L holds the first "*", so the exam block is empty; M and N are subjects closed by O; N has
    // credits 2 and no hours, M has hours 60 and no credits.
    const QList<QStringList> grid = {
        {"", "#5", "#12"},
        testwb::FixedColumns() + QStringList{"*", "Логіка", "Етика", "*"},
        testwb::FixedColumns() + QStringList{"", "", "#2"},
        testwb::FixedColumns() + QStringList{"", "#60"},
        QStringList{"", "Гнатюк Юлія", "", "", "", "", "", "", "", "", "", "*", "11", "12"},
    };
    ASSERT_TRUE(testwb::WriteGridXlsx(path("e.xlsx"), grid));
    TAppState state;
    ASSERT_TRUE(ImportGradeSheet(state, path("e.xlsx")).Imported());
    EXPECT_TRUE(state.DpaNames.isEmpty());
    // A missing hours or credits value is written as 0.
    EXPECT_EQ(state.SubjectNames.items(), (QStringList{QStringLiteral("Логіка=60~0"), QStringLiteral("Етика=0~2")}));
    ASSERT_EQ(state.Pupils.size(), 1);
    // With no exam names each graduate's exam list is empty too, so the "*" in L5 is not read as a
    // result.
    EXPECT_TRUE(state.Pupils[0].DPA.isEmpty());
    EXPECT_EQ(state.Pupils[0].Marks, (QStringList{QStringLiteral("11"), QStringLiteral("12")}));
}

TEST_F(GradeSheetImport, NoGraduateWhenTheFirstNameIsEmpty)
{
    QList<QStringList> grid = Sheet();
    // B6 still holds a name, so this shows that reading stops at the first empty name and does not
    // skip over it.
    grid[4][1].clear(); // B5 empty: the list ends before it starts
    ASSERT_TRUE(testwb::WriteGridXlsx(path("n.xlsx"), grid));
    TAppState state;
    FillEarlier(state);
    ASSERT_TRUE(ImportGradeSheet(state, path("n.xlsx")).Imported());
    EXPECT_TRUE(state.Pupils.isEmpty());
    // With no graduates no one is current, shown by -1; the headers are still replaced.
    EXPECT_EQ(state.PupilIndex, -1);
    EXPECT_EQ(state.DpaNames, QStringList{QStringLiteral("Іспит")});
    EXPECT_EQ(state.SubjectNames.count(), 2);
}

TEST_F(GradeSheetImport, OnlyAnExactStarClosesAHeaderBlock)
{
    // " *" and "**" are taken as exam names, N's "*" closes the exams, P's closes the subjects,
    // and Q lies past the block.
    const QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{" *", "**", "*", "Хімія", "*", "Поза відомістю"},
        {},
        {},
        QStringList{"", "Білоус Дарина", "", "", "", "", "", "", "", "", "", "4", "5", "", "3", "", "9"},
    };
    ASSERT_TRUE(testwb::WriteGridXlsx(path("s.xlsx"), grid));
    TAppState state;
    ASSERT_TRUE(ImportGradeSheet(state, path("s.xlsx")).Imported());
    EXPECT_EQ(state.DpaNames, (QStringList{QStringLiteral(" *"), QStringLiteral("**")}));
    EXPECT_EQ(state.SubjectNames.items(), QStringList{QStringLiteral("Хімія=0~0")});
    EXPECT_EQ(state.Pupils[0].DPA, (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    // The "9" under Q is dropped because Q lies past the closing star.
    EXPECT_EQ(state.Pupils[0].Marks, QStringList{QStringLiteral("3")});
}

TEST_F(GradeSheetImport, RepeatedSubjectKeepsEveryColumnAndWarns)
{
    const QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"*", "Філософія", "Фізика", "ФІЛОСОФІЯ", "*"},
        testwb::FixedColumns() + QStringList{"", "#3", "#4", "#2"},
        testwb::FixedColumns() + QStringList{"", "#90", "#120", "#60"},
        QStringList{"", "Кравчук Назар", "", "", "", "", "", "", "", "", "", "*", "5", "4", "3"},
    };
    ASSERT_TRUE(testwb::WriteGridXlsx(path("r.xlsx"), grid));
    TAppState state;
    const TImportResult r = ImportGradeSheet(state, path("r.xlsx"));
    // The repeat is found without regard to case, yet both columns stay as separate subjects.
    ASSERT_TRUE(r.Imported());
    EXPECT_EQ(state.SubjectNames.items(), (QStringList{QStringLiteral("Філософія=90~3"), QStringLiteral("Фізика=120~4"),
                                                       QStringLiteral("ФІЛОСОФІЯ=60~2")}));
    // Each mark stays with its own column's subject.
    EXPECT_EQ(state.Pupils[0].Marks, (QStringList{QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3")}));
    ASSERT_EQ(r.Messages.size(), 1);
    EXPECT_EQ(r.Messages[0].Kind, TImportMessage::Warning);
    // The warning quotes the name as first written and lists both columns, M and O.
    EXPECT_TRUE(r.Messages[0].Text.contains(QStringLiteral("«Філософія»"))) << r.Messages[0].Text.toStdString();
    EXPECT_TRUE(r.Messages[0].Text.contains(QStringLiteral("M, O"))) << r.Messages[0].Text.toStdString();
}

TEST_F(GradeSheetImport, EqualsSignInASubjectNameIsReported)
{
    const QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"*", "Фізика", "E=mc2", "*"},
        testwb::FixedColumns() + QStringList{"", "#3", "#2"},
        testwb::FixedColumns() + QStringList{"", "#90", "#60"},
        QStringList{"", "Кравчук Назар", "", "", "", "", "", "", "", "", "", "*", "5", "4"},
    };
    ASSERT_TRUE(testwb::WriteGridXlsx(path("eq.xlsx"), grid));
    TAppState state;
    const TImportResult r = ImportGradeSheet(state, path("eq.xlsx"));
    ASSERT_TRUE(r.Imported());
    // The name is kept whole, so the entry holds two "=" signs; the warning names the subject and
    // its column.
    EXPECT_EQ(state.SubjectNames[1], QStringLiteral("E=mc2=60~2"));
    ASSERT_EQ(r.Messages.size(), 1);
    EXPECT_TRUE(r.Messages[0].Text.contains(QStringLiteral("«E=mc2» (стовпець N)"))) << r.Messages[0].Text.toStdString();
}

TEST_F(GradeSheetImport, MissingClosingStarEndsAtTheLastUsedColumn)
{
    // Subjects without their "*": the block ends at column O, the last one
    // with a value anywhere in the rows read.
    const QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"*", "Логіка", "Етика"},
        {},
        {},
        QStringList{"", "Руденко Софія", "", "", "", "", "", "", "", "", "", "", "5", "4", "3"},
    };
    ASSERT_TRUE(testwb::WriteGridXlsx(path("c.xlsx"), grid));
    TAppState state;
    const TImportResult r = ImportGradeSheet(state, path("c.xlsx"));
    ASSERT_TRUE(r.Imported());
    // The header-less column O becomes a subject with an empty name, so its marks still have a
    // place.
    EXPECT_EQ(state.SubjectNames.items(),
              (QStringList{QStringLiteral("Логіка=0~0"), QStringLiteral("Етика=0~0"), QStringLiteral("=0~0")}));
    EXPECT_EQ(state.Pupils[0].Marks, (QStringList{QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3")}));
    ASSERT_EQ(r.Messages.size(), 1);
    EXPECT_TRUE(r.Messages[0].Text.contains(QStringLiteral("перелік предметів")));

    // No "*" at all: the attestation block takes every header, no subjects.
    const QList<QStringList> none = {{"", "#5", "#5"}, testwb::FixedColumns() + QStringList{"Іспит", "Логіка"},
                                     {}, {}, QStringList{"", "Руденко Софія"}};
    ASSERT_TRUE(testwb::WriteGridXlsx(path("c2.xlsx"), none));
    // Reuses the state of the first import, so the headers checked below have replaced those.
    const TImportResult r2 = ImportGradeSheet(state, path("c2.xlsx"));
    ASSERT_TRUE(r2.Imported());
    EXPECT_EQ(state.DpaNames, (QStringList{QStringLiteral("Іспит"), QStringLiteral("Логіка")}));
    EXPECT_TRUE(state.SubjectNames.isEmpty());
    // Two messages, one more than with a closing star after the exams.
    EXPECT_EQ(r2.Messages.size(), 2);
}

TEST_F(GradeSheetImport, BirthdayValues)
{
    testwb::XlsxOptions o;
    // Style 1 uses built-in number format 14, a date format, and style 0 the general format.
    o.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>";
    struct Case {
        // Only the E cell changes, and F5 and row 6 follow it to check that reading goes on past
        // whatever E5 holds.
        const char *cell; // the E cell of the row
        double birthday;
        bool message;
    } cases[] = {
        {"<c r=\"E5\" s=\"1\"><v>37381</v></c>", 37381, false},
        {"<c r=\"E5\"><v>37000</v></c>", 37000, false},
        {"", 0, false},
        {"<c r=\"E5\" t=\"str\"><f>\"\"</f><v></v></c>", 0, false},
        {"<c r=\"E5\" t=\"inlineStr\"><is><t>05.05.2002</t></is></c>", 0, true},
        {"<c r=\"E5\" t=\"e\"><v>#VALUE!</v></c>", 0, true},
        {"<c r=\"E5\" t=\"b\"><v>1</v></c>", 0, true},
    };
    for (const Case &c : cases) {
        // Row 2 closes both blocks at once, so the sheet has no exams and no subjects and only the
        // fixed columns are read.
        const QByteArray data = testwb::GridSheetData({{"", "#5", "#5"}, testwb::FixedColumns() + QStringList{"*", "*"}})
            + "<row r=\"5\"><c r=\"B5\" t=\"inlineStr\"><is><t>Олійник Марія</t></is></c>" + c.cell
            + "<c r=\"F5\" t=\"inlineStr\"><is><t>далі</t></is></c></row>"
              "<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>Наступний</t></is></c></row>";
        ASSERT_TRUE(testwb::WriteZip(path("b.xlsx"), testwb::XlsxParts(data, o)));
        TAppState state;
        const TImportResult r = ImportGradeSheet(state, path("b.xlsx"));
        ASSERT_TRUE(r.Imported()) << c.cell;
        ASSERT_EQ(state.Pupils.size(), 2) << c.cell;
        EXPECT_EQ(state.Pupils[0].Birthday, c.birthday) << c.cell;
        EXPECT_EQ(state.Pupils[0].PrevDoc, QStringLiteral("далі")) << c.cell;
        EXPECT_EQ(r.Messages.size(), c.message ? 1 : 0) << c.cell;
        if (c.message) {
            EXPECT_EQ(r.Messages[0].Text, QStringLiteral("Неправильний формат дати народження\r\n(Олійник Марія)"));
        }
    }
}

TEST_F(GradeSheetImport, StopButtonAtEachStage)
{
    ASSERT_TRUE(testwb::WriteGridXlsx(path("stop.xlsx"), Sheet()));
    struct Case {
        // Counted from 1, so 1 stops on the first progress report.
        int stopAtCall; // progress call on which Stop is pressed
        TImportStatus status;
        int pupils;
        int dpaNames;
    } cases[] = {
        {1, TImportStatus::Stopped, 1, 1},  // right after opening: nothing changes
        {2, TImportStatus::Imported, 0, 1}, // during the headers: headers, no graduate
        {5, TImportStatus::Imported, 1, 1}, // after the first graduate
    };
    for (const Case &c : cases) {
        TAppState state;
        FillEarlier(state);
        int calls = 0;
        int lastTotal = -1;
        TImportCallbacks cb;
        cb.Progress = [&](int, int total) {
            lastTotal = total;
            if (++calls == c.stopAtCall)
                state.StopRequested = true;
        };
        const TImportResult r = ImportGradeSheet(state, path("stop.xlsx"), cb);
        EXPECT_EQ(r.Status, c.status) << c.stopAtCall;
        EXPECT_EQ(state.Pupils.size(), c.pupils) << c.stopAtCall;
        EXPECT_EQ(state.DpaNames.size(), c.dpaNames) << c.stopAtCall;
        // The import clears the request itself, so a stop does not carry over into the next
        // import.
        EXPECT_FALSE(state.StopRequested);
        // The total reported is the number of graduates, two in Sheet().
        EXPECT_EQ(lastTotal, 2);
        if (c.status == TImportStatus::Stopped)
            ExpectEarlierKept(state);
        else
            EXPECT_TRUE(r.StoppedEarly);
    }
}

// Files that cannot be read: a clear message naming the file, earlier data kept.
TEST_F(GradeSheetImport, UnreadableFilesAreReportedAndChangeNothing)
{
    ASSERT_TRUE(testwb::WriteGridXlsx(path("good.xlsx"), Sheet()));
    QFile good(path("good.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path(name);
    };
    QByteArray flipped = bytes;
    // Damage the compressed data of every part, keeping the directory.
    for (qsizetype i = 60; i < flipped.size() / 2; i += 7)
        flipped[i] = char(flipped[i] ^ 0x5A);
    // 512 zero bytes opened by the same eight-byte signature as the bad.xls case below, followed
    // by a UTF-16LE stream name, to be reported as protected by a password.
    QByteArray encryptedOoxml(512, '\0');
    encryptedOoxml.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    encryptedOoxml += QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    // A package with no workbook relationship is reported as not a workbook.
    testwb::WriteZip(path("docx.xlsx"), {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                         {QStringLiteral("word/document.xml"), "<w:document/>"}});
    // A root relationship to a binary workbook part gives a message naming .xlsb.
    testwb::WriteZip(path("binary.xlsb"),
                     {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                      {QStringLiteral("_rels/.rels"),
                       "<Relationships><Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                       "2006/relationships/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>"},
                      {QStringLiteral("xl/workbook.bin"), QByteArray("\x83\x01\x00", 3)}});
    // The sheet part is passed as WriteZip's third argument, and the import must report a password
    // in that case.
    testwb::WriteZip(path("secret.xlsx"), testwb::XlsxParts(testwb::GridSheetData(Sheet())),
                     QStringLiteral("xl/worksheets/sheet1.xml"));

    struct Case {
        QString file;
        const char *reason;
    } cases[] = {
        {path("missing.xlsx"), "не знайдено"},
        {write("empty.xlsx", {}), "порожній"},
        {write("text.xlsx", "Прізвище;Ім'я\n"), "не книга"},
        {write("truncated.xlsx", bytes.left(bytes.size() / 2)), "пошкоджено"},
        {write("flipped.xlsx", flipped), "пошкоджено"},
        {write("encrypted.xlsx", encryptedOoxml), "паролем"},
        {path("docx.xlsx"), "не книга"},
        {path("binary.xlsb"), ".xlsb"},
        {path("secret.xlsx"), "паролем"},
        {write("bad.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x01')), ""},
    };
    for (const Case &c : cases) {
        TAppState state;
        FillEarlier(state);
        const TImportResult r = ImportGradeSheet(state, c.file);
        EXPECT_EQ(r.Status, TImportStatus::Failed) << c.file.toStdString();
        ASSERT_EQ(r.Messages.size(), 1) << c.file.toStdString();
        // Every message opens with the same phrase and contains the full path of the file.
        EXPECT_TRUE(r.Messages[0].Text.startsWith(QStringLiteral("Не вдалося відкрити файл"))) << c.file.toStdString();
        EXPECT_TRUE(r.Messages[0].Text.contains(c.file)) << r.Messages[0].Text.toStdString();
        EXPECT_TRUE(r.Messages[0].Text.contains(QString::fromUtf8(c.reason))) << r.Messages[0].Text.toStdString();
        ExpectEarlierKept(state);
    }
}

TEST_F(GradeSheetImport, LimitsStopHostileFiles)
{
    // Many graduates, many header columns and a large part, each past a
    // small limit.
    QList<QStringList> grid = Sheet();
    // Thirty more graduates make 32 in all, past a limit of 20.
    for (int i = 0; i < 30; ++i)
        grid.append(QStringList{"", QStringLiteral("Випускник %1").arg(i)});
    ASSERT_TRUE(testwb::WriteGridXlsx(path("rows.xlsx"), grid));
    QStringList wide = testwb::FixedColumns();
    // Eleven fixed and forty subject columns make 51, past a limit of 30.
    for (int i = 0; i < 40; ++i)
        wide.append(QStringLiteral("Предмет %1").arg(i));
    ASSERT_TRUE(testwb::WriteGridXlsx(path("cols.xlsx"), {{"", "#5", "#5"}, wide, {}, {}, {"", "Хтось"}}));
    // Blanks before the first row compress to almost nothing.
    const QByteArray huge = QByteArray(3 * 1024 * 1024, ' ') + testwb::GridSheetData(Sheet());
    ASSERT_TRUE(testwb::WriteZip(path("bomb.xlsx"), testwb::XlsxParts(huge)));

    // An .ods whose one graduate row repeats a million times, and one whose
    // header cell repeats across a million columns.
    const QByteArray head = "<table:table table:name=\"В\"><table:table-row><table:table-cell/>"
                            "<table:table-cell office:value-type=\"float\" office:value=\"5\"/>"
                            "<table:table-cell office:value-type=\"float\" office:value=\"5\"/></table:table-row>";
    // Rows 2 to 4 are empty through one repeat of 3; the next row then repeats a million times.
    ASSERT_TRUE(testwb::WriteOds(path("rows.ods"),
                                 head + "<table:table-row table:number-rows-repeated=\"3\"/>"
                                        "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell/>"
                                        "<table:table-cell office:value-type=\"string\"><text:p>Копія</text:p>"
                                        "</table:table-cell></table:table-row></table:table>"));
    // Eleven empty cells, then one header cell repeated across a million columns.
    ASSERT_TRUE(testwb::WriteOds(path("cols.ods"),
                                 head + "<table:table-row><table:table-cell table:number-columns-repeated=\"11\"/>"
                                        "<table:table-cell table:number-columns-repeated=\"1000000\" "
                                        "office:value-type=\"string\"><text:p>Предмет</text:p></table:table-cell>"
                                        "</table:table-row></table:table>"));

    TSheetLimits limits;
    limits.MaxRows = 20;
    limits.MaxColumns = 30;
    limits.MaxUncompressedBytes = 1024 * 1024;
    struct Case {
        const char *file;
        const char *text;
    } cases[] = {{"rows.xlsx", "понад 20 рядків"}, {"cols.xlsx", "понад 30 стовпців"}, {"bomb.xlsx", "завеликий"},
                 {"rows.ods", "понад 20 рядків"},  {"cols.ods", "понад 30 стовпців"}};
    for (const Case &c : cases) {
        TAppState state;
        FillEarlier(state);
        const TImportResult r = ImportGradeSheet(state, path(QString::fromUtf8(c.file)), {}, limits);
        EXPECT_EQ(r.Status, TImportStatus::Failed) << c.file;
        ASSERT_FALSE(r.Messages.isEmpty()) << c.file;
        // The last message must be the error, whatever warnings come before it.
        EXPECT_EQ(r.Messages.last().Kind, TImportMessage::Error);
        EXPECT_TRUE(r.Messages.last().Text.contains(QString::fromUtf8(c.text))) << r.Messages.last().Text.toStdString();
        ExpectEarlierKept(state);
    }
    // Within the default limits the same files import.
    TAppState state;
    EXPECT_TRUE(ImportGradeSheet(state, path("rows.xlsx")).Imported());
    // With the default limits all 32 graduates import.
    EXPECT_EQ(state.Pupils.size(), 32);
    EXPECT_TRUE(ImportGradeSheet(state, path("bomb.xlsx")).Imported());
}

TEST_F(GradeSheetImport, CellLimitAndOverlongOdsTexts)
{
    // Too many cells in all: refused as too large.
    ASSERT_TRUE(testwb::WriteGridXlsx(path("cells.xlsx"), Sheet()));
    TSheetLimits limits;
    // Sheet() holds more than ten cells, so even this small sheet is too large.
    limits.MaxCells = 10;
    TAppState state;
    FillEarlier(state);
    const TImportResult r = ImportGradeSheet(state, path("cells.xlsx"), {}, limits);
    EXPECT_EQ(r.Status, TImportStatus::Failed);
    ASSERT_EQ(r.Messages.size(), 1);
    EXPECT_TRUE(r.Messages[0].Text.contains(QStringLiteral("завеликий")));
    ExpectEarlierKept(state);

    // A long header row over many short rows: the sheet holds few cells,
    // but every graduate would hold a mark for every subject.
    QList<QStringList> wide = Sheet();
    for (int i = 0; i < 100; ++i)
        wide[1].insert(wide[1].size() - 1, QStringLiteral("Предмет %1").arg(i));
    for (int i = 0; i < 60; ++i)
        wide.append(QStringList{QString(), QStringLiteral("Випускник %1").arg(i)});
    ASSERT_TRUE(testwb::WriteGridXlsx(path("wide.xlsx"), wide));
    // 62 graduates with 102 marks each make 6324, over the limit of 2000, while the sheet itself
    // holds fewer.
    limits.MaxCells = 2000; // the sheet holds about 1200 cells; the marks would be over 6000
    TAppState widened;
    FillEarlier(widened);
    const TImportResult w = ImportGradeSheet(widened, path("wide.xlsx"), {}, limits);
    EXPECT_EQ(w.Status, TImportStatus::Failed);
    ASSERT_FALSE(w.Messages.isEmpty());
    EXPECT_TRUE(w.Messages.last().Text.contains(QStringLiteral("завелика"))) << w.Messages.last().Text.toStdString();
    ExpectEarlierKept(widened);
    EXPECT_TRUE(ImportGradeSheet(widened, path("wide.xlsx")).Imported()); // within the default limits

    // A name made of a hundred thousand thousand-space elements is more than
    // a cell holds: refused with its cell, the earlier group kept.
    QByteArray spaces;
    // A hundred thousand elements of a thousand spaces each make a hundred million characters, far
    // past 32767.
    for (int i = 0; i < 100000; ++i)
        spaces += "<text:s text:c=\"1000\"/>";
    const QByteArray table = "<table:table table:name=\"В\"><table:table-row><table:table-cell/>"
                             "<table:table-cell office:value-type=\"float\" office:value=\"5\"/>"
                             "<table:table-cell office:value-type=\"float\" office:value=\"5\"/></table:table-row>"
                             "<table:table-row><table:table-cell table:number-columns-repeated=\"11\"/>"
                             "<table:table-cell office:value-type=\"string\"><text:p>*</text:p></table:table-cell>"
                             "<table:table-cell office:value-type=\"string\"><text:p>*</text:p></table:table-cell>"
                             "</table:table-row><table:table-row table:number-rows-repeated=\"2\"/>"
                             "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"string\">"
                             "<text:p>Я"
        + spaces + "</text:p></table:table-cell></table:table-row></table:table>";
    ASSERT_TRUE(testwb::WriteOds(path("spaces.ods"), table));
    TAppState spaced;
    FillEarlier(spaced);
    const TImportResult sp = ImportGradeSheet(spaced, path("spaces.ods"));
    EXPECT_EQ(sp.Status, TImportStatus::Failed);
    ASSERT_EQ(sp.Messages.size(), 1);
    // The message names the graduate's cell, B5.
    EXPECT_TRUE(sp.Messages[0].Text.contains(QStringLiteral("клітинки B5 довший за 32767"))) << sp.Messages[0].Text.toStdString();
    ExpectEarlierKept(spaced);
}

TEST_F(GradeSheetImport, TextsLongerThanACellHoldsAreRefusedWithTheCell)
{
    struct Case {
        const char *what;
        int row, col; // 0-based in Sheet()
        qsizetype length;
        const char *cell; // empty: imported
    };
    // J5 is the thesis title; 32767 is the most a cell holds, so 32768 is refused, and a name in
    // B6 and a subject in N2 are refused the same way.
    const Case cases[] = {
        {"a thesis title of a cell's most", 4, 9, 32767, ""},
        {"a thesis title one past it", 4, 9, 32768, "J5"},
        {"a name far past it", 5, 1, 200000, "B6"},
        {"a subject name", 1, 13, 40000, "N2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QStringList> grid = Sheet();
        // Words of five letters, as in a real title.
        QString text = QStringLiteral("слово ").repeated(c.length / 6 + 1).left(c.length);
        grid[c.row][c.col] = text;
        ASSERT_TRUE(testwb::WriteGridXlsx(path("long.xlsx"), grid));
        TAppState state;
        FillEarlier(state);
        const TImportResult r = ImportGradeSheet(state, path("long.xlsx"));
        if (!*c.cell) {
            EXPECT_TRUE(r.Imported());
            ASSERT_EQ(state.Pupils.size(), 2);
            // The title imports whole at the full length, with no character cut.
            EXPECT_EQ(state.Pupils[0].DiplomWork.size(), c.length);
            continue;
        }
        EXPECT_EQ(r.Status, TImportStatus::Failed);
        ASSERT_EQ(r.Messages.size(), 1);
        // The text names the cell and says the import stopped with the earlier data kept, and the
        // state below bears that out.
        EXPECT_EQ(r.Messages[0].Text,
                  QStringLiteral("Текст клітинки %1 довший за 32767 символів, а більше клітинка електронної таблиці "
                                 "не вміщає. Імпорт зупинено, попередні дані збережено.")
                      .arg(QString::fromUtf8(c.cell)));
        ExpectEarlierKept(state);
    }
}

TEST_F(GradeSheetImport, TextThatIsNotTextIsReplacedAndItsCellsNamed)
{
    // Bytes that are no UTF-8 in an .xlsx, and a UTF-16 half without its
    // pair (as an .xls can hold; in an .xlsx by its "_xD800_" escape).
    QList<QStringList> grid = Sheet();
    grid[4][1] = QStringLiteral("Бондаренко BADBYTES Анна");
    grid[5][1] = QStringLiteral("Мельник _xD800_ Остап");
    QByteArray data = testwb::GridSheetData(grid);
    // The bytes are put into the sheet XML after it is built, since a QString could not carry
    // them.
    data.replace("BADBYTES", "\xC3\x28\xFF");
    ASSERT_TRUE(testwb::WriteZip(path("bytes.xlsx"), testwb::XlsxParts(data)));
    TAppState state;
    const TImportResult r = ImportGradeSheet(state, path("bytes.xlsx"));
    ASSERT_TRUE(r.Imported());
    ASSERT_EQ(state.Pupils.size(), 2);
    // C3 begins a two-byte sequence but "(" cannot continue it, so C3 becomes one U+FFFD and "("
    // stays; FF is never valid and becomes another.
    EXPECT_EQ(state.Pupils[0].FIO, QStringLiteral("Бондаренко \uFFFD(\uFFFD Анна"));
    EXPECT_EQ(state.Pupils[1].FIO, QStringLiteral("Мельник \uFFFD Остап"));
    ASSERT_EQ(r.Messages.size(), 1);
    EXPECT_EQ(r.Messages[0].Kind, TImportMessage::Warning);
    // A single warning names both cells, B5 and B6.
    EXPECT_TRUE(r.Messages[0].Text.contains(QStringLiteral("У клітинках B5, B6 є байти, що не є текстом")))
        << r.Messages[0].Text.toStdString();
}

TEST(GradeSheetTemplate, DeliveredBesideTheProgramAndImportable)
{
    const QString file = QStringLiteral(BLANKER_BIN_DIR "/") + GradeSheetTemplateName();
    ASSERT_TRUE(QFile::exists(file));
    // Its name in Ukrainian letters only, the name older versions used still found.
    EXPECT_EQ(GradeSheetTemplateName(), QStringLiteral("Шаблон відомості.xltx"));
    // FindGradeSheetTemplate looks in the given folder and returns the full path of the file it
    // finds.
    EXPECT_EQ(FindGradeSheetTemplate(QStringLiteral(BLANKER_BIN_DIR)), file);
    TAppState state;
    const TImportResult r = ImportGradeSheet(state, file);
    ASSERT_TRUE(r.Imported());
    EXPECT_GE(r.TemplateVersion, kMinTemplateVersion);
    EXPECT_EQ(r.MarkSystem, 5);
    EXPECT_FALSE(state.DpaNames.isEmpty());
    EXPECT_FALSE(state.SubjectNames.isEmpty());
    // The template holds headers but no graduates, and it imports without any message.
    EXPECT_TRUE(state.Pupils.isEmpty());
    EXPECT_TRUE(r.Messages.isEmpty());
}

TEST(GradeSheetTemplate, FoundUnderItsNameOrTheNameOlderVersionsGaveIt)
{
    const QString current = QStringLiteral("Шаблон відомості.xltx");
    // The older name spells the letter і with a Latin i, so it differs from the current name only
    // in those two letters.
    const QString older = QStringLiteral("Шаблон в") + QLatin1Char('i') + QStringLiteral("домост") + QLatin1Char('i')
        + QStringLiteral(".xltx");
    const struct {
        QStringList present;
        QString found; // empty: none
    } cases[] = {
        {{current}, current},
        {{older}, older},
        {{older, current}, current},
        {{}, QString()},
        {{QStringLiteral("Шаблон відомості.xlsx")}, QString()},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        for (const QString &name : c.present) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Found files are given as full paths in the folder, and an empty string when there is
        // none.
        EXPECT_EQ(FindGradeSheetTemplate(dir.path()), c.found.isEmpty() ? QString() : dir.filePath(c.found))
            << c.present.join(QStringLiteral(", ")).toStdString();
    }
    // A folder of that name is no template.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(current));
    // The name alone is not enough: a folder under it is not found.
    EXPECT_TRUE(FindGradeSheetTemplate(dir.path()).isEmpty());
}
