/*
 * Tests the application state built with and without folders, the folder computation from the
 * environment and the executable's place, the command line run as a child process without a
 * display, and the joining of start tips. The command-line tests run the built binary from
 * BLANKER_BIN_DIR, so it must be built first. The Folders test sets and then unsets
 * BLANKER_USER_DIR in this process's environment, and its last check depends on that unset coming
 * first.
 */
#include "app/commands/cli.h"
#include "settings/folders.h"
#include "state/app_state.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "blanker_run.h"

using namespace blanker;

// A state built with no arguments: thirteen month names with a blank at index 0, so month numbers
// 1 to 12 index them directly, ten mark names, the title page current and a 297 by 209 mm page in
// three-part mode.
TEST(AppState, BuiltInStateAfterCreation)
{
    TAppState state;
    ASSERT_EQ(state.MonthNames.size(), 13);
    EXPECT_EQ(state.MonthNames[0], QStringLiteral(" "));
    EXPECT_EQ(state.MonthNames[9], QStringLiteral("вересня"));
    EXPECT_EQ(state.MonthNames[12], QStringLiteral("грудня"));
    EXPECT_EQ(state.MarkNames().count(), 10);
    EXPECT_EQ(state.NumberWords().count(), 35); // 12 figures, 12 with a dot, 11 wordings («нз» among them)
    EXPECT_EQ(state.CurrentPage, pTitul);
    EXPECT_EQ(state.PageWidthMm, 297);
    EXPECT_EQ(state.PageHeightMm, 209);
    EXPECT_TRUE(state.b3PartsMode);
    EXPECT_EQ(state.DateYearDigits, 1);
    EXPECT_EQ(state.SelectedPupil(), nullptr);
}

// DefaultMaket is ExeDir plus default.mkt, or default2p.mkt once DefaultMaketThreeParts is
// cleared.
TEST(AppState, DefaultLayoutFollowsPartsModeAndImportClears)
{
    TFolders folders;
    folders.ExeDir = QStringLiteral("/opt/blanker/");
    TAppState state(folders);
    EXPECT_EQ(state.DefaultMaket(), QStringLiteral("/opt/blanker/default.mkt"));
    state.DefaultMaketThreeParts = false;
    EXPECT_EQ(state.DefaultMaket(), QStringLiteral("/opt/blanker/default2p.mkt"));

    // One pupil selected, with an imported subject and exam name, so ClearImport is seen to drop
    // all of them and the selection with them.
    state.Pupils.append(TPupil{});
    state.PupilIndex = 0;
    state.SubjectNames.add(QStringLiteral("Філософія=90~3"));
    state.DpaNames.append(QStringLiteral("Іспит"));
    EXPECT_NE(state.SelectedPupil(), nullptr);
    state.ClearImport();
    EXPECT_TRUE(state.Pupils.isEmpty());
    EXPECT_TRUE(state.SubjectNames.isEmpty());
    EXPECT_TRUE(state.DpaNames.isEmpty());
    EXPECT_EQ(state.SelectedPupil(), nullptr);
}

TEST(Folders, UserDirFromEnvironmentAndDataBesideExecutable)
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user"));
    // With BLANKER_USER_DIR set, the user data folder is that path with a trailing slash and its
    // Temp subfolder is created; ExeDir is the given executable folder with a slash.
    qputenv("BLANKER_USER_DIR", user.toLocal8Bit());
    const TFolders build = TFolders::Compute(dir.filePath(QStringLiteral("bin")));
    EXPECT_EQ(build.UserDataDir, user + u'/');
    EXPECT_EQ(build.TempDir, user + QStringLiteral("/Temp/"));
    EXPECT_TRUE(QDir(build.TempDir).exists());
    EXPECT_EQ(build.ExeDir, dir.filePath(QStringLiteral("bin")) + u'/');

    // An installed tree keeps its data under share/blanker.
    QDir(dir.path()).mkpath(QStringLiteral("prefix/share/blanker"));
    // An installed tree is recognised by share/blanker beside the executable's folder, and that
    // folder then becomes ExeDir.
    const TFolders installed = TFolders::Compute(dir.filePath(QStringLiteral("prefix/bin")));
    EXPECT_EQ(installed.ExeDir, dir.filePath(QStringLiteral("prefix/share/blanker/")));
    qunsetenv("BLANKER_USER_DIR");

    // With the variable unset, the user folder falls back to one ending in /Blanker/.
    const TFolders xdg = TFolders::Compute(dir.filePath(QStringLiteral("bin")));
    EXPECT_TRUE(xdg.UserDataDir.endsWith(QStringLiteral("/Blanker/")));
}

