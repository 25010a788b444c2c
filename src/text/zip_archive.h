#pragma once
// Zip archives (workbooks, layout packages) read and written through minizip,
// zlib's own zip code (Debian's libminizip, the same sources cross-built for
// Windows), over any open QIODevice: a file opened unbuffered, or a QBuffer
// for an archive held in memory. Going through Qt's devices keeps file names
// with Cyrillic letters and drive letters working alike on both systems.
//
// Reading walks the central directory entry by entry, as the archive lists
// it: a step that meets damage says so (Failed()) instead of ending quietly.
// An entry read to its end is checked against its CRC when closed; one left
// early is not. Reading stops at the size the directory declares, so an entry
// whose data holds more is seen as damaged by comparing what was read with
// that size. Names are UTF-8 when the entry says so (and whenever they decode
// as UTF-8), else read byte for byte as Latin-1.
//
// Writing gives every entry a UTF-8 name, a date (now, unless given) and
// ordinary file permissions; an entry may be encrypted (traditional zip
// encryption, as old office programs wrote).

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class QIODevice;

namespace blanker {

class TZipReader {
public:
    struct TEntry {
        QString Name;
        quint64 Size = 0;           // uncompressed, as the directory declares it
        quint64 CompressedSize = 0;
        bool Encrypted = false;
        bool SymbolicLink = false;  // stored by `zip --symlinks` (Unix mode bits)
    };
    // Where an entry stands in the directory, to come back to it.
    struct TPosition {
        quint64 DirectoryOffset = 0;
        quint64 Index = 0;
    };

    // `device` is open for reading, seekable, and outlives the reader.
    explicit TZipReader(QIODevice *device);
    ~TZipReader();
    TZipReader(const TZipReader &) = delete;
    TZipReader &operator=(const TZipReader &) = delete;

    // Finds the end record; false when the device holds no readable archive.
    bool Open();
    // The number of entries the end record declares (-1 when not open).
    qint64 EntryCount() const;
    // Steps through the directory; false at its end or on damage (Failed()).
    bool GoToFirst();
    bool GoToNext();
    bool GoTo(const TPosition &position);
    TPosition Position() const;
    // The current entry's header; false when it cannot be read.
    bool Current(TEntry *entry);

    // Reads the current entry; -1 on a data error, 0 at its end.
    bool OpenCurrent();
    qint64 Read(char *data, qint64 maxSize);
    bool AtEnd() const;
    // False when the entry was read to its end and its CRC does not match.
    bool CloseCurrent();

    // Whether the last step found the archive damaged (rather than at its end).
    bool Failed() const { return FFailed; }

private:
    struct TState;
    std::unique_ptr<TState> FState;
    bool FFailed = false;
    bool FEntryOpen = false;
};

class TZipWriter {
public:
    struct TNewEntry {
        QString Name;
        QDateTime Modified;    // now when not valid
        bool Compress = true;  // deflate; else stored
        QByteArray Password;   // encrypted when not empty
    };

    // `device` is open for writing, seekable, and outlives the writer.
    explicit TZipWriter(QIODevice *device);
    ~TZipWriter();
    TZipWriter(const TZipWriter &) = delete;
    TZipWriter &operator=(const TZipWriter &) = delete;

    bool Open();
    bool Add(const TNewEntry &entry, const QByteArray &data);
    // Writes the directory; false when anything written failed.
    bool Close();

private:
    struct TState;
    std::unique_ptr<TState> FState;
    bool FFailed = false;
};

} // namespace blanker
