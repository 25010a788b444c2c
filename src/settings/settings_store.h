#pragma once
// The user's options between runs: "common.dat" in the user's folder, an INI
// text that rests on disk only enciphered. Loading and saving also bring in
// the shared data and, at start-up, the layout, through the hooks below.

#include "state/app_state.h"
#include "text/ini_document.h"

#include <functional>

namespace blanker {

// Reads the options from a plain settings text into the state. With `partial`
// only the institution name, the update options and where the print journal
// is are read.
void ReadSettingsIni(const TIniDocument &ini, TAppState &state, bool partial);
// The main window's remembered size, position and maximised state.
void ReadWindowPlacement(const TIniDocument &ini, TAppState &state);
// Writes every option of the state; the document is expected to be empty.
void WriteSettingsIni(TIniDocument &ini, const TAppState &state);
// The printer chosen and the printers' corrections: section "Printer1",
// "Printer2", ... each with the printer's Name and its correction's Xcorr,
// Ycorr and measured XFact1, XFact2, YFact1, YFact2; the printer chosen as
// Printer in "Settings". The one correction of older settings (Xcorr, ...
// in "Maket", without printer sections) is read as unassigned, and written
// back there as long as no printer has taken it.
void ReadPrinterCorrections(const TIniDocument &ini, TPrintOptions &print);
void WritePrinterCorrections(TIniDocument &ini, const TPrintOptions &print);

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
    // Changes only the printers' part of the settings file (the printer
    // chosen, the corrections) as `change` does it to them; everything else
    // in the file stays as it is. For the commands that run without the
    // window. An empty text on success, else a Ukrainian message (a file
    // that cannot be read is not written over).
    QString UpdatePrinterSettings(const std::function<void(TPrintOptions &)> &change);
    // Writes the journal's location (empty: this computer's journal) into the
    // settings file at once, the rest of the file as it is: a choice of
    // where blanks are accounted for must not wait for the program's close.
    QString UpdateJournalSetting(const QString &location);

private:
    // Changes the settings file as `change` does it to its text; a file that
    // cannot be read or deciphered is not written over.
    QString UpdateSettingsFile(const std::function<void(TIniDocument &)> &change);

    TAppState &FState;
};

} // namespace blanker
