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

QString HelpText();
QString VersionText();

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
