#pragma once
// The figures of a running download shown on the wait panel: the average
// speed in KB/s as a running mean that halves the weight of older values at
// every step, and the time left at that speed. The caller supplies the
// elapsed time, so the figures do not depend on a clock.

#include <QString>

namespace blanker {

class TDownloadMeter {
public:
    // A transfer of `total` bytes (-1 or 0 when unknown) starts.
    void Begin(qint64 total);
    // `received` bytes after `elapsedSeconds`; updates the average speed.
    void Step(qint64 received, double elapsedSeconds);
    void End() { FAverage = 0; }

    double AverageSpeed() const { return FAverage; } // KB/s
    qint64 Total() const { return FTotal; }
    // Whole seconds left, or -1 when the speed or the size is not known.
    qint64 SecondsLeft() const;
    // "Середня швидкість 12,5 КБ/с; Залишилося  0: 1: 5", the decimal separator the user's.
    QString DetailText() const;

private:
    qint64 FTotal = -1;
    qint64 FReceived = 0;
    double FAverage = 0;
};

} // namespace blanker
