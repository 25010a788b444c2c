/*
 * Holds the active sheet of a workbook as rows of cells and turns each cell into the text or date
 * value the import uses. Format readers fill it through TSheet::TBuilder: BeginRow, then SetCell
 * for each cell, then EndRow, and Finish once at the end. The builder applies the row, column and
 * cell limits and decides when the rest of the sheet can be skipped. ReadSheet picks the reader
 * from the file's first bytes, and it turns a reader's success into failure when the cell limit
 * was passed. NumberText, DateText and ColumnName format values for display and messages.
 */
#include "import/sheet_reader.h"

#include "import/sheet_formats.h"
#include "text/locale_format.h"
#include "text/text_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace blanker {

namespace {
// One shared empty cell is returned by reference for every position outside the stored rows, so
// Cell always has a valid cell to hand back.
const TCell &emptyCell()
{
    static const TCell cell;
    return cell;
}
} // namespace

const TCell &TSheet::Cell(int col, int row) const
{
    // Rows and columns count from 1, and rows are ragged: a row holds cells only up to its last
    // set one, so both the row and the column are checked before indexing.
    if (row < 1 || col < 1 || size_t(row) > FRows.size())
        return emptyCell();
    const auto &r = FRows[size_t(row) - 1];
    if (size_t(col) > r.size())
        return emptyCell();
    return r[size_t(col) - 1];
}

QString TSheet::ReadCell(int col, int row) const
{
    const TCell &c = Cell(col, row);
    switch (c.kind) {
    case TCell::Empty:
        return QString();
    case TCell::Text:
        return c.text;
    case TCell::Number:
        return NumberText(c.number);
    case TCell::Date:
        return DateText(c.number);
    case TCell::Boolean:
        return c.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case TCell::Error:
    case TCell::SharedString:
        break;
    }
    // Error cells read as "0". A shared-string cell that was never resolved into text also lands
    // here.
    return QStringLiteral("0");
}

bool TSheet::ReadDate(int col, int row, double *value) const
{
    const TCell &c = Cell(col, row);
    switch (c.kind) {
    case TCell::Empty:
        *value = 0;
        return true;
    case TCell::Number:
    case TCell::Date:
        *value = c.number;
        return true;
    case TCell::Text:
        // An empty text (a formula giving "") is an empty cell.
        *value = 0;
        // Any text that is not empty is not a date: the value is set to 0 and the result is false.
        return c.text.isEmpty();
    // Boolean, Error and unresolved shared-string cells are refused.
    default:
        *value = 0;
        return false;
    }
}

// ---------------------------------------------------------------------------

TSheet::TBuilder::TBuilder(TSheet &sheet, const TSheetLimits &limits, const TSheetScope &scope)
    : FSheet(sheet)
    , FScope(scope)
{
    // The sheet keeps the limits so that Limits() reports the ones the reading used.
    FSheet.FLimits = limits;
}

bool TSheet::TBuilder::KeyCellEmpty(int row) const
{
    const TCell &c = FSheet.Cell(FScope.KeyColumn, row);
    // A text cell with no characters counts as empty, as does a formula that yields "".
    return c.kind == TCell::Empty || (c.kind == TCell::Text && c.text.isEmpty());
}

bool TSheet::TBuilder::BeginRow(int row)
{
    if (FDone)
        return false;
    // Once a row number comes at or below an earlier one, FOrdered stays false for the rest of the
    // read. That turns off every early stop that relies on row order.
    if (row <= FLastRow)
        FOrdered = false; // rows out of order: keep reading to the end
    // In a sheet stored in order, a skipped row after the header rows is an
    // empty row, where the list of rows ends.
    if (FOrdered && row > std::max(FLastRow + 1, FScope.HeaderRows + 1)) {
        // Example with 4 header rows: after row 5, row 7 gives 7 > max(6, 5) and ends the read.
        // Row 3 as the first row gives 3 > max(1, 5), which is false, so gaps inside the header
        // rows are allowed.
        FDone = true;
        return false;
    }
    // A row past MaxRows is marked capped. In an ordered file no later row can fall within the
    // limit, so reading ends. Otherwise FRow becomes 0, so SetCell drops this row's cells while
    // reading goes on.
    if (row > FSheet.FLimits.MaxRows) {
        FSheet.FRowsCapped = true;
        FDone = FOrdered;
        FRow = 0;
        return !FDone;
    }
    FRow = row;
    FLastRow = std::max(FLastRow, row);
    return true;
}

