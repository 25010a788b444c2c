/*
 * Keeps a journal of printed sheets, in a local SQLite file or on a server chosen by the path, and
 * guards each blank against being recorded twice. Open or OpenReadOnly go through OpenAs, which
 * calls TryOpen up to twice: TryOpen creates, upgrades and checks the database, and a file SQLite
 * itself finds damaged is renamed aside once before a new journal is started. Every change then
 * goes through Write, which begins a transaction with BeginWrite, runs a callback and commits or
 * rolls back. The connection name, FOpen, FReadOnly and FError are shared by all of these.
 * TJournalJobRecorder drives one job in order: Record the sheets as sent, then Numbered, and then
 * Confirm or Withdraw.
 */
#include "journal/print_journal.h"

#include "check/group_check.h"
#include "journal/journal_sql.h"
#include "text/text_utils.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#ifndef Q_OS_WIN // Windows: print_system_win.cpp
#include <pwd.h>
#include <unistd.h>
#endif

namespace blanker {

using namespace journal;

namespace {

// "Blnk" in the file's header: a database of this program, not any SQLite file.
constexpr int kApplicationId = 0x426c6e6b;
// How long SQLite itself waits for a lock before the journal asks WhileBusy.
constexpr int kBusyStepMs = 250;

// Full schema of the current version, used only for a new journal together with kIndexes2, so a
// new journal never runs the upgrade arrays. jobs comes first because sheets refers to it.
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
    " printed_by TEXT NOT NULL,"
    " computer TEXT NOT NULL DEFAULT '')",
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
    " spoiled_at TEXT," // NULL unless spoiled
    " status TEXT NOT NULL DEFAULT 'printed'," // "sent", "printed" or "not-printed"
    " settled_by TEXT,"
    " settled_at TEXT," // NULL unless the registrar settled an unconfirmed sheet
    " replaces INTEGER)", // the record of the same blank it prints again
    "CREATE INDEX sheets_job ON sheets(job_id)",
    "CREATE INDEX sheets_blank ON sheets(number, seria, spread)",
    "CREATE INDEX jobs_date ON jobs(printed_at)",
    "CREATE INDEX jobs_group ON jobs(grp)",
};

// What version 2 added to a journal of version 1, in one transaction: the
// state of each sheet, who settled it, and the link of a blank printed
// again to the record it replaces (filled in for the reprints made before).
const char *const kUpgradeTo2[] = {
    "ALTER TABLE sheets ADD COLUMN status TEXT NOT NULL DEFAULT 'printed'",
    "ALTER TABLE sheets ADD COLUMN settled_by TEXT",
    "ALTER TABLE sheets ADD COLUMN settled_at TEXT",
    "ALTER TABLE sheets ADD COLUMN replaces INTEGER",
    "UPDATE sheets SET replaces = (SELECT max(p.id) FROM sheets p WHERE p.number = sheets.number"
    " AND p.seria = sheets.seria AND p.spread = sheets.spread AND p.id < sheets.id AND p.spoiled_at IS NULL)"
    " WHERE spoiled_at IS NULL AND number <> ''",
};

// What version 3 added: the computer each job was printed from.
const char *const kUpgradeTo3[] = {
    "ALTER TABLE jobs ADD COLUMN computer TEXT NOT NULL DEFAULT ''",
};

// Indexes of version 2, made after the columns: the sheets to settle, and
// one live record per blank (neither spoiled nor settled as not printed)
// unless it names the record it prints again.
const char *const kIndexes2[] = {
    "CREATE INDEX sheets_unsettled ON sheets(status) WHERE status = 'sent'",
    "CREATE UNIQUE INDEX sheets_one_blank ON sheets(number, seria, spread, ifnull(replaces, 0))"
    " WHERE spoiled_at IS NULL AND status <> 'not-printed' AND number <> ''",
};

// Gives each journal object its own Qt connection name, so two journals in one process never share
// a QSqlDatabase registration. For example, the first call returns "blanker-journal-0" and the
// second "blanker-journal-1".
QString ConnectionName()
{
    // Process-wide counter starting at zero; fetchAndAddRelaxed returns the value before the
    // increment.
    static QAtomicInt counter;
    return QStringLiteral("blanker-journal-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString BlankName(const TJournalSheet &s)
{
    // Trimmed, so a sheet with an empty seria shows only its number.
    return QStringLiteral("%1 %2").arg(s.Seria, s.Number).trimmed();
}

} // namespace

// User-facing label of a sheet's state. The empty string after the switch is returned only for a
// value outside the three listed.
QString SheetStatusName(TSheetStatus status)
{
    switch (status) {
    case TSheetStatus::Sent:
        return QStringLiteral("невідомо, чи надруковано");
    case TSheetStatus::Printed:
        return QStringLiteral("надруковано");
    case TSheetStatus::NotPrinted:
        return QStringLiteral("не надруковано");
    }
    return QString();
}

QString TPrintJournal::DefaultPath(const TFolders &folders)
{
    // The folder string is joined without a separator, so it is expected to end with one.
    return folders.UserDataDir + QStringLiteral("print-journal.sqlite");
}

TPrintJournal::TPrintJournal(QString path)
    : FPath(std::move(path))
    , FConnection(ConnectionName())
{
    // Decides, for the life of the object, whether TryOpen and Write take the server branch or the
    // SQLite file branch.
    FDialect.Server = IsServerLocation(FPath);
}

TPrintJournal::~TPrintJournal()
{
    Close();
}

// Can be called any number of times. The handle in the inner block is destroyed before
// removeDatabase, because Qt keeps a connection registered while a handle to it is still alive.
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

// One attempt to open the journal. It returns which kind of fault stopped it, with a readable
// detail, and leaves the connection registered; OpenAs closes it on any fault.
TPrintJournal::TOpenFault TPrintJournal::TryOpen(bool readOnly, QString *detail)
{
    if (IsServer())
        return TryOpenServer(readOnly, detail);
    // The file is never opened but through SQLite: closing a descriptor of
    // it would drop every lock this process holds on it (POSIX locks belong
    // to the process), and another copy closing its last connection would
    // then take the journal for unused and delete its write-ahead log.
    const bool missing = !QFileInfo::exists(FPath);
    // Remembered before opening, because SQLite creates a missing file when it opens it for
    // writing.
    FExists = !missing;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
    // The empty in-memory database then goes through the creation branch below, so the read
    // queries that follow find their tables.
    if (readOnly && missing) {
        // Nothing printed yet: an empty journal in memory answers every query.
        db.setDatabaseName(QStringLiteral(":memory:"));
    } else {
        db.setDatabaseName(FPath);
        // For a writable open this gives "QSQLITE_BUSY_TIMEOUT=250"; a read-only open adds
        // ";QSQLITE_OPEN_READONLY".
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                                 .arg(kBusyStepMs)
                                 .arg(readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    }
    if (!db.open()) {
        *detail = FaultText(db.lastError());
        // A failed open is never reported as Busy, only as Damaged or Other.
        return IsDamage(db.lastError()) ? TOpenFault::Damaged : TOpenFault::Other;
    }
    QSqlQuery q(db);
    // Classifies an error in priority order: busy first, then damage, otherwise Other. It also
    // stores the error's text in detail.
    auto fault = [&](const QSqlError &e) {
        *detail = FaultText(e);
        if (IsBusy(e))
            return TOpenFault::Busy;
        return IsDamage(e) ? TOpenFault::Damaged : TOpenFault::Other;
    };
    // Reads the first column of the first row, or a null value when there are no rows. finish()
    // releases the statement, so no open read stays on the connection when the next transaction
    // begins.
    auto one = [&](const QString &sql, QVariant *value) {
        if (!q.exec(sql))
            return false;
        *value = q.next() ? q.value(0) : QVariant();
        q.finish();
        return true;
    };
    // Reads the application id, the schema version and the number of schema objects, stopping at
    // the first query that fails.
    auto state = [&](QVariant *appId, QVariant *version, QVariant *tables) {
        return one(QStringLiteral("PRAGMA application_id"), appId) && one(QStringLiteral("PRAGMA user_version"), version)
            && one(QStringLiteral("SELECT count(*) FROM sqlite_master"), tables);
    };
    QVariant appId, version, tables;
    if (!state(&appId, &version, &tables))
        return fault(q.lastError());
    // No mark and no tables means a blank database, new or of zero length. A file that has tables
    // but no mark falls through to the Foreign check below.
    if (appId.toInt() == 0 && tables.toInt() == 0) {
        // A read-only open must not write the schema into the user's empty file, so it switches to
        // a database in memory.
        if (readOnly && FExists) {
            // An empty file: nothing recorded yet.
            FExists = false;
            db.close();
            db.setDatabaseName(QStringLiteral(":memory:"));
            // Called without an argument, this drops the busy timeout and read-only options, which
            // have no use for a memory database.
            db.setConnectOptions();
            if (!db.open()) {
                *detail = FaultText(db.lastError());
                return TOpenFault::Other;
            }
            // A new query on the reopened connection; the one made before the close is not reused.
            q = QSqlQuery(db);
        }
        // Set before the transaction begins, because SQLite cannot change the journal mode inside
        // one.
        if (!readOnly && !q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return fault(q.lastError());
        QString why;
        // Any failure to begin, not only a busy journal, is reported here as Busy.
        if (!BeginWrite(q, &why)) {
            *detail = why;
            return TOpenFault::Busy;
        }
        // Another copy may have made the journal while this one waited.
        if (!state(&appId, &version, &tables)) {
            const QSqlError e = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return fault(e);
        }
        // Checked again while holding the write lock. If another copy has already created the
        // journal, nothing is created here and the empty transaction simply commits.
        if (appId.toInt() == 0 && tables.toInt() == 0) {
            bool ok = true;
            for (const char *sql : kSchema)
                ok = ok && q.exec(QLatin1String(sql));
            for (const char *sql : kIndexes2)
                ok = ok && q.exec(QLatin1String(sql));
            // The marks are written last, in the same transaction as the tables, so a journal that
            // carries the application id also carries the whole schema.
            ok = ok && q.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId))
                && q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kJournalSchemaVersion));
            if (!ok) {
                const QSqlError e = q.lastError();
                q.exec(QStringLiteral("ROLLBACK"));
                return fault(e);
            }
        }
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const QSqlError e = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return fault(e);
        }
        // Read again after the commit, so the checks below see either the marks just written or
        // those of the copy that won the race.
        if (!state(&appId, &version, &tables))
            return fault(q.lastError());
    }
    if (appId.toInt() != kApplicationId) {
        *detail = QStringLiteral("файл «%1» — база даних іншої програми, а не журнал друку Бланкера")
                      .arg(QDir::toNativeSeparators(FPath));
        return TOpenFault::Foreign;
    }
    FVersion = version.toInt();
    // Refused even for reading, since this program does not know which columns a newer version may
    // have added.
    if (FVersion > kJournalSchemaVersion) {
        *detail = QStringLiteral("журнал друку записано новішою версією програми (версія журналу %1, ця програма "
                                 "знає до %2); оновіть програму")
                      .arg(FVersion)
                      .arg(kJournalSchemaVersion);
        return TOpenFault::Newer;
    }
    // A read-only open of an older journal leaves it as it is; the RecordSelect check below then
    // uses the columns of that older version.
    if (FVersion < kJournalSchemaVersion && !readOnly) {
        // Brought up to date in one transaction, once: a copy that waited
        // finds it done.
        QString why;
        if (!BeginWrite(q, &why)) {
            *detail = why;
            return TOpenFault::Busy;
        }
        QVariant now;
        // The version is read again inside the transaction. Version 1 gets both steps, version 2
        // only the step to 3, and a journal already upgraded by a copy that held the lock first
        // gets neither.
        bool ok = one(QStringLiteral("PRAGMA user_version"), &now);
        if (ok && now.toInt() < 2) {
            // The UPDATE in kUpgradeTo2 must run before kIndexes2 creates the unique index. For
            // example, if unspoiled records 5 and 9 are on the same blank and spread, 9 gets
            // replaces = 5 and 5 keeps NULL. Their index keys (…, 0) and (…, 5) then differ, and
            // the index can be built.
            for (const char *sql : kUpgradeTo2)
                ok = ok && q.exec(QLatin1String(sql));
            for (const char *sql : kIndexes2)
                ok = ok && q.exec(QLatin1String(sql));
        }
        if (ok && now.toInt() < 3) {
            for (const char *sql : kUpgradeTo3)
                ok = ok && q.exec(QLatin1String(sql));
            ok = ok && q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kJournalSchemaVersion));
        }
        if (!ok || !q.exec(QStringLiteral("COMMIT"))) {
            const QSqlError e = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return fault(e);
        }
        FVersion = kJournalSchemaVersion;
    }
    // Every column the program reads is there (a journal with the right
    // marks but a table missing is refused, not written into).
    if (!q.exec(RecordSelect(FVersion) + QStringLiteral(" LIMIT 0"))) {
        // A busy or damaged journal is reported as such. Any other error is taken to mean that a
        // table or column is missing.
        const QSqlError e = q.lastError();
        if (IsBusy(e) || IsDamage(e))
            return fault(e);
        *detail = QStringLiteral("у журналі друку немає потрібних таблиць або граф");
        return TOpenFault::Incomplete;
    }
    // Releases the LIMIT 0 statement before the checks below.
    q.finish();
    if (!readOnly) {
        // Before a sheet is written into it: SQLite's own quick look at every
        // page (a damaged one is then checked in full before it is put aside).
        QVariant check;
        // A quick check runs only before writing, since read-only opens do not write.
        if (!one(QStringLiteral("PRAGMA quick_check"), &check))
            return fault(q.lastError());
        // Any answer other than "ok" is reported as Damaged. OpenAs then runs the full integrity
        // check in Damaged() before it moves anything.
        if (check.toString() != QLatin1String("ok")) {
            *detail = QStringLiteral("журнал пошкоджено");
            return TOpenFault::Damaged;
        }
        QVariant mode;
        // A journal left in another mode, for example after a busy switch earlier, is switched
        // here. A failure is ignored.
        if (one(QStringLiteral("PRAGMA journal_mode"), &mode) && mode.toString() != QLatin1String("wal"))
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL")); // waits for nobody; tried again next time
    }
    return TOpenFault::None;
}

