/*
 * Carries out the requests the window's parts make through the shell: it builds and registers
 * actions, places floating panels and message boxes, asks questions through hooks that tests can
 * replace, holds warnings to show later, and passes drawing, checking, printing and school-name
 * requests on to the preview, check, print and shared-data parts. This constructor does not create
 * the part pointers (FPreview, FCheck, FPrint, FImport, FSharedCommands) or the widgets (lbPupils,
 * sPageControl1, lblHelp1, WaitPanel), so methods that use them must not run before they exist.
 * The pupil list's check marks and selection decide which rows group-wide and selection commands
 * act on.
 */
#include "app/ui/shell_services.h"

#include "check/group_check.h"
#include "check/ui/group_check_commands.h"
#include "help/tips.h"
#include "import/ui/import_commands.h"
#include "layout/layout_files.h"
#include "preview/ui/preview.h"
#include "print/ui/print_tab.h"
#include "shareddata/ui/shared_data_commands.h"
#include "window/floating_panels.h"
#include "window/message_box.h"
#include "window/wait_panel.h"
#include "window/elided_label.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace blanker {

TShellServices::TShellServices(TAppState &state, QWidget *parent)
    : QMainWindow(parent)
    , FState(state)
    , FStore(state)
    , FShared(state)
{
}

TShellServices::~TShellServices() = default;

// Keeps the action in FActions under its object name, so later code can fetch it by that name, and
// adds it to the window so its shortcut works. An empty hint, shortcut or icon leaves that
// property unset.
QAction *TShellServices::makeAction(const QString &name, const QString &caption, const QString &hint,
                            const QKeySequence &shortcut, const QString &icon)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (!icon.isEmpty())
        a->setIcon(QIcon::fromTheme(icon));
    FActions.insert(name, a);
    addAction(a);
    return a;
}

void TShellServices::PlaceBesidePage(QWidget *w, const QRect &remembered)
{
    // A remembered rectangle is reused only when its centre lies in some screen's available area,
    // so a panel saved on a screen that is gone does not open out of sight.
    for (const QScreen *screen : QGuiApplication::screens())
        if (remembered.isValid() && screen->availableGeometry().contains(remembered.center())) {
            w->setGeometry(remembered);
            return;
        }
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The page as it is seen: the preview within its scroll box.
    const QRect page = FPreview->VisiblePageOnScreen();
    const QSize size(std::min(w->width(), avail.width()), std::min(w->height(), avail.height()));
    const int roomLeft = page.left() - avail.left(), roomRight = avail.right() - page.right();
    int x = 0;
    // The panel goes on the side of the page with more room; if it does not fit there, it is
    // pushed against the screen edge and covers part of the page. Example: screen 0..1919, page
    // 400..1399, panel 500 wide gives roomLeft 400 and roomRight 520; the right side wins and 520
    // >= 500, so x = 1400.
    if (roomRight >= roomLeft)
        x = roomRight >= size.width() ? page.right() + 1 : avail.right() + 1 - size.width();
    else
        x = roomLeft >= size.width() ? page.left() - size.width() : avail.left();
    // The panel's top is level with the page's top, but moved up so its bottom stays on screen;
    // the max keeps the upper bound from falling below the lower one, as std::clamp requires.
    const int y = std::clamp(page.top(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - size.height()));
    w->setGeometry(QRect(QPoint(x, y), size));
}

void TShellServices::ShowStatusMessage(const QString &text, int ms)
{
    lblStatusMessage->setFullText(text);
    // The timer restarts on each call, so ms counts from the latest message.
    FStatusMessageTimer->start(ms);
}

QString TShellServices::statusMessage() const
{
    return lblStatusMessage->fullText();
}

void TShellServices::ManagePanel(QWidget *panel, std::function<void()> cancel)
{
    FPanels->Manage(panel, std::move(cancel));
}

