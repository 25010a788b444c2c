/*
 * Connects printing to the print journal: it owns the "Журнал друку" action and its lazily built
 * window, and it brackets each print run. BeginRun opens a fresh TPrintJournal, asks PrintedBefore
 * about every sheet of the run at once, asks the reprint question and stores the earlier record
 * ids in FPrintedBefore under "pupil/spread" keys. BeforeJob uses those keys to drop skipped
 * graduates. HandOver builds a TJournalJobRecorder and gives out its steps through FHandOver.
 * AfterJob drops the recorder, ends a run that covered a single job and refreshes the window.
 * EndRun resets every piece of run state and closes the journal, so it is called both at the start
 * of a run and on every early exit.
 */
#include "print/ui/print_job.h"
#include "journal/ui/print_journal_ui.h"

#include "journal/ui/journal_store_dialog.h"
#include "journal/ui/print_journal_window.h"
#include "text/text_utils.h"
#include "window/icons.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QWidget>

namespace blanker {

// Example: 20 reprints among 30 sheets of group "A" give the head "Група A", 15 bullets, "… і ще
// 5" and "20 із 30"; the closing note about skipping is added only when reprints equal total.
QString ReprintQuestionText(const QList<TReprint> &reprints, int total, const QString &group)
{
    // The short single-sheet question needs both one sheet in total and that sheet reprinted;
    // every other case gets the list.
    if (total == 1 && reprints.size() == 1) {
        const TJournalRecord &b = reprints[0].Before;
        return QStringLiteral("Цей аркуш уже друкувався:\n%1.\n\nЯкщо той бланк зіпсовано, позначте його в журналі "
                              "друку.\nДрукувати ще раз?")
            .arg(ReprintLine(b));
    }
    constexpr int kListed = 15;
    QStringList lines;
    for (const TReprint &r : reprints.mid(0, kListed))
        lines << QStringLiteral("• ") + ReprintLine(r.Before);
    if (reprints.size() > kListed)
        lines << QStringLiteral("… і ще %1").arg(reprints.size() - kListed);
    // One group, or several named with commas.
    const QString head = group.isEmpty()   ? QStringLiteral("Уже друкувалися")
        : group.contains(QStringLiteral(", ")) ? QStringLiteral("Групи %1: уже друкувалися").arg(group)
                                               : QStringLiteral("Група %1: уже друкувалися").arg(group);
    const QString all = reprints.size() == total
        ? QStringLiteral("\n\nУсі аркуші вже друкувалися; «Пропустити надруковані» не надрукує нічого.")
        : QString();
    // The two-argument arg fills %4 and %5 in one pass, so a '%' inside a listed line is not
    // substituted again.
    return QStringLiteral("%1 (не позначені зіпсованими) аркуші %2 із %3:\n%4%5\n\nДрукувати всіх, пропустити "
                          "надруковані чи скасувати друк?")
        .arg(head)
        .arg(reprints.size())
        .arg(total)
        .arg(lines.join(u'\n'), all);
}

TPrintJournalUi::TPrintJournalUi(TAppState &state, QWidget *window, TAsk ask)
    : QObject(window)
    , FState(state)
    , FWindow(window)
    , FAsk(std::move(ask))
{
    setObjectName(QStringLiteral("PrintJournalUi"));
    FAction = new QAction(QStringLiteral("Журнал друку..."), window);
    FAction->setObjectName(QStringLiteral("acPrintJournal"));
    FAction->setIconText(QStringLiteral("Журнал\nдруку"));
    FAction->setToolTip(QStringLiteral("<b>Журнал друку</b><p>Які бланки, для кого, коли й де надруковано;<br>"
                                       "зіпсовані аркуші, експорт у Excel і CSV"));
    FAction->setIcon(CommandIcon(QStringLiteral("x-office-address-book"), QStringLiteral("☰"), QColor(0x2e, 0x7d, 0x32)));
    // The window is created on first use, then shown and brought to the front each time.
    connect(FAction, &QAction::triggered, this, [this] {
        TPrintJournalWindow *w = JournalWindow();
        w->show();
        w->raise();
        w->activateWindow();
    });
    // The default reprint question is the message box below; callers may replace AskReprint.
    AskReprint = [this](const QString &text, bool group) { return AskReprintBox(text, group); };
}

TPrintJournalUi::~TPrintJournalUi() = default;

TPrintJournalWindow *TPrintJournalUi::JournalWindow()
{
    // FJournalWindow is a QPointer, so a destroyed window reads as null and a new one is built.
    // The Qt::Window flag makes it a top-level window while FWindow stays its parent.
    if (!FJournalWindow) {
        FJournalWindow = new TPrintJournalWindow(JournalLocation(FState), FWindow);
        FJournalWindow->setWindowFlag(Qt::Window);
        // WindowGroup is read through `this` at call time, so a callback set after the window was
        // built is still used; unset gives an empty group.
        FJournalWindow->WindowGroup = [this] { return WindowGroup ? WindowGroup() : QString(); };
        FJournalWindow->LocalPath = TPrintJournal::DefaultPath(FState.Folders);
        // Returns nullopt on cancel. On Save it stores the choice in FState, tries to save it at
        // once (a failure is only a warning) and returns JournalLocation(FState), the same
        // function the window was first opened with.
        FJournalWindow->ChooseStore = [this]() -> std::optional<QString> {
            TJournalStoreDialog dialog(FState.Print.Journal, qEnvironmentVariable("BLANKER_JOURNAL"), FJournalWindow);
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            FState.Print.Journal = dialog.Location();
            if (SaveJournalLocation) {
                const QString error = SaveJournalLocation(FState.Print.Journal);
                if (!error.isEmpty())
                    FAsk(QMessageBox::Warning,
                         QStringLiteral("Вибір журналу не збережено в налаштуваннях: %1 Він діятиме до закриття "
                                        "програми.")
                             .arg(error),
                         QMessageBox::Ok);
            }
            return JournalLocation(FState);
        };
        // ReprintSpoiled is checked on each call, so it may be set or changed after the window
        // exists.
        FJournalWindow->ReprintSpoiled = [this](const QList<TJournalRecord> &sheets) {
            if (ReprintSpoiled)
                ReprintSpoiled(sheets);
        };
    }
    return FJournalWindow;
}

// A group gets three buttons with Skip as default; one sheet gets two, with Cancel as default.
// Escape and any other way of closing count as Cancel.
TReprintAnswer TPrintJournalUi::AskReprintBox(const QString &text, bool group)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Журнал друку"), text, QMessageBox::NoButton, FWindow);
    auto add = [&](const QString &caption, QMessageBox::ButtonRole role) {
        QPushButton *b = box.addButton(caption, role);
        b->setAccessibleName(caption);
        return b;
    };
    QPushButton *all = add(group ? QStringLiteral("Друкувати всіх") : QStringLiteral("Друкувати ще раз"),
                           QMessageBox::AcceptRole);
    QPushButton *skip = group ? add(QStringLiteral("Пропустити надруковані"), QMessageBox::ActionRole) : nullptr;
    QPushButton *cancel = add(QStringLiteral("Скасувати"), QMessageBox::RejectRole);
    box.setDefaultButton(group ? skip : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == all)
        return TReprintAnswer::PrintAll;
    // skip is null for a single sheet, so it is checked before the comparison.
    if (skip && box.clickedButton() == skip)
        return TReprintAnswer::SkipPrinted;
    return TReprintAnswer::Cancel;
}