// Returns true only when SQLite's full integrity check does not answer "ok" as its first row, or
// when the open or the query fails with a damage error. A busy journal or any other error counts
// as not damaged, so the file stays where it is.
bool TPrintJournal::Damaged() const
{
    // SQLite's own verdict, on a connection of its own that changes nothing.
    const QString name = FConnection + QStringLiteral("-check");
    bool damaged = false;
    {
        // Uses its own connection name, so the main connection is left as it is. The read-only
        // flag means this check changes nothing in the file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(FPath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(FBusyTimeoutMs));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")))
                damaged = !q.next() || q.value(0).toString() != QLatin1String("ok");
            else
                damaged = IsDamage(q.lastError());
        } else {
            damaged = IsDamage(db.lastError());
        }
        db.close();
    }
    // Removed after the inner block has destroyed the handle, for the same reason as in Close.
    QSqlDatabase::removeDatabase(name);
    return damaged;
}

// Renames the journal beside itself under a name that is not yet taken. For a base
// "print-journal", suffix "sqlite" and stamp S, the new name is "print-journal.damaged-S.sqlite",
// or "print-journal.damaged-S-2.sqlite" if that one exists.
bool TPrintJournal::KeepAside(const QString &detail)
{
    const QFileInfo info(FPath);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside;
    for (int n = 1;; ++n) {
        aside = info.dir().filePath(QStringLiteral("%1.damaged-%2%3.%4")
                                        .arg(info.completeBaseName(), stamp,
                                             n > 1 ? QStringLiteral("-%1").arg(n) : QString(), info.suffix()));
        if (!QFileInfo::exists(aside))
            break;
    }
    // If the rename fails, FError explains it, the method returns false, and no side file is
    // touched.
    if (!QFile::rename(FPath, aside)) {
        FError = QStringLiteral("Журнал друку «%1» пошкоджено (%2), і його не вдалося перейменувати, щоб зберегти; "
                                "новий журнал не розпочато.")
                     .arg(QDir::toNativeSeparators(FPath), detail);
        return false;
    }
    // The write-ahead log of a damaged file belongs to it and goes with it.
    for (const char *part : {"-wal", "-journal"})
        if (QFileInfo::exists(FPath + QLatin1String(part)))
            QFile::rename(FPath + QLatin1String(part), aside + QLatin1String(part));
    // The shared-memory index holds no data of its own; SQLite rebuilds it for the new journal.
    QFile::remove(FPath + QStringLiteral("-shm"));
    // Kept so the caller can tell the user, after a successful open, where the damaged journal
    // went.
    FKeptAside = aside;
    FNotice = QStringLiteral("Журнал друку пошкоджено (%1). Його збережено як «%2», розпочато новий журнал.")
                  .arg(detail, QDir::toNativeSeparators(aside));
    return true;
}

