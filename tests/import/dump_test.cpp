/*
 * Runs the program's dump command on sample and built workbooks and checks the JSON on stdout, the
 * warnings on stderr and the exit status, then calls GradeSheetJson directly for escaping and
 * birthdays. Blanker wraps RunBlanker with a Ukrainian UTF-8 locale and a 60-second limit, so
 * messages come in Ukrainian and the texts matched below are those messages. Built workbooks go
 * into a temporary folder through the testwb helpers; the samples come from the build folder.
 */
#include "blanker_run.h"
#include "import/sheet_dump.h"
#include "state/app_state.h"
#include "workbook_builder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;
using blanker::test::RunBlanker;
using blanker::test::TBlankerRun;

namespace {

TBlankerRun Blanker(const QStringList &args)
{
    // LC_ALL is added to the environment the process already carries, so the variables the harness
    // sets stay in force for the child.
    return RunBlanker(args, QString(), [](QProcess &p) {
        QProcessEnvironment env = p.processEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("uk_UA.UTF-8"));
        p.setProcessEnvironment(env);
    }, 60000);
}

} // namespace

TEST(DumpCommand, PrintsTheSampleGroupAsJson)
{
    const TBlankerRun r = Blanker({QStringLiteral("dump"), QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    // The parse error is kept so that the assertion below prints why the output is not JSON.
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject o = doc.object();
    EXPECT_EQ(o.value(QStringLiteral("templateVersion")).toInt(), 5);
    EXPECT_EQ(o.value(QStringLiteral("markSystem")).toInt(), 5);
    const QJsonArray pupils = o.value(QStringLiteral("pupils")).toArray();
    EXPECT_EQ(pupils.size(), 25);
    const QJsonArray subjects = o.value(QStringLiteral("subjectNames")).toArray();
    // Subjects come as name=hours~credits, with the credits written with a comma, as 7,5 here; a
    // subject without hours or credits carries 0 for both.
    EXPECT_TRUE(subjects.contains(QStringLiteral("Вища математика=225~7,5"))) << r.out.left(600).toStdString();
    EXPECT_TRUE(subjects.contains(QStringLiteral("Безпека життєдіяльності=0~0")));
    const QJsonObject first = pupils.first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("Marks")).toArray().size(), subjects.size());
    EXPECT_EQ(first.value(QStringLiteral("DPA")).toArray().size(), o.value(QStringLiteral("dpaNames")).toArray().size());
    // Birthdays are written as ISO dates, which QDate must read back as valid.
    EXPECT_TRUE(QDate::fromString(first.value(QStringLiteral("Birthday")).toString(), Qt::ISODate).isValid());
    // The eighth graduate has no birthday.
    EXPECT_TRUE(pupils[7].toObject().value(QStringLiteral("Birthday")).isNull());
    // Keys come in the documented order.
    const QList<QByteArray> keys = {"\"templateVersion\"", "\"markSystem\"", "\"dpaNames\"", "\"subjectNames\"",
                                    "\"pupils\"", "\"FIO\"", "\"Seria\"", "\"Number\"", "\"RegNum\"", "\"Birthday\"",
                                    "\"PrevDoc\"", "\"EntryConditions\"", "\"AllInsts\"", "\"AllStudyTimes\"",
                                    "\"DiplomWork\"", "\"AttestationInfo\"", "\"DPA\"", "\"Marks\""};
    // Order is checked on the raw bytes: each key must be found after the position of the one
    // before it, starting the search at 0; the per-pupil keys are those of the first pupil, after
    // "pupils".
    qsizetype at = -1;
    for (const QByteArray &k : keys) {
        const qsizetype next = r.out.indexOf(k, at + 1);
        EXPECT_GT(next, at) << k.toStdString();
        at = next;
    }
    // lastIndexOf finds the final "warnings" key, which must come after every pupil key found
    // above.
    EXPECT_GT(r.out.lastIndexOf("\"warnings\""), at);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST(DumpCommand, HundredPointSample)
{
    const TBlankerRun r = Blanker({QStringLiteral("dump"), QStringLiteral(BLANKER_BIN_DIR "/sample/sample-100.xlsx")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value(QStringLiteral("markSystem")).toInt(), 100);
    EXPECT_EQ(o.value(QStringLiteral("pupils")).toArray().size(), 15);
}

TEST(DumpCommand, WarningsGoToJsonAndStderrInOrder)
{
    QTemporaryDir dir;
    // Row 2 holds "Логіка" twice, differing only in case, which gives the repeated-subject
    // warning; rows 5 and 6 hold birthdays that are no dates, each giving a birthday warning
    // naming its graduate.
    const QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"*", "Логіка", "логіка", "*"},
        {},
        {},
        QStringList{"", "Перший \"Лапки\"", "", "", "не дата"},
        QStringList{"", "Другий", "", "", "теж ні"},
    };
    const QString file = dir.filePath(QStringLiteral("w.xlsx"));
    ASSERT_TRUE(testwb::WriteGridXlsx(file, grid));
    const TBlankerRun r = Blanker({QStringLiteral("dump"), file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray warnings = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("warnings")).toArray();
    // Three warnings, headers first and then graduates in row order; stderr must show them in that
    // same order.
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings[0].toString().contains(QStringLiteral("Логіка")));
    // The quotes in the name come back unchanged after the JSON round trip, and \r\n separates the
    // message from the name.
    EXPECT_EQ(warnings[1].toString(), QStringLiteral("Неправильний формат дати народження\r\n(Перший \"Лапки\")"));
    EXPECT_EQ(warnings[2].toString(), QStringLiteral("Неправильний формат дати народження\r\n(Другий)"));
    EXPECT_LT(r.err.indexOf(QStringLiteral("Логіка")), r.err.indexOf(QStringLiteral("Перший")));
    EXPECT_LT(r.err.indexOf(QStringLiteral("Перший")), r.err.indexOf(QStringLiteral("Другий")));
}