// Example: pupil 7 on the spread whose value is 2 gives "7/2". BeginRun, BeforeJob and HandOver
// all build keys this way, so they must match.
QString TPrintJournalUi::Key(int pupil, TPart spread)
{
    return QStringLiteral("%1/%2").arg(pupil).arg(int(spread));
}

// A new journal is opened for the current location every time. On success it replaces FJournal; on
// failure FJournal is left as it was, and BeginRun has already cleared it.
bool TPrintJournalUi::OpenJournal()
{
    auto journal = std::make_unique<TPrintJournal>(JournalLocation(FState));
    // Another copy writing is waited for, with the wait shown.
    journal->WhileBusy = [this](int waitedMs) {
        const QString text = QStringLiteral("Журнал друку зайнятий іншою копією програми, яка зараз друкує.\n"
                                            "Чекаємо, доки вона закінчить (%1 с)…")
                                 .arg(waitedMs / 1000);
        if (Waiting)
            return Waiting(text);
        QCoreApplication::processEvents();
        return waitedMs < 30000;
    };
    bool open = journal->Open();
    // A notice is shown even when the journal opened.
    if (!journal->Notice().isEmpty())
        FAsk(QMessageBox::Warning, journal->Notice(), QMessageBox::Ok);
    // A journal server that does not answer may be back in a moment: the
    // registrar waits for it (shown on the wait panel, with Stop) or stops.
    if (!open && journal->Unreachable()
        && FAsk(QMessageBox::Warning,
                AddToMessage(journal->Error(), QStringLiteral("\n\nПоки журнал недоступний, нічого не друкується. "
                                                              "Натисніть «Повторити», щоб чекати, доки сервер "
                                                              "відповість, або «Скасувати», щоб зупинити друк.")),
                QMessageBox::Retry | QMessageBox::Cancel)
            == QMessageBox::Retry) {
        // Every 100 ms the loop checks Waiting (or the 30 s limit) and retries Open at most once
        // every 2000 ms. The first retry comes once 2000 ms have passed, since `tried` starts at
        // 0.
        QElapsedTimer waited;
        waited.start();
        qint64 tried = 0;
        for (;;) {
            const QString text = QStringLiteral("Сервер журналу друку недоступний. Чекаємо, доки він відповість "
                                                "(%1 с)…")
                                     .arg(waited.elapsed() / 1000);
            if (Waiting ? !Waiting(text) : waited.elapsed() >= 30000)
                break;
            if (!Waiting)
                QCoreApplication::processEvents();
            QThread::msleep(100);
            if (waited.elapsed() - tried < 2000)
                continue;
            tried = waited.elapsed();
            open = journal->Open();
            // A failure other than "unreachable" ends the wait and is reported below like any
            // other.
            if (open || !journal->Unreachable())
                break;
        }
    }
    // The same message covers the first failure and a failure that is still there after waiting.
    if (!open) {
        FAsk(QMessageBox::Critical, QStringLiteral("Нічого не надруковано: кожен аркуш записується до журналу друку, "
                                                   "перш ніж піде на принтер.\n\n")
                 + journal->Error(),
             QMessageBox::Ok);
        return false;
    }
    FJournal = std::move(journal);
    return true;
}

