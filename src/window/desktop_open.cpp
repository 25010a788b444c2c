/*
 * Opens a path with the desktop's default program. A folder goes straight to QDesktopServices. A
 * file opens only when xdg-mime exists and names a default program for the file's MIME type;
 * otherwise the result is false.
 */
#include "window/desktop_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace blanker {

bool OpenWithDesktopProgram(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (!info.isDir()) {
        // xdg-open starts happily and then finds nothing to run: ask first.
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty())
            return false;
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                              QMimeDatabase().mimeTypeForFile(info).name()});
        // Five seconds without an answer, a crash, a nonzero exit or an empty answer all count as
        // no program.
        if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0
            || query.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace blanker
