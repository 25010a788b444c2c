// A list file of the groups of a faculty, read as the window opens it. What
// it gives are absolute paths of grade sheets, and saved again beside it the
// list reads back the same.

#include "fuzz_support.h"
#include "grouplist/group_list.h"

#include <QDir>
#include <cstdlib>

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = fuzz::WriteInput(data, size, QStringLiteral("groups.txt"));
    QStringList sheets;
    QString error;
    if (!LoadGroupListFile(file, &sheets, &error)) {
        if (error.isEmpty() || !sheets.isEmpty())
            std::abort();
        return 0;
    }
    for (const QString &sheet : sheets)
        if (!QDir::isAbsolutePath(sheet) || QDir::cleanPath(sheet) != sheet || !IsGradeSheetName(sheet))
            std::abort();
    const QString again = fuzz::Folder() + QStringLiteral("again.txt");
    if (!SaveGroupListFile(again, sheets, &error))
        std::abort();
    QStringList back;
    if (!LoadGroupListFile(again, &back, &error) || back != sheets)
        std::abort();
    return 0;
}
