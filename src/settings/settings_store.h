#pragma once
// The user's options between runs: "common.dat" in the user's folder, an INI
// text that rests on disk only enciphered. Loading and saving also bring in
// the shared data and, at start-up, the layout, through the hooks below.

#include "state/app_state.h"
#include "text/ini_document.h"

#include <functional>

namespace blanker {

// Reads the options from a plain settings text into the state. With `partial`
// only the institution name and the update option are read.
void ReadSettingsIni(const TIniDocument &ini, TAppState &state, bool partial);
// The main window's remembered size, position and maximised state.
void ReadWindowPlacement(const TIniDocument &ini, TAppState &state);
// Writes every option of the state; the document is expected to be empty.
void WriteSettingsIni(TIniDocument &ini, const TAppState &state);

class TSettingsStore {
public:
    explicit TSettingsStore(TAppState &state);

    // Called at their points of the load and save; each may be empty.
    std::function<void()> OpenSharedData;             // the default shared data
    std::function<void()> SaveSharedData;             // the default shared data
    std::function<void()> InitLayout;                 // after a full load

    QString DatFile() const;

    // Returns a Ukrainian message for the user when something went wrong
    // (a damaged settings file was put aside, or it could not be read), else
    // an empty text. The program goes on with defaults in every case.
    QString LoadSettings(bool partial);
    // Only the main window's placement, quietly (before the window is shown).
    void LoadWindowPlacement();
    // Returns an empty text on success, else a Ukrainian message; a failed
    // save leaves the previous file as it was.
    QString SaveSettings();

private:
    TAppState &FState;
};

} // namespace blanker
