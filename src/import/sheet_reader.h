#pragma once
// Reading the active sheet of a workbook (.xlsx and its kin, .xls, .ods)
// into memory once, cell by cell, and giving back each cell's value in the
// text form the import works with. The format is chosen by the file's
// content, not by its name.

#include <QString>

#include <memory>
#include <vector>

namespace blanker {

// Limits that keep a hostile file from eating the machine: past them the
// reader (or the import) stops with a message instead of going on.
struct TSheetLimits {
    qint64 MaxUncompressedBytes = 256ll * 1024 * 1024; // all parts of a zip package together
    int MaxRows = 20000;    // sheet rows kept
    int MaxColumns = 2048;  // sheet columns kept
    qint64 MaxCells = 2000000; // cells held in all: a row holds every cell up to its last one
};

// What the sheet reading needs to know about the rows the import reads:
// rows 1 to HeaderRows are kept whole, after them rows are kept while their
// key column is filled; reading stops at the first row where it is empty.
struct TSheetScope {
    int HeaderRows = 4;
    int KeyColumn = 2;
};

// The most characters a cell holds in the spreadsheet programs; a longer
// text is no grade sheet's and is refused with its cell named.
inline constexpr qsizetype kMaxCellChars = 32767;

// One cell as the file gives it.
struct TCell {
    enum Kind : quint8 { Empty, Text, Number, Date, Boolean, Error, SharedString };
    Kind kind = Empty;
    // The text had bytes that are not UTF-8 or UTF-16 halves without their
    // pair: they are U+FFFD now, and the import names the cell.
    bool replaced = false;
    double number = 0;  // Number, Date (days since 30 December 1899), Boolean (0 or 1), SharedString (index)
    QString text;       // Text
};

class TSheet {
public:
    // The value of a cell, columns and rows counted from 1.
    const TCell &Cell(int col, int row) const;
    // The cell as text: texts as they are, numbers in decimal with the
    // locale's separator and no exponent, dates as the locale's short date,
    // error cells as "0", an empty cell as "".
    QString ReadCell(int col, int row) const;
    // The cell as a date (days since 30 December 1899): a date cell its date,
    // a number as days, an empty cell 0. False for anything else.
    bool ReadDate(int col, int row, double *value) const;

    // The last column with a value in any row kept; 0 for an empty sheet.
    int LastUsedColumn() const { return FLastColumn; }
    // True when rows past the limit were left unread.
    bool RowsCapped() const { return FRowsCapped; }
    // True when a row had values past the column limit.
    bool ColumnsCapped() const { return FColumnsCapped; }
    const TSheetLimits &Limits() const { return FLimits; }
    // The first cell (row by row) whose text is longer than kMaxCellChars;
    // false when there is none.
    bool FindOverlongText(int *col, int *row) const;
    // The cells whose text had to be replaced in part, row by row, as
    // "B7"; at most `max` of them.
    QStringList ReplacedCells(int max) const;

    // Used by the readers while they fill the sheet.
    class TBuilder;

private:
    friend class TBuilder;
    std::vector<std::vector<TCell>> FRows; // FRows[row - 1][col - 1]
    int FLastColumn = 0;
    bool FRowsCapped = false;
    bool FColumnsCapped = false;
    TSheetLimits FLimits;
};

// Fills a sheet row by row in the order the file stores its cells and tells
// the reader when the rest of the sheet is of no interest.
class TSheet::TBuilder {
public:
    TBuilder(TSheet &sheet, const TSheetLimits &limits, const TSheetScope &scope);
    // Announces a row; false when reading can stop here.
    bool BeginRow(int row);
    // Stores a cell of the current row (cells past the column limit are
    // dropped and remembered). Returns false when the row is past the limit.
    void SetCell(int col, TCell cell);
    // Ends the current row; false when reading can stop after it.
    bool EndRow();
    // Ends the sheet (also when reading stopped early).
    void Finish();
    // For readers that check the limits themselves.
    void MarkRowsCapped() { FSheet.FRowsCapped = true; }
    void MarkColumnsCapped() { FSheet.FColumnsCapped = true; }
    // True when the sheet held more cells than the limit allows.
    bool CellsCapped() const { return FCellsCapped; }
    // The shared-string indexes that kept cells refer to, ascending.
    std::vector<quint32> SharedStringsUsed() const;
    // Turns kept shared-string cells into text cells.
    template <typename Lookup> void ResolveSharedStrings(Lookup lookup)
    {
        for (auto &row : FSheet.FRows)
            for (TCell &c : row)
                if (c.kind == TCell::SharedString) {
                    c.text = lookup(quint32(c.number), &c.replaced);
                    c.kind = TCell::Text;
                    MendText(c);
                    c.number = 0;
                }
    }
    TSheet &sheet() { return FSheet; }

    // Lone surrogates of a text cell replaced by U+FFFD, the cell marked.
    static void MendText(TCell &cell);

private:
    bool KeyCellEmpty(int row) const;
    TSheet &FSheet;
    TSheetScope FScope;
    int FRow = 0;
    int FLastRow = 0;
    bool FOrdered = true;
    bool FDone = false;
    bool FCellsCapped = false;
    qint64 FCells = 0;
};

// UTF-8 text of a file; `replaced` is set when bytes that are not UTF-8
// had to become U+FFFD.
QString DecodeCellUtf8(const QByteArray &bytes, bool *replaced);

// Opens a workbook and reads its active sheet. On failure returns nullptr
// and a Ukrainian reason in `error` (the file name is not part of it).
std::unique_ptr<TSheet> ReadSheet(const QString &fileName, QString *error,
                                  const TSheetLimits &limits = {}, const TSheetScope &scope = {});

// The kinds of workbooks, told from the first bytes and the package contents.
enum class TWorkbookFormat { Unknown, Xlsx, Ods, Xls, EncryptedOoxml };
TWorkbookFormat DetectWorkbookFormat(const QString &fileName, QString *error);

// Format of a number as the grade sheet shows it: decimal text with the
// locale's separator, up to 15 significant digits, no exponent, no trailing
// zeros ("5", "4,5", "0,0001").
QString NumberText(double value);
// A date as the cell's text: the short date, with the time when there is one.
QString DateText(double serial);
// Column letters: 1 -> "A", 28 -> "AB".
QString ColumnName(int col);

} // namespace blanker
