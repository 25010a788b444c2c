// `blanker pdf` as the user runs it: pages, options, warnings, exit status,
// and no half-written file.

#include "pdf_words.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

struct TRun {
    int status = -1;
    QString err;
};

class PdfCommand : public ::testing::Test {
protected:
    TRun Blanker(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // it needs no display
        env.insert(QStringLiteral("BLANKER_USER_DIR"), user.path());
        p.setProcessEnvironment(env);
        if (fileSizeLimit > 0)
            p.setChildProcessModifier([limit = fileSizeLimit] {
                rlimit r{};
                getrlimit(RLIMIT_FSIZE, &r);
                r.rlim_cur = limit;
                setrlimit(RLIMIT_FSIZE, &r);
            });
        p.start(QStringLiteral(BLANKER_BIN_DIR "/blanker"), QStringList{QStringLiteral("pdf")} + args);
        TRun r;
        if (!p.waitForFinished(120000))
            return r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    int Pages(const QString &pdf)
    {
        bool ok = false;
        const QString info = pdfwords::Run(QStringLiteral("pdfinfo"), {pdf}, &ok);
        EXPECT_TRUE(ok);
        const qsizetype at = info.indexOf(QLatin1String("Pages:"));
        return at < 0 ? -1 : info.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
    }
    QString Out(const QString &name) const { return dir.filePath(name); }

    const QString sheet = QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx");
    QTemporaryDir dir, user;
    rlim_t fileSizeLimit = 0; // ulimit -f for the program, in bytes; 0 for none
};

} // namespace

