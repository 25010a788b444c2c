/*
 * Returns the arguments after the program name as text and prepares the console for output. On
 * Windows the arguments are split from the wide command line; elsewhere they are decoded from the
 * local 8-bit encoding.
 */
#include "app/program_arguments.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace blanker {

#ifdef Q_OS_WIN

QStringList ProgramArguments(int, char **)
{
    QStringList args;
    int count = 0;
    LPWSTR *words = CommandLineToArgvW(GetCommandLineW(), &count);
    // If the command line cannot be split, no arguments are returned.
    if (!words)
        return args;
    for (int i = 1; i < count; ++i)
        args.append(QString::fromWCharArray(words[i]));
    LocalFree(words);
    return args;
}

void PrepareConsole()
{
    SetConsoleOutputCP(CP_UTF8);
}

#else

QStringList ProgramArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

void PrepareConsole() {}

#endif

} // namespace blanker
