#pragma once
// What the window remembers of the scans shown under a layout: for each
// layout (its file, or the default layout of either parts mode) and each
// spread, the scan's file, its resolution, its placement on the sheet (and
// what it was found by), its opacity and whether the grey blank is drawn over
// it. Kept in "blank_scans.ini" in the user's folder beside the program's
// settings, one section per layout and spread, written atomically on every
// change. The file keeps the sheet's corner in pixels of the scan as the file
// has it, so that it does not depend on the resolution the program works at.

#include "state/app_state.h"
#include "scan/blank_scan.h"

#include <QString>

namespace blanker {

struct TScanSettings {
    QString File;
    double Dpi = 0;            // the scan's own resolution (the working one follows from it)
    TScanPlacement Placement;  // in pixels of the scan at the working resolution
    int Opacity = 80;          // per cent
    bool BlankToo = true;      // the grey blank drawn over the scan
    bool operator==(const TScanSettings &) const = default;
};

// The name a layout is remembered by: its file, or "default-3" / "default-2".
QString ScanLayoutKey(const TAppState &state);

class TScanMemory {
public:
    explicit TScanMemory(const QString &fileName);
    // False when nothing is remembered for the layout's spread.
    bool Read(const QString &layoutKey, TPart part, TScanSettings *out) const;
    // An empty File forgets the spread's scan. False with a Ukrainian
    // `error` when the file could not be written.
    bool Write(const QString &layoutKey, TPart part, const TScanSettings &settings, QString *error = nullptr);
    const QString &FileName() const { return FFileName; }

private:
    QString FFileName;
};

} // namespace blanker
