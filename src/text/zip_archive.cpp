/*
 * Adapts minizip to Qt. A TZipDevice wraps a caller-owned QIODevice, and the callbacks route
 * minizip's reads, writes and seeks to it while recording device errors. TZipReader opens an
 * archive on the device, walks its directory entry by entry, reports each entry's name, sizes,
 * encryption and link status, and streams one open entry at a time. TZipWriter creates an archive
 * and adds whole in-memory entries with UTF-8 names; it must be closed to finish the archive, and
 * its result folds in every earlier failure.
 */
#include "text/zip_archive.h"

#include <QIODevice>
#include <QStringDecoder>

#include <unzip.h>
#include <zip.h>

#include <limits>

namespace blanker {

namespace {

// minizip's file functions over a QIODevice. The "file name" minizip hands to
// the open function is this struct, and it is the stream every other call
// gets back; minizip never closes the device itself.
struct TZipDevice {
    QIODevice *Device = nullptr;
    // Sticky: a failed read or a short write sets it; DeviceError reports it to minizip, and the
    // writer also checks it itself.
    bool Error = false;
};

voidpf ZCALLBACK DeviceOpen(voidpf, const void *name, int)
{
    // The "name" given to unzOpen2_64 and zipOpen2_64 is the TZipDevice pointer, so it becomes the
    // stream handle; the mode is ignored.
    return const_cast<void *>(name);
}

uLong ZCALLBACK DeviceRead(voidpf, voidpf stream, void *buf, uLong size)
{
    auto *z = static_cast<TZipDevice *>(stream);
    const qint64 n = z->Device->read(static_cast<char *>(buf), qint64(size));
    // Only a negative result is an error; a short read is passed on as its count.
    if (n < 0) {
        z->Error = true;
        return 0;
    }
    return uLong(n);
}

uLong ZCALLBACK DeviceWrite(voidpf, voidpf stream, const void *buf, uLong size)
{
    auto *z = static_cast<TZipDevice *>(stream);
    const qint64 n = z->Device->write(static_cast<const char *>(buf), qint64(size));
    // Writing fewer bytes than asked, not only a negative result, marks the stream as failed.
    if (n != qint64(size))
        z->Error = true;
    return n < 0 ? 0 : uLong(n);
}

ZPOS64_T ZCALLBACK DeviceTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<TZipDevice *>(stream)->Device->pos());
}

long ZCALLBACK DeviceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *z = static_cast<TZipDevice *>(stream);
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = z->Device->pos();
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = z->Device->size();
        break;
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    default:
        return -1;
    }
    // Offsets past what a qint64 holds come only from a damaged directory.
    if (offset > ZPOS64_T(std::numeric_limits<qint64>::max() - base))
        return -1;
    return z->Device->seek(base + qint64(offset)) ? 0 : -1;
}

int ZCALLBACK DeviceClose(voidpf, voidpf)
{
    // Nothing to close: the device belongs to the caller and stays open after unzClose or
    // zipClose.
    return 0;
}

int ZCALLBACK DeviceError(voidpf, voidpf stream)
{
    return static_cast<TZipDevice *>(stream)->Error ? 1 : 0;
}

zlib_filefunc64_def DeviceFunctions()
{
    zlib_filefunc64_def f{};
    f.zopen64_file = DeviceOpen;
    f.zread_file = DeviceRead;
    f.zwrite_file = DeviceWrite;
    f.ztell64_file = DeviceTell;
    f.zseek64_file = DeviceSeek;
    f.zclose_file = DeviceClose;
    f.zerror_file = DeviceError;
    f.opaque = nullptr;
    return f;
}

constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr uLong kEncryptedFlag = 1u << 0;

QString DecodeName(const QByteArray &raw, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(raw);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(raw);
    // Without the UTF-8 flag the name is still tried as UTF-8; only bytes that are not valid UTF-8
    // fall back to Latin-1, which accepts every byte.
    return decoder.hasError() ? QString::fromLatin1(raw) : text;
}

} // namespace

struct TZipReader::TState {
    TZipDevice Device;
    unzFile Zip = nullptr;
};

