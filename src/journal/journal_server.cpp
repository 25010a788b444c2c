// The journal on a PostgreSQL server: where the journal is (a file or a
// server's URI), the connection and its failures in the user's words, the
// server's schema made and brought up to date, and the move of a local
// journal onto the server.

#include "journal/journal_sql.h"

#include "check/group_check.h"
#include "text/text_utils.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

namespace blanker {

using namespace journal;

namespace {

// The key of the advisory lock that one copy holds while it makes or
// upgrades the schema ("Blnk", as the local journal's application id).
constexpr qint64 kSchemaLock = 0x426c6e6b;
// What marks a database's journal tables as this program's.
const char *const kApplication = "blanker-print-journal";

// The server's schema of version 3. The columns are those of the local
// journal (dates as ISO texts with their offset, so both stores compare and
// show them alike); `origin` names the local journal's job a moved job came
// from. %1 is "TEMP " for the empty journal a read-only copy sees on a
// server where nothing is recorded yet.
const char *const kServerSchema[] = {
    "CREATE %1TABLE journal_meta (name text PRIMARY KEY, value text NOT NULL)",
    "CREATE %1TABLE jobs ("
    " id bigserial PRIMARY KEY,"
    " printed_at text NOT NULL,"
    " printer text NOT NULL,"
    " job_number bigint,"
    " sheet_file text NOT NULL,"
    " sheet_sha256 text NOT NULL,"
    " grp text NOT NULL,"
    " layout text NOT NULL,"
    " with_blank integer NOT NULL,"
    " printed_by text NOT NULL,"
    " computer text NOT NULL DEFAULT '',"
    " origin text)",
    "CREATE %1TABLE sheets ("
    " id bigserial PRIMARY KEY,"
    " job_id bigint NOT NULL REFERENCES jobs(id),"
    " position integer NOT NULL,"
    " graduate text NOT NULL,"
    " graduate_key text NOT NULL,"
    " seria text NOT NULL,"
    " number text NOT NULL,"
    " reg_number text NOT NULL,"
    " spread text NOT NULL,"
    " spoiled_reason text,"
    " spoiled_by text,"
    " spoiled_at text,"
    " status text NOT NULL DEFAULT 'printed',"
    " settled_by text,"
    " settled_at text,"
    " replaces bigint)",
    "CREATE INDEX sheets_job ON sheets(job_id)",
    "CREATE INDEX sheets_blank ON sheets(number, seria, spread)",
    "CREATE INDEX jobs_date ON jobs(printed_at)",
    "CREATE INDEX jobs_group ON jobs(grp)",
    "CREATE INDEX sheets_unsettled ON sheets(status) WHERE status = 'sent'",
    // One live record per blank over the whole server, whichever office
    // prints it.
    "CREATE UNIQUE INDEX sheets_one_blank ON sheets(number, seria, spread, coalesce(replaces, 0))"
    " WHERE spoiled_at IS NULL AND status <> 'not-printed' AND number <> ''",
    "CREATE UNIQUE INDEX jobs_origin ON jobs(origin) WHERE origin IS NOT NULL",
};

// From version 2 (the local journal's columns) to 3: the office's computer
// and the origin of a moved job.
const char *const kServerUpgradeTo3[] = {
    "ALTER TABLE jobs ADD COLUMN computer text NOT NULL DEFAULT ''",
    "ALTER TABLE jobs ADD COLUMN origin text",
    "CREATE UNIQUE INDEX jobs_origin ON jobs(origin) WHERE origin IS NOT NULL",
};

// The keywords of a libpq URI's query the program passes on.
bool KnownOption(const QString &key)
{
    // The libpq keywords accepted in the URI's query; ParseServer refuses any other key.
    static const QStringList known = {
        QStringLiteral("sslmode"),          QStringLiteral("sslrootcert"),     QStringLiteral("sslcert"),
        QStringLiteral("sslkey"),           QStringLiteral("sslcrl"),          QStringLiteral("sslcompression"),
        QStringLiteral("connect_timeout"),  QStringLiteral("service"),         QStringLiteral("host"),
        QStringLiteral("hostaddr"),         QStringLiteral("port"),            QStringLiteral("dbname"),
        QStringLiteral("user"),             QStringLiteral("passfile"),        QStringLiteral("target_session_attrs"),
        QStringLiteral("keepalives"),       QStringLiteral("keepalives_idle"), QStringLiteral("keepalives_interval"),
        QStringLiteral("keepalives_count"), QStringLiteral("gssencmode"),      QStringLiteral("krbsrvname"),
        QStringLiteral("channel_binding"),  QStringLiteral("application_name"), QStringLiteral("tcp_user_timeout"),
        QStringLiteral("ssl_min_protocol_version")};
    return known.contains(key);
}

// A server's address as the URI gives it.
struct TServerAddress {
    // The host as the URI gives it, possibly empty.
    QString Host;
    // -1 when the URI names no port, in which case no port is set on the connection.
    int Port = -1;
    // The URI's path without its leading slash, or the dbname option when one is given.
    QString Database;
    // The URI's user part, or the user option when one is given; when empty, libpq picks its
    // default user.
    QString User;
    QStringList Options; // "key='value'" for libpq
};

// Quotes a value for a libpq connection string: each backslash and apostrophe gets a backslash, so
// it's becomes 'it\'s'.
QString Quoted(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

bool ParseServer(const QString &location, int timeoutS, TServerAddress *out, QString *error)
{
    const QUrl url(location, QUrl::StrictMode);
    // StrictMode rejects a URI that is not valid as written instead of correcting it.
    if (!url.isValid() || !IsServerLocation(location)) {
        *error = QStringLiteral("адреса журналу «%1» неправильна; потрібно, наприклад, "
                                "postgresql://користувач@сервер:5432/база")
                     .arg(location);
        return false;
    }
    // A password in the user part is refused rather than dropped; passwords come only from the
    // files the message names.
    if (!url.password().isEmpty()) {
        *error = QStringLiteral("в адресі журналу є пароль, а програма паролів не зберігає і не бере з адреси: "
                                "приберіть його з адреси й запишіть у файл ~/.pgpass (або в файл, який називає "
                                "PGPASSFILE, чи у файл служби PostgreSQL)");
        return false;
    }
    out->Host = url.host();
    out->Port = url.port(-1);
    // A path "/journal" gives "journal"; an empty path gives an empty name.
    out->Database = url.path().mid(1);
    out->User = url.userName();
    bool timeout = false;
    const QUrlQuery query(url);
    // FullyDecoded gives the values with percent-encoding undone, the form Quoted then escapes.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("password")) {
            *error = QStringLiteral("в адресі журналу є пароль, а програма паролів не зберігає і не бере з адреси: "
                                    "приберіть його й запишіть у файл ~/.pgpass");
            return false;
        }
        // The driver joins the options with ";" for spaces: a value with
        // one cannot be passed whole.
        if (!KnownOption(key) || value.contains(u';')) {
            *error = QStringLiteral("параметр «%1» в адресі журналу незнайомий або має недопустиме значення").arg(key);
            return false;
        }
        // dbname and user from the query override the path and the user part, and are still passed
        // on as options.
        if (key == QLatin1String("dbname"))
            out->Database = value;
        else if (key == QLatin1String("user"))
            out->User = value;
        // Remembers a user's connect_timeout so that the default below is not added beside it.
        timeout = timeout || key == QLatin1String("connect_timeout");
        out->Options << key + u'=' + Quoted(value);
    }
    // A server that does not answer is said in seconds, not in minutes; a
    // row another copy holds is waited for half a minute at most.
    if (!timeout)
        out->Options << QStringLiteral("connect_timeout=%1").arg(timeoutS);
    // Appended after the user's options; lock_timeout is in milliseconds, so 30000 is the
    // half-minute the comment above speaks of.
    out->Options << QStringLiteral("application_name=blanker") << QStringLiteral("options='-c lock_timeout=30000'");
    return true;
}

// A case-insensitive substring test, used on libpq's and the server's English texts.
bool Has(const QString &text, const char *what)
{
    return text.contains(QLatin1String(what), Qt::CaseInsensitive);
}

} // namespace