TEST_F(PdfCommand, OnePagePerSpreadInSheetOrder)
{
    struct Case {
        QStringList options;
        int pages;
    };
    const Case cases[] = {
        {{}, 50},
        {{QStringLiteral("--spread"), QStringLiteral("title")}, 25},
        {{QStringLiteral("--spread"), QStringLiteral("back"), QStringLiteral("--graduates"), QStringLiteral("2,4-5")}, 3},
        {{QStringLiteral("--graduates"), QStringLiteral("3"), QStringLiteral("--with-blank")}, 2},
    };
    for (const Case &c : cases) {
        const QString out = Out(QStringLiteral("group.pdf"));
        QFile::remove(out);
        const TRun r = Blanker(QStringList{sheet, QStringLiteral("-o"), out} + c.options);
        ASSERT_EQ(r.status, 0) << c.options.join(u' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(Pages(out), c.pages) << c.options.join(u' ').toStdString();
    }
    // Title then back of each graduate: page 1 has the name, page 2 the subjects.
    bool ok = false;
    const auto words = pdfwords::Words(Out(QStringLiteral("group.pdf")), &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(pdfwords::Find(words, 1, QStringLiteral("Філософія")).empty());
    EXPECT_FALSE(pdfwords::Find(words, 2, QStringLiteral("Філософія")).empty());
    // With the blank the captions are on paper too.
    EXPECT_FALSE(pdfwords::Find(words, 1, QStringLiteral("Додаток")).empty());
}

TEST_F(PdfCommand, SchoolSharedDataAndLayoutFromTheCommandLine)
{
    QFile shd(Out(QStringLiteral("group.shd")));
    ASSERT_TRUE(shd.open(QIODevice::WriteOnly));
    shd.write(QStringLiteral("[SharedData]\nedGolova=Голова-Тестовий\n").toUtf8());
    shd.close();
    const QString out = Out(QStringLiteral("one.pdf"));
    const TRun r = Blanker({sheet, QStringLiteral("-o"), out, QStringLiteral("--graduates"), QStringLiteral("1"),
                            QStringLiteral("--spread"), QStringLiteral("title"), QStringLiteral("--school"),
                            QStringLiteral("Перший~Другий"), QStringLiteral("--shared"), shd.fileName(),
                            QStringLiteral("--layout"), QStringLiteral(BLANKER_BIN_DIR "/default2p.mkt")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    bool ok = false;
    const auto words = pdfwords::Words(out, &ok);
    ASSERT_TRUE(ok);
    const auto first = pdfwords::Find(words, 1, QStringLiteral("Перший"));
    const auto second = pdfwords::Find(words, 1, QStringLiteral("Другий"));
    ASSERT_EQ(first.size(), size_t(1));
    ASSERT_EQ(second.size(), size_t(1));
    EXPECT_GT(second[0].Bottom, first[0].Bottom + 3); // "~" is a line break
    EXPECT_FALSE(pdfwords::Find(words, 1, QStringLiteral("Голова-Тестовий")).empty());
}

TEST_F(PdfCommand, LeftOffSubjectsAreWarnedAbout)
{
    // A structure with a back spread too small for the group's subjects.
    QFile in(QStringLiteral(BLANKER_SOURCE_DIR "/data/layouts/default.str"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    text.replace(QStringLiteral("LeftSubjCount=34"), QStringLiteral("LeftSubjCount=3"))
        .replace(QStringLiteral("CenterSubjCount=36"), QStringLiteral("CenterSubjCount=3"))
        .replace(QStringLiteral("RightSubjCount=36"), QStringLiteral("RightSubjCount=3"));
    QFile str(Out(QStringLiteral("small.str")));
    ASSERT_TRUE(str.open(QIODevice::WriteOnly));
    str.write(text.toUtf8());
    str.close();
    const TRun r = Blanker({sheet, QStringLiteral("-o"), Out(QStringLiteral("small.pdf")), QStringLiteral("--graduates"),
                            QStringLiteral("1-2"), QStringLiteral("--layout"), str.fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("не вмістилися")), 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Безпека життєдіяльності"))) << r.err.toStdString();
}

TEST_F(PdfCommand, FailuresWriteNothingAndKeepTheOldFile)
{
    const QString out = Out(QStringLiteral("kept.pdf"));
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF-1.4 old");
    old.close();
    QFile bad(Out(QStringLiteral("bad.xlsx")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a workbook");
    bad.close();
    struct Case {
        const char *what;
        QStringList args;
        int status;
    };
    const Case cases[] = {
        {"no output", {sheet}, 2},
        {"unknown option", {sheet, QStringLiteral("-o"), out, QStringLiteral("--colour")}, 2},
        {"bad spread", {sheet, QStringLiteral("-o"), out, QStringLiteral("--spread"), QStringLiteral("front")}, 2},
        {"graduate 0", {sheet, QStringLiteral("-o"), out, QStringLiteral("--graduates"), QStringLiteral("0")}, 2},
        {"graduate past the end", {sheet, QStringLiteral("-o"), out, QStringLiteral("--graduates"), QStringLiteral("26")}, 2},
        {"damaged sheet", {bad.fileName(), QStringLiteral("-o"), out}, 1},
        {"missing sheet", {Out(QStringLiteral("none.xlsx")), QStringLiteral("-o"), out}, 1},
        {"missing layout", {sheet, QStringLiteral("-o"), out, QStringLiteral("--layout"), Out(QStringLiteral("none.mkt"))}, 1},
        {"missing shared data", {sheet, QStringLiteral("-o"), out, QStringLiteral("--shared"), Out(QStringLiteral("none.shd"))}, 1},
        // A name with a CR in it must not overwrite the line it is printed on.
        {"missing shared data with a CR in its name",
         {sheet, QStringLiteral("-o"), out, QStringLiteral("--shared"), Out(QStringLiteral("none\rУСПІХ.shd"))}, 1},
    };
    for (const Case &c : cases) {
        const TRun r = Blanker(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << c.what << ": the user is told why";
        EXPECT_FALSE(r.err.contains(u'\r')) << c.what;
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 old")) << c.what;
    }
}

TEST_F(PdfCommand, NeverWritesOverAnInputOrAFileThatIsNoPdf)
{
    const auto copy = [&](const QString &from, const QString &name) {
        const QString to = Out(name);
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    };
    const QString ownSheet = copy(sheet, QStringLiteral("group.xlsx"));
    const QString link = Out(QStringLiteral("link.pdf"));
    ASSERT_EQ(::link(QFile::encodeName(ownSheet).constData(), QFile::encodeName(link).constData()), 0);
    const QString shd = copy(QStringLiteral(BLANKER_BIN_DIR "/sample/sample.shd"), QStringLiteral("group.shd"));
    const QString layout = copy(QStringLiteral(BLANKER_BIN_DIR "/default.mkt"), QStringLiteral("mine.mkt"));
    const QString notes = Out(QStringLiteral("notes.txt"));
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("нотатки");
    f.close();
    struct Case {
        const char *what;
        QStringList args;
        QString kept;
        const char *says;
    };
    const QString dotted = dir.path() + QStringLiteral("/./group.xlsx");
    const Case cases[] = {
        {"the sheet itself", {ownSheet, QStringLiteral("-o"), ownSheet}, ownSheet, "вхідним файлом"},
        {"the sheet by another path", {ownSheet, QStringLiteral("-o"), dotted}, ownSheet, "вхідним файлом"},
        {"a hard link to the sheet", {ownSheet, QStringLiteral("-o"), link}, ownSheet, "вхідним файлом"},
        {"the shared data", {ownSheet, QStringLiteral("-o"), shd, QStringLiteral("--shared"), shd}, shd, "вхідним файлом"},
        {"the layout", {ownSheet, QStringLiteral("-o"), layout, QStringLiteral("--layout"), layout}, layout, "вхідним файлом"},
        {"a file that is no PDF", {ownSheet, QStringLiteral("-o"), notes}, notes, "--force"},
    };
    for (const Case &c : cases) {
        const QByteArray before = blanker::test::ReadAll(c.kept);
        const TRun r = Blanker(c.args + QStringList{QStringLiteral("--graduates"), QStringLiteral("1")});
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(blanker::test::ReadAll(c.kept), before) << c.what;
    }
    // Asked for, the file that is no PDF is replaced.
    const TRun r = Blanker({ownSheet, QStringLiteral("-o"), notes, QStringLiteral("--graduates"), QStringLiteral("1"),
                            QStringLiteral("--force")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Pages(notes), 2);
}

TEST_F(PdfCommand, ALayoutThatCannotBeUnpackedProducesNothing)
{
    // The user folder's Temp is a file: no layout package can be unpacked.
    QFile temp(user.filePath(QStringLiteral("Temp")));
    ASSERT_TRUE(temp.open(QIODevice::WriteOnly));
    temp.close();
    const QString out = Out(QStringLiteral("none.pdf"));
    for (const QStringList &extra : {QStringList{}, QStringList{QStringLiteral("--layout"),
                                                                 QStringLiteral(BLANKER_BIN_DIR "/default.mkt")}}) {
        const TRun r = Blanker(QStringList{sheet, QStringLiteral("-o"), out} + extra);
        const std::string what = extra.join(u' ').toStdString();
        EXPECT_EQ(r.status, 1) << what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << what;
        EXPECT_TRUE(r.err.contains(QStringLiteral("тимчасову папку"))) << what << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Невірний формат файлу"))) << what << ": " << r.err.toStdString();
    }
}

TEST_F(PdfCommand, MarksAreWordedByTheSheetsMarkSystem)
{
    // The 100-point group's marks carry their ECTS letter and national word;
    // the 5-point group's marks are words, never bare digits.
    const struct {
        const char *sheet;
        const char *expected;
    } cases[] = {{"sample-100.xlsx", "/Відмінно/"}, {"sample-5.xlsx", "Відмінно"}};
    for (const auto &c : cases) {
        const QString out = Out(QStringLiteral("marks.pdf"));
        const TRun r = Blanker({QStringLiteral(BLANKER_BIN_DIR "/sample/") + QLatin1String(c.sheet), QStringLiteral("-o"),
                                out, QStringLiteral("--spread"), QStringLiteral("back")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        bool ok = false;
        const QString text = pdfwords::Run(QStringLiteral("pdftotext"), {out, QStringLiteral("-")}, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << c.sheet;
    }
}

TEST_F(PdfCommand, AFileSizeLimitIsAFailedWriteNotADeath)
{
    fileSizeLimit = 64 * 1024; // far less than 25 graduates' pages
    const QString out = Out(QStringLiteral("limited.pdf"));
    const TRun r = Blanker({sheet, QStringLiteral("-o"), out});
    EXPECT_EQ(r.status, 1) << r.err.toStdString(); // -1 when the signal killed it
    EXPECT_TRUE(r.err.contains(QStringLiteral("перевищено допустимий розмір файлу"))) << r.err.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no PDF and no temporary file";
}