TZipReader::TZipReader(QIODevice *device)
    : FState(std::make_unique<TState>())
{
    FState->Device.Device = device;
}

TZipReader::~TZipReader()
{
    if (FState->Zip) {
        if (FEntryOpen)
            unzCloseCurrentFile(FState->Zip);
        unzClose(FState->Zip);
    }
}

bool TZipReader::Open()
{
    zlib_filefunc64_def functions = DeviceFunctions();
    FState->Zip = unzOpen2_64(&FState->Device, &functions);
    FFailed = !FState->Zip;
    return FState->Zip != nullptr;
}

qint64 TZipReader::EntryCount() const
{
    unz_global_info64 info{};
    if (!FState->Zip || unzGetGlobalInfo64(FState->Zip, &info) != UNZ_OK)
        return -1;
    return info.number_entry > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(info.number_entry);
}

bool TZipReader::GoToFirst()
{
    const int result = unzGoToFirstFile(FState->Zip);
    // Reaching the end of the list is not a failure: the call returns false but leaves FFailed
    // clear.
    FFailed = result != UNZ_OK && result != UNZ_END_OF_LIST_OF_FILE;
    return result == UNZ_OK;
}

bool TZipReader::GoToNext()
{
    const int result = unzGoToNextFile(FState->Zip);
    FFailed = result != UNZ_OK && result != UNZ_END_OF_LIST_OF_FILE;
    return result == UNZ_OK;
}

bool TZipReader::GoTo(const TPosition &position)
{
    unz64_file_pos pos{position.DirectoryOffset, position.Index};
    FFailed = unzGoToFilePos64(FState->Zip, &pos) != UNZ_OK;
    return !FFailed;
}

TZipReader::TPosition TZipReader::Position() const
{
    unz64_file_pos pos{};
    unzGetFilePos64(FState->Zip, &pos);
    return {pos.pos_in_zip_directory, pos.num_of_file};
}

