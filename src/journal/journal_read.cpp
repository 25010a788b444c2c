// Reading the journal: the records of a filter as a stream or a page, the
// totals, the groups, the earlier print of a blank; SQLite's and the
// server's answers in the user's words, and what their SQL does differently.

#include "journal/journal_sql.h"

#include "check/group_check.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace blanker {

namespace journal {

// SQLite's extended result codes carry the primary code in their low byte, so masking with 0xff
// lets the constants below match extended codes too; an empty or non-numeric native code gives 0.
int SqliteCode(const QSqlError &e)
{
    return e.nativeErrorCode().toInt() & 0xff;
}

// Both codes mean another connection holds a lock on the database.
bool IsBusy(const QSqlError &e)
{
    const int code = SqliteCode(e);
    return code == kSqliteBusy || code == kSqliteLocked;
}

// Both codes mean the file's contents cannot be used, as opposed to the file being out of reach.
bool IsDamage(const QSqlError &e)
{
    const int code = SqliteCode(e);
    return code == kSqliteCorrupt || code == kSqliteNotADb;
}

// Maps the primary code to a short clause in the user's language, which callers put inside a
// sentence; a code without a case falls through to the generic texts below.
QString FaultText(const QSqlError &e)
{
    const int code = SqliteCode(e);
    switch (code) {
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("журнал зайнятий іншою копією програми");
    case kSqliteReadOnly:
        return QStringLiteral("файл журналу доступний лише для читання (можливо, він належить іншому користувачеві)");
    case kSqliteFull:
        return QStringLiteral("на диску закінчилося місце");
    case kSqliteIoErr:
        return QStringLiteral("помилка читання або запису диска");
    case kSqliteCantOpen:
        return QStringLiteral("файл журналу не вдалося відкрити (немає папки або доступу до неї)");
    case kSqliteCorrupt:
    case kSqliteNotADb:
        return QStringLiteral("журнал пошкоджено");
    case kSqlitePerm:
    case kSqliteAuth:
        return QStringLiteral("немає доступу до файлу журналу");
    case kSqliteConstraint:
        return QStringLiteral("запис суперечить уже наявному в журналі");
    case kSqliteError:
        return QStringLiteral("у журналі немає потрібних таблиць або граф");
    default:
        break;
    }
    // Code 0 means no native code came with the error, so there is no number to show.
    if (code == 0)
        return QStringLiteral("помилка бази даних журналу");
    return QStringLiteral("помилка бази даних журналу (код %1)").arg(e.nativeErrorCode());
}

QString TDialect::Begin() const
{
    // For SQLite, BEGIN IMMEDIATE takes the write lock at once, so a second writer meets busy at
    // the start of its transaction rather than partway through it.
    return Server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

QString TDialect::Contains(const QString &column) const
{
    // Both functions count from 1 and give 0 when the needle is absent, so "> 0" means the column
    // contains it; the needle is the next bound value.
    return Server ? QStringLiteral("strpos(%1, ?) > 0").arg(column) : QStringLiteral("instr(%1, ?) > 0").arg(column);
}

QString TDialect::Returning() const
{
    // Only the server's statements get the id back from the insert itself; for SQLite the text is
    // empty.
    return Server ? QStringLiteral(" RETURNING id") : QString();
}

bool TDialect::IsUniqueViolation(const QSqlError &e) const
{
    // 23505 is PostgreSQL's unique_violation state; for SQLite any constraint failure counts.
    return Server ? e.nativeErrorCode() == QLatin1String("23505") : SqliteCode(e) == kSqliteConstraint;
}

bool TDialect::IsBusy(const QSqlError &e) const
{
    // Never true for the server, whose waits for locked rows are bounded by the lock_timeout that
    // ParseServer sets.
    return !Server && journal::IsBusy(e);
}

bool TDialect::IsConnectionLost(const QSqlError &e) const
{
    // Only server errors count, and an invalid error, meaning none at all, is never a lost
    // connection.
    if (!Server || !e.isValid())
        return false;
    // Without a SQLSTATE the server never answered; class 08 is the
    // connection's, 57P01..57P03 a server shut down or starting.
    const QString state = e.nativeErrorCode();
    return state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"));
}

QString TDialect::FaultText(const QSqlError &e) const
{
    return Server ? ServerFaultText(e) : journal::FaultText(e);
}

QVariant Text(const QString &value)
{
    // A null text is bound as an empty one, so NOT NULL columns accept it and '=' comparisons can
    // match stored empty texts; an empty but non-null text passes unchanged.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QString SpreadKey(TPart spread)
{
    // Any part other than pBack is stored as "title", and SpreadOf reads every key other than
    // "back" as pTitul.
    return spread == pBack ? QStringLiteral("back") : QStringLiteral("title");
}

TPart SpreadOf(const QString &key)
{
    return key == QLatin1String("back") ? pBack : pTitul;
}

QString StatusKey(TSheetStatus status)
{
    // Printed leaves the switch to share the default text below, which also covers any value
    // outside the enum.
    switch (status) {
    case TSheetStatus::Sent:
        return QStringLiteral("sent");
    case TSheetStatus::NotPrinted:
        return QStringLiteral("not-printed");
    case TSheetStatus::Printed:
        break;
    }
    return QStringLiteral("printed");
}

// Every key other than the two below, including "printed" and an empty one, reads as Printed.
TSheetStatus StatusOf(const QString &key)
{
    if (key == QLatin1String("sent"))
        return TSheetStatus::Sent;
    if (key == QLatin1String("not-printed"))
        return TSheetStatus::NotPrinted;
    return TSheetStatus::Printed;
}

QString StampText(const QDateTime &at)
{
    // Fixing the time to its own current offset makes the ISO text carry that offset, so stamps
    // written in different zones keep their instant.
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate);
}

QDateTime StampFrom(const QString &text)
{
    // An empty or NULL column gives an invalid time, which ShownTime shows as an empty cell; a
    // parsed stamp is turned into local time.
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODate).toLocalTime();
}

QString ShownTime(const QDateTime &at)
{
    return at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

QString NameKey(const QString &name)
{
    // Collapses and trims whitespace and folds case, so "  Ab   CD " and "ab cd" give the same
    // key; graduate_key and the searches on it use this form.
    return name.simplified().toCaseFolded();
}

QString RecordSelect(int version)
{
    // Journals before version 2 lack these four columns, and those before version 3 lack the
    // computer, so constants take their places and every version selects the same 24 columns, 0 to
    // 23, in the order RecordFrom reads them.
    const QString since2 = version >= 2 ? QStringLiteral("s.status, s.settled_by, s.settled_at, s.replaces")
                                        : QStringLiteral("'printed', NULL, NULL, NULL");
    const QString since3 = version >= 3 ? QStringLiteral("j.computer") : QStringLiteral("''");
    return QStringLiteral("SELECT s.id, j.id, j.printed_at, j.printer, j.job_number, j.sheet_file, j.sheet_sha256, j.grp,"
                          " j.layout, j.with_blank, j.printed_by, s.graduate, s.seria, s.number, s.reg_number, s.spread,"
                          " s.spoiled_reason, s.spoiled_by, s.spoiled_at, %1, %2 FROM sheets s JOIN jobs j ON j.id = s.job_id")
        .arg(since2, since3);
}

TJournalRecord RecordFrom(const QSqlQuery &q, const TJournalRecord *previous)
{
    // Builds a record from the current row of a RecordSelect query; when previous is of the same
    // job, the job's fields are copied from it rather than read and parsed again for each sheet.
    TJournalRecord r;
    r.Id = q.value(0).toLongLong();
    r.JobId = q.value(1).toLongLong();
    if (previous && previous->JobId == r.JobId) {
        r.PrintedAt = previous->PrintedAt;
        r.Printer = previous->Printer;
        r.JobNumber = previous->JobNumber;
        r.SheetFile = previous->SheetFile;
        r.SheetSha256 = previous->SheetSha256;
        r.Group = previous->Group;
        r.Layout = previous->Layout;
        r.WithBlank = previous->WithBlank;
        r.PrintedBy = previous->PrintedBy;
        r.Computer = previous->Computer;
    } else {
        r.PrintedAt = StampFrom(q.value(2).toString());
        r.Printer = q.value(3).toString();
        r.JobNumber = q.value(4).toLongLong();
        r.SheetFile = q.value(5).toString();
        r.SheetSha256 = q.value(6).toString();
        r.Group = q.value(7).toString();
        r.Layout = q.value(8).toString();
        r.WithBlank = q.value(9).toInt() != 0;
        r.PrintedBy = q.value(10).toString();
        // Column 23 belongs to the job, so it is read in this branch although it comes last in the
        // select.
        r.Computer = q.value(23).toString();
    }
    r.Sheet.Graduate = q.value(11).toString();
    r.Sheet.Seria = q.value(12).toString();
    r.Sheet.Number = q.value(13).toString();
    r.Sheet.RegNum = q.value(14).toString();
    r.Sheet.Spread = SpreadOf(q.value(15).toString());
    // A sheet counts as spoiled only when spoiled_at is set, and its reason and author are read
    // only then, so they stay empty otherwise.
    const QVariant spoiledAt = q.value(18);
    r.Spoiled = !spoiledAt.isNull();
    if (r.Spoiled) {
        r.SpoiledReason = q.value(16).toString();
        r.SpoiledBy = q.value(17).toString();
        r.SpoiledAt = StampFrom(spoiledAt.toString());
    }
    // Journals before version 2 select the constant 'printed' here, which gives Printed.
    r.Status = StatusOf(q.value(19).toString());
    // The settling author and time are read only when settled_at is set.
    const QVariant settledAt = q.value(21);
    if (!settledAt.isNull()) {
        r.SettledBy = q.value(20).toString();
        r.SettledAt = StampFrom(settledAt.toString());
    }
    // A NULL replaces gives 0, meaning the sheet replaces no earlier one.
    r.Sheet.Replaces = q.value(22).toLongLong();
    return r;
}

bool FilterNeedsJobs(const TJournalFilter &filter)
{
    // True when the filter uses a column of jobs (the group or a date); Totals joins jobs only
    // then, since a graduate search and unsettled-only need sheets alone.
    return !filter.Group.isEmpty() || filter.From.isValid() || filter.To.isValid();
}

// Builds the WHERE clause and appends its bound values to values in the order of its placeholders;
// an empty filter gives an empty text, so a caller can add conditions with WHERE or AND, as Page
// does.
QString FilterClause(const TJournalFilter &filter, int version, const TDialect &dialect, QVariantList *values)
{
    QStringList parts;
    if (!filter.Group.isEmpty()) {
        parts << QStringLiteral("j.grp = ?");
        values->append(filter.Group);
    }
    const QString needle = filter.Graduate.trimmed();
    // One needle is matched twice, its name key against graduate_key and its text as typed against
    // the number, so the two bound values follow in that order.
    if (!needle.isEmpty()) {
        parts << QStringLiteral("(%1 OR %2)").arg(dialect.Contains(QStringLiteral("s.graduate_key")),
                                                  dialect.Contains(QStringLiteral("s.number")));
        values->append(NameKey(needle));
        values->append(needle);
    }
    // Dates compare as ISO texts: a From of day D is bound as D in year-month-day form, and every
    // stamp of that day or later sorts at or above it.
    if (filter.From.isValid()) {
        parts << QStringLiteral("j.printed_at >= ?");
        values->append(filter.From.toString(Qt::ISODate));
    }
    if (filter.To.isValid()) {
        // Every time of that day sorts before the next day's date.
        parts << QStringLiteral("j.printed_at < ?");
        values->append(filter.To.addDays(1).toString(Qt::ISODate));
    }
    // Journals before version 2 have no status, so nothing there is unsettled, and "0" makes the
    // query match no rows.
    if (filter.UnsettledOnly)
        parts << (version >= 2 ? QStringLiteral("s.status = 'sent'") : QStringLiteral("0"));
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

} // namespace journal

using namespace journal;

// Streams the records that match the filter to visit, highest sheet id first; returns false with
// error set when the journal is not open or the query fails, and true at the end or as soon as
// visit returns false.
bool TPrintJournal::Read(const TJournalFilter &filter, const TRecordVisitor &visit, QString *error) const
{
    if (!FOpen) {
        if (error)
            *error = FError.isEmpty() ? QStringLiteral("Журнал друку не відкрито.") : FError;
        return false;
    }
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    // Forward-only keeps the driver from caching rows already passed, since the stream can cover
    // the whole journal.
    q.setForwardOnly(true);
    q.prepare(RecordSelect(FVersion) + FilterClause(filter, FVersion, Dialect(), &values) + QStringLiteral(" ORDER BY s.id DESC"));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("Не вдалося прочитати журнал друку: %1.").arg(Dialect().FaultText(q.lastError()));
        return false;
    }
    TJournalRecord previous;
    // any guards the first row, so the default-constructed previous is never taken for a job.
    bool any = false;
    while (q.next()) {
        TJournalRecord r = RecordFrom(q, any ? &previous : nullptr);
        any = true;
        if (!visit(r))
            return true;
        // Moved in after visit has had it, as r is not used again.
        previous = std::move(r);
    }
    // next() returns false both at the end and on failure, and only lastError tells them apart;
    // records already visited are not taken back.
    if (q.lastError().isValid()) {
        if (error)
            *error = QStringLiteral("Не вдалося прочитати журнал друку: %1.").arg(Dialect().FaultText(q.lastError()));
        return false;
    }
    return true;
}

// Fills out with one page of at most limit records, highest id first. With belowId above 0 the
// page starts just under that sheet id and offset is ignored, so pages stay put while new sheets
// are added: belowId 500 and limit 100 give the 100 highest ids below 500. With belowId 0 the
// first offset records are skipped.
bool TPrintJournal::Page(const TJournalFilter &filter, qint64 offset, int limit, QList<TJournalRecord> *out,
                         QString *error, qint64 belowId) const
{
    out->clear();
    if (!FOpen) {
        if (error)
            *error = FError.isEmpty() ? QStringLiteral("Журнал друку не відкрито.") : FError;
        return false;
    }
    QVariantList values;
    QString where = FilterClause(filter, FVersion, Dialect(), &values);
    // The id's value is appended after the filter's, matching its placeholder at the end of the
    // clause; limit and offset are bound after it.
    if (belowId > 0) {
        where += where.isEmpty() ? QStringLiteral(" WHERE s.id < ?") : QStringLiteral(" AND s.id < ?");
        values.append(belowId);
    }
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.setForwardOnly(true);
    q.prepare(RecordSelect(FVersion) + where + QStringLiteral(" ORDER BY s.id DESC LIMIT ? OFFSET ?"));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    q.addBindValue(limit);
    q.addBindValue(belowId > 0 ? 0 : offset);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("Не вдалося прочитати журнал друку: %1.").arg(Dialect().FaultText(q.lastError()));
        return false;
    }
    // out->last() serves as previous, so the sheets of one job share the parsed job fields.
    while (q.next())
        out->append(RecordFrom(q, out->isEmpty() ? nullptr : &out->last()));
    return true;
}

