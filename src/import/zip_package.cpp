/*
 * Reads the parts of a zip workbook package for the importers and tells XLSX from ODS. Open lists
 * the directory once, keeping every name and the directory position of the first entry of each
 * name. Stream then jumps to a part and wraps it in a TStream that subtracts each byte read from
 * FBudget, a single total shared by every part. Only one stream is open at a time, and
 * StreamProblem, called after reading, turns that stream's state into a message. The remaining
 * functions are helpers for parsing what the parts contain.
 */
#include "import/sheet_formats.h"

#include <QFile>
#include <QXmlStreamReader>


#include <QDate>
#include <QTime>

namespace blanker {

QString BrokenPackageReason()
{
    return QStringLiteral("файл пошкоджено або обрізано");
}

// Keeps *depth as the current element nesting. The start tag that takes it past kMaxXmlDepth
// raises an error on the reader, which stops further reading.
void ReadNextXml(QXmlStreamReader &xml, int *depth)
{
    xml.readNext();
    if (xml.isStartElement() && ++*depth > kMaxXmlDepth)
        xml.raiseError(QStringLiteral("елементи вкладено глибше за %1 рівнів").arg(kMaxXmlDepth));
    else if (xml.isEndElement())
        --*depth;
}

QString TooLargeReason()
{
    return QStringLiteral("вміст файлу завеликий для відомості (можливо, файл пошкоджено)");
}

// Reads a part through, counting every uncompressed byte against the budget
// of the whole package.
class TZipPackage::TStream : public QIODevice {
public:
    TStream(TZipReader *file, qint64 *budget)
        : FFile(file)
        , FBudget(budget)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool OverBudget() const { return FOver; }
    bool Failed() const { return FFailed; }

protected:
    // Asks for at most one byte more than the budget left, so a part that overruns is seen at
    // once. With 100 bytes left, up to 101 are read, and getting 101 sets FOver without charging
    // them. After an overrun or a read failure, every call returns -1.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (FOver || FFailed)
            return -1;
        const qint64 n = FFile->Read(data, qMin(maxSize, *FBudget + 1));
        if (n < 0) {
            FFailed = true;
            return -1;
        }
        if (n > *FBudget) {
            FOver = true;
            return -1;
        }
        *FBudget -= n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    TZipReader *FFile;
    qint64 *FBudget;
    bool FOver = false;
    bool FFailed = false;
};

TZipPackage::TZipPackage(const QString &fileName, qint64 maxBytes)
    : FFileName(fileName)
    , FBudget(maxBytes)
{
}

// Released in reverse order of dependence: the stream holds a pointer to the reader, which reads
// through the archive file.
TZipPackage::~TZipPackage()
{
    FStream.reset();
    FZip.reset();
    FArchive.reset();
}

bool TZipPackage::Open(QString *error)
{
    FStream.reset();
    FZip.reset();
    FNames.clear();
    FPlaces.clear();
    // The zip reader seeks and then reads a damaged directory byte by byte;
    // through a buffered file every such byte would refill a whole buffer.
    FArchive = std::make_unique<QFile>(FFileName);
    if (!FArchive->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = BrokenPackageReason();
        return false;
    }
    FZip = std::make_unique<TZipReader>(FArchive.get());
    if (!FZip->Open()) {
        *error = BrokenPackageReason();
        return false;
    }
    // A workbook has a few dozen parts; a package of countless entries is
    // refused before its directory is even listed.
    if (FZip->EntryCount() > 20000) {
        *error = TooLargeReason();
        return false;
    }
    TZipReader::TEntry entry;
    // A failing Current ends the listing; Failed() then decides whether that was a fault.
    for (bool more = FZip->GoToFirst(); more; more = FZip->GoToNext()) {
        if (!FZip->Current(&entry))
            break;
        FNames.append(entry.Name);
        if (!FPlaces.contains(entry.Name)) // the first of a name given twice, as a search from the start finds
            FPlaces.insert(entry.Name, FZip->Position());
    }
    if (FZip->Failed()) {
        *error = BrokenPackageReason();
        return false;
    }
    return true;
}

// Matches without regard to case after dropping one leading '/'. Returns the name as stored, which
// Stream needs as the key into FPlaces; an empty string means no such part.
QString TZipPackage::Find(const QString &name) const
{
    QString wanted = name;
    if (wanted.startsWith(u'/'))
        wanted.remove(0, 1);
    for (const QString &n : FNames)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

QIODevice *TZipPackage::Stream(const QString &name, QString *error)
{
    // The previous stream is dropped and its entry closed first, so a pointer from an earlier
    // Stream call can no longer be used.
    FStream.reset();
    FZip->CloseCurrent();
    const QString stored = Find(name);
    if (stored.isEmpty() || !FZip->GoTo(FPlaces.value(stored))) {
        *error = QStringLiteral("у файлі бракує частини %1").arg(name);
        return nullptr;
    }
    TZipReader::TEntry entry;
    if (FZip->Current(&entry) && entry.Encrypted) {
        *error = QStringLiteral("книгу захищено паролем");
        return nullptr;
    }
    if (!FZip->OpenCurrent()) {
        *error = BrokenPackageReason();
        return nullptr;
    }
    // FBudget is passed by address so that every stream draws on the package's one total.
    FStream = std::make_unique<TStream>(FZip.get(), &FBudget);
    return FStream.get();
}

// A read error ends the loop just like the end of the part; StreamProblem then decides which it
// was.
bool TZipPackage::ReadAll(const QString &name, QByteArray *bytes, QString *error)
{
    QIODevice *dev = Stream(name, error);
    if (!dev)
        return false;
    bytes->clear();
    char buf[65536];
    for (;;) {
        const qint64 n = dev->read(buf, sizeof buf);
        if (n <= 0)
            break;
        bytes->append(buf, n);
    }
    const QString problem = StreamProblem();
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    return true;
}

QString TZipPackage::StreamProblem()
{
    // Overrun is checked before failure, and both before the checksum, since a stream stopped by
    // either is not at its end.
    if (!FStream)
        return QString();
    if (FStream->OverBudget())
        return TooLargeReason();
    if (FStream->Failed())
        return BrokenPackageReason();
    // A part read to its end is checked against its checksum on closing;
    // one left early is not, and that is no fault.
    const bool atEnd = FZip->AtEnd();
    if (!FZip->CloseCurrent() && atEnd)
        return BrokenPackageReason();
    return QString();
}

TWorkbookFormat DetectZipWorkbook(const QString &fileName, QString *error)
{
    // A budget of 1 MiB is enough to read the small mimetype part.
    TZipPackage zip(fileName, 1 << 20);
    if (!zip.Open(error))
        return TWorkbookFormat::Unknown;
    if (!zip.Find(QStringLiteral("xl/workbook.xml")).isEmpty()
        || !zip.Find(QStringLiteral("[Content_Types].xml")).isEmpty())
        return TWorkbookFormat::Xlsx;
    if (!zip.Find(QStringLiteral("content.xml")).isEmpty()) {
        QByteArray mime;
        QString ignored;
        // A missing or unreadable mimetype still counts as ODS; only one that is read and names
        // another type is refused. The check is a prefix test, so any type that begins with the
        // spreadsheet type passes.
        if (!zip.Find(QStringLiteral("mimetype")).isEmpty() && zip.ReadAll(QStringLiteral("mimetype"), &mime, &ignored)
            && !mime.trimmed().startsWith("application/vnd.oasis.opendocument.spreadsheet")) {
            *error = QStringLiteral("це документ OpenDocument, але не електронна таблиця");
            return TWorkbookFormat::Unknown;
        }
        return TWorkbookFormat::Ods;
    }
    *error = QStringLiteral("це zip-архів, а не книга Excel чи OpenDocument");
    return TWorkbookFormat::Unknown;
}

// Replaces each _xHHHH_ escape with the UTF-16 unit it names, so "_x000D_" becomes U+000D. A
// sequence whose four characters are not hex is copied as is, and text without "_x" is returned
// untouched.
QString DecodeOoxmlEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // i + 6 < n makes sure all seven characters of the escape are present.
        if (text[i] == u'_' && i + 6 < n && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Turns ISO date text, with an optional time after 'T' or a space, into whole days since
// 1899-12-30 plus the fraction of the day. 1900-01-01 gives 2, and 1900-01-01T12:00 gives 2.5. On
// any failure *serial is left unchanged.
bool SerialFromIsoText(QStringView text, double *serial)
{
    text = text.trimmed();
    if (text.size() < 10)
        return false;
    const QDate date = QDate::fromString(text.left(10).toString(), Qt::ISODate);
    if (!date.isValid())
        return false;
    double value = double(QDate(1899, 12, 30).daysTo(date));
    if (text.size() > 10) {
        if (text[10] != u'T' && text[10] != u' ')
            return false;
        QStringView rest = text.mid(11);
        // Drop a zone and fractions of a second.
        qsizetype end = 0;
        // "12:00:00.5+02:00" stops at the '.', leaving "12:00:00"; the zone is dropped, not
        // applied.
        while (end < rest.size() && (rest[end].isDigit() || rest[end] == u':'))
            ++end;
        const QTime time = QTime::fromString(rest.left(end).toString(), Qt::ISODate);
        if (!time.isValid())
            return false;
        value += time.msecsSinceStartOfDay() / 86400000.0;
    }
    *serial = value;
    return true;
}

} // namespace blanker
