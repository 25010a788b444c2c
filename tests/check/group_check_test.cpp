// The check of a whole group: a sheet with one fault per graduate, a clean
// group that reports nothing, and the faults that come from the layout, the
// header and the shared data.

#include "check/group_check.h"

#include "import/grade_sheet_import.h"
#include "layout/img_line.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/locale_format.h"
#include "workbook_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace blanker;

namespace {

QString Serial(int y, int m, int d)
{
    return u'#' + QString::number(SerialFromDate(QDate(y, m, d)));
}

class GroupCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        TFolders f;
        f.ExeDir = QStringLiteral(BLANKER_BIN_DIR "/");
        f.UserDataDir = dir.path() + u'/';
        f.TempDir = dir.path() + QStringLiteral("/tmp/");
        QDir().mkpath(f.TempDir);
        state = std::make_unique<TAppState>(f);
        shared = std::make_unique<TSharedData>(*state);
        state->Lines->CreateLayoutLines();
        QString error;
        ASSERT_TRUE(state->Layout->OpenLayoutFile(f.ExeDir + QStringLiteral("default.mkt"), true, &error))
            << error.toStdString();
        QCoreApplication::processEvents();
        // Shared data complete: every text filled, every date set and in order.
        for (const TSharedControl &c : shared->Controls())
            if (c.Kind != TSharedKind::Date)
                shared->SetText(c.Name, QStringLiteral("Текст"));
        shared->SetDate(QStringLiteral("dtpEntryDate"), QDate(2020, 9, 1));
        shared->SetDate(QStringLiteral("dtpExitDate"), QDate(2024, 6, 30));
        shared->SetDate(QStringLiteral("dtpVoteDate"), QDate(2024, 6, 20));
        shared->SetDate(QStringLiteral("dtpDate"), QDate(2024, 7, 1));
        state->SchoolName = QStringLiteral("Вінницький технічний\nколедж");
    }

    // A graduate's row: registration number, name, series, number, birthday,
    // the other texts, one exam and the marks of the two subjects.
    static QStringList Row(const QString &reg, const QString &name, const QString &seria, const QString &number,
                           const QString &birthday, const QString &mark1 = QStringLiteral("5"),
                           const QString &work = QStringLiteral("Робота"))
    {
        return {reg, name, seria, number, birthday, "Атестат", "ПЗСО", "ВНТУ", "2020–2024", work, "Атестована",
                "5",  "",   mark1, "4"};
    }

    void Import(const QList<QStringList> &graduates)
    {
        QList<QStringList> grid = {
            {"", "#5", "#5"},
            testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "Фізика", "*"},
            testwb::FixedColumns() + QStringList{"", "", "#3", "#4.5"},
            testwb::FixedColumns() + QStringList{"", "", "#90", "#135"},
        };
        grid += graduates;
        const QString path = dir.filePath(QStringLiteral("group.xlsx"));
        ASSERT_TRUE(testwb::WriteGridXlsx(path, grid));
        ASSERT_TRUE(ImportGradeSheet(*state, path).Imported());
    }

    static QList<QStringList> Clean()
    {
        return {Row("1/01", "Бондаренко Анна Іванівна", "В24", "000001", Serial(2003, 3, 1)),
                Row("1/02", "Мельник Остап Петрович", "В24", "000002", Serial(2002, 11, 20), "4")};
    }

    // The problems of one graduate (-1: the group) as "level|field|text" lines.
    QStringList Of(const TGroupCheck &check, int pupil) const
    {
        QStringList lines;
        for (const TCheckProblem &p : check.Problems)
            if (p.Pupil == pupil)
                lines << QStringLiteral("%1|%2|%3")
                             .arg(p.Level == TCheckLevel::Error ? QStringLiteral("E") : QStringLiteral("W"), p.Field,
                                  p.Text);
        return lines;
    }

    QTemporaryDir dir;
    std::unique_ptr<TAppState> state;
    std::unique_ptr<TSharedData> shared;
};

} // namespace

