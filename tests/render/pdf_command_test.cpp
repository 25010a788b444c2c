// `blanker pdf` as the user runs it: pages, options, warnings, exit status,
// and no half-written file; the order of the pages, and several grade sheets
// into a folder or into one file.

#include "blanker_run.h"
#include "pdf_words.h"
#include "test_files.h"
#include "text/locale_format.h"
#include "workbook_builder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

using blanker::test::RunBlanker;
using blanker::test::TBlankerRun;

namespace {

// Runs the built blanker pdf as a child process and checks its PDFs with pdfinfo and the words
// pdfwords extracts. It can also build small grade sheets of its own. Each test gets fresh
// temporary folders: dir for generated inputs and outputs, and user, passed to every run as the
// program's user folder.
class PdfCommand : public ::testing::Test {
protected:
    // Every run is prefixed with the pdf subcommand. The hook given the QProcess sets a child
    // modifier only when fileSizeLimit is set. Running in the child before blanker starts, the
    // modifier lowers the soft RLIMIT_FSIZE to the limit and keeps the hard limit it read.
    TBlankerRun Blanker(const QStringList &args)
    {
        return RunBlanker(QStringList{QStringLiteral("pdf")} + args, user.path(), [this](QProcess &p) {
            if (fileSizeLimit > 0)
                p.setChildProcessModifier([limit = fileSizeLimit] {
                    rlimit r{};
                    getrlimit(RLIMIT_FSIZE, &r);
                    r.rlim_cur = limit;
                    setrlimit(RLIMIT_FSIZE, &r);
                });
        });
    }
    // The page count comes from pdfinfo's Pages: line. A failed pdfinfo run is a test failure, and
    // output with no such line gives −1.
    int Pages(const QString &pdf)
    {
        bool ok = false;
        const QString info = pdfwords::Run(QStringLiteral("pdfinfo"), {pdf}, &ok);
        EXPECT_TRUE(ok);
        const qsizetype at = info.indexOf(QLatin1String("Pages:"));
        // at + 6 skips the six characters of "Pages:", and the rest of that line, trimmed, is the
        // number.
        return at < 0 ? -1 : info.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
    }
    // Outputs and generated sheets all live in dir, so tests can check that nothing else appears
    // there.
    QString Out(const QString &name) const { return dir.filePath(name); }

    // A grade sheet of the graduates `surnames` (and the given mark system in
    // C1) whose one subject, Філософія, each has a mark of its own: 3, 4, 5
    // in turn ("Задовільно", "Добре", "Відмінно" on the back spread), so
    // that both spreads of a page tell whose they are.
    QString Group(const QString &name, const QStringList &surnames, const QString &markSystem = QStringLiteral("#5"))
    {
        // The birth date goes into the grid as its serial day number, prefixed with #.
        const QString born = u'#' + QString::number(blanker::SerialFromDate(QDate(2003, 3, 1)));
        // Row 0 holds the mark system in its third cell (C1). Rows 1–3 head the one subject,
        // Філософія. Each graduate row follows, with the mark in its last cell.
        QList<QStringList> grid = {
            {"", "#5", markSystem},
            testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "*"},
            testwb::FixedColumns() + QStringList{"", "", "#90"},
            testwb::FixedColumns() + QStringList{"", "", "#3"},
        };
        // Graduate i gets record 1/0(i+1), serial 00000(i+1) and mark 3 + i % 3. The first three
        // get 3, 4 and 5, and a fourth starts again at 3.
        for (int i = 0; i < surnames.size(); ++i)
            grid.append({QStringLiteral("1/0%1").arg(i + 1), surnames[i] + QStringLiteral(" Анна Іванівна"), "В24",
                         QStringLiteral("00000%1").arg(i + 1), born, "Атестат", "ПЗСО", "ВНТУ", "2020–2024", "Робота",
                         "Атестована", "4", "", QString::number(3 + i % 3)});
        const QString path = Out(name);
        // The sheet's folder is created first, so names such as other/a.xlsx can be written.
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(testwb::WriteGridXlsx(path, grid)) << name.toStdString();
        return path;
    }

