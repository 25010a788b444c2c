// A whole workbook file of any kind (.xlsx, .xls, .ods: told by content)
// through the import of a grade sheet.

#include "fuzz_support.h"
#include "import/grade_sheet_import.h"
#include "state/app_state.h"

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TAppState state(fuzz::Folders());
    ImportGradeSheet(state, fuzz::WriteInput(data, size, QStringLiteral("sheet.xlsx")), {}, fuzz::SheetLimits());
    return 0;
}