TEST_F(GroupCheck, CleanGroupReportsNothingAndLeavesTheStateAlone)
{
    Import(Clean());
    state->PupilIndex = 1;
    state->CurrentPage = pBack;
    const TDrawState draw = state->Draw;
    const TGroupCheck check = CheckGroup(*state, *shared);
    EXPECT_TRUE(check.Problems.isEmpty()) << CheckTable(*state, check).toStdString();
    EXPECT_EQ(check.Errors, 0);
    EXPECT_EQ(check.Warnings, 0);
    EXPECT_EQ(state->PupilIndex, 1);
    EXPECT_EQ(state->CurrentPage, pBack);
    EXPECT_EQ(state->Draw.DrawTarget, draw.DrawTarget);
    EXPECT_EQ(CheckSummary(check), QStringLiteral("помилок і попереджень немає"));
}

TEST_F(GroupCheck, EachGraduateWithOneFault)
{
    const QString born = Serial(2003, 3, 1);
    const QString longWork = QStringLiteral("дуже довга назва кваліфікаційної роботи ").repeated(30);
    QList<QStringList> rows = Clean();
    rows += {
        Row("1/03", "Коваль Ірина Петрівна", "В24", "000003", born, "7"),            // 2 mark
        Row("1/04", "Лисенко Марко Ігорович", "", "000004", born),                   // 3 series
        Row("1/05", "Гнатюк Олег Васильович", "В24", "", born),                      // 4 number
        Row("", "Ткаченко Ольга Сергіївна", "В24", "000006", born),                  // 5 registration
        Row("1/07", "Савчук Іван Олегович", "В24", "000007", ""),                    // 6 birthday
        Row("1/08", "Руденко Віра Андріївна", "В24", "000008", born),                // 7 same number as 8
        Row("1/09", "Кравець Юрій Данилович", "В24", "000008", born),                // 8
        Row("1/08", "Остапенко Яна Олегівна", "В24", "000010", born),                // 9 same reg. as 7
        Row("1/11", "Шевчук Тарас", "В24", "000011", born),                          // 10 two words
        Row("1/12", "Марченко Софія Ігорівна", "В24", "000012", Serial(2015, 1, 1)), // 11 too young
        Row("1/13", "Поліщук Денис Олегович", "В24", "000013", born, "5", longWork), // 12 long work
    };
    Import(rows);
    const TGroupCheck check = CheckGroup(*state, *shared);

    struct Expect {
        int pupil;
        const char *line; // the start of "level|field|text"
    };
    const Expect expected[] = {
        {2, "E|оцінка: Філософія|оцінку «7»"},
        {3, "E|серія|порожнє поле"},
        {4, "E|номер|порожнє поле"},
        {5, "E|реєстраційний номер|порожнє поле"},
        {6, "E|дата народження|немає дати народження"},
        {7, "E|номер диплома|«В24 000008» також у рядку 13"},
        {8, "E|номер диплома|«В24 000008» також у рядку 12"},
        {7, "E|реєстраційний номер|«1/08» також у рядку 14"},
        {9, "E|реєстраційний номер|«1/08» також у рядку 12"},
        {10, "W|прізвище, ім’я, по батькові|менше трьох слів"},
        {11, "W|дата народження|на дату в полі «Дата закінчення» випускникові 9 р."},
        {12, "E|Кваліфікаційна робота|текст займає 31 рядк., а графа має 4"},
    };
    for (const Expect &e : expected) {
        const QStringList lines = Of(check, e.pupil);
        const QString want = QString::fromUtf8(e.line);
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(want); });
        EXPECT_TRUE(found) << "graduate " << e.pupil << ": expected «" << e.line << "» among:\n"
                           << lines.join(u'\n').toStdString();
    }
    // Nothing else: the clean graduates and the group stay silent, and each
    // faulty graduate has only its own fault.
    EXPECT_TRUE(Of(check, -1).isEmpty()) << Of(check, -1).join(u'\n').toStdString();
    EXPECT_TRUE(Of(check, 0).isEmpty() && Of(check, 1).isEmpty());
    EXPECT_EQ(Of(check, 7).size(), 2);
    // The long work's extra rows run over the columns below it: each field it
    // meets is named once, with the work's text.
    int crossings = 0;
    for (const QString &line : Of(check, 12))
        if (line.contains(QStringLiteral("друкується поверх"))) {
            ++crossings;
            EXPECT_TRUE(line.contains(QStringLiteral("кваліфікаційної роботи дуже довга назва"))) << line.toStdString();
        }
    EXPECT_GE(crossings, 5) << Of(check, 12).join(u'\n').toStdString();
    EXPECT_EQ(check.Errors, 10 + crossings);
    EXPECT_EQ(check.Warnings, 2);
    // Errors before warnings within a graduate, graduates in sheet order.
    for (qsizetype i = 1; i < check.Problems.size(); ++i)
        EXPECT_LE(check.Problems[i - 1].Pupil, check.Problems[i].Pupil);
    const auto work = std::find_if(check.Problems.begin(), check.Problems.end(),
                                   [](const TCheckProblem &p) { return p.OverRows > 0; });
    ASSERT_NE(work, check.Problems.end());
    EXPECT_EQ(work->Pupil, 12);
    EXPECT_EQ(work->Spread, pTitul);

    // Each fault points at where its field stands on the spread.
    auto area = [&](int pupil, const char *field) {
        for (const TCheckProblem &p : check.Problems)
            if (p.Pupil == pupil && p.Field.startsWith(QString::fromUtf8(field)))
                return p.Area;
        return QRectF();
    };
    for (const TCheckProblem &p : check.Problems)
        EXPECT_FALSE(p.Area.isEmpty()) << p.Pupil << " " << p.Field.toStdString();
    const TLineSet &L = *state->Lines;
    const struct {
        int pupil;
        const char *field;
        const TImgLine *line;
    } onLines[] = {
        {3, "серія", L.SeriaLine},
        {4, "номер", L.NumberLine},
        {5, "реєстраційний номер", L.RegNumLine},
        {7, "номер диплома", L.NumberLine},
    };
    for (const auto &o : onLines) {
        const QRectF a = area(o.pupil, o.field);
        EXPECT_EQ(a.left(), o.line->X()) << o.field;
        EXPECT_NEAR(a.bottom(), o.line->Y(), 0.01) << o.field;
        EXPECT_GT(a.height(), 2.0) << o.field;
    }
    // The long work: its column from its first line down, over every row the
    // text took, so the frame shows how far it runs.
    const QRectF workArea = work->Area;
    EXPECT_EQ(workArea.left(), L.QWorkFirstLine->X());
    EXPECT_LT(workArea.top(), L.QWorkFirstLine->Y());
    EXPECT_GT(workArea.bottom(), L.QWorkLastLine->Y() + 20);
    // The mark on the back spread: the row of its subject, the first of the
    // left table, from the name across the mark.
    const QRectF markArea = area(2, "оцінка");
    EXPECT_LT(markArea.left(), L.LeftVertLines[1]->X());
    EXPECT_GT(markArea.right(), L.LeftVertLines[2]->X());
    EXPECT_LT(markArea.height(), 15);

    // The same in JSON: counts, rows of the sheet, spreads.
    const QJsonObject root = QJsonDocument::fromJson(CheckJson(*state, check)).object();
    EXPECT_EQ(root.value(QStringLiteral("errors")).toInt(), 10 + crossings);
    EXPECT_EQ(root.value(QStringLiteral("warnings")).toInt(), 2);
    const QJsonArray problems = root.value(QStringLiteral("problems")).toArray();
    ASSERT_EQ(problems.size(), check.Problems.size());
    const QJsonObject first = problems.at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("row")).toInt(), 7);
    EXPECT_EQ(first.value(QStringLiteral("graduate")).toString(), QStringLiteral("Коваль Ірина Петрівна"));
    EXPECT_EQ(first.value(QStringLiteral("spread")).toString(), QStringLiteral("back"));
    EXPECT_EQ(first.value(QStringLiteral("level")).toString(), QStringLiteral("error"));
    EXPECT_TRUE(first.value(QStringLiteral("over_mm")).isNull());
}

