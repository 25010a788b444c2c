// Excel 97-2003 workbooks (.xls, BIFF8) through FreeXL.

#include "import/sheet_formats.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <QHash>

#include <cmath>
#include <cstring>

namespace blanker {

namespace {

class TFreeXlHandle {
public:
    ~TFreeXlHandle()
    {
        if (FHandle)
            freexl_close(FHandle);
    }
    const void *FHandle = nullptr;
};

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS" as days since 30 December 1899.
bool SerialFromFreeXlText(const QString &text, int type, double *serial)
{
    if (type == FREEXL_CELL_TIME) {
        const QStringList p = text.split(u':');
        if (p.size() != 3)
            return false;
        *serial = (p[0].toInt() * 3600 + p[1].toInt() * 60 + p[2].toDouble()) / 86400.0;
        return true;
    }
    return SerialFromIsoText(text, serial);
}


// What FreeXL leaves out of a BIFF8 workbook and the import needs: the
// cached results of formula cells (FreeXL reads them as empty, which would
// drop a mark computed by a formula) and the sheet that was active when the
// book was saved. Both come from a scan of the "Workbook" stream of the
// compound file.
class TBiffScan {
public:
    QString ActiveSheetName;
    QHash<quint64, TCell> Formulas; // (row << 16 | col), 0-based

    static quint64 Key(unsigned row, unsigned col) { return (quint64(row) << 16) | col; }

    // Reads what it can; a file it cannot follow leaves both empty.
    void Scan(const QByteArray &file)
    {
        QByteArray stream;
        if (!WorkbookStream(file, &stream))
            return;
        ScanRecords(stream);
    }

private:
    static quint32 U32(const QByteArray &b, qsizetype at)
    {
        if (at < 0 || at + 4 > b.size())
            return 0xFFFFFFFFu;
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
            | quint32(quint8(b[at + 3])) << 24;
    }
    static quint16 U16(const QByteArray &b, qsizetype at)
    {
        if (at < 0 || at + 2 > b.size())
            return 0xFFFF;
        return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
    }

    // Follows a chain of sectors through a table, guarding against loops.
    static QByteArray Chain(const QByteArray &data, qsizetype base, int sectorSize, const std::vector<quint32> &table,
                            quint32 start, qint64 size)
    {
        QByteArray out;
        quint32 sector = start;
        size_t steps = 0;
        while (sector < 0xFFFFFFFAu && sector < table.size() && steps++ <= table.size()) {
            const qsizetype at = base + qsizetype(sector) * sectorSize;
            if (at < 0 || at + sectorSize > data.size())
                break;
            out.append(data.constData() + at, sectorSize);
            if (size >= 0 && out.size() >= size)
                break;
            sector = table[sector];
        }
        if (size >= 0)
            out.truncate(size);
        return out;
    }

