// The main window's side of the shared data: the command that shows the
// shared-data window and what the window's notices do to the preview.
#include "app/ui/main_window.h"

#include "layout/structure.h"
#include "shareddata/ui/shared_data_window.h"

#include <QAction>

namespace blanker {

void TMainF::createSharedDataWindow()
{
    SharedDataF = new TSharedDataF(FShared, *FState.Structure, this);
    connect(SharedDataF, &TSharedDataF::sized, this, [this] { PlaceBesidePage(SharedDataF, FState.SharedDataWindowRect); });
    connect(SharedDataF, &QDialog::finished, this, [this] { FState.SharedDataWindowRect = SharedDataF->geometry(); });
    SharedDataF->Ask = [this](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
        return Ask(icon, text, buttons);
    };
    SharedDataF->ChooseFile = [this](bool save, const QString &filter, const QString &suffix) {
        return chooseFile(save, filter, suffix);
    };
    // Queued: each reaction runs after the window's own handler has returned.
    connect(SharedDataF, &TSharedDataF::wmSharedDataEnter, this, &TMainF::wmSharedDataEnter, Qt::QueuedConnection);
    connect(SharedDataF, &TSharedDataF::wmSharedDataChanged, this, &TMainF::wmSharedDataChanged,
            Qt::QueuedConnection);
    connect(
        SharedDataF, &TSharedDataF::wmOpenStructure, this,
        [this] {
            if (QAction *structure = action(QStringLiteral("acBlankStructure")); structure->isEnabled())
                structure->trigger();
        },
        Qt::QueuedConnection);
    connect(action(QStringLiteral("acSharedData")), &QAction::triggered, this, &TMainF::acSharedDataExecute);
}

void TMainF::acSharedDataExecute()
{
    // A typed institution name takes effect first.
    if (SchoolNamePanel->isVisible())
        btnOKClick();
    SharedDataF->SetStructureAvailable(action(QStringLiteral("acBlankStructure"))->isEnabled());
    if (SharedDataF->exec() == QDialog::Accepted) {
        const QString error = FStore.SaveSettings();
        if (!error.isEmpty())
            FPendingMessages.prepend(error);
    } else {
        // The saved set comes back: an edit that was not confirmed is dropped.
        const QString message = FStore.LoadSettings(true);
        if (!message.isEmpty())
            FPendingMessages.prepend(message);
    }
    RedrawPreview();
    showPendingMessages();
}

void TMainF::wmSharedDataEnter()
{
    if (FState.CurrentPage != pTitul)
        ShowPage(pTitul);
}

void TMainF::wmSharedDataChanged()
{
    DrawData();
}

} // namespace blanker
