#include "journal/print_journal.h"

#include "check/group_check.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#ifndef Q_OS_WIN // Windows: print_system_win.cpp
#include <pwd.h>
#include <unistd.h>
#endif

namespace blanker {

namespace {

// "Blnk" in the file's header: a database of this program, not any SQLite file.
constexpr int kApplicationId = 0x426c6e6b;

// SQLite's primary result codes that tell a busy file from a broken one.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

int SqliteCode(const QSqlError &e)
{
    return e.nativeErrorCode().toInt() & 0xff;
}

const char *const kSchema[] = {
    "CREATE TABLE jobs ("
    " id INTEGER PRIMARY KEY,"
    " printed_at TEXT NOT NULL,"
    " printer TEXT NOT NULL,"
    " job_number INTEGER,"
    " sheet_file TEXT NOT NULL,"
    " sheet_sha256 TEXT NOT NULL,"
    " grp TEXT NOT NULL,"
    " layout TEXT NOT NULL,"
    " with_blank INTEGER NOT NULL,"
    " printed_by TEXT NOT NULL)",
    "CREATE TABLE sheets ("
    " id INTEGER PRIMARY KEY,"
    " job_id INTEGER NOT NULL REFERENCES jobs(id),"
    " position INTEGER NOT NULL,"
    " graduate TEXT NOT NULL,"
    " graduate_key TEXT NOT NULL," // the name case-folded, for the search
    " seria TEXT NOT NULL,"
    " number TEXT NOT NULL,"
    " reg_number TEXT NOT NULL,"
    " spread TEXT NOT NULL," // "title" or "back"
    " spoiled_reason TEXT,"
    " spoiled_by TEXT,"
    " spoiled_at TEXT)", // NULL unless spoiled
    "CREATE INDEX sheets_job ON sheets(job_id)",
    "CREATE INDEX sheets_blank ON sheets(number, seria, spread)",
    "CREATE INDEX jobs_date ON jobs(printed_at)",
    "CREATE INDEX jobs_group ON jobs(grp)",
};

// A text for a NOT NULL column: Qt binds a null string as NULL.
QVariant Text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QString SpreadKey(TPart spread)
{
    return spread == pBack ? QStringLiteral("back") : QStringLiteral("title");
}

QString StampText(const QDateTime &at)
{
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate);
}

QDateTime StampFrom(const QString &text)
{
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODate).toLocalTime();
}

QString ShownTime(const QDateTime &at)
{
    return at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

const char *const kRecordColumns =
    "SELECT s.id, j.id, j.printed_at, j.printer, j.job_number, j.sheet_file, j.sheet_sha256, j.grp, j.layout,"
    " j.with_blank, j.printed_by, s.graduate, s.seria, s.number, s.reg_number, s.spread, s.spoiled_reason,"
    " s.spoiled_by, s.spoiled_at FROM sheets s JOIN jobs j ON j.id = s.job_id";

// A row of kRecordColumns. The sheets of a job come one after another and
// share the job's texts (read and parsed once, then shared by copy): a
// journal of 100,000 sheets is read in a fraction of the time.
TJournalRecord RecordFrom(const QSqlQuery &q, const TJournalRecord *previous = nullptr)
{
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
    }
    r.Sheet.Graduate = q.value(11).toString();
    r.Sheet.Seria = q.value(12).toString();
    r.Sheet.Number = q.value(13).toString();
    r.Sheet.RegNum = q.value(14).toString();
    r.Sheet.Spread = q.value(15).toString() == QLatin1String("back") ? pBack : pTitul;
    const QVariant spoiledAt = q.value(18);
    r.Spoiled = !spoiledAt.isNull();
    if (r.Spoiled) {
        r.SpoiledReason = q.value(16).toString();
        r.SpoiledBy = q.value(17).toString();
        r.SpoiledAt = StampFrom(spoiledAt.toString());
    }
    return r;
}

