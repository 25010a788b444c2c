/*
 * Reads and writes layout packages as zip archives held wholly in memory. Writing builds the
 * archive in a byte buffer and hands it to WriteFileAtomically. Reading loads the file, walks the
 * members and checks each against the header's limits (plain name, no symbolic link, no name twice
 * ignoring case, size) before keeping its data. Unpacking is that read followed by
 * WriteLayoutMembers, which creates each member as a new file and removes those already written
 * when one fails. Every refusal while reading begins with the same bad-format text.
 */
#include "layout/layout_package.h"

#include "text/text_encoding.h"
#include "text/text_utils.h"
#include "text/zip_archive.h"

#include <cerrno>

#include <QBuffer>
#include <QDir>
#include <QFile>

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

// Besides separators and control characters, ".." is refused anywhere in the name, so "a..b" is
// not plain either; a colon is refused as well, since on Windows it would name a drive or stream.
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
    // The archive is built in memory so that a failure leaves no partial file on disk; the inner
    // scope ends the writer and buffer before the bytes are written out.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TZipWriter zip(&buffer);
        if (!zip.Open())
            return Fail(error, QStringLiteral("Не вдалося створити файл макету %1").arg(fileName));
        for (const TPackageMember &member : members)
            if (!zip.Add({member.Name, {}, true, {}}, member.Data))
                return Fail(error, QStringLiteral("Не вдалося створити файл макету %1").arg(fileName));
        if (!zip.Close())
            return Fail(error, QStringLiteral("Не вдалося створити файл макету %1").arg(fileName));
    }
    // Only here does the disk change; the previous file stays if this fails.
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
    // With 8 members of at most 1 MiB plus 64 KiB for headers the limit is 8454144 bytes; the
    // message divides by 1 MiB in integers and says 8.
    if (file.size() > kMostPackageBytes)
        return Refuse(error, QStringLiteral("архів більший за %1 МБ").arg(kMostPackageBytes / (1024 * 1024)));
    QByteArray bytes = file.read(file.size());
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipReader zip(&buffer);
    if (!zip.Open()) {
        // An archive of nothing is its end record alone.
        const bool empty = bytes.size() == 22 && bytes.startsWith("PK\x05\x06");
        return Refuse(error, empty ? QStringLiteral("архів порожній") : QStringLiteral("це не архів макету"));
    }
    // A negative count means the central directory could not be read.
    const qint64 count = zip.EntryCount();
    if (count < 0)
        return Refuse(error, QStringLiteral("зміст архіву не читається"));
    if (count > kMaxPackageMembers)
        return Refuse(error, QStringLiteral("в архіві %1 файлів, а в макеті їх не більше %2")
                                 .arg(count)
                                 .arg(kMaxPackageMembers));

    QList<TPackageMember> read;
    QStringList seen; // lower-case names: x.str and X.STR would be one file on Windows
    for (bool more = zip.GoToFirst(); more; more = zip.GoToNext()) {
        TZipReader::TEntry info;
        if (!zip.Current(&info))
            return Refuse(error, QStringLiteral("зміст архіву не читається"));
        const QString name = info.Name;
        if (!IsPlainMemberName(name))
            return Refuse(error, QStringLiteral("файл «%1» в архіві має шлях, а макет містить лише файли без тек")
                                     .arg(PrintableText(name)));
        if (info.SymbolicLink)
            return Refuse(error, QStringLiteral("«%1» в архіві — символьне посилання, а не файл").arg(PrintableText(name)));
        // Compared in lower case, so "a.str" after "A.STR" is refused as a duplicate.
        if (seen.contains(name.toLower()))
            return Refuse(error, QStringLiteral("файл «%1» є в архіві двічі").arg(PrintableText(name)));
        seen.append(name.toLower());
        const QString tooLarge = QStringLiteral("файл «%1» в архіві більший за %2 МБ")
                                     .arg(PrintableText(name))
                                     .arg(kMaxPackageMemberSize / (1024 * 1024));
        // The declared size is checked before anything is allocated; the cast keeps a huge value
        // from looking negative.
        if (info.Size > quint64(kMaxPackageMemberSize))
            return Refuse(error, tooLarge);
        if (!zip.OpenCurrent())
            return Refuse(error, QStringLiteral("файл «%1» в архіві не читається").arg(PrintableText(name)));
        // The size in the directory is not trusted: one byte past it is
        // asked for, and a member that has more is damaged.
        const qint64 declared = qint64(info.Size);
        // For a member declared as 100 bytes, 101 are asked for: getting 101 means the member is
        // longer than its entry says.
        QByteArray data(declared + 1, Qt::Uninitialized);
        qint64 got = 0;
        while (got < data.size()) {
            const qint64 n = zip.Read(data.data() + got, data.size() - got);
            // Zero ends the member; a negative result marks a read error with got = -1.
            if (n <= 0) {
                if (n < 0)
                    got = -1;
                break;
            }
            got += n;
        }
        // AtEnd is asked while the member is still open, before CloseCurrent.
        const bool readAll = got >= 0 && zip.AtEnd();
        const bool sound = zip.CloseCurrent();
        if (got < 0)
            return Refuse(error, QStringLiteral("файл «%1» в архіві пошкоджено").arg(PrintableText(name)));
        data.truncate(got);
        // Real data over the limit is refused even when its declared size was within it.
        if (data.size() > kMaxPackageMemberSize)
            return Refuse(error, tooLarge);
        if (data.size() != declared)
            return Refuse(error, QStringLiteral("файл «%1» в архіві пошкоджено").arg(PrintableText(name)));
        if (!readAll || !sound)
            return Refuse(error, QStringLiteral("файл «%1» в архіві пошкоджено").arg(PrintableText(name)));
        read.append({name, data});
    }
    // The loop also stops when GoToNext gives false; Failed is asked afterwards so that a stop
    // caused by damage is refused.
    if (zip.Failed())
        return Refuse(error, QStringLiteral("архів пошкоджено"));
    // The caller's list is filled only on success and stays as it was after any refusal.
    if (members)
        *members = std::move(read);
    return true;
}

