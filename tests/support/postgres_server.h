#pragma once
// A PostgreSQL server of the test's own: initdb and pg_ctl of Debian's
// postgresql package (/usr/lib/postgresql/15/bin, or the newest version
// there) make a cluster in a folder of its own under the temporary folder,
// listening on a free port of 127.0.0.1 and on a socket in that folder only,
// never on the machine's own server. The server refuses to run as root, so
// under root (as the tests run in CI) the cluster belongs to `nobody` and
// the tools run as that user. Logins take a password (scram-sha-256): the
// superuser's is written to a password file of the test (PGPASSFILE is set
// to it for this process and the ones it starts), as a registrar's
// ~/.pgpass holds it. The server is stopped and its folder removed with the
// object. Anything that keeps it from working (the package missing
// included) is said by Error(): the tests fail with it, never skip.

#include <QString>
#include <QStringList>

namespace blanker::testing {

class TPostgresServer {
public:
    TPostgresServer();
    ~TPostgresServer();
    TPostgresServer(const TPostgresServer &) = delete;
    TPostgresServer &operator=(const TPostgresServer &) = delete;

    bool Ok() const { return FError.isEmpty(); }
    QString Error() const { return FError; }
    int Port() const { return FPort; }
    // The superuser the cluster was made with, and its password.
    static QString Superuser() { return QStringLiteral("blanker"); }
    static QString Password() { return QStringLiteral("Пароль-для-тесту-1"); }

    // The journal location of database `database` as `user` (the superuser
    // unless named): postgresql://user@127.0.0.1:PORT/database.
    QString Uri(const QString &database, const QString &user = QString()) const;
    // Runs `statements` in `database` as the superuser, one after another;
    // false with `error` at the first that fails.
    bool Sql(const QString &database, const QStringList &statements, QString *error = nullptr) const;
    // The first column of the first row of `query`; an invalid text on failure.
    QString Value(const QString &database, const QString &query) const;
    bool CreateDatabase(const QString &name, QString *error = nullptr) const;

    // Stops the server (fast: connections are closed) and starts it again.
    bool Stop(QString *error = nullptr);
    bool Start(QString *error = nullptr);

    // A password file of its own, with `password` for the superuser on this
    // server, for a test that points PGPASSFILE elsewhere for a while.
    QString PassFile(const QString &password) const;
    // The password file with the right password (PGPASSFILE of the process).
    QString PassFile() const { return FPassFile; }

private:
    bool RunTool(const QString &tool, const QStringList &args, QString *output, int timeoutMs = 120000) const;

    QString FBinDir;
    QString FDir; // the cluster's folder: data, socket, log
    QString FPassFile;
    int FPort = 0;
    bool FRunning = false;
    bool FAsNobody = false;
    QString FError;
};

} // namespace blanker::testing
