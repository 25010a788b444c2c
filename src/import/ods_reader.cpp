// OpenDocument spreadsheets (.ods): the active table of content.xml, with
// repeated rows and columns, typed values and dates.

#include "import/sheet_formats.h"
#include "import/xml_scanner.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace blanker {

namespace {

// Bounds the raw UTF-8 bytes that ReadParagraphs collects, at four times this many, because a
// UTF-8 character takes at most four bytes.
constexpr qsizetype kMaxCellText = kMaxCellChars;

// Matches on the local name only, so any namespace prefix is ignored, and returns the first
// attribute that matches; an empty view when there is none.
QStringView AttributeValue(const QXmlStreamReader &xml, const char *localName)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == QLatin1String(localName))
            return a.value();
    return {};
}

// The name of the table shown when the document was saved, from settings.xml.
QString ActiveTableName(TZipPackage &zip)
{
    // A missing or unreadable settings.xml gives an empty name, and Read then takes the first
    // table of content.xml.
    if (zip.Find(QStringLiteral("settings.xml")).isEmpty())
        return QString();
    QString error;
    QIODevice *dev = zip.Stream(QStringLiteral("settings.xml"), &error);
    if (!dev)
        return QString();
    QXmlStreamReader xml(dev);
    // ReadNextXml counts the nesting here and stops the reader past kMaxXmlDepth.
    int depth = 0;
    QString name;
    while (!xml.atEnd()) {
        ReadNextXml(xml, &depth);
        // The first config-item named ActiveTable wins, and the rest of settings.xml is not read.
        if (xml.isStartElement() && xml.name() == QLatin1String("config-item")
            && AttributeValue(xml, "name") == QLatin1String("ActiveTable")) {
            name = xml.readElementText();
            break;
        }
    }
    // The stream's report is dropped: a broken settings.xml only costs the table name, not the
    // import.
    zip.StreamProblem();
    return name;
}

// "PT12H30M15S" as a fraction of a day; false when it is no duration.
bool DayFractionFromDuration(QStringView text, double *value)
{
    // Example: "PT12H30M15S" gives 12·3600 + 30·60 + 15 = 45015 seconds, and 45015 / 86400 ≈
    // 0.5210 of a day. A bare "PT" gives 0.
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    if (!text.startsWith(QLatin1String("PT")))
        return false;
    double seconds = 0;
    QString number;
    // Digits and dots collect into a number, and each unit letter H, M or S uses up the number
    // before it. A letter with no number before it, or any other letter, fails.
    for (QChar c : text.mid(2)) {
        if (c.isDigit() || c == u'.') {
            number += c;
            continue;
        }
        bool ok = false;
        const double v = number.toDouble(&ok);
        if (!ok)
            return false;
        if (c == u'H')
            seconds += v * 3600;
        else if (c == u'M')
            seconds += v * 60;
        else if (c == u'S')
            seconds += v;
        else
            return false;
        number.clear();
    }
    // A trailing number with no unit, as in "PT12", is no duration.
    if (!number.isEmpty())
        return false;
    *value = (negative ? -seconds : seconds) / 86400.0;
    return std::isfinite(*value);
}

// Reads one table of an .ods package into the builder, row by row. It stops early without error
// when the builder refuses a row.
class TOdsReader {
public:
    TOdsReader(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits)
        : FZip(fileName, limits.MaxUncompressedBytes)
        , FBuilder(builder)
        , FLimits(limits)
    {
    }

