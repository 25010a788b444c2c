// The content and settings of an .ods spreadsheet, separated by a NUL byte,
// stored as they are in the package; then the import.

#include "fuzz_support.h"
#include "import/grade_sheet_import.h"
#include "state/app_state.h"

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> pieces = fuzz::Pieces(data, size, 2);
    const QString file = fuzz::WriteZip(QStringLiteral("sheet.ods"),
                                        {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                                         {QStringLiteral("content.xml"), pieces[0]},
                                         {QStringLiteral("settings.xml"), pieces[1]}});
    TAppState state(fuzz::Folders());
    ImportGradeSheet(state, file, {}, fuzz::SheetLimits());
    return 0;
}
