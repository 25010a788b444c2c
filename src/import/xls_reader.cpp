// Excel 97-2003 workbooks (.xls, BIFF8) through FreeXL.

#include "import/sheet_formats.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <cmath>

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
    // FreeXL does not tell which sheet was active when the book was saved;
    // the first one is read.
    if (freexl_select_active_worksheet(xls.FHandle, 0) != FREEXL_OK) {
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
            default:
                break;
            }
            builder.SetCell(int(c) + 1, std::move(cell));
        }
        if (!builder.EndRow())
            break;
    }
    return true;
}

} // namespace blanker
