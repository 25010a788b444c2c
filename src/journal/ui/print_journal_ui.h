#pragma once
// The print journal's part of the main window (and of the list of several
// groups): the command "Журнал друку" (its window), the question before
// blanks already printed are printed again, and the record of every sheet
// handed to a printer, made before the sheet goes.
//
// A group run (one group's jobs, a spread each) begins with BeginRun, which
// asks once about the blanks of all its jobs printed before (same series
// and number, same spread, neither spoiled nor settled as not printed): for
// one graduate "print again?", for a group a list with "Друкувати всіх",
// "Пропустити надруковані" and "Скасувати". Each job then calls BeforeJob,
// which opens the journal and takes the skipped graduates out, HandOver,
// whose steps RunPrintJob takes (record, number, confirm), and AfterJob.
// A job outside a run is a run of its own. When the journal cannot be
// opened or written, nothing is printed and the message says why. Output to
// a file is neither asked about nor recorded.

#include "state/app_state.h"
#include "journal/print_journal.h"
#include "print/ui/print_job.h"

#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace blanker {

class TPrintJournalWindow;

enum class TReprintAnswer { PrintAll, SkipPrinted, Cancel };

// The text of the question about `reprints` of `total` sheets of `group`
// (or of several groups, their names joined with ", ").
QString ReprintQuestionText(const QList<TReprint> &reprints, int total, const QString &group = QString());

class TPrintJournalUi : public QObject {
    Q_OBJECT
public:
    // Messages and yes/no questions go through `ask` (the window's own).
    using TAsk = std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString &, QMessageBox::StandardButtons)>;
    TPrintJournalUi(TAppState &state, QWidget *window, TAsk ask);
    ~TPrintJournalUi() override;

    // "Журнал друку...": opens the journal's window.
    QAction *JournalAction() const { return FAction; }
    TPrintJournalWindow *JournalWindow();

    // A group run: `pupils` (graduate indexes) on each of `spreads` of the
    // group named `group`, asked about once. False: print nothing (the
    // user cancelled, or the journal cannot be used, or every sheet was
    // printed before and skipped, when `allPrinted` is set; the user was told).
    bool BeginRun(const QString &group, const QList<int> &pupils, const QList<TPart> &spreads, bool toPrinter,
                  bool *allPrinted = nullptr);
    void EndRun();
    // Before a job of `pupils` (in print order) on `spread`: the graduates
    // the user skipped are taken out of `pupils`; false: print nothing.
    // Outside a run it asks as a run of one job.
    bool BeforeJob(QList<int> &pupils, TPart spread, bool toPrinter);
    // The journal's steps of the job BeforeJob let through, for RunPrintJob;
    // nullptr for output to a file.
    const TJobHandOver *HandOver(const QString &sheetFile, bool withBlank, const QString &printer);
    // After the job: the journal's window shows it.
    void AfterJob();

    // The reprint question; by default a message box with the answers as
    // buttons (for one graduate "Друкувати ще раз" and "Скасувати").
    std::function<TReprintAnswer(const QString &text, bool group)> AskReprint;
    // While another copy holds the journal: shows `text` and answers false
    // to stop waiting. Unset: waits up to half a minute.
    std::function<bool(const QString &text)> Waiting;
    // Given to the journal's window: the group in the main window, and what
    // prints its spoiled sheets again.
    std::function<QString()> WindowGroup;
    std::function<void(const QList<TJournalRecord> &sheets)> ReprintSpoiled;
    // Keeps the journal's location chosen in its window (empty: this
    // computer's) in the settings at once; a Ukrainian message when it
    // could not. Unset: kept with the other settings at the program's close.
    std::function<QString(const QString &location)> SaveJournalLocation;

private:
    TReprintAnswer AskReprintBox(const QString &text, bool group);
    bool OpenJournal();
    static QString Key(int pupil, TPart spread);

    TAppState &FState;
    QWidget *FWindow;
    TAsk FAsk;
    QAction *FAction = nullptr;
    QPointer<TPrintJournalWindow> FJournalWindow;
    std::unique_ptr<TPrintJournal> FJournal; // open from BeginRun to EndRun
    bool FInRun = false;
    bool FSingleJob = false; // the run BeforeJob began for its job alone
    bool FToPrinter = true;
    bool FSkipPrinted = false;
    QHash<QString, qint64> FPrintedBefore; // "pupil/spread" → the earlier record
    QList<int> FJobPupils;
    TPart FJobSpread = pTitul;
    std::unique_ptr<TJournalJobRecorder> FRecorder;
    TJobHandOver FHandOver;
};

} // namespace blanker