    static bool WorkbookStream(const QByteArray &f, QByteArray *stream)
    {
        if (f.size() < 512)
            return false;
        const int shift = U16(f, 0x1E);
        const int miniShift = U16(f, 0x20);
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift > shift)
            return false;
        const int sectorSize = 1 << shift;
        const qint64 sectors = (f.size() - 512 + sectorSize - 1) / sectorSize;
        // The sector table, from the header's list and the extra list sectors.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = U32(f, 0x4C + i * 4);
            if (s < 0xFFFFFFFAu)
                fatSectors.push_back(s);
        }
        quint32 difat = U32(f, 0x44);
        for (qint64 guard = 0; difat < 0xFFFFFFFAu && guard < sectors; ++guard) {
            const qsizetype at = 512 + qsizetype(difat) * sectorSize;
            for (int i = 0; i < sectorSize / 4 - 1; ++i) {
                const quint32 s = U32(f, at + i * 4);
                if (s < 0xFFFFFFFAu)
                    fatSectors.push_back(s);
            }
            difat = U32(f, at + sectorSize - 4);
        }
        if (qint64(fatSectors.size()) > sectors)
            return false; // more table sectors than the file has
        std::vector<quint32> fat;
        for (quint32 s : fatSectors) {
            if (qint64(s) >= sectors)
                return false;
            const qsizetype at = 512 + qsizetype(s) * sectorSize;
            for (int i = 0; i < sectorSize / 4; ++i)
                fat.push_back(U32(f, at + i * 4));
        }
        const QByteArray dir = Chain(f, 512, sectorSize, fat, U32(f, 0x30), -1);
        quint32 rootStart = 0xFFFFFFFEu;
        qint64 rootSize = 0;
        for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
            const int nameBytes = U16(dir, e + 0x40);
            const int type = quint8(dir[e + 0x42]);
            if (nameBytes < 2 || nameBytes > 64)
                continue;
            const QString name = BiffString(dir, e, nameBytes / 2 - 1, true);
            const quint32 start = U32(dir, e + 0x74);
            const qint64 size = U32(dir, e + 0x78);
            if (type == 5) {
                rootStart = start;
                rootSize = size;
            } else if (type == 2 && name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0) {
                if (size >= qint64(U32(f, 0x38))) {
                    *stream = Chain(f, 512, sectorSize, fat, start, size);
                } else {
                    // A small stream lives in the mini stream.
                    const QByteArray mini = Chain(f, 512, sectorSize, fat, rootStart, rootSize);
                    const QByteArray miniFatBytes = Chain(f, 512, sectorSize, fat, U32(f, 0x3C), -1);
                    std::vector<quint32> miniFat;
                    for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                        miniFat.push_back(U32(miniFatBytes, i));
                    *stream = Chain(mini, 0, 1 << miniShift, miniFat, start, size);
                }
                return stream->size() == size;
            }
        }
        return false;
    }

    static QString BiffString(const QByteArray &b, qsizetype at, int count, bool wide)
    {
        if (wide) {
            if (at + 2 * count > b.size())
                return QString();
            QString s(count, Qt::Uninitialized);
            for (int i = 0; i < count; ++i)
                s[i] = QChar(char16_t(U16(b, at + 2 * i)));
            return s;
        }
        if (at + count > b.size())
            return QString();
        return QString::fromLatin1(b.constData() + at, count);
    }

    void ScanRecords(const QByteArray &w)
    {
        struct TSheetEntry {
            quint32 Offset;
            QString Name;
        };
        QList<TSheetEntry> sheets;
        int activeTab = 0;
        qsizetype at = 0;
        // The globals: up to their end-of-file record.
        while (at + 4 <= w.size()) {
            const quint16 type = U16(w, at);
            const quint16 len = U16(w, at + 2);
            const QByteArray data = w.mid(at + 4, len);
            at += 4 + len;
            if (type == 0x000A)
                break;
            if (type == 0x003D && data.size() >= 12)
                activeTab = U16(data, 10);
            if (type == 0x0085 && data.size() >= 8) {
                const int count = quint8(data[6]);
                sheets.append({U32(data, 0), BiffString(data, 8, count, quint8(data[7]) & 1)});
            }
        }
        if (activeTab < 0 || activeTab >= sheets.size())
            return;
        ActiveSheetName = sheets[activeTab].Name;
        // The formulas of the active sheet.
        at = sheets[activeTab].Offset;
        unsigned pendingRow = 0;
        unsigned pendingCol = 0;
        bool pending = false;
        while (at + 4 <= w.size()) {
            const quint16 type = U16(w, at);
            const quint16 len = U16(w, at + 2);
            const QByteArray data = w.mid(at + 4, len);
            at += 4 + len;
            if (type == 0x000A)
                break;
            if (type == 0x0006 && data.size() >= 14) {
                const unsigned row = U16(data, 0);
                const unsigned col = U16(data, 2);
                TCell cell;
                pending = false;
                if (U16(data, 12) == 0xFFFF) {
                    switch (quint8(data[6])) {
                    case 0: // text in the STRING record that follows
                        pending = true;
                        pendingRow = row;
                        pendingCol = col;
                        continue;
                    case 1:
                        cell.kind = TCell::Boolean;
                        cell.number = quint8(data[8]) ? 1 : 0;
                        break;
                    case 2:
                        cell.kind = TCell::Error;
                        break;
                    default:
                        break; // an empty text
                    }
                } else {
                    double v = 0;
                    std::memcpy(&v, data.constData() + 6, sizeof v);
                    cell.kind = std::isfinite(v) ? TCell::Number : TCell::Error;
                    cell.number = cell.kind == TCell::Number ? v : 0;
                }
                Formulas.insert(Key(row, col), cell);
            } else if (type == 0x0207 && pending && data.size() >= 3) {
                TCell cell;
                cell.kind = TCell::Text;
                cell.text = BiffString(data, 3, U16(data, 0), quint8(data[2]) & 1);
                Formulas.insert(Key(pendingRow, pendingCol), cell);
                pending = false;
            }
        }
    }
};

} // namespace

