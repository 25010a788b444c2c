#pragma once
// The journal of printed blanks: every sheet handed to a printer, kept in an
// SQLite database in the user's folder ("print-journal.sqlite") so that an
// institution can say which blank was printed for whom, when, where, and
// which were spoiled and written off. PDF output is never recorded.
//
// A sheet is recorded before it reaches the printer, record first: the
// job's sheets are committed as sent and not yet confirmed (RecordSent),
// the print system's own number of the job is written as soon as it is
// known, and the sheets are confirmed once the print system has accepted
// the job. A crash, a kill or a power cut between the two leaves the sheets
// unconfirmed, never dropped: the registrar settles each one (printed,
// spoiled, not printed), and the settlement keeps who and when. Sheets that
// surely never reached the printer (the print system refused the job) are
// withdrawn.
//
// One journal is shared by every window and command at the same time: the
// database runs with write-ahead logging, readers never wait, a writer that
// finds another copy writing waits (WhileBusy says how long, and may give
// up). The program never touches the journal's "-wal" and "-shm" files; a
// journal is put aside as damaged (renamed beside it, a new one started)
// only when SQLite's own integrity check fails on it. An intact file that
// cannot be used as it is (another program's database, a journal of a newer
// version, one with tables missing) is left as it is and refused with a
// message. Read-only use (OpenReadOnly) never writes: a journal not begun
// yet reads as empty, an older one is read as it is.
//
// A blank (series, number, spread) printed and neither spoiled nor settled
// as not printed is recorded once: the database itself refuses a second
// record of it unless that record names the one it prints again (Replaces),
// so two copies that print the same blank at the same moment cannot both
// succeed.
//
// The journal may instead be kept on a PostgreSQL server, shared by every
// office of an institution: the location is then a libpq URI
// ("postgresql://registrar@db.example:5432/blanks?sslmode=verify-full")
// in place of the file's path. The same statements run on both (the few
// differences are journal::TDialect's); the server's schema is made and
// brought up to date by the program in one transaction, a newer one is
// refused untouched, and the database's unique index keeps one live record
// per blank across all offices. A password is never part of the location:
// libpq reads it from ~/.pgpass, PGPASSFILE or a service file. Read-only
// use of a server without the journal's tables sees an empty journal.
// Every record carries its office: the computer and the system user.
//
// Every failure is said in Ukrainian; SQLite's and the server's own words
// never reach the user. Dates are the local time of the printing computer, kept with their
// UTC offset; the date filters compare the local calendar date of printing.

#include "state/app_state.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QSqlError;
class QSqlQuery;

