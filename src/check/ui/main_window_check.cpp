// The main window's check of the whole group: the command, its window, the
// count in the status bar.
#include "app/ui/main_window.h"

#include "check/ui/group_check_panel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPageLayout>
#include <QPrinter>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace blanker {

QMarginsF TMainF::UnprintableMargins()
{
    // A printer chosen in the program tells its own margins (the widest side
    // taken all round: the sheet goes in landscape); a file or no choice at
    // all is taken as 4 mm.
    QPrinter &p = printer();
    if (p.printerName().isEmpty() || !p.outputFileName().isEmpty())
        return QMarginsF(4, 4, 4, 4);
    QPageLayout layout = p.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF m = layout.minimumMargins();
    const double side = std::max({m.left(), m.top(), m.right(), m.bottom()});
    return QMarginsF(side, side, side, side);
}

TGroupCheck TMainF::CheckWholeGroup(bool showPanel)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TGroupCheck check = CheckGroup(FState, FShared, UnprintableMargins());
    QApplication::restoreOverrideCursor();
    ShowCheckStatus(check);
    if (!GroupCheckPanel) {
        GroupCheckPanel = new TGroupCheckPanel(this);
        connect(GroupCheckPanel, &TGroupCheckPanel::problemChosen, this, &TMainF::ShowCheckedProblem);
        connect(GroupCheckPanel, &TGroupCheckPanel::recheckRequested, this, [this] { CheckWholeGroup(true); });
        ManagePanel(GroupCheckPanel, [this] { GroupCheckPanel->hide(); });
    }
    GroupCheckPanel->ShowCheck(FState, check);
    if (showPanel) {
        GroupCheckPanel->show();
        GroupCheckPanel->raise();
        GroupCheckPanel->activateWindow();
    }
    return check;
}

void TMainF::ShowCheckStatus(const TGroupCheck &check)
{
    if (FRecheckTimer)
        FRecheckTimer->stop(); // the count is fresh
    if (!lblCheckStatus)
        return;
    lblCheckStatus->setText(QStringLiteral("Перевірка групи: %1").arg(CheckSummary(check)));
    lblCheckStatus->setToolTip(lblCheckStatus->text());
    lblCheckStatus->setStyleSheet(check.Errors > 0 ? QStringLiteral("color: #b01020;") : QString());
}

void TMainF::acCheckGroupExecute()
{
    if (FState.Pupils.isEmpty() || !LayoutReadyForOutput())
        return;
    CheckWholeGroup(true);
}

void TMainF::ShowCheckedProblem(int pupil, TPart spread, const QRectF &area)
{
    if (pupil >= 0 && pupil < lbPupils->count())
        lbPupils->setCurrentRow(pupil);
    FFramed = {FState.PupilIndex, spread, area};
    if (spread == pTitul || spread == pBack)
        ShowPage(spread);
    else
        DrawData();
    if (!area.isEmpty() && sScrollBox) {
        // Scrolled so that the field is in sight.
        const TDrawState &d = FState.Draw;
        const QPoint centre((d.PxX(area.left()) + d.PxX(area.right())) / 2,
                            (d.PxY(area.top()) + d.PxY(area.bottom())) / 2);
        sScrollBox->ensureVisible(centre.x(), centre.y(), sScrollBox->width() / 3, sScrollBox->height() / 3);
    }
}

QRectF TMainF::framedArea() const
{
    return FFramed.Pupil == FState.PupilIndex && FFramed.Spread == FState.CurrentPage ? FFramed.Area : QRectF();
}

} // namespace blanker
