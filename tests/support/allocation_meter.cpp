/*
 * Measures how far heap use rises while a meter exists, by hooking AddressSanitizer's allocator:
 * every allocation made while measuring reads the allocator's current total and raises a shared
 * peak. The constructor records the starting total and turns measuring on, the destructor turns it
 * off, and peak() subtracts the start from the peak. Without AddressSanitizer nothing is hooked,
 * both totals stay 0, and available() is false.
 */
#include "allocation_meter.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define BLANKER_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLANKER_HAS_ASAN 1
#endif
#endif

#ifdef BLANKER_HAS_ASAN
#include <cstddef>
// From the sanitizers' allocator interface (GCC installs no header for it).
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *, size_t),
                                              void (*freeHook)(const volatile void *));
}
#endif

namespace blanker::test {

namespace {
std::atomic<bool> gMeasuring{false};
std::atomic<size_t> gStart{0};
std::atomic<size_t> gPeak{0};

#ifdef BLANKER_HAS_ASAN
void OnMalloc(const volatile void *, size_t)
{
    if (!gMeasuring.load(std::memory_order_relaxed))
        return;
    const size_t now = __sanitizer_get_current_allocated_bytes();
    size_t peak = gPeak.load(std::memory_order_relaxed);
    // Raises the shared peak only when this reading is higher; a lost race reloads peak and
    // retries, so readings of 900 and 1000 racing leave 1000.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

// Frees need no work, since the peak only ever rises.
void OnFree(const volatile void *) {}

bool InstallHooks()
{
    // The static runs the installation once per process; available() and every meter reuse its
    // result.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}
#endif
} // namespace

bool TAllocationMeter::available()
{
#ifdef BLANKER_HAS_ASAN
    return InstallHooks();
#else
    return false;
#endif
}

TAllocationMeter::TAllocationMeter()
{
#ifdef BLANKER_HAS_ASAN
    InstallHooks();
    const size_t now = __sanitizer_get_current_allocated_bytes();
    gStart = now;
    gPeak = now;
    gMeasuring = true;
#endif
}

TAllocationMeter::~TAllocationMeter()
{
    gMeasuring = false;
}

qint64 TAllocationMeter::peak() const
{
    return qint64(gPeak.load()) - qint64(gStart.load());
}

} // namespace blanker::test
