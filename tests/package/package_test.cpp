// The Debian package made from this build tree: its control fields, its
// files, and the program run from the unpacked tree.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "help/ui/help_window.h"
#include "printed_pdf.h"

namespace {

// Status stays -1 when the process times out or does not exit normally.
struct TOutput {
    int Status = -1;
    QString Out;
    QString Err;
};

// Waits up to 110 seconds. On a timeout it kills the process and waits again, so the QProcess is
// not destroyed while it runs. The exit code counts only for a normal exit, and a crash gives -1.
TOutput RunTool(const QString &program, const QStringList &args, const QString &workDir = {},
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    TOutput r;
    if (!p.waitForFinished(110000)) {
        p.kill();
        p.waitForFinished();
        r.Err = QStringLiteral("timed out");
        return r;
    }
    r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class DebianPackage : public ::testing::Test {
protected:
    // Builds the package once for the whole suite. If a needed tool is absent, its name is
    // recorded and nothing is built, so SetUp skips every test.
    static void SetUpTestSuite()
    {
        for (const char *tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                Missing = QString::fromLatin1(tool);
                return;
            }
        // Allocated on the heap so that the package outlives each test; TearDownTestSuite deletes
        // it.
        Dir = new QTemporaryDir;
        // The build tree this test belongs to; gzip keeps the test quick.
        const QString build = QDir::cleanPath(QStringLiteral(BLANKER_BIN_DIR "/.."));
        // Runs cpack in the build tree with that tree's CPackConfig.cmake, writing the package
        // into the temporary folder.
        Made = RunTool(QStringLiteral("cpack"),
                   {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), Dir->path(),
                    QStringLiteral("--config"), build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-D"),
                    QStringLiteral("CPACK_DEBIAN_COMPRESSION_TYPE=gzip")},
                   build);
        // Takes the first matching package. If cpack made none, Deb stays empty and SetUp fails
        // each test with cpack's output.
        const QStringList debs = QDir(Dir->path()).entryList({QStringLiteral("blanker_*.deb")}, QDir::Files);
        if (!debs.isEmpty())
            Deb = Dir->filePath(debs.first());
    }
    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }
    void SetUp() override
    {
        if (!Missing.isEmpty())
            GTEST_SKIP() << Missing.toStdString() << " is missing: ./scripts/test installs it";
        ASSERT_FALSE(Deb.isEmpty()) << Made.Out.toStdString() << Made.Err.toStdString();
    }

    // Shared by all tests of the suite and set only in SetUpTestSuite.
    static inline QTemporaryDir *Dir = nullptr;
    static inline QString Missing;
    static inline TOutput Made;
    static inline QString Deb;
};

} // namespace

