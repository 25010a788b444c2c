/*
 * Sets up a throwaway PostgreSQL cluster for a test. It makes a private folder, runs initdb (as
 * nobody when running as root), picks a free loopback port and starts the server there with
 * pg_ctl. It also writes a pgpass file and points PGPASSFILE at it, so libpq clients in this
 * process and its children log in. Sql, Value and CreateDatabase each open a uniquely named Qt
 * connection as the superuser, use it once and drop it. The destructor stops the server and
 * deletes the whole folder.
 */
#include "postgres_server.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <algorithm>

#include <unistd.h>

namespace blanker::testing {

namespace {

// The user the cluster belongs to under root: nobody (and nogroup).
constexpr uid_t kNobody = 65534;

// Version folders are sorted as version numbers, not as text, so "9.6", "16" and "13" order as
// 9.6, 13, 16. Then 16 is tried first, and the newest one having both initdb and pg_ctl wins.
QString FindBinDir()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        return QVersionNumber::fromString(a) < QVersionNumber::fromString(b);
    });
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = root.filePath(*it + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() && QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    return QString();
}

// Port 0 makes the system pick an unused loopback port. The probe's socket closes on return,
// leaving the port for the server; 0 means no port could be had.
int FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Permissions are set after closing, so an owner-only mode applies to the finished file.
bool WriteFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return false;
    f.close();
    return f.setPermissions(permissions);
}

// The atomic counter gives every call its own name, so connections made at the same time never
// replace each other in Qt's connection registry.
QString ConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("test-postgres-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

TPostgresServer::TPostgresServer()
{
    FBinDir = FindBinDir();
    if (FBinDir.isEmpty()) {
        FError = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb): the project's "
                                "scripts install the Debian package postgresql for the tests");
        return;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        FError = QStringLiteral("Qt's PostgreSQL driver is missing: install libqt6sql6-psql");
        return;
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/blanker-postgres-XXXXXX"));
    if (!dir.isValid()) {
        FError = QStringLiteral("cannot make a temporary folder: ") + dir.errorString();
        return;
    }
    // The folder must outlive this local QTemporaryDir; the destructor removes it instead.
    dir.setAutoRemove(false);
    FDir = dir.path();
    // initdb and the server refuse to run as root, so under root every tool is run as nobody
    // through setpriv.
    FAsNobody = geteuid() == 0;
    const QString pwfile = FDir + QStringLiteral("/pwfile");
    if (!WriteFile(pwfile, Password().toUtf8() + '\n', QFile::ReadOwner | QFile::WriteOwner)) {
        FError = QStringLiteral("cannot write ") + pwfile;
        return;
    }
    // The data folder and the password file must belong to nobody, or the tools running as nobody
    // could not create the cluster or read the password.
    if (FAsNobody
        && (chown(FDir.toLocal8Bit().constData(), kNobody, kNobody) != 0
            || chown(pwfile.toLocal8Bit().constData(), kNobody, kNobody) != 0)) {
        FError = QStringLiteral("cannot give %1 to nobody").arg(FDir);
        return;
    }
    QString output;
    // The superuser's password comes from the file and logins need SCRAM. The C locale and UTF8
    // keep behaviour the same on every machine, and -N skips syncing to disk.
    if (!RunTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), FDir + QStringLiteral("/data"), QStringLiteral("-U"), Superuser(),
                  QStringLiteral("--pwfile=") + pwfile, QStringLiteral("--auth=scram-sha-256"),
                  QStringLiteral("--locale=C"), QStringLiteral("--encoding=UTF8"), QStringLiteral("-N")},
                 &output)) {
        FError = QStringLiteral("initdb failed: ") + output;
        return;
    }
    // The password now lives in the cluster, so its file is no longer needed.
    QFile::remove(pwfile);
    FPort = FreePort();
    if (FPort == 0) {
        FError = QStringLiteral("no free port on 127.0.0.1");
        return;
    }
    // The right password, where libpq looks for it in this process and in
    // the programs the test starts.
    FPassFile = PassFile(Password());
    // Setting the variable in this process's environment passes it on to every program the test
    // starts afterwards.
    qputenv("PGPASSFILE", FPassFile.toLocal8Bit());
    Start(&FError);
}

TPostgresServer::~TPostgresServer()
{
    // Immediate mode stops without a checkpoint, which is enough because the data folder is
    // deleted next.
    if (FRunning) {
        QString ignored;
        RunTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), FDir + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
                 QStringLiteral("-w"), QStringLiteral("stop")},
                &ignored);
    }
    // This runs even when the constructor failed part way, so a half-made cluster is removed too.
    if (!FDir.isEmpty())
        QDir(FDir).removeRecursively();
}

