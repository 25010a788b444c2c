#pragma once
// Commands of the program that run without a window (and without a display).

#include <QStringList>
#include <functional>

namespace blanker {

struct TCliCommand {
    const char *name;    // "--version", "dump", ...
    const char *usage;   // arguments after the name
    const char *summary; // one Ukrainian line for --help
    // Runs with the arguments after the name; returns the exit status
    // (0 success, 1 failure, 2 usage error).
    std::function<int(const QStringList &args)> run;
    bool needsGui; // needs a QGuiApplication (fonts, painting)
};

const QList<TCliCommand> &CliCommands();
// The command named by the first argument, or nullptr when the window is wanted.
const TCliCommand *FindCliCommand(const QStringList &args);

// `--journal LOCATION` (or `--journal=LOCATION`) anywhere among the
// arguments: taken out of them, and BLANKER_JOURNAL set to it for this
// process and the ones it starts, which is where the journal is looked for
// (JournalLocation). False, with the message said, when it has no value.
bool TakeJournalOption(QStringList &args);

QString HelpText();
QString VersionText();
// A first word that is neither a command nor a file: what it is and the
// commands there are.
QString UnknownCommandText(const QString &word);
// Whether the window has a display to open on (or a platform chosen in
// QT_QPA_PLATFORM); and what is said when it has none.
bool DisplayAvailable();
QString NoDisplayText();
// Qt's own messages are kept off the terminal (BLANKER_QT_MESSAGES=1 lets
// them through for a developer). A fatal one ends the program with a
// Ukrainian message: without a platform to show the window on (a display
// that cannot be reached), the text of NoDisplayText() and exit status 2
// instead of an abort.
void InstallQtMessageFilter();

// Text as a terminal shows it: a CR (alone or before LF) becomes a line
// break, other control characters U+FFFD, so that texts from files can
// neither overwrite a line nor send escape sequences.
QString TerminalText(const QString &text);
// Output helpers: UTF-8 on stdout and stderr, as TerminalText gives it.
void PrintOut(const QString &text);
void PrintErr(const QString &text);
// A progress line that replaces the one before it on the terminal.
void PrintProgress(const QString &text);

} // namespace blanker
