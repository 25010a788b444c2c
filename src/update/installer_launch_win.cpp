#include "update/installer_launch.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QDir>

#include <windows.h>

#include <shellapi.h>

namespace blanker {

bool CanStartInstaller()
{
    return true;
}

bool StartInstaller(const QString &fileName, QString *error)
{
    // Through the shell, not CreateProcess: an installer for all users asks
    // for elevation, which only the shell can offer.
    const std::wstring file = QDir::toNativeSeparators(fileName).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        return true;
    if (error) {
        wchar_t *text = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       GetLastError(), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
        *error = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("код %1").arg(GetLastError());
        LocalFree(text);
    }
    return false;
}

} // namespace blanker

#endif
