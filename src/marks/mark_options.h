#pragma once
// Everything that decides how a mark is worded on the blank. The mark
// controls of the window are kept in step with one object of this class;
// the wording functions read only from it.

#include "text/string_list.h"

#include <array>

namespace blanker {

// Pieces an ECTS order slot can hold (the items of each order list).
enum class TEctsPiece { None = 0, Letter = 1, NationalName = 2, Points = 3 };

struct TEctsRange {
    int min = 0;
    int max = 0;
    bool operator==(const TEctsRange &) const = default;
};

// ECTS grades in the order in which their ranges are tried.
enum TEctsGrade { gA, gB, gC, gD, gE, gFX, gF, EctsGradeCount };

struct TMarkOptions {
    TMarkOptions();

    bool UseECTS = false;      // 100-point scale with ECTS letters
    int MarkSystem = 0;        // 0: 5-point, 1: 12-point
    int Mark5View = 0;         // 0: "Відмінно", 1: "5 (Відмінно)", else unchanged
    int Mark12View = 0;        // 0: "Дванадцять", 1: "12 (Дванадцять)", else unchanged
    bool CreditsWithHours = false;
    // The three order slots; -1 means nothing selected.
    std::array<int, 3> EctsOrder{1, 2, 3};
    std::array<TEctsRange, EctsGradeCount> EctsRanges;

    TStringList MarkNames;
    TStringList NumberWords;

    static TStringList DefaultMarkNames();
    static TStringList DefaultNumberWords();
    static std::array<TEctsRange, EctsGradeCount> DefaultEctsRanges();
    // INI key names of the ranges: "Amin", "Amax", ... "Fmax".
    static QString RangeKey(TEctsGrade grade, bool upper);
};

} // namespace blanker
