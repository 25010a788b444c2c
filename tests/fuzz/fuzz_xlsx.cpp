// The parts of an .xlsx workbook that a grade sheet's content lives in, as
// they are (the fuzzer's bytes are stored, not compressed): the sheet, the
// shared strings and the styles, separated by NUL bytes; then the import.

#include "fuzz_support.h"
#include "import/grade_sheet_import.h"
#include "state/app_state.h"

using namespace blanker;

namespace {
const QByteArray kContentTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
const QByteArray kRels = "<?xml version=\"1.0\"?><Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                         "Target=\"xl/workbook.xml\"/></Relationships>";
// One sheet named A whose r:id, rId1, is resolved through kWorkbookRels, so the sheet read is the
// part stored as xl/worksheets/sheet1.xml.
const QByteArray kWorkbook = "<?xml version=\"1.0\"?><workbook "
                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Targets are relative to xl/, matching the part names handed to WriteZip; rId2 and rId3 bring in
// the shared strings and styles that the second and third pieces fill.
const QByteArray kWorkbookRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> pieces = fuzz::Pieces(data, size, 3);
    // The package is written anew for each input under the same name in the private folder,
    // replacing the previous input's file.
    const QString file = fuzz::WriteZip(QStringLiteral("sheet.xlsx"),
                                        {{QStringLiteral("[Content_Types].xml"), kContentTypes},
                                         {QStringLiteral("_rels/.rels"), kRels},
                                         {QStringLiteral("xl/workbook.xml"), kWorkbook},
                                         {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
                                         {QStringLiteral("xl/worksheets/sheet1.xml"), pieces[0]},
                                         {QStringLiteral("xl/sharedStrings.xml"), pieces[1]},
                                         {QStringLiteral("xl/styles.xml"), pieces[2]}});
    // A new state for each input, built on the private folders, so no graduates or headers from an
    // earlier input are present when this import starts.
    TAppState state(fuzz::Folders());
    // The result is ignored: the target looks only for crashes and sanitizer reports, and the
    // reduced sheet limits keep each import's memory small.
    ImportGradeSheet(state, file, {}, fuzz::SheetLimits());
    return 0;
}
