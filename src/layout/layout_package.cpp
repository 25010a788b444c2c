#include "layout/layout_package.h"

#include "text/text_encoding.h"
#include "text/text_utils.h"

#include <cerrno>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

namespace blanker {

namespace {
QString BadFormat()
{
    return QStringLiteral("Неправильний формат файлу");
}

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

bool IsPlainMemberName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return !name.contains(QLatin1String(".."));
}

bool WriteLayoutPackage(const QString &fileName, const QList<TPackageMember> &members, QString *error)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            return Fail(error, QStringLiteral("Не вдалося створити файл макету %1").arg(fileName));
        for (const TPackageMember &member : members) {
            QuaZipFile out(&zip);
            QuaZipNewInfo info(member.Name);
            info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther);
            if (!out.open(QIODevice::WriteOnly, info) || out.write(member.Data) != member.Data.size()) {
                zip.close();
                return Fail(error, QStringLiteral("Не вдалося створити файл макету %1").arg(fileName));
            }
            out.close();
            if (out.getZipError() != 0) {
                zip.close();
                return Fail(error, QStringLiteral("Не вдалося створити файл макету %1").arg(fileName));
            }
        }
        zip.close();
        if (zip.getZipError() != 0)
            return Fail(error, QStringLiteral("Не вдалося створити файл макету %1").arg(fileName));
    }
    return WriteFileAtomically(fileName, bytes, error);
}

namespace {
bool Refuse(QString *error, const QString &reason)
{
    return Fail(error, QStringLiteral("%1: %2.").arg(BadFormat(), reason));
}
} // namespace

bool ReadLayoutPackage(const QString &fileName, QList<TPackageMember> *members, QString *error)
{
    if (!QFileInfo(fileName).isFile())
        return Refuse(error, QStringLiteral("файлу немає або це не файл"));
    // The whole package is read into memory first: it is small, and the zip
    // reader, which reads a damaged directory byte by byte, then never
    // waits on the disk.
    constexpr qint64 kMostPackageBytes = kMaxPackageMembers * kMaxPackageMemberSize + 64 * 1024;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(error, QStringLiteral("файл не читається"));
    if (file.size() > kMostPackageBytes)
        return Refuse(error, QStringLiteral("архів більший за %1 МБ").arg(kMostPackageBytes / (1024 * 1024)));
    QByteArray bytes = file.read(file.size());
    file.close();
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        // An archive of nothing is its end record alone.
        const bool empty = bytes.size() == 22 && bytes.startsWith("PK\x05\x06");
        return Refuse(error, empty ? QStringLiteral("архів порожній") : QStringLiteral("це не архів макету"));
    }
    const int count = zip.getEntriesCount();
    if (count < 0)
        return Refuse(error, QStringLiteral("зміст архіву не читається"));
    if (count > kMaxPackageMembers)
        return Refuse(error, QStringLiteral("в архіві %1 файлів, а в макеті їх не більше %2")
                                 .arg(count)
                                 .arg(kMaxPackageMembers));

    QList<TPackageMember> read;
    QStringList seen; // lower-case names: x.str and X.STR would be one file on Windows
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return Refuse(error, QStringLiteral("зміст архіву не читається"));
        const QString name = info.name;
        if (!IsPlainMemberName(name))
            return Refuse(error, QStringLiteral("файл «%1» в архіві має шлях, а макет містить лише файли без тек")
                                     .arg(PrintableText(name)));
        if (info.isSymbolicLink())
            return Refuse(error, QStringLiteral("«%1» в архіві — символьне посилання, а не файл").arg(PrintableText(name)));
        if (seen.contains(name.toLower()))
            return Refuse(error, QStringLiteral("файл «%1» є в архіві двічі").arg(PrintableText(name)));
        seen.append(name.toLower());
        const QString tooLarge = QStringLiteral("файл «%1» в архіві більший за %2 МБ")
                                     .arg(PrintableText(name))
                                     .arg(kMaxPackageMemberSize / (1024 * 1024));
        if (info.uncompressedSize > quint64(kMaxPackageMemberSize))
            return Refuse(error, tooLarge);
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return Refuse(error, QStringLiteral("файл «%1» в архіві не читається").arg(PrintableText(name)));
        // The size in the directory is not trusted: one byte past it is
        // asked for, and a member that has more is damaged.
        const qint64 declared = qint64(info.uncompressedSize);
        const QByteArray data = in.read(declared + 1);
        const bool readAll = in.atEnd();
        in.close();
        if (data.size() > kMaxPackageMemberSize)
            return Refuse(error, tooLarge);
        if (data.size() != declared)
            return Refuse(error, QStringLiteral("файл «%1» в архіві пошкоджено").arg(PrintableText(name)));
        if (!readAll || in.getZipError() != 0)
            return Refuse(error, QStringLiteral("файл «%1» в архіві пошкоджено").arg(PrintableText(name)));
        read.append({name, data});
    }
    if (zip.getZipError() != 0)
        return Refuse(error, QStringLiteral("архів пошкоджено"));
    zip.close();
    if (members)
        *members = std::move(read);
    return true;
}

bool ExtractLayoutPackage(const QString &fileName, const QString &destDir, QStringList *written, QString *error)
{
    QList<TPackageMember> members;
    return ReadLayoutPackage(fileName, &members, error)
        && WriteLayoutMembers(fileName, members, destDir, written, error);
}

bool WriteLayoutMembers(const QString &fileName, const QList<TPackageMember> &members, const QString &destDir,
                        QStringList *written, QString *error)
{
    QStringList done;
    auto fail = [&](const QString &text) {
        for (const QString &path : std::as_const(done))
            QFile::remove(path);
        return Fail(error, text);
    };
    const QDir dir(destDir);
    for (const TPackageMember &member : members) {
        const QString target = dir.filePath(member.Name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return fail(QStringLiteral("%1: файл «%2» вже є в теці %3.")
                            .arg(BadFormat(), member.Name, QDir::toNativeSeparators(destDir)));
        // The package is sound; a member that cannot be written is the fault
        // of the folder (full, read-only), and the message says so.
        QFile out(target);
        errno = 0;
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(member.Data) != member.Data.size()
            || !out.flush()) {
            const int errorNumber = errno;
            out.close();
            QFile::remove(target);
            return fail(QStringLiteral("Не вдалося розпакувати макет %1 у теку %2: %3.")
                            .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(destDir),
                                 WriteFailureReason(target, errorNumber, member.Data.size())));
        }
        out.close();
        done.append(target);
    }
    if (written)
        *written = done;
    return true;
}

} // namespace blanker