bool TPostgresServer::RunTool(const QString &tool, const QStringList &args, QString *output, int timeoutMs) const
{
    QProcess p;
    // Merged channels put error messages into `output`, and a null stdin lets no tool wait for
    // typed input.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(FDir);
    const QString program = FBinDir + u'/' + tool;
    // setpriv sets real and effective user and group to nobody and drops supplementary groups
    // before running the tool.
    if (FAsNobody)
        p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(kNobody),
                                                       QStringLiteral("--regid=%1").arg(kNobody),
                                                       QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
                                               + args);
    else
        p.start(program, args);
    if (!p.waitForStarted(10000)) {
        *output = QStringLiteral("cannot run %1: %2").arg(tool, p.errorString());
        return false;
    }
    // On a timeout the tool is killed and reaped before returning, so no process outlives the
    // call.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        *output = QStringLiteral("%1 did not finish").arg(tool);
        return false;
    }
    *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool TPostgresServer::Start(QString *error)
{
    QString output;
    // Only this folder's socket and the loopback port; no sync to disk.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                           "-c synchronous_commit=off -c full_page_writes=off -c lc_messages=C")
                                .arg(FPort)
                                .arg(FDir);
    // With -w and -t 60, pg_ctl returns only once the server accepts connections or 60 seconds
    // pass. The -k option puts the Unix socket in the private folder rather than the system socket
    // folder.
    if (!RunTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), FDir + QStringLiteral("/data"), QStringLiteral("-l"),
                  FDir + QStringLiteral("/server.log"), QStringLiteral("-o"), options, QStringLiteral("-w"),
                  QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                 &output)) {
        // The last 4000 bytes of the server log usually hold the reason a start failed.
        QFile log(FDir + QStringLiteral("/server.log"));
        if (log.open(QIODevice::ReadOnly))
            output += QStringLiteral("\n--- server.log ---\n") + QString::fromLocal8Bit(log.readAll().right(4000));
        if (error)
            *error = QStringLiteral("pg_ctl start failed: ") + output;
        return false;
    }
    // FRunning tells the destructor a server must be stopped. Stop followed by Start restarts it
    // on the same port and data.
    FRunning = true;
    return true;
}

bool TPostgresServer::Stop(QString *error)
{
    QString output;
    // Fast mode ends open sessions and shuts down cleanly with a checkpoint.
    if (!RunTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), FDir + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("fast"),
                  QStringLiteral("-w"), QStringLiteral("stop")},
                 &output)) {
        if (error)
            *error = QStringLiteral("pg_ctl stop failed: ") + output;
        return false;
    }
    FRunning = false;
    return true;
}

QString TPostgresServer::Uri(const QString &database, const QString &user) const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
        .arg(user.isEmpty() ? Superuser() : user)
        .arg(FPort)
        .arg(database);
}

QString TPostgresServer::PassFile(const QString &password) const
{
    // Each call writes a new numbered file, so a file handed out earlier is never overwritten.
    static QAtomicInt counter;
    const QString path = FDir + QStringLiteral("/pgpass-%1").arg(counter.fetchAndAddRelaxed(1));
    // host:port:database:user:password, for every user of this server.
    WriteFile(path, QStringLiteral("127.0.0.1:%1:*:*:%2\n").arg(FPort).arg(password).toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Runs the statements in order on one connection and stops at the first failure, whose statement
// and server message go into `error`.
bool TPostgresServer::Sql(const QString &database, const QStringList &statements, QString *error) const
{
    const QString name = ConnectionName();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(FPort);
        db.setDatabaseName(database);
        db.setUserName(Superuser());
        db.setPassword(Password());
        if (!db.open()) {
            ok = false;
            if (error)
                *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            for (const QString &sql : statements) {
                if (!q.exec(sql)) {
                    ok = false;
                    if (error)
                        *error = sql + QStringLiteral(": ") + q.lastError().text();
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Returns the first column of the first row, "NULL" for an SQL null, and an empty string when the
// connection, the query or the row is missing.
QString TPostgresServer::Value(const QString &database, const QString &query) const
{
    const QString name = ConnectionName();
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(FPort);
        db.setDatabaseName(database);
        db.setUserName(Superuser());
        db.setPassword(Password());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(query) && q.next())
                value = q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

bool TPostgresServer::CreateDatabase(const QString &name, QString *error) const
{
    // The name is quoted as an identifier, so mixed case and hyphens are kept. The statement runs
    // from the postgres database because a database cannot be created from inside itself.
    return Sql(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE \"%1\"").arg(name)}, error);
}

} // namespace blanker::testing
