#pragma once
// The commands of `blanker` that run without a window. Each runs with the
// arguments after its name and returns the exit status: 0 done, 1 refused
// or failed (for `check`: errors found), 2 a usage error (for `check`: the
// sheet or a file could not be read).
//
// These files are a thin program over the core library: they read options,
// prepare a group as the window would (settings, shared data, layout,
// import) and hand it to the core's drawing, writing or checking.

#include <QStringList>

namespace blanker {

// `blanker dump SHEET`: what the import reads, as JSON on stdout.
int RunDumpCommand(const QStringList &args);
// `blanker pdf SHEET... -o OUT ...`: the groups' supplements as a PDF each
// (into a folder) or, with --merge, one after another in one PDF.
int RunPdfCommand(const QStringList &args);
// `blanker print SHEET [--printer NAME] [--spread title|back] [--with-blank]
// [--reverse] [--layout F] [--shared F] [--school TEXT] [--graduates LIST]`:
// the shown spread of every graduate of a grade sheet (or of the listed ones)
// as one print job, one sheet each, in sheet order (or the last graduate
// first), with the printer correction of the settings. The default printer
// unless one is named.
int RunPrintCommand(const QStringList &args);
// `blanker journal [--from DATE] [--to DATE] [--group NAME] [--graduate TEXT]
// [--xlsx OUT | --csv OUT]`: the print journal's records, newest first, as a
// table on stdout with the totals, or exported.
int RunJournalCommand(const QStringList &args);
// `blanker check SHEET ...`: the problems of the whole group, as a table or JSON.
int RunCheckCommand(const QStringList &args);
// `blanker fit-layout SCAN -o OUT.mkt [--layout IN.mkt] [--spread title|back]
// [--dpi N]`: the lines of that spread fitted to a scan of the empty blank;
// 0 when at least one line was fitted, 1 when none, 2 on unreadable input.
int RunFitLayoutCommand(const QStringList &args);
// `blanker calibrate SCAN [--printer NAME] [--dpi N] [--json] [--save]`: the
// printer correction read from a scan of the printed test sheet, saved for
// the printer (the named one, else the system's default) with --save; 0
// when the correction may be taken, 1 when the marks were not found or the
// page was printed scaled or turned (nothing saved), 2 on unreadable input.
// `blanker calibrate --test-sheet OUT.pdf` writes the test sheet.
int RunCalibrateCommand(const QStringList &args);

} // namespace blanker
