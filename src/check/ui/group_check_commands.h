#pragma once
// The check of the whole group: the command, the window with the list of
// problems, the count in the status bar, and the count taken again a moment
// after the preview was redrawn for a change.

#include "window/window_services.h"

class QLabel;
class QTimer;

namespace blanker {

class TGroupCheckPanel;

class TGroupCheckCommands : public TWindowPart {
    Q_OBJECT
public:
    explicit TGroupCheckCommands(TWindowServices &services);

    // Runs the check, shows the count in the status bar and, with
    // `showPanel`, the list of problems in its window.
    TGroupCheck CheckWholeGroup(bool showPanel);
    void acCheckGroupExecute();
    // The count after an import (none without a group or a layout).
    void CountImportedGroup();
    // A row of the check chosen: the graduate selected, the spread shown,
    // the field framed on the preview.
    void ShowCheckedProblem(int pupil, TPart spread, const QRectF &area);
    // The group counted again soon (something it prints has changed).
    void ScheduleRecount();
    void ClearCount();

    TGroupCheckPanel *groupCheckPanel() const { return GroupCheckPanel; }
    QLabel *checkStatusLabel() const { return lblCheckStatus; }
    QTimer *recheckTimer() const { return FRecheckTimer; }

private:
    TGroupCheck RunCheck();
    void ShowCheckStatus(const TGroupCheck &check);

    TGroupCheckPanel *GroupCheckPanel = nullptr;
    QLabel *lblCheckStatus = nullptr;
    QTimer *FRecheckTimer = nullptr;
};

} // namespace blanker