// Either scheme in any case marks a server; everything else is taken as a file path.
bool IsServerLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// The BLANKER_JOURNAL environment variable comes before the configured location, which comes
// before the default file; both are trimmed, and a blank one is skipped.
QString JournalLocation(const TFolders &folders, const QString &configured)
{
    const QString chosen = qEnvironmentVariable("BLANKER_JOURNAL").trimmed();
    if (!chosen.isEmpty())
        return chosen;
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    return TPrintJournal::DefaultPath(folders);
}

QString JournalLocation(const TAppState &state)
{
    return JournalLocation(state.Folders, state.Print.Journal);
}

// A short place for messages: a file as a native path, a server as host, port and path, without
// user or options. Host h, port 5433 and path /j give "h:5433/j"; with no host the same path gives
// "localhost/j".
QString JournalPlace(const QString &location)
{
    if (!IsServerLocation(location))
        return QDir::toNativeSeparators(location);
    const QUrl url(location);
    QString host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
    if (url.port() > 0)
        host += u':' + QString::number(url.port());
    return host + url.path();
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

namespace journal {

// Turns a failed connection into a clause for the user by testing the texts in a fixed order:
// authentication, missing database, missing role, refused access, certificate or SSL. Any case
// past these sets *unreachable, including the generic text at the end.
QString ServerConnectFault(const QSqlError &e, const QString &place, const QString &user, const QString &database,
                           bool *unreachable)
{
    *unreachable = false;
    // libpq says why in its words (and the server in its own): the known
    // causes are told apart by them, anything else is said with the detail.
    const QString text = e.databaseText() + u' ' + e.driverText();
    // With no user in the URI, the clause speaks of the system user, under whose name libpq then
    // connects.
    const QString who = user.isEmpty() ? QStringLiteral("системного користувача") : QStringLiteral("«%1»").arg(user);
    if (Has(text, "password authentication failed") || Has(text, "no password supplied")
        || Has(text, "authentication failed"))
        return QStringLiteral("сервер журналу %1 не прийняв пароль користувача %2. Програма бере пароль лише з файлу "
                              "~/.pgpass (або з файлу, який називає PGPASSFILE, чи з файлу служби PostgreSQL): "
                              "перевірте, що там записано правильний пароль для цього сервера, бази й користувача")
            .arg(place, who);
    // Both words are needed, so a missing role falls through to the next test unless its text also
    // mentions a database.
    if (Has(text, "does not exist") && Has(text, "database"))
        return QStringLiteral("на сервері журналу немає бази даних «%1»; попросіть адміністратора створити її або "
                              "виправте адресу журналу")
            .arg(database);
    if (Has(text, "does not exist") && Has(text, "role"))
        return QStringLiteral("на сервері журналу %1 немає користувача %2").arg(place, who);
    if (Has(text, "permission denied") || Has(text, "no pg_hba.conf entry") || Has(text, "not permitted"))
        return QStringLiteral("сервер журналу %1 не дозволяє користувачу %2 підключатися до бази «%3»; попросіть "
                              "адміністратора надати доступ")
            .arg(place, who, database);
    if (Has(text, "certificate") || Has(text, "SSL"))
        return QStringLiteral("захищене з’єднання із сервером журналу %1 не встановлено: сервер не підтвердив "
                              "сертифікатом, що він той, за кого себе видає, або не підтримує шифрування")
            .arg(place);
    *unreachable = true;
    // Texts that mark a server that is down, unknown or cut off.
    if (Has(text, "could not connect") || Has(text, "connection refused") || Has(text, "is the server running") || Has(text, "could not translate host")
        || Has(text, "timeout expired") || Has(text, "unreachable") || Has(text, "no route to host")
        || Has(text, "server closed the connection") || Has(text, "shutting down") || Has(text, "starting up"))
        return QStringLiteral("сервер журналу %1 недоступний: він не працює або до нього немає зв’язку з цього "
                              "комп’ютера")
            .arg(place);
    return QStringLiteral("не вдалося з’єднатися із сервером журналу %1").arg(place);
}

// Maps a SQLSTATE to a clause: no state, class 08 or 57P as a lost connection, 42501 a missing
// privilege, 23505 a unique violation, 55P03 a lock not got within lock_timeout, 53100 a full
// disk, class 40 a rolled-back transaction, and 42P01 or 42703 a missing table or column.
QString ServerFaultText(const QSqlError &e)
{
    const QString state = e.nativeErrorCode();
    if (state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return QStringLiteral("з’єднання із сервером журналу втрачено");
    if (state == QLatin1String("42501"))
        return QStringLiteral("на сервері журналу немає прав на цю дію");
    if (state == QLatin1String("23505"))
        return QStringLiteral("запис суперечить уже наявному в журналі");
    if (state == QLatin1String("55P03"))
        return QStringLiteral("записи журналу зайняті іншою копією програми; спробуйте ще раз");
    if (state == QLatin1String("53100"))
        return QStringLiteral("на сервері журналу закінчилося місце");
    if (state.startsWith(QLatin1String("40")))
        return QStringLiteral("сервер журналу скасував дію через одночасну роботу іншої копії; спробуйте ще раз");
    if (state == QLatin1String("42P01") || state == QLatin1String("42703"))
        return QStringLiteral("у журналі немає потрібних таблиць або граф");
    return QStringLiteral("помилка сервера журналу (код %1)").arg(state);
}

} // namespace journal

// Opens the server journal under FConnection. On any failure (no driver, bad URI, failed
// connection, foreign or newer tables, missing rights) it returns TOpenFault::Server with detail
// set; otherwise it sets FVersion and FExists. A writable copy also makes or upgrades the schema
// and checks its right to write.
TPrintJournal::TOpenFault TPrintJournal::TryOpenServer(bool readOnly, QString *detail)
{
    // libpq speaks English to the program: its words are told apart above
    // (the user reads the program's own under them), and a translation of
    // them, looked for where the desktop's language says, would hide why a
    // connection failed. Set once, before the first connection anywhere.
    static const bool libpqInEnglish = [] {
        // A PGLOCALEDIR the user set is left alone; otherwise it points at a folder that does not
        // exist, so libpq finds no message catalogs.
        if (!qEnvironmentVariableIsSet("PGLOCALEDIR"))
            qputenv("PGLOCALEDIR", "/nonexistent/blanker/no-translations");
        return true;
    }();
    // The static is initialised once per process; its value is never read.
    Q_UNUSED(libpqInEnglish);
    const QString place = JournalPlace(FPath);
    // Without the QPSQL plugin no connection can be made, so the text says what to install on each
    // platform.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
#ifdef Q_OS_WIN
        *detail = QStringLiteral("Журнал друку на сервері PostgreSQL недоступний: поруч із програмою немає драйвера "
                                 "PostgreSQL (sqldrivers\\qsqlpsql.dll і libpq.dll). Встановіть програму заново.");
#else
        *detail = QStringLiteral("Журнал друку на сервері PostgreSQL недоступний: не встановлено драйвер PostgreSQL "
                                 "для Qt. Встановіть пакет libqt6sql6-psql (sudo apt install libqt6sql6-psql).");
#endif
        return TOpenFault::Server;
    }
    TServerAddress address;
    QString why;
    if (!ParseServer(FPath, ConnectTimeoutS, &address, &why)) {
        *detail = QStringLiteral("Журнал друку на сервері не відкрито: %1.").arg(why);
        return TOpenFault::Server;
    }
    // The read methods reach this connection by name through QSqlDatabase::database(FConnection).
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnection);
    db.setHostName(address.Host);
    if (address.Port > 0)
        db.setPort(address.Port);
    db.setDatabaseName(address.Database);
    db.setUserName(address.User);
    // Options are joined with ";", the separator the Qt driver takes, which is why ParseServer
    // refuses values that contain one.
    db.setConnectOptions(address.Options.join(u';'));
    if (!db.open()) {
        // Also sets FUnreachable, which tells a server out of reach from a connection refused for
        // another cause.
        const QString why = ServerConnectFault(db.lastError(), place, address.User, address.Database, &FUnreachable);
        // libpq's own words, for whoever looks after the server.
        *detail = WithDetail(QStringLiteral("Журнал друку на сервері не відкрито: %1.").arg(why),
                             db.lastError().databaseText().trimmed());
        return TOpenFault::Server;
    }
    QSqlQuery q(db);
    // In messages an unnamed user is shown as the system's user name.
    const QString user = address.User.isEmpty() ? SystemUserName() : address.User;
    auto refuse = [&](const QString &text) {
        *detail = QStringLiteral("Журнал друку на сервері %1 не можна використати: %2.").arg(place, text);
        return TOpenFault::Server;
    };
    // Insufficient privilege (42501) gets a text naming the user, the action and the database; any
    // other error uses ServerFaultText.
    auto fault = [&](const QSqlError &e, const QString &what) {
        if (e.nativeErrorCode() == QLatin1String("42501"))
            return refuse(QStringLiteral("користувач «%1» не має прав %2 в базі «%3»; попросіть адміністратора "
                                         "надати їх")
                              .arg(user, what, address.Database));
        return refuse(ServerFaultText(e));
    };
    // What the database holds: the journal (and its version), nothing, or
    // tables of the same names that are not the journal's.
    int version = 0;
    bool foreign = false;
    // Sets version and foreign: without journal_meta the version is 0, and the tables are foreign
    // when jobs or sheets exist anyway; with it they are foreign unless the application row equals
    // kApplication, and the version row gives the version (0 when missing or not a number).
    // Returns false only when a query fails, leaving its error in q.
    auto look = [&]() {
        version = 0;
        foreign = false;
        // to_regclass gives NULL for a missing table instead of failing, so a single row answers
        // both questions.
        if (!q.exec(QStringLiteral("SELECT to_regclass('journal_meta') IS NOT NULL, to_regclass('jobs') IS NOT NULL"
                                   " OR to_regclass('sheets') IS NOT NULL"))
            || !q.next())
            return false;
        const bool meta = q.value(0).toBool();
        const bool tables = q.value(1).toBool();
        // finish releases the result before q runs its next statement.
        q.finish();
        if (!meta) {
            foreign = tables;
            return true;
        }
        if (!q.exec(QStringLiteral("SELECT name, value FROM journal_meta WHERE name IN ('application', 'version')")))
            return false;
        QHash<QString, QString> values;
        while (q.next())
            values.insert(q.value(0).toString(), q.value(1).toString());
        foreign = values.value(QStringLiteral("application")) != QLatin1String(kApplication);
        version = values.value(QStringLiteral("version")).toInt();
        return true;
    };
    // ROLLBACK's own result is ignored; it runs only after a failure that is already being
    // reported.
    auto rollback = [&] { q.exec(QStringLiteral("ROLLBACK")); };
    // Runs each statement of kServerSchema with %1 replaced by temp ("TEMP " or nothing), then
    // records the application and kJournalSchemaVersion; it stops at the first failure, leaving
    // that error in q.
    auto create = [&](const QString &temp) {
        for (const char *sql : kServerSchema)
            if (!q.exec(QString::fromLatin1(sql).replace(QStringLiteral("%1"), temp)))
                return false;
        q.prepare(QStringLiteral("INSERT INTO journal_meta (name, value) VALUES ('application', ?), ('version', ?)"));
        q.addBindValue(QString::fromLatin1(kApplication));
        q.addBindValue(QString::number(kJournalSchemaVersion));
        return q.exec();
    };
    if (!look())
        return fault(q.lastError(), QStringLiteral("читати таблиці журналу"));
    // Only a writable copy makes or upgrades the schema; a read-only copy goes on with what it
    // found.
    if (!foreign && version < kJournalSchemaVersion && !readOnly) {
        // Made or upgraded by one copy at a time, in one transaction: a copy
        // that waited for the lock finds it done.
        if (!q.exec(QStringLiteral("BEGIN")) || !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLock))
            || !look()) {
            // The error is taken before ROLLBACK, which would replace q's last error.
            const QSqlError e = q.lastError();
            rollback();
            return fault(e, QStringLiteral("читати таблиці журналу"));
        }
        bool ok = true;
        // After the wait for the lock the version may already be current; then neither branch runs
        // and the empty transaction is committed.
        if (!foreign && version == 0) {
            ok = create(QString());
        } else if (!foreign && version < kJournalSchemaVersion) {
            // Only tables of version 2 or later are upgraded; older ones are left untouched.
            if (version < 2) {
                rollback();
                return refuse(QStringLiteral("таблиці журналу мають версію %1, яку ця програма не оновлює").arg(version));
            }
            // Each step runs only while all steps before it succeeded, so the first failing
            // statement's error is the one reported.
            for (const char *sql : kServerUpgradeTo3)
                ok = ok && q.exec(QLatin1String(sql));
            ok = ok && q.exec(QStringLiteral("UPDATE journal_meta SET value = '%1' WHERE name = 'version'")
                                  .arg(kJournalSchemaVersion));
        }
        if (!ok) {
            const QSqlError e = q.lastError();
            rollback();
            return fault(e, version == 0 ? QStringLiteral("створювати таблиці журналу")
                                         : QStringLiteral("оновлювати таблиці журналу"));
        }
        // The new or upgraded schema becomes visible at commit, and the transaction-scoped
        // advisory lock is released with it.
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const QSqlError e = q.lastError();
            rollback();
            return fault(e, QStringLiteral("створювати таблиці журналу"));
        }
        // Looks again so that version holds the committed schema's version for the checks below.
        if (!look())
            return fault(q.lastError(), QStringLiteral("читати таблиці журналу"));
    }
    // Foreign tables skip creation above and are refused here, left as they are.
    if (foreign)
        return refuse(QStringLiteral("у базі «%1» є таблиці jobs або sheets іншої програми, а не журнал друку "
                                     "Бланкера; їх залишено як є")
                          .arg(address.Database));
    // A journal of a newer schema version is refused in both modes and left unchanged.
    if (version > kJournalSchemaVersion)
        return refuse(QStringLiteral("журнал записано новішою версією програми (версія журналу %1, ця програма знає "
                                     "до %2); його залишено як є, оновіть програму")
                          .arg(version)
                          .arg(kJournalSchemaVersion));
    // FExists is false only when the server holds no journal yet, which can reach this point only
    // for a read-only copy, since a writable one created the journal above.
    FExists = version > 0;
    // TEMP tables live only in this session, so every query reads an empty journal while the
    // database stays as it was.
    if (version == 0) {
        // Read only, nothing recorded yet: an empty journal of this
        // session's own answers every query and leaves the server as it is.
        if (!create(QStringLiteral("TEMP ")))
            return fault(q.lastError(), QStringLiteral("читати журнал"));
        version = kJournalSchemaVersion;
    }
    FVersion = version;
    // LIMIT 0 fetches no rows but makes the server check each column RecordSelect names, so a
    // missing table or column fails here rather than at the first read.
    if (!q.exec(RecordSelect(FVersion) + QStringLiteral(" LIMIT 0")))
        return fault(q.lastError(), QStringLiteral("читати журнал"));
    q.finish();
    // Only a writable copy checks its rights, and it needs insert, update and delete on both
    // tables.
    if (!readOnly) {
        if (!q.exec(QStringLiteral("SELECT has_table_privilege('jobs', 'INSERT, UPDATE, DELETE') AND"
                                   " has_table_privilege('sheets', 'INSERT, UPDATE, DELETE')"))
            || !q.next())
            return fault(q.lastError(), QStringLiteral("читати журнал"));
        if (!q.value(0).toBool())
            return refuse(QStringLiteral("користувач «%1» не має прав записувати до журналу в базі «%2»; попросіть "
                                         "адміністратора надати їх")
                              .arg(user, address.Database));
        q.finish();
    }
    return TOpenFault::None;
}

