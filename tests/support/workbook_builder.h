/*
 * Builds spreadsheet packages byte by byte for import tests. GridSheetData turns a grid of strings
 * into <sheetData> content. XlsxParts wraps that content, plus any further sheets, in the named
 * parts of a minimal .xlsx. WriteZip stores the parts through TZipWriter in list order, and
 * WriteGridXlsx chains all three. WriteOds builds the .ods counterpart from whole table elements
 * and an optional active-table setting.
 */
#pragma once
// Small workbooks written by the tests themselves: a zip package from named
// parts, a minimal .xlsx around a sheet's XML, and grade sheets from a grid.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <QFile>

#include "text/zip_archive.h"

namespace testwb {

using Parts = QList<QPair<QString, QByteArray>>;

// Writes a zip package; a part may be stored encrypted with `password`.
inline bool WriteZip(const QString &path, const Parts &parts, const QString &encryptedPart = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    blanker::TZipWriter zip(&file);
    // Any failure returns false at once, whether on open, on a part, or on close and flush; the
    // file may then be left partly written.
    if (!zip.Open())
        return false;
    for (const auto &[name, data] : parts)
        if (!zip.Add({name, {}, true, name == encryptedPart ? QByteArray("secret") : QByteArray()}, data))
            return false;
    return zip.Close() && file.flush();
}

// Raw XML fragments that are spliced verbatim into the generated parts. Nothing here escapes or
// checks them, so each must already be well-formed.
struct XlsxOptions {
    QByteArray sharedStrings; // <si> items, without the <sst> wrapper
    QByteArray numFmts;       // <numFmt> items
    // The default gives style index 0 the number format id 0, the General format.
    QByteArray cellXfs = "<xf numFmtId=\"0\"/>";
    QByteArray workbookPr;    // attributes, e.g. date1904="1"
    // Written into workbookView's activeTab, which is 0-based, so 1 selects the second sheet.
    int activeTab = 0;
    // Each entry becomes sheet2.xml, sheet3.xml and so on, in order after the first.
    QList<QByteArray> otherSheets; // sheetData contents of sheets after the first
};

inline QByteArray SheetXml(const QByteArray &sheetData)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>"
        + sheetData + "</sheetData></worksheet>";
}

// A minimal workbook whose first sheet holds `sheetData` (the inside of <sheetData>).
inline Parts XlsxParts(const QByteArray &sheetData, const XlsxOptions &o = {})
{
    // Sheet i (0-based) becomes sheet{i+1}.xml with relationship rId{i+1}. For example, one extra
    // sheet gives sheet1.xml with rId1 and sheet2.xml with rId2.
    QList<QByteArray> sheets{sheetData};
    sheets += o.otherSheets;
    // Only defaults by extension are declared, so every .xml part has the content type
    // application/xml.
    QByteArray contentTypes =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                      "Target=\"xl/workbook.xml\"/></Relationships>";
    // The <sheets> list is left open here and is closed after the loop, which adds one <sheet> per
    // entry.
    QByteArray workbook = "<?xml version=\"1.0\"?><workbook "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<workbookPr "
        + o.workbookPr + "/><bookViews><workbookView activeTab=\"" + QByteArray::number(o.activeTab)
        + "\"/></bookViews><sheets>";
    // Styles and shared strings take the fixed ids rIdS and rIdT. These can't collide with the
    // numeric rId1, rId2 and so on that the loop gives to the sheets.
    QByteArray wbRels = "<?xml version=\"1.0\"?><Relationships "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rIdS\" "
                        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                        "Target=\"styles.xml\"/>"
                        "<Relationship Id=\"rIdT\" "
                        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                        "Target=\"sharedStrings.xml\"/>";
    Parts parts;
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        workbook += "<sheet name=\"Аркуш" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        wbRels += "<Relationship Id=\"rId" + n
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet"
            + n + ".xml\"/>";
        // Sheet parts are appended inside the loop. They therefore sit in sheet order between the
        // package parts prepended below and the styles and shared strings appended after them.
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), SheetXml(sheets[i])});
    }
    workbook += "</sheets></workbook>";
    wbRels += "</Relationships>";
    const QByteArray styles = "<?xml version=\"1.0\"?><styleSheet "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
        + o.numFmts + "</numFmts><cellXfs>" + o.cellXfs + "</cellXfs></styleSheet>";
    const QByteArray sst = "<?xml version=\"1.0\"?><sst "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        + o.sharedStrings + "</sst>";
    // The parts are prepended in reverse, so the final order is: content types, root rels,
    // workbook, workbook rels, sheets, styles, shared strings.
    parts.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels});
    parts.prepend({QStringLiteral("xl/workbook.xml"), workbook});
    parts.prepend({QStringLiteral("_rels/.rels"), rels});
    parts.prepend({QStringLiteral("[Content_Types].xml"), contentTypes});
    // styles.xml and sharedStrings.xml are always written, even with empty contents, because the
    // workbook rels always point to them.
    parts.append({QStringLiteral("xl/styles.xml"), styles});
    parts.append({QStringLiteral("xl/sharedStrings.xml"), sst});
    return parts;
}

