#pragma once
// Starting a downloaded installer, where the systems differ
// (installer_launch_unix.cpp, installer_launch_win.cpp). On Windows the
// program's installer (Blanker-Setup-….exe) is started as the user would
// start it, asking for an administrator where it needs one; on Linux the
// program comes as a package of the system and is never installed by itself.
// Only a file whose SHA-256 matched the signed update description is ever
// given here.

#include <QString>

namespace blanker {

bool CanStartInstaller();
// False with the system's reason when the installer could not be started.
bool StartInstaller(const QString &fileName, QString *error);

} // namespace blanker