namespace blanker {

namespace journal {
// The SQL that differs between the two stores (journal_sql.h).
struct TDialect {
    bool Server = false;
    QString Begin() const;
    QString Contains(const QString &column) const;
    QString Returning() const;
    bool IsUniqueViolation(const QSqlError &e) const;
    bool IsBusy(const QSqlError &e) const;
    bool IsConnectionLost(const QSqlError &e) const;
    QString FaultText(const QSqlError &e) const;
};
} // namespace journal

inline constexpr int kJournalSchemaVersion = 3;

// Whether a journal location names a PostgreSQL server (a postgresql:// or
// postgres:// URI) rather than a file.
bool IsServerLocation(const QString &location);
// The journal to use: the environment's BLANKER_JOURNAL (which `--journal`
// sets for every command), else the setting `configured`, else the file in
// the user's folder.
QString JournalLocation(const TFolders &folders, const QString &configured);
QString JournalLocation(const TAppState &state);
// What a location is called in messages: the file's path, or the server's
// "host:port/database".
QString JournalPlace(const QString &location);
// The name of this computer, recorded as the office with the system user.
QString ComputerName();

// Where a recorded sheet stands.
enum class TSheetStatus {
    Sent,       // recorded before it went to the printer, not confirmed yet
    Printed,    // the print system accepted its job, or the registrar said so
    NotPrinted, // the registrar found it never came out of the printer
};
// "надруковано", "невідомо, чи надруковано", "не надруковано".
QString SheetStatusName(TSheetStatus status);

// One sheet of a job: whom it was printed for, which spread.
struct TJournalSheet {
    QString Graduate;
    QString Seria;
    QString Number;
    QString RegNum;
    TPart Spread = pTitul;
    qint64 Replaces = 0; // the record of the same blank printed again on purpose; 0: none
};

// One print job as it is handed over.
struct TJournalJob {
    QDateTime PrintedAt;
    QString Printer;
    qint64 JobNumber = 0; // the print system's number; 0 when unknown
    QString SheetFile;    // the grade sheet's path
    QString SheetSha256;  // of its content when printed; empty when unreadable
    QString Group;        // the group: the grade sheet's name without extension
    QString Layout;       // the layout file used
    bool WithBlank = false;
    QString PrintedBy;    // the system user
    QString Computer;     // the computer it was printed from; empty: this one
    QList<TJournalSheet> Sheets; // in the order they went out
};

// One row of the journal: a sheet with its job.
struct TJournalRecord {
    qint64 Id = 0;    // the sheet's, unique in the journal
    qint64 JobId = 0; // the job's, shared by its sheets
    QDateTime PrintedAt;
    QString Printer;
    qint64 JobNumber = 0;
    QString SheetFile;
    QString SheetSha256;
    QString Group;
    QString Layout;
    bool WithBlank = false;
    QString PrintedBy;
    QString Computer;
    TJournalSheet Sheet;
    TSheetStatus Status = TSheetStatus::Printed;
    QString SettledBy; // who settled an unconfirmed sheet, and when
    QDateTime SettledAt;
    bool Spoiled = false;
    QString SpoiledReason;
    QString SpoiledBy;
    QDateTime SpoiledAt;
};

struct TJournalFilter {
    QString Group;    // exactly this group; empty: all
    QString Graduate; // a part of the name (any case) or of the number; empty: all
    QDate From, To;   // local dates of printing, both inclusive; invalid: open
    bool UnsettledOnly = false; // only the sheets not known to be printed
};

struct TJournalTotals {
    qint64 Sheets = 0;     // every record but those settled as not printed
    qint64 Spoiled = 0;
    qint64 Unsettled = 0;  // sent, not confirmed
    qint64 NotPrinted = 0; // settled as never printed
};

// How the registrar settles a sheet not known to be printed.
enum class TSettlement { Printed, Spoiled, NotPrinted };

// What moving a local journal to a server did.
struct TJournalMoveResult {
    qint64 Jobs = 0;    // jobs added to the server
    qint64 Sheets = 0;  // their sheets
    qint64 Already = 0; // jobs the server had from an earlier move
    // Jobs left out: one of their blanks is on the server from another
    // office ("В24 000001 (титул): …").
    QStringList Clashes;
};

// A record as it is read: false ends the reading.
using TRecordVisitor = std::function<bool(const TJournalRecord &record)>;

class TPrintJournal {
public:
    // The journal's file in the user's data folder.
    static QString DefaultPath(const TFolders &folders);

    // `location`: the journal's file, or a server's URI (IsServerLocation).
    explicit TPrintJournal(QString location);
    ~TPrintJournal();
    TPrintJournal(const TPrintJournal &) = delete;
    TPrintJournal &operator=(const TPrintJournal &) = delete;

    // Opens the journal for writing, creating it (and its folder) when
    // missing and bringing an older one up to date; a writer that finds it
    // busy waits up to `busyTimeoutMs` (or as WhileBusy says). False with
    // Error(); Notice() says what was kept aside, if anything.
    bool Open(int busyTimeoutMs = 10000);
    // Opens the journal to read only: nothing is created, moved or changed.
    // A journal not begun yet opens as an empty one (Exists() false).
    bool OpenReadOnly();
    bool IsOpen() const { return FOpen; }
    bool Exists() const { return FExists; }
    bool ReadOnly() const { return FReadOnly; }
    QString Path() const { return FPath; }
    bool IsServer() const { return FDialect.Server; }
    const journal::TDialect &Dialect() const { return FDialect; }
    QString Error() const { return FError; }
    // The last Open() failed because the server could not be reached (not
    // running, no network): trying again later may succeed.
    bool Unreachable() const { return FUnreachable; }
    QString Notice() const { return FNotice; }
    // Where the damaged journal was moved; empty when nothing was.
    QString KeptAside() const { return FKeptAside; }

    // How long a server may take to answer the connection, in seconds
    // (unless the location's connect_timeout says otherwise).
    int ConnectTimeoutS = 10;

    // While another copy holds the journal for writing: asked about four
    // times a second with the milliseconds waited so far; false gives up.
    // Unset: the wait ends after the busy timeout of Open().
    std::function<bool(int waitedMs)> WhileBusy;