TEST_F(DebianPackage, ControlFieldsAndFiles)
{
    // The file name follows the usual name_version_architecture pattern; sections 0 and 1 keep the
    // name and version and drop the rest.
    EXPECT_EQ(QFileInfo(Deb).fileName().section(u'_', 0, 1), QStringLiteral("blanker_6.3.1.0"));
    const TOutput info = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), Deb});
    ASSERT_EQ(info.Status, 0) << info.Err.toStdString();
    // Returns the text after "Name: " on the first line that starts with it, or an empty string if
    // no line does; continuation lines are not joined.
    auto field = [&](const char *name) {
        for (const QString &line : info.Out.split(u'\n'))
            if (line.startsWith(QLatin1String(name) + QStringLiteral(": ")))
                return line.section(QStringLiteral(": "), 1);
        return QString();
    };
    EXPECT_EQ(field("Package"), QStringLiteral("blanker"));
    EXPECT_EQ(field("Version"), QStringLiteral("6.3.1.0"));
    EXPECT_EQ(field("Section"), QStringLiteral("education"));
    // Read off the binary, plus the font the blanks are printed in.
    const QString depends = field("Depends");
    EXPECT_TRUE(depends.contains(QStringLiteral("fonts-liberation2"))) << depends.toStdString();
    EXPECT_TRUE(depends.contains(QStringLiteral("libqt6widgets6"))) << depends.toStdString();
    EXPECT_TRUE(depends.contains(QStringLiteral("libsodium"))) << depends.toStdString();
    EXPECT_TRUE(field("Recommends").contains(QStringLiteral("cups")));
    // The journal on a server is suggested, never required.
    EXPECT_EQ(field("Suggests"), QStringLiteral("libqt6sql6-psql"));
    // The database driver must appear only under Suggests, so "psql" must not occur anywhere in
    // Depends.
    EXPECT_FALSE(depends.contains(QStringLiteral("psql"))) << depends.toStdString();
    EXPECT_TRUE(info.Out.contains(QStringLiteral("Бланкер заповнює"))) << "Ukrainian description";

    const TOutput list = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), Deb});
    ASSERT_EQ(list.Status, 0) << list.Err.toStdString();
    // Each path is matched with its trailing newline, so a longer path that merely begins with it
    // cannot pass.
    for (const char *path : {"./usr/bin/blanker", "./usr/share/blanker/default.mkt", "./usr/share/blanker/default2p.mkt",
                             "./usr/share/blanker/Шаблон відомості.xltx", "./usr/share/blanker/sample/sample-5.xlsx",
                             "./usr/share/applications/blanker.desktop",
                             "./usr/share/metainfo/org.example.blanker.metainfo.xml",
                             "./usr/share/icons/hicolor/scalable/apps/blanker.svg",
                             "./usr/share/icons/hicolor/48x48/apps/blanker.png",
                             "./usr/share/icons/hicolor/256x256/apps/blanker.png",
                             "./usr/share/man/man1/blanker.1.gz", "./usr/share/doc/blanker/copyright",
                             "./usr/share/doc/blanker/changelog.gz"})
        EXPECT_TRUE(list.Out.contains(QString::fromUtf8(path) + u'\n')) << path;
    // Nothing may be installed under /usr/local.
    EXPECT_FALSE(list.Out.contains(QStringLiteral("./usr/local/")));

    // The HTML manual: every page the program has built in, with its pictures.
    const QString manual = QStringLiteral("./usr/share/doc/blanker/manual/");
    EXPECT_TRUE(list.Out.contains(manual + QStringLiteral("manual.css\n")));
    // Every picture named in an img tag of a built-in help page must ship next to that page's HTML
    // file.
    static const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]+)\""));
    const QList<blanker::THelpChapter> chapters = blanker::HelpChapters();
    EXPECT_GT(chapters.size(), 10);
    for (const blanker::THelpChapter &c : chapters) {
        EXPECT_TRUE(list.Out.contains(manual + c.Name + QStringLiteral(".html\n"))) << c.Name.toStdString();
        for (auto it = picture.globalMatch(blanker::HelpPageHtml(c.Name)); it.hasNext();) {
            const QString file = it.next().captured(1);
            EXPECT_TRUE(list.Out.contains(manual + file + u'\n')) << file.toStdString();
        }
    }
}

TEST_F(DebianPackage, UnpackedTreeRunsFromWhereverItLies)
{
    // root receives the unpacked tree; user is passed through BLANKER_USER_DIR so the program's
    // user files land in a temporary folder.
    QTemporaryDir root, user;
    const TOutput x = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), Deb, root.path()});
    ASSERT_EQ(x.Status, 0) << x.Err.toStdString();
    const QString exe = root.filePath(QStringLiteral("usr/bin/blanker"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BLANKER_USER_DIR"), user.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));

    const TOutput version = RunTool(exe, {QStringLiteral("--version")}, {}, env);
    ASSERT_EQ(version.Status, 0) << version.Err.toStdString();
    EXPECT_EQ(version.Out.trimmed(), QStringLiteral("Бланкер 6.3.1.0"));

    // --help names the manual where the package put it.
    const TOutput help = RunTool(exe, {QStringLiteral("--help")}, {}, env);
    ASSERT_EQ(help.Status, 0) << help.Err.toStdString();
    // Cleaned so that it matches the path the program prints after resolving its own location.
    const QString index = QDir::cleanPath(root.filePath(QStringLiteral("usr/share/doc/blanker/manual/index.html")));
    EXPECT_TRUE(help.Out.contains(QStringLiteral("Посібник користувача: ") + index + u'\n')) << help.Out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(index));

    // The sample group and the default layouts come from the unpacked tree.
    const QString pdf = user.filePath(QStringLiteral("група.pdf"));
    // Three graduates, each printed with both spreads, so the PDF must have 3 × 2 = 6 pages.
    const TOutput made = RunTool(exe,
                             {QStringLiteral("pdf"), root.filePath(QStringLiteral("usr/share/blanker/sample/sample-5.xlsx")),
                              QStringLiteral("-o"), pdf, QStringLiteral("--graduates"), QStringLiteral("1-3"),
                              QStringLiteral("--spread"), QStringLiteral("both")},
                             {}, env);
    ASSERT_EQ(made.Status, 0) << made.Err.toStdString();
    EXPECT_EQ(blanker::testing::TPrintedPdf(pdf).PageCount(), 6);
}