TEST_F(GroupCheck, HeaderLayoutAndSharedDataFaults)
{
    Import(Clean());
    // A subject too many for the back spread, one with a word wider than its
    // cell, one without hours in the header.
    QStringList names = state->SubjectNames.items();
    names << QStringLiteral("Найнадзвичайнодовшоназвананайнезвичайнішадисципліна=30~1")
          << QStringLiteral("Практика=~2");
    for (int i = 0; i < 120; ++i)
        names << QStringLiteral("Дисципліна %1=30~1").arg(i + 1);
    state->SubjectNames.setItems(names);
    for (TPupil &p : state->Pupils)
        while (p.Marks.size() < names.size())
            p.Marks << QStringLiteral("4");
    // Shared data: an empty text the layout prints, a date never set, dates
    // out of order; no institution name.
    shared->SetText(QStringLiteral("edDirector"), QString());
    shared->SetDate(QStringLiteral("dtpEntryDate"), QDate(2025, 9, 1));
    TSharedData fresh(*state); // its dates were never set
    fresh.SetText(QStringLiteral("edDirector"), QStringLiteral("Директор"));
    state->SchoolName.clear();

    const TGroupCheck check = CheckGroup(*state, *shared);
    const QStringList group = Of(check, -1);
    const QStringList pupil = Of(check, 0);
    auto has = [](const QStringList &lines, const QString &start) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(start); });
    };
    EXPECT_TRUE(has(pupil, QStringLiteral("E|дисципліна: Дисципліна 120|не вміщається"))) << pupil.join(u'\n').toStdString();
    // One word wider than its cell runs over the hours and the mark of its row.
    EXPECT_TRUE(has(pupil, QStringLiteral("E|дисципліна: Найнадзвичайнодовшоназвананайнезвичайнішадисципліна|"
                                          "«Найнадзвичайнодовшоназвананайнезвичайнішадисципліна» друкується поверх «30» "
                                          "(навчальний час: ")))
        << pupil.join(u'\n').toStdString();
    EXPECT_TRUE(has(group, QStringLiteral("E|години: Практика|у заголовку відомості порожні години"))) << group.join(u'\n').toStdString();
    EXPECT_TRUE(has(group, QStringLiteral("W|назва закладу освіти|назва закладу освіти порожня")));
    EXPECT_TRUE(has(group, QStringLiteral("W|Дата вступу|пізніша, ніж «Дата закінчення»")));
    const TSharedControl *director = shared->Control(QStringLiteral("edDirector"));
    ASSERT_NE(director, nullptr);
    EXPECT_TRUE(has(group, QStringLiteral("W|%1|спільні дані: поле порожнє").arg(director->DesignCaption)))
        << group.join(u'\n').toStdString();
    const auto wide = std::find_if(check.Problems.begin(), check.Problems.end(), [](const TCheckProblem &p) {
        return p.Field.startsWith(QStringLiteral("дисципліна: Найнадзвичайно"));
    });
    ASSERT_NE(wide, check.Problems.end());
    EXPECT_GT(wide->OverMm, 0);
    EXPECT_TRUE(wide->Text.endsWith(QStringLiteral("на %1 мм").arg(wide->OverMm)));
    EXPECT_FALSE(wide->Area.isEmpty());

    // Dates nobody set show today's date: a warning for each the layout prints.
    const TGroupCheck unset = CheckGroup(*state, fresh);
    EXPECT_TRUE(has(Of(unset, -1), QStringLiteral("W|Дата видачі|дату не задано у спільних даних")))
        << Of(unset, -1).join(u'\n').toStdString();
}

