#pragma once
// The sheets of a group that were spoiled and are still owed: for each
// blank (series, number and spread; a sheet printed without series and
// number goes by the graduate's name), its latest record in the journal is
// marked spoiled. A blank printed again after it was spoiled, and not
// spoiled once more, is owed no longer.

#include "journal/print_journal.h"

namespace blanker {

// The owed sheets of `group` (the grade sheet's name without extension, as
// the journal records it), in the order they were first printed.
QList<TJournalRecord> SpoiledNotReprinted(const TPrintJournal &journal, const QString &group);

} // namespace blanker
