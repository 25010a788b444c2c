#pragma once
// What the fuzz targets share: a Qt application without a display, started
// once, and a private folder (in memory where /dev/shm exists) where each
// input is written as the file the reader under test opens.

#include "import/sheet_reader.h"
#include "settings/folders.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace blanker::fuzz {

// Starts the application once. The LLVMFuzzerInitialize defined beside it
// calls it for every target that links these helpers.
void StartQt();
// The private folder, with a trailing "/".
QString Folder();
// Writes the input to Folder() + name and returns the full path.
QString WriteInput(const uint8_t *data, size_t size, const QString &name);
// A zip package of stored (uncompressed) parts, so that the fuzzer's bytes
// reach the reader as they are.
QString WriteZip(const QString &name, const QList<QPair<QString, QByteArray>> &parts);
// The input cut at NUL bytes into at most `count` pieces.
QList<QByteArray> Pieces(const uint8_t *data, size_t size, int count);
// The sheet limits of the import targets: the default ones but for the
// cells, a tenth of them. A sheet at the full limit is sound but holds some
// hundred megabytes under AddressSanitizer, and many such inputs in a row
// would take the fuzzer past its memory limit without a fault; the limit's
// logic is the same at any size.
TSheetLimits SheetLimits();
// Folders of a user whose folder is the private one, with the program's data
// beside the build's executables.
TFolders Folders();

} // namespace blanker::fuzz
