#pragma once
// The data that is the same for every graduate of a group: institution type,
// diploma name, speciality, rights, the names of the head of the commission
// and of the director, the dates of the commission's decision, entry, exit
// and issue, and the four date options. The shared-data window edits this
// model; the title spread reads it by the name of the structure column that a
// value fills (FindDataMemo and its siblings).
//
// Files (.shd) are INI texts:
//   [SharedData]   one key per control, named after it: memos with every line
//                  break written as "~", edits as typed, dates as
//                  "01.09.2018" (read also in the user's short date form,
//                  as ISO and as "9/1/2018");
//   [DatesOptions] rgVoteYearDigits, rgDateYearDigits, cbYearWord,
//                  rgInOutDateLength.
// Saving into an existing file replaces these keys and keeps every other line.

#include "state/app_state.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace blanker {

class TStructureModel;

enum class TSharedKind { Memo, Edit, Date };

// One data control of the shared-data window.
struct TSharedControl {
    QString Name;          // "mmInstType": also its key in the file
    TSharedKind Kind = TSharedKind::Edit;
    QString DesignCaption; // the caption shown when no structure column names it
    QString Hint;
    QString Text;          // memos: lines separated by "\n"; edits: one line
    QDate Date;            // date edits
    // A date edit holds a date of its own: read from a file or set. False
    // while it shows today's date only because nothing gave it one.
    bool DateSet = false;
};

// The four date options as the window's controls hold them.
struct TDateOptions {
    int VoteYearDigits = 0;  // rgVoteYearDigits: 0 two-digit year, 1 four-digit
    int DateYearDigits = 1;  // rgDateYearDigits: 0 two-digit year, 1 four-digit
    bool YearWord = false;   // cbYearWord: "року" after the issue date
    int InOutDateLength = 0; // rgInOutDateLength: 0 "01 вересня 2018 року", 1 "01.09.2018 р."

    bool operator==(const TDateOptions &) const = default;
};

class TSharedData : public QObject {
    Q_OBJECT
public:
    // `state` gives UserDataDir and receives the applied copies of the date
    // options. The controls start empty, with today's date and the default
    // options.
    explicit TSharedData(TAppState &state, QObject *parent = nullptr);

    // UserDataDir + "default.shd".
    QString DefaultFileName() const;
    // A group's own shared data: the .shd file beside its grade sheet with
    // the same base name ("КН-41.shd" for "КН-41.xlsx"); empty when there is
    // none.
    static QString GroupFileFor(const QString &sheetFile);

    // The controls in creation order (the order of loading and saving).
    const QVector<TSharedControl> &Controls() const { return FControls; }
    // The control of that name, ignoring letter case; nullptr when none.
    const TSharedControl *Control(const QString &name) const;

    // The control that fills the structure column `fieldName`: for a name
    // ending in "Pos", the memo "mm", edit "ed" or date edit "dtp" followed by
    // the name without "Pos" ("PostPos" -> edPost). nullptr when none.
    const TSharedControl *FindDataMemo(const QString &fieldName) const;
    const TSharedControl *FindDataEdit(const QString &fieldName) const;
    const TSharedControl *FindDataDateEdit(const QString &fieldName) const;
    // The caption the shared-data window shows for control `name`, with its
    // line breaks: the caption of the structure column the control fills
    // (the left part's over the centre's over the right's, "~" as a line
    // break) or else the control's own. The check and the drawing's record
    // name the field by it, so the user finds it where it is typed. `name`
    // itself when there is no such control.
    QString ShownCaption(const QString &name, const TStructureModel &structure) const;

    // Texts and dates by control name. Setting a value that differs emits
    // DataChanged; setting an unknown name or a value of the wrong kind does
    // nothing and returns false.
    QString Text(const QString &name) const;
    QStringList MemoLines(const QString &name) const;
    QDate Date(const QString &name) const;
    bool SetText(const QString &name, const QString &text);
    bool SetDate(const QString &name, const QDate &date);

    // The date options of the controls; the drawing reads the applied copies
    // in the application state, taken on loading and on ApplyDateOptions.
    const TDateOptions &Options() const { return FOptions; }
    void SetOptions(const TDateOptions &options);
    // Copies the four options into the application state (the window's OK).
    void ApplyDateOptions();

    // Loads a .shd file; an empty name means the default file. A missing
    // default file or missing keys give the defaults (empty texts, today's date, the
    // default options) without a message. Returns false, with a Ukrainian
    // message in `message`, when a named file does not exist or a file exists
    // but cannot be read: the data is then left as it was. Returns true otherwise; `message` then
    // names what was replaced by a default because it did not convert, or
    // says that the file holds no shared data at all, or which lines had
    // bytes that are no text (empty when all is well).
    bool OpenSharedData(const QString &fileName = QString(), QString *message = nullptr);
    // Saves into a .shd file atomically; an empty name means the default
    // file. An existing file that cannot be read is not overwritten (its other
    // lines would be lost). On failure returns false with a Ukrainian message.
    bool SaveSharedData(const QString &fileName = QString(), QString *error = nullptr) const;

    // The file text's form of a memo and back: line breaks as "~".
    static QString MemoToValue(const QString &text);
    static QString ValueToMemo(const QString &value);
    // Reads a date as a .shd file may carry it: the user's short date form,
    // or "01.09.2018", "2018-09-01", "9/1/2018" (month first). Invalid when
    // none fits.
    static QDate ParseDate(const QString &text);

signals:
    // A text, date or option changed through the setters or by loading.
    void DataChanged();
    // A file was loaded into the controls.
    void Loaded();

private:
    TSharedControl *FindControl(const QString &name);
    const TSharedControl *FindByRule(const QString &prefix, TSharedKind kind, const QString &fieldName) const;

    TAppState &FState;
    QVector<TSharedControl> FControls;
    TDateOptions FOptions;
};

} // namespace blanker
