#include "layout/layout_package.h"

#include "text/text_encoding.h"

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
    return QStringLiteral("Невірний формат файлу");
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

bool ExtractLayoutPackage(const QString &fileName, const QString &destDir, QStringList *written, QString *error)
{
    QStringList done;
    auto fail = [&](const QString &text) {
        for (const QString &path : std::as_const(done))
            QFile::remove(path);
        return Fail(error, text);
    };

    QuaZip zip(fileName);
    if (!QFileInfo(fileName).isFile() || !zip.open(QuaZip::mdUnzip))
        return fail(BadFormat());
    const int count = zip.getEntriesCount();
    if (count < 0 || count > kMaxPackageMembers)
        return fail(BadFormat());

    const QDir dir(destDir);
    QStringList seen; // lower-case names: x.str and X.STR would be one file on Windows
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(BadFormat());
        const QString name = info.name;
        if (!IsPlainMemberName(name) || info.uncompressedSize > quint64(kMaxPackageMemberSize))
            return fail(BadFormat());
        const QString target = dir.filePath(name);
        if (seen.contains(name.toLower()) || QFileInfo::exists(target))
            return fail(BadFormat()); // the same member twice
        seen.append(name.toLower());
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return fail(BadFormat());
        // The size in the directory is not trusted: read one byte past the cap.
        const QByteArray data = in.read(kMaxPackageMemberSize + 1);
        const bool readAll = in.atEnd();
        in.close();
        if (data.size() > kMaxPackageMemberSize || !readAll || in.getZipError() != 0)
            return fail(BadFormat());
        // The package is sound; a member that cannot be written is the fault
        // of the folder (full, read-only), and the message says so.
        QFile out(target);
        errno = 0;
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(data) != data.size() || !out.flush()) {
            const int errorNumber = errno;
            out.close();
            QFile::remove(target);
            return fail(QStringLiteral("Не вдалося розпакувати макет %1 у теку %2: %3.")
                            .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(destDir),
                                 WriteFailureReason(target, errorNumber, data.size())));
        }
        out.close();
        done.append(target);
    }
    if (zip.getZipError() != 0)
        return fail(BadFormat());
    zip.close();
    if (written)
        *written = done;
    return true;
}

} // namespace blanker
