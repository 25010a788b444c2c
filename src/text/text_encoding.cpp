#include "text/text_encoding.h"

#include "text/file_identity.h"

#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>

namespace blanker {

namespace {
// Windows-1251, bytes 0x80..0xFF.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
} // namespace

QString DecodeWindows1251(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(b < 0x80 ? QChar(char16_t(b)) : QChar(kCp1251High[b - 0x80]));
    }
    return out;
}

QByteArray EncodeWindows1251(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        char found = '?';
        for (int i = 0; i < 128; ++i)
            if (kCp1251High[i] == u && u != 0xFFFD) {
                found = char(0x80 + i);
                break;
            }
        out.append(found);
    }
    return out;
}

namespace {
// Length of the well-formed UTF-8 sequence at `at` (1 for ASCII), 0 when the
// bytes there are no UTF-8.
int Utf8SequenceLength(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
    const uchar b = byte(at);
    if (b < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        else if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    const uchar second = byte(at + 1);
    if (second < low || second > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}
} // namespace

QString DecodeText(const QByteArray &bytes, QList<int> *replacedLines)
{
    if (replacedLines)
        replacedLines->clear();
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    // The evidence: well-formed multi-byte sequences against bytes that are
    // no UTF-8. Windows-1251 Cyrillic almost never forms a valid sequence
    // (a letter is followed by a letter, 0xC0-0xFF, not by 0x80-0xBF), so a
    // text with many valid sequences and a few bad bytes is UTF-8 with
    // damage, and one with no valid sequence is Windows-1251.
    qsizetype valid = 0;
    qsizetype invalid = 0;
    QList<int> lines;
    int line = 1;
    for (qsizetype i = marked ? 3 : 0; i < bytes.size();) {
        const int length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            ++invalid;
            if (lines.isEmpty() || lines.last() != line)
                lines.append(line);
            ++i;
            continue;
        }
        if (length > 1)
            ++valid;
        else if (bytes[i] == '\n')
            ++line;
        i += length;
    }
    const QByteArray text = marked ? bytes.mid(3) : bytes;
    if (invalid == 0)
        return QString::fromUtf8(text);
    if (!marked && valid <= 2 * invalid)
        return DecodeWindows1251(text);
    if (replacedLines)
        *replacedLines = lines;
    return QString::fromUtf8(text); // each bad sequence becomes U+FFFD
}

QString WriteFailureReason(const QString &fileName, int errorNumber, qint64 bytesNeeded)
{
    switch (errorNumber) {
    case ENOSPC:
#ifdef EDQUOT // a disk quota: not on Windows
    case EDQUOT:
#endif
        return QStringLiteral("на диску недостатньо вільного місця");
    case EACCES:
    case EPERM:
        return QStringLiteral("немає дозволу на запис");
    case EROFS:
        return QStringLiteral("диск доступний лише для читання");
    case EFBIG:
        return QStringLiteral("перевищено допустимий розмір файлу");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл зайнятий іншою програмою");
    case EISDIR:
        return QStringLiteral("це тека, а не файл");
    case ENAMETOOLONG:
        return QStringLiteral("задовга назва файлу");
    case EIO:
        return QStringLiteral("помилка введення-виведення диска");
    default:
        break;
    }
    // The error number may have been overwritten by the clean-up after the
    // failed write: tell the likely reason from the file system itself.
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("теки %1 не існує").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (file.isDir())
        return QStringLiteral("це тека, а не файл");
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return QStringLiteral("немає дозволу на запис");
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("диск доступний лише для читання");
    if (storage.isValid() && storage.bytesAvailable() < bytesNeeded + 4096)
        return QStringLiteral("на диску недостатньо вільного місця");
    if (OverFileSizeLimit(bytesNeeded))
        return QStringLiteral("перевищено допустимий розмір файлу");
    return QStringLiteral("помилка запису (код %1)").arg(errorNumber);
}

QString ReadFailureReason(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (!file.exists())
        return QStringLiteral("файлу немає");
    if (file.isDir())
        return QStringLiteral("це тека, а не файл");
    if (!file.isReadable())
        return QStringLiteral("немає дозволу на читання");
    return QStringLiteral("файл не вдалося прочитати");
}

bool WriteFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    const auto fail = [&](int errorNumber) {
        if (error)
            *error = QStringLiteral("Не вдалося записати файл %1: %2.")
                         .arg(QDir::toNativeSeparators(fileName), WriteFailureReason(fileName, errorNumber, bytes.size()));
        return false;
    };
    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(errno);
    // A small file stays in the device's buffer until it is flushed: the
    // flush is where a full disk shows, and it must be seen before the new
    // file takes the old one's place.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int errorNumber = errno;
        file.cancelWriting(); // the temporary file goes, the old file stays
        return fail(errorNumber);
    }
    errno = 0;
    if (!file.commit())
        return fail(errno);
    return true;
}

bool IsSameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    if (fa.canonicalFilePath() == fb.canonicalFilePath())
        return true;
    return SameFileOnDisk(a, b);
}

} // namespace blanker
