// The journal's exports over hostile records: the input, taken as UTF-16 so
// that lone surrogates and every control reach the writers, is cut at U+0001
// into the texts of two sheets of one job and a third of another job (the
// group, the printer, the file and layout names, who printed, the graduate,
// the series, number and registration number, the reason a sheet was
// spoiled). The CSV must read back, field by field, as the journal's rows
// (a text a spreadsheet would take for a formula with an apostrophe before
// it); the .xlsx must be a workbook whose sheet is well-formed XML with
// every text of every row in a cell of its own.

#include "fuzz_support.h"
#include "journal/print_journal.h"
#include "text/zip_archive.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cstdlib>

using namespace blanker;

namespace {

QString Field(const QStringList &fields, int i)
{
    return fields.value(i).left(40000);
}

// The fields of a CSV of ";" with quoted fields ("" for a quote), lines
// ended by CR LF.
QList<QStringList> ReadCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field;
            field.clear();
            rows << row;
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// The text as UTF-8 holds it: Qt writes a lone surrogate as "?" (and
// QString::fromUtf8 would drop a byte-order mark at the start, so it is no
// way to tell).
QString AsWritten(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[++i];
        } else {
            out += text[i].isSurrogate() ? QChar(u'?') : text[i];
        }
    }
    return out;
}

// Cells with a text of their own in each row of the sheet, by row number.
bool ReadSheetCells(const QString &xlsx, QMap<int, int> *cells)
{
    QFile file(xlsx);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    TZipReader zip(&file);
    if (!zip.Open())
        return false;
    QByteArray sheet;
    bool found = false;
    for (bool more = zip.GoToFirst(); more && !found; more = zip.GoToNext()) {
        TZipReader::TEntry entry;
        if (!zip.Current(&entry) || entry.Name != QLatin1String("xl/worksheets/sheet1.xml"))
            continue;
        if (!zip.OpenCurrent())
            return false;
        char buf[65536];
        qint64 n;
        while ((n = zip.Read(buf, sizeof buf)) > 0)
            sheet.append(buf, n);
        if (n < 0 || !zip.CloseCurrent())
            return false;
        found = true;
    }
    if (!found)
        return false;
    QXmlStreamReader xml(sheet);
    int row = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row"))
            row = xml.attributes().value(QLatin1String("r")).toInt();
        else if (xml.name() == QLatin1String("t") && !xml.readElementText().isEmpty())
            ++(*cells)[row];
    }
    return !xml.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size & ~size_t(1)));
    const QStringList f = QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2).split(QChar(1));
    TJournalRecord r;
    r.Id = 1;
    r.JobId = 1;
    r.PrintedAt = QDateTime(QDate(2026, 12, 13), QTime(15, 32));
    r.Group = Field(f, 0);
    r.Printer = Field(f, 1);
    r.JobNumber = 41;
    r.SheetFile = QStringLiteral("/home/u/") + Field(f, 2);
    r.SheetSha256 = Field(f, 3);
    r.Layout = Field(f, 4);
    r.PrintedBy = Field(f, 5);
    r.Sheet = {Field(f, 6), Field(f, 7), Field(f, 8), Field(f, 9), pTitul};
    TJournalRecord spoiled = r;
    spoiled.Id = 2;
    spoiled.Sheet.Spread = pBack;
    spoiled.Spoiled = true;
    spoiled.SpoiledReason = Field(f, 10);
    spoiled.SpoiledBy = Field(f, 11);
    spoiled.SpoiledAt = QDateTime(QDate(2026, 12, 14), QTime(9, 5));
    TJournalRecord other = r;
    other.Id = 3;
    other.JobId = 2;
    other.Group = Field(f, 12);
    other.Sheet.Graduate = Field(f, 13);
    const QList<TJournalRecord> records = {r, spoiled, other};

    // The CSV: strict UTF-8 with a byte-order mark, a header and a row per
    // record, each field as the journal shows it.
    const QString csv = fuzz::Folder() + QStringLiteral("journal.csv");
    QString error;
    if (!ExportJournalCsv(records, csv, &error))
        std::abort();
    QFile in(csv);
    if (!in.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray written = in.readAll();
    if (!written.startsWith("\xEF\xBB\xBF"))
        std::abort();
    QStringDecoder strict(QStringDecoder::Utf8);
    const QString text = strict.decode(written.mid(3));
    if (strict.hasError())
        std::abort();
    const QList<QStringList> rows = ReadCsv(text);
    if (rows.size() != records.size() + 1 || rows[0] != JournalColumns())
        std::abort();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QStringList expected = JournalRowTexts(records[i]);
        if (rows[i + 1].size() != expected.size())
            std::abort();
        for (qsizetype c = 0; c < expected.size(); ++c) {
            const QString value = AsWritten(expected[c]);
            if (rows[i + 1][c] != CsvSafeText(value))
                std::abort();
            if (!rows[i + 1][c].isEmpty() && QStringLiteral("=+-@\t\r").contains(rows[i + 1][c][0]))
                std::abort();
        }
    }

    // The workbook: every text of a record in its cell.
    const QString xlsx = fuzz::Folder() + QStringLiteral("journal.xlsx");
    if (!ExportJournalXlsx(records, QStringLiteral("усі записи"), xlsx, &error))
        std::abort();
    QMap<int, int> cells;
    if (!ReadSheetCells(xlsx, &cells))
        std::abort();
    constexpr int kFirstRecordRow = 5; // the title, the filter, a gap, the header
    for (qsizetype i = 0; i < records.size(); ++i) {
        int texts = 0;
        for (const QString &value : JournalRowTexts(records[i]))
            texts += value.isEmpty() || value.startsWith(QChar(0)) ? 0 : 1;
        if (cells.value(kFirstRecordRow + int(i)) != texts)
            std::abort();
    }
    return 0;
}