bool TZipReader::Current(TEntry *entry)
{
    unz_file_info64 info{};
    // This first call only learns the name's length; the second fills a buffer of exactly that
    // size.
    if (unzGetCurrentFileInfo64(FState->Zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        FFailed = true;
        return false;
    }
    // A name is at most 65535 bytes (its length is two bytes in the header).
    QByteArray raw(qsizetype(info.size_filename), '\0');
    if (unzGetCurrentFileInfo64(FState->Zip, &info, raw.data(), uLong(raw.size()), nullptr, 0, nullptr, 0) != UNZ_OK) {
        FFailed = true;
        return false;
    }
    entry->Name = DecodeName(raw, info.flag & kUtf8NameFlag);
    entry->Size = info.uncompressed_size;
    entry->CompressedSize = info.compressed_size;
    // Bit 0 of the general-purpose flags marks an encrypted entry; the next line compares the
    // S_IFMT bits of the Unix mode with S_IFLNK.
    entry->Encrypted = info.flag & kEncryptedFlag;
    // Unix mode bits in the high half of the external attributes.
    entry->SymbolicLink = ((info.external_fa >> 16) & 0170000u) == 0120000u;
    return true;
}

bool TZipReader::OpenCurrent()
{
    // Only one entry can be open at a time, so a previous one is closed first.
    if (FEntryOpen)
        CloseCurrent();
    FEntryOpen = unzOpenCurrentFile(FState->Zip) == UNZ_OK;
    return FEntryOpen;
}

qint64 TZipReader::Read(char *data, qint64 maxSize)
{
    if (!FEntryOpen)
        return -1;
    // unzReadCurrentFile takes an unsigned count and returns an int, so each request is capped at
    // 1 GiB; callers may get fewer bytes than asked and must loop.
    const unsigned chunk = unsigned(qMin<qint64>(maxSize, 1 << 30));
    const int n = unzReadCurrentFile(FState->Zip, data, chunk);
    return n < 0 ? -1 : n;
}

bool TZipReader::AtEnd() const
{
    return FEntryOpen && unzeof(FState->Zip) == 1;
}

bool TZipReader::CloseCurrent()
{
    if (!FEntryOpen)
        return true;
    FEntryOpen = false;
    // The flag is cleared before closing, so even a failed close leaves no entry open; the result
    // carries minizip's close error, such as a CRC mismatch on a fully read entry.
    return unzCloseCurrentFile(FState->Zip) == UNZ_OK;
}

struct TZipWriter::TState {
    TZipDevice Device;
    zipFile Zip = nullptr;
};

TZipWriter::TZipWriter(QIODevice *device)
    : FState(std::make_unique<TState>())
{
    FState->Device.Device = device;
}

TZipWriter::~TZipWriter()
{
    // A writer dropped without calling Close still closes the archive, but the result of that
    // close is lost.
    if (FState->Zip)
        zipClose(FState->Zip, nullptr);
}

bool TZipWriter::Open()
{
    zlib_filefunc64_def functions = DeviceFunctions();
    FState->Zip = zipOpen2_64(&FState->Device, APPEND_STATUS_CREATE, nullptr, &functions);
    return FState->Zip != nullptr;
}

bool TZipWriter::Add(const TNewEntry &entry, const QByteArray &data)
{
    if (!FState->Zip)
        return false;
    zip_fileinfo info{};
    // Zip dates carry no zone: the local time of the writing machine.
    const QDateTime when = entry.Modified.isValid() ? entry.Modified : QDateTime::currentDateTime();
    const QDate d = when.date();
    const QTime t = when.time();
    info.tmz_date.tm_year = uInt(d.year());
    info.tmz_date.tm_mon = uInt(d.month() - 1);
    info.tmz_date.tm_mday = uInt(d.day());
    info.tmz_date.tm_hour = uInt(t.hour());
    info.tmz_date.tm_min = uInt(t.minute());
    info.tmz_date.tm_sec = uInt(t.second());
    info.external_fa = (0100000u | 0644u) << 16; // a regular file, rw-r--r--
    const QByteArray name = entry.Name.toUtf8();
    const char *password = entry.Password.isEmpty() ? nullptr : entry.Password.constData();
    // The CRC is computed up front only when there is a password, for minizip's traditional
    // encryption header; crc32_z takes a z_size_t length, so data of any size is covered.
    const uLong crc = password ? crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()),
                                         z_size_t(data.size()))
                               : 0;
    // The "version made by" field: host 3 (Unix) in the high byte, so the mode bits in external_fa
    // are read as Unix modes, and version 2.0 in the low byte.
    constexpr uLong kMadeOnUnix = (3u << 8) | 20u;
    // Method 0 with level 0 stores the data uncompressed; -MAX_WBITS selects raw deflate; flag bit
    // 11 marks the name as UTF-8; the last argument turns on ZIP64 for data of 4 GiB or more.
    if (zipOpenNewFileInZip4_64(FState->Zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                entry.Compress ? Z_DEFLATED : 0, entry.Compress ? Z_DEFAULT_COMPRESSION : 0, 0,
                                -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, password, crc, kMadeOnUnix,
                                kUtf8NameFlag, data.size() >= 0xffffffffLL ? 1 : 0)
        != ZIP_OK) {
        FFailed = true;
        return false;
    }
    bool ok = true;
    for (qsizetype at = 0; at < data.size() && ok;) {
        const unsigned chunk = unsigned(qMin<qsizetype>(data.size() - at, 1 << 30));
        // Data is written in chunks of at most 1 GiB because the length parameter is unsigned.
        ok = zipWriteInFileInZip(FState->Zip, data.constData() + at, chunk) == ZIP_OK;
        at += chunk;
    }
    // zipCloseFileInZip is called first so the entry is closed even after a failed write; FFailed
    // keeps any failure for Close to report.
    ok = zipCloseFileInZip(FState->Zip) == ZIP_OK && ok && !FState->Device.Error;
    FFailed = FFailed || !ok;
    return ok;
}

bool TZipWriter::Close()
{
    if (!FState->Zip)
        return false;
    const bool closed = zipClose(FState->Zip, nullptr) == ZIP_OK;
    // Cleared so the destructor does not close the archive a second time.
    FState->Zip = nullptr;
    return closed && !FFailed && !FState->Device.Error;
}

} // namespace blanker
