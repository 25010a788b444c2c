// The main window's layout commands: open, save, save as, restore the
// default, the parts slider and the title that names the layout in use.
#include "app/ui/main_window.h"

#include "layout/layout_files.h"
#include "layout/scan_memory.h"
#include "layout/ui/scan_commands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>

namespace blanker {

// The result is true only when a file was chosen and OpenBlank returned kOpened. A cancelled
// dialog gives false with no message; any other open result shows OpenBlank's message.
bool TMainF::acOpenBlankExecute()
{
    const QString file = chooseFile(false, QStringLiteral("Всі файли макету (*.mkt *.blm5 *.str);;"
                                                          "Файли макету версії 6 (*.mkt);;Файли структури (*.str);;"
                                                          "Файли макету бланку версії 5 (*.blm5);;Всі файли (*)"));
    if (file.isEmpty())
        return false;
    QString message;
    if (FState.Layout->OpenBlank(file, &message) != TLayoutDocument::kOpened) {
        Ask(QMessageBox::Critical, message, QMessageBox::Ok);
        return false;
    }
    return true;
}

// An empty name means the dialog was cancelled; nothing is saved.
bool TMainF::SaveLayoutAs()
{
    const QString file = chooseFile(true, QStringLiteral("Файли макету (*.mkt);;Всі файли (*)"), QStringLiteral("mkt"));
    if (file.isEmpty())
        return false;
    QString error;
    // The key is read before the save, so LayoutSavedAs gets the key the layout had under its old
    // file. It runs only after a successful save.
    const QString scanKey = ScanLayoutKey(FState);
    if (!FState.Layout->SaveLayoutAs(file, &error)) {
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        return false;
    }
    FScanCommands->LayoutSavedAs(scanKey);
    return true;
}

void TMainF::acSaveBlankSettingsExecute()
{
    QString error;
    switch (FState.Layout->SaveBlankSettings(&error)) {
    // kNeedsName means the layout has no file of its own yet, so the user is asked for one through
    // SaveLayoutAs.
    case TLayoutDocument::kNeedsName:
        SaveLayoutAs();
        break;
    case TLayoutDocument::kSaveFailed:
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        break;
    case TLayoutDocument::kSaved:
        break;
    }
}

void TMainF::acRestoreDefaultBlankExecute()
{
    // Any answer other than Yes leaves the layout untouched.
    if (Ask(QMessageBox::Question, QStringLiteral("Ви дійсно бажаєте відновити\rналаштування макету за замовчуванням?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString error;
    // On failure only the error is shown, and the confirmation box is skipped.
    if (!FState.Layout->RestoreDefaultBlank(&error)) {
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        return;
    }
    Ask(QMessageBox::Information, QStringLiteral("Відновлені налаштування макету за замовчуванням"), QMessageBox::Ok);
}

QWidget *TMainF::createPartsSlider()
{
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(4, 8, 4, 8);
    // The labels at either end mark the positions: 0 is two parts and 1 is three parts.
    h->addWidget(new QLabel(QStringLiteral("з 2-х\nчастин")));
    sl3parts = new QSlider(Qt::Horizontal);
    sl3parts->setObjectName(QStringLiteral("sl3parts"));
    sl3parts->setAccessibleName(QStringLiteral("Кількість частин титульної сторінки"));
    sl3parts->setRange(0, 1);
    sl3parts->setPageStep(1);
    sl3parts->setFixedWidth(44);
    sl3parts->setValue(1);
    sl3parts->setToolTip(QStringLiteral("<b>Кількість частин титульної сторінки</b><p>Перемикання відкриває макет "
                                        "за замовчуванням<br>для обраної кількості частин"));
    h->addWidget(sl3parts);
    h->addWidget(new QLabel(QStringLiteral("з 3-х\nчастин")));
    connect(sl3parts, &QSlider::valueChanged, this, [this](int value) {
        QString error;
        // The error box appears only when the call fails and leaves text. syncControlsFromState
        // then brings the controls back to the document's state, whatever position the user chose.
        if (!FState.Layout->PartsSliderChanged(value == 1, &error) && !error.isEmpty())
            Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        syncControlsFromState();
    });
    return box;
}

// This runs when the layout document's state changes. The window title follows the layout in use,
// and saving is enabled only while the document reports changes.
void TMainF::layoutStateChanged()
{
    setWindowTitle(FState.Layout->WindowTitle());
    action(QStringLiteral("acSaveBlankSettings"))->setEnabled(FState.Layout->Modified());
    // Without a layout the default is the way back, also while it is the one
    // that failed.
    action(QStringLiteral("acRestoreDefaultBlank"))
        ->setEnabled(FState.Layout->RestoreDefaultEnabled() || !FState.Layout->Loaded());
    // The slider shows the parts mode in use, also after a layout of the
    // other mode was opened.
    if (sl3parts) {
        // The blocker stops setting the slider from the document from running the valueChanged
        // handler and calling PartsSliderChanged again.
        const QSignalBlocker block(sl3parts);
        sl3parts->setValue(FState.Layout->PartsSlider() ? 1 : 0);
    }
    UpdateOutputActions();
    ActionList32Update();
}

} // namespace blanker