// The WHERE clause of `filter` and its values, in order.
QString FilterClause(const TJournalFilter &filter, QVariantList *values)
{
    QStringList parts;
    if (!filter.Group.isEmpty()) {
        parts << QStringLiteral("j.grp = ?");
        values->append(filter.Group);
    }
    const QString needle = filter.Graduate.trimmed();
    if (!needle.isEmpty()) {
        parts << QStringLiteral("(instr(s.graduate_key, ?) > 0 OR instr(s.number, ?) > 0)");
        values->append(needle.toCaseFolded());
        values->append(needle);
    }
    if (filter.From.isValid()) {
        parts << QStringLiteral("j.printed_at >= ?");
        values->append(filter.From.toString(Qt::ISODate));
    }
    if (filter.To.isValid()) {
        // Every time of that day sorts before the next day's date.
        parts << QStringLiteral("j.printed_at < ?");
        values->append(filter.To.addDays(1).toString(Qt::ISODate));
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString ConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("blanker-journal-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

QString TPrintJournal::DefaultPath(const TFolders &folders)
{
    return folders.UserDataDir + QStringLiteral("print-journal.sqlite");
}

TPrintJournal::TPrintJournal(QString path)
    : FPath(std::move(path))
    , FConnection(ConnectionName())
{
}

TPrintJournal::~TPrintJournal()
{
    Close();
}

void TPrintJournal::Close()
{
    FOpen = false;
    if (QSqlDatabase::contains(FConnection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(FConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FConnection);
    }
}

TPrintJournal::TOpenFault TPrintJournal::TryOpen(int busyTimeoutMs, QString *detail)
{
    // A file that is not SQLite at all is told by its first bytes; SQLite
    // itself would take a short one for an empty database.
    {
        QFile f(FPath);
        if (f.exists() && f.size() > 0) {
            if (!f.open(QIODevice::ReadOnly)) {
                *detail = f.errorString();
                return TOpenFault::Other;
            }
            if (f.read(16) != QByteArray("SQLite format 3\0", 16)) {
                *detail = QStringLiteral("файл не є базою даних");
                return TOpenFault::Unusable;
            }
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
    db.setDatabaseName(FPath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        *detail = db.lastError().text();
        return TOpenFault::Other;
    }
    QSqlQuery q(db);
    auto fault = [&](const QSqlError &e) {
        *detail = e.text();
        const int code = SqliteCode(e);
        if (code == kSqliteBusy || code == kSqliteLocked)
            return TOpenFault::Locked;
        if (code == kSqliteCorrupt || code == kSqliteNotADb)
            return TOpenFault::Unusable;
        return TOpenFault::Other;
    };
    auto one = [&](const QString &sql, QVariant *value) {
        if (!q.exec(sql))
            return false;
        *value = q.next() ? q.value(0) : QVariant();
        return true;
    };
    QVariant appId, version, tables;
    if (!one(QStringLiteral("PRAGMA application_id"), &appId) || !one(QStringLiteral("PRAGMA user_version"), &version)
        || !one(QStringLiteral("SELECT count(*) FROM sqlite_master"), &tables))
        return fault(q.lastError());
    if (appId.toInt() == 0 && tables.toInt() == 0) {
        // A new journal: the schema and its version in one transaction.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return fault(q.lastError());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return fault(q.lastError());
        bool ok = true;
        for (const char *sql : kSchema)
            ok = ok && q.exec(QLatin1String(sql));
        ok = ok && q.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId))
            && q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kJournalSchemaVersion));
        if (!ok) {
            const QSqlError e = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return fault(e);
        }
        if (!q.exec(QStringLiteral("COMMIT")))
            return fault(q.lastError());
        return TOpenFault::None;
    }
    if (appId.toInt() != kApplicationId) {
        *detail = QStringLiteral("це база даних іншої програми");
        return TOpenFault::Unusable;
    }
    if (version.toInt() > kJournalSchemaVersion) {
        *detail = QStringLiteral("версія журналу %1, ця програма знає до %2").arg(version.toInt()).arg(kJournalSchemaVersion);
        return TOpenFault::Newer;
    }
    // Schema version 1 is the first: an older journal would be migrated here.
    if (!one(QStringLiteral("PRAGMA journal_mode=WAL"), &version))
        return fault(q.lastError());
    QVariant check;
    if (!one(QStringLiteral("PRAGMA quick_check"), &check))
        return fault(q.lastError());
    if (check.toString() != QLatin1String("ok")) {
        *detail = check.toString();
        return TOpenFault::Unusable;
    }
    return TOpenFault::None;
}

bool TPrintJournal::KeepAside(TOpenFault fault, const QString &detail)
{
    const QFileInfo info(FPath);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString kind = fault == TOpenFault::Newer ? QStringLiteral("newer") : QStringLiteral("damaged");
    QString aside;
    for (int n = 1;; ++n) {
        aside = info.dir().filePath(QStringLiteral("%1.%2-%3%4.%5")
                                        .arg(info.completeBaseName(), kind, stamp,
                                             n > 1 ? QStringLiteral("-%1").arg(n) : QString(), info.suffix()));
        if (!QFileInfo::exists(aside))
            break;
    }
    if (!QFile::rename(FPath, aside)) {
        FError = QStringLiteral("Журнал друку «%1» не вдалося відкрити (%2) і не вдалося перейменувати, щоб зберегти "
                                "його; новий журнал не розпочато.")
                     .arg(QDir::toNativeSeparators(FPath), detail);
        return false;
    }
    // The write-ahead log belongs to the file it was written for.
    for (const char *part : {"-wal", "-journal"})
        if (QFileInfo::exists(FPath + QLatin1String(part)))
            QFile::rename(FPath + QLatin1String(part), aside + QLatin1String(part));
    QFile::remove(FPath + QStringLiteral("-shm"));
    FKeptAside = aside;
    FNotice = (fault == TOpenFault::Newer
                   ? QStringLiteral("Журнал друку записано новішою версією програми (%1). ")
                   : QStringLiteral("Журнал друку пошкоджено (%1). "))
                  .arg(detail)
        + QStringLiteral("Його збережено як «%1», розпочато новий журнал.").arg(QDir::toNativeSeparators(aside));
    return true;
}

bool TPrintJournal::Open(int busyTimeoutMs)
{
    Close();
    FError.clear();
    FNotice.clear();
    FKeptAside.clear();
    if (!QDir().mkpath(QFileInfo(FPath).absolutePath())) {
        FError = QStringLiteral("Не вдалося створити папку журналу друку «%1».")
                     .arg(QDir::toNativeSeparators(QFileInfo(FPath).absolutePath()));
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString detail;
        const TOpenFault fault = TryOpen(busyTimeoutMs, &detail);
        if (fault == TOpenFault::None) {
            FOpen = true;
            return true;
        }
        Close();
        switch (fault) {
        case TOpenFault::Locked:
            FError = QStringLiteral("Журнал друку зайнятий іншою копією програми, яка зараз друкує. Спробуйте ще раз, "
                                    "коли вона закінчить.");
            return false;
        case TOpenFault::Other:
            FError = QStringLiteral("Не вдалося відкрити журнал друку «%1»: %2").arg(QDir::toNativeSeparators(FPath), detail);
            return false;
        case TOpenFault::Unusable:
        case TOpenFault::Newer:
            if (attempt > 0 || !KeepAside(fault, detail)) {
                if (FError.isEmpty())
                    FError = QStringLiteral("Не вдалося розпочати новий журнал друку: %1").arg(detail);
                return false;
            }
            break;
        case TOpenFault::None:
            break;
        }
    }
    return false;
}

bool TPrintJournal::RecordJob(const TJournalJob &job, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Не вдалося записати завдання до журналу друку: %1").arg(why);
        return false;
    };
    if (!FOpen)
        return fail(FError.isEmpty() ? QStringLiteral("журнал не відкрито") : FError);
    if (job.Sheets.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(FConnection, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(SqliteCode(q.lastError()) == kSqliteBusy
                        ? QStringLiteral("журнал зайнятий іншою копією програми")
                        : q.lastError().text());
    auto rollback = [&] {
        const QString why = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return fail(why);
    };
    q.prepare(QStringLiteral("INSERT INTO jobs (printed_at, printer, job_number, sheet_file, sheet_sha256, grp, layout,"
                             " with_blank, printed_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(StampText(job.PrintedAt.isValid() ? job.PrintedAt : QDateTime::currentDateTime()));
    q.addBindValue(Text(job.Printer));
    q.addBindValue(job.JobNumber > 0 ? QVariant(job.JobNumber) : QVariant(QMetaType(QMetaType::LongLong)));
    q.addBindValue(Text(job.SheetFile));
    q.addBindValue(Text(job.SheetSha256));
    q.addBindValue(Text(job.Group));
    q.addBindValue(Text(job.Layout));
    q.addBindValue(job.WithBlank ? 1 : 0);
    q.addBindValue(Text(job.PrintedBy));
    if (!q.exec())
        return rollback();
    const qint64 jobId = q.lastInsertId().toLongLong();
    q.prepare(QStringLiteral("INSERT INTO sheets (job_id, position, graduate, graduate_key, seria, number, reg_number,"
                             " spread) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (qsizetype i = 0; i < job.Sheets.size(); ++i) {
        const TJournalSheet &s = job.Sheets[i];
        q.addBindValue(jobId);
        q.addBindValue(int(i + 1));
        q.addBindValue(Text(s.Graduate));
        q.addBindValue(Text(s.Graduate.toCaseFolded()));
        q.addBindValue(Text(s.Seria));
        q.addBindValue(Text(s.Number));
        q.addBindValue(Text(s.RegNum));
        q.addBindValue(SpreadKey(s.Spread));
        if (!q.exec())
            return rollback();
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollback();
    return true;
}

QList<TJournalRecord> TPrintJournal::Records(const TJournalFilter &filter) const
{
    QList<TJournalRecord> out;
    if (!FOpen)
        return out;
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.setForwardOnly(true);
    q.prepare(QLatin1String(kRecordColumns) + FilterClause(filter, &values) + QStringLiteral(" ORDER BY s.id DESC"));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec())
        return out;
    while (q.next())
        out.append(RecordFrom(q, out.isEmpty() ? nullptr : &out.last()));
    return out;
}

TJournalTotals TPrintJournal::Totals(const TJournalFilter &filter) const
{
    TJournalTotals t;
    if (!FOpen)
        return t;
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.prepare(QStringLiteral("SELECT count(*), count(s.spoiled_at) FROM sheets s JOIN jobs j ON j.id = s.job_id")
              + FilterClause(filter, &values));
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (q.exec() && q.next()) {
        t.Sheets = q.value(0).toInt();
        t.Spoiled = q.value(1).toInt();
    }
    return t;
}

QStringList TPrintJournal::Groups() const
{
    QStringList out;
    if (!FOpen)
        return out;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    if (q.exec(QStringLiteral("SELECT DISTINCT grp FROM jobs")))
        while (q.next())
            out << q.value(0).toString();
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    return out;
}

std::optional<TJournalRecord> TPrintJournal::LastPrinted(const TJournalSheet &sheet) const
{
    if (!FOpen || (sheet.Seria.trimmed().isEmpty() && sheet.Number.trimmed().isEmpty()))
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    q.prepare(QLatin1String(kRecordColumns)
              + QStringLiteral(" WHERE s.number = ? AND s.seria = ? AND s.spread = ? AND s.spoiled_at IS NULL"
                               " ORDER BY s.id DESC LIMIT 1"));
    q.addBindValue(Text(sheet.Number.trimmed()));
    q.addBindValue(Text(sheet.Seria.trimmed()));
    q.addBindValue(SpreadKey(sheet.Spread));
    if (q.exec() && q.next())
        return RecordFrom(q);
    return std::nullopt;
}

bool TPrintJournal::MarkSpoiled(const QList<qint64> &ids, const QString &reason, const QString &user,
                                const QDateTime &at, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Не вдалося змінити позначку в журналі друку: %1").arg(why);
        return false;
    };
    if (!FOpen)
        return fail(FError.isEmpty() ? QStringLiteral("журнал не відкрито") : FError);
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(q.lastError().text());
    q.prepare(QStringLiteral("UPDATE sheets SET spoiled_reason = ?, spoiled_by = ?, spoiled_at = ? WHERE id = ?"));
    const bool mark = !reason.trimmed().isEmpty();
    const QVariant none{QMetaType(QMetaType::QString)};
    for (const qint64 id : ids) {
        q.addBindValue(mark ? QVariant(reason.trimmed()) : none);
        q.addBindValue(mark ? QVariant(user) : none);
        q.addBindValue(mark ? QVariant(StampText(at)) : none);
        q.addBindValue(id);
        if (!q.exec()) {
            const QString why = q.lastError().text();
            q.exec(QStringLiteral("ROLLBACK"));
            return fail(why);
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QString why = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return fail(why);
    }
    return true;
}

bool TPrintJournal::Unmark(const QList<qint64> &ids, QString *error)
{
    return MarkSpoiled(ids, QString(), QString(), QDateTime(), error);
}

QList<TReprint> PrintedBefore(const TPrintJournal &journal, const QList<TJournalSheet> &sheets)
{
    QList<TReprint> out;
    for (qsizetype i = 0; i < sheets.size(); ++i)
        if (const std::optional<TJournalRecord> before = journal.LastPrinted(sheets[i]))
            out.append({int(i), *before});
    return out;
}

QString ReprintLine(const TJournalRecord &before)
{
    const QString blank = QStringLiteral("%1 %2").arg(before.Sheet.Seria, before.Sheet.Number).trimmed();
    return QStringLiteral("%1 (%2), %3 — %4 о %5, принтер «%6»")
        .arg(before.Sheet.Graduate, blank, SpreadName(before.Sheet.Spread),
             before.PrintedAt.toString(QStringLiteral("dd.MM.yyyy")), before.PrintedAt.toString(QStringLiteral("HH:mm")),
             before.Printer);
}

#ifndef Q_OS_WIN
QString SystemUserName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}
#endif

QString FileSha256(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

#ifndef Q_OS_WIN
qint64 LastPrintJobNumber(const QString &printer)
{
    if (printer.isEmpty())
        return 0;
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), printer});
    if (!lpstat.waitForFinished(10000) || lpstat.exitStatus() != QProcess::NormalExit)
        return 0;
    // "QUEUE-123  user  1024  date": the number after the queue's name.
    const QString user = SystemUserName();
    qint64 newest = 0;
    const QStringList lines = QString::fromLocal8Bit(lpstat.readAllStandardOutput()).split(u'\n');
    for (const QString &line : lines) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 2 || !fields[0].startsWith(printer + u'-') || fields[1] != user)
            continue;
        bool ok = false;
        const qint64 n = fields[0].mid(printer.size() + 1).toLongLong(&ok);
        if (ok)
            newest = std::max(newest, n);
    }
    return newest;
}
#endif

TJournalJob MakeJournalJob(const TAppState &state, const QString &sheetFile, const QList<int> &pupils, TPart spread,
                           bool withBlank, const QString &printer)
{
    TJournalJob job;
    job.PrintedAt = QDateTime::currentDateTime();
    job.Printer = printer;
    job.SheetFile = sheetFile.isEmpty() ? QString() : QFileInfo(sheetFile).absoluteFilePath();
    job.SheetSha256 = FileSha256(sheetFile);
    job.Group = QFileInfo(sheetFile).completeBaseName();
    job.Layout = QFileInfo(state.LastMaketFileName.isEmpty() ? state.DefaultMaket() : state.LastMaketFileName).fileName();
    job.WithBlank = withBlank;
    job.PrintedBy = SystemUserName();
    for (const int i : pupils) {
        if (i < 0 || i >= state.Pupils.size())
            continue;
        const TPupil &p = state.Pupils[i];
        job.Sheets.append({p.FIO.trimmed(), p.Seria.trimmed(), p.Number.trimmed(), p.RegNum.trimmed(), spread});
    }
    return job;
}

QStringList JournalColumns()
{
    return {QStringLiteral("Дата і час"),     QStringLiteral("Група"),        QStringLiteral("Випускник"),
            QStringLiteral("Серія"),          QStringLiteral("Номер"),        QStringLiteral("Реєстраційний номер"),
            QStringLiteral("Розворот"),       QStringLiteral("З бланком"),    QStringLiteral("Принтер"),
            QStringLiteral("Завдання"),       QStringLiteral("Відомість"),    QStringLiteral("SHA-256 відомості"),
            QStringLiteral("Макет"),          QStringLiteral("Надрукував"),   QStringLiteral("Зіпсовано"),
            QStringLiteral("Причина"),        QStringLiteral("Позначив"),     QStringLiteral("Коли позначено")};
}

QStringList TJournalRowTexts::operator()(const TJournalRecord &r)
{
    // The job's texts (its time, file name, …) are made once per job.
    if (FJobId != r.JobId || FJob.isEmpty()) {
        FJobId = r.JobId;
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
            ShownTime(r.SpoiledAt)};
}

QStringList JournalRowTexts(const TJournalRecord &record)
{
    return TJournalRowTexts()(record);
}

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
    return parts.isEmpty() ? QStringLiteral("усі записи") : parts.join(QStringLiteral(", "));
}

bool ExportJournalCsv(const QList<TJournalRecord> &records, const QString &path, QString *error)
{
    auto field = [](const QString &value) {
        if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r'))
            return value;
        return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
    };
    QByteArray bytes("\xEF\xBB\xBF");
    auto line = [&](const QStringList &values) {
        QStringList out;
        out.reserve(values.size());
        for (const QString &v : values)
            out << field(v);
        bytes += out.join(u';').toUtf8();
        bytes += "\r\n";
    };
    line(JournalColumns());
    TJournalRowTexts texts;
    for (const TJournalRecord &r : records)
        line(texts(r));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("Не вдалося записати «%1»: %2").arg(QDir::toNativeSeparators(path), out.errorString());
        return false;
    }
    return true;
}

} // namespace blanker