bool TPrintJournalUi::BeginRun(const QString &group, const QList<int> &pupils, const QList<TPart> &spreads,
                               bool toPrinter, bool *allPrinted)
{
    if (allPrinted)
        *allPrinted = false;
    // Clears anything left from an earlier run before the new run's flags are set.
    EndRun();
    FInRun = true;
    FToPrinter = toPrinter;
    // Output to a file still marks a run but opens no journal and asks nothing.
    if (!toPrinter)
        return true;
    if (!OpenJournal()) {
        EndRun();
        return false;
    }
    // Every sheet of the run asked about at once.
    QList<TJournalSheet> sheets;
    QList<QPair<int, TPart>> places;
    // The sheets are built with no file or printer only to ask about them. `places` lists, for
    // each spread, the pupils in range in the same order, and a reprint's Index is used below as a
    // position in it.
    for (const TPart spread : spreads) {
        const TJournalJob job = MakeJournalJob(FState, QString(), pupils, spread, false, QString());
        sheets += job.Sheets;
        for (const int pupil : pupils)
            if (pupil >= 0 && pupil < FState.Pupils.size())
                places.append({pupil, spread});
    }
    QList<TReprint> reprints;
    QString error;
    if (!PrintedBefore(*FJournal, sheets, &reprints, &error)) {
        FAsk(QMessageBox::Critical, QStringLiteral("Нічого не надруковано: не вдалося перевірити, чи не друкувалися "
                                                   "ці бланки раніше.\n\n")
                 + error,
             QMessageBox::Ok);
        EndRun();
        return false;
    }
    if (reprints.isEmpty())
        return true;
    // With one sheet the skip answer is not offered, and FSkipPrinted stays false even if a
    // replaced AskReprint returns it.
    const bool manySheets = sheets.size() > 1;
    switch (AskReprint(ReprintQuestionText(reprints, int(sheets.size()), group), manySheets)) {
    case TReprintAnswer::Cancel:
        EndRun();
        return false;
    case TReprintAnswer::SkipPrinted:
        FSkipPrinted = manySheets;
        // If every sheet was printed before, skipping leaves nothing: the user is told,
        // `allPrinted` is set and the run ends.
        if (FSkipPrinted && reprints.size() == sheets.size()) {
            FAsk(QMessageBox::Information,
                 QStringLiteral("%1Усі аркуші (%2) уже надруковано, тож нічого не надіслано на принтер.")
                     .arg(group.isEmpty() ? QString() : QStringLiteral("Група %1. ").arg(group))
                     .arg(sheets.size()),
                 QMessageBox::Ok);
            if (allPrinted)
                *allPrinted = true;
            EndRun();
            return false;
        }
        break;
    case TReprintAnswer::PrintAll:
        break;
    }
    // Kept for both answers: SkipPrinted filters pupils by these keys in BeforeJob, and PrintAll
    // passes the ids as Replaces in HandOver.
    for (const TReprint &r : std::as_const(reprints))
        FPrintedBefore.insert(Key(places[r.Index].first, places[r.Index].second), r.Before.Id);
    return true;
}

