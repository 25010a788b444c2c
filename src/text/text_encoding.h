#pragma once
// Decoding of text files that may come from older Windows installations:
// UTF-8 with or without BOM, UTF-16 with BOM, otherwise Windows-1251 (the
// single-byte code page of a Ukrainian Windows).

#include <QByteArray>
#include <QList>
#include <QString>

namespace blanker {

// The encoding is decided by evidence: a text that is UTF-8 but for a few
// bytes is read as UTF-8 with those bytes replaced by U+FFFD, and
// `replacedLines` (counted from 1) says where; Windows-1251 is chosen only
// when the text does not look like UTF-8 at all.
QString DecodeText(const QByteArray &bytes, QList<int> *replacedLines = nullptr);
QString DecodeWindows1251(const QByteArray &bytes);
QByteArray EncodeWindows1251(const QString &text); // unmappable -> '?'

// Writes `bytes` to `fileName` atomically: the old file stays whole until
// the new one is complete. On failure returns false and sets a Ukrainian
// message in `error`.
bool WriteFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);
// Whether two names lead to one existing file: the same canonical path, or
// the same device and inode (hard links, bind mounts).
bool IsSameFile(const QString &a, const QString &b);
// Why a write failed, in Ukrainian ("на диску недостатньо вільного місця"),
// from the error number of the failed call or, when that says nothing, from
// the state of the file and its folder.
QString WriteFailureReason(const QString &fileName, int errorNumber, qint64 bytesNeeded);
// Why `fileName` could not be opened for reading, in Ukrainian, told from the
// file system: missing, a folder, no permission; else a general reason.
QString ReadFailureReason(const QString &fileName);

} // namespace blanker
