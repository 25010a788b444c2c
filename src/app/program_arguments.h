#pragma once
// The command line and the console, where Linux and Windows differ.
// On Linux the arguments are bytes in the locale's encoding (UTF-8). On
// Windows argv holds them in the ANSI code page, which cannot spell every
// file name, so they are read from the wide command line instead; and a
// console, which shows the OEM code page by default, is switched to UTF-8,
// the encoding the commands write.

#include <QStringList>

namespace blanker {

// The arguments after the program's name.
QStringList ProgramArguments(int argc, char **argv);
// Before anything is written to the terminal.
void PrepareConsole();

} // namespace blanker
