#pragma once
// The program's folders, computed once at start before any window exists.
// Every path ends with "/", so a file name can be appended directly.

#include <QString>

namespace blanker {

struct TFolders {
    QString ExeDir;      // what is delivered with the program: default layouts, template
    QString UserDataDir; // the user's files: settings, shared data
    QString TempDir;     // scratch folder of the layout files

    // ExeDir: the folder of the running executable in a build tree, or
    // <prefix>/share/blanker in an installed tree. UserDataDir: "Blanker" under
    // the user's XDG data folder, or $BLANKER_USER_DIR when that is set.
    // Creates TempDir with its parents.
    static TFolders Compute();
    // The same rules with the executable's folder given (for tests).
    static TFolders Compute(const QString &executableDir);
};

QString WithSlash(const QString &path);

// The first page of the HTML user manual beside the program: under
// <prefix>/share/doc/blanker/manual in an installed tree, under manual/ of
// the build tree otherwise (the window shows its own copy, built in).
QString ManualIndexFile(const QString &executableDir);
// The running executable's folder, also before a QCoreApplication exists
// (the commands that need no window run without one).
QString ExecutableDir();

} // namespace blanker

namespace blanker {
// Brings the per-user files of an older installation, which kept them beside
// the executable, into UserDataDir: `fileName`, then "common.dat" and
// "default.shd" from the same folder. Only when ExeDir holds `fileName`; a file
// already in UserDataDir is never overwritten, and a copy that fails is skipped.
void MigrateUserFile(const TFolders &folders, const QString &fileName);
} // namespace blanker