bool ReadXlsSheet(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits, QString *error)
{
    // FreeXL holds the whole file in memory.
    if (QFileInfo(fileName).size() > limits.MaxUncompressedBytes) {
        *error = TooLargeReason();
        return false;
    }
    TFreeXlHandle xls;
    const QByteArray path = QFile::encodeName(fileName);
    const int rc = freexl_open(path.constData(), &xls.FHandle);
    if (rc != FREEXL_OK) {
        if (rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND || rc == FREEXL_BIFF_INVALID_BOF || rc == FREEXL_CFBF_INVALID_SIGNATURE)
            *error = QStringLiteral("це не книга Excel 97-2003 або файл пошкоджено");
        else
            *error = BrokenPackageReason();
        return false;
    }
    unsigned info = 0;
    if (freexl_get_info(xls.FHandle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        *error = QStringLiteral("книгу захищено паролем");
        return false;
    }
    unsigned sheets = 0;
    if (freexl_get_info(xls.FHandle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        *error = QStringLiteral("у книзі немає жодного аркуша");
        return false;
    }
    TBiffScan scan;
    {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            scan.Scan(file.readAll());
    }
    // The sheet active when the book was saved, found by its name; else the first.
    unsigned sheet = 0;
    for (unsigned i = 0; i < sheets && !scan.ActiveSheetName.isEmpty(); ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.FHandle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
            && QString::fromUtf8(name) == scan.ActiveSheetName) {
            sheet = i;
            break;
        }
    }
    if (freexl_select_active_worksheet(xls.FHandle, static_cast<unsigned short>(sheet)) != FREEXL_OK) {
        *error = BrokenPackageReason();
        return false;
    }
    unsigned rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(xls.FHandle, &rows, &cols) != FREEXL_OK) {
        *error = BrokenPackageReason();
        return false;
    }
    for (unsigned r = 0; r < rows; ++r) {
        if (!builder.BeginRow(int(r) + 1))
            break;
        for (unsigned short c = 0; c < cols && c <= unsigned(limits.MaxColumns); ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.FHandle, r, c, &value) != FREEXL_OK)
                continue;
            TCell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = TCell::Number;
                cell.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = std::isfinite(value.value.double_value) ? TCell::Number : TCell::Error;
                cell.number = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.kind = TCell::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                double serial = 0;
                cell.kind = SerialFromFreeXlText(QString::fromUtf8(value.value.text_value), value.type, &serial)
                                ? TCell::Date
                                : TCell::Error;
                cell.number = serial;
                break;
            }
            default: {
                const auto formula = scan.Formulas.constFind(TBiffScan::Key(r, c));
                if (formula != scan.Formulas.constEnd())
                    cell = *formula;
                break;
            }
            }
            builder.SetCell(int(c) + 1, std::move(cell));
        }
        if (!builder.EndRow())
            break;
    }
    return true;
}

} // namespace blanker
