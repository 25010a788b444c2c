#include "text/file_identity.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QDir>

#include <windows.h>

namespace blanker {

namespace {
// The volume and the file's index on it: one file has one pair, whatever
// name it is reached by.
bool FileId(const QString &path, BY_HANDLE_FILE_INFORMATION *info)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // FILE_FLAG_BACKUP_SEMANTICS opens folders too; nothing is read or written.
    HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(h, info);
    CloseHandle(h);
    return ok;
}
} // namespace

bool SameFileOnDisk(const QString &a, const QString &b)
{
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    return FileId(a, &ia) && FileId(b, &ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber
        && ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool OverFileSizeLimit(qint64)
{
    return false;
}

} // namespace blanker

#endif
