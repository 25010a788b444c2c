#pragma once
// The layout package (.mkt): a zip archive holding one line-position file
// (.blm5) and one structure file (.str), named after the package.
//
// Reading is careful with packages from elsewhere: only plain member names
// (no folder, no ".."), at most a few members and a small size each; the
// members go into the folder given, and nowhere else.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace blanker {

struct TPackageMember {
    QString Name;
    QByteArray Data;
};

// Limits of a package that is read.
inline constexpr int kMaxPackageMembers = 8;
inline constexpr qint64 kMaxPackageMemberSize = 1024 * 1024;

// Writes the members into a zip archive at `fileName`, atomically. On
// failure the previous file stays as it was and `error` says why.
bool WriteLayoutPackage(const QString &fileName, const QList<TPackageMember> &members, QString *error);

// Reads the members of `fileName` into memory, in archive order. A package
// that is not one, or that breaks a rule (a member with a path, a symbolic
// link, more than kMaxPackageMembers members, a member over
// kMaxPackageMemberSize, a name twice with letter case ignored), gives false
// with "Неправильний формат файлу: " and what is wrong.
bool ReadLayoutPackage(const QString &fileName, QList<TPackageMember> *members, QString *error);

// Unpacks `fileName` into the existing folder `destDir`. `written` receives
// the full paths of the files written, in archive order. A package
// ReadLayoutPackage refuses is refused the same way; a member that cannot be
// written says why (no space, no permission). Files written before the fault
// are removed again.
bool ExtractLayoutPackage(const QString &fileName, const QString &destDir, QStringList *written, QString *error);
// The second half of it: members already read from the package `fileName`
// written into `destDir`, none over a file already there.
bool WriteLayoutMembers(const QString &fileName, const QList<TPackageMember> &members, const QString &destDir,
                        QStringList *written, QString *error);

// Whether a member name is a plain file name that may be written as is.
bool IsPlainMemberName(const QString &name);

} // namespace blanker
