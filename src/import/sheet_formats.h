#pragma once
// The readers behind ReadSheet, one per workbook format, and the zip
// package access that the xlsx and ods readers share.

#include "import/sheet_reader.h"
#include "text/zip_archive.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <memory>

class QFile;
class QXmlStreamReader;

namespace blanker {

// A spreadsheet date number as days since 30 December 1899. The 1904 system
// counts from 1 January 1904; the 1900 system counts a 29 February 1900 that
// never was, so its first two months are one day off the real calendar.
inline double ExcelDateSerial(double v, bool date1904)
{
    if (date1904)
        return v + 1462;
    if (v >= 1 && v < 60)
        return v + 1;
    return v;
}

TWorkbookFormat DetectZipWorkbook(const QString &fileName, QString *error);

bool ReadXlsxSheet(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits, QString *error);
bool ReadOdsSheet(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits, QString *error);
bool ReadXlsSheet(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits, QString *error);

// A zip package whose parts are read as streams, all of them together
// limited to a number of uncompressed bytes.
class TZipPackage {
public:
    TZipPackage(const QString &fileName, qint64 maxBytes);
    ~TZipPackage();
    // False with a reason when the file is no readable zip archive.
    bool Open(QString *error);
    // The stored name of a part, found ignoring letter case; empty if none.
    QString Find(const QString &name) const;
    // Opens a part for reading; the device stays valid until the next call.
    // nullptr with a reason when the part is missing or cannot be read.
    QIODevice *Stream(const QString &name, QString *error);
    // Reads a whole (small) part.
    bool ReadAll(const QString &name, QByteArray *bytes, QString *error);
    // After reading a stream: a reason when it broke off (data error, size
    // limit, bad checksum), empty when all was well.
    QString StreamProblem();

private:
    class TStream;
    QString FFileName;
    qint64 FBudget;
    std::unique_ptr<QFile> FArchive; // read unbuffered: see Open
    std::unique_ptr<TZipReader> FZip;
    std::unique_ptr<TStream> FStream;
    QStringList FNames;
    QHash<QString, TZipReader::TPosition> FPlaces; // by stored name
};

// Whether a number format shows a date (or a time): a built-in one by its
// number, a custom one by its code.
bool IsBuiltInDateFormat(int id);
bool IsDateFormatCode(const QString &code);

// Messages shared by the readers.
QString BrokenPackageReason();
QString TooLargeReason();

// No part of a workbook nests elements anywhere near this deep; a part that
// does is refused, as QXmlStreamReader keeps every open element in memory.
inline constexpr int kMaxXmlDepth = 256;
// QXmlStreamReader::readNext counting the nesting in `depth`: past
// kMaxXmlDepth the reader stops with an error.
void ReadNextXml(QXmlStreamReader &xml, int *depth);

// Decodes the _xHHHH_ escapes with which Office Open XML stores control
// characters in texts.
QString DecodeOoxmlEscapes(const QString &text);

// An ISO 8601 date or date-time ("2001-05-17", "2001-05-17T10:00:00") as
// days since 30 December 1899; false when it is not one.
bool SerialFromIsoText(QStringView text, double *serial);

} // namespace blanker
