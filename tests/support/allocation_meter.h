#pragma once
// The most heap memory held at once while a piece of code runs, from the
// allocator of AddressSanitizer (the test build's). Without it `available()`
// is false and the test that needs the figure skips.

#include <QtGlobal>

namespace blanker::test {

class TAllocationMeter {
public:
    static bool available();
    // Starts measuring from the memory held now.
    TAllocationMeter();
    ~TAllocationMeter();
    TAllocationMeter(const TAllocationMeter &) = delete;
    TAllocationMeter &operator=(const TAllocationMeter &) = delete;
    // Bytes held at the peak beyond those held at the start.
    qint64 peak() const;
};

} // namespace blanker::test
