// What the journal asks of the system, on Windows: the user's name and the
// spooler's number of the job just begun on a printer. (Linux: the user's
// name in print_journal.cpp from the system's user database; the job's
// number from CUPS itself, print/cups_job.cpp.)

#include "journal/print_journal.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <windows.h>

#include <lmcons.h>
#include <winspool.h>

#include <vector>

namespace blanker {

QString SystemUserName()
{
    wchar_t name[UNLEN + 1];
    DWORD size = UNLEN + 1;
    if (GetUserNameW(name, &size) && size > 1)
        return QString::fromWCharArray(name, int(size - 1));
    return qEnvironmentVariable("USERNAME");
}

qint64 LastPrintJobNumber(const QString &printer)
{
    if (printer.isEmpty())
        return 0;
    std::wstring name = printer.toStdWString();
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr))
        return 0;
    // The newest of this user's jobs on the printer: the one just handed over
    // (the spooler numbers jobs upwards).
    const QString user = SystemUserName();
    qint64 newest = 0;
    DWORD needed = 0, count = 0;
    EnumJobsW(handle, 0, 0xFFFF, 1, nullptr, 0, &needed, &count);
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        if (EnumJobsW(handle, 0, 0xFFFF, 1, buffer.data(), needed, &needed, &count)) {
            const auto *jobs = reinterpret_cast<const JOB_INFO_1W *>(buffer.data());
            for (DWORD i = 0; i < count; ++i)
                if (!jobs[i].pUserName || user.compare(QString::fromWCharArray(jobs[i].pUserName), Qt::CaseInsensitive) == 0)
                    newest = std::max<qint64>(newest, jobs[i].JobId);
        }
    }
    ClosePrinter(handle);
    return newest;
}

} // namespace blanker

#endif
