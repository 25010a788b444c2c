#pragma once
// Opening a file or a folder with the desktop's own program for it.

#include <QString>

namespace blanker {

// A folder opens in the file manager. A file opens only when the desktop
// names a program for its type (xdg-mime); otherwise false, so that the
// caller can say so instead of doing nothing visible.
bool OpenWithDesktopProgram(const QString &path);

} // namespace blanker
