#pragma once
// A small file system that is full: a tmpfs mounted over a temporary folder
// and filled to its last byte, so that saves meet a real "no space left".
// Mounting needs root (as in CI); where it cannot mount, `mounted()` is false
// and `why()` says why, for the test to skip with.

#include <QString>
#include <QTemporaryDir>

namespace blanker::test {

class TFullDisk {
public:
    TFullDisk();
    ~TFullDisk();
    TFullDisk(const TFullDisk &) = delete;
    TFullDisk &operator=(const TFullDisk &) = delete;

    bool mounted() const { return FMounted; }
    const QString &why() const { return FWhy; }
    // The folder on the small file system, with a trailing "/".
    QString path() const { return FDir.path() + u'/'; }

    // Writes a file while there is room (free space is made for it by
    // removing the filler), then fills the rest again.
    bool put(const QString &name, const QByteArray &bytes);
    void fill();

private:
    QTemporaryDir FDir;
    bool FMounted = false;
    QString FWhy;
};

} // namespace blanker::test
