#pragma once
// `blanker dump SHEET`: what the import reads from a grade sheet, as JSON.

#include "import/grade_sheet_import.h"

#include <QByteArray>
#include <QStringList>

namespace blanker {

class TAppState;

// The imported state and the messages of the import as one JSON object
// (keys in a fixed order, UTF-8, ending with a line break).
QByteArray GradeSheetJson(const TAppState &state, const TImportResult &result);

// Runs the command with the arguments after its name; returns the exit
// status: 0 imported, 1 refused or unreadable, 2 usage error.
int RunDumpCommand(const QStringList &args);

} // namespace blanker