void TPrintJournalUi::EndRun()
{
    FInRun = false;
    FSingleJob = false;
    FSkipPrinted = false;
    FPrintedBefore.clear();
    FRecorder.reset();
    FJournal.reset();
}

bool TPrintJournalUi::BeforeJob(QList<int> &pupils, TPart spread, bool toPrinter)
{
    // Clears the previous job's recorder and pupils before anything can return early.
    FRecorder.reset();
    FJobPupils.clear();
    // A job outside a run starts a run of its own, and FSingleJob makes AfterJob end it.
    if (!FInRun) {
        if (!BeginRun(QString(), pupils, {spread}, toPrinter))
            return false;
        FSingleJob = true;
    }
    if (!toPrinter || !FToPrinter)
        return true;
    // Example: pupils [3, 5, 8] with key "5/spread" stored become [3, 8].
    if (FSkipPrinted) {
        QList<int> kept;
        for (const int pupil : std::as_const(pupils))
            if (!FPrintedBefore.contains(Key(pupil, spread)))
                kept.append(pupil);
        pupils = kept;
    }
    FJobPupils = pupils;
    FJobSpread = spread;
    return true;
}

const TJobHandOver *TPrintJournalUi::HandOver(const QString &sheetFile, bool withBlank, const QString &printer)
{
    // Returns null with no journal open or for a run to a file.
    if (!FJournal || !FToPrinter)
        return nullptr;
    TJournalJob job = MakeJournalJob(FState, sheetFile, FJobPupils, FJobSpread, withBlank, printer);
    // A blank printed again on purpose names the record it prints again.
    for (qsizetype i = 0; i < job.Sheets.size() && i < FJobPupils.size(); ++i)
        job.Sheets[i].Replaces = FPrintedBefore.value(Key(FJobPupils[i], FJobSpread));
    // The recorder belongs to FRecorder; the lambdas hold a plain pointer to it, so they are valid
    // only until the next BeforeJob, HandOver, AfterJob or EndRun resets it.
    FRecorder = std::make_unique<TJournalJobRecorder>(*FJournal, std::move(job));
    TJournalJobRecorder *recorder = FRecorder.get();
    FHandOver.Record = [recorder](int sheets, QString *error) { return recorder->Record(sheets, error); };
    FHandOver.Numbered = [recorder](qint64 number, QString *error) { return recorder->Numbered(number, error); };
    FHandOver.Accepted = [recorder](QString *error) { return recorder->Confirm(error); };
    // An error from withdrawing has nowhere to go and is dropped.
    FHandOver.Withdraw = [recorder] {
        QString ignored;
        recorder->Withdraw(&ignored);
    };
    return &FHandOver;
}

void TPrintJournalUi::AfterJob()
{
    FRecorder.reset();
    if (FSingleJob)
        EndRun();
    // Refreshes the journal's window only while it is open, so it shows the records just written.
    if (FJournalWindow && FJournalWindow->isVisible())
        FJournalWindow->Refresh();
}

} // namespace blanker