// The timeout is used by BeginWrite when WhileBusy is not set, and by Damaged().
bool TPrintJournal::Open(int busyTimeoutMs)
{
    FBusyTimeoutMs = busyTimeoutMs;
    return OpenAs(false);
}

// Keeps whatever busy timeout an earlier Open stored.
bool TPrintJournal::OpenReadOnly()
{
    return OpenAs(true);
}

// Resets the results of any earlier open, makes the folder for a writable local journal, and tries
// TryOpen at most twice. The second try happens only after a damaged file has been put aside.
bool TPrintJournal::OpenAs(bool readOnly)
{
    Close();
    FReadOnly = readOnly;
    FUnreachable = false;
    FError.clear();
    FNotice.clear();
    FKeptAside.clear();
    const QString place = QDir::toNativeSeparators(FPath);
    // The folder is not needed for reading: a missing local file is then served from memory.
    if (!readOnly && !IsServer() && !QDir().mkpath(QFileInfo(FPath).absolutePath())) {
        FError = QStringLiteral("Не вдалося створити папку журналу друку «%1».")
                     .arg(QDir::toNativeSeparators(QFileInfo(FPath).absolutePath()));
        return false;
    }
    // First try: a damaged file is moved aside and the loop runs again. Second try: a fault of any
    // kind ends the open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString detail;
        const TOpenFault fault = TryOpen(readOnly, &detail);
        if (fault == TOpenFault::None) {
            FOpen = true;
            return true;
        }
        // Closed before reporting, so that no failed connection stays registered and the file is
        // no longer held when KeepAside renames it.
        Close();
        switch (fault) {
        case TOpenFault::Busy:
            FError = QStringLiteral("Журнал друку зайнятий іншою копією програми: %1. Спробуйте ще раз, коли вона "
                                    "закінчить.")
                         .arg(detail);
            return false;
        case TOpenFault::Foreign:
        case TOpenFault::Newer:
        case TOpenFault::Incomplete:
            FError = QStringLiteral("Журнал друку «%1» не можна використати: %2. Файл залишено як є; перемістіть його "
                                    "або відновіть журнал із копії.")
                         .arg(place, detail);
            return false;
        case TOpenFault::Server:
            FError = detail;
            return false;
        case TOpenFault::Other:
            FError = QStringLiteral("Не вдалося відкрити журнал друку «%1»: %2.").arg(place, detail);
            return false;
        case TOpenFault::Damaged:
            // Put aside only on SQLite's own word that the file is damaged.
            if (!Damaged()) {
                FError = QStringLiteral("Не вдалося відкрити журнал друку «%1»: %2.").arg(place, detail);
                return false;
            }
            // A read-only open never moves the file; it reports that this will happen at the next
            // writable open.
            if (readOnly) {
                FError = QStringLiteral("Журнал друку «%1» пошкоджено (перевірка цілісності SQLite не пройшла). Його "
                                        "буде збережено окремо й розпочато новий під час наступного друку.")
                             .arg(place);
                return false;
            }
            // A journal that is still damaged right after starting a new one stops the open. When
            // KeepAside fails it has already set its own FError, and that message is kept.
            if (attempt > 0 || !KeepAside(QStringLiteral("перевірка цілісності SQLite не пройшла"))) {
                if (FError.isEmpty())
                    FError = QStringLiteral("Не вдалося розпочати новий журнал друку «%1»: %2.").arg(place, detail);
                return false;
            }
            // Leaves the switch, so the next pass of the loop opens a new journal at the same
            // path.
            break;
        case TOpenFault::None:
            break;
        }
    }
    return false;
}

