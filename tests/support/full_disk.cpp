/*
 * Mounts a 256 KiB tmpfs over a temporary folder and fills it with one filler file written until
 * no write succeeds. `put` frees that space just long enough to write a file, then fills again.
 * The destructor unmounts the tmpfs, and the temporary folder beneath it is then removed by the
 * member's own destructor.
 */
#include "full_disk.h"

#include <QFile>
#include <QProcess>

namespace blanker::test {

namespace {
const char *const kFiller = ".filler";
} // namespace

TFullDisk::TFullDisk()
{
    if (!FDir.isValid()) {
        FWhy = QStringLiteral("no temporary folder");
        return;
    }
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=256k"), QStringLiteral("tmpfs"), FDir.path()});
    // Any of a start timeout, a crash or a non-zero exit counts as a failure, and mount's stderr
    // is kept as the reason.
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
        FWhy = QStringLiteral("cannot mount a small tmpfs (needs root): ") + QString::fromLocal8Bit(mount.readAllStandardError());
        return;
    }
    FMounted = true;
    fill();
}

TFullDisk::~TFullDisk()
{
    // A lazy unmount detaches the tmpfs even if a file on it is still open, so the folder under it
    // can then be removed.
    if (FMounted)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), FDir.path()});
}

void TFullDisk::fill()
{
    QFile filler(path() + QLatin1String(kFiller));
    if (!filler.open(QIODevice::Append))
        return;
    // Whole 4 KiB blocks fill most of the space, and single bytes take up what is left after the
    // first short block. Each write is flushed so that a refused write shows at once instead of
    // staying in QFile's buffer.
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1 && filler.flush()) {
    }
}

bool TFullDisk::put(const QString &name, const QByteArray &bytes)
{
    // Dropping the filler is what gives the new file room. If `bytes` is larger than that room,
    // `ok` is false.
    QFile::remove(path() + QLatin1String(kFiller));
    QFile f(path() + name);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    f.close();
    fill();
    return ok;
}

} // namespace blanker::test
