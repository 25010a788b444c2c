// `blanker check` as the user runs it: the table, the JSON and the exit
// status (0 no errors, 1 errors, 2 unreadable sheet or a usage error).

#include "blanker_run.h"
#include "text/locale_format.h"
#include "workbook_builder.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace blanker;
using blanker::test::RunBlanker;
using blanker::test::TBlankerRun;

namespace {

// SetUp writes two one-group workbooks into dir that differ only in the second graduate's last
// mark. Every run also gets user, a second temporary folder that is removed with the fixture.
class CheckCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The birth date goes in as a date serial with the same '#' prefix that the grid's other
        // number cells carry.
        const QString born = u'#' + QString::number(SerialFromDate(QDate(2003, 3, 1)));
        // The first four grid rows come before the graduates, so the two graduates stand in sheet
        // rows 5 and 6; the mark that sheet() varies belongs to row 6.
        auto sheet = [&](const QString &name, const char *mark) {
            const QList<QStringList> grid = {
                {"", "#5", "#5"},
                testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "*"},
                testwb::FixedColumns() + QStringList{"", "", "#3"},
                testwb::FixedColumns() + QStringList{"", "", "#90"},
                QStringList{"1/01", "Бондаренко Анна Іванівна", "В24", "000001", born, "Атестат", "ПЗСО", "ВНТУ",
                            "2020–2024", "Робота", "Атестована", "4", "", "4"},
                QStringList{"1/02", "Коваль Ірина Петрівна", "В24", "000002", born, "Атестат", "ПЗСО", "ВНТУ",
                            "2020–2024", "Робота", "Атестована", "4", "", QString::fromUtf8(mark)},
            };
            // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning
            // void, and this lambda returns the file's path.
            EXPECT_TRUE(testwb::WriteGridXlsx(dir.filePath(name), grid));
            return dir.filePath(name);
        };
        // The clean sheet's last mark is "4"; the faulty sheet's "7" is its only error.
        clean = sheet(QStringLiteral("clean.xlsx"), "4");
        faulty = sheet(QStringLiteral("faulty.xlsx"), "7");
    }

    // Prepends the subcommand, so each case lists only the arguments that follow "check".
    TBlankerRun Blanker(const QStringList &args)
    {
        return RunBlanker(QStringList{QStringLiteral("check")} + args, user.path());
    }

    QTemporaryDir dir, user;
    QString clean, faulty;
};

} // namespace

TEST_F(CheckCommand, ExitStatusAndTable)
{
    struct Case {
        const char *what;
        QStringList args;
        int status;
        // An empty piece always matches, because contains("") is true, so an empty out or err puts
        // no demand on that stream.
        QString out; // a piece of stdout
        QString err; // a piece of stderr
    };
    const Case cases[] = {
        {"clean group", {clean}, 0, QStringLiteral("Перевірено випускників: 2."), {}},
        {"a mark 7", {faulty}, 1, QStringLiteral("рядок 6, Коваль Ірина Петрівна"), {}},
        {"missing sheet", {dir.filePath(QStringLiteral("none.xlsx"))}, 2, {}, QStringLiteral("файл не знайдено")},
        {"missing layout", {clean, QStringLiteral("--layout"), dir.filePath(QStringLiteral("none.mkt"))}, 2, {}, {}},
        {"missing shared data", {clean, QStringLiteral("--shared"), dir.filePath(QStringLiteral("none.shd"))}, 2, {},
         QStringLiteral("не знайдено")},
        {"no sheet", {}, 2, {}, QStringLiteral("Використання: blanker check")},
        {"a printing option", {clean, QStringLiteral("--graduates"), QStringLiteral("1")}, 2, {},
         QStringLiteral("Використання: blanker check")},
        {"the printing order", {clean, QStringLiteral("--reverse")}, 2, {}, QStringLiteral("Використання: blanker check")},
    };
    for (const Case &c : cases) {
        const TBlankerRun r = Blanker(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err.toStdString();
        // Each case is checked for the status, a piece of the output and a piece of stderr, and a
        // failure names the case.
        EXPECT_TRUE(r.Text().contains(c.out)) << c.what << ": " << r.Text().toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << c.what << ": " << r.err.toStdString();
    }
    // The table's line of the faulty graduate names the field and the mark.
    const TBlankerRun r = Blanker({faulty});
    // Finds the first output line that mentions sheet row 6, which is the faulty graduate's row.
    const QStringList lines = r.Text().split(u'\n');
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [](const QString &l) { return l.contains(QStringLiteral("рядок 6")); });
    ASSERT_NE(line, lines.end()) << r.Text().toStdString();
    // The table line opens with the level word, names the back spread and quotes the bad mark.
    EXPECT_TRUE(line->startsWith(QStringLiteral("помилка"))) << line->toStdString();
    EXPECT_TRUE(line->contains(QStringLiteral("зворот"))) << line->toStdString();
    EXPECT_TRUE(line->contains(QStringLiteral("оцінку «7»"))) << line->toStdString();
}