// Counts all sheets, spoiled ones (count of non-NULL spoiled_at), sent and not-printed ones in one
// query; totals is reset first, so it is all zero on failure.
bool TPrintJournal::Totals(const TJournalFilter &filter, TJournalTotals *totals, QString *error) const
{
    *totals = {};
    if (!FOpen) {
        if (error)
            *error = FError.isEmpty() ? QStringLiteral("Журнал друку не відкрито.") : FError;
        return false;
    }
    QVariantList values;
    const QString status = FVersion >= 2 ? QStringLiteral("s.status") : QStringLiteral("'printed'");
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*), count(s.spoiled_at), sum(CASE WHEN %1 = 'sent' THEN 1 ELSE 0 END),"
                             " sum(CASE WHEN %1 = 'not-printed' THEN 1 ELSE 0 END) FROM sheets s%2")
                  .arg(status, FilterNeedsJobs(filter) ? QStringLiteral(" JOIN jobs j ON j.id = s.job_id") : QString())
              + FilterClause(filter, FVersion, Dialect(), &values));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    // An aggregate without GROUP BY yields one row, so a missing row is taken as failure as well.
    if (!q.exec() || !q.next()) {
        if (error)
            *error = QStringLiteral("Не вдалося прочитати журнал друку: %1.").arg(Dialect().FaultText(q.lastError()));
        return false;
    }
    totals->NotPrinted = q.value(3).toLongLong();
    // Sheets leaves out those settled as not printed: 10 rows with 2 not-printed give Sheets 8.
    totals->Sheets = q.value(0).toLongLong() - totals->NotPrinted;
    totals->Spoiled = q.value(1).toLongLong();
    totals->Unsettled = q.value(2).toLongLong();
    return true;
}