namespace {
// Every mark the dictionaries word, and the ECTS forms of each passing
// grade (credits with points among them), as typed in a sheet. FX and F
// are left out: a supplement is issued to a graduate who passed.
QStringList StandardMarks(int system, const TMarkOptions &o)
{
    QStringList marks;
    if (system == 2) {
        for (const char *m : {"100", "89", "80", "73", "64", "60", "зар 75", "зар 60"})
            marks << QString::fromUtf8(m);
        return marks;
    }
    const TStringList &words = system == 1 ? o.NumberWords : o.MarkNames;
    for (qsizetype i = 0; i < words.count(); ++i)
        marks << words.nameAt(i);
    return marks;
}
} // namespace

// With the fonts of a first start, both default layouts print every standard
// wording of the three mark systems inside its cell: the check finds nothing
// about where ink goes.
TEST_F(GroupCheck, DefaultLayoutsFitTheirOwnMarkWords)
{
    for (const char *layout : {"default.mkt", "default2p.mkt"}) {
        QString error;
        ASSERT_TRUE(state->Layout->OpenLayoutFile(QStringLiteral(BLANKER_BIN_DIR "/") + QLatin1String(layout), true,
                                                  &error))
            << error.toStdString();
        QCoreApplication::processEvents();
        for (int system = 0; system < 3; ++system) {
            Import(Clean());
            state->Marks.MarkSystem = system == 1 ? 1 : 0;
            state->Marks.UseECTS = system == 2;
            const QStringList marks = StandardMarks(system, state->Marks);
            // Ten subjects a graduate, each graduate its own ten marks.
            QStringList names;
            for (int s = 0; s < 10; ++s)
                names << QStringLiteral("Дисципліна %1=90~3").arg(s + 1);
            state->SubjectNames.setItems(names);
            const TPupil model = state->Pupils.first();
            state->Pupils.clear();
            for (qsizetype first = 0; first < marks.size(); first += 10) {
                TPupil p = model;
                p.Number = QString::number(100 + first);
                p.RegNum = QStringLiteral("1/%1").arg(first);
                p.Marks = marks.mid(first, 10);
                p.DPA = {marks.at(first), QString()};
                state->Pupils.append(p);
            }
            const TGroupCheck check = CheckGroup(*state, *shared);
            QStringList wrong;
            for (const TCheckProblem &p : check.Problems)
                if (p.OverMm > 0 || p.Text.contains(QStringLiteral("поверх")))
                    wrong << p.Field + QStringLiteral(": ") + p.Text;
            EXPECT_TRUE(wrong.isEmpty()) << layout << ", system " << system << ":\n"
                                         << wrong.join(u'\n').toStdString();
        }
    }
}

