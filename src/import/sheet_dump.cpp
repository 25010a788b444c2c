/*
 * Writes the imported graduates, header lists and import messages as one JSON object, built by
 * hand as UTF-8 bytes. The header values come from the TImportResult, and the lists and graduates
 * come from the state. Strings go through JsonString, lists of strings through JsonStrings, and
 * birthdays through JsonDate. Every graduate is written with the same thirteen keys in a fixed
 * order.
 */
#include "import/sheet_dump.h"

#include "state/app_state.h"
#include "text/locale_format.h"

#include <cmath>

namespace blanker {

namespace {

QByteArray JsonString(const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20) {
                out += "\\u00";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

QByteArray JsonStrings(const QStringList &list)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += JsonString(list[i]);
    }
    out += ']';
    return out;
}

QByteArray JsonDate(double serial)
{
    // A serial of 0 or one that is not finite is written as null instead of a date.
    if (serial == 0 || !std::isfinite(serial))
        return "null";
    return JsonString(DateFromSerial(serial).toString(Qt::ISODate));
}

} // namespace

QByteArray GradeSheetJson(const TAppState &state, const TImportResult &result)
{
    QByteArray out = "{\n";
    out += "  \"templateVersion\": " + QByteArray::number(result.TemplateVersion) + ",\n";
    out += "  \"markSystem\": " + QByteArray::number(result.MarkSystem) + ",\n";
    out += "  \"dpaNames\": " + JsonStrings(state.DpaNames) + ",\n";
    out += "  \"subjectNames\": " + JsonStrings(state.SubjectNames.items()) + ",\n";
    out += "  \"pupils\": [";
    for (qsizetype i = 0; i < state.Pupils.size(); ++i) {
        const TPupil &p = state.Pupils[i];
        // Each graduate object goes on its own line, with commas between them.
        out += i > 0 ? ",\n    {" : "\n    {";
        // Adds `"key": value`, preceded by ", " unless it is the first field of the object.
        auto field = [&](const char *key, const QByteArray &value, bool first = false) {
            if (!first)
                out += ", ";
            out += '"';
            out += key;
            out += "\": ";
            out += value;
        };
        field("FIO", JsonString(p.FIO), true);
        field("Seria", JsonString(p.Seria));
        field("Number", JsonString(p.Number));
        field("RegNum", JsonString(p.RegNum));
        field("Birthday", JsonDate(p.Birthday));
        field("PrevDoc", JsonString(p.PrevDoc));
        field("EntryConditions", JsonString(p.EntryConditions));
        field("AllInsts", JsonString(p.AllInsts));
        field("AllStudyTimes", JsonString(p.AllStudyTimes));
        field("DiplomWork", JsonString(p.DiplomWork));
        field("AttestationInfo", JsonString(p.AttestationInfo));
        field("DPA", JsonStrings(p.DPA));
        field("Marks", JsonStrings(p.Marks));
        out += '}';
    }
    // An empty list closes as "[]" on the same line.
    out += state.Pupils.isEmpty() ? "],\n" : "\n  ],\n";
    QStringList warnings;
    // Every message goes under "warnings", errors included, as text only; its kind is dropped.
    for (const TImportMessage &m : result.Messages)
        warnings.append(m.Text);
    out += "  \"warnings\": " + JsonStrings(warnings) + "\n}\n";
    return out;
}

} // namespace blanker