    // What each page of `pdf` holds, "Коваль/титул" or "Коваль/зворот":
    // the surname of the title spread, or the owner of the back spread's
    // mark among `surnames` (in the order of Group's marks).
    QStringList PageOwners(const QString &pdf, const QStringList &surnames)
    {
        // Indexed by i % 3 to match Group's marks. With more than three surnames, graduates three
        // apart share a word, and their back pages list both.
        static const QStringList markWords = {QStringLiteral("Задовільно"), QStringLiteral("Добре"),
                                              QStringLiteral("Відмінно")};
        bool ok = false;
        const auto words = pdfwords::Words(pdf, &ok);
        EXPECT_TRUE(ok) << pdf.toStdString();
        QStringList owners;
        for (int page = 1; page <= Pages(pdf); ++page) {
            // A page that names the subject is a back spread; any other page is a title spread.
            const bool back = !pdfwords::Find(words, page, QStringLiteral("Філософія")).empty();
            QStringList found;
            for (int i = 0; i < surnames.size(); ++i)
                if (!pdfwords::Find(words, page, back ? markWords[i % 3] : surnames[i]).empty())
                    found << surnames[i];
            // Several owners are joined with +. A page that shows none gives just /титул or
            // /зворот.
            owners << found.join(u'+') + (back ? QStringLiteral("/зворот") : QStringLiteral("/титул"));
        }
        return owners;
    }

    // A 25-graduate sheet: all its spreads make 50 pages, and graduate 26 lies past its end.
    const QString sheet = QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx");
    QTemporaryDir dir, user;
    rlim_t fileSizeLimit = 0; // ulimit -f for the program, in bytes; 0 for none
};

} // namespace

