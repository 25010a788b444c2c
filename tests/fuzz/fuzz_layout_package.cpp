// A layout package (.mkt) opened as the user's layout: unpacked into the
// private folder and both members read into the layout in use.

#include "fuzz_support.h"
#include "layout/layout_files.h"
#include "state/app_state.h"

#include <QCoreApplication>

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TAppState state(fuzz::Folders());
    state.Lines->CreateLayoutLines();
    QString error;
    state.Layout->OpenLayoutFile(fuzz::WriteInput(data, size, QStringLiteral("layout.mkt")), true, &error);
    QCoreApplication::processEvents(); // the parts mode posted by the structure
    return 0;
}
