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

} // namespace blanker
