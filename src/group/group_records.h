#pragma once
// The imported group's records as the grade sheet gives them: one TPupil per
// graduate row, texts exactly as typed, marks in the order of the sheet's
// subject headers. The bottom of the house: the import fills them, every
// drawing, check and record reads them, and they know nothing above Qt and
// text/.

#include "text/string_list.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace blanker {

// One graduate: one row of the grade sheet, texts exactly as the sheet gives them.
struct TPupil {
    QString FIO;
    QString Seria;
    QString Number;
    QString RegNum;
    double Birthday = 0; // days since 30 December 1899; 0 when empty
    QString PrevDoc;
    QString AllInsts;
    QString AllStudyTimes;
    QString EntryConditions;
    QString AttestationInfo;
    QString DiplomWork;
    QStringList DPA;   // one per entry of DpaNames
    QStringList Marks; // one per entry of SubjectNames
    bool IsDublicat = false;

    bool operator==(const TPupil &) const = default;
};
using TPupils = QVector<TPupil>;

// The spread a layout line belongs to, and the spread shown.
enum TPart { pNone, pTitul, pBack };

// What one import of a grade sheet gives: the graduates and the sheet's
// header lists, which the marks and attestation entries of each graduate follow.
struct TGroupRecords {
    // Graduates of the last import, in sheet order; index i is item i of the
    // graduate list.
    TPupils Pupils;
    int PupilIndex = -1; // the selected graduate, -1 when none
    // Subject headers "name=hours~credits", entry i belongs to Marks[i].
    TStringList SubjectNames;
    // State-attestation headers, entry i belongs to DPA[i].
    QStringList DpaNames;

    // The selected graduate, nullptr when none.
    const TPupil *SelectedPupil() const
    {
        return PupilIndex >= 0 && PupilIndex < Pupils.size() ? &Pupils[PupilIndex] : nullptr;
    }
    // Empties the graduates and both header lists (a new import starts so).
    void ClearImport()
    {
        Pupils.clear();
        PupilIndex = -1;
        SubjectNames.clear();
        DpaNames.clear();
    }
};

} // namespace blanker