    bool Read(QString *error)
    {
        if (!FZip.Open(error))
            return false;
        // On the retry after a missing named table, FFirstTableOnly leaves `active` empty, so the
        // first table is taken and Read recurses at most once.
        const QString active = FFirstTableOnly ? QString() : ActiveTableName(FZip);
        QIODevice *dev = FZip.Stream(QStringLiteral("content.xml"), error);
        if (!dev)
            return false;
        TXmlScanner xml(dev);
        bool found = false;
        bool stop = false;
        bool broken = false;
        // The active table, or the first one when none is named.
        while (xml.NextTag()) {
            if (!xml.Is(TXmlScanner::Start, "table"))
                continue;
            const QString name = QString::fromUtf8(xml.Attribute("name"));
            // Tables other than the named one are skipped whole; a failed skip ends the scan, and
            // xml.Broken() then reports it.
            if (!active.isEmpty() && name != active) {
                if (!xml.SkipElement())
                    break;
                continue;
            }
            found = true;
            if (!ReadTable(xml, &stop))
                broken = true;
            break;
        }
        // A zip stream problem takes precedence. An XML error does not fail the read once the
        // builder has stopped taking rows.
        QString problem = FZip.StreamProblem();
        if (problem.isEmpty() && !stop && (broken || xml.Broken()))
            problem = QStringLiteral("файл пошкоджено (помилка XML у вмісті таблиці)");
        if (!problem.isEmpty()) {
            *error = problem;
            return false;
        }
        if (!found && !active.isEmpty()) {
            // The named table is missing: read the first one instead.
            FFirstTableOnly = true;
            return Read(error);
        }
        if (!found) {
            *error = QStringLiteral("у книзі немає жодного аркуша");
            return false;
        }
        return true;
    }

private:
    // Reads the rows of the table; false when the document broke off,
    // *stop when the rows of interest ended early.
    bool ReadTable(TXmlScanner &xml, bool *stop)
    {
        // The 1-based sheet row last given to the builder, kept at or below 2^30 so that huge
        // repeat counts cannot overflow it.
        qint64 row = 0;
        std::vector<std::pair<int, TCell>> cells;
        while (xml.NextTag()) {
            const TXmlScanner::TKind kind = xml.kind();
            if (kind == TXmlScanner::End) {
                if (xml.NameIs("table"))
                    return true;
                continue;
            }
            if (xml.NameIs("table-row")) {
                // A row repeated n times is handed to the builder n times with the same cells. For
                // example, repeat 3 after row 4 fills rows 5, 6 and 7.
                qint64 repeat = xml.Attribute("number-rows-repeated").toLongLong();
                if (repeat < 1)
                    repeat = 1;
                cells.clear();
                // Only a start tag has cells to read; otherwise `cells` stays empty and the row
                // only advances the counter.
                if (kind == TXmlScanner::Start && !ReadRow(xml, &cells))
                    return false;
                if (cells.empty()) {
                    row = std::min<qint64>(row + repeat, 1 << 30); // empty rows: nothing to keep
                    continue;
                }
                for (qint64 k = 0; k < repeat; ++k) {
                    ++row;
                    // Passing 2^30 or a refusal by the builder is an early stop, not a broken
                    // document, so true is returned with *stop set.
                    if (row > (1 << 30) || !FBuilder.BeginRow(int(row))) {
                        *stop = true;
                        return true;
                    }
                    for (const auto &[col, cell] : cells)
                        FBuilder.SetCell(col, cell);
                    if (!FBuilder.EndRow()) {
                        *stop = true;
                        return true;
                    }
                }
            } else if (kind == TXmlScanner::Start
                       && (xml.NameIs("table-columns") || xml.NameIs("table-column") || xml.NameIs("shapes")
                           || xml.NameIs("named-expressions") || xml.NameIs("table-source")
                           || xml.NameIs("scenario") || xml.NameIs("forms") || xml.NameIs("dde-source"))) {
                if (!xml.SkipElement())
                    return false;
            }
        }
        // The document ended before </table>.
        return false;
    }

    bool ReadRow(TXmlScanner &xml, std::vector<std::pair<int, TCell>> *cells)
    {
        // The 1-based column of the last cell seen. Each cell takes the columns after it.
        qint64 col = 0;
        bool cutOff = false;
        while (xml.NextTag()) {
            const TXmlScanner::TKind kind = xml.kind();
            if (kind == TXmlScanner::End) {
                if (xml.NameIs("table-row"))
                    return true;
                continue;
            }
            // Anything in a row other than a cell is skipped with all its content.
            if (!xml.NameIs("table-cell") && !xml.NameIs("covered-table-cell")) {
                if (!xml.SkipElement())
                    return false;
                continue;
            }
            qint64 repeat = xml.Attribute("number-columns-repeated").toLongLong();
            if (repeat < 1)
                repeat = 1;
            TCell cell;
            if (!ReadCell(xml, &cell))
                return false;
            // Empty cells only advance the column. Example with MaxColumns 10: col 8 and a
            // non-empty cell repeated 5 times stores columns 9 and 10, then one entry at column 11
            // marks the row as reaching past the limit. That entry is added once per row, and col
            // becomes min(13, 11) = 11.
            if (cell.kind != TCell::Empty) {
                for (qint64 k = 1; k <= repeat; ++k) {
                    if (col + k > FLimits.MaxColumns) {
                        if (!cutOff) // remembered once as cut off
                            cells->emplace_back(FLimits.MaxColumns + 1, cell);
                        cutOff = true;
                        break;
                    }
                    cells->emplace_back(int(col + k), cell);
                }
            }
            col = std::min<qint64>(col + repeat, FLimits.MaxColumns + 1);
        }
        // The document ended inside the row.
        return false;
    }