// Retries FDialect.Begin while it fails as busy. A non-busy error returns at once. While busy, it
// keeps trying as long as WhileBusy returns true, or, without WhileBusy, until FBusyTimeoutMs has
// passed. Each try by SQLite itself already waits up to kBusyStepMs.
bool TPrintJournal::BeginWrite(QSqlQuery &q, QString *error) const
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (q.exec(FDialect.Begin()))
            return true;
        const QSqlError e = q.lastError();
        if (!FDialect.IsBusy(e)) {
            *error = FDialect.FaultText(e);
            return false;
        }
        const int ms = int(waited.elapsed());
        if (WhileBusy ? !WhileBusy(ms) : ms >= FBusyTimeoutMs) {
            *error = QStringLiteral("журнал зайнятий іншою копією програми (чекали %1 с)").arg((ms + 500) / 1000);
            return false;
        }
    }
}

// Runs work inside one transaction. If work returns false, everything it did is rolled back, and
// its message, or the driver's last error when it gave none, goes to the caller after what.
bool TPrintJournal::Write(const std::function<bool(QSqlQuery &, QString *)> &work, const QString &what,
                          QString *error)
{
    // For example, what "X" and why "busy." give "X: busy.", followed by any detail SplitDetail
    // separated from the text.
    auto fail = [&](const QString &why) {
        // A detail of the failure (the server's own words) stays last.
        const auto [text, detail] = SplitDetail(why);
        QString said = text.trimmed();
        while (said.endsWith(u'.'))
            said.chop(1);
        if (error)
            *error = WithDetail(what + QStringLiteral(": ") + said + u'.', detail);
        return false;
    };
    // When the last open failed, its message explains why nothing can be written.
    if (!FOpen)
        return fail(FError.isEmpty() ? QStringLiteral("журнал не відкрито") : FError);
    if (FReadOnly)
        return fail(QStringLiteral("журнал відкрито лише для читання"));
    QString why;
    // On a server, a cheap probe runs first. If the connection was lost, the journal is reopened
    // before the transaction begins. OpenAs also resets FError and FNotice.
    if (IsServer()) {
        bool lost = false;
        {
            QSqlQuery probe(QSqlDatabase::database(FConnection, false));
            lost = !probe.exec(QStringLiteral("SELECT 1")) && FDialect.IsConnectionLost(probe.lastError());
        }
        // The server went away since the last write (restarted, the network
        // back): nothing of this write is begun yet, so a new connection
        // may carry it.
        if (lost && !OpenAs(false))
            return fail(FError);
    }
    // Passing false means Qt does not open the connection here; it is the one OpenAs left open.
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    if (!BeginWrite(q, &why))
        return fail(why);
    if (!work(q, &why)) {
        if (why.isEmpty())
            why = FDialect.FaultText(q.lastError());
        q.exec(QStringLiteral("ROLLBACK"));
        return fail(why);
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        why = FDialect.FaultText(q.lastError());
        q.exec(QStringLiteral("ROLLBACK"));
        return fail(why);
    }
    return true;
}

