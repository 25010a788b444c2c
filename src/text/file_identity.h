#pragma once
// What only the operating system can say of a file, where Linux and Windows
// answer differently (file_identity_unix.cpp, file_identity_win.cpp):
// whether two names lead to one file on disk (a hard link, another spelling
// of a path), and whether a size is past the limit set on the files this
// process may write (ulimit -f; Windows has none).

#include <QString>

namespace blanker {

// False when either file cannot be looked at.
bool SameFileOnDisk(const QString &a, const QString &b);
bool OverFileSizeLimit(qint64 bytes);

} // namespace blanker
