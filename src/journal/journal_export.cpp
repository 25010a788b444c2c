// The journal's records as texts: the columns of the exports and the
// window, the filter's caption, and the CSV file.

#include "journal/journal_sql.h"

#include "check/group_check.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace blanker {

using namespace journal;

// The 22 header texts, in the same order as the 22 values TJournalRowTexts returns for a record; a
// column added here needs its value at the same place there, or the CSV and the window's columns
// shift against their headers.
QStringList JournalColumns()
{
    return {QStringLiteral("Дата і час"),     QStringLiteral("Група"),          QStringLiteral("Випускник"),
            QStringLiteral("Серія"),          QStringLiteral("Номер"),          QStringLiteral("Реєстраційний номер"),
            QStringLiteral("Розворот"),       QStringLiteral("З бланком"),      QStringLiteral("Принтер"),
            QStringLiteral("Завдання"),       QStringLiteral("Відомість"),      QStringLiteral("SHA-256 відомості"),
            QStringLiteral("Макет"),          QStringLiteral("Надрукував"),     QStringLiteral("Зіпсовано"),
            QStringLiteral("Причина"),        QStringLiteral("Позначив"),       QStringLiteral("Коли позначено"),
            QStringLiteral("Стан"),           QStringLiteral("Стан встановив"), QStringLiteral("Коли встановлено"),
            QStringLiteral("Комп’ютер")};
}

// Turns one record into its 22 cell texts and keeps the texts of the last job seen, so that a run
// of sheets of one job, as Read delivers them, reuses them; FJob holds the nine job texts in the
// order they are filled below.
QStringList TJournalRowTexts::operator()(const TJournalRecord &r)
{
    // The job's texts (its time, file name, …) are made once per job.
    if (FJobId != r.JobId || FJob.isEmpty()) {
        // FJob.isEmpty() forces the first fill, when FJobId may already equal the record's job id.
        FJobId = r.JobId;
        // A job number of 0 or below shows as an empty cell, and the sheet file shows only its
        // file name, without its folders.
        FJob = {ShownTime(r.PrintedAt),
                r.Group,
                r.WithBlank ? QStringLiteral("так") : QStringLiteral("ні"),
                r.Printer,
                r.JobNumber > 0 ? QString::number(r.JobNumber) : QString(),
                QFileInfo(r.SheetFile).fileName(),
                r.SheetSha256,
                r.Layout,
                r.PrintedBy};
    }
    // FJob's indexes are 0 time, 1 group, 2 with-blank, 3 printer, 4 job number, 5 file name, 6
    // hash, 7 layout and 8 printed-by, with the sheet's own values placed between them; a time
    // never set shows as an empty cell because ShownTime returns empty text for an invalid time.
    return {FJob[0],
            FJob[1],
            r.Sheet.Graduate,
            r.Sheet.Seria,
            r.Sheet.Number,
            r.Sheet.RegNum,
            SpreadName(r.Sheet.Spread),
            FJob[2],
            FJob[3],
            FJob[4],
            FJob[5],
            FJob[6],
            FJob[7],
            FJob[8],
            r.Spoiled ? QStringLiteral("так") : QString(),
            r.SpoiledReason,
            r.SpoiledBy,
            ShownTime(r.SpoiledAt),
            SheetStatusName(r.Status),
            r.SettledBy,
            ShownTime(r.SettledAt),
            r.Computer};
}

// Uses a fresh converter, so nothing is cached between calls; for many records one
// TJournalRowTexts should be reused, as the CSV export does.
QStringList JournalRowTexts(const TJournalRecord &record)
{
    return TJournalRowTexts()(record);
}

// Joins the filter's set parts with ", " in a fixed order: from, to, group, search,
// unsettled-only; with none set it names all records. Dates use day.month.year, and the search is
// shown trimmed, as FilterClause uses it.
QString JournalFilterCaption(const TJournalFilter &filter)
{
    QStringList parts;
    if (filter.From.isValid())
        parts << QStringLiteral("з %1").arg(filter.From.toString(QStringLiteral("dd.MM.yyyy")));
    if (filter.To.isValid())
        parts << QStringLiteral("по %1").arg(filter.To.toString(QStringLiteral("dd.MM.yyyy")));
    if (!filter.Group.isEmpty())
        parts << QStringLiteral("група %1").arg(filter.Group);
    if (!filter.Graduate.trimmed().isEmpty())
        parts << QStringLiteral("пошук «%1»").arg(filter.Graduate.trimmed());
    if (filter.UnsettledOnly)
        parts << QStringLiteral("лише аркуші, про які невідомо, чи їх надруковано");
    return parts.isEmpty() ? QStringLiteral("усі записи") : parts.join(QStringLiteral(", "));
}

