// The main window's side of the blank's structure: the command that shows
// the structure window and what the window asks of the main window.
#include "app/ui/main_window.h"

#include "layout/layout_files.h"
#include "layout/ui/structure_window.h"

#include <QAction>

namespace blanker {

void TMainF::createStructureWindow()
{
    StructureF = new TStructureF(FState, FShared, this);
    connect(StructureF, &TStructureF::sized, this, [this] { PlaceBesidePage(StructureF, FState.StructureWindowRect); });
    connect(StructureF, &QDialog::finished, this, [this] { FState.StructureWindowRect = StructureF->geometry(); });
    StructureF->Ask = [this](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
        return Ask(icon, text, buttons);
    };
    // Queued: each runs after the window's own handler has returned; opening
    // a layout runs while the window is still shown and closes it when a file
    // was opened.
    connect(
        StructureF, &TStructureF::wmOpenMaket, this,
        [this] {
            if (acOpenBlankExecute())
                StructureF->done(TStructureF::kLayoutOpened);
        },
        Qt::QueuedConnection);
    connect(StructureF, &TStructureF::wmOpenSharedData, this, &TMainF::acSharedDataExecute, Qt::QueuedConnection);
    connect(StructureF, &TStructureF::wmRestoreDefaultMaket, this, &TMainF::acRestoreDefaultBlankExecute,
            Qt::QueuedConnection);
    connect(action(QStringLiteral("acBlankStructure")), &QAction::triggered, this, &TMainF::acBlankStructureExecute);
}

void TMainF::acBlankStructureExecute()
{
    switch (StructureF->exec()) {
    case QDialog::Accepted:
        FState.Layout->SetModified(true);
        break;
    case TStructureF::kLayoutOpened:
        FState.Layout->SetModified(false);
        break;
    default: {
        // Every change made in the window, and any unsaved line move, is
        // dropped by reading the layout in use again.
        const QString file = FState.LastMaketFileName.isEmpty() ? FState.DefaultMaket() : FState.LastMaketFileName;
        QString error;
        if (!FState.Layout->OpenLayoutFile(file, true, &error) && !error.isEmpty())
            Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        break;
    }
    }
    RedrawPreview();
}

} // namespace blanker
