// Office Open XML workbooks (.xlsx, .xlsm, .xltx, .xltm): the active sheet
// as the workbook view names it, with shared strings, inline strings, the
// cached values of formulas, and dates told by the cells' number formats.

#include "import/sheet_formats.h"
#include "import/xml_scanner.h"
#include "text/text_utils.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace blanker {

namespace {

// Wraps the parser's own error text as the detail of a fixed damaged-file message, so every XML
// failure in this reader reads the same way.
QString XmlProblem(const QXmlStreamReader &xml)
{
    return WithDetail(QStringLiteral("файл пошкоджено"), QStringLiteral("XML: %1").arg(xml.errorString()));
}

// Folder of a part name: "xl/workbook.xml" -> "xl/".
QString FolderOf(const QString &part)
{
    // With no slash the part sits at the package root, so the folder is empty; for
    // "xl/workbook.xml" the slash is at 2 and left(3) gives "xl/".
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target resolved against the folder of its source part.
QString ResolveTarget(const QString &folder, const QString &target)
{
    QStringList parts;
    // A leading slash makes the target absolute within the package; otherwise it is relative to
    // the source folder, e.g. folder "xl/" with "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml".
    const QString full = target.startsWith(u'/') ? target.mid(1) : folder + target;
    for (const QString &p : full.split(u'/', Qt::SkipEmptyParts)) {
        // ".." pops one segment and is ignored at the root; for example, "xl/../docProps/app.xml"
        // resolves to "docProps/app.xml".
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts.append(p);
        }
    }
    return parts.join(u'/');
}

// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString RelsOf(const QString &part)
{
    // An empty part gives slash -1, so left(0) and mid(0) are both empty and the result is
    // "_rels/.rels"; Read relies on this for the package-level relationships.
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// One relationship after reading: Type keeps only the text after the last slash of the type URI,
// and Target is already resolved to a package part name.
struct TRelationship {
    QString Type;
    QString Target;
};

// Id -> relationship of a .rels part; an absent part gives an empty map.
bool ReadRelationships(TZipPackage &zip, const QString &part, QHash<QString, TRelationship> *rels, QString *error)
{
    const QString relsName = RelsOf(part);
    // A missing .rels part is not an error; the caller then simply finds no relationships.
    if (zip.Find(relsName).isEmpty())
        return true;
    QByteArray bytes;
    if (!zip.ReadAll(relsName, &bytes, error))
        return false;
    QXmlStreamReader xml(bytes);
    int depth = 0;
    while (!xml.atEnd()) {
        ReadNextXml(xml, &depth);
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const auto a = xml.attributes();
            const QString type = a.value(QLatin1String("Type")).toString();
            // Keys are the Id attributes; a repeated Id replaces the earlier entry, because
            // QHash::insert overwrites.
            rels->insert(a.value(QLatin1String("Id")).toString(),
                         {type.mid(type.lastIndexOf(u'/') + 1),
                          ResolveTarget(FolderOf(part), a.value(QLatin1String("Target")).toString())});
        }
    }
    if (xml.hasError()) {
        *error = XmlProblem(xml);
        return false;
    }
    return true;
}

// The value of an attribute in any namespace by its local name.
QStringView AttributeByLocalName(const QXmlStreamAttributes &attrs, QLatin1String name)
{
    // Returns the first attribute whose local name matches, so a prefixed "r:id" is found as "id";
    // the result is an empty view when none matches.
    for (const QXmlStreamAttribute &a : attrs)
        if (a.name() == name)
            return a.value();
    return {};
}

// For each cell style (the s attribute of a cell) whether it shows a date.
bool ReadDateStyles(TZipPackage &zip, const QString &stylesPart, std::vector<bool> *dateStyles, QString *error)
{
    // With no styles part, dateStyles stays empty, and ReadCell then treats every numeric cell as
    // a plain number.
    if (stylesPart.isEmpty() || zip.Find(stylesPart).isEmpty())
        return true;
    QByteArray bytes;
    if (!zip.ReadAll(stylesPart, &bytes, error))
        return false;
    QHash<int, QString> custom;
    QXmlStreamReader xml(bytes);
    int depth = 0;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        ReadNextXml(xml, &depth);
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                const auto a = xml.attributes();
                // Custom formats are looked up only when an xf is reached, so a numFmt that
                // appears after the xf naming it is not seen, and that xf falls back to the
                // built-in check.
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                // Only xf entries inside cellXfs are counted, so that position i in dateStyles
                // matches a cell's s="i"; xf elements elsewhere are ignored.
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                // A missing numFmtId reads as 0, which is neither a custom format here nor in the
                // built-in date ranges.
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                const auto it = custom.constFind(id);
                dateStyles->push_back(it != custom.constEnd() ? IsDateFormatCode(*it) : IsBuiltInDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (xml.hasError()) {
        *error = XmlProblem(xml);
        return false;
    }
    return true;
}

// "AB12" -> column 28, row 12; false when it is no cell reference.
bool ParseCellRef(const QByteArray &ref, int *col, int *row)
{
    qsizetype i = 0;
    qint64 c = 0;
    // Letters are read as base-26 digits with A=1, so "AB" gives 1*26+2 = 28; lower case counts
    // the same.
    for (; i < ref.size(); ++i) {
        const char ch = ref[i];
        if (ch >= 'A' && ch <= 'Z')
            c = c * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            c = c * 26 + (ch - 'a' + 1);
        else
            break;
        // Bounding the column here and the row below keeps both within int before the casts at the
        // end.
        if (c > (1 << 20))
            return false;
    }
    // Rejects refs that have no letters (e.g. "12") and refs that have no digits (e.g. "AB").
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        const char ch = ref[i];
        if (ch < '0' || ch > '9')
            return false;
        r = r * 10 + (ch - '0');
        if (r > (1 << 30))
            return false;
    }
    // Row 0 is not a valid reference, so "A0" fails.
    if (r < 1)
        return false;
    *col = int(c);
    *row = int(r);
    return true;
}

// Reads one workbook into the caller's builder: the constructor only stores the package and
// builder, and Read does all the work in one pass.
class TXlsxReader {
public:
    TXlsxReader(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits)
        : FZip(fileName, limits.MaxUncompressedBytes)
        , FBuilder(builder)
    {
    }

