#pragma once
// The standard dialogs and buttons of Qt in Ukrainian, whatever the
// system's language: the whole program speaks Ukrainian.

class QCoreApplication;

namespace blanker {

// Loads Qt's own Ukrainian translation (Debian's qt6-translations-l10n) into
// the application. False when it is not installed: the standard dialogs then
// stay in English and nothing else changes.
bool InstallUkrainianQtTranslation(QCoreApplication &app);

} // namespace blanker
