#pragma once
// The print journal's part of the main window: the command "Журнал друку"
// (its window), the question before a spread already printed is printed
// again, and the recording of every job handed to a printer.
//
// Around a print job the window calls BeforeJob, which opens the journal
// (telling what was kept aside) and asks about sheets printed before (same
// series and number, same spread, not marked spoiled): for one graduate
// "print again?", for a group once, listing them, with "Друкувати всіх",
// "Пропустити надруковані" and "Скасувати"; and then AfterJob, which records
// the sheets the print system took, in one transaction. Output to a file is
// neither asked about nor recorded.

#include "journal/print_journal.h"
#include "state/app_state.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace blanker {

struct TPrintResult;
class TPrintJournalWindow;

enum class TReprintAnswer { PrintAll, SkipPrinted, Cancel };

// The text of the question about `reprints` of `total` sheets.
QString ReprintQuestionText(const QList<TReprint> &reprints, int total);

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

    // Before a job of `pupils` (graduate indexes, in print order) on
    // `spread`; `toPrinter` false for output to a file. The graduates the
    // user skips are taken out of `pupils`; false: print nothing.
    bool BeforeJob(QList<int> &pupils, TPart spread, bool toPrinter);
    // After the job: records the sheets the print system took.
    void AfterJob(const TPrintResult &result, const QString &sheetFile, bool withBlank, const QString &printer);

    // The reprint question; by default a message box with the answers as
    // buttons (for one graduate "Друкувати ще раз" and "Скасувати").
    std::function<TReprintAnswer(const QString &text, bool group)> AskReprint;

private:
    TReprintAnswer AskReprintBox(const QString &text, bool group);

    TAppState &FState;
    QWidget *FWindow;
    TAsk FAsk;
    QAction *FAction = nullptr;
    QPointer<TPrintJournalWindow> FJournalWindow;
    std::unique_ptr<TPrintJournal> FJournal; // open from BeforeJob to AfterJob
    QList<int> FJobPupils;
    TPart FJobSpread = pTitul;
};

} // namespace blanker
