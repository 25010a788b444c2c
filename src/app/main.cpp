#include "app/commands/cli.h"
#include "app/program_arguments.h"
#include "app/ui/main_window.h"
#include "render/print_fonts.h"
#include "settings/folders.h"
#include "state/app_state.h"
#include "version.h"
#include "window/translations.h"

#include <csignal>

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>

using namespace blanker;

int main(int argc, char **argv)
{
    // Past a file-size limit (ulimit -f) a write fails with EFBIG and the save
    // reports it; the default action of the signal would kill the program
    // with the user's work in it.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    PrepareConsole();
    // Qt's own notes (a missing runtime folder, a font it substitutes, …)
    // never reach the user's terminal; the few that matter come out as the
    // program's own words.
    InstallQtMessageFilter();
    QStringList args = ProgramArguments(argc, argv);
    if (!TakeJournalOption(args))
        return 2;

    if (const TCliCommand *command = FindCliCommand(args)) {
        if (!command->needsGui)
            return command->run(args.mid(1));
        // Commands that paint need fonts but never a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral(BLANKER_LATIN_NAME));
        UseBundledFonts(QCoreApplication::applicationDirPath());
        return command->run(args.mid(1));
    }
    // The window takes one grade sheet; any other word is a mistyped command.
    if (!args.isEmpty() && !QFileInfo(args.first()).isFile()) {
        PrintErr(UnknownCommandText(args.first()));
        return 2;
    }
    if (!DisplayAvailable()) {
        PrintErr(NoDisplayText());
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    UseBundledFonts(QCoreApplication::applicationDirPath());
    InstallUkrainianQtTranslation(app);
    QCoreApplication::setApplicationName(QStringLiteral(BLANKER_LATIN_NAME));
    const TFolders folders = TFolders::Compute();
    TAppState state(folders);
    TMainF window(state);
    // A grade sheet given as the only argument is imported once the window
    // has started ("Open with" of file managers).
    if (args.size() == 1)
        window.setStartupSheet(args.first());
    window.ShowAtStart();
    return app.exec();
}