// One small fault of each kind the drawing's record finds, or the marks and
// dates show: each is reported on its graduate (or the group) and spread,
// and nothing else is.
TEST_F(GroupCheck, EachKindOfFaultOnItsOwn)
{
    struct Expect {
        int pupil;
        TCheckLevel level;
        TPart spread;
        const char *text; // a part of the message
    };
    struct Case {
        const char *what;
        std::function<void()> make;
        QList<Expect> expected;
    };
    const TCheckLevel E = TCheckLevel::Error, W = TCheckLevel::Warning;
    auto open = [&](const char *layout) {
        QString error;
        ASSERT_TRUE(state->Layout->OpenLayoutFile(QStringLiteral(BLANKER_BIN_DIR "/") + QLatin1String(layout), true,
                                                  &error))
            << error.toStdString();
        QCoreApplication::processEvents();
    };
    const Case cases[] = {
        {"a long qualification runs from the left part over the centre part's texts",
         [&] {
             shared->SetText(QStringLiteral("mmQualification"),
                             QStringLiteral("Бакалавр з інженерії програмного забезпечення та комп'ютерних наук і "
                                            "інформаційних технологій у галузі знань"));
         },
         // over the graduate's periods of study: each graduate's sheet
         {{0, E, pTitul, "друкується поверх «2020–2024» (Періоди навчання)"},
          {1, E, pTitul, "друкується поверх «2020–2024» (Періоди навчання)"}}},
        {"the three-part shared data on the two-part layout: two rows where the column has one",
         [&] {
             open("default2p.mkt");
             shared->SetText(QStringLiteral("mmInstType"),
                             QStringLiteral("Заклад вищої освіти\n(університет), державна форма власності"));
         },
         {{-1, E, pTitul, "«(університет), державна форма власності» друкується поверх «Текст»"}}},
        {"the series line moved to the sheet's edge",
         [&] { state->Lines->SeriaLine->SetX(292); },
         {{0, E, pTitul, "«В24» виходить за край аркуша"}, {1, E, pTitul, "«В24» виходить за край аркуша"}}},
        {"the series line moved into the printer's margin",
         [&] { state->Lines->SeriaLine->SetX(288); },
         {{0, E, pTitul, "«В24» заходить на"}, {1, E, pTitul, "«В24» заходить на"}}},
        {"a credit without points under ECTS",
         [&] {
             state->Marks.UseECTS = true;
             state->Pupils[0].Marks = {QStringLiteral("75"), QStringLiteral("зар")};
             state->Pupils[1].Marks = {QStringLiteral("90"), QStringLiteral("зар 80")};
             state->Pupils[0].DPA = state->Pupils[1].DPA = {QStringLiteral("95")};
         },
         {{0, E, pBack, "оцінку «зар» не можна записати словами у вибраній шкалі оцінювання: буде надруковано «зар»"}}},
        {"a 5-point sheet with ECTS ticked",
         [&] { state->Marks.UseECTS = true; },
         // and the failing form, wider than the exam's mark cell, says so
         {{-1, W, pBack, "усі оцінки групи від 2 до 5, а обрано 100-бальна шкала ЄКТС: «5» буде надруковано як «F/"},
          {0, W, pTitul, "«F/Незадовільно/5» виходить за лінію своєї графи"},
          {1, W, pTitul, "«F/Незадовільно/5» виходить за лінію своєї графи"}}},
        {"entry and exit dates never set",
         [&] {
             shared = std::make_unique<TSharedData>(*state); // no date of its own
             for (const TSharedControl &c : shared->Controls())
                 if (c.Kind != TSharedKind::Date)
                     shared->SetText(c.Name, QStringLiteral("Текст"));
             shared->SetDate(QStringLiteral("dtpVoteDate"), QDate(2024, 6, 20));
             shared->SetDate(QStringLiteral("dtpDate"), QDate(2024, 7, 1));
         },
         {{-1, W, pTitul, "Дата вступу"}, {-1, W, pTitul, "Дата закінчення"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shared.reset();
        state.reset();
        SetUp();
        Import(Clean());
        c.make();
        const TGroupCheck check = CheckGroup(*state, *shared);
        QStringList got;
        for (const TCheckProblem &p : check.Problems)
            got << QStringLiteral("%1 %2 %3 %4: %5")
                       .arg(p.Pupil)
                       .arg(p.Level == E ? QStringLiteral("E") : QStringLiteral("W"))
                       .arg(SpreadName(p.Spread), p.Field, p.Text);
        EXPECT_EQ(check.Problems.size(), c.expected.size()) << got.join(u'\n').toStdString();
        for (const Expect &e : c.expected) {
            const bool found = std::any_of(check.Problems.begin(), check.Problems.end(), [&](const TCheckProblem &p) {
                return p.Pupil == e.pupil && p.Level == e.level && p.Spread == e.spread
                    && (p.Text.contains(QString::fromUtf8(e.text)) || p.Field.contains(QString::fromUtf8(e.text)));
            });
            EXPECT_TRUE(found) << "expected «" << e.text << "» among:\n" << got.join(u'\n').toStdString();
        }
    }
}

// A shared field is named as the window where it is typed names it (the
// caption of its column), in every kind of message about it: the one the
// user reads in the check is the one they look for in "Спільні дані".
TEST_F(GroupCheck, SharedFieldsAreNamedByTheWindowsCaptions)
{
    Import(Clean());
    shared->SetText(QStringLiteral("mmExamSystem"), QString());
    shared->SetText(QStringLiteral("mmStudyDirection"), QString());
    shared->SetDate(QStringLiteral("dtpEntryDate"), QDate(2025, 9, 1)); // after the exit date
    // A column renamed in the structure renames the field everywhere.
    state->Structure->FindField(QStringLiteral("InstTypePos"))->SetCaption(QStringLiteral("Тип~закладу"));
    shared->SetText(QStringLiteral("mmInstType"), QString());

    const QStringList group = Of(CheckGroup(*state, *shared), -1);
    const QString all = group.join(u'\n');
    for (const QString &name : {QStringLiteral("mmExamSystem"), QStringLiteral("mmStudyDirection"),
                                QStringLiteral("mmInstType"), QStringLiteral("dtpEntryDate")}) {
        const QString shown = shared->ShownCaption(name, *state->Structure).replace(u'\n', u' ').simplified();
        EXPECT_TRUE(std::any_of(group.begin(), group.end(), [&](const QString &l) { return l.startsWith(QStringLiteral("W|") + shown + u'|'); }))
            << shown.toStdString() << " not among:\n" << all.toStdString();
    }
    EXPECT_TRUE(group.contains(QStringLiteral("W|Система оцінювання|спільні дані: поле порожнє, а макет його друкує")))
        << all.toStdString();
    EXPECT_TRUE(group.contains(QStringLiteral("W|Тип закладу|спільні дані: поле порожнє, а макет його друкує")))
        << all.toStdString();
    EXPECT_TRUE(group.contains(QStringLiteral("W|Дата вступу|пізніша, ніж «Дата закінчення»"))) << all.toStdString();
    // The names the window never shows are nowhere.
    for (const char *internal : {"Система іспитів", "Напрям підготовки/спеціальність", "Дата випуску", "mmInstType"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(internal))) << internal << " in:\n" << all.toStdString();
}

TEST_F(GroupCheck, ATitleAsLongAsACellHoldsIsReportedNotWrittenToTheEnd)
{
    // 32767 characters of words: far more rows than the sheet has. The
    // rows stop below the sheet's edge and the rest is reported as more.
    const QString work = QStringLiteral("слово ").repeated(5462).left(32767);
    QList<QStringList> rows = Clean();
    rows[1] = Row("1/02", "Мельник Остап Петрович", "В24", "000002", Serial(2002, 11, 20), "4", work);
    Import(rows);
    const TGroupCheck check = CheckGroup(*state, *shared);
    const QStringList lines = Of(check, 1);
    const auto over = std::find_if(lines.begin(), lines.end(), [](const QString &l) {
        return l.startsWith(QStringLiteral("E|Кваліфікаційна робота|текст займає понад "));
    });
    ASSERT_NE(over, lines.end()) << lines.join(u'\n').toStdString();
    // No more rows than fit between the column's top and a little below the
    // sheet's bottom edge.
    const int said = over->mid(over->indexOf(QStringLiteral("понад ")) + 6).section(u' ', 0, 0).toInt();
    EXPECT_GT(said, 4);
    EXPECT_LT(said, 80) << over->toStdString();
    // What was written runs off the sheet, and the check says so.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QString &l) { return l.contains(QStringLiteral("виходить за край аркуша")); }))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(Of(check, 0).isEmpty());
}