void TSheet::TBuilder::SetCell(int col, TCell cell)
{
    // Cells are stored only between BeginRow and EndRow. FRow 0 marks a row being skipped, and
    // empty cells are never stored.
    if (FDone || FRow < 1 || col < 1 || cell.kind == TCell::Empty)
        return;
    if (col > FSheet.FLimits.MaxColumns) {
        FSheet.FColumnsCapped = true;
        return;
    }
    auto &rows = FSheet.FRows;
    // Rows are added up to the current one, so rows the file skips become empty vectors.
    if (rows.size() < size_t(FRow))
        rows.resize(size_t(FRow));
    auto &r = rows[size_t(FRow) - 1];
    if (r.size() < size_t(col)) {
        // A row holds every cell up to its last one: the limit counts the
        // cells held, empty ones included, not only those the file sets.
        FCells += qint64(col) - qint64(r.size());
        // Example: the first cell of a new row at column 10 adds 10 to FCells. Passing MaxCells
        // stops all reading and sets FCellsCapped, which ReadSheet turns into a failure.
        if (FCells > FSheet.FLimits.MaxCells) {
            FCellsCapped = true;
            FDone = true;
            return;
        }
        r.resize(size_t(col));
    }
    // Text is mended before it is stored, so lone surrogates never reach a kept text cell.
    MendText(cell);
    r[size_t(col) - 1] = std::move(cell);
    // FLastColumn grows only from stored cells, so cells dropped past the column limit never widen
    // it.
    FSheet.FLastColumn = std::max(FSheet.FLastColumn, col);
}

void TSheet::TBuilder::MendText(TCell &cell)
{
    if (cell.kind != TCell::Text)
        return;
    int lone = 0;
    // Only a positive count marks the cell; a mark already set while decoding is left in place.
    cell.text = WithoutLoneSurrogates(cell.text, &lone);
    if (lone > 0)
        cell.replaced = true;
}

bool TSheet::FindOverlongText(int *col, int *row) const
{
    // Scans row by row, left to right, and reports the first hit with a 1-based column and row.
    // When nothing is found, col and row are left untouched.
    for (size_t r = 0; r < FRows.size(); ++r)
        for (size_t c = 0; c < FRows[r].size(); ++c)
            if (FRows[r][c].text.size() > kMaxCellChars) {
                *col = int(c) + 1;
                *row = int(r) + 1;
                return true;
            }
    return false;
}

QStringList TSheet::ReplacedCells(int max) const
{
    QStringList cells;
    for (size_t r = 0; r < FRows.size(); ++r)
        for (size_t c = 0; c < FRows[r].size(); ++c)
            if (FRows[r][c].replaced) {
                // The list holds at most max names, and with max 0 or less it is empty. Each name
                // is the column letters plus the 1-based row.
                if (cells.size() >= max)
                    return cells;
                cells.append(ColumnName(int(c) + 1) + QString::number(r + 1));
            }
    return cells;
}

QString DecodeCellUtf8(const QByteArray &bytes, bool *replaced)
{
    // Stateless decoding: each call starts fresh, and invalid bytes become U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The flag is only ever set here and never cleared, so the caller's starting value stays when
    // the bytes are valid.
    if (decoder.hasError())
        *replaced = true;
    return text;
}

bool TSheet::TBuilder::EndRow()
{
    if (FDone)
        return false;
    // The key column is checked only after the header rows and only in a file read in row order.
    // The first data row with an empty key ends the read.
    if (FRow > FScope.HeaderRows && FOrdered && KeyCellEmpty(FRow))
        FDone = true;
    // FRow 0 means no row is open, so a SetCell after EndRow is dropped.
    FRow = 0;
    return !FDone;
}

void TSheet::TBuilder::Finish()
{
    // Marks the builder done, so later calls store nothing.
    FDone = true;
    FRow = 0;
}

std::vector<quint32> TSheet::TBuilder::SharedStringsUsed() const
{
    std::vector<quint32> used;
    for (const auto &row : FSheet.FRows)
        for (const TCell &c : row)
            if (c.kind == TCell::SharedString)
                used.push_back(quint32(c.number));
    // Sorted and made unique, so cells naming [5, 2, 5] give [2, 5].
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

// ---------------------------------------------------------------------------

TWorkbookFormat DetectWorkbookFormat(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QFileInfo::exists(fileName) ? QStringLiteral("файл неможливо прочитати")
                                             : QStringLiteral("файл не знайдено");
        return TWorkbookFormat::Unknown;
    }
    // Eight bytes are enough for both signatures checked below; an empty file gives an empty head.
    const QByteArray head = file.read(8);
    // A zip local-file header or an empty-archive end record means a zip package, and
    // DetectZipWorkbook tells those apart further.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        return DetectZipWorkbook(fileName, error);
    }
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        // An Office Open XML workbook saved with a password is a compound
        // file too, holding the encrypted package beside its key data.
        file.seek(0);
        // The marker is the stream name "EncryptionInfo" in UTF-16LE, the form in which
        // compound-file directory entries store names. Only the first 4 MiB of the file are
        // searched for it.
        const QByteArray marker = QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
        const QByteArray all = file.read(4 * 1024 * 1024);
        if (all.contains(marker))
            return TWorkbookFormat::EncryptedOoxml;
        return TWorkbookFormat::Xls;
    }
    *error = head.isEmpty() ? QStringLiteral("файл порожній")
                            : QStringLiteral("це не книга Excel чи OpenDocument (xlsx, xls, ods)");
    return TWorkbookFormat::Unknown;
}

