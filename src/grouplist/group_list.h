#pragma once
// A faculty at once: the groups of several grade sheets listed together,
// each checked in a state of its own (loaded with the user's settings, the
// layout and the group's own shared data, exactly as the window would print
// it), then printed or saved as PDF one after another. The list survives a
// restart as a small text file of sheet paths.

#include "check/group_check.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"

#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>

namespace blanker {

// Where a group's check stands.
enum class TGroupState { Waiting, Checked, Failed };

struct TGroupEntry {
    QString Sheet;      // absolute path of the grade sheet
    QString Name;       // the sheet's base name: "КН-41"
    int Graduates = 0;
    QString SharedFile; // the shared data the group uses (its own, or the default one)
    bool OwnShared = false;
    int Errors = 0;
    int Warnings = 0;
    TGroupState State = TGroupState::Waiting;
    QString Message; // why the group could not be read, or what its import said
    // The files the check read, as they stood (GroupFilesStamp): when they
    // differ now, the check is stale.
    QString Stamp;
    // What the list did with the group since it was added: sheets sent to a
    // printer by the last run that printed each spread, and a PDF saved.
    int TitlesPrinted = 0;
    int BacksPrinted = 0;
    bool SavedPdf = false;
    // The blanks of the group's graduates ("В24 000001" → the graduate), as
    // the last check read them.
    QList<QPair<QString, QString>> Blanks;
    // Blanks the group shares with other groups of the list, one line each;
    // every one is an error of both groups (counted in Errors).
    QStringList SharedBlanks;
};

// Everything that happened to the group, in one line: "перевірено,
// надруковано, збережено у PDF", "помилка", "очікує перевірки",
// "перевірено, надруковано титули (12 з 25)".
QString GroupStateText(const TGroupEntry &entry);

// The size and time of change of the files a group's check reads: the sheet,
// its own shared data beside it (whether it is there or not) and, without
// one, the default shared data `defaultShared`. Any edit, replacement,
// appearance or removal of one of them changes it.
QString GroupFilesStamp(const QString &sheet, const QString &defaultShared);
// The same for any files, in order ("-" for one that is missing).
QString FilesStamp(const QStringList &files);

class TGroupList {
public:
    // Adds the sheets not in the list yet (the same file twice is one group);
    // returns the rows added.
    QList<int> Add(const QStringList &sheets);
    void Remove(int row);
    void Clear() { FEntries.clear(); }
    int size() const { return int(FEntries.size()); }
    const TGroupEntry &at(int row) const { return FEntries.at(row); }
    TGroupEntry &operator[](int row) { return FEntries[row]; }
    const QList<TGroupEntry> &entries() const { return FEntries; }
    QStringList Sheets() const;
    // The rows whose check found errors (or that could not be read).
    QList<int> RowsWithErrors() const;
    // Finds the series and numbers that two groups of the list both carry:
    // an error of each, named in SharedBlanks.
    void FindSharedBlanks();
    int TotalGraduates() const;

private:
    QList<TGroupEntry> FEntries;
};

// Every grade sheet in `folder` (not its subfolders), by name; lock files of
// office programs ("~$x.xlsx", ".~lock") are left out.
QStringList GradeSheetsInFolder(const QString &folder);
// Whether the file name is one of a grade sheet (.xlsx, .xlsm, .xls, .ods, .xltx).
bool IsGradeSheetName(const QString &fileName);

// The list file: one sheet path a line (UTF-8), relative to the list's own
// folder when the sheet lies under it; "#" starts a comment line, blanks
// around a path are ignored, and a path in double quotes is taken as it
// stands between them (so are written the ones that begin or end with a
// blank or begin with "#" or a quote). Written atomically; a path with a line
// break cannot be listed. False with a Ukrainian `error`.
bool SaveGroupListFile(const QString &fileName, const QStringList &sheets, QString *error);
// Reads the paths back (absolute). Sheets that no longer exist are kept (the
// list shows them as unreadable), empty and comment lines are skipped. False
// with a Ukrainian `error` when the file cannot be read or is no list.
bool LoadGroupListFile(const QString &fileName, QStringList *sheets, QString *error);

// A state of its own for the groups of the list: the user's settings and
// layout loaded once, then each group's sheet and shared data in turn. The
// window's own state is never touched.
class TGroupSession {
public:
    explicit TGroupSession(const TFolders &folders);
    TGroupSession(const TGroupSession &) = delete;
    TGroupSession &operator=(const TGroupSession &) = delete;

    // The settings, the default shared data and the layout. False with a
    // Ukrainian `error` when no layout could be loaded.
    bool Prepare(QString *error);
    bool Prepared() const { return FPrepared; }
    // The group of `sheet` into the state: its own shared data (or the
    // default one) and its graduates. False with the reason in `error`;
    // `sharedUsed` names the shared data file, `messages` gets what the
    // import said.
    bool Load(const QString &sheet, QString *sharedUsed, QStringList *messages, QString *error);
    // Loads the entry's group and checks it: counts, shared data, state and
    // the stamp of the files read.
    void Check(TGroupEntry &entry, const QMarginsF &unprintable = QMarginsF(4, 4, 4, 4));
    // Whether the entry's files changed since its check.
    bool Stale(const TGroupEntry &entry) const;
    // The stamp of what Prepare read (the settings and the layout file);
    // when SessionFilesStamp() differs, the session is to be prepared again.
    QString PreparedStamp() const { return FPreparedStamp; }
    QString SessionFilesStamp();

    TAppState &state() { return FState; }
    TSharedData &shared() { return FShared; }

private:
    TAppState FState;
    TSharedData FShared;
    TMarkOptions FSettingsMarks;
    bool FPrepared = false;
    QString FPreparedStamp;
};

} // namespace blanker
