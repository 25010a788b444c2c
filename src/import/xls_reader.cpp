// Excel 97-2003 workbooks (.xls, BIFF8): the "Workbook" stream of the
// compound file, its shared strings, number formats and the active sheet's
// cell records, formulas with their cached results included. Every length
// and offset the file gives is checked against the data actually there: a
// damaged or hostile file ends in a message, never in a read out of bounds.
// (FreeXL 1.0.6 was tried here first and reads past its buffers on damaged
// files.)

#include "import/sheet_formats.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <map>

namespace blanker {

namespace {

// Little-endian 32-bit read. A read that would pass the end gives all ones instead of touching
// memory beyond the array.
quint32 U32(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0xFFFFFFFFu;
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

// Same as U32 for 16 bits; a short read gives 0xFFFF.
quint16 U16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0xFFFF;
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Bytes outside the array read as 0.
quint8 U8(const QByteArray &b, qsizetype at)
{
    return at >= 0 && at < b.size() ? quint8(b[at]) : 0;
}

// The eight raw bytes are copied into the double as they are; a short read gives 0.
double F64(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 8 > b.size())
        return 0;
    double v = 0;
    std::memcpy(&v, b.constData() + at, sizeof v);
    return v;
}

// Characters of a BIFF string: one byte each (Latin-1) or two (UTF-16LE).
QString Chars(const QByteArray &b, qsizetype at, qsizetype count, bool wide)
{
    if (count <= 0 || at < 0)
        return QString();
    if (!wide) {
        // The count is cut to the bytes present, so a start at or past the end yields an empty
        // string.
        count = std::min(count, b.size() - at);
        return count > 0 ? QString::fromLatin1(b.constData() + at, count) : QString();
    }
    // Two bytes per character, so a trailing odd byte is left out.
    count = std::min(count, (b.size() - at) / 2);
    QString s(std::max<qsizetype>(count, 0), Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        s[i] = QChar(char16_t(U16(b, at + 2 * i)));
    return s;
}

// ---- Compound file -------------------------------------------------------

// Follows a chain of sectors through a table into `out`. A chain passes
// each sector of the data at most once, so it ends after at most as many
// steps as there are sectors; one that comes back to a sector it passed is
// damage and gives false.
bool Chain(const QByteArray &data, qsizetype base, int sectorSize, const std::vector<quint32> &table,
           quint32 start, qint64 size, QByteArray *out)
{
    out->clear();
    // Only whole sectors after base are counted, so every sector appended below lies inside data.
    const qsizetype sectors = std::max<qsizetype>((data.size() - base) / sectorSize, 0);
    std::vector<bool> passed(size_t(sectors), false);
    quint32 sector = start;
    // Values from 0xFFFFFFFA up are end-of-chain and other special markers. A next-sector index
    // outside the table also ends the chain.
    while (sector < 0xFFFFFFFAu && sector < table.size()) {
        if (qsizetype(sector) >= sectors)
            break; // past the data: the stream comes out short
        if (passed[sector])
            return false;
        passed[sector] = true;
        out->append(data.constData() + base + qsizetype(sector) * sectorSize, sectorSize);
        // Size -1 reads the whole chain. Otherwise reading stops once enough bytes are gathered,
        // and the excess of the last sector is cut off below.
        if (size >= 0 && out->size() >= size)
            break;
        sector = table[sector];
    }
    if (size >= 0 && out->size() > size)
        out->truncate(size);
    return true;
}

enum class TStreamResult { Found, NotCompound, NoWorkbook, Encrypted };

TStreamResult WorkbookStream(const QByteArray &f, QByteArray *stream)
{
    // A compound file starts with a 512-byte header, so anything shorter is not one.
    if (f.size() < 512)
        return TStreamResult::NotCompound;
    const int shift = U16(f, 0x1E);
    const int miniShift = U16(f, 0x20);
    // Sector sizes from 2^7 to 2^16 bytes are accepted, and the mini sector may be no larger.
    // Other values mean the header is not usable.
    if (shift < 7 || shift > 16 || miniShift < 2 || miniShift > shift)
        return TStreamResult::NotCompound;
    const int sectorSize = 1 << shift;
    // Sectors after the header, counting a last partial one.
    const qint64 sectors = (f.size() - 512 + sectorSize - 1) / sectorSize;
    std::vector<quint32> fatSectors;
    // The header itself holds the first 109 table-sector numbers; more come from the chain of
    // extra sectors below.
    for (int i = 0; i < 109; ++i) {
        const quint32 s = U32(f, 0x4C + i * 4);
        if (s < 0xFFFFFFFAu)
            fatSectors.push_back(s);
    }
    quint32 difat = U32(f, 0x44);
    // Each extra sector holds sectorSize/4 - 1 numbers, with the next extra sector in its last
    // four bytes. The guard limits the walk to the sector count, so a looping chain still ends.
    for (qint64 guard = 0; difat < 0xFFFFFFFAu && guard < sectors; ++guard) {
        const qsizetype at = 512 + qsizetype(difat) * sectorSize;
        for (int i = 0; i < sectorSize / 4 - 1; ++i) {
            const quint32 s = U32(f, at + i * 4);
            if (s < 0xFFFFFFFAu)
                fatSectors.push_back(s);
        }
        difat = U32(f, at + sectorSize - 4);
        // The walk stops as soon as there are more table sectors than the file could hold.
        if (qint64(fatSectors.size()) > sectors)
            break;
    }
    if (qint64(fatSectors.size()) > sectors)
        return TStreamResult::NotCompound; // more table sectors than the file has
    std::vector<quint32> fat;
    for (quint32 s : fatSectors) {
        // A table sector past the file's sectors means the header is broken.
        if (qint64(s) >= sectors)
            return TStreamResult::NotCompound;
        const qsizetype at = 512 + qsizetype(s) * sectorSize;
        // Each table sector gives sectorSize/4 next-sector entries: 512-byte sectors give 128
        // each.
        for (int i = 0; i < sectorSize / 4; ++i)
            fat.push_back(U32(f, at + i * 4));
    }
    QByteArray dir;
    // The directory is the chain starting at the sector named at header offset 0x30, read whole.
    if (!Chain(f, 512, sectorSize, fat, U32(f, 0x30), -1, &dir))
        return TStreamResult::NotCompound;
    quint32 rootStart = 0xFFFFFFFEu;
    qint64 rootSize = 0;
    bool encrypted = false;
    // Directory entries are 128 bytes each, and a partial entry at the end is ignored.
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
        const int nameBytes = U16(dir, e + 0x40);
        const int type = U8(dir, e + 0x42);
        // The stored name length counts bytes including the terminating character, so nameBytes/2
        // - 1 characters are read. Lengths outside 2 to 64 are skipped.
        if (nameBytes < 2 || nameBytes > 64)
            continue;
        const QString name = Chars(dir, e, nameBytes / 2 - 1, true);
        const quint32 start = U32(dir, e + 0x74);
        const qint64 size = U32(dir, e + 0x78);
        // Type 5 is the root entry, whose chain is the mini stream; type 2 is a stream.
        if (type == 5) {
            rootStart = start;
            rootSize = size;
        } else if (type == 2 && name == QLatin1String("EncryptionInfo")) {
            encrypted = true;
        } else if (type == 2 && name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0) {
            // Streams at least the size stored at header offset 0x38 use normal sectors; smaller
            // ones live in the mini stream.
            if (size >= qint64(U32(f, 0x38))) {
                if (!Chain(f, 512, sectorSize, fat, start, size, stream))
                    return TStreamResult::NotCompound;
            } else {
                // A small stream lives in the mini stream.
                QByteArray mini;
                QByteArray miniFatBytes;
                // The mini stream is the root entry's chain, and its own table is the chain
                // starting at the sector named at header offset 0x3C.
                if (!Chain(f, 512, sectorSize, fat, rootStart, rootSize, &mini)
                    || !Chain(f, 512, sectorSize, fat, U32(f, 0x3C), -1, &miniFatBytes))
                    return TStreamResult::NotCompound;
                std::vector<quint32> miniFat;
                for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                    miniFat.push_back(U32(miniFatBytes, i));
                if (!Chain(mini, 0, 1 << miniShift, miniFat, start, size, stream))
                    return TStreamResult::NotCompound;
            }
            // Only a stream of exactly the directory's stated size is accepted; a short chain is
            // treated as damage.
            return stream->size() == size ? TStreamResult::Found : TStreamResult::NotCompound;
        }
    }
    // When no workbook stream is found, a file that has an encryption entry is reported as
    // password-protected.
    return encrypted ? TStreamResult::Encrypted : TStreamResult::NoWorkbook;
}

// ---- BIFF8 records -------------------------------------------------------

struct TRecord {
    quint16 type;
    QByteArray data;
};

// The record at *at, moving past it; false at the end of the stream.
bool NextRecord(const QByteArray &w, qsizetype *at, TRecord *r)
{
    // Each record is a 16-bit type and a 16-bit length, followed by that many bytes.
    if (*at + 4 > w.size())
        return false;
    r->type = U16(w, *at);
    const quint16 len = U16(w, *at + 2);
    // mid gives fewer bytes when the stream ends early, so a record's data may be shorter than its
    // stated length, while at still moves by the full length.
    r->data = w.mid(*at + 4, len);
    *at += 4 + len;
    return true;
}

// Reads strings that may run on from a record into its CONTINUE records,
// where the characters go on after a fresh option byte.
class TSegmentReader {
public:
    explicit TSegmentReader(QList<QByteArray> segments)
        : FSegs(std::move(segments))
    {
    }
    bool AtEnd()
    {
        // Empty and used-up segments are passed over, so AtEnd is true only when no byte is left
        // in any segment.
        while (FSeg < FSegs.size() && FOff >= FSegs[FSeg].size()) {
            ++FSeg;
            FOff = 0;
        }
        return FSeg >= FSegs.size();
    }
    quint8 Byte()
    {
        // Past the end, every read gives zero.
        if (AtEnd())
            return 0;
        return quint8(FSegs[FSeg][FOff++]);
    }
    quint16 Word() { return quint16(Byte() | Byte() << 8); }
    quint32 DWord() { return quint32(Word()) | quint32(Word()) << 16; }
    void Skip(qint64 n)
    {
        while (n > 0 && !AtEnd()) {
            // Skipping crosses segment boundaries, and when the data runs out the rest of n is
            // dropped.
            const qint64 step = std::min<qint64>(n, FSegs[FSeg].size() - FOff);
            FOff += step;
            n -= step;
        }
    }
    // One XLUnicodeRichExtendedString.
    QString String()
    {
        // The header is the character count, then an option byte. Its bit 0 means two-byte
        // characters, bit 3 adds a 16-bit run count and bit 2 adds a 32-bit extension size.
        const quint16 count = Word();
        const quint8 flags = Byte();
        bool wide = flags & 1;
        const quint16 runs = (flags & 8) ? Word() : 0;
        const quint32 ext = (flags & 4) ? DWord() : 0;
        // The count is what the file claims: space is reserved for no more
        // characters than the record still holds.
        QString s;
        s.reserve(std::min<qsizetype>(count, Left()));
        // Reading ends at the claimed count or when the segments run out.
        while (s.size() < count && FSeg < FSegs.size()) {
            if (FOff >= FSegs[FSeg].size()) {
                // The characters go on in the next segment, after its own option byte.
                ++FSeg;
                FOff = 0;
                if (FSeg >= FSegs.size() || FSegs[FSeg].isEmpty())
                    break;
                // Each continuing segment starts with its own option byte, so a string can switch
                // between one- and two-byte characters midway.
                wide = quint8(FSegs[FSeg][FOff++]) & 1;
                continue;
            }
            const qsizetype left = FSegs[FSeg].size() - FOff;
            const qsizetype take = std::min<qsizetype>(count - s.size(), wide ? left / 2 : left);
            // With one byte left in a wide string, no whole character fits. The byte is skipped
            // and the next segment is taken.
            if (take <= 0) {
                FOff = FSegs[FSeg].size(); // a lone byte of a two-byte character
                continue;
            }
            s += Chars(FSegs[FSeg], FOff, take, wide);
            FOff += wide ? 2 * take : take;
        }
        // Formatting runs take 4 bytes each and the extension takes its stated size. Skipping them
        // puts the next string at its start.
        Skip(qint64(runs) * 4 + ext);
        return s;
    }

private:
    // Bytes left in the current segment.
    qsizetype Left() const { return FSeg < FSegs.size() ? std::max<qsizetype>(FSegs[FSeg].size() - FOff, 0) : 0; }
    QList<QByteArray> FSegs;
    qsizetype FSeg = 0;
    qsizetype FOff = 0;
};

// An RK number: a compressed double or integer, maybe times 100.
double RkValue(quint32 rk)
{
    double v = 0;
    // With bit 1 set, the upper 30 bits are a signed integer; with it clear, they are the top bits
    // of a double whose low bits are zero. Bit 0 divides by 100. Example: (450 << 2) | 3 = 1803
    // gives 450, then 4.5.
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

class TXlsReader {
public:
    TXlsReader(TSheet::TBuilder &builder, const TSheetLimits &limits)
        : FBuilder(builder)
        , FLimits(limits)
    {
    }

    // The workbook stream is found first. Then the global records give the strings, the formats
    // and the sheet to read, and then that sheet's records fill the builder.
    bool Read(const QByteArray &file, QString *error)
    {
        QByteArray w;
        switch (WorkbookStream(file, &w)) {
        case TStreamResult::Found:
            break;
        case TStreamResult::Encrypted:
            *error = QStringLiteral("книгу захищено паролем");
            return false;
        case TStreamResult::NoWorkbook:
            *error = QStringLiteral("у файлі немає книги Excel (можливо, це документ Word чи книга Excel 5.0/95)");
            return false;
        case TStreamResult::NotCompound:
            *error = BrokenPackageReason();
            return false;
        }
        if (!ReadGlobals(w, error))
            return false;
        return ReadSheetRecords(w, error);
    }

private:
    bool ReadGlobals(const QByteArray &w, QString *error)
    {
        qsizetype at = 0;
        TRecord r;
        // The globals must open with a record of type 0x0809 whose first field is 0x0600; any
        // other value is refused as an older Excel book.
        if (!NextRecord(w, &at, &r) || r.type != 0x0809) {
            *error = BrokenPackageReason();
            return false;
        }
        if (U16(r.data, 0) != 0x0600) {
            *error = QStringLiteral("книги Excel 5.0/95 і старіші не читаються; збережіть її у форматі .xlsx");
            return false;
        }
        QHash<int, QString> formats;
        QList<QByteArray> sst;
        int activeTab = 0;
        bool inSst = false;
        while (NextRecord(w, &at, &r)) {
            // CONTINUE records right after SST belong to it and are kept as segments; any other
            // record ends that run.
            if (r.type == 0x003C && inSst) { // CONTINUE of the shared strings
                sst.append(r.data);
                continue;
            }
            inSst = false;
            switch (r.type) {
            case 0x000A: // EOF of the globals
                // Moving at to the end stops the loop after this record.
                at = w.size();
                break;
            case 0x002F: // FILEPASS
                *error = QStringLiteral("книгу захищено паролем");
                return false;
            case 0x0022: // DATEMODE
                FDate1904 = U16(r.data, 0) == 1;
                break;
            case 0x041E: { // FORMAT
                TSegmentReader s({r.data});
                const int id = s.Word();
                formats.insert(id, s.String());
                break;
            }
            case 0x00E0: // XF
                // Cells refer to XF records by position, so each XF's format id is kept in file
                // order.
                FXfFormats.push_back(U16(r.data, 2));
                break;
            case 0x00FC: // SST
                // A later SST replaces an earlier one.
                sst = {r.data};
                inSst = true;
                break;
            case 0x003D: // WINDOW1
                activeTab = U16(r.data, 10);
                break;
            case 0x0085: // BOUNDSHEET
                if (r.data.size() >= 8)
                    FSheets.append({U32(r.data, 0), U8(r.data, 5)});
                break;
            default:
                break;
            }
        }
        for (int id : FXfFormats) {
            const auto it = formats.constFind(id);
            // A format defined in the file is judged by its code, and one not defined there is
            // judged by its built-in id.
            FXfDate.push_back(it != formats.constEnd() ? IsDateFormatCode(*it) : IsBuiltInDateFormat(id));
        }
        if (!sst.isEmpty()) {
            TSegmentReader s(sst);
            // After the total count comes the count of unique strings, which bounds how many are
            // read. Reading also stops when the data runs out.
            s.Skip(4); // total count
            const quint32 unique = s.DWord();
            for (quint32 i = 0; i < unique && !s.AtEnd(); ++i)
                FStrings.append(s.String());
        }
        // The sheet active when the book was saved, if it is a worksheet;
        // else the first worksheet.
        FSheet = -1;
        if (activeTab >= 0 && activeTab < FSheets.size() && FSheets[activeTab].type == 0)
            FSheet = activeTab;
        for (int i = 0; i < FSheets.size() && FSheet < 0; ++i)
            if (FSheets[i].type == 0)
                FSheet = i;
        if (FSheet < 0) {
            *error = QStringLiteral("у книзі немає жодного аркуша");
            return false;
        }
        return true;
    }

    TCell NumberCell(double v, int xf) const
    {
        TCell cell;
        // Infinite or NaN values become error cells.
        if (!std::isfinite(v)) {
            cell.kind = TCell::Error;
            return cell;
        }
        // A cell is a date only when its XF index is known and that XF's format is a date. Dates
        // are converted to serials using the book's 1900 or 1904 base.
        const bool date = xf >= 0 && size_t(xf) < FXfDate.size() && FXfDate[size_t(xf)];
        cell.kind = date ? TCell::Date : TCell::Number;
        cell.number = date ? ExcelDateSerial(v, FDate1904) : v;
        return cell;
    }

    void Put(unsigned row, unsigned col, TCell cell)
    {
        if (cell.kind == TCell::Empty)
            return;
        // Row and column are 0-based here, so a row equal to MaxRows is already past the limit.
        if (row >= unsigned(FLimits.MaxRows)) {
            FRowsCapped = true;
            return;
        }
        if (col >= unsigned(FLimits.MaxColumns)) {
            FColumnsCapped = true;
            return;
        }
        // Cells past MaxCells are still counted though not stored, so ReadSheetRecords can refuse
        // the sheet afterwards.
        if (++FCount > FLimits.MaxCells)
            return;
        // Cells are grouped by row in a sorted map, so rows reach the builder in ascending order
        // whatever the file's order.
        FCells[row].emplace_back(int(col) + 1, std::move(cell));
    }

    bool ReadSheetRecords(const QByteArray &w, QString *error)
    {
        // The sheet's records start at the offset its BOUNDSHEET gave, and they must begin with
        // the same 0x0809 record as the globals.
        qsizetype at = FSheets[FSheet].offset;
        TRecord r;
        if (!NextRecord(w, &at, &r) || r.type != 0x0809) {
            *error = BrokenPackageReason();
            return false;
        }
        bool pendingString = false;
        unsigned pendingRow = 0;
        unsigned pendingCol = 0;
        while (NextRecord(w, &at, &r)) {
            const QByteArray &d = r.data;
            if (r.type == 0x000A)
                break;
            // Cell records start with row, column and XF, and shorter records are skipped. STRING
            // is the exception, since it has no such header.
            if (d.size() < 6 && r.type != 0x0207)
                continue;
            const unsigned row = U16(d, 0);
            const unsigned col = U16(d, 2);
            const int xf = U16(d, 4);
            switch (r.type) {
            case 0x00FD: { // LABELSST
                const quint32 index = U32(d, 6);
                TCell cell;
                cell.kind = TCell::Text;
                cell.text = index < quint32(FStrings.size()) ? FStrings[qsizetype(index)] : QString();
                Put(row, col, std::move(cell));
                break;
            }
            case 0x0204: { // LABEL
                TSegmentReader s({d.mid(6)});
                TCell cell;
                cell.kind = TCell::Text;
                cell.text = s.String();
                Put(row, col, std::move(cell));
                break;
            }
            case 0x0203: // NUMBER
                Put(row, col, NumberCell(F64(d, 6), xf));
                break;
            case 0x027E: // RK
                Put(row, col, NumberCell(RkValue(U32(d, 6)), xf));
                break;
            case 0x00BD: { // MULRK: xf and value for each column from col on
                // MULRK holds the row and first column, then 6-byte XF and RK pairs, and ends with
                // a 2-byte last column, so the loop stops 2 bytes early. For example, 18 bytes
                // give pairs at 4 and 10, for columns col and col + 1.
                for (qsizetype p = 4, c = col; p + 6 <= d.size() - 2; p += 6, ++c)
                    Put(row, unsigned(c), NumberCell(RkValue(U32(d, p + 2)), U16(d, p)));
                break;
            }
            case 0x0205: { // BOOLERR
                TCell cell;
                // A set byte 7 marks an error value; otherwise byte 6 is the boolean.
                if (U8(d, 7)) {
                    cell.kind = TCell::Error;
                } else {
                    cell.kind = TCell::Boolean;
                    cell.number = U8(d, 6) ? 1 : 0;
                }
                Put(row, col, std::move(cell));
                break;
            }
            case 0x0006: { // FORMULA with its cached result
                if (d.size() < 14)
                    break;
                // 0xFFFF in the last two bytes of the result means it is not a number; byte 6 then
                // tells its kind.
                if (U16(d, 12) == 0xFFFF) {
                    TCell cell;
                    switch (U8(d, 6)) {
                    case 0: // text, in the STRING record that follows
                        // The cell stays Empty here, so the Put below stores nothing; the
                        // following STRING record fills it.
                        pendingString = true;
                        pendingRow = row;
                        pendingCol = col;
                        break;
                    case 1:
                        cell.kind = TCell::Boolean;
                        cell.number = U8(d, 8) ? 1 : 0;
                        break;
                    case 2:
                        cell.kind = TCell::Error;
                        break;
                    default:
                        break; // an empty text
                    }
                    Put(row, col, std::move(cell));
                } else {
                    Put(row, col, NumberCell(F64(d, 6), xf));
                }
                break;
            }
            case 0x0207: // STRING: the text result of the formula before it
                // A STRING with no formula waiting is ignored, and the flag is cleared after one
                // use.
                if (pendingString) {
                    TSegmentReader s({d});
                    TCell cell;
                    cell.kind = TCell::Text;
                    cell.text = s.String();
                    Put(pendingRow, pendingCol, std::move(cell));
                    pendingString = false;
                }
                break;
            default:
                break;
            }
        }
        // A sheet over the cell limit is refused outright, before anything reaches the builder.
        if (FCount > FLimits.MaxCells) {
            *error = TooLargeReason();
            return false;
        }
        // Hand the rows to the sheet in order.
        for (auto &[row, cells] : FCells) {
            // File rows count from 0 and the builder's from 1. A false from BeginRow or EndRow
            // means the rest is not needed.
            if (!FBuilder.BeginRow(int(row) + 1))
                break;
            // The sort is stable, so when two records give the same column their file order stays
            // and the later one overwrites the earlier in SetCell.
            std::stable_sort(cells.begin(), cells.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            for (auto &[col, cell] : cells)
                FBuilder.SetCell(col, std::move(cell));
            if (!FBuilder.EndRow())
                break;
        }
        // Limits hit while collecting are passed on, because this reader drops those cells itself
        // before the builder sees them.
        if (FRowsCapped)
            FBuilder.MarkRowsCapped();
        if (FColumnsCapped)
            FBuilder.MarkColumnsCapped();
        return true;
    }

    struct TBoundSheet {
        quint32 offset;
        quint8 type; // 0 worksheet, 2 chart, 6 macro
    };
    TSheet::TBuilder &FBuilder;
    TSheetLimits FLimits;
    bool FDate1904 = false;
    std::vector<int> FXfFormats;
    std::vector<bool> FXfDate;
    QStringList FStrings;
    QList<TBoundSheet> FSheets;
    int FSheet = -1;
    // Cells by 0-based row, each row a list of 1-based column and cell pairs in file order.
    std::map<unsigned, std::vector<std::pair<int, TCell>>> FCells;
    // Counts every cell offered within the row and column limits, including those past MaxCells.
    qint64 FCount = 0;
    bool FRowsCapped = false;
    bool FColumnsCapped = false;
};

} // namespace

bool ReadXlsSheet(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits, QString *error)
{
    // The file is read whole into memory, so its size is checked against the byte limit first.
    if (QFileInfo(fileName).size() > limits.MaxUncompressedBytes) {
        *error = TooLargeReason();
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("файл неможливо прочитати");
        return false;
    }
    TXlsReader reader(builder, limits);
    return reader.Read(file.readAll(), error);
}

} // namespace blanker
