/*
 * Works out the program's three folders from the executable's location and the environment.
 * Delivered files come from an installed share/blanker beside the executable's folder when that
 * exists, and user files come from BLANKER_USER_DIR when it is set; the scratch folder under the
 * user folder is created on the spot.
 */
#include "app/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace blanker {

QString WithSlash(const QString &path)
{
    // An empty path stays empty rather than becoming "/", and a path that already ends in a slash
    // gets no second one.
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

TFolders TFolders::Compute()
{
    return Compute(QCoreApplication::applicationDirPath());
}

TFolders TFolders::Compute(const QString &executableDir)
{
    TFolders f;
    const QDir exe(executableDir);
    const QString installed = QDir::cleanPath(exe.absoluteFilePath(QStringLiteral("../share/blanker")));
    f.ExeDir = WithSlash(QDir::cleanPath(QDir(installed).exists() ? installed : exe.absolutePath()));

    const QByteArray overrideDir = qgetenv("BLANKER_USER_DIR");
    if (!overrideDir.isEmpty()) {
        f.UserDataDir = WithSlash(QDir::cleanPath(QDir(QString::fromLocal8Bit(overrideDir)).absolutePath()));
    } else {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // Without a standard data location, the usual fallback under the home folder is used.
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.local/share");
        f.UserDataDir = WithSlash(base) + QStringLiteral("Blanker/");
    }
    f.TempDir = f.UserDataDir + QStringLiteral("Temp/");
    QDir().mkpath(f.TempDir);
    return f;
}

} // namespace blanker
