#include "fuzz_support.h"

#include "text/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace blanker::fuzz {

namespace {
std::unique_ptr<QTemporaryDir> gFolder;
} // namespace

void StartQt()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    // Qt keeps its font cache in storage made on first use; the application
    // must go before that storage does, or the cache is left behind at exit
    // as a leak. Made now, the storage outlives the handler below.
    QFontMetrics(QFont()).height();
    std::atexit([] { delete app; });
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/") : QDir::tempPath() + u'/';
    gFolder = std::make_unique<QTemporaryDir>(base + QStringLiteral("blanker-fuzz-XXXXXX"));
    QDir().mkpath(Folder() + QStringLiteral("Temp"));
}

QString Folder()
{
    return gFolder->path() + u'/';
}

QString WriteInput(const uint8_t *data, size_t size, const QString &name)
{
    const QString path = Folder() + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

QString WriteZip(const QString &name, const QList<QPair<QString, QByteArray>> &parts)
{
    const QString path = Folder() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return path;
    TZipWriter zip(&file);
    if (!zip.Open())
        return path;
    for (const auto &[part, bytes] : parts)
        zip.Add({part, {}, false, {}}, bytes);
    zip.Close();
    return path;
}

QList<QByteArray> Pieces(const uint8_t *data, size_t size, int count)
{
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> pieces;
    qsizetype from = 0;
    while (pieces.size() < count - 1) {
        const qsizetype nul = all.indexOf('\0', from);
        if (nul < 0)
            break;
        pieces.append(all.mid(from, nul - from));
        from = nul + 1;
    }
    pieces.append(all.mid(from));
    while (pieces.size() < count)
        pieces.append(QByteArray());
    return pieces;
}

TSheetLimits SheetLimits()
{
    TSheetLimits limits;
    limits.MaxCells /= 10;
    return limits;
}

TFolders Folders()
{
    TFolders folders;
    folders.ExeDir = QStringLiteral(BLANKER_BIN_DIR "/");
    folders.UserDataDir = Folder();
    folders.TempDir = Folder() + QStringLiteral("Temp/");
    return folders;
}

} // namespace blanker::fuzz

// Every target that uses these helpers starts the application the same way;
// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    blanker::fuzz::StartQt();
    return 0;
}