TEST_F(CheckCommand, JsonFollowsItsSchema)
{
    const TBlankerRun r = Blanker({faulty, QStringLiteral("--json"), QStringLiteral("--school"), QStringLiteral("Коледж")});
    ASSERT_EQ(r.status, 1) << r.err.toStdString();
    QJsonParseError error;
    // The parse error is checked before any field, so output that is not JSON fails here with the
    // whole text shown, instead of failing later on empty values.
    const QJsonObject root = QJsonDocument::fromJson(r.Text().toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.Text().toStdString();
    EXPECT_EQ(root.value(QStringLiteral("graduates")).toInt(), 2);
    EXPECT_EQ(root.value(QStringLiteral("errors")).toInt(), 1);
    const QJsonArray problems = root.value(QStringLiteral("problems")).toArray();
    int errors = 0;
    for (const QJsonValue &v : problems) {
        const QJsonObject p = v.toObject();
        // Every problem must carry all eight keys, whether it is an error or a warning.
        for (const char *key : {"level", "row", "graduate", "spread", "field", "message", "over_mm", "over_rows"})
            EXPECT_TRUE(p.contains(QLatin1String(key))) << key;
        // Warnings are skipped; only errors are counted and checked.
        if (p.value(QStringLiteral("level")).toString() != QLatin1String("error"))
            continue;
        ++errors;
        // The one error must point to sheet row 6 and the back spread, where the mark "7" sits.
        EXPECT_EQ(p.value(QStringLiteral("row")).toInt(), 6);
        EXPECT_EQ(p.value(QStringLiteral("spread")).toString(), QStringLiteral("back"));
        EXPECT_TRUE(p.value(QStringLiteral("message")).toString().contains(QStringLiteral("«7»")));
    }
    EXPECT_EQ(errors, 1);
}

TEST_F(CheckCommand, ANameCannotForgeTheTableOrBreakTheJson)
{
    // A line break with a forged row after it, the C1 controls CSI and NEL,
    // and a UTF-16 half without its pair ("_xD800_" in an .xlsx, as an .xls
    // can hold it).
    const QString born = u'#' + QString::number(SerialFromDate(QDate(2003, 3, 1)));
    // A line break followed by text laid out like a table row, to see whether it can pass for a
    // problem of its own.
    const QString forged = QStringLiteral("Коваль\nпомилка       рядок 99, Підроблений  титул  серія  усе гаразд");
    const QString name = forged + QStringLiteral(" \u009B31m Ірина\u0085 _xD800_ Петрівна");
    // A single graduate in sheet row 5 with the mark "7", so there is at least one error.
    const QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "*"},
        testwb::FixedColumns() + QStringList{"", "", "#3"},
        testwb::FixedColumns() + QStringList{"", "", "#90"},
        QStringList{"1/01", name, "В24", "000001", born, "Атестат", "ПЗСО", "ВНТУ", "2020–2024", "Робота",
                    "Атестована", "4", "", "7"},
    };
    const QString sheet = dir.filePath(QStringLiteral("forged.xlsx"));
    ASSERT_TRUE(testwb::WriteGridXlsx(sheet, grid));

    const TBlankerRun table = Blanker({sheet, QStringLiteral("--school"), QStringLiteral("Коледж")});
    const TBlankerRun json = Blanker({sheet, QStringLiteral("--json"), QStringLiteral("--school"), QStringLiteral("Коледж")});
    ASSERT_EQ(json.status, 1) << json.err.toStdString();
    QJsonParseError error;
    // The raw bytes of stdout are parsed rather than Text(), so the encoding the program wrote is
    // what gets tested.
    const QJsonObject root = QJsonDocument::fromJson(json.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.Text().toStdString();
    const int problems = int(root.value(QStringLiteral("problems")).toArray().size());
    ASSERT_GT(problems, 0);

    // One table row per problem: the forged row is not one.
    const QStringList lines = table.Text().split(u'\n');
    // Table rows are counted as the lines that open with a level word; if that count equals the
    // number of problems, the line break in the name opened no row.
    const qsizetype rows = std::count_if(lines.begin(), lines.end(), [](const QString &l) {
        return l.startsWith(QStringLiteral("помилка")) || l.startsWith(QStringLiteral("попередження"));
    });
    EXPECT_EQ(rows, problems) << table.Text().toStdString();
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return l.startsWith(QStringLiteral("помилка       рядок 99"));
    })) << table.Text().toStdString();
    // The line break in the name is shown as ↵ (U+21B5), so the name stays on its table row.
    EXPECT_TRUE(table.Text().contains(QStringLiteral("Коваль\u21B5помилка"))) << table.Text().toStdString();
    // No character from U+0080 to U+009F may reach stdout or stderr, in either run.
    for (const QString &text : {table.Text(), table.err, json.err})
        for (const QChar c : text)
            EXPECT_FALSE(c.unicode() >= 0x80 && c.unicode() <= 0x9F)
                << "a C1 control reached the terminal: U+" << std::hex << int(c.unicode());

    // The JSON is strict UTF-8 with the half replaced, and the import said so.
    EXPECT_FALSE(json.out.contains("\\ud800")) << json.Text().toStdString();
    // Decoding and encoding again gives back the same bytes only if the output was valid UTF-8;
    // invalid bytes would turn into U+FFFD and change it.
    EXPECT_EQ(QString::fromUtf8(json.out).toUtf8(), json.out);
    // Keeps the graduate text of the last problem that has one as a string.
    QString graduate;
    for (const QJsonValue &v : root.value(QStringLiteral("problems")).toArray())
        if (v.toObject().value(QStringLiteral("graduate")).isString())
            graduate = v.toObject().value(QStringLiteral("graduate")).toString();
    // The lone surrogate half must have become U+FFFD in front of the last name part.
    EXPECT_TRUE(graduate.contains(QStringLiteral("\uFFFD Петрівна"))) << graduate.toStdString();
    // The import's notice on stderr names the cell the name came from: column B, sheet row 5.
    EXPECT_TRUE(json.err.contains(QStringLiteral("B5"))) << json.err.toStdString();
}

