/*
 * Outside Windows no installer is started: StartInstaller always fails, giving the user the reason
 * that the program is updated with the system.
 */
#include "update/installer_launch.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

namespace blanker {

bool CanStartInstaller()
{
    return false;
}

bool StartInstaller(const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("програма оновлюється разом із системою");
    return false;
}

} // namespace blanker

#endif
