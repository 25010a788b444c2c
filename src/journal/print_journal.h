#pragma once
// The journal of printed blanks: every sheet handed to a printer, kept in an
// SQLite database in the user's folder ("print-journal.sqlite") so that an
// institution can say which blank was printed for whom, when, where, and
// which were spoiled and written off. PDF output is never recorded.
//
// A job is recorded when it has been handed to the print system, all its
// sheets in one transaction: a crash or a kill leaves the whole job or none
// of it. The database runs with write-ahead logging; a second running copy
// that writes at the same time is waited for (the busy timeout), readers
// never wait.
//
// A file that cannot be used is never written over: a damaged one, one that
// is not a journal of this program and one written by a newer version (its
// schema version, PRAGMA user_version, above kJournalSchemaVersion) are
// renamed aside beside it, the notice says where, and a new journal starts.
// A journal held locked past the timeout is left alone with a message.
//
// Dates are the local time of the printing computer, kept with their UTC
// offset; the date filters compare the local calendar date of printing.

#include "state/app_state.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace blanker {

inline constexpr int kJournalSchemaVersion = 1;

// One sheet of a job: whom it was printed for, which spread.
struct TJournalSheet {
    QString Graduate;
    QString Seria;
    QString Number;
    QString RegNum;
    TPart Spread = pTitul;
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
    TJournalSheet Sheet;
    bool Spoiled = false;
    QString SpoiledReason;
    QString SpoiledBy;
    QDateTime SpoiledAt;
};

struct TJournalFilter {
    QString Group;    // exactly this group; empty: all
    QString Graduate; // a part of the name (any case) or of the number; empty: all
    QDate From, To;   // local dates of printing, both inclusive; invalid: open
};

struct TJournalTotals {
    int Sheets = 0;
    int Spoiled = 0;
};

class TPrintJournal {
public:
    // The journal's file in the user's data folder.
    static QString DefaultPath(const TFolders &folders);

    explicit TPrintJournal(QString path);
    ~TPrintJournal();
    TPrintJournal(const TPrintJournal &) = delete;
    TPrintJournal &operator=(const TPrintJournal &) = delete;

    // Opens the journal, creating it (and its folder) when missing; waits up
    // to `busyTimeoutMs` for another copy that holds it. False with Error();
    // Notice() says what was kept aside, if anything.
    bool Open(int busyTimeoutMs = 10000);
    bool IsOpen() const { return FOpen; }
    QString Path() const { return FPath; }
    QString Error() const { return FError; }
    QString Notice() const { return FNotice; }
    // Where the unusable journal was moved; empty when nothing was.
    QString KeptAside() const { return FKeptAside; }

    // Every sheet of `job` in one transaction; false with the reason.
    bool RecordJob(const TJournalJob &job, QString *error);
    // Matching records, newest first.
    QList<TJournalRecord> Records(const TJournalFilter &filter = {}) const;
    TJournalTotals Totals(const TJournalFilter &filter = {}) const;
    // The groups in the journal, in alphabetical order.
    QStringList Groups() const;
    // The newest record, not marked spoiled, of the same series, number and
    // spread; none for a sheet without series and number.
    std::optional<TJournalRecord> LastPrinted(const TJournalSheet &sheet) const;

    // Marks the records spoiled with `reason` by `user` at `at`, or (with an
    // empty reason) takes the mark off; all in one transaction.
    bool MarkSpoiled(const QList<qint64> &ids, const QString &reason, const QString &user, const QDateTime &at,
                     QString *error);
    bool Unmark(const QList<qint64> &ids, QString *error);

private:
    enum class TOpenFault { None, Locked, Unusable, Newer, Other };
    TOpenFault TryOpen(int busyTimeoutMs, QString *detail);
    void Close();
    bool KeepAside(TOpenFault fault, const QString &detail);

    QString FPath;
    QString FConnection;
    bool FOpen = false;
    QString FError;
    QString FNotice;
    QString FKeptAside;
};

// A sheet about to be printed and its earlier print, not marked spoiled.
struct TReprint {
    int Index = 0; // in the list asked about
    TJournalRecord Before;
};
// The sheets of `sheets` printed before, in the order given.
QList<TReprint> PrintedBefore(const TPrintJournal &journal, const QList<TJournalSheet> &sheets);
// "Бойко Іван (В24 000001), титул — 13.12.2026 о 15:32, принтер «Canon»".
QString ReprintLine(const TJournalRecord &before);

// The system user who runs the program.
QString SystemUserName();
// SHA-256 of a file's content in hex; empty when it cannot be read.
QString FileSha256(const QString &path);
// The newest job of the current user on CUPS queue `printer` as the print
// system numbers it (asked of lpstat); 0 when it cannot be told.
qint64 LastPrintJobNumber(const QString &printer);

// The job of `pupils` (in the order printed) as the journal records it.
TJournalJob MakeJournalJob(const TAppState &state, const QString &sheetFile, const QList<int> &pupils, TPart spread,
                           bool withBlank, const QString &printer);

// Exports `records` as a registration book: a title, the filter `caption`,
// a header, a row per sheet, totals and a column to sign. Written whole or
// not at all; false with the reason in Ukrainian.
bool ExportJournalXlsx(const QList<TJournalRecord> &records, const QString &caption, const QString &path,
                       QString *error);
// The same columns as CSV: UTF-8 with a byte-order mark, ";" between fields
// (as a spreadsheet under a Ukrainian locale expects), a header line.
bool ExportJournalCsv(const QList<TJournalRecord> &records, const QString &path, QString *error);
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

} // namespace blanker
