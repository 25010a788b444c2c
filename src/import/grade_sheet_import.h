#pragma once
// The grade-sheet import: reads the active sheet of a workbook made from the
// program's template and fills the graduates and the two header lists of the
// application state. Runs without widgets; the window gives it a progress
// callback (where it services its event queue, so that the Stop button can
// set StopRequested) and shows the messages it reports.

#include "import/sheet_reader.h"

#include <QList>
#include <QString>

#include <functional>

namespace blanker {

class TAppState;
struct TMarkOptions;

struct TImportMessage {
    enum TKind { Warning, Error };
    TKind Kind = Warning;
    QString Text;
};

struct TImportCallbacks {
    // Called once the workbook is read, after every header cell and after
    // every graduate row: `done` graduates of `total` found in the sheet.
    std::function<void(int done, int total)> Progress;
    // Every message as it arises (the window shows a message box).
    std::function<void(const TImportMessage &)> Message;
};

enum class TImportStatus {
    Imported, // the state holds the graduates read (maybe fewer after Stop)
    Stopped,  // Stop was pressed before anything was read; nothing changed
    Refused,  // the sheet was made from an old template; nothing changed
    Failed,   // the file could not be read, or a limit was passed; nothing changed
};

struct TImportResult {
    TImportStatus Status = TImportStatus::Failed;
    int TemplateVersion = -1; // B1 as an integer, -1 when it is none
    int MarkSystem = 0;       // C1 as an integer, 0 when it is none
    bool StoppedEarly = false; // Stop ended the list of graduates
    QList<TImportMessage> Messages; // in the order they arose
    bool Imported() const { return Status == TImportStatus::Imported; }
};

// The oldest template version whose sheets can be imported.
constexpr int kMinTemplateVersion = 5;

// Reads `fileName` into `state`. The state is replaced only when the import
// succeeds, and then the sheet's mark system (C1) is applied to the mark
// options; StopRequested is cleared at the start and at the end.
// The row of the grade sheet (1-based) that graduate `index` (0-based) came from.
int SheetRowOfPupil(int index);

TImportResult ImportGradeSheet(TAppState &state, const QString &fileName, const TImportCallbacks &callbacks = {},
                               const TSheetLimits &limits = {});

// The mark-system choice that C1 makes: 5 and 12 select the five- and
// twelve-point scales without ECTS, 100 turns ECTS on and leaves the scale
// alone, anything else changes nothing. True when something was set.
bool ApplyMarkSystem(TMarkOptions &options, int markSystem);

// File name of the grade-sheet template delivered beside the program.
QString GradeSheetTemplateName();
// The template in `folder` (the program's own): under its name, or else
// under the name older versions gave it (with two Latin letters i), so a
// template put there by hand is still found; empty when neither is there.
QString FindGradeSheetTemplate(const QString &folder);

} // namespace blanker