TEST(DumpCommand, FailuresPrintNothingOnStdout)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Opens with the zip local header signature, so it is taken for a package and then fails as
    // one.
    f.write("PK\x03\x04 not really a zip");
    f.close();
    const QString old = dir.filePath(QStringLiteral("old.xlsx"));
    // Only row 1, with version 4, so the import refuses it as an old template.
    ASSERT_TRUE(testwb::WriteGridXlsx(old, {{"", "#4", "#5"}}));

    // Status 1 for a file that cannot be imported, 2 for a wrong command line, none or two files;
    // in each case stdout must stay empty.
    struct Case {
        QStringList args;
        int status;
        const char *err;
    } cases[] = {
        {{QStringLiteral("dump"), broken}, 1, "Не вдалося відкрити файл"},
        {{QStringLiteral("dump"), old}, 1, "старим шаблоном"},
        {{QStringLiteral("dump")}, 2, "Використання"},
        {{QStringLiteral("dump"), old, old}, 2, "Використання"},
    };
    for (const Case &c : cases) {
        const TBlankerRun r = Blanker(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
}

TEST(DumpJson, EscapesTextsAndWritesNullBirthdays)
{
    TAppState state;
    TPupil p;
    // Holds a quote, a backslash, a tab and a control character, each of which JSON must escape;
    // equality after parsing shows the escapes were right.
    p.FIO = QStringLiteral("Рядок \"у лапках\"\\\t\x01");
    p.DiplomWork = QStringLiteral("два\r\nрядки");
    // A birthday of 0 means none and must be written as null, not as a date.
    p.Birthday = 0;
    p.Marks = {QStringLiteral("5")};
    state.Pupils = {p};
    // One subject and one mark keep the Marks array the same length as subjectNames.
    state.SubjectNames.add(QStringLiteral("Етика=30~1"));
    TImportResult result;
    result.TemplateVersion = 5;
    result.MarkSystem = 100;
    const QByteArray json = GradeSheetJson(state, result);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(json, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    const QJsonObject pupil = o.value(QStringLiteral("pupils")).toArray().first().toObject();
    EXPECT_EQ(pupil.value(QStringLiteral("FIO")).toString(), p.FIO);
    EXPECT_EQ(pupil.value(QStringLiteral("DiplomWork")).toString(), p.DiplomWork);
    EXPECT_TRUE(pupil.value(QStringLiteral("Birthday")).isNull());
    EXPECT_EQ(o.value(QStringLiteral("markSystem")).toInt(), 100);
    // Serial 37381 must come out as 2002-05-05, the same day the import tests read from that
    // number.
    state.Pupils[0].Birthday = 37381;
    const QJsonObject again = QJsonDocument::fromJson(GradeSheetJson(state, result)).object();
    EXPECT_EQ(again.value(QStringLiteral("pupils")).toArray().first().toObject().value(QStringLiteral("Birthday")).toString(),
              QStringLiteral("2002-05-05"));
}

TEST(DumpCommand, AHalfOfAUtf16PairIsReplacedAndItsCellNamed)
{
    // A UTF-16 half without its pair, as an .xls can hold it (in an .xlsx
    // written as "_xD800_"): dump once wrote "?" for it, without a word.
    QTemporaryDir dir;
    // E5 holds a valid birthday, so the only warning left is the one about B5's text.
    const QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"*", "Логіка", "*"},
        {},
        {},
        QStringList{"", "Коваль _xD800_ Ірина", "", "", "#37381"},
    };
    const QString file = dir.filePath(QStringLiteral("half.xlsx"));
    ASSERT_TRUE(testwb::WriteGridXlsx(file, grid));
    const TBlankerRun r = Blanker({QStringLiteral("dump"), file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // A round trip through QString changes any byte sequence that is not valid UTF-8, so equality
    // shows stdout is strict UTF-8.
    EXPECT_EQ(QString::fromUtf8(r.out).toUtf8(), r.out) << "strict UTF-8";
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value(QStringLiteral("pupils")).toArray().at(0).toObject().value(QStringLiteral("FIO")).toString(),
              QStringLiteral("Коваль \uFFFD Ірина"));
    const QJsonArray warnings = o.value(QStringLiteral("warnings")).toArray();
    ASSERT_EQ(warnings.size(), 1);
    // The warning names the cell, B5, both in the JSON and on stderr.
    EXPECT_TRUE(warnings[0].toString().startsWith(QStringLiteral("У клітинках B5 є байти, що не є текстом")))
        << warnings[0].toString().toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("B5"))) << r.err.toStdString();
}