// A sheet checked alone takes the .shd file that sits beside it under the same base name; without
// one it falls back to default.shd.
TEST_F(CheckCommand, OneSheetAloneTakesItsOwnSharedData)
{
    // The same group with shared data of its own beside it and without.
    const QString own = dir.filePath(QStringLiteral("КН-41.xlsx"));
    ASSERT_TRUE(QFile::copy(clean, own));
    QFile shd(dir.filePath(QStringLiteral("КН-41.shd")));
    ASSERT_TRUE(shd.open(QIODevice::WriteOnly));
    // The own shared data fills in these texts, which is why that run is expected to give fewer
    // warnings.
    shd.write("[SharedData]\nmmQualification=Бакалавр\nedDirector=І. Петренко\nedGolova=О. Коваль\nmmStudyLoad=240 кредитів\n");
    shd.close();
    const TBlankerRun withOwn = Blanker({own, QStringLiteral("--json")});
    const TBlankerRun without = Blanker({clean, QStringLiteral("--json")});
    // stderr names the sheet and the shared data chosen for it.
    EXPECT_TRUE(withOwn.err.contains(QStringLiteral("КН-41.xlsx: спільні дані КН-41.shd"))) << withOwn.err.toStdString();
    EXPECT_TRUE(without.err.contains(QStringLiteral("clean.xlsx: спільні дані default.shd"))) << without.err.toStdString();
    // -1 stands for a warnings field that is absent or not a number, so the EXPECT_GE below
    // catches it.
    const auto warnings = [](const TBlankerRun &r) {
        return QJsonDocument::fromJson(r.out).object().value(QStringLiteral("warnings")).toInt(-1);
    };
    EXPECT_GE(warnings(without), 0) << without.Text().toStdString();
    // A strict drop: the texts filled in by the own .shd must remove at least one warning.
    EXPECT_LT(warnings(withOwn), warnings(without)) << "its own texts are not empty";
}

