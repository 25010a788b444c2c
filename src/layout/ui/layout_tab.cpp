/*
 * Builds the layout tab's commands and ribbon page, and carries out opening, saving, saving under
 * a new name and restoring the default layout through the layout document held in FState. The
 * constructor creates and wires the actions, creates the structure window, and subscribes to the
 * document's StateChanged, so the save and restore buttons, the parts slider and both
 * unsaved-changes notices follow the document from then on. createPage then builds the page's
 * widgets; lblModified and sl3parts stay null until it runs, and the updates check for that.
 * acBlankStructureExecute shows the structure window modally and, from its result, either marks
 * the layout changed or reads it again.
 */
#include "layout/ui/layout_tab.h"

#include "layout/layout_files.h"
#include "layout/ui/structure_window.h"
#include "scan/scan_memory.h"
#include "scan/ui/scan_commands.h"
#include "window/ribbon.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

namespace blanker {

// Each makeAction registers an action under an object name, and all later code reaches it only
// through action(name) with the same string. Renaming an action therefore means changing every
// lookup, including the ones in createPage and in other window parts.
TLayoutTab::TLayoutTab(TWindowServices &services)
    : TWindowPart(services)
{
    // Captions on two lines: the tab fits a 1024 pixel window.
    FWindow.makeAction(QStringLiteral("acOpenBlank"), QStringLiteral("Відкрити макет..."), {}, {}, QStringLiteral("document-open"))
        ->setIconText(QStringLiteral("Відкрити\nмакет"));
    FWindow.makeAction(QStringLiteral("acSaveBlankAs"), QStringLiteral("Зберегти макет як..."), {}, {},
                       QStringLiteral("document-save-as"))
        ->setIconText(QStringLiteral("Зберегти\nмакет як"));
    FWindow.makeAction(QStringLiteral("acSaveBlankSettings"), QStringLiteral("Зберегти зміни макета"),
                       QStringLiteral("<b>Зберегти зміни макета</b> (Ctrl+S)"), QKeySequence(QStringLiteral("Ctrl+S")),
                       QStringLiteral("document-save"))
        ->setIconText(QStringLiteral("Зберегти\nзміни макета"));
    FWindow.makeAction(QStringLiteral("acRestoreDefaultBlank"), QStringLiteral("Відновити типовий макет"),
                       QStringLiteral("<b>Типовий макет</b><p>Повернути макет, що постачається з програмою"), {},
                       QStringLiteral("edit-clear"))
        ->setIconText(QStringLiteral("Типовий\nмакет"));
    FWindow.makeAction(QStringLiteral("acBlankStructure"), QStringLiteral("Структура бланка..."),
                       QStringLiteral("<b>Загальна структура бланка</b><p>Розташування та порядок граф<br>у різних частинах бланка"),
                       {}, QStringLiteral("view-list-details"))
        ->setIconText(QStringLiteral("Структура\nбланка"));
    // acBlankStructure is not wired here; createStructureWindow connects it once the structure
    // window exists.
    connect(action(QStringLiteral("acOpenBlank")), &QAction::triggered, this, &TLayoutTab::acOpenBlankExecute);
    // The lambda ignores both triggered's checked argument and the bool that SaveLayoutAs returns.
    connect(action(QStringLiteral("acSaveBlankAs")), &QAction::triggered, this, [this] { SaveLayoutAs(); });
    connect(action(QStringLiteral("acSaveBlankSettings")), &QAction::triggered, this,
            &TLayoutTab::acSaveBlankSettingsExecute);
    connect(action(QStringLiteral("acRestoreDefaultBlank")), &QAction::triggered, this,
            &TLayoutTab::acRestoreDefaultBlankExecute);
    // Enabled by changes of the layout.
    action(QStringLiteral("acSaveBlankSettings"))->setEnabled(false);
    action(QStringLiteral("acRestoreDefaultBlank"))->setEnabled(false);
    // From here on, every StateChanged of the document recomputes the enabled actions, the slider
    // and the notices in layoutStateChanged.
    connect(FState.Layout.get(), &TLayoutDocument::StateChanged, this, &TLayoutTab::layoutStateChanged);

    // The status label is made without a parent and is handed out through statusLabel(). It must
    // exist before the first StateChanged, because IdleUpdate writes to it without a null check.
    FStatus = new QLabel;
    FStatus->setObjectName(QStringLiteral("statusPanel1"));
    FStatus->setAlignment(Qt::AlignCenter);
    // This comes last, so the window exists before any command or createPage can show it.
    createStructureWindow();
}

// Groups are added in page order: the layout file commands, the parts slider, then settings.
// acFonts, acUndo and acRedo are only looked up here, so other window parts (TLineEditing makes
// acUndo and acRedo) must have created them before this is called.
TRibbonPage *TLayoutTab::createPage(QMenu *fontsMenu)
{
    auto *maket = new TRibbonPage(QStringLiteral("tshMaket"));
    maket->addGroup(QStringLiteral("Файл макета"));
    maket->addButton(action(QStringLiteral("acOpenBlank")));
    maket->addButton(action(QStringLiteral("acSaveBlankSettings")));
    maket->addButton(action(QStringLiteral("acSaveBlankAs")));
    maket->addButton(action(QStringLiteral("acRestoreDefaultBlank")));
    maket->addGroup(QStringLiteral("Титул"));
    maket->addWidget(createPartsSlider());
    maket->addGroup(QStringLiteral("Налаштування"));
    maket->addButton(action(QStringLiteral("acBlankStructure")));
    {
        // With InstantPopup, a press on the button opens fontsMenu at once instead of triggering
        // acFonts.
        auto *button = maket->addButton(action(QStringLiteral("acFonts")));
        button->setObjectName(QStringLiteral("btnFonts"));
        button->setMenu(fontsMenu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    // FScanCommands is first created here, so SaveLayoutAs and scanCommands() only have it after
    // createPage has run.
    FScanCommands = MakeScanCommands(FWindow);
    maket->addButtonColumn({action(QStringLiteral("acUndo")), action(QStringLiteral("acRedo")), FScanCommands->MenuAction()});
    FScanCommands->AttachTo(*maket);
    lblModified = new QLabel(QStringLiteral("Зміни не збережено!"));
    lblModified->setToolTip(QStringLiteral("Зберегти зміни макета"));
    lblModified->setCursor(Qt::PointingHandCursor);
    // The tab watches the label's events, so eventFilter can turn a click on the notice into a
    // save.
    lblModified->installEventFilter(this);
    lblModified->setObjectName(QStringLiteral("lblModified"));
    {
        // Its place is kept while hidden, so the tab's buttons do not jump.
        QSizePolicy policy = lblModified->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        lblModified->setSizePolicy(policy);
    }
    // The notice starts hidden; IdleUpdate shows it while the document reports Modified().
    lblModified->hide();
    maket->addWidget(lblModified);
    maket->finish();
    return maket;
}

bool TLayoutTab::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the unsaved-changes notice saves the layout.
    if (watched == lblModified && event->type() == QEvent::MouseButtonRelease) {
        acSaveBlankSettingsExecute();
        // Returning true consumes the release, so the label does not handle it further.
        return true;
    }
    // Every other object and event goes on to the base class filter.
    return TWindowPart::eventFilter(watched, event);
}

// The result is false both when the dialog is cancelled (empty name) and when OpenBlank returns
// anything other than kOpened. Only the second case shows the message that OpenBlank filled in.
// The structure window closes itself only on a true result.
bool TLayoutTab::acOpenBlankExecute()
{
    const QString file = FWindow.ChooseFile(false, QStringLiteral("Усі файли макета (*.mkt *.blm5 *.str);;"
                                                                  "Файли макета версії 6 (*.mkt);;Файли структури (*.str);;"
                                                                  "Файли макета бланка версії 5 (*.blm5);;Усі файли (*)"));
    if (file.isEmpty())
        return false;
    QString message;
    // Any result other than kOpened counts as a failure, whatever OpenBlank's other codes mean.
    if (FState.Layout->OpenBlank(file, &message) != TLayoutDocument::kOpened) {
        Ask(QMessageBox::Critical, message, QMessageBox::Ok);
        return false;
    }
    return true;
}

// An empty name from the dialog means it was cancelled; nothing is saved and no message is shown.
bool TLayoutTab::SaveLayoutAs()
{
    const QString file = FWindow.ChooseFile(true, QStringLiteral("Файли макета (*.mkt);;Усі файли (*)"), QStringLiteral("mkt"));
    if (file.isEmpty())
        return false;
    QString error;
    // The key is read before the save, so LayoutSavedAs receives the key that the layout had under
    // its old file name.
    const QString scanKey = ScanLayoutKey(FState);
    // If the save fails, LayoutSavedAs is never called, so the scans keep their old key.
    if (!FState.Layout->SaveLayoutAs(file, &error)) {
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        return false;
    }
    // The layout's scans go with it under its new name.
    FScanCommands->LayoutSavedAs(scanKey);
    return true;
}

// The layout is saved in place. One that has no file yet (kNeedsName) goes through SaveLayoutAs,
// and cancelling that dialog leaves the layout unsaved with no message.
void TLayoutTab::acSaveBlankSettingsExecute()
{
    QString error;
    switch (FState.Layout->SaveBlankSettings(&error)) {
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

// Nothing is replaced until the user answers Yes. Any other answer, including closing the box,
// returns with the layout untouched.
void TLayoutTab::acRestoreDefaultBlankExecute()
{
    if (Ask(QMessageBox::Question, QStringLiteral("Відновити типовий макет?\rЛінії й структуру бланка буде замінено тими, що постачаються з програмою."),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString error;
    // On failure the document's error is shown and the confirmation box is skipped.
    if (!FState.Layout->RestoreDefaultBlank(&error)) {
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        return;
    }
    Ask(QMessageBox::Information, QStringLiteral("Відновлено типовий макет."), QMessageBox::Ok);
}

// The slider is a two-position switch: 0 is the two-part title and 1 the three-part title,
// matching the labels at either end. It starts at 1 until ShowLayoutOptions sets it from the
// document.
QWidget *TLayoutTab::createPartsSlider()
{
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(4, 8, 4, 8);
    h->addWidget(new QLabel(QStringLiteral("з 2\nчастин")));
    sl3parts = new QSlider(Qt::Horizontal);
    sl3parts->setObjectName(QStringLiteral("sl3parts"));
    sl3parts->setAccessibleName(QStringLiteral("Кількість частин титулу"));
    sl3parts->setRange(0, 1);
    sl3parts->setPageStep(1);
    sl3parts->setFixedWidth(44);
    sl3parts->setValue(1);
    sl3parts->setToolTip(QStringLiteral("<b>Кількість частин титулу</b><p>Перемикання відкриває типовий макет<br>"
                                        "для вибраної кількості частин"));
    h->addWidget(sl3parts);
    h->addWidget(new QLabel(QStringLiteral("з 3\nчастин")));
    // A move by the user calls PartsSliderChanged with true for position 1. An error box appears
    // only when the call fails and leaves a message, so a failure without text stays silent.
    // ShowLayoutOptions then sets the slider from the document's mode, which may differ from the
    // position the user chose.
    connect(sl3parts, &QSlider::valueChanged, this, [this](int value) {
        QString error;
        if (!FState.Layout->PartsSliderChanged(value == 1, &error) && !error.isEmpty())
            Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        ShowLayoutOptions();
    });
    return box;
}

void TLayoutTab::ShowLayoutOptions()
{
    // The slider shows the parts mode in use, also after a layout of the
    // other mode was opened.
    if (sl3parts) {
        // The blocker stops setValue from emitting valueChanged. Without it, the handler in
        // createPartsSlider would run and call PartsSliderChanged as if the user had moved the
        // slider.
        const QSignalBlocker block(sl3parts);
        sl3parts->setValue(FState.Layout->PartsSlider() ? 1 : 0);
    }
}

// This runs on every StateChanged of the layout document.
void TLayoutTab::layoutStateChanged()
{
    // Saving is possible only while the document reports unsaved changes.
    action(QStringLiteral("acSaveBlankSettings"))->setEnabled(FState.Layout->Modified());
    // Without a layout the default is the way back, also while it is the one
    // that failed.
    action(QStringLiteral("acRestoreDefaultBlank"))
        ->setEnabled(FState.Layout->RestoreDefaultEnabled() || !FState.Layout->Loaded());
    ShowLayoutOptions();
    // The notices are refreshed in the same pass, so they change together with the actions.
    IdleUpdate();
}

// lblModified is checked because it exists only after createPage; FStatus exists from the
// constructor on. With no changes, the status text and its tip are set to empty strings.
void TLayoutTab::IdleUpdate()
{
    const bool modified = FState.Layout->Modified();
    if (lblModified)
        lblModified->setVisible(modified);
    FStatus->setText(modified ? QStringLiteral("Макет не збережено") : QString());
    FStatus->setToolTip(modified ? QStringLiteral("Зміни макета не збережено; «Зберегти зміни макета» (Ctrl+S) записує їх")
                                 : QString());
}

// The structure window is created once, and every acBlankStructureExecute reuses it.
void TLayoutTab::createStructureWindow()
{
    StructureF = new TStructureF(FState, FShared, window());
    // sized is emitted each time the window is shown and places it beside the page at the stored
    // rectangle. finished writes the geometry back into FState, so the next showing starts where
    // the user left it.
    connect(StructureF, &TStructureF::sized, this, [this] { FWindow.PlaceBesidePage(StructureF, FState.StructureWindowRect); });
    connect(StructureF, &QDialog::finished, this, [this] { FState.StructureWindowRect = StructureF->geometry(); });
    // The window's questions go through this part's Ask, so they appear as the same kind of
    // message boxes as the tab's own.
    StructureF->Ask = [this](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
        return Ask(icon, text, buttons);
    };
    // Queued: each runs after the window's own handler has returned; opening
    // a layout runs while the window is still shown and closes it when a file
    // was opened.
    connect(
        StructureF, &TStructureF::wmOpenMaket, this,
        [this] {
            // done with kLayoutOpened makes exec return that code, and acBlankStructureExecute
            // then treats the layout as freshly read and unchanged.
            if (acOpenBlankExecute())
                StructureF->done(TStructureF::kLayoutOpened);
        },
        Qt::QueuedConnection);
    // acSharedData is looked up by name when the signal arrives; by then the structure window has
    // already accepted its edits.
    connect(
        StructureF, &TStructureF::wmOpenSharedData, this, [this] { action(QStringLiteral("acSharedData"))->trigger(); },
        Qt::QueuedConnection);
    // The restore and its questions run only after the structure window's click handler has
    // returned.
    connect(StructureF, &TStructureF::wmRestoreDefaultMaket, this, &TLayoutTab::acRestoreDefaultBlankExecute,
            Qt::QueuedConnection);
    connect(action(QStringLiteral("acBlankStructure")), &QAction::triggered, this, &TLayoutTab::acBlankStructureExecute);
}

// Maps the window's result onto the document. Accepted, which OK and the shared-data and restore
// buttons all produce, marks the layout changed. kLayoutOpened clears the mark because a file was
// just read. Cancel, closing the window or any other code reads the layout again.
void TLayoutTab::acBlankStructureExecute()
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
        // An error box appears only when OpenLayoutFile fails and leaves a message.
        if (!FState.Layout->OpenLayoutFile(file, true, &error) && !error.isEmpty())
            Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        break;
    }
    }
    // The preview is redrawn after every branch, because each one can change what the layout
    // draws.
    FWindow.RedrawPreview();
}

} // namespace blanker