// Collects the whole stream into a list and drops any error, so a failure gives an empty list or
// the records read before it.
QList<TJournalRecord> TPrintJournal::Records(const TJournalFilter &filter) const
{
    QList<TJournalRecord> out;
    Read(filter, [&](const TJournalRecord &r) {
        out.append(r);
        return true;
    }, nullptr);
    return out;
}

// Drops any error, so a failure gives zeroed totals.
TJournalTotals TPrintJournal::Totals(const TJournalFilter &filter) const
{
    TJournalTotals t;
    Totals(filter, &t, nullptr);
    return t;
}

// Each group name in jobs once, sorted by the user's locale rather than by the database's
// collation; a journal that is not open gives an empty list and leaves error untouched.
QStringList TPrintJournal::Groups(QString *error) const
{
    QStringList out;
    if (!FOpen)
        return out;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT DISTINCT grp FROM jobs"))) {
        if (error)
            *error = QStringLiteral("Не вдалося прочитати журнал друку: %1.").arg(Dialect().FaultText(q.lastError()));
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    return out;
}

bool TPrintJournal::LastPrinted(const TJournalSheet &sheet, std::optional<TJournalRecord> *found, QString *error) const
{
    // found is reset first, so it is empty on every path that finds nothing.
    found->reset();
    // A sheet without a number has no blank to look for: true with nothing found.
    if (sheet.Number.trimmed().isEmpty())
        return true;
    if (!FOpen) {
        if (error)
            *error = FError.isEmpty() ? QStringLiteral("Журнал друку не відкрито.") : FError;
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.setForwardOnly(true);
    // The newest live record of this series, number and spread: spoiled sheets, and from version 2
    // those settled as not printed, are left out, while sent ones count.
    q.prepare(RecordSelect(FVersion)
              + QStringLiteral(" WHERE s.number = ? AND s.seria = ? AND s.spread = ? AND s.spoiled_at IS NULL%1"
                               " ORDER BY s.id DESC LIMIT 1")
                    .arg(FVersion >= 2 ? QStringLiteral(" AND s.status <> 'not-printed'") : QString()));
    // Number and series are compared trimmed and exactly, so case and inner spaces must match the
    // stored text.
    q.addBindValue(Text(sheet.Number.trimmed()));
    q.addBindValue(Text(sheet.Seria.trimmed()));
    q.addBindValue(SpreadKey(sheet.Spread));
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("Не вдалося прочитати журнал друку: %1.").arg(Dialect().FaultText(q.lastError()));
        return false;
    }
    if (q.next())
        *found = RecordFrom(q);
    return true;
}

