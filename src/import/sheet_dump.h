#pragma once
// What the import reads from a grade sheet, as JSON (`blanker dump`).

#include "import/grade_sheet_import.h"

#include <QByteArray>
#include <QStringList>

namespace blanker {

class TAppState;

// The imported state and the messages of the import as one JSON object
// (keys in a fixed order, UTF-8, ending with a line break).
QByteArray GradeSheetJson(const TAppState &state, const TImportResult &result);

} // namespace blanker
