/*
 * POSIX answers: two paths name one file when stat gives equal device and inode numbers, and the
 * size limit is the soft RLIMIT_FSIZE value, with no limit when it is infinite.
 */
#include "text/file_identity.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <QFile>

#include <sys/resource.h>
#include <sys/stat.h>

namespace blanker {

bool SameFileOnDisk(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool OverFileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && bytes >= qint64(limit.rlim_cur);
}

} // namespace blanker

#endif
