// A shared-data file (.shd) opened as the group's shared data.

#include "fuzz_support.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TAppState state(fuzz::Folders());
    TSharedData shared(state);
    QString message;
    shared.OpenSharedData(fuzz::WriteInput(data, size, QStringLiteral("data.shd")), &message);
    return 0;
}
