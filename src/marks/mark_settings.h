#pragma once
// What the two mark panels edit, without the panels: the seven names of the
// names panel and the MarkNames entries they stand for, the example under
// that panel, and the note under the ECTS ranges.
//
// The names panel shows, for each of its seven names, the value of the first
// key it fills ("5", "4", "3", "2", "зар", "нз", "зв"); confirming it rebuilds
// MarkNames from scratch as ten entries: "2=" to "5=", then both keys of each
// word mark ("зар" and "зар.", "нз" and "нз.", "зв" and "зв."), the texts as
// typed. The ranges are never refused: overlaps go to the grade tried first
// (A, B, C, D, E, FX, F) and sums no range claims get F, so the note only says
// what will be printed.

#include "marks/mark_options.h"

#include <QString>

#include <array>

namespace blanker {

// The names of the names panel, in its order from top to bottom.
enum TMark5NameField { mnExcellent, mnGood, mnSatisfactory, mnUnsatisfactory, mnPassed, mnNotPassed, mnFreed,
                       Mark5NameFieldCount };
using TMark5Names = std::array<QString, Mark5NameFieldCount>;

// The key a field is shown from ("5", "4", "3", "2", "зар", "нз", "зв").
QString Mark5NameKey(TMark5NameField field);
TMark5Names Mark5NamesOf(const TStringList &markNames);
TStringList MarkNamesFrom(const TMark5Names &names);

// The example under the names panel: "4 → Добре" with the first view,
// "4 (Добре)" with the second, as the mark 4 would be printed with `names`.
QString Mark5ExampleText(const TMark5Names &names, int mark5View);

// Sums of points the ranges can be set to.
constexpr int kEctsMinPoints = 1;
constexpr int kEctsMaxPoints = 100;

// One line on the sums 1..100 that no range claims (printed with F) and on
// those that several ranges claim (printed with the first of them); empty
// when every sum lies in exactly one range.
QString EctsRangesNote(const std::array<TEctsRange, EctsGradeCount> &ranges);

} // namespace blanker