// Each case writes group.pdf afresh and counts its pages.
TEST_F(PdfCommand, OnePagePerSpreadInSheetOrder)
{
    struct Case {
        QStringList options;
        int pages;
    };
    // 25 graduates give 50 pages with both spreads and 25 with titles only. Backs of graduates 2,
    // 4 and 5 give 3 pages, and graduate 3 with the blank gives title and back.
    const Case cases[] = {
        {{}, 50},
        {{QStringLiteral("--spread"), QStringLiteral("title")}, 25},
        {{QStringLiteral("--spread"), QStringLiteral("back"), QStringLiteral("--graduates"), QStringLiteral("2,4-5")}, 3},
        {{QStringLiteral("--graduates"), QStringLiteral("3"), QStringLiteral("--with-blank")}, 2},
    };
    // The file is removed first so that a copy left by the previous case cannot pass the page
    // count.
    for (const Case &c : cases) {
        const QString out = Out(QStringLiteral("group.pdf"));
        QFile::remove(out);
        const TBlankerRun r = Blanker(QStringList{sheet, QStringLiteral("-o"), out} + c.options);
        ASSERT_EQ(r.status, 0) << c.options.join(u' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(Pages(out), c.pages) << c.options.join(u' ').toStdString();
    }
    // Title then back of each graduate: page 1 has the name, page 2 the subjects.
    bool ok = false;
    // The file now holds the last case, graduate 3 with the blank: page 1 is the title and page 2
    // the back.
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
    // A shared-data file whose only value is the head's name, read through --shared.
    shd.write(QStringLiteral("[SharedData]\nedGolova=Голова-Тестовий\n").toUtf8());
    shd.close();
    const QString out = Out(QStringLiteral("one.pdf"));
    // --school gives a school name with ~ in it, and --layout a second layout package.
    const TBlankerRun r = Blanker({sheet, QStringLiteral("-o"), out, QStringLiteral("--graduates"), QStringLiteral("1"),
                            QStringLiteral("--spread"), QStringLiteral("title"), QStringLiteral("--school"),
                            QStringLiteral("Перший~Другий"), QStringLiteral("--shared"), shd.fileName(),
                            QStringLiteral("--layout"), QStringLiteral(BLANKER_BIN_DIR "/default2p.mkt")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    bool ok = false;
    const auto words = pdfwords::Words(out, &ok);
    ASSERT_TRUE(ok);
    const auto first = pdfwords::Find(words, 1, QStringLiteral("Перший"));
    const auto second = pdfwords::Find(words, 1, QStringLiteral("Другий"));
    // Each part appears exactly once on page 1, so the school name is printed once, split across
    // two lines.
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
    // The three subject columns drop to 3 places each, 9 in all.
    text.replace(QStringLiteral("LeftSubjCount=34"), QStringLiteral("LeftSubjCount=3"))
        .replace(QStringLiteral("CenterSubjCount=36"), QStringLiteral("CenterSubjCount=3"))
        .replace(QStringLiteral("RightSubjCount=36"), QStringLiteral("RightSubjCount=3"));
    QFile str(Out(QStringLiteral("small.str")));
    ASSERT_TRUE(str.open(QIODevice::WriteOnly));
    str.write(text.toUtf8());
    str.close();
    // A .str structure file is accepted directly as --layout.
    const TBlankerRun r = Blanker({sheet, QStringLiteral("-o"), Out(QStringLiteral("small.pdf")), QStringLiteral("--graduates"),
                            QStringLiteral("1-2"), QStringLiteral("--layout"), str.fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Each of the two graduates gets one warning, and the run still succeeds with status 0.
    EXPECT_EQ(r.err.count(QStringLiteral("не вмістилися")), 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Безпека життєдіяльності"))) << r.err.toStdString();
}

TEST_F(PdfCommand, FailuresWriteNothingAndKeepTheOldFile)
{
    const QString out = Out(QStringLiteral("kept.pdf"));
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Old content whose bytes must survive every failed run below.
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
    // A malformed command line gives status 2; an input that cannot be opened or used gives status
    // 1.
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
        const TBlankerRun r = Blanker(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err.toStdString();
        // Every failure explains itself on stderr.
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << c.what << ": the user is told why";
        // No carriage return reaches stderr, even when a file name contains one.
        EXPECT_FALSE(r.err.contains(u'\r')) << c.what;
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The old file is untouched byte for byte.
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
    // A hard link gives the sheet a second name that comparing paths alone cannot match.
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
    // The same sheet reached through /./ in its path.
    const QString dotted = dir.path() + QStringLiteral("/./group.xlsx");
    const Case cases[] = {
        {"the sheet itself", {ownSheet, QStringLiteral("-o"), ownSheet}, ownSheet, "вхідним файлом"},
        {"the sheet by another path", {ownSheet, QStringLiteral("-o"), dotted}, ownSheet, "вхідним файлом"},
        {"a hard link to the sheet", {ownSheet, QStringLiteral("-o"), link}, ownSheet, "вхідним файлом"},
        {"the shared data", {ownSheet, QStringLiteral("-o"), shd, QStringLiteral("--shared"), shd}, shd, "вхідним файлом"},
        {"the layout", {ownSheet, QStringLiteral("-o"), layout, QStringLiteral("--layout"), layout}, layout, "вхідним файлом"},
        {"a file that is no PDF", {ownSheet, QStringLiteral("-o"), notes}, notes, "--force"},
    };
    // Each case must be refused with status 1, name its reason, and leave the protected file's
    // bytes as they were.
    for (const Case &c : cases) {
        const QByteArray before = blanker::test::ReadAll(c.kept);
        // One graduate keeps each run short.
        const TBlankerRun r = Blanker(c.args + QStringList{QStringLiteral("--graduates"), QStringLiteral("1")});
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(blanker::test::ReadAll(c.kept), before) << c.what;
    }
    // Asked for, the file that is no PDF is replaced.
    const TBlankerRun r = Blanker({ownSheet, QStringLiteral("-o"), notes, QStringLiteral("--graduates"), QStringLiteral("1"),
                            QStringLiteral("--force")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // One graduate's title and back replace the notes.
    EXPECT_EQ(Pages(notes), 2);
}

TEST_F(PdfCommand, ALayoutThatCannotBeUnpackedProducesNothing)
{
    // The user folder's Temp is a file: no layout package can be unpacked.
    QFile temp(user.filePath(QStringLiteral("Temp")));
    ASSERT_TRUE(temp.open(QIODevice::WriteOnly));
    temp.close();
    const QString out = Out(QStringLiteral("none.pdf"));
    // Both the built-in layout and one named with --layout must fail the same way.
    for (const QStringList &extra : {QStringList{}, QStringList{QStringLiteral("--layout"),
                                                                 QStringLiteral(BLANKER_BIN_DIR "/default.mkt")}}) {
        const TBlankerRun r = Blanker(QStringList{sheet, QStringLiteral("-o"), out} + extra);
        const std::string what = extra.join(u' ').toStdString();
        EXPECT_EQ(r.status, 1) << what << ": " << r.err.toStdString();
        // No output file is created when the layout cannot be unpacked.
        EXPECT_FALSE(QFile::exists(out)) << what;
        EXPECT_TRUE(r.err.contains(QStringLiteral("тимчасову папку"))) << what << ": " << r.err.toStdString();
        // The message blames the temporary folder, not the layout file's format.
        EXPECT_FALSE(r.err.contains(QStringLiteral("Неправильний формат файлу"))) << what << ": " << r.err.toStdString();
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
        const TBlankerRun r = Blanker({QStringLiteral(BLANKER_BIN_DIR "/sample/") + QLatin1String(c.sheet), QStringLiteral("-o"),
                                out, QStringLiteral("--spread"), QStringLiteral("back")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        bool ok = false;
        // pdftotext with - writes the whole text to stdout, which is searched as one string.
        const QString text = pdfwords::Run(QStringLiteral("pdftotext"), {out, QStringLiteral("-")}, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << c.sheet;
    }
}

TEST_F(PdfCommand, AFileSizeLimitIsAFailedWriteNotADeath)
{
    fileSizeLimit = 64 * 1024; // far less than 25 graduates' pages
    const QString out = Out(QStringLiteral("limited.pdf"));
    const TBlankerRun r = Blanker({sheet, QStringLiteral("-o"), out});
    EXPECT_EQ(r.status, 1) << r.err.toStdString(); // -1 when the signal killed it
    EXPECT_TRUE(r.err.contains(QStringLiteral("перевищено допустимий розмір файлу"))) << r.err.toStdString();
    // Before this run dir is empty, because the sample sheet lives in the build folder. Any file
    // found here would be left by the failed run.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no PDF and no temporary file";

    // Several groups: a merged file is whole or absent; into a folder the
    // run stops at the failed file and leaves nothing half written.
    const QString folder = Out(QStringLiteral("out"));
    // Two copies of the sheet, once merged into one file and once into a folder; both exceed the
    // limit.
    const QList<QStringList> several = {{sheet, sheet, QStringLiteral("--merge"), QStringLiteral("-o"), out},
                                        {sheet, sheet, QStringLiteral("-o"), folder + u'/'}};
    for (const QStringList &args : several) {
        const TBlankerRun many = Blanker(args);
        const std::string what = args.mid(2).join(u' ').toStdString();
        EXPECT_EQ(many.status, 1) << what << ": " << many.err.toStdString();
        EXPECT_TRUE(many.err.contains(QStringLiteral("перевищено допустимий розмір файлу"))) << what;
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << what;
        // The folder may exist after the run, but it must hold no file.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << what;
    }
}

TEST_F(PdfCommand, PagesComeInTheOrderAsked)
{
    // Three graduates marked 3, 4 and 5, so each back spread is told apart by its mark word.
    const QStringList names = {QStringLiteral("Бондаренко"), QStringLiteral("Коваль"), QStringLiteral("Мельник")};
    const QString sheet3 = Group(QStringLiteral("three.xlsx"), names);
    struct Case {
        QStringList options;
        const char *pages; // owner/spread of each page, blank-separated
    };
    // Interleaved, the default, alternates each graduate's title and back. Spreads puts all titles
    // before all backs. --reverse reverses the graduate order in either, and --graduates keeps
    // only the graduates chosen.
    const Case cases[] = {
        {{}, "Бондаренко/титул Бондаренко/зворот Коваль/титул Коваль/зворот Мельник/титул Мельник/зворот"},
        {{QStringLiteral("--order"), QStringLiteral("interleaved")},
         "Бондаренко/титул Бондаренко/зворот Коваль/титул Коваль/зворот Мельник/титул Мельник/зворот"},
        {{QStringLiteral("--order"), QStringLiteral("spreads")},
         "Бондаренко/титул Коваль/титул Мельник/титул Бондаренко/зворот Коваль/зворот Мельник/зворот"},
        {{QStringLiteral("--reverse")},
         "Мельник/титул Мельник/зворот Коваль/титул Коваль/зворот Бондаренко/титул Бондаренко/зворот"},
        {{QStringLiteral("--reverse"), QStringLiteral("--order"), QStringLiteral("spreads")},
         "Мельник/титул Коваль/титул Бондаренко/титул Мельник/зворот Коваль/зворот Бондаренко/зворот"},
        {{QStringLiteral("--spread"), QStringLiteral("back"), QStringLiteral("--reverse")},
         "Мельник/зворот Коваль/зворот Бондаренко/зворот"},
        {{QStringLiteral("--graduates"), QStringLiteral("1,3"), QStringLiteral("--reverse"), QStringLiteral("--order"),
          QStringLiteral("spreads")},
         "Мельник/титул Бондаренко/титул Мельник/зворот Бондаренко/зворот"},
    };
    for (const Case &c : cases) {
        const std::string what = c.options.join(u' ').toStdString();
        const QString out = Out(QStringLiteral("order.pdf"));
        const TBlankerRun r = Blanker(QStringList{sheet3, QStringLiteral("-o"), out} + c.options);
        ASSERT_EQ(r.status, 0) << what << ": " << r.err.toStdString();
        // Compares the owner and spread of every page, in order, with the expected list.
        EXPECT_EQ(PageOwners(out, names).join(u' ').toStdString(), c.pages) << what;
    }
}

TEST_F(PdfCommand, SeveralSheetsIntoAFolderSkipTheUnreadable)
{
    // a.xlsx and other/a.xlsx share a base name, so the second one's file gets the suffix (2).
    const QString a = Group(QStringLiteral("a.xlsx"), {QStringLiteral("Бондаренко"), QStringLiteral("Коваль")});
    // Another group whose sheet has the same name, from another folder.
    const QString otherA = Group(QStringLiteral("other/a.xlsx"), {QStringLiteral("Мельник")});
    const QString c = Group(QStringLiteral("c.xlsx"), {QStringLiteral("Шевченко")});
    const QString bad = Out(QStringLiteral("bad.xlsx"));
    blanker::test::WriteAll(bad, "not a workbook");
    const QString folder = Out(QStringLiteral("out")) + u'/'; // not there yet

    // The unreadable sheet sits between readable ones. The run goes on past it and ends with
    // status 1.
    const TBlankerRun r = Blanker({a, bad, otherA, c, QStringLiteral("-o"), folder});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Only readable sheets get files, each named after its sheet with " — додатки.pdf".
    EXPECT_EQ(written, (QStringList{QStringLiteral("a — додатки (2).pdf"), QStringLiteral("a — додатки.pdf"),
                                    QStringLiteral("c — додатки.pdf")}));
    struct Expected {
        const char *file;
        QStringList names;
        const char *pages;
    };
    const Expected expected[] = {
        {"a — додатки.pdf", {QStringLiteral("Бондаренко"), QStringLiteral("Коваль")},
         "Бондаренко/титул Бондаренко/зворот Коваль/титул Коваль/зворот"},
        {"a — додатки (2).pdf", {QStringLiteral("Мельник")}, "Мельник/титул Мельник/зворот"},
        {"c — додатки.pdf", {QStringLiteral("Шевченко")}, "Шевченко/титул Шевченко/зворот"},
    };
    for (const Expected &e : expected)
        EXPECT_EQ(PageOwners(QDir(folder).filePath(QString::fromUtf8(e.file)), e.names).join(u' ').toStdString(),
                  e.pages)
            << e.file;
    // The unreadable sheet is named with the import's message, and the last
    // line sums up.
    EXPECT_TRUE(r.err.contains(QStringLiteral("bad.xlsx: Не вдалося відкрити файл"))) << r.err.toStdString();
    // 2 + 1 + 1 graduates in 3 groups at two pages each make 8 pages, plus the one sheet that was
    // not read.
    EXPECT_EQ(r.err.trimmed().section(u'\n', -1).toStdString(),
              "3 групи, 4 випускники, 8 сторінок; 1 відомість не прочитано");

    // All read: exit status 0 and no part after ";". The existing files are
    // PDFs, written over.
    const TBlankerRun again = Blanker({a, c, QStringLiteral("-o"), Out(QStringLiteral("out"))});
    // Without a trailing slash, the existing folder still receives the files.
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    // 2 + 1 graduates give 6 pages.
    EXPECT_EQ(again.err.trimmed().section(u'\n', -1).toStdString(), "2 групи, 3 випускники, 6 сторінок");
}

TEST_F(PdfCommand, MergedGroupsFollowEachOtherInOneFile)
{
    const QString a = Group(QStringLiteral("a.xlsx"), {QStringLiteral("Бондаренко"), QStringLiteral("Коваль")});
    const QString bad = Out(QStringLiteral("bad.xlsx"));
    blanker::test::WriteAll(bad, "not a workbook");
    // A 12-point sheet must not change how the next sheet's marks are worded.
    const QString twelve = Group(QStringLiteral("twelve.xlsx"), {QStringLiteral("Шевченко")}, QStringLiteral("#12"));
    // This sheet's mark-system cell C1 is empty.
    const QString c = Group(QStringLiteral("c.xlsx"), {QStringLiteral("Мельник")}, QString());
    const QString out = Out(QStringLiteral("all.pdf"));
    // Spreads order applies inside each group, and the groups follow in the order given, with the
    // bad sheet skipped.
    const TBlankerRun r = Blanker({a, bad, twelve, c, QStringLiteral("--merge"), QStringLiteral("-o"), out, QStringLiteral("--order"),
                            QStringLiteral("spreads")});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_EQ(r.err.trimmed().section(u'\n', -1).toStdString(),
              "3 групи, 4 випускники, 8 сторінок; 1 відомість не прочитано");
    // Two pages for each of the four graduates read.
    ASSERT_EQ(Pages(out), 8);
    // Each group in the order given, its spreads in the order asked.
    const QStringList owners = PageOwners(out, {QStringLiteral("Бондаренко"), QStringLiteral("Коваль")});
    // The first group's two titles come before its two backs.
    EXPECT_EQ(owners.mid(0, 4).join(u' ').toStdString(),
              "Бондаренко/титул Коваль/титул Бондаренко/зворот Коваль/зворот");
    bool ok = false;
    const auto words = pdfwords::Words(out, &ok);
    ASSERT_TRUE(ok);
    // Page 5 is twelve's title, page 7 is c's title, and page 8 is c's back, whose mark 3 must
    // read as when c is printed alone.
    EXPECT_FALSE(pdfwords::Find(words, 5, QStringLiteral("Шевченко")).empty());
    EXPECT_FALSE(pdfwords::Find(words, 7, QStringLiteral("Мельник")).empty());
    EXPECT_FALSE(pdfwords::Find(words, 8, QStringLiteral("Задовільно")).empty()) << "a 5-point mark 3 as alone";

    // No sheet read: no file, not even an empty one, and the old one stays.
    const QByteArray before = blanker::test::ReadAll(out);
    // Two unreadable sheets leave no group to merge.
    const TBlankerRun none = Blanker({bad, bad, QStringLiteral("--merge"), QStringLiteral("-o"), out});
    EXPECT_EQ(none.status, 1) << none.err.toStdString();
    EXPECT_EQ(none.err.trimmed().section(u'\n', -1).toStdString(),
              "0 груп, 0 випускників, 0 сторінок; 2 відомості не прочитано");
    EXPECT_EQ(blanker::test::ReadAll(out), before);
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5) << "the four sheets and all.pdf";
}

TEST_F(PdfCommand, SeveralGroupsEachTakeTheirOwnSharedData)
{
    // Writes a shared-data file in dir whose only value is the head's name.
    const auto shd = [this](const char *name, const QString &head) {
        blanker::test::WriteAll(Out(QString::fromUtf8(name)), ("[SharedData]\nedGolova=" + head + "\n").toUtf8());
    };
    const QString a = Group(QStringLiteral("КН-41.xlsx"), {QStringLiteral("Бондаренко"), QStringLiteral("Коваль")});
    const QString b = Group(QStringLiteral("КН-42.xlsx"), {QStringLiteral("Шевченко")});
    const QString c = Group(QStringLiteral("КН-43.xlsx"), {QStringLiteral("Мельник")});
    shd("КН-41.shd", QStringLiteral("Голова-Перший"));
    shd("КН-42.shd", QStringLiteral("Голова-Другий"));
    // other.shd matches no sheet's name, so it is read only when named with --shared.
    shd("other.shd", QStringLiteral("Голова-Спільний"));
    const QString out = Out(QStringLiteral("all.pdf"));
    const TBlankerRun r = Blanker({a, b, c, QStringLiteral("--merge"), QStringLiteral("-o"), out, QStringLiteral("--spread"),
                                   QStringLiteral("title")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Each sheet reports which shared data it took: its own same-named file, or default.shd when
    // there is none.
    EXPECT_TRUE(r.err.contains(QStringLiteral("КН-41.xlsx: спільні дані КН-41.shd"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("КН-43.xlsx: спільні дані default.shd"))) << r.err.toStdString();
    ASSERT_EQ(Pages(out), 4);
    bool ok = false;
    auto words = pdfwords::Words(out, &ok);
    ASSERT_TRUE(ok);
    // Lists which of the three heads appear on the page, joined with commas.
    const auto heads = [&](int page) {
        QStringList found;
        for (const char *head : {"Голова-Перший", "Голова-Другий", "Голова-Спільний"})
            if (!pdfwords::Find(words, page, QString::fromUtf8(head)).empty())
                found << QString::fromUtf8(head);
        return found.join(u',').toStdString();
    };
    // With titles only, pages 1 and 2 are КН-41's two graduates, page 3 is КН-42 and page 4 is
    // КН-43.
    EXPECT_EQ(heads(1), "Голова-Перший");
    EXPECT_EQ(heads(2), "Голова-Перший");
    EXPECT_EQ(heads(3), "Голова-Другий");
    EXPECT_EQ(heads(4), "") << "the group without a file of its own takes the default";

    // One group alone takes its own too, as the window does when it imports it.
    const QString one = Out(QStringLiteral("one.pdf"));
    const TBlankerRun single = Blanker({a, QStringLiteral("-o"), one, QStringLiteral("--spread"), QStringLiteral("title")});
    ASSERT_EQ(single.status, 0) << single.err.toStdString();
    words = pdfwords::Words(one, &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(pdfwords::Find(words, 1, QStringLiteral("Голова-Перший")).empty());

    // A file named on the command line serves every group.
    const TBlankerRun named = Blanker({a, b, QStringLiteral("--merge"), QStringLiteral("-o"), out, QStringLiteral("--spread"),
                                       QStringLiteral("title"), QStringLiteral("--shared"), Out(QStringLiteral("other.shd"))});
    ASSERT_EQ(named.status, 0) << named.err.toStdString();
    words = pdfwords::Words(out, &ok);
    ASSERT_TRUE(ok);
    // Two groups give three graduates and three title pages, each with the named file's head.
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(heads(page), "Голова-Спільний") << page;
}

TEST_F(PdfCommand, OneSheetAloneTakesItsOwnSharedDataToo)
{
    const QString a = Group(QStringLiteral("КН-41.xlsx"), {QStringLiteral("Бондаренко")});
    const QString c = Group(QStringLiteral("КН-43.xlsx"), {QStringLiteral("Мельник")});
    blanker::test::WriteAll(Out(QStringLiteral("КН-41.shd")), "[SharedData]\nedGolova=Голова-Перший\n");
    struct TCase {
        QString sheet;
        const char *said;
        bool head;
    };
    // КН-41 has its own .shd beside it. КН-43 falls back to default.shd, whose head is not
    // Голова-Перший.
    for (const TCase &t : {TCase{a, "КН-41.xlsx: спільні дані КН-41.shd", true},
                           TCase{c, "КН-43.xlsx: спільні дані default.shd", false}}) {
        const QString out = Out(QStringLiteral("single.pdf"));
        const TBlankerRun r = Blanker({t.sheet, QStringLiteral("-o"), out, QStringLiteral("--spread"), QStringLiteral("title")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(t.said))) << r.err.toStdString();
        bool ok = false;
        const auto words = pdfwords::Words(out, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(!pdfwords::Find(words, 1, QStringLiteral("Голова-Перший")).empty(), t.head) << t.said;
    }
}

TEST_F(PdfCommand, SeveralSheetsRefusedWhereTheyCannotGo)
{
    const QString a = Group(QStringLiteral("a.xlsx"), {QStringLiteral("Бондаренко")});
    const QString b = Group(QStringLiteral("b.xlsx"), {QStringLiteral("Мельник")});
    const QString c = Group(QStringLiteral("c.xlsx"), {QStringLiteral("Коваль")});
    // 120 letters of two bytes: the sheet's name fits, its PDF's name not.
    const QString longName = Group(QString(120, QChar(0x0430)) + QStringLiteral(".xlsx"), {QStringLiteral("Ткач")});
    const QString folder = Out(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A file in the folder that is no PDF, where the second group would go.
    blanker::test::WriteAll(QDir(folder).filePath(QStringLiteral("c — додатки.pdf")), "нотатки");
    // A folder where b's file would go.
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("b — додатки.pdf"))));
    // The single-file output of some cases; no case may create it.
    const QString file = Out(QStringLiteral("all.pdf"));
    struct Case {
        const char *what;
        QStringList args;
        int status;
        const char *says;
    };
    // Misused options give status 2; outputs that cannot be written as asked give status 1.
    const Case cases[] = {
        {"two sheets into one file", {a, c, QStringLiteral("-o"), file}, 2, "Кілька відомостей"},
        {"merge into a folder", {a, c, QStringLiteral("--merge"), QStringLiteral("-o"), folder + u'/'}, 2, "--merge"},
        {"merge into an existing folder", {a, QStringLiteral("--merge"), QStringLiteral("-o"), folder}, 2, "--merge"},
        {"graduates of several sheets",
         {a, c, QStringLiteral("-o"), folder, QStringLiteral("--graduates"), QStringLiteral("1")}, 2, "--graduates"},
        {"an unknown order", {a, QStringLiteral("-o"), file, QStringLiteral("--order"), QStringLiteral("zigzag")}, 2,
         "Використання: blanker pdf"},
        {"a file in the folder that is no PDF", {a, c, QStringLiteral("-o"), folder}, 1, "--force"},
        {"a folder under a file", {a, c, QStringLiteral("-o"), a + QStringLiteral("/out/")}, 1,
         "Не вдалося створити теку"},
        {"the output is the second sheet", {a, c, QStringLiteral("--merge"), QStringLiteral("-o"), c}, 1,
         "вхідним файлом"},
        {"a folder where a file goes", {a, b, QStringLiteral("-o"), folder}, 1, "стоїть тека"},
        {"a name over 255 bytes", {a, longName, QStringLiteral("-o"), folder}, 1, "не більше 255 байтів"},
    };
    // Sheet c's bytes, which the case naming c as the output must leave alone.
    const QByteArray sheetC = blanker::test::ReadAll(c);
    for (const Case &t : cases) {
        const TBlankerRun r = Blanker(t.args);
        EXPECT_EQ(r.status, t.status) << t.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(t.says))) << t.what << ": " << r.err.toStdString();
        // Nothing is written before the refusal.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("c — додатки.pdf")}) << t.what;
        // The folder planted at b's output name survives every case too.
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("b — додатки.pdf"))).isDir()) << t.what;
        EXPECT_FALSE(QFile::exists(file)) << t.what;
        EXPECT_EQ(blanker::test::ReadAll(c), sheetC) << t.what;
    }
}

TEST_F(PdfCommand, AFileThatCannotBeWrittenLeavesTheLaterSheetsWritten)
{
    // Under a file-size limit the big group's file fails when written,
    // after every check passed; the small groups after it still come out.
    const QString small1 = Group(QStringLiteral("small1.xlsx"), {QStringLiteral("Бондаренко")});
    const QString small2 = Group(QStringLiteral("small2.xlsx"), {QStringLiteral("Коваль")});
    const QString folder = Out(QStringLiteral("out")) + u'/';
    // One graduate's PDF sets the measure. A limit of twice its size lets each small group through
    // but not the 25-graduate sample.
    const TBlankerRun probe = Blanker({small1, QStringLiteral("-o"), Out(QStringLiteral("probe.pdf"))});
    ASSERT_EQ(probe.status, 0) << probe.err.toStdString();
    const qint64 smallSize = QFileInfo(Out(QStringLiteral("probe.pdf"))).size();
    fileSizeLimit = rlim_t(smallSize * 2);

    // The large sheet comes first, so both small groups are written after its failure.
    const TBlankerRun r = Blanker({sheet, small1, small2, QStringLiteral("-o"), folder});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("small1 — додатки.pdf"), QStringLiteral("small2 — додатки.pdf")}));
    // The summary counts only what was written and names the sheet whose file was not.
    EXPECT_EQ(r.err.trimmed().section(u'\n', -1).toStdString(),
              "2 групи, 2 випускники, 4 сторінки; не записано: sample-5.xlsx");
}

TEST_F(PdfCommand, ASymlinkAtTheOutputsNameIsNeverWrittenThrough)
{
    const QString a = Group(QStringLiteral("a.xlsx"), {QStringLiteral("Бондаренко")});
    const QString elsewhere = Out(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The link's target does not exist, so writing through the link would create it.
    const QString target = elsewhere + QStringLiteral("/planted.pdf");
    struct Case {
        const char *what;
        QString link;   // the link planted
        QStringList to; // -o and what follows
    };
    const QString folder = Out(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // One output file, a file inside a folder, and a merged file are each checked against a
    // planted link.
    const Case cases[] = {
        {"one file", Out(QStringLiteral("one.pdf")), {QStringLiteral("-o"), Out(QStringLiteral("one.pdf"))}},
        {"into a folder", folder + QStringLiteral("/a — додатки.pdf"), {QStringLiteral("-o"), folder + u'/'}},
        {"merged", Out(QStringLiteral("all.pdf")),
         {QStringLiteral("--merge"), QStringLiteral("-o"), Out(QStringLiteral("all.pdf"))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the regular file the previous case's --force run left at this name.
        QFile::remove(c.link);
        // A link to nothing yet: writing through it would create the target.
        ASSERT_TRUE(QFile::link(target, c.link));
        const TBlankerRun refused = Blanker(QStringList{a} + c.to);
        EXPECT_EQ(refused.status, 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("символьне посилання"))) << refused.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());

        // With --force the link itself is replaced by the file.
        const TBlankerRun forced = Blanker(QStringList{a} + c.to + QStringList{QStringLiteral("--force")});
        EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        // --force replaces the link itself with a regular file, and the target still does not
        // exist.
        EXPECT_FALSE(QFileInfo(c.link).isSymLink());
        EXPECT_EQ(Pages(c.link), 2);
    }
}

TEST_F(PdfCommand, NamesThatDifferOnlyInUnicodeFormAreOneName)
{
    // "Й" composed (U+0419) and decomposed (И + U+0306) in two folders.
    const QString composed = QString(QChar(0x0419));
    const QString decomposed = QString(QChar(0x0418)) + QChar(0x0306);
    // The same visible name in two folders. The outputs collide when the names are compared after
    // Unicode normalisation.
    const QString a = Group(QStringLiteral("one/") + composed + QStringLiteral(".xlsx"), {QStringLiteral("Бондаренко")});
    const QString b = Group(QStringLiteral("two/") + decomposed + QStringLiteral(".xlsx"), {QStringLiteral("Коваль")});
    const QString folder = Out(QStringLiteral("out")) + u'/';
    const TBlankerRun r = Blanker({a, b, QStringLiteral("-o"), folder});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The second file gets (2), and both files are named in the composed form.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{composed + QStringLiteral(" — додатки (2).pdf"), composed + QStringLiteral(" — додатки.pdf")}));
}
