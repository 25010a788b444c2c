#pragma once
// Small file helpers shared by the tests.

#include "settings/folders.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace blanker::test {

QByteArray ReadAll(const QString &path);
// Writes `bytes`, replacing the file; fails the test when it cannot.
void WriteAll(const QString &path, const QByteArray &bytes);
// A user folder with its Temp inside `dir`; the program's data folder is the
// build's, where the default layouts and the template lie.
TFolders FoldersIn(const QTemporaryDir &dir);

} // namespace blanker::test