// Records a job and its sheets in one transaction. A negative count means all sheets; otherwise
// only the first count are taken, and mid stops at the list's end. Duplicates within the job are
// refused before anything is written. A blank already live in the journal is named in the error
// message.
bool TPrintJournal::Insert(const TJournalJob &job, int count, TSheetStatus status, qint64 *jobId, QString *error)
{
    const QList<TJournalSheet> sheets = count < 0 ? job.Sheets : job.Sheets.mid(0, count);
    *jobId = 0;
    // Two sheets of one job on the same blank: one of them would be printed
    // on a blank of another number.
    QHash<QString, const TJournalSheet *> blanks;
    for (const TJournalSheet &s : sheets) {
        // Sheets without a number are never checked as blanks; the unique index also leaves out
        // records whose number is empty.
        if (s.Number.trimmed().isEmpty())
            continue;
        // The newline separators keep seria "A" with number "B1" apart from seria "AB" with number
        // "1".
        const QString key = s.Seria.trimmed() + u'\n' + s.Number.trimmed() + u'\n' + SpreadKey(s.Spread);
        if (const TJournalSheet *other = blanks.value(key)) {
            if (error)
                *error = QStringLiteral("Не вдалося записати аркуші до журналу друку: бланк %1 (%2) двічі в одному "
                                        "завданні — «%3» і «%4».")
                             .arg(BlankName(s), SpreadName(s.Spread), other->Graduate, s.Graduate);
            return false;
        }
        // Points into sheets, a local list that outlives the hash.
        blanks.insert(key, &s);
    }
    // Index of the sheet the unique index refused; it stays -1 for any other failure.
    qsizetype clash = -1;
    const bool ok = Write(
        [&](QSqlQuery &q, QString *) {
            q.prepare(QStringLiteral("INSERT INTO jobs (printed_at, printer, job_number, sheet_file, sheet_sha256, grp,"
                                     " layout, with_blank, printed_by, computer) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      + FDialect.Returning());
            // A job without a valid time is stamped with the current time.
            q.addBindValue(StampText(job.PrintedAt.isValid() ? job.PrintedAt : QDateTime::currentDateTime()));
            q.addBindValue(Text(job.Printer));
            // A job number of zero or below is stored as a typed NULL.
            q.addBindValue(job.JobNumber > 0 ? QVariant(job.JobNumber) : QVariant(QMetaType(QMetaType::LongLong)));
            q.addBindValue(Text(job.SheetFile));
            q.addBindValue(Text(job.SheetSha256));
            q.addBindValue(Text(job.Group));
            q.addBindValue(Text(job.Layout));
            q.addBindValue(job.WithBlank ? 1 : 0);
            q.addBindValue(Text(job.PrintedBy));
            q.addBindValue(Text(job.Computer.isEmpty() ? ComputerName() : job.Computer));
            if (!q.exec())
                return false;
            *jobId = IsServer() ? (q.next() ? q.value(0).toLongLong() : 0) : q.lastInsertId().toLongLong();
            if (*jobId <= 0)
                return false;
            q.prepare(QStringLiteral("INSERT INTO sheets (job_id, position, graduate, graduate_key, seria, number,"
                                     " reg_number, spread, status, replaces) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (qsizetype i = 0; i < sheets.size(); ++i) {
                const TJournalSheet &s = sheets[i];
                q.addBindValue(*jobId);
                // Positions count from 1 in the order of the list.
                q.addBindValue(int(i + 1));
                q.addBindValue(Text(s.Graduate));
                q.addBindValue(Text(NameKey(s.Graduate)));
                q.addBindValue(Text(s.Seria.trimmed()));
                q.addBindValue(Text(s.Number.trimmed()));
                q.addBindValue(Text(s.RegNum));
                q.addBindValue(SpreadKey(s.Spread));
                q.addBindValue(StatusKey(status));
                // A sheet that replaces nothing stores NULL, which the unique index reads as 0, so
                // each blank has only one live record that replaces nothing.
                q.addBindValue(s.Replaces > 0 ? QVariant(s.Replaces) : QVariant(QMetaType(QMetaType::LongLong)));
                if (!q.exec()) {
                    if (FDialect.IsUniqueViolation(q.lastError()))
                        clash = i;
                    return false;
                }
            }
            return true;
        },
        QStringLiteral("Не вдалося записати аркуші до журналу друку"), error);
    if (ok)
        return true;
    *jobId = 0;
    // The earlier record is looked up after the rollback, outside the failed transaction. If that
    // lookup fails, the message simply omits it and still ends with a period.
    if (clash >= 0 && error) {
        // Another copy recorded the blank after this one asked about it.
        const TJournalSheet &s = sheets[clash];
        *error = QStringLiteral("Не вдалося записати аркуші до журналу друку: бланк %1 (%2) уже записано в журнал")
                     .arg(BlankName(s), SpreadName(s.Spread));
        std::optional<TJournalRecord> before;
        QString ignored;
        if (LastPrinted(s, &before, &ignored) && before)
            *error += QStringLiteral(" — %1").arg(ReprintLine(*before));
        *error += u'.';
    }
    return false;
}

bool TPrintJournal::RecordSent(const TJournalJob &job, qint64 *jobId, QString *error, int count)
{
    // Sheets recorded as sent stay in that state until ConfirmJob, WithdrawJob or Settle changes
    // them.
    return Insert(job, count, TSheetStatus::Sent, jobId, error);
}

bool TPrintJournal::SetJobNumber(qint64 jobId, qint64 number, QString *error)
{
    // Updating an id that does not exist changes no rows, and it still succeeds.
    return Write(
        [&](QSqlQuery &q, QString *) {
            q.prepare(QStringLiteral("UPDATE jobs SET job_number = ? WHERE id = ?"));
            q.addBindValue(number);
            q.addBindValue(jobId);
            return q.exec();
        },
        QStringLiteral("Не вдалося записати номер завдання друку до журналу"), error);
}

bool TPrintJournal::ConfirmJob(qint64 jobId, QString *error)
{
    return Write(
        [&](QSqlQuery &q, QString *) {
            // Only sheets still marked sent change, so sheets already settled keep their state and
            // a repeated call does nothing more.
            q.prepare(QStringLiteral("UPDATE sheets SET status = 'printed' WHERE job_id = ? AND status = 'sent'"));
            q.addBindValue(jobId);
            return q.exec();
        },
        QStringLiteral("Не вдалося підтвердити аркуші в журналі друку"), error);
}

bool TPrintJournal::WithdrawJob(qint64 jobId, QString *error)
{
    // Both deletes run in one transaction. The job row goes only when none of its sheets remain,
    // so a job with confirmed or settled sheets keeps it.
    return Write(
        [&](QSqlQuery &q, QString *) {
            q.prepare(QStringLiteral("DELETE FROM sheets WHERE job_id = ? AND status = 'sent'"));
            q.addBindValue(jobId);
            if (!q.exec())
                return false;
            q.prepare(QStringLiteral("DELETE FROM jobs WHERE id = ? AND NOT EXISTS (SELECT 1 FROM sheets WHERE job_id = ?)"));
            q.addBindValue(jobId);
            q.addBindValue(jobId);
            return q.exec();
        },
        QStringLiteral("Не вдалося прибрати з журналу друку аркуші, яких не надіслано"), error);
}

bool TPrintJournal::RecordJob(const TJournalJob &job, QString *error)
{
    // An empty job writes nothing and counts as success.
    if (job.Sheets.isEmpty())
        return true;
    qint64 jobId = 0;
    // All sheets are recorded at once as printed. The new job's id is not returned.
    return Insert(job, -1, TSheetStatus::Printed, &jobId, error);
}

bool TPrintJournal::MarkSpoiled(const QList<qint64> &ids, const QString &reason, const QString &user,
                                const QDateTime &at, QString *error)
{
    // A blank reason clears all three fields, which is how Unmark removes the mark.
    const bool mark = !reason.trimmed().isEmpty();
    // All ids change in one transaction, so one failure leaves every record as it was.
    return Write(
        [&](QSqlQuery &q, QString *why) {
            q.prepare(QStringLiteral("UPDATE sheets SET spoiled_reason = ?, spoiled_by = ?, spoiled_at = ? WHERE id = ?"));
            // A typed null string, so each cleared field is bound as NULL.
            const QVariant none{QMetaType(QMetaType::QString)};
            for (const qint64 id : ids) {
                q.addBindValue(mark ? QVariant(reason.trimmed()) : none);
                q.addBindValue(mark ? QVariant(user) : none);
                q.addBindValue(mark ? QVariant(StampText(at)) : none);
                q.addBindValue(id);
                if (!q.exec()) {
                    // Clearing the mark makes the record live again. If another live record of the
                    // same blank has the same replaces link, the unique index refuses the change.
                    if (!mark && FDialect.IsUniqueViolation(q.lastError()))
                        *why = QStringLiteral("цей бланк уже надруковано знову, тож позначку з першого аркуша зняти "
                                              "не можна");
                    return false;
                }
            }
            return true;
        },
        QStringLiteral("Не вдалося змінити позначку в журналі друку"), error);
}

bool TPrintJournal::Unmark(const QList<qint64> &ids, QString *error)
{
    return MarkSpoiled(ids, QString(), QString(), QDateTime(), error);
}

// Settles sheets still marked sent; any others are left unchanged, and this does not count as a
// failure. Spoiled needs a reason, which is checked before any write begins.
bool TPrintJournal::Settle(const QList<qint64> &ids, TSettlement how, const QString &reason, const QString &user,
                           const QDateTime &at, QString *error)
{
    if (how == TSettlement::Spoiled && reason.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Зіпсований аркуш позначається з причиною.");
        return false;
    }
    return Write(
        [&](QSqlQuery &q, QString *) {
            // NotPrinted takes the record out of the unique index. Printed and Spoiled both store
            // "printed", and Spoiled also fills in the spoiled fields.
            const QString status = StatusKey(how == TSettlement::NotPrinted ? TSheetStatus::NotPrinted : TSheetStatus::Printed);
            if (how == TSettlement::Spoiled)
                q.prepare(QStringLiteral("UPDATE sheets SET status = ?, settled_by = ?, settled_at = ?, spoiled_reason = ?,"
                                         " spoiled_by = ?, spoiled_at = ? WHERE id = ? AND status = 'sent'"));
            else
                q.prepare(QStringLiteral("UPDATE sheets SET status = ?, settled_by = ?, settled_at = ? WHERE id = ? AND"
                                         " status = 'sent'"));
            for (const qint64 id : ids) {
                q.addBindValue(status);
                q.addBindValue(Text(user));
                q.addBindValue(StampText(at));
                if (how == TSettlement::Spoiled) {
                    q.addBindValue(reason.trimmed());
                    q.addBindValue(Text(user));
                    q.addBindValue(StampText(at));
                }
                q.addBindValue(id);
                if (!q.exec())
                    return false;
            }
            return true;
        },
        QStringLiteral("Не вдалося встановити стан аркушів у журналі друку"), error);
}

// For each sheet that has an earlier record, appends that sheet's index together with the record.
// The first failed lookup stops the loop and returns false, leaving out filled only that far.
bool PrintedBefore(const TPrintJournal &journal, const QList<TJournalSheet> &sheets, QList<TReprint> *out,
                   QString *error)
{
    out->clear();
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        std::optional<TJournalRecord> before;
        if (!journal.LastPrinted(sheets[i], &before, error))
            return false;
        if (before)
            out->append({int(i), *before});
    }
    return true;
}

// Builds a one-line text for the user: graduate, blank, spread, date and time, and printer. The
// user, the computer and an unconfirmed state are added only when known.
QString ReprintLine(const TJournalRecord &before)
{
    const QString blank = QStringLiteral("%1 %2").arg(before.Sheet.Seria, before.Sheet.Number).trimmed();
    QString line = QStringLiteral("%1 (%2), %3 — %4 о %5, принтер «%6»")
                       .arg(before.Sheet.Graduate, blank, SpreadName(before.Sheet.Spread),
                            before.PrintedAt.toString(QStringLiteral("dd.MM.yyyy")),
                            before.PrintedAt.toString(QStringLiteral("HH:mm")), before.Printer);
    if (!before.PrintedBy.isEmpty())
        line += QStringLiteral(", друкував %1").arg(before.PrintedBy);
    if (!before.Computer.isEmpty())
        line += QStringLiteral(" на комп’ютері «%1»").arg(before.Computer);
    if (before.Status == TSheetStatus::Sent)
        line += QStringLiteral(" (невідомо, чи надруковано)");
    return line;
}

#ifndef Q_OS_WIN
// Uses the passwd entry of the effective user and falls back to the USER variable, which may be
// empty.
QString SystemUserName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}
#endif

// Returns an empty string for an empty path, a file that cannot be opened, or a failed read.
// Otherwise it returns 64 lowercase hex digits.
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

// Builds a job from the application state. Pupil indexes outside the list are skipped, and every
// pupil field is trimmed. The group is the sheet file's base name, and the layout is the last
// layout's file name or the default one.
TJournalJob MakeJournalJob(const TAppState &state, const QString &sheetFile, const QList<int> &pupils, TPart spread,
                           bool withBlank, const QString &printer)
{
    TJournalJob job;
    job.PrintedAt = QDateTime::currentDateTime();
    job.Printer = printer;
    // Made absolute only when a file is named; an empty path stays empty.
    job.SheetFile = sheetFile.isEmpty() ? QString() : QFileInfo(sheetFile).absoluteFilePath();
    job.SheetSha256 = FileSha256(sheetFile);
    job.Group = QFileInfo(sheetFile).completeBaseName();
    job.Layout = QFileInfo(state.LastMaketFileName.isEmpty() ? state.DefaultMaket() : state.LastMaketFileName).fileName();
    job.WithBlank = withBlank;
    job.PrintedBy = SystemUserName();
    job.Computer = ComputerName();
    for (const int i : pupils) {
        if (i < 0 || i >= state.Pupils.size())
            continue;
        const TPupil &p = state.Pupils[i];
        job.Sheets.append({p.FIO.trimmed(), p.Seria.trimmed(), p.Number.trimmed(), p.RegNum.trimmed(), spread});
    }
    return job;
}

// Holds a reference, so the journal must outlive the recorder.
TJournalJobRecorder::TJournalJobRecorder(TPrintJournal &journal, TJournalJob job)
    : FJournal(journal)
    , FJob(std::move(job))
{
}

// Stamps the time at the moment of recording. FRecorded never exceeds the job's size: asking for
// 10 sheets of a 7-sheet job records 7.
bool TJournalJobRecorder::Record(int sheets, QString *error)
{
    FJob.PrintedAt = QDateTime::currentDateTime();
    if (!FJournal.RecordSent(FJob, &FJobId, error, sheets))
        return false;
    FRecorded = std::min<int>(sheets, int(FJob.Sheets.size()));
    return true;
}

// The number is stored in FJob even when nothing was recorded. In that case the method returns
// false without writing any error text.
bool TJournalJobRecorder::Numbered(qint64 number, QString *error)
{
    FJob.JobNumber = number;
    return FJobId > 0 && FJournal.SetJobNumber(FJobId, number, error);
}

bool TJournalJobRecorder::Confirm(QString *error)
{
    // Returns false without writing any error text when no job has been recorded.
    return FJobId > 0 && FJournal.ConfirmJob(FJobId, error);
}

bool TJournalJobRecorder::Withdraw(QString *error)
{
    if (FJobId <= 0 || !FJournal.WithdrawJob(FJobId, error))
        return false;
    // Cleared, so that later Numbered, Confirm or Withdraw calls do nothing until Record runs
    // again.
    FJobId = 0;
    FRecorded = 0;
    return true;
}

} // namespace blanker