bool ExtractLayoutPackage(const QString &fileName, const QString &destDir, QStringList *written, QString *error)
{
    QList<TPackageMember> members;
    // Nothing is written unless the whole package was read and accepted.
    return ReadLayoutPackage(fileName, &members, error)
        && WriteLayoutMembers(fileName, members, destDir, written, error);
}

bool WriteLayoutMembers(const QString &fileName, const QList<TPackageMember> &members, const QString &destDir,
                        QStringList *written, QString *error)
{
    QStringList done;
    // Removes only files this call wrote in full, never files that were there before.
    auto fail = [&](const QString &text) {
        for (const QString &path : std::as_const(done))
            QFile::remove(path);
        return Fail(error, text);
    };
    const QDir dir(destDir);
    for (const TPackageMember &member : members) {
        const QString target = dir.filePath(member.Name);
        // exists() follows links and gives false for a dangling one; isSymLink catches that case,
        // so no member is written through a link.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return fail(QStringLiteral("%1: файл «%2» вже є в теці %3.")
                            .arg(BadFormat(), member.Name, QDir::toNativeSeparators(destDir)));
        // The package is sound; a member that cannot be written is the fault
        // of the folder (full, read-only), and the message says so.
        QFile out(target);
        // Cleared so that the number read after a failure comes from this open, write or flush.
        errno = 0;
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(member.Data) != member.Data.size()
            || !out.flush()) {
            // Saved before close and remove, which may set errno again.
            const int errorNumber = errno;
            out.close();
            // The partial file is not in `done` yet, so it is removed here.
            QFile::remove(target);
            return fail(QStringLiteral("Не вдалося розпакувати макет %1 у теку %2: %3.")
                            .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(destDir),
                                 WriteFailureReason(target, errorNumber, member.Data.size())));
        }
        out.close();
        done.append(target);
    }
    // `written` is set only when every member was written.
    if (written)
        *written = done;
    return true;
}

} // namespace blanker
