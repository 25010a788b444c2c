#pragma once
// The structure of the blank: the three lists of title-spread columns and the
// options of the title and back spreads, with the structure file (.str) that
// stores them. The structure dialog shows and edits this model; the drawing
// code reads it.

#include "layout/field_pos.h"
#include "state/app_state.h"

#include <QObject>
#include <QString>

namespace blanker {

class TIniDocument;

// The options stored in the section "Misc" besides the parts mode (which is
// the application state's b3PartsMode).
struct TStructureOptions {
    int MarksColCount = 3;        // columns of the table of marks: 3 or 5
    bool ShowHourSum = true;      // total of study hours
    bool ShowCreditSum = true;    // total of ECTS credits
    bool PrintSumWord = false;    // also the word "ВСЬОГО"
    int LeftSubjCount = 34;       // subject rows of the back spread's parts
    int CenterSubjCount = 36;
    int RightSubjCount = 36;      // the totals row included
    bool bShowRegNumWords = true; // the words "Реєстраційний номер"
    bool SeparateDiplomName = false;
    bool StupinNearVote = true;
    bool AttInfoWithLines = true;

    bool operator==(const TStructureOptions &) const = default;
};

class TStructureModel : public TStructureNotifier {
    Q_OBJECT
public:
    explicit TStructureModel(TAppState &state, QObject *parent = nullptr);

    TPosList LeftFields{0};
    TPosList CenterFields{1};
    TPosList RightFields{2};
    TStructureOptions Options;

    TPosList &ListOfPart(int part);
    // The column of that name in any part (ignoring letter case), or nullptr.
    TFieldPos *FindField(const QString &name) const;

    // ExeDir + "default.str": read in place of a missing structure file.
    QString DefaultStrFile() const;

    // Reads a structure file into the lists and the options, then posts
    // PartsCountChanged. An empty or missing file name reads DefaultStrFile.
    // A file that exists but cannot be read, or holds no section at all, is
    // refused with "Неправильний формат файлу" and the structure stays as it was.
    bool LoadFieldPos(const QString &fileName, bool bSwitchSlider, QString *error = nullptr);
    // The same with a structure already read and found sound; `name` becomes
    // FileName().
    void ApplyStructure(const TIniDocument &ini, const QString &name, bool bSwitchSlider);
    // Writes the lists and the options into `fileName` (atomically); keys
    // already there and not written stay.
    bool SaveFieldPos(const QString &fileName, QString *error = nullptr);

    // The same on a document in memory.
    void ReadStructure(const TIniDocument &ini);
    void WriteStructure(TIniDocument &ini) const;

    // The file last read or written; the dialog's caption names it.
    const QString &FileName() const { return FFileName; }

    // Option changes that carry a reaction of their own, as a click on the
    // dialog's check box does: without the hour total no "ВСЬОГО" either.
    void SetShowHourSum(bool value);
    void SetShowCreditSum(bool value);
    // The diploma's name is printed either as the column DiplomNamePos or
    // above the diploma number, never both: switching one on switches the
    // other off.
    void SetFieldUsed(TFieldPos *field, bool used);
    void SetSeparateDiplomName(bool value);

    // Moves a column to `index` of the list of `part` (also within its own
    // list); both lists are renumbered 0, 1, 2, ... from the top and sorted.
    // The column keeps its Used state.
    void MoveField(TFieldPos *field, int part, int index);

signals:
    // Message 3044: the parts mode read from a structure file, and whether
    // the parts slider should follow it. Posted after the reading finished.
    void PartsCountChanged(bool threeParts, bool switchSlider);
    // The lists and options were refilled from a file (the dialog refreshes).
    void StructureLoaded();
    // The structure was written to a file (the dialog refreshes its caption).
    void StructureSaved();

private:
    TAppState &FState;
    QString FFileName;
    bool FLoadedThreeParts = true;
};

} // namespace blanker
