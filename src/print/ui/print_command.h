#pragma once
// `blanker print SHEET [--printer NAME] [--spread title|back] [--with-blank]
// [--layout F] [--shared F] [--school TEXT] [--graduates LIST]`: the shown
// spread of every graduate of a grade sheet (or of the listed ones) as one
// print job, one sheet each, in sheet order, with the printer correction of
// the settings. The default printer unless one is named.

#include <QStringList>

namespace blanker {

int RunPrintCommand(const QStringList &args);

} // namespace blanker
