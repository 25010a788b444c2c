/*
 * Works out where the program's files live, from the executable's location and the environment,
 * and finds the manual's first page. Compute settles ExeDir first: the installed share folder when
 * it exists, otherwise the executable's own folder. It then settles UserDataDir from an override
 * variable, or the platform's data folder plus "Blanker/", and creates TempDir inside it.
 * WithSlash keeps every folder ending in "/". MigrateUserFile uses both folders of a computed
 * TFolders to copy an older installation's files from ExeDir into UserDataDir.
 */
#include "settings/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace blanker {

QString WithSlash(const QString &path)
{
    // An empty path stays empty rather than becoming "/", which would name the root; e.g. "a/b"
    // gives "a/b/", while "a/b/" is returned as it is.
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString ExecutableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object, the /proc/self/exe link is resolved to the executable file
    // and that file's folder is taken.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString ManualIndexFile(const QString &executableDir)
{
    const QDir exe(executableDir);
    // The Windows folder keeps the manual beside the program.
    const QString beside = exe.absoluteFilePath(QStringLiteral("manual/index.html"));
    if (QFileInfo::exists(beside))
        return QDir::cleanPath(beside);
    // An installed tree is recognised by <exe>/../share/blanker existing, the same test Compute
    // uses for ExeDir, so the manual and the data come from the same tree.
    const bool installed = QDir(exe.absoluteFilePath(QStringLiteral("../share/blanker"))).exists();
    return QDir::cleanPath(exe.absoluteFilePath(installed ? QStringLiteral("../share/doc/blanker/manual/index.html")
                                                          : QStringLiteral("../manual/index.html")));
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
    // e.g. an executable in /usr/bin with /usr/share/blanker present gives ExeDir
    // "/usr/share/blanker/"; in a build tree it is the executable's own folder with a slash.
    f.ExeDir = WithSlash(QDir::cleanPath(QDir(installed).exists() ? installed : exe.absolutePath()));

    // Read as text: on Windows the bytes would be the ANSI code page's.
    const QString overrideDir = qEnvironmentVariable("BLANKER_USER_DIR");
    if (!overrideDir.isEmpty()) {
        f.UserDataDir = WithSlash(QDir::cleanPath(QDir(overrideDir).absolutePath()));
    } else {
#ifdef Q_OS_WIN
        // The roaming profile's folder, %APPDATA%, which travels with the user.
        QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
        // The fallback when the platform gives no location, or when APPDATA is unset on Windows.
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.local/share");
        f.UserDataDir = WithSlash(base) + QStringLiteral("Blanker/");
    }
    f.TempDir = f.UserDataDir + QStringLiteral("Temp/");
    // Made here with its parents, so later code can write into TempDir without creating it.
    QDir().mkpath(f.TempDir);
    return f;
}

} // namespace blanker

namespace blanker {

void MigrateUserFile(const TFolders &folders, const QString &fileName)
{
    const QString source = folders.ExeDir + fileName;
    // An empty ExeDir would make `source` a bare name relative to the current folder; the check
    // stops the migration instead.
    if (folders.ExeDir.isEmpty() || !QFile::exists(source))
        return;
    // Each file is copied only when UserDataDir lacks it. When `fileName` is "common.dat" it is
    // listed twice, and the second pass finds the first copy and skips it; a companion missing
    // from ExeDir just fails to copy.
    for (const QString &name : {fileName, QStringLiteral("common.dat"), QStringLiteral("default.shd")}) {
        const QString dest = folders.UserDataDir + name;
        if (!QFile::exists(dest))
            QFile::copy(folders.ExeDir + name, dest);
    }
}

} // namespace blanker