TEST_F(CheckCommand, SeveralSheetsEachUnderItsNameWithItsOwnSharedData)
{
    // Two groups with shared data of their own beside their sheets, one with the default.
    const auto copy = [&](const QString &from, const char *name) {
        const QString to = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    };
    const QString a = copy(clean, "КН-41.xlsx"), b = copy(faulty, "КН-42.xlsx"), c = copy(clean, "КН-43.xlsx");
    // Only the first two groups get their own .shd; КН-43 falls back to default.shd. The QFile is
    // destroyed at the end of each pass, which closes and flushes it before the runs.
    for (const char *name : {"КН-41.shd", "КН-42.shd"}) {
        QFile shd(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(shd.open(QIODevice::WriteOnly));
        shd.write("[SharedData]\nmmQualification=Бакалавр\n");
    }
    // Sheets are checked in the order given, so the headers come out as КН-41, КН-42, КН-43.
    const TBlankerRun r = Blanker({a, b, c});
    EXPECT_EQ(r.status, 1) << "one group has an error\n" << r.err.toStdString();
    const QString out = r.Text();
    EXPECT_TRUE(out.contains(QStringLiteral("== КН-41.xlsx (спільні дані КН-41.shd) =="))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("== КН-43.xlsx (спільні дані default.shd) =="))) << out.toStdString();
    // The faulty graduate's row sits under its own group.
    const qsizetype second = out.indexOf(QStringLiteral("== КН-42.xlsx")), third = out.indexOf(QStringLiteral("== КН-43.xlsx"));
    const qsizetype row = out.indexOf(QStringLiteral("рядок 6, Коваль Ірина Петрівна"));
    EXPECT_TRUE(second >= 0 && row > second && row < third) << out.toStdString();
    // A summary line per group.
    const QString summary = out.mid(out.indexOf(QStringLiteral("Підсумок:")));
    for (const char *group : {"КН-41.xlsx (спільні дані КН-41.shd): ", "КН-42.xlsx (спільні дані КН-42.shd): ",
                              "КН-43.xlsx (спільні дані default.shd): "})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(group))) << group << "\n" << summary.toStdString();

    // An unreadable sheet: 2, and the others are still checked.
    const TBlankerRun missing = Blanker({a, dir.filePath(QStringLiteral("none.xlsx")), b});
    EXPECT_EQ(missing.status, 2) << missing.err.toStdString();
    EXPECT_TRUE(missing.Text().contains(QStringLiteral("none.xlsx: не прочитано"))) << missing.Text().toStdString();
    EXPECT_TRUE(missing.Text().contains(QStringLiteral("== КН-42.xlsx"))) << missing.Text().toStdString();
    // Clean groups only: 0.
    EXPECT_EQ(Blanker({a, c}).status, 0);

    // The JSON: one object per group, naming its sheet and its shared data.
    const TBlankerRun json = Blanker({a, b, QStringLiteral("--json")});
    EXPECT_EQ(json.status, 1);
    QJsonParseError error;
    const QJsonArray groups = QJsonDocument::fromJson(json.out, &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.Text().toStdString();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[1].toObject().value(QStringLiteral("sheet")).toString(), QStringLiteral("КН-42.xlsx"));
    EXPECT_EQ(groups[1].toObject().value(QStringLiteral("shared_data")).toString(), QStringLiteral("КН-42.shd"));
    // КН-42's object carries the one error of the faulty mark.
    EXPECT_EQ(groups[1].toObject().value(QStringLiteral("errors")).toInt(), 1);
}
