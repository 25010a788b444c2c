/*
 * Creates the group-data commands: the shared-data action with its modal window, and the
 * institution-name action with a floating panel that edits the name. It ties the settings store to
 * the shared data through two hooks that load and save FGroupFile, which is empty while the
 * default set is in use and becomes a group's own .shd file through UseGroupOf or
 * AdoptSavedGroupFile. Start must run after the settings are loaded, so that the panel shows the
 * saved name before its live preview is connected. In the panel and in the window alike, a
 * confirmed edit saves the settings and anything else reloads them, dropping the edit.
 */
#include "shareddata/ui/shared_data_commands.h"

#include "help/tips.h"
#include "help/ui/help_window.h"
#include "layout/structure.h"
#include "settings/settings_store.h"
#include "shareddata/ui/shared_data_window.h"
#include "window/ribbon.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace blanker {

TSharedDataCommands::TSharedDataCommands(TWindowServices &services)
    : TWindowPart(services)
{
    auto *shared = FWindow.makeAction(QStringLiteral("acSharedData"), QStringLiteral("Спільні дані..."),
                                      QStringLiteral("<b>Спільні дані</b><p>Дані, однакові для всіх випускників групи"));
    shared->setIcon(QIcon::fromTheme(QStringLiteral("x-office-address-book"),
                                     QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    auto *school = FWindow.makeAction(QStringLiteral("acSchoolName"), QStringLiteral("Назва закладу..."),
                                      QStringLiteral("<b>Назва закладу освіти</b><p>Друкується на титулі "
                                                     "додатка"));
    school->setCheckable(true);
    // The action is checkable: checking it shows the panel and unchecking hides it, and
    // acSchoolNameExecute reads the checked state to tell which.
    connect(school, &QAction::triggered, this, &TSharedDataCommands::acSchoolNameExecute);
    createSchoolNamePanel();
    createSharedDataWindow();
    // The settings load and save the shared data in use: the group's own
    // file, or the default one.
    FStore.OpenSharedData = [this] {
        // The result is not needed: on failure the data stays as it was and the message says why.
        // Messages are queued for the window to show later, since these hooks run in the middle of
        // the store's load and save.
        QString message;
        FShared.OpenSharedData(FGroupFile, &message);
        if (!message.isEmpty())
            FWindow.QueueMessage(message, false);
    };
    FStore.SaveSharedData = [this] {
        QString error;
        // An empty FGroupFile saves into the default file.
        if (!FShared.SaveSharedData(FGroupFile, &error))
            FWindow.QueueMessage(error, false);
    };
}

void TSharedDataCommands::UseGroupOf(const QString &sheetFile)
{
    FSheetFile = sheetFile;
    const QString own = TSharedData::GroupFileFor(sheetFile);
    // With the default set in use and no file for the new sheet there is nothing to load. With a
    // group file in use and none for the new sheet, `own` is empty and the default set is loaded
    // back.
    if (own.isEmpty() && FGroupFile.isEmpty())
        return; // the default set stays as it is
    QString message;
    if (!FShared.OpenSharedData(own, &message)) {
        // The group's file cannot be read: the data stays as it was, and says so.
        Ask(QMessageBox::Warning, message, QMessageBox::Ok);
        return;
    }
    if (!message.isEmpty())
        Ask(QMessageBox::Warning, message, QMessageBox::Ok);
    // FGroupFile changes only after a successful load, so the hooks keep saving to the file whose
    // data is actually held.
    FGroupFile = own;
    FWindow.ShowGroupSharedData(FGroupFile);
}

void TSharedDataCommands::AdoptSavedGroupFile()
{
    const QString own = TSharedData::GroupFileFor(FSheetFile);
    // Acts only while the default set is in use and a file for the sheet now exists, as after
    // saving under the proposed name; nothing is reloaded here.
    if (!FGroupFile.isEmpty() || own.isEmpty())
        return;
    FGroupFile = own;
    FWindow.ShowGroupSharedData(FGroupFile);
}

void TSharedDataCommands::addGroup(TRibbonPage *page)
{
    page->addGroup(QStringLiteral("Спільне для групи"));
    page->addButton(action(QStringLiteral("acSharedData")));
    page->addButton(action(QStringLiteral("acSchoolName")));
}

void TSharedDataCommands::createSchoolNamePanel()
{
    auto *panel = new QFrame(window());
    panel->setObjectName(QStringLiteral("SchoolNamePanel"));
    panel->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(panel);
    v->addWidget(new QLabel(QStringLiteral("Назва закладу освіти:"), panel));
    mmSchool = new QPlainTextEdit(panel);
    mmSchool->setObjectName(QStringLiteral("mmSchool"));
    mmSchool->setToolTip(QStringLiteral("<b>Назва закладу освіти</b><p>Розриви рядків друкуються так, як введено"));
    mmSchool->setMinimumSize(420, 110);
    mmSchool->setAccessibleName(QStringLiteral("Назва закладу освіти"));
    v->addWidget(mmSchool);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NewHelpButton(panel));
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Скасувати"), panel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TSharedDataCommands::btnOKClick);
    // Cancel goes the same way as unchecking the action, so both drop the edit in one place.
    connect(cancel, &QPushButton::clicked, this, [this] {
        action(QStringLiteral("acSchoolName"))->setChecked(false);
        acSchoolNameExecute();
    });
    panel->adjustSize();
    panel->hide();
    SchoolNamePanel = panel;
    // The window is given a closer that clicks Cancel, so closing the panel that way also drops
    // the edit.
    FWindow.ManagePanel(panel, [cancel] { cancel->click(); });
}

void TSharedDataCommands::Start()
{
    // Loading the name must not run the live update: it is attached only now.
    mmSchool->setPlainText(FState.SchoolName);
    // UniqueConnection keeps a second Start from connecting the handler twice.
    connect(mmSchool, &QPlainTextEdit::textChanged, this, &TSharedDataCommands::mmSchoolChange, Qt::UniqueConnection);
    SchoolNamePanel->move(FWindow.PanelPlace(nullptr));
}

void TSharedDataCommands::acSchoolNameExecute()
{
    // The checked state has already changed when this runs (Cancel sets it before calling), so it
    // tells whether to show or hide.
    const bool shown = action(QStringLiteral("acSchoolName"))->isChecked();
    SchoolNamePanel->setVisible(shown);
    if (shown) {
        SchoolNamePanel->move(FWindow.PanelPlace(nullptr));
        SchoolNamePanel->raise();
        mmSchool->setFocus();
        // The name is printed on the title spread: shown at once.
        if (FState.CurrentPage != pTitul)
            FWindow.ShowPage(pTitul);
        return;
    }
    // Hidden without OK: the saved name comes back, an unconfirmed edit is dropped.
    FStore.LoadSettings(true);
    {
        // Blocked so that restoring the text does not run mmSchoolChange, which would show the
        // title page again.
        const QSignalBlocker block(mmSchool);
        mmSchool->setPlainText(FState.SchoolName);
    }
    // The preview showed the discarded name while it was typed.
    FWindow.DrawData();
}

void TSharedDataCommands::btnOKClick()
{
    // Only here does the typed name become the confirmed one in FState, before the settings are
    // saved with it.
    FState.SchoolName = mmSchool->toPlainText();
    ProcessMessages();
    const QString error = FStore.SaveSettings();
    if (!error.isEmpty())
        FWindow.QueueMessage(error);
    FWindow.ShowQueuedMessages();
    // The tips for starting when the group has no pupils yet, else those for after an import.
    FWindow.ShowTips(FWindow.GroupPupils().isEmpty() ? StartTips() : ImportTips());
    SchoolNamePanel->hide();
    // Keeps the action in step with the hidden panel; setChecked does not emit triggered, so
    // acSchoolNameExecute and its reload do not run.
    action(QStringLiteral("acSchoolName"))->setChecked(false);
}

void TSharedDataCommands::mmSchoolChange()
{
    // The institution name on the title spread follows every keystroke.
    const QString confirmed = std::exchange(FState.SchoolName, mmSchool->toPlainText());
    FWindow.ShowPage(pTitul);
    FState.SchoolName = confirmed;
}

bool TSharedDataCommands::ConfirmSchoolName(bool toPdf)
{
    // Checks the panel's text, which differs from the confirmed name only while an edit is
    // pending.
    if (!mmSchool->toPlainText().isEmpty())
        return true;
    return Ask(QMessageBox::Warning,
               toPdf ? QStringLiteral("Немає назви закладу освіти.\r\rУсе одно зберегти у PDF?")
                     : QStringLiteral("Немає назви закладу освіти.\r\rУсе одно друкувати?"),
               QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void TSharedDataCommands::createSharedDataWindow()
{
    SharedDataF = new TSharedDataF(FShared, *FState.Structure, window());
    // When the window reports its size it is placed beside the page, starting from the rectangle
    // remembered at its last close.
    connect(SharedDataF, &TSharedDataF::sized, this, [this] { FWindow.PlaceBesidePage(SharedDataF, FState.SharedDataWindowRect); });
    connect(SharedDataF, &QDialog::finished, this, [this] { FState.SharedDataWindowRect = SharedDataF->geometry(); });
    SharedDataF->Ask = [this](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
        return Ask(icon, text, buttons);
    };
    // Saved as: beside the group's sheet, under its name, is proposed.
    SharedDataF->ChooseFile = [this](bool save, const QString &filter, const QString &suffix) {
        // When saving with a known sheet, the proposed name is the one GroupFileFor looks for, so
        // a save there lets AdoptSavedGroupFile switch to it.
        QString proposed;
        if (save && !FSheetFile.isEmpty()) {
            const QFileInfo sheet(FSheetFile);
            proposed = sheet.dir().filePath(sheet.completeBaseName() + QStringLiteral(".shd"));
        }
        return FWindow.ChooseFile(save, filter, suffix, proposed);
    };
    // Queued: each reaction runs after the window's own handler has returned.
    connect(
        SharedDataF, &TSharedDataF::wmSharedDataEnter, this,
        [this] {
            if (FState.CurrentPage != pTitul)
                FWindow.ShowPage(pTitul);
        },
        Qt::QueuedConnection);
    connect(SharedDataF, &TSharedDataF::wmSharedDataChanged, this, [this] { FWindow.DrawData(); }, Qt::QueuedConnection);
    connect(
        SharedDataF, &TSharedDataF::wmOpenStructure, this,
        [this] {
            // The structure command runs only while enabled, the same state SetStructureAvailable
            // passed to the window.
            if (QAction *structure = action(QStringLiteral("acBlankStructure")); structure->isEnabled())
                structure->trigger();
        },
        Qt::QueuedConnection);
    connect(action(QStringLiteral("acSharedData")), &QAction::triggered, this, &TSharedDataCommands::acSharedDataExecute);
}

void TSharedDataCommands::acSharedDataExecute()
{
    // A typed institution name takes effect first.
    if (SchoolNamePanel->isVisible())
        btnOKClick();
    SharedDataF->SetStructureAvailable(action(QStringLiteral("acBlankStructure"))->isEnabled());
    const int result = SharedDataF->exec();
    // Saved beside the group's sheet: from now on the group's own.
    AdoptSavedGroupFile();
    // The adoption above comes first, so the save or reload below goes through hooks that already
    // point at the group's file.
    if (result == QDialog::Accepted) {
        const QString error = FStore.SaveSettings();
        if (!error.isEmpty())
            FWindow.QueueMessage(error);
    } else {
        // The saved set comes back: an edit that was not confirmed is dropped.
        const QString message = FStore.LoadSettings(true);
        if (!message.isEmpty())
            FWindow.QueueMessage(message);
    }
    // Redrawn in both cases: a reload may have replaced values the preview showed during editing.
    FWindow.RedrawPreview();
    FWindow.ShowQueuedMessages();
}

} // namespace blanker