    // Record first: the first `count` sheets of `job` (all with -1) as
    // sent and not confirmed, in one transaction; `jobId` gets the job's
    // id. A blank already recorded and not replaced is refused, naming it.
    bool RecordSent(const TJournalJob &job, qint64 *jobId, QString *error, int count = -1);
    // The print system's number of the job.
    bool SetJobNumber(qint64 jobId, qint64 number, QString *error);
    // The print system accepted the job: its sheets are printed.
    bool ConfirmJob(qint64 jobId, QString *error);
    // The job surely never reached a printer: its unconfirmed sheets go.
    bool WithdrawJob(qint64 jobId, QString *error);
    // Every sheet of `job` as printed at once (a job known to be printed).
    bool RecordJob(const TJournalJob &job, QString *error);

    // The records of `filter`, newest first, handed to `visit` one by one
    // as they are read (the journal is never held in memory). False with
    // the reason when the query fails.
    bool Read(const TJournalFilter &filter, const TRecordVisitor &visit, QString *error) const;
    // `limit` records of `filter` from row `offset` (newest first); with
    // `belowId` set, those older than that record instead of the offset.
    bool Page(const TJournalFilter &filter, qint64 offset, int limit, QList<TJournalRecord> *out, QString *error,
              qint64 belowId = 0) const;
    bool Totals(const TJournalFilter &filter, TJournalTotals *totals, QString *error) const;
    // The records of `filter` in a list: for small journals and tests.
    QList<TJournalRecord> Records(const TJournalFilter &filter = {}) const;
    TJournalTotals Totals(const TJournalFilter &filter = {}) const;
    // The groups in the journal, in alphabetical order.
    QStringList Groups(QString *error = nullptr) const;
    // The newest record, neither spoiled nor settled as not printed, of the
    // same series, number and spread (an unconfirmed one included); none for
    // a sheet without series and number. False when the query fails.
    bool LastPrinted(const TJournalSheet &sheet, std::optional<TJournalRecord> *found, QString *error) const;
    std::optional<TJournalRecord> LastPrinted(const TJournalSheet &sheet) const;
    // The newest such record of the same series and number (either spread)
    // printed for a graduate of another name.
    bool PrintedForOther(const TJournalSheet &sheet, std::optional<TJournalRecord> *found, QString *error) const;

    // Marks the records spoiled with `reason` by `user` at `at`, or (with an
    // empty reason) takes the mark off; all in one transaction.
    bool MarkSpoiled(const QList<qint64> &ids, const QString &reason, const QString &user, const QDateTime &at,
                     QString *error);
    bool Unmark(const QList<qint64> &ids, QString *error);
    // Settles the unconfirmed records among `ids` as `how` (a spoiled one
    // with `reason`), by `user` at `at`; the others are left as they are.
    bool Settle(const QList<qint64> &ids, TSettlement how, const QString &reason, const QString &user,
                const QDateTime &at, QString *error);

    // Copies every job of the local journal `local` (opened) into this one
    // (a server), keeping who printed, settled and spoiled what and when.
    // Each job goes in once: a job moved before is known by its origin
    // (computer and the job's number in that journal) and left alone, so a
    // second move adds nothing. A job one of whose blanks the server holds
    // from another office is left out and named.
    bool MoveFrom(const TPrintJournal &local, TJournalMoveResult *result, QString *error);

private:
    enum class TOpenFault { None, Busy, Damaged, Foreign, Newer, Incomplete, Server, Other };
    TOpenFault TryOpenServer(bool readOnly, QString *detail);
    TOpenFault TryOpen(bool readOnly, QString *detail);
    bool OpenAs(bool readOnly);
    void Close();
    bool KeepAside(const QString &detail);
    bool Damaged() const;
    bool Insert(const TJournalJob &job, int count, TSheetStatus status, qint64 *jobId, QString *error);
    bool BeginWrite(QSqlQuery &q, QString *error) const;
    bool Write(const std::function<bool(QSqlQuery &q, QString *why)> &work, const QString &what,
               QString *error);
    QString RecordColumns() const;