TEST(CommandLine, VersionAndHelpWithoutDisplay)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three ways Qt finds a display are removed, which proves that --version and --help need
    // none; each run may take up to 30 s.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    const QString exe = QStringLiteral(BLANKER_BIN_DIR "/blanker");

    p.start(exe, {QStringLiteral("--version")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("Бланкер 6.3.1.0\n"));

    p.start(exe, {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    // Every command in the CLI table must be named in the help text.
    for (const TCliCommand &c : CliCommands())
        EXPECT_TRUE(help.contains(QString::fromUtf8(c.name))) << c.name;
    // Where the manual lies: in the build tree beside bin/, and there it is.
    const QString manual = QDir::cleanPath(QStringLiteral(BLANKER_BIN_DIR "/../manual/index.html"));
    EXPECT_TRUE(help.contains(QStringLiteral("Посібник користувача: ") + manual + u'\n')) << help.toStdString();
    EXPECT_TRUE(QFileInfo::exists(manual));

    // An unknown option exits with status 2 and prints nothing on standard output.
    p.start(exe, {QStringLiteral("--no-such-thing")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

// From a terminal the program prints what was asked for and nothing of
// Qt's; a word that is not a command and not a file, or the window without a
// display, is told in Ukrainian with exit status 2, never an abort.
TEST(CommandLine, ATerminalGetsOnlyTheProgramsOwnWords)
{
    QTemporaryDir dir;
    const QString sample = QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx");
    const QString unknown = QStringLiteral("(і файлу з такою назвою немає).\n\n") + HelpText();
    const QString noDisplay = QStringLiteral("Вікно програми не відкрити: немає дисплея");
    struct TCase {
        QStringList args;
        const char *display; // DISPLAY; nullptr: none
        int status;
        QString out;
        QString errStart; // stderr begins so
        QString errEnd;   // and ends so
    };
    // The unknown-word cases end with HelpText() after the message. A real file opens the window,
    // so with no display, or with DISPLAY set to :31999 where none is reachable, it ends with
    // status 2 and a pointer to --help.
    const TCase cases[] = {
        {{QStringLiteral("--version")}, nullptr, 0, QStringLiteral("Бланкер 6.3.1.0\n"), {}, {}},
        {{QStringLiteral("calibration")}, nullptr, 2, {}, QStringLiteral("Невідома команда: «calibration» "), unknown},
        {{QStringLiteral("/missing.xlsx")}, nullptr, 2, {}, QStringLiteral("Невідома команда: «/missing.xlsx» "), unknown},
        {{QStringLiteral("calibration")}, ":0", 2, {}, QStringLiteral("Невідома команда: «calibration» "), unknown},
        {{QStringLiteral("--no-such-thing")}, nullptr, 2, {}, QStringLiteral("Невідома команда: «--no-such-thing»."),
         HelpText()},
        {{sample}, nullptr, 2, {}, noDisplay, QStringLiteral("їх перелік дає blanker --help.\n")},
        {{sample}, ":31999", 2, {}, QStringLiteral("Вікно програми не відкрити: дисплей «:31999» недоступний.\n"),
         QStringLiteral("їх перелік дає blanker --help.\n")},
    };
    for (const TCase &c : cases) {
        // Labels each failure with the arguments and the display used.
        SCOPED_TRACE(c.args.join(u' ').toStdString() + (c.display ? std::string(" on ") + c.display : std::string()));
        const test::TBlankerRun run = test::RunBlanker(c.args, dir.path(), [&c](QProcess &p) {
            QProcessEnvironment env = p.processEnvironment();
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            if (c.display)
                env.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
            p.setProcessEnvironment(env);
        });
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_EQ(run.Text(), c.out);
        // startsWith and endsWith with an empty string always pass, so for cases without an
        // expected error this equality is what requires an empty stderr.
        if (c.errStart.isEmpty()) {
            EXPECT_EQ(run.err, QString());
        }
        EXPECT_TRUE(run.err.startsWith(c.errStart)) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(c.errEnd)) << run.err.toStdString();
    }
}

#include "help/tips.h"

TEST(Tips, EveryTipIsFollowedByTwoReturns)
{
    // TipsText appends two carriage returns after every tip, the last one included; the import
    // tips end with the same tip as the start tips.
    const QString start = TipsText(StartTips());
    ASSERT_EQ(StartTips().size(), 2);
    EXPECT_EQ(start, StartTips()[0] + QStringLiteral("\r\r") + StartTips()[1] + QStringLiteral("\r\r"));
    EXPECT_TRUE(start.endsWith(QStringLiteral("кнопкою «Структура бланка».\r\r")));
    EXPECT_EQ(ImportTips().size(), 3);
    EXPECT_EQ(ImportTips().last(), StartTips().last());
}
