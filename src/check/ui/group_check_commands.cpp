/*
 * Wires the whole-group check into the main window: the command, a status-bar label with the
 * count, and a problem panel created on first use. RunCheck joins the drawing check from
 * CheckGroup with the print journal's findings. CheckWholeGroup runs that check under a wait
 * cursor, updates the label, refills the panel and can bring the panel forward. ScheduleRecount
 * restarts a 600 ms single-shot timer, so a quick series of changes leads to one recount. The
 * timer waits while a job or a modal dialog is open, and ShowCheckStatus stops it because a fresh
 * count makes a pending one pointless.
 */
#include "check/ui/group_check_commands.h"

#include "journal/journal_check.h"
#include "journal/print_journal.h"

#include "window/wait_panel.h"
#include "check/ui/group_check_panel.h"
#include "layout/layout_files.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace blanker {

TGroupCheckCommands::TGroupCheckCommands(TWindowServices &services)
    : TWindowPart(services)
{
    auto *checkGroup = FWindow.makeAction(QStringLiteral("acCheckGroup"), QStringLiteral("Перевірити групу"),
                                          QStringLiteral("<b>Перевірити групу</b><p>Знайти помилки всіх випускників<br>"
                                                         "до друку: оцінки, переповнені графи,<br>порожні номери, дати"),
                                          {}, QStringLiteral("tools-check-spelling"));
    checkGroup->setIconText(QStringLiteral("Перевірити\nгрупу"));
    checkGroup->setEnabled(false); // by the import and the layout
    connect(checkGroup, &QAction::triggered, this, &TGroupCheckCommands::acCheckGroupExecute);

    // How many errors and warnings the check found in the imported group.
    lblCheckStatus = new QLabel;
    lblCheckStatus->setObjectName(QStringLiteral("lblCheckStatus"));
    lblCheckStatus->setToolTip(QStringLiteral("Результат перевірки групи: «Друк» → «Перевірити групу» покаже подробиці"));

    // The timer is parented to this object. Each ScheduleRecount restarts it, so only the last of
    // several quick changes triggers a check.
    FRecheckTimer = new QTimer(this);
    FRecheckTimer->setSingleShot(true);
    FRecheckTimer->setInterval(600);
    connect(FRecheckTimer, &QTimer::timeout, this, [this] {
        // Never in the middle of a job that runs the event loop (a print, a
        // PDF, an import): the check borrows the state the job draws with.
        if (FWindow.waitPanel()->isVisible() || QApplication::activeModalWidget()) {
            // Restarting instead of dropping retries the recount every 600 ms until the job ends,
            // so the change is not lost.
            FRecheckTimer->start();
            return;
        }
        // Without a group or a loaded layout there is nothing to count, and the label keeps
        // whatever it showed before.
        if (FState.Pupils.isEmpty() || !FState.Layout->Loaded())
            return;
        // An open list of problems follows too.
        if (GroupCheckPanel && GroupCheckPanel->isVisible())
            CheckWholeGroup(false);
        else
            ShowCheckStatus(RunCheck());
    });
}

TGroupCheck TGroupCheckCommands::RunCheck()
{
    // The drawing's check, and the blanks the print journal has as printed
    // for other graduates.
    TGroupCheck check = CheckGroup(FState, FShared, FWindow.UnprintableMargins());
    // The journal's problems go into the same TGroupCheck, so the counts on the label and in the
    // panel include them.
    CheckAgainstJournal(check, FState, JournalLocation(FState));
    return check;
}

TGroupCheck TGroupCheckCommands::CheckWholeGroup(bool showPanel)
{
    // The wait cursor covers only the check itself and is restored before any widget is updated.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TGroupCheck check = RunCheck();
    QApplication::restoreOverrideCursor();
    ShowCheckStatus(check);
    // The panel is built and connected only once, with the main window as parent. Its recheck
    // request re-enters here with showPanel true, so a recheck keeps the panel in front.
    if (!GroupCheckPanel) {
        GroupCheckPanel = new TGroupCheckPanel(window());
        connect(GroupCheckPanel, &TGroupCheckPanel::problemChosen, this, &TGroupCheckCommands::ShowCheckedProblem);
        connect(GroupCheckPanel, &TGroupCheckPanel::recheckRequested, this, [this] { CheckWholeGroup(true); });
        FWindow.ManagePanel(GroupCheckPanel, [this] { GroupCheckPanel->hide(); });
    }
    // The panel is refilled even when it stays hidden, so a later show displays the same check as
    // the label.
    GroupCheckPanel->ShowCheck(FState, check);
    if (showPanel) {
        GroupCheckPanel->show();
        GroupCheckPanel->raise();
        GroupCheckPanel->activateWindow();
    }
    return check;
}

void TGroupCheckCommands::CountImportedGroup()
{
    // Clearing the label when there is no group or layout keeps the previous import's count from
    // lingering.
    if (!FState.Pupils.isEmpty() && FState.Layout->Loaded())
        CheckWholeGroup(false);
    else
        lblCheckStatus->clear();
}

void TGroupCheckCommands::ScheduleRecount()
{
    // With no graduates the timer is not started at all, so no recount can fire for an empty
    // group.
    if (!FState.Pupils.isEmpty())
        FRecheckTimer->start();
}

void TGroupCheckCommands::ClearCount()
{
    lblCheckStatus->clear();
}

void TGroupCheckCommands::ShowCheckStatus(const TGroupCheck &check)
{
    FRecheckTimer->stop(); // the count is fresh
    lblCheckStatus->setText(QStringLiteral("Перевірка: %1").arg(CheckSummary(check)));
    lblCheckStatus->setToolTip(lblCheckStatus->text());
    // Red text only when there are errors; a count with warnings alone keeps the default colour.
    lblCheckStatus->setStyleSheet(check.Errors > 0 ? QStringLiteral("color: #b01020;") : QString());
}

void TGroupCheckCommands::acCheckGroupExecute()
{
    // The command needs the layout ready for output, while the timed recount only needs it loaded.
    if (FState.Pupils.isEmpty() || !FWindow.LayoutReadyForOutput())
        return;
    CheckWholeGroup(true);
}

void TGroupCheckCommands::ShowCheckedProblem(int pupil, TPart spread, const QRectF &area)
{
    // The graduate is selected before the field is framed, so the framing applies to that
    // graduate's preview.
    FWindow.SelectPupil(pupil);
    FWindow.FrameField(spread, area);
}

} // namespace blanker
