// OpenDocument spreadsheets (.ods): the active table of content.xml, with
// repeated rows and columns, typed values and dates.

#include "import/sheet_formats.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace blanker {

namespace {

const QLatin1String kTableNs("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QLatin1String kOfficeNs("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QLatin1String kTextNs("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
constexpr qsizetype kMaxCellText = 32767;
const QLatin1String kCalcExtNs("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0");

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
    if (zip.Find(QStringLiteral("settings.xml")).isEmpty())
        return QString();
    QString error;
    QIODevice *dev = zip.Stream(QStringLiteral("settings.xml"), &error);
    if (!dev)
        return QString();
    QXmlStreamReader xml(dev);
    QString name;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("config-item")
            && AttributeValue(xml, "name") == QLatin1String("ActiveTable")) {
            name = xml.readElementText();
            break;
        }
    }
    zip.StreamProblem();
    return name;
}

// "PT12H30M15S" as a fraction of a day; false when it is no duration.
bool DayFractionFromDuration(QStringView text, double *value)
{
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
    if (!number.isEmpty())
        return false;
    *value = (negative ? -seconds : seconds) / 86400.0;
    return std::isfinite(*value);
}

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
        const QString active = ActiveTableName(FZip);
        QIODevice *dev = FZip.Stream(QStringLiteral("content.xml"), error);
        if (!dev)
            return false;
        QXmlStreamReader xml(dev);
        bool found = false;
        bool stop = false;
        // The active table, or the first one when none is named (or the
        // named one does not exist, which only a second pass would tell:
        // the first table is remembered as a fallback by reading it too).
        while (!stop && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("table") && xml.namespaceUri() == kTableNs) {
                const QString name = xml.attributes().value(kTableNs, QLatin1String("name")).toString();
                if (!active.isEmpty() && name != active && !FFirstTableOnly) {
                    xml.skipCurrentElement();
                    continue;
                }
                found = true;
                stop = ReadTable(xml);
                break;
            }
        }
        QString problem = FZip.StreamProblem();
        if (problem.isEmpty() && xml.hasError() && !stop)
            problem = QStringLiteral("файл пошкоджено (помилка XML: %1)").arg(xml.errorString());
        if (!problem.isEmpty()) {
            *error = problem;
            return false;
        }
        if (!found && !active.isEmpty() && !FFirstTableOnly) {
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
    // Reads the rows of the table; true when reading stopped early.
    bool ReadTable(QXmlStreamReader &xml)
    {
        int row = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("table"))
                return false;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("table-row")) {
                int repeat = xml.attributes().value(kTableNs, QLatin1String("number-rows-repeated")).toInt();
                if (repeat < 1)
                    repeat = 1;
                std::vector<std::pair<int, TCell>> cells;
                ReadRow(xml, &cells);
                if (cells.empty()) {
                    row = int(std::min<qint64>(qint64(row) + repeat, 1 << 30)); // empty rows: nothing to keep
                    continue;
                }
                for (int k = 0; k < repeat; ++k) {
                    ++row;
                    if (!FBuilder.BeginRow(row))
                        return true;
                    for (const auto &[col, cell] : cells)
                        FBuilder.SetCell(col, cell);
                    if (!FBuilder.EndRow())
                        return true;
                }
            } else if (xml.name() == QLatin1String("table-columns") || xml.name() == QLatin1String("table-column")
                       || xml.name() == QLatin1String("shapes") || xml.name() == QLatin1String("named-expressions")) {
                xml.skipCurrentElement();
            }
        }
        return false;
    }

    void ReadRow(QXmlStreamReader &xml, std::vector<std::pair<int, TCell>> *cells)
    {
        int col = 0;
        bool cutOff = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("table-row"))
                return;
            if (!xml.isStartElement())
                continue;
            const bool covered = xml.name() == QLatin1String("covered-table-cell");
            if (!covered && xml.name() != QLatin1String("table-cell")) {
                xml.skipCurrentElement();
                continue;
            }
            int repeat = xml.attributes().value(kTableNs, QLatin1String("number-columns-repeated")).toInt();
            if (repeat < 1)
                repeat = 1;
            TCell cell = ReadCell(xml);
            if (cell.kind != TCell::Empty) {
                for (int k = 1; k <= repeat; ++k) {
                    if (col + k > FLimits.MaxColumns) {
                        if (!cutOff) // remembered once as cut off
                            cells->emplace_back(FLimits.MaxColumns + 1, cell);
                        cutOff = true;
                        break;
                    }
                    cells->emplace_back(col + k, cell);
                }
            }
            col = int(std::min<qint64>(qint64(col) + repeat, FLimits.MaxColumns + 1));
        }
    }

    TCell ReadCell(QXmlStreamReader &xml)
    {
        const auto a = xml.attributes();
        const QString type = a.value(kOfficeNs, QLatin1String("value-type")).toString();
        const QStringView value = a.value(kOfficeNs, QLatin1String("value"));
        const QString dateValue = a.value(kOfficeNs, QLatin1String("date-value")).toString();
        const QString timeValue = a.value(kOfficeNs, QLatin1String("time-value")).toString();
        const QString boolValue = a.value(kOfficeNs, QLatin1String("boolean-value")).toString();
        const bool hasStringValue = a.hasAttribute(kOfficeNs, QLatin1String("string-value"));
        const QString stringValue = a.value(kOfficeNs, QLatin1String("string-value")).toString();
        const QString extType = a.value(kCalcExtNs, QLatin1String("value-type")).toString();
        const QString text = ReadParagraphs(xml);

        TCell cell;
        if (extType == QLatin1String("error")) {
            cell.kind = TCell::Error;
        } else if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
            bool ok = false;
            const double v = value.toDouble(&ok);
            cell.kind = ok && std::isfinite(v) ? TCell::Number : TCell::Error;
            cell.number = ok ? v : 0;
        } else if (type == QLatin1String("date")) {
            double serial = 0;
            cell.kind = SerialFromIsoText(dateValue, &serial) ? TCell::Date : TCell::Error;
            cell.number = serial;
        } else if (type == QLatin1String("time")) {
            double fraction = 0;
            cell.kind = DayFractionFromDuration(timeValue, &fraction) ? TCell::Date : TCell::Error;
            cell.number = fraction;
        } else if (type == QLatin1String("boolean")) {
            cell.kind = TCell::Boolean;
            cell.number = boolValue == QLatin1String("true") ? 1 : 0;
        } else if (type == QLatin1String("string") || !text.isEmpty()) {
            cell.kind = TCell::Text;
            cell.text = hasStringValue ? stringValue : text;
        }
        return cell;
    }

    // The text of a cell: its paragraphs joined by line breaks, with the
    // space, tab and line-break elements written out; notes left out.
    QString ReadParagraphs(QXmlStreamReader &xml)
    {
        QString text;
        int paragraphs = 0;
        int depth = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement()) {
                if (depth == 0)
                    return text; // end of the cell
                --depth;
                continue;
            }
            // A cell holds at most 32767 characters in any spreadsheet; the
            // space elements could otherwise blow a small file up.
            if (text.size() > kMaxCellText)
                text.truncate(kMaxCellText);
            if (xml.isCharacters()) {
                if (depth > 0)
                    text += xml.text();
                continue;
            }
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            if (name == QLatin1String("annotation") || name == QLatin1String("note")
                || name == QLatin1String("ruby-text") || name == QLatin1String("frame")) {
                xml.skipCurrentElement();
                continue;
            }
            if (depth == 0 && (name == QLatin1String("p") || name == QLatin1String("h"))) {
                if (paragraphs++ > 0)
                    text += u'\n';
            } else if (xml.namespaceUri() == kTextNs && name == QLatin1String("s")) {
                int n = xml.attributes().value(kTextNs, QLatin1String("c")).toInt();
                text += QString(std::clamp(n, 1, 1000), u' ');
            } else if (name == QLatin1String("tab")) {
                text += u'\t';
            } else if (name == QLatin1String("line-break")) {
                text += u'\n';
            }
            ++depth;
        }
        return text;
    }

    TZipPackage FZip;
    TSheet::TBuilder &FBuilder;
    TSheetLimits FLimits;
    bool FFirstTableOnly = false;
};

} // namespace

bool ReadOdsSheet(const QString &fileName, TSheet::TBuilder &builder, const TSheetLimits &limits, QString *error)
{
    TOdsReader reader(fileName, builder, limits);
    return reader.Read(error);
}

} // namespace blanker