// Column numbers are converted in bijective base 26, starting at 1: 1→A, 26→Z, 27→AA. Tracing 28:
// (27 % 26) = 1 gives B and col becomes 27 / 26 = 1, then 0 gives A, so the result is AB. Zero or
// less gives an empty name.
inline QByteArray ColumnLetters(int col)
{
    QByteArray name;
    while (col > 0) {
        name.prepend(char('A' + (col - 1) % 26));
        col = (col - 1) / 26;
    }
    return name;
}

inline QByteArray Escape(const QString &text)
{
    // toHtmlEscaped turns &, <, > and " into entities, so any text can sit in element content or
    // in a double-quoted attribute.
    return text.toHtmlEscaped().toUtf8();
}

// A grade sheet from a grid of rows (row 1 first). In a cell, "#5" is the
// number 5, "" an absent cell, anything else an inline string.
inline QByteArray GridSheetData(const QList<QStringList> &grid)
{
    QByteArray data;
    for (int r = 0; r < grid.size(); ++r) {
        const QByteArray rowNo = QByteArray::number(r + 1);
        data += "<row r=\"" + rowNo + "\">";
        for (int c = 0; c < grid[r].size(); ++c) {
            const QString &v = grid[r][c];
            // Empty strings are skipped but still advance c, so later cells keep their columns.
            // For example, {"a", "", "b"} writes A1 and C1.
            if (v.isEmpty())
                continue;
            const QByteArray ref = ColumnLetters(c + 1) + rowNo;
            // After '#' the rest goes into <v> unescaped and with no t attribute. Any other text
            // becomes an escaped inline string.
            if (v.startsWith(u'#'))
                data += "<c r=\"" + ref + "\"><v>" + v.mid(1).toUtf8() + "</v></c>";
            else
                data += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + Escape(v) + "</t></is></c>";
        }
        // A row is still written when all of its cells are empty, as <row r="n"></row>.
        data += "</row>";
    }
    return data;
}

inline bool WriteGridXlsx(const QString &path, const QList<QStringList> &grid, const XlsxOptions &o = {})
{
    return WriteZip(path, XlsxParts(GridSheetData(grid), o));
}

// The fixed columns A to K of a header row, empty.
inline QStringList FixedColumns(const QStringList &values = {})
{
    // Pads to 11 entries for columns A to K. A longer list is kept as it is, not cut.
    QStringList row = values;
    while (row.size() < 11)
        row.append(QString());
    return row;
}

inline const char *OdsPrefix()
{
    // Opens content.xml up to <office:spreadsheet>. WriteOds appends the tables and then the
    // closing tags.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
           "<office:body><office:spreadsheet>";
}

// An .ods package from the tables (complete <table:table> elements) and the
// name of the active one.
inline bool WriteOds(const QString &path, const QByteArray &tables, const QString &activeTable = {})
{
    // mimetype is first in the list, so WriteZip writes it first.
    Parts parts{{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                {QStringLiteral("content.xml"),
                 QByteArray(OdsPrefix()) + tables + "</office:spreadsheet></office:body></office:document-content>"}};
    // settings.xml is added only when a table is named as active. Its ActiveTable item holds the
    // escaped name.
    if (!activeTable.isEmpty())
        parts.append({QStringLiteral("settings.xml"),
                      "<?xml version=\"1.0\"?><office:document-settings "
                      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                      "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings>"
                      "<config:config-item-set config:name=\"ooo:view-settings\">"
                      "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
                      "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">"
                          + Escape(activeTable)
                          + "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
                            "</config:config-item-set></office:settings></office:document-settings>"});
    return WriteZip(path, parts);
}

} // namespace testwb