    QString FPath;
    QString FConnection;
    journal::TDialect FDialect;
    bool FOpen = false;
    bool FExists = false;
    bool FReadOnly = false;
    bool FUnreachable = false;
    int FVersion = kJournalSchemaVersion;
    int FBusyTimeoutMs = 10000;
    QString FError;
    QString FNotice;
    QString FKeptAside;
};

// A sheet about to be printed and its earlier print, neither spoiled nor
// settled as not printed.
struct TReprint {
    int Index = 0; // in the list asked about
    TJournalRecord Before;
};
// The sheets of `sheets` printed before, in the order given; false when the
// journal could not be asked.
bool PrintedBefore(const TPrintJournal &journal, const QList<TJournalSheet> &sheets, QList<TReprint> *out,
                   QString *error);
// "Бойко Іван (В24 000001), титул — 13.12.2026 о 15:32, принтер «Canon»",
// with "невідомо, чи надруковано" for an unconfirmed one.
QString ReprintLine(const TJournalRecord &before);

// The system user who runs the program.
QString SystemUserName();
#ifdef Q_OS_WIN
// The spooler's number of this user's newest job on `printer` (the one just
// begun: the spooler numbers jobs upwards); 0 when it cannot be asked. CUPS
// gives the number of the job the program makes itself (TCupsJob).
qint64 LastPrintJobNumber(const QString &printer);
#endif
// SHA-256 of a file's content in hex; empty when it cannot be read.
QString FileSha256(const QString &path);

// The job of `pupils` (in the order printed) as the journal records it.
TJournalJob MakeJournalJob(const TAppState &state, const QString &sheetFile, const QList<int> &pupils, TPart spread,
                           bool withBlank, const QString &printer);

// A job's way through the journal, record first: Record() before its
// sheets reach the printer, Numbered() once the print system has numbered
// it, Confirm() once it accepted it, Withdraw() when it surely never
// printed. Each says why it failed in Ukrainian.
class TJournalJobRecorder {
public:
    TJournalJobRecorder(TPrintJournal &journal, TJournalJob job);
    // The first `sheets` sheets of the job.
    bool Record(int sheets, QString *error);
    bool Numbered(qint64 number, QString *error);
    bool Confirm(QString *error);
    bool Withdraw(QString *error);
    int Recorded() const { return FRecorded; }
    const TJournalJob &Job() const { return FJob; }

private:
    TPrintJournal &FJournal;
    TJournalJob FJob;
    qint64 FJobId = 0;
    int FRecorded = 0;
};

// The export's columns, in order.
QStringList JournalColumns();
// The texts of a record under JournalColumns().
QStringList JournalRowTexts(const TJournalRecord &record);
// The same for many records in a row: the texts of a job are made once.
class TJournalRowTexts {
public:
    QStringList operator()(const TJournalRecord &record);

private:
    qint64 FJobId = -1;
    QStringList FJob;
};
// "з 01.12.2026 по 13.12.2026, група КН-41, пошук «Бойко»" or "усі записи".
QString JournalFilterCaption(const TJournalFilter &filter);

// Where the records of an export come from: hands them to the visitor in
// order, false with the reason when they cannot be read.
using TRecordSource = std::function<bool(const TRecordVisitor &visit, QString *error)>;
TRecordSource RecordsOf(const TPrintJournal &journal, const TJournalFilter &filter);
TRecordSource RecordsOf(const QList<TJournalRecord> &records);

// What an export did.
struct TExportResult {
    qint64 Rows = 0;
    qint64 Spoiled = 0;
    // Texts too long for a spreadsheet cell, cut there: "рядок 12, Випускник".
    QStringList Cut;
};
// Exports the records as a registration book: a title, the filter
// `caption`, a header, a row per sheet, totals and a column to sign. The
// rows are written as they are read; the file is written whole or not at
// all. False with the reason in Ukrainian.
bool ExportJournalXlsx(const TRecordSource &records, const QString &caption, const QString &path, QString *error,
                       TExportResult *result = nullptr);
// The same columns as CSV by RFC 4180: UTF-8 with a byte-order mark,
// commas between fields, CRLF line ends, a field with a comma, a quote or a
// line break quoted (its quotes doubled), and a field that a spreadsheet
// would take for a formula (beginning with "=", "+", "-", "@", a tab or a
// carriage return) led by an apostrophe, so it stays text.
bool ExportJournalCsv(const TRecordSource &records, const QString &path, QString *error,
                      TExportResult *result = nullptr);
bool ExportJournalXlsx(const QList<TJournalRecord> &records, const QString &caption, const QString &path,
                       QString *error);
bool ExportJournalCsv(const QList<TJournalRecord> &records, const QString &path, QString *error);
// The longest text a spreadsheet cell holds.
inline constexpr int kCellTextLimit = 32767;
// A text of a record as the CSV holds it: one that a spreadsheet would take
// for a formula (beginning with "=", "+", "-", "@", a tab or a line break)
// gets an apostrophe before it, as a spreadsheet shows a text typed so.
QString CsvSafeText(const QString &text);
// A CSV field as ExportJournalCsv writes it: CsvSafeText, quoted when needed.
QString CsvField(const QString &value);
// The export format a file name asks for by its extension: "xlsx", "csv"
// or empty for another (or none).
QString ExportFormatOf(const QString &path);

} // namespace blanker