std::optional<TJournalRecord> TPrintJournal::LastPrinted(const TJournalSheet &sheet) const
{
    std::optional<TJournalRecord> found;
    LastPrinted(sheet, &found, nullptr);
    return found;
}

// Like LastPrinted, but for any spread and only where the stored graduate key differs from this
// graduate's, so the same name written with other spacing or case is not taken for another
// graduate.
bool TPrintJournal::PrintedForOther(const TJournalSheet &sheet, std::optional<TJournalRecord> *found,
                                    QString *error) const
{
    found->reset();
    if (sheet.Number.trimmed().isEmpty())
        return true;
    if (!FOpen) {
        if (error)
            *error = FError.isEmpty() ? QStringLiteral("Журнал друку не відкрито.") : FError;
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.setForwardOnly(true);
    q.prepare(RecordSelect(FVersion)
              + QStringLiteral(" WHERE s.number = ? AND s.seria = ? AND s.graduate_key <> ? AND s.spoiled_at IS NULL%1"
                               " ORDER BY s.id DESC LIMIT 1")
                    .arg(FVersion >= 2 ? QStringLiteral(" AND s.status <> 'not-printed'") : QString()));
    q.addBindValue(Text(sheet.Number.trimmed()));
    q.addBindValue(Text(sheet.Seria.trimmed()));
    // An empty graduate gives an empty key, so every record whose key is not empty counts as
    // another's.
    q.addBindValue(Text(NameKey(sheet.Graduate)));
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("Не вдалося прочитати журнал друку: %1.").arg(Dialect().FaultText(q.lastError()));
        return false;
    }
    if (q.next())
        *found = RecordFrom(q);
    return true;
}

} // namespace blanker
