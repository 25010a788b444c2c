#pragma once
// The group check's look into the print journal: a series and number that
// the journal has as printed (neither spoiled nor settled as not printed)
// for a graduate of another name is an error of the graduate whose sheet
// carries it, naming when and for whom it was printed. The journal is read
// only; a journal that cannot be read is a warning of the group (the blanks
// were then not compared), a journal not begun yet is no problem at all. A
// journal server that does not answer is given 3 s, and then not asked
// again for a minute (the window checks after every change).

#include "check/group_check.h"

namespace blanker {

// Adds the journal's problems of the group in `state` to `check`, in their
// places among the others, and counts them.
void CheckAgainstJournal(TGroupCheck &check, const TAppState &state, const QString &journalPath);

} // namespace blanker
