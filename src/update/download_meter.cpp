/*
 * Keeps a running download speed in KB/s and turns it into the time left and the wait panel's
 * detail line. Each Step averages the newest overall rate (bytes so far over seconds so far) with
 * the previous mean.
 */
#include "update/download_meter.h"

#include "text/locale_format.h"

#include <algorithm>

namespace blanker {

void TDownloadMeter::Begin(qint64 total)
{
    FTotal = total > 0 ? total : -1;
    FReceived = 0;
    FAverage = 0;
}

void TDownloadMeter::Step(qint64 received, double elapsedSeconds)
{
    FReceived = received;
    // A zero elapsed time leaves the mean unchanged. Example: 10240 bytes after 2 s is 5 KB/s, so
    // from a mean of 0 the mean becomes 2.5, and from 4 it becomes 4.5.
    if (elapsedSeconds > 0)
        FAverage = (double(received) / 1024.0 / elapsedSeconds + FAverage) / 2.0;
}

qint64 TDownloadMeter::SecondsLeft() const
{
    if (FAverage <= 0 || FTotal <= 0)
        return -1;
    // Clamped at zero, so receiving more than the declared total gives 0 seconds rather than a
    // negative time.
    return qint64(double(std::max<qint64>(FTotal - FReceived, 0)) / 1024.0 / FAverage);
}

QString TDownloadMeter::DetailText() const
{
    QString left;
    if (const qint64 s = SecondsLeft(); s >= 0)
        left = QStringLiteral("Залишилося %1:%2:%3").arg(s / 3600, 2).arg(s % 3600 / 60, 2).arg(s % 60, 2);
    return QStringLiteral("Середня швидкість %1 КБ/с; %2").arg(TLocaleFormat::current().FormatFixed(FAverage, 0, 1), left);
}

} // namespace blanker