    // At a cell tag: its value from the attributes, its text from the
    // paragraphs. False when the document broke off.
    bool ReadCell(TXmlScanner &xml, TCell *cell)
    {
        // `extType`, the calcext reading of value-type, alone marks error cells; `type` decides
        // every other kind.
        const QByteArray type = xml.Attribute("value-type", "calcext", true);
        const QByteArray extType = xml.Attribute("value-type", "calcext");
        const QByteArray value = xml.Attribute("value");
        const QByteArray dateValue = xml.Attribute("date-value");
        const QByteArray timeValue = xml.Attribute("time-value");
        const QByteArray boolValue = xml.Attribute("boolean-value");
        const QByteArray stringValue = xml.Attribute("string-value");
        QString text;
        bool replaced = false;
        // The paragraphs are read before the type is looked at, so the scanner ends past the cell
        // whatever kind it turns out to be.
        if (xml.kind() == TXmlScanner::Start && !ReadParagraphs(xml, &text, &replaced))
            return false;

        if (extType == "error") {
            cell->kind = TCell::Error;
        } else if (type == "float" || type == "percentage" || type == "currency") {
            bool ok = false;
            const double v = value.toDouble(&ok);
            cell->kind = ok && std::isfinite(v) ? TCell::Number : TCell::Error;
            cell->number = cell->kind == TCell::Number ? v : 0;
        } else if (type == "date") {
            double serial = 0;
            // Date cells carry days since 30 December 1899 from the ISO date-value.
            cell->kind = SerialFromIsoText(QString::fromLatin1(dateValue), &serial) ? TCell::Date : TCell::Error;
            cell->number = serial;
        } else if (type == "time") {
            double fraction = 0;
            // A time cell becomes a Date cell holding a day fraction, e.g. PT12H gives 0.5.
            cell->kind = DayFractionFromDuration(QString::fromLatin1(timeValue), &fraction) ? TCell::Date : TCell::Error;
            cell->number = fraction;
        } else if (type == "boolean") {
            cell->kind = TCell::Boolean;
            // Any boolean-value other than "true" counts as 0.
            cell->number = boolValue == "true" ? 1 : 0;
        } else if (type == "string" || !text.isEmpty()) {
            cell->kind = TCell::Text;
            cell->text = !stringValue.isNull() ? DecodeCellUtf8(stringValue, &cell->replaced) : text;
            cell->replaced = cell->replaced || (stringValue.isNull() && replaced);
        }
        return true;
    }

    // The text of a cell: its paragraphs joined by line breaks, with the
    // space, tab and line-break elements written out; notes left out.
    bool ReadParagraphs(TXmlScanner &xml, QString *result, bool *replaced)
    {
        // The text is gathered as UTF-8 bytes and decoded once, after the cell ends.
        QByteArray text;
        int paragraphs = 0;
        int depth = 0;
        for (;;) {
            // A cell holds at most 32767 characters in any spreadsheet; the
            // space elements could otherwise blow a small file up.
            if (text.size() > 4 * kMaxCellText)
                text.truncate(4 * kMaxCellText);
            // Inside a paragraph (depth > 0) the character data counts. At the cell's own level,
            // text between tags is passed over.
            const bool ok = depth > 0 ? xml.TextThenTag(&text) : xml.NextTag();
            if (!ok)
                return false;
            const TXmlScanner::TKind kind = xml.kind();
            if (kind == TXmlScanner::End) {
                // An end tag at depth 0 closes the cell itself.
                if (depth == 0)
                    break; // end of the cell
                --depth;
                continue;
            }
            // Notes, ruby text and frames are skipped with all their content, so they never enter
            // the cell text.
            if (xml.NameIs("annotation") || xml.NameIs("note") || xml.NameIs("ruby-text") || xml.NameIs("frame")) {
                if (!xml.SkipElement())
                    return false;
                continue;
            }
            // Top-level paragraphs are joined by '\n': paragraphs "a" and "b" give "a\nb".
            if (depth == 0 && (xml.NameIs("p") || xml.NameIs("h"))) {
                if (paragraphs++ > 0)
                    text += '\n';
            } else if (xml.NameIs("s")) {
                // A missing or bad count parses as 0 and still gives one space; the clamp keeps a
                // single element to 1000 spaces.
                const int n = xml.Attribute("c").toInt();
                text += QByteArray(std::clamp(n, 1, 1000), ' ');
            } else if (xml.NameIs("tab")) {
                text += '\t';
            } else if (xml.NameIs("line-break")) {
                text += '\n';
            }
            // Only start tags open a level; self-closing ones such as a space or tab add their
            // text and close at once.
            if (kind == TXmlScanner::Start)
                ++depth;
        }
        *result = DecodeCellUtf8(text, replaced);
        // One past the most a cell holds: the import refuses it, naming the cell.
        if (result->size() > kMaxCellChars + 1)
            result->truncate(kMaxCellChars + 1);
        return true;
    }

    TZipPackage FZip;
    TSheet::TBuilder &FBuilder;
    TSheetLimits FLimits;
    bool FFirstTableOnly = false;
};

} // namespace

// Each call builds a fresh reader, so no zip or table choice carries over between files.
bool ReadOdsSheet(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits, QString *error)
{
    TOdsReader reader(fileName, builder, limits);
    return reader.Read(error);
}

} // namespace blanker