// Copies each job of the local journal with its sheets into this server journal, oldest job first,
// one transaction per job. A job already moved is recognised by its origin and skipped; a job with
// a blank the server already holds live is rolled back and listed in Clashes; any other failure
// ends the move, keeping the jobs committed before it.
bool TPrintJournal::MoveFrom(const TPrintJournal &local, TJournalMoveResult *result, QString *error)
{
    *result = {};
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Журнал не перенесено на сервер: %1.").arg(why);
        return false;
    };
    if (!IsServer())
        return fail(QStringLiteral("сервер журналу не вказано (адреса postgresql://… у налаштуваннях, у --journal "
                                   "або в BLANKER_JOURNAL)"));
    if (!FOpen || FReadOnly)
        return fail(FError.isEmpty() ? QStringLiteral("журнал на сервері не відкрито для запису") : FError);
    if (!local.IsOpen() || local.IsServer())
        return fail(local.Error().isEmpty() ? QStringLiteral("журнал цього комп’ютера не відкрито") : local.Error());
    // A local journal that was never begun has nothing to move: success with zero counts.
    if (!local.Exists())
        return true;

    QSqlDatabase from = QSqlDatabase::database(local.FConnection, false);
    QSqlDatabase to = QSqlDatabase::database(FConnection, false);
    QSqlQuery jobs(from);
    jobs.setForwardOnly(true);
    // Local journals before version 3 have no computer column; the empty text then takes this
    // computer's name below.
    const QString computer = local.FVersion >= 3 ? QStringLiteral("computer") : QStringLiteral("''");
    if (!jobs.exec(QStringLiteral("SELECT id, printed_at, printer, job_number, sheet_file, sheet_sha256, grp, layout,"
                                  " with_blank, printed_by, %1 FROM jobs ORDER BY id")
                       .arg(computer)))
        return fail(local.Dialect().FaultText(jobs.lastError()));
    QSqlQuery sheets(from);
    sheets.setForwardOnly(true);
    // Prepared once and rebound for each job; ordered by position so that a sheet replacing an
    // earlier one of the same job finds it in added.
    sheets.prepare(QStringLiteral("SELECT id, position, graduate, graduate_key, seria, number, reg_number, spread,"
                                  " spoiled_reason, spoiled_by, spoiled_at, %1 FROM sheets WHERE job_id = ?"
                                  " ORDER BY position")
                       .arg(local.FVersion >= 2 ? QStringLiteral("status, settled_by, settled_at, replaces")
                                                : QStringLiteral("'printed', NULL, NULL, NULL")));
    QSqlQuery q(to);
    QSqlQuery known(to);
    // Finds, by position, the server's sheets of a job with this origin, if one was moved before.
    known.prepare(QStringLiteral("SELECT s.id, s.position FROM jobs j JOIN sheets s ON s.job_id = j.id WHERE j.origin = ?"));
    QSqlQuery job(to);
    job.prepare(QStringLiteral("INSERT INTO jobs (printed_at, printer, job_number, sheet_file, sheet_sha256, grp, layout,"
                               " with_blank, printed_by, computer, origin) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                               " RETURNING id"));
    QSqlQuery sheet(to);
    sheet.prepare(QStringLiteral("INSERT INTO sheets (job_id, position, graduate, graduate_key, seria, number,"
                                 " reg_number, spread, spoiled_reason, spoiled_by, spoiled_at, status, settled_by,"
                                 " settled_at, replaces) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    // The local sheet's id → the server's, for the records that name the
    // one they print again.
    QHash<qint64, qint64> moved;
    const QString here = ComputerName();
    // Binds a NULL as a NULL of the given type and any other value unchanged.
    auto nullable = [](const QVariant &v, QMetaType::Type type) {
        return v.isNull() ? QVariant(QMetaType(type)) : v;
    };
    while (jobs.next()) {
        const qint64 localJob = jobs.value(0).toLongLong();
        // An empty computer, as old journals give, becomes this computer's name, for the job row
        // and for its origin alike.
        const QString jobComputer = jobs.value(10).toString().isEmpty() ? here : jobs.value(10).toString();
        // Who printed the job, from where and when, and the job's number in
        // that journal: the same job whenever it is moved again.
        const QString origin = QStringLiteral("%1|%2|%3|%4")
                                   .arg(jobComputer, jobs.value(9).toString(), jobs.value(1).toString())
                                   .arg(localJob);
        // One local sheet: its local id, its position, the twelve values bound between position
        // and replaces, and the local id it replaces (0 for none).
        struct TLocalSheet {
            qint64 Id;
            int Position;
            QVariantList Values;
            qint64 Replaces;
        };
        QList<TLocalSheet> parts;
        // The job id is the only placeholder of sheets and is bound again for each job.
        sheets.addBindValue(localJob);
        if (!sheets.exec())
            return fail(local.Dialect().FaultText(sheets.lastError()));
        while (sheets.next()) {
            TLocalSheet s{sheets.value(0).toLongLong(), sheets.value(1).toInt(), {}, sheets.value(14).toLongLong()};
            // Columns 2 to 7 (graduate to spread) are bound as non-null texts, and 8 to 13
            // (spoiled and settled) keep their NULLs; the status, column 11, is then set as text
            // in Values index 9.
            for (int c = 2; c <= 13; ++c)
                s.Values << (c >= 8 ? nullable(sheets.value(c), QMetaType::QString) : Text(sheets.value(c).toString()));
            s.Values[9] = Text(sheets.value(11).toString()); // the status is never NULL
            parts.append(std::move(s));
        }
        // finish lets the next job's exec reuse the same prepared query.
        sheets.finish();

        known.addBindValue(origin);
        if (!known.exec())
            return fail(ServerFaultText(known.lastError()));
        QHash<int, qint64> there;
        while (known.next())
            there.insert(known.value(1).toInt(), known.value(0).toLongLong());
        known.finish();
        // A job whose origin is already on the server counts as Already, and its sheets' server
        // ids enter moved by position, so later jobs' reprints can still point at them.
        if (!there.isEmpty()) {
            for (const TLocalSheet &s : std::as_const(parts))
                if (there.contains(s.Position))
                    moved.insert(s.Id, there.value(s.Position));
            ++result->Already;
            continue;
        }
        // Each job's row and sheets are committed together or not at all.
        if (!q.exec(QStringLiteral("BEGIN")))
            return fail(ServerFaultText(q.lastError()));
        bool ok = true;
        job.addBindValue(Text(jobs.value(1).toString()));
        job.addBindValue(Text(jobs.value(2).toString()));
        // A NULL job number stays NULL; with_blank is bound as a number.
        job.addBindValue(nullable(jobs.value(3), QMetaType::LongLong));
        for (int c = 4; c <= 7; ++c)
            job.addBindValue(Text(jobs.value(c).toString()));
        job.addBindValue(jobs.value(8).toInt());
        job.addBindValue(Text(jobs.value(9).toString()));
        job.addBindValue(jobComputer);
        job.addBindValue(origin);
        ok = job.exec() && job.next();
        const qint64 serverJob = ok ? job.value(0).toLongLong() : 0;
        // Kept so that a failed job insert is reported, since the sheet loop below then does not
        // run.
        QSqlError failure = job.lastError();
        job.finish();
        QHash<qint64, qint64> added;
        // Index of the sheet whose insert broke the one-live-blank index, or -1.
        qsizetype clash = -1;
        for (qsizetype i = 0; ok && i < parts.size(); ++i) {
            const TLocalSheet &s = parts[i];
            sheet.addBindValue(serverJob);
            sheet.addBindValue(s.Position);
            for (const QVariant &v : s.Values)
                sheet.addBindValue(v);
            // The replaced sheet's server id is looked for among earlier jobs' moves, then in this
            // job's; when neither has it, 0 binds a NULL. Local sheet 12 replacing local sheet 7,
            // moved earlier as server sheet 340, is stored with replaces 340.
            const qint64 replaces = s.Replaces > 0 ? moved.value(s.Replaces, added.value(s.Replaces)) : 0;
            sheet.addBindValue(replaces > 0 ? QVariant(replaces) : QVariant(QMetaType(QMetaType::LongLong)));
            ok = sheet.exec() && sheet.next();
            if (ok) {
                added.insert(s.Id, sheet.value(0).toLongLong());
            } else {
                failure = sheet.lastError();
                if (Dialect().IsUniqueViolation(failure))
                    clash = i;
            }
            sheet.finish();
        }
        if (!ok) {
            q.exec(QStringLiteral("ROLLBACK"));
            // A failure other than a unique violation ends the whole move, and jobs already
            // committed stay on the server.
            if (clash < 0)
                return fail(ServerFaultText(failure));
            // Another office has the blank: the job stays in the local
            // journal only, and is named.
            TJournalSheet blank;
            // Values 2, 3 and 5 are the series, number and spread, as filled above.
            blank.Seria = parts[clash].Values[2].toString();
            blank.Number = parts[clash].Values[3].toString();
            blank.Spread = SpreadOf(parts[clash].Values[5].toString());
            QString line = QStringLiteral("%1 %2 (%3)").arg(blank.Seria, blank.Number, SpreadName(blank.Spread)).trimmed();
            std::optional<TJournalRecord> other;
            // Asks the server for the live record holding that blank, and when found adds its
            // line.
            if (LastPrinted(blank, &other, nullptr) && other)
                line += QStringLiteral(": на сервері вже є %1").arg(ReprintLine(*other));
            result->Clashes << line;
            continue;
        }
        // The commit's error is kept before ROLLBACK replaces q's last error.
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const QSqlError e = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return fail(ServerFaultText(e));
        }
        // Only committed sheets enter moved, so a rolled-back one is never named by a later
        // replaces.
        moved.insert(added);
        ++result->Jobs;
        result->Sheets += parts.size();
    }
    // lastError tells a read error that ended jobs.next() from the end of the jobs.
    if (jobs.lastError().isValid())
        return fail(local.Dialect().FaultText(jobs.lastError()));
    return true;
}

} // namespace blanker