// The journal is held by reference and must outlive the returned source, while the filter is
// copied; each call of the source runs a new Read.
TRecordSource RecordsOf(const TPrintJournal &journal, const TJournalFilter &filter)
{
    return [&journal, filter](const TRecordVisitor &visit, QString *error) { return journal.Read(filter, visit, error); };
}

// The list is held by reference as well; a false from the visitor stops the loop, and the result
// is true in every case since a list has no read error.
TRecordSource RecordsOf(const QList<TJournalRecord> &records)
{
    return [&records](const TRecordVisitor &visit, QString *) {
        for (const TJournalRecord &r : records)
            if (!visit(r))
                break;
        return true;
    };
}

// Picks the format by the suffix in any case: "Out.XLSX" gives "xlsx", and "out.txt" gives an
// empty text.
QString ExportFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("csv"))
        return suffix;
    return QString();
}

// A text beginning with =, +, -, @, a tab, CR or LF gets a leading apostrophe, so "=1+1" becomes
// "'=1+1" and "-5" becomes "'-5"; an empty text stays empty.
QString CsvSafeText(const QString &text)
{
    // A spreadsheet takes a cell beginning so for a formula: the apostrophe
    // keeps it the text it is.
    if (!text.isEmpty() && QStringView(u"=+-@\t\r\n").contains(text.front()))
        return u'\'' + text;
    return text;
}

QString CsvField(const QString &value)
{
    QString out = CsvSafeText(value);
    // Quoting comes after the apostrophe is added: a field with a comma, quote or line break is
    // wrapped in quotes with each inner quote doubled, so a"b becomes "a""b".
    if (out.contains(u',') || out.contains(u'"') || out.contains(u'\n') || out.contains(u'\r'))
        out = u'"' + out.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return out;
}

// Writes a header and every record of the source through a QSaveFile, so the file at path is
// replaced only at commit, after all rows are written, and a failed export leaves an existing file
// as it was. result is filled only on success; error may be null.
bool ExportJournalCsv(const TRecordSource &records, const QString &path, QString *error, TExportResult *result)
{
    QString dummy;
    if (!error)
        error = &dummy;
    TExportResult done;
    QSaveFile out(path);
    auto writeFailed = [&] {
        *error = QStringLiteral("Не вдалося записати «%1»: %2")
                     .arg(QDir::toNativeSeparators(path),
                          out.errorString().isEmpty() ? QStringLiteral("помилка запису") : out.errorString());
        out.cancelWriting();
        return false;
    };
    if (!out.open(QIODevice::WriteOnly))
        return writeFailed();
    // Lines are gathered into chunks of about a megabyte before they are written.
    QByteArray chunk("\xEF\xBB\xBF");
    QString line;
    bool written = true;
    auto add = [&](const QStringList &values) {
        line.clear();
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += u',';
            line += CsvField(values[i]);
        }
        chunk += line.toUtf8();
        chunk += "\r\n";
        // The chunk is written once it reaches 1 << 20 = 1,048,576 bytes; after any short write,
        // written stays false and every later write is skipped.
        if (chunk.size() >= (1 << 20)) {
            written = written && out.write(chunk) == chunk.size();
            chunk.clear();
        }
    };
    add(JournalColumns());
    TJournalRowTexts texts;
    QString readError;
    // The visitor returns written, so a failed write stops the read early; the source then returns
    // true, and the failure is caught by the check after the last chunk.
    const bool read = records(
        [&](const TJournalRecord &r) {
            add(texts(r));
            ++done.Rows;
            done.Spoiled += r.Spoiled ? 1 : 0;
            return written;
        },
        &readError);
    // A read error is reported in place of any write error, and the partial file is discarded.
    if (!read) {
        *error = readError;
        out.cancelWriting();
        return false;
    }
    // The last, partial chunk is written here, which is the whole file when it stays under a
    // megabyte; commit can still fail after it.
    written = written && out.write(chunk) == chunk.size();
    if (!written || !out.commit())
        return writeFailed();
    if (result)
        *result = done;
    return true;
}

bool ExportJournalCsv(const QList<TJournalRecord> &records, const QString &path, QString *error)
{
    return ExportJournalCsv(RecordsOf(records), path, error);
}

bool ExportJournalXlsx(const QList<TJournalRecord> &records, const QString &caption, const QString &path,
                       QString *error)
{
    return ExportJournalXlsx(RecordsOf(records), caption, path, error);
}

} // namespace blanker
