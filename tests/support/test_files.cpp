/*
 * Test file helpers. ReadAll gives an empty array when the file can't be opened. WriteAll fails
 * the current test through gtest assertions. FoldersIn places the user and Temp folders inside a
 * temporary directory.
 */
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace blanker::test {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TFolders FoldersIn(const QTemporaryDir &dir)
{
    TFolders f;
    f.ExeDir = QStringLiteral(BLANKER_BIN_DIR "/");
    f.UserDataDir = dir.filePath(QStringLiteral("user/"));
    f.TempDir = f.UserDataDir + QStringLiteral("Temp/");
    // mkpath also creates the user folder, because Temp/ lies under it.
    QDir().mkpath(f.TempDir);
    return f;
}

} // namespace blanker::test