QPoint TShellServices::PanelPlace(QWidget *button) const
{
    // Panels open just below the ribbon tabs, in window coordinates: 8 px in from the tabs' left
    // edge, or 4 px right of the given button's left edge.
    const QPoint below = sPageControl1->mapTo(this, QPoint(8, sPageControl1->height()));
    return button ? QPoint(button->mapTo(this, QPoint(0, 0)).x() + 4, below.y()) : below;
}

QRect TShellServices::ClientArea() const
{
    return centralWidget() ? centralWidget()->geometry() : rect();
}

QString TShellServices::ChooseFile(bool save, const QString &filter, const QString &defaultSuffix, const QString &proposedName)
{
    // When the hook is set it answers in place of a dialog and receives only the save flag and the
    // filter.
    if (FileDialogHook)
        return FileDialogHook(save, filter);
    QFileDialog dialog(DialogParent());
    dialog.setNameFilter(filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (!FLastFolder.isEmpty())
        dialog.setDirectory(FLastFolder);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    // Cancelling returns an empty string and leaves the remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().first();
    // The chosen file's folder becomes the starting folder of the next dialog.
    FLastFolder = QFileInfo(file).absolutePath();
    return file;
}

QMessageBox::StandardButton TShellServices::Ask(QMessageBox::Icon icon, const QString &text,
                                       QMessageBox::StandardButtons buttons)
{
    return AskHook ? AskHook(icon, text, buttons) : ShowMessageBox(DialogParent(), icon, text, buttons);
}

QMessageBox::StandardButton TShellServices::AskWithCaptions(QMessageBox::Icon icon, const QString &text,
                                                            QMessageBox::StandardButtons buttons,
                                                            const QMap<QMessageBox::StandardButton, QString> &captions,
                                                            QMessageBox::StandardButton defaultButton)
{
    // With a hook set, the custom captions and the default button are not passed to it.
    return AskHook ? AskHook(icon, text, buttons)
                   : ShowMessageBox(DialogParent(), icon, text, buttons, captions, defaultButton);
}

QWidget *TShellServices::DialogParent()
{
    // Over the modal window that asks, so the box is not hidden behind it;
    // else over the window of the program the user works in (the list of
    // several groups is a window of its own beside this one).
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() ? active : this;
}

void TShellServices::ShowQueuedMessages()
{
    // The queue is emptied before any box is shown, so messages queued while a box is open wait
    // for the next call instead of changing the list being walked.
    const QStringList messages = std::exchange(FPendingMessages, {});
    for (const QString &m : messages)
        Ask(QMessageBox::Warning, m, QMessageBox::Ok);
}

void TShellServices::ShowWait(bool show, const QString &text)
{
    WaitPanel->setVisible(show);
    if (show) {
        WaitPanel->raise();
        // Centres the wait panel in the window; raise keeps it above sibling widgets.
        WaitPanel->move(width() / 2 - WaitPanel->width() / 2, height() / 2 - WaitPanel->height() / 2);
        WaitPanel->setStatus(text);
    } else {
        WaitPanel->setStatus(QString());
    }
}

void TShellServices::ShowTips(const QStringList &tips)
{
    const QString text = TipsText(tips);
    // The unchanged text is kept in a property. The label shows it with carriage returns turned
    // into line breaks and the ends trimmed.
    lblHelp1->setProperty("tipsText", text);
    QString shown = text;
    shown.replace(u'\r', u'\n');
    lblHelp1->setText(shown.trimmed());
}

void TShellServices::ProcessMessages()
{
    // Handles pending events for up to 50 ms, so the window can repaint during long work.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void TShellServices::QueueMessage(const QString &text, bool first)
{
    // A message marked first goes ahead of those already waiting.
    if (first)
        FPendingMessages.prepend(text);
    else
        FPendingMessages.append(text);
}

void TShellServices::OpenGroupSheet(const QString &sheetFile)
{
    // A sheet that did not import leaves the window's group as it was: its
    // problems are not shown as this group's.
    if (FImport->ImportSheet(sheetFile) && !FState.Pupils.isEmpty())
        CheckWholeGroup(true);
}

QPrinter *TShellServices::OutputPrinter()
{
    return FPrint->ReadyPrinter();
}

void TShellServices::SelectPupil(int row)
{
    // A row outside the list leaves the current row unchanged.
    if (row >= 0 && row < lbPupils->count())
        lbPupils->setCurrentRow(row);
}

QList<int> TShellServices::GroupPupils() const
{
    QList<int> all, checked;
    for (int i = 0; i < lbPupils->count(); ++i) {
        all.append(i);
        if (lbPupils->item(i)->checkState() == Qt::Checked)
            checked.append(i);
    }
    // The checked rows are the group when any are checked; otherwise every row is. Example: 5 rows
    // with rows 1 and 3 checked gives {1, 3}, and none checked gives {0, 1, 2, 3, 4}.
    return checked.isEmpty() ? all : checked;
}

QList<int> TShellServices::SelectedPupils() const
{
    QList<int> selected;
    for (int i = 0; i < lbPupils->count(); ++i)
        if (lbPupils->item(i)->isSelected())
            selected.append(i);
    return selected;
}

void TShellServices::FocusPupilList()
{
    lbPupils->setFocus();
}

QString TShellServices::CurrentTabName() const
{
    return sPageControl1->currentWidget() ? sPageControl1->currentWidget()->objectName() : QString();
}

void TShellServices::ShowTab(const QString &name)
{
    // Tabs are found by object name, the same name that CurrentTabName returns; an unknown name
    // changes nothing.
    if (QWidget *tab = findChild<QWidget *>(name))
        sPageControl1->setCurrentWidget(tab);
}

void TShellServices::DrawData()
{
    FPreview->DrawData();
}

void TShellServices::RedrawBlank()
{
    FPreview->RedrawBlank();
}

void TShellServices::RedrawPreview()
{
    FPreview->RedrawPreview();
}

void TShellServices::ShowPage(TPart page)
{
    FPreview->ShowPage(page);
}

void TShellServices::FrameField(TPart spread, const QRectF &area)
{
    FPreview->FrameField(spread, area);
}

bool TShellServices::ConfirmSchoolName(bool toPdf)
{
    return FSharedCommands->ConfirmSchoolName(toPdf);
}

TGroupCheck TShellServices::CheckWholeGroup(bool showPanel)
{
    return FCheck->CheckWholeGroup(showPanel);
}

void TShellServices::ScheduleGroupRecount()
{
    FCheck->ScheduleRecount();
}

QMarginsF TShellServices::UnprintableMargins()
{
    return FPrint->UnprintableMargins();
}

void TShellServices::UpdateOutputActions()
{
    // Printing, PDF and group-check actions are enabled only when a layout is loaded and the group
    // has pupils. Each name listed must belong to an action already made, because the result is
    // used without a null check.
    const bool loaded = FState.Layout->Loaded();
    const bool printable = loaded && !FState.Pupils.isEmpty();
    for (const char *name : {"acPrint", "acSelectPrinter", "acPrintGroup", "acPrintGroupBoth", "acPrintSelected",
                             "acCheckGroup", "acSavePdf", "acSavePdfSelected"})
        action(QLatin1String(name))->setEnabled(printable);
    // The missing-layout label may not exist yet, so it is checked; its tooltip carries the layout
    // error text.
    if (lblLayoutMissing) {
        lblLayoutMissing->setToolTip(FLayoutError);
        lblLayoutMissing->setVisible(!loaded);
    }
    if (!loaded)
        FCheck->ClearCount(); // a count from pages without a layout means nothing
}

bool TShellServices::LayoutReadyForOutput()
{
    // A loaded layout passes straight away. Otherwise the user is warned and false is returned, so
    // callers stop before printing or saving.
    if (FState.Layout->Loaded())
        return true;
    Ask(QMessageBox::Critical,
        QStringLiteral("Макет не завантажено, тому друкувати й зберігати у PDF нема з чим: усі поля лягли б в один "
                       "кут аркуша.\rВідкрийте макет («Макет» → «Відкрити макет...») або відновіть макет за "
                       "замовчуванням."),
        QMessageBox::Ok);
    return false;
}

} // namespace blanker
