#pragma once
// What the journal's source files share and nobody else needs: SQLite's
// and the server's answers told in Ukrainian, the stamps and the texts of
// the columns, the record read from a row, and the few places where the
// SQL of the two stores differs (TDialect). Internal to the journal.

#include "journal/print_journal.h"

#include <QSqlError>
#include <QVariant>

class QSqlQuery;

namespace blanker::journal {

// SQLite's primary result codes the journal tells apart.
inline constexpr int kSqliteError = 1;
inline constexpr int kSqlitePerm = 3;
inline constexpr int kSqliteBusy = 5;
inline constexpr int kSqliteLocked = 6;
inline constexpr int kSqliteReadOnly = 8;
inline constexpr int kSqliteIoErr = 10;
inline constexpr int kSqliteCorrupt = 11;
inline constexpr int kSqliteFull = 13;
inline constexpr int kSqliteCantOpen = 14;
inline constexpr int kSqliteConstraint = 19;
inline constexpr int kSqliteAuth = 23;
inline constexpr int kSqliteNotADb = 26;

int SqliteCode(const QSqlError &e);
bool IsBusy(const QSqlError &e);
bool IsDamage(const QSqlError &e);
// What went wrong, in Ukrainian, without SQLite's own words.
QString FaultText(const QSqlError &e);

// TDialect (declared in print_journal.h, which holds one): the SQL that
// differs between the embedded journal and a server. Begin() opens a write
// transaction (SQLite takes the write lock at once, so a busy journal is
// found before anything is done; the server locks rows as they are
// written); Contains() tests a substring (instr() in SQLite, strpos() on
// the server); Returning() asks a new row's id back where the driver
// cannot tell it; IsConnectionLost() is the server gone (stopped, network
// down).

// The server's answers in Ukrainian: a connection that failed (for the
// address `place`, the user and the database named; `unreachable` set when
// the server could not be reached at all, so that waiting may help), a
// statement refused.
QString ServerConnectFault(const QSqlError &e, const QString &place, const QString &user, const QString &database,
                           bool *unreachable);
QString ServerFaultText(const QSqlError &e);

// A text for a NOT NULL column: Qt binds a null string as NULL.
QVariant Text(const QString &value);
QString SpreadKey(TPart spread);
TPart SpreadOf(const QString &key);
QString StatusKey(TSheetStatus status);
TSheetStatus StatusOf(const QString &key);
QString StampText(const QDateTime &at);
QDateTime StampFrom(const QString &text);
QString ShownTime(const QDateTime &at);

// The key a name is searched and compared by: case-folded, spaces as one.
QString NameKey(const QString &name);

// The columns of a record, for a journal of schema `version` (an older one
// read as it is, the newer columns as their defaults), and the FROM clause.
QString RecordSelect(int version);
// A row of RecordSelect(). The sheets of a job come one after another and
// share the job's texts (read and parsed once, then shared by copy).
TJournalRecord RecordFrom(const QSqlQuery &q, const TJournalRecord *previous = nullptr);

// The WHERE clause of `filter` (empty for none) and its values, in order.
QString FilterClause(const TJournalFilter &filter, int version, const TDialect &dialect, QVariantList *values);
// Whether the clause names the jobs' columns.
bool FilterNeedsJobs(const TJournalFilter &filter);

} // namespace blanker::journal