std::unique_ptr<TSheet> ReadSheet(const QString &fileName, QString *error, const TSheetLimits &limits,
                                  const TSheetScope &scope)
{
    QString reason;
    auto sheet = std::make_unique<TSheet>();
    TSheet::TBuilder builder(*sheet, limits, scope);
    bool ok = false;
    // The reason is filled either by detection or by the chosen reader. Unknown leaves ok false
    // with detection's reason.
    switch (DetectWorkbookFormat(fileName, &reason)) {
    case TWorkbookFormat::Xlsx:
        ok = ReadXlsxSheet(fileName, builder, limits, &reason);
        break;
    case TWorkbookFormat::Ods:
        ok = ReadOdsSheet(fileName, builder, limits, &reason);
        break;
    case TWorkbookFormat::Xls:
        ok = ReadXlsSheet(fileName, builder, limits, &reason);
        break;
    case TWorkbookFormat::EncryptedOoxml:
        reason = QStringLiteral("книгу захищено паролем");
        break;
    case TWorkbookFormat::Unknown:
        break;
    }
    // Finish runs on every path, failed reads included, before the cell cap is checked.
    builder.Finish();
    // A reader that stopped at the cell limit still returns true; here the cap turns that into a
    // failure with the too-large reason.
    if (ok && builder.CellsCapped()) {
        ok = false;
        reason = TooLargeReason();
    }
    if (!ok) {
        *error = reason;
        return nullptr;
    }
    return sheet;
}

// ---------------------------------------------------------------------------

QString NumberText(double value)
{
    // Infinite, NaN and zero values all give "0", which also avoids "-0".
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // Whole numbers, the usual case (marks, hours), need no rounding.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    // Fifteen significant digits, as a spreadsheet keeps them.
    char buf[64];
    // "%.14e" gives 15 significant digits. Example: 4.5 prints as "4.50000000000000e+00". The
    // digits "450000000000000" are trimmed to "45", and exponent 0 puts the point after one digit,
    // giving "4" and "5", shown as "4,5" with a comma separator.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char *p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    QByteArray digits;
    while (*p && *p != 'e') {
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
        ++p;
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Trailing zeros are removed, but at least one digit stays.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    // digits d0 d1 d2 ... with the point after d0 shifted by exponent.
    QByteArray intPart;
    QByteArray fracPart;
    const int pointAt = 1 + exponent; // digits before the point
    // Example: 0.0001 prints as "1.00000000000000e-04". That gives digits "1", exponent -4 and
    // pointAt -3, so three zeros go before the digit: "0" and "0001".
    if (pointAt <= 0) {
        intPart = "0";
        fracPart = QByteArray(-pointAt, '0') + digits;
    } else if (pointAt >= digits.size()) {
        intPart = digits + QByteArray(pointAt - digits.size(), '0');
    } else {
        intPart = digits.left(pointAt);
        fracPart = digits.mid(pointAt);
    }
    QString s = QString::fromLatin1(intPart);
    if (!fracPart.isEmpty())
        s += TLocaleFormat::current().decimalSeparator() + QString::fromLatin1(fracPart);
    if (negative)
        s.prepend(u'-');
    return s;
}

QString DateText(double serial)
{
    if (!std::isfinite(serial))
        return QStringLiteral("0");
    // Example: 1.5 gives day 1 and 43200 seconds, so the result is day 1's short date plus "
    // 12:00:00". 0.25 gives day 0 and 21600 seconds, and only "06:00:00" is shown.
    const double day = std::floor(serial);
    qint64 seconds = qint64(std::llround((serial - day) * 86400.0));
    qint64 days = qint64(day);
    // Rounding can reach a full day: 0.9999999 gives 86400 seconds, which becomes midnight of the
    // next day.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    const QString timeText = time.toString(QStringLiteral("HH:mm:ss"));
    // Day 0 with a time is shown as a plain time of day; day 0 with no time still shows as a date.
    if (days == 0 && seconds > 0)
        return timeText;
    QString text = TLocaleFormat::current().ShortDate(DateFromSerial(double(days)));
    if (seconds > 0)
        text += u' ' + timeText;
    return text;
}

QString ColumnName(int col)
{
    QString name;
    // Bijective base 26. Example: 28 gives rest 1 ("B") and col 1, then rest 0 ("A"), so "AB".
    // Zero or negative columns give an empty name.
    while (col > 0) {
        const int rest = (col - 1) % 26;
        name.prepend(QChar(u'A' + rest));
        col = (col - 1) / 26;
    }
    return name;
}

} // namespace blanker