    bool Read(QString *error)
    {
        // The package must be opened before any part can be found or read.
        if (!FZip.Open(error))
            return false;
        QString workbookPart;
        {
            QHash<QString, TRelationship> rels;
            // An empty part name reads the package-level "_rels/.rels", which names the main
            // document.
            if (!ReadRelationships(FZip, QString(), &rels, error))
                return false;
            for (const TRelationship &r : std::as_const(rels))
                if (r.Type == QLatin1String("officeDocument"))
                    workbookPart = r.Target;
            // Falls back to the usual workbook location when no officeDocument relationship
            // exists.
            if (workbookPart.isEmpty() && !FZip.Find(QStringLiteral("xl/workbook.xml")).isEmpty())
                workbookPart = QStringLiteral("xl/workbook.xml");
            if (workbookPart.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)) {
                *error = QStringLiteral("книги у двійковому форматі Excel (.xlsb) не читаються; збережіть її як .xlsx");
                return false;
            }
            if (workbookPart.isEmpty() || FZip.Find(workbookPart).isEmpty()) {
                *error = QStringLiteral("це документ Office Open XML, але не книга Excel");
                return false;
            }
        }
        // These are the workbook's own relationships, keyed by Id; the active sheet's id and the
        // styles and shared-strings parts are all looked up here.
        QHash<QString, TRelationship> rels;
        if (!ReadRelationships(FZip, workbookPart, &rels, error))
            return false;
        QString sheetId;
        // ReadWorkbook also sets FDate1904, which must be known before any cell is converted.
        if (!ReadWorkbook(workbookPart, &sheetId, error))
            return false;
        const auto sheetRel = rels.constFind(sheetId);
        if (sheetRel == rels.constEnd() || FZip.Find(sheetRel->Target).isEmpty()) {
            *error = QStringLiteral("у книзі немає аркуша, який можна прочитати");
            return false;
        }
        if (sheetRel->Type != QLatin1String("worksheet")) {
            *error = QStringLiteral("активний аркуш книги не є таблицею (це діаграма чи діалог)");
            return false;
        }
        QString stylesPart;
        QString stringsPart;
        for (const TRelationship &r : std::as_const(rels)) {
            if (r.Type == QLatin1String("styles"))
                stylesPart = r.Target;
            else if (r.Type == QLatin1String("sharedStrings"))
                stringsPart = r.Target;
        }
        // Date styles must be loaded before the worksheet, because ReadCell consults FDateStyles
        // for every numeric cell.
        if (!ReadDateStyles(FZip, stylesPart, &FDateStyles, error))
            return false;
        // The worksheet is read before the shared strings, because only after all cells are set
        // can the builder report which string indexes are used.
        if (!ReadWorksheet(sheetRel->Target, error))
            return false;
        return ReadSharedStrings(stringsPart, error);
    }

private:
    bool ReadWorkbook(const QString &part, QString *sheetId, QString *error)
    {
        QByteArray bytes;
        if (!FZip.ReadAll(part, &bytes, error))
            return false;
        QXmlStreamReader xml(bytes);
    int depth = 0;
        // Stays -1 until the first workbookView; std::max makes it at least 0 from then on, so
        // later views are ignored.
        int activeTab = -1;
        QStringList sheets;
        while (!xml.atEnd()) {
            ReadNextXml(xml, &depth);
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            if (name == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                FDate1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (name == QLatin1String("workbookView") && activeTab < 0) {
                // A missing or negative activeTab reads as 0, the first sheet.
                activeTab = std::max(0, xml.attributes().value(QLatin1String("activeTab")).toInt());
            } else if (name == QLatin1String("sheet")) {
                // Stores each sheet's relationship id in document order, so the sheet's position
                // is what activeTab indexes.
                sheets.append(AttributeByLocalName(xml.attributes(), QLatin1String("id")).toString());
            }
        }
        if (xml.hasError()) {
            *error = XmlProblem(xml);
            return false;
        }
        if (sheets.isEmpty()) {
            *error = QStringLiteral("у книзі немає жодного аркуша");
            return false;
        }
        // An out-of-range tab, e.g. activeTab=2 with only 2 sheets, falls back to the first sheet.
        if (activeTab < 0 || activeTab >= sheets.size())
            activeTab = 0;
        *sheetId = sheets[activeTab];
        return true;
    }

    bool ReadWorksheet(const QString &part, QString *error)
    {
        // The sheet is streamed rather than loaded whole, so large sheets are scanned tag by tag.
        QIODevice *dev = FZip.Stream(part, error);
        if (!dev)
            return false;
        TXmlScanner xml(dev);
        bool inData = false;
        bool stop = false;
        bool finished = false;
        int row = 0;
        int col = 0;
        while (!stop && xml.NextTag()) {
            const TXmlScanner::TKind kind = xml.kind();
            // Before sheetData every tag is passed over; an empty <sheetData/> or the end of
            // <worksheet> ends the sheet with no rows and no error.
            if (!inData) {
                if (kind == TXmlScanner::Start && xml.NameIs("sheetData"))
                    inData = true;
                else if (xml.NameIs("worksheet") && kind == TXmlScanner::End)
                    finished = true;
                if (kind == TXmlScanner::Empty && xml.NameIs("sheetData"))
                    finished = true;
                if (finished)
                    break;
                continue;
            }
            // Rows are handled by tag kind: the end tag closes the row, and a start or empty tag
            // opens one.
            if (xml.NameIs("row")) {
                if (kind == TXmlScanner::End) {
                    // A false from the builder stops reading without reporting an error, because
                    // stop suppresses the truncation check below.
                    if (!FBuilder.EndRow())
                        stop = true;
                    // Called once per finished row, at a row boundary.
                    xml.Compact();
                    continue;
                }
                bool ok = false;
                const int r = xml.Attribute("r").toInt(&ok);
                // A missing or bad r continues from the previous row, e.g. r="3" followed by a row
                // without r gives row 4.
                row = ok && r > 0 ? r : row + 1;
                // Resets the column so that the first cell in the row without its own reference
                // lands in column 1.
                col = 0;
                if (!FBuilder.BeginRow(row)) {
                    stop = true;
                } else if (kind == TXmlScanner::Empty && !FBuilder.EndRow()) {
                    stop = true;
                }
            } else if (xml.NameIs("c") && kind != TXmlScanner::End) {
                // When ReadCell fails, finished stays false, so the check after the loop reports
                // the sheet as damaged.
                if (!ReadCell(xml, &col, row))
                    break;
            } else if (xml.NameIs("sheetData") && kind == TXmlScanner::End) {
                finished = true;
                break;
            } else if (kind == TXmlScanner::Start) {
                // Unknown elements inside sheetData are skipped whole, so their inner tags never
                // reach the row and cell branches.
                xml.SkipElement();
            }
        }
        // A problem from the package stream takes precedence over XML errors, since it is checked
        // first.
        QString problem = FZip.StreamProblem();
        if (problem.isEmpty() && !stop && (xml.Broken() || (inData && !finished)))
            problem = QStringLiteral("файл пошкоджено (аркуш обривається або має помилку XML)");
        if (!problem.isEmpty()) {
            *error = problem;
            return false;
        }
        return true;
    }

    // At a <c> tag: reads the cell; false when the document broke off.
    bool ReadCell(TXmlScanner &xml, int *col, int row)
    {
        int c = 0;
        int r = 0;
        const QByteArray ref = xml.Attribute("r");
        // The reference sets the column only when it names the current row; otherwise the cell
        // follows its left neighbour, e.g. in row 5 after "B5", a cell with no r, or with "C7",
        // gets column 3.
        if (ParseCellRef(ref, &c, &r) && r == row)
            *col = c;
        else
            ++*col;
        const QByteArray type = xml.Attribute("t");
        // A missing s reads as style 0.
        const int style = xml.Attribute("s").toInt();
        QByteArray value;
        QByteArray inlineText;
        bool hasInline = false;
        if (xml.kind() == TXmlScanner::Start) {
            while (xml.NextTag()) {
                if (xml.kind() == TXmlScanner::End) {
                    if (xml.NameIs("c"))
                        break;
                    continue;
                }
                if (xml.kind() != TXmlScanner::Start)
                    continue;
                if (xml.NameIs("v")) {
                    // Cleared before each <v>, so only the last value in the cell is kept.
                    value.clear();
                    if (!xml.TextThenTag(&value))
                        return false;
                } else if (xml.NameIs("is")) {
                    hasInline = true;
                    // Inline text is gathered with the same reader that handles shared-string
                    // items.
                    if (!ReadStringItem(xml, "is", &inlineText))
                        return false;
                } else {
                    xml.SkipElement();
                }
            }
            // Stopping at the end of input without reaching </c> counts as a broken document.
            if (xml.Broken())
                return false;
        }
        TCell cell;
        if (type == "s") {
            bool ok = false;
            // Shared-string cells keep only their index in number; the text is filled in later by
            // ReadSharedStrings.
            const uint index = value.trimmed().toUInt(&ok);
            if (ok) {
                cell.kind = TCell::SharedString;
                cell.number = index;
            } else {
                // An empty value leaves the cell empty; non-numeric text marks it as an error.
                cell.kind = value.isEmpty() ? TCell::Empty : TCell::Error;
            }
        } else if (type == "inlineStr") {
            // Without an <is> element the cell keeps the kind a default TCell has.
            if (hasInline) {
                cell.kind = TCell::Text;
                cell.text = DecodeOoxmlEscapes(DecodeCellUtf8(inlineText, &cell.replaced));
            }
        } else if (type == "str") {
            cell.kind = TCell::Text;
            cell.text = DecodeOoxmlEscapes(DecodeCellUtf8(value, &cell.replaced));
        } else if (type == "b") {
            cell.kind = TCell::Boolean;
            // Only "1" or "true" count as true; any other value gives 0.
            cell.number = value.trimmed() == "1" || value.trimmed() == "true" ? 1 : 0;
        } else if (type == "e") {
            cell.kind = TCell::Error;
        } else if (type == "d") {
            double serial = 0;
            // The ISO text is turned into a serial number; an empty value leaves the cell as
            // constructed, and any unparsable text marks it as an error.
            if (SerialFromIsoText(QString::fromLatin1(value), &serial)) {
                cell.kind = TCell::Date;
                cell.number = serial;
            } else if (!value.isEmpty()) {
                cell.kind = TCell::Error;
            }
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double v = value.trimmed().toDouble(&ok);
            // Unparsable text, NaN or infinity become an error cell rather than a number.
            if (!ok || !std::isfinite(v)) {
                cell.kind = TCell::Error;
            } else if (style >= 0 && size_t(style) < FDateStyles.size() && FDateStyles[size_t(style)]) {
                cell.kind = TCell::Date;
                // The serial is converted using the workbook's date1904 flag read earlier.
                cell.number = ExcelDateSerial(v, FDate1904);
            } else {
                cell.kind = TCell::Number;
                cell.number = v;
            }
        }
        // Every <c> reaches the builder, including cells with no value.
        FBuilder.SetCell(*col, std::move(cell));
        return true;
    }

    // At the start tag of a string item (<si> or <is>): the text of its own
    // <t> or of its runs' <t>, without phonetic runs, up to its end tag.
    static bool ReadStringItem(TXmlScanner &xml, const char *end, QByteArray *text)
    {
        // A self-closing item contributes no text and consumes no further tags.
        if (xml.kind() == TXmlScanner::Empty)
            return true;
        while (xml.NextTag()) {
            if (xml.kind() == TXmlScanner::End && xml.NameIs(end))
                return true;
            if (xml.kind() != TXmlScanner::Start)
                continue;
            if (xml.NameIs("t")) {
                if (!xml.TextThenTag(text))
                    return false;
            } else if (xml.NameIs("rPh")) {
                xml.SkipElement();
            }
        }
        // Reached only when the input ends before the item's end tag.
        return false;
    }

    // Streams the shared strings once, keeping only those that kept cells use.
    bool ReadSharedStrings(const QString &part, QString *error)
    {
        // The walk below relies on this list being in ascending order with each index once; it
        // advances one position per matching <si>.
        const std::vector<quint32> used = FBuilder.SharedStringsUsed();
        QHash<quint32, QString> strings;
        QSet<quint32> mended; // strings whose bytes were not all UTF-8
        if (!used.empty()) {
            // A missing table is an error only when some kept cell refers to it.
            if (part.isEmpty() || FZip.Find(part).isEmpty()) {
                *error = QStringLiteral("у файлі бракує таблиці рядків");
                return false;
            }
            QIODevice *dev = FZip.Stream(part, error);
            if (!dev)
                return false;
            TXmlScanner xml(dev);
            quint32 index = 0;
            size_t next = 0; // position in `used` of the next wanted index
            bool broken = false;
            // Stops as soon as the last wanted index is read, so the rest of the table is never
            // scanned; e.g. for used = {0, 5}, item 0 is read, items 1 to 4 are skipped, and item
            // 5 ends the loop.
            while (next < used.size() && xml.NextTag()) {
                // Only start or empty <si> tags advance the index; end tags and the other tags are
                // passed over.
                if (!xml.NameIs("si") || xml.kind() == TXmlScanner::End)
                    continue;
                if (index == used[next]) {
                    QByteArray text;
                    if (!ReadStringItem(xml, "si", &text)) {
                        broken = true;
                        break;
                    }
                    bool replaced = false;
                    strings.insert(index, DecodeOoxmlEscapes(DecodeCellUtf8(text, &replaced)));
                    if (replaced)
                        mended.insert(index);
                    ++next;
                } else if (!xml.SkipElement()) {
                    broken = true;
                    break;
                }
                // Counts every item, read or skipped, so that index always equals the position of
                // the current <si>.
                ++index;
                xml.Compact();
            }
            QString problem = FZip.StreamProblem();
            if (problem.isEmpty() && (broken || xml.Broken()))
                problem = QStringLiteral("файл пошкоджено (помилка XML у таблиці рядків)");
            if (!problem.isEmpty()) {
                *error = problem;
                return false;
            }
            // The table ended before the largest wanted index.
            if (next < used.size()) {
                *error = QStringLiteral("таблиця рядків файлу неповна (файл пошкоджено)");
                return false;
            }
        }
        // Runs even when no strings were needed; each used index gets its text, and the replaced
        // flag is raised for strings whose bytes had to be mended.
        FBuilder.ResolveSharedStrings([&](quint32 i, bool *replaced) {
            if (mended.contains(i))
                *replaced = true;
            return strings.value(i);
        });
        return true;
    }

    // Bounded by MaxUncompressedBytes from the limits, and opened in Read.
    TZipPackage FZip;
    // Held by reference, so the caller's builder must outlive the reader.
    TSheet::TBuilder &FBuilder;
    // Indexed by a cell's s attribute; true means its number is shown as a date.
    std::vector<bool> FDateStyles;
    // Set by ReadWorkbook from workbookPr; it selects the epoch used by ExcelDateSerial.
    bool FDate1904 = false;
};

} // namespace

// Whether a number format shows a date or a time: the built-in ones by
// number, custom ones by their day, month, year, hour or second tokens
// outside quoted text, escapes and brackets.
bool IsDateFormatCode(const QString &code)
{
    // Inside double quotes everything is literal until the closing quote, e.g. "\"day\"0" has no
    // date token.
    bool inQuote = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (inQuote) {
            if (c == u'"')
                inQuote = false;
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            inQuote = true;
            break;
        case u'\\':
        case u'_':
        case u'*':
            // Skips the next character, so "\d" or "_m" does not count as a token.
            ++i; // the next character is literal or padding
            break;
        case u'[': {
            // An unclosed bracket makes the code unreadable, and it is treated as not a date.
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0)
                return false;
            // [h], [mm], [ss]: elapsed time.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Only a run of one repeated letter counts, e.g. "[h]", "[mm]", "[ss]"; "[Red]" or
            // "[$-409]" are skipped whole.
            if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's')
                && std::all_of(inner.begin(), inner.end(), [&](QChar x) { return x == inner[0]; }))
                return true;
            i = end;
            break;
        }
        case u';':
            // For "0;[Red]d" the semicolon ends the scan before the d.
            return false; // only the first section decides
        default: {
            if (QStringView(code).mid(i).startsWith(QLatin1String("General"), Qt::CaseInsensitive)) {
                // Moves past all seven letters of "General", together with the loop's own
                // increment, so its e is not taken as a token.
                i += 6;
                break;
            }
            const QChar l = c.toLower();
            // An e followed by a sign is an exponent, as in "0.00E+00", and not a date token.
            if (l == u'e' && i + 1 < code.size() && (code[i + 1] == u'+' || code[i + 1] == u'-'))
                break; // scientific notation
            // Any of these letters outside quotes and brackets marks the format as date or time,
            // e.g. "yyyy-mm-dd" is decided at its first y.
            if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's' || l == u'e')
                return true;
            break;
        }
        }
    }
    return false;
}

bool IsBuiltInDateFormat(int id)
{
    // A fixed table of built-in format ids treated as dates, e.g. 14 and 22 are dates, while 23
    // and 0 are not.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool ReadXlsxSheet(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits, QString *error)
{
    // A new reader for each call, so no date styles or date1904 flag carry over between files.
    TXlsxReader reader(fileName, builder, limits);
    return reader.Read(error);
}

} // namespace blanker
