#pragma once
// What a part of the main window (a ribbon tab, a floating panel, a group of
// commands) may ask of the window around it. The parts never reach into one
// another's widgets: they go through here, through the commands by name, or
// through the core objects they edit.

#include "state/app_state.h"

#include <QKeySequence>
#include <QMap>
#include <QMarginsF>
#include <QMessageBox>
#include <QObject>

#include <functional>

class QAction;
class QPrinter;

namespace blanker {

struct TGroupCheck;

class TSettingsStore;
class TSharedData;
class TWaitPanel;

class TWindowServices {
public:
    virtual ~TWindowServices() = default;

    // The window: the parent of the parts' panels and dialogs.
    virtual QWidget *windowWidget() = 0;
    virtual TAppState &state() = 0;
    virtual TSettingsStore &settingsStore() = 0;
    virtual TSharedData &sharedData() = 0;

    // The commands by object name; one made here answers its shortcut
    // anywhere in the window.
    virtual QAction *action(const QString &name) const = 0;
    virtual QAction *makeAction(const QString &name, const QString &caption, const QString &hint = {},
                                const QKeySequence &shortcut = {}, const QString &icon = {}) = 0;

    // The preview: the data of the shown spread, the blank alone, or all.
    virtual void DrawData() = 0;
    virtual void RedrawBlank() = 0;
    virtual void RedrawPreview() = 0;
    virtual void ShowPage(TPart page) = 0;
    // A field framed on the preview (never on paper), in millimetres.
    virtual void FrameField(TPart spread, const QRectF &area) = 0;
    // The ribbon tab with that object name brought forward; the one in front.
    virtual void ShowTab(const QString &name) = 0;
    virtual QString CurrentTabName() const = 0;

    // The graduate list: the group as imported, the one to show, the ones a
    // group job takes (the checked ones, or all), the keys back to it.
    virtual void ShowImportedGroup(const QString &sheetFile) = 0;
    // The grade sheet imported as the user would, and its check panel opened.
    virtual void OpenGroupSheet(const QString &sheetFile) = 0;
    // The window's title and status bar name the group's own shared data.
    virtual void ShowGroupSharedData(const QString &fileName) = 0;
    virtual void SelectPupil(int row) = 0;
    virtual QList<int> GroupPupils() const = 0;
    // The graduates selected in the list (Ctrl, Shift, "Вибрати всіх"), in
    // list order; empty when none is.
    virtual QList<int> SelectedPupils() const = 0;
    virtual void FocusPupilList() = 0;

    // Every message box of the window, with the product name as caption.
    virtual QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons) = 0;
    // The same with buttons captioned for the question ("Продовжити",
    // "Зупинити") and the one Enter presses; tests answer it as Ask.
    virtual QMessageBox::StandardButton AskWithCaptions(QMessageBox::Icon icon, const QString &text,
                                                        QMessageBox::StandardButtons buttons,
                                                        const QMap<QMessageBox::StandardButton, QString> &captions,
                                                        QMessageBox::StandardButton defaultButton)
    {
        Q_UNUSED(captions)
        Q_UNUSED(defaultButton)
        return Ask(icon, text, buttons);
    }
    // A message kept until the window is free to show it, first in line or last.
    virtual void QueueMessage(const QString &text, bool first = true) = 0;
    virtual void ShowQueuedMessages() = 0;
    virtual QString ChooseFile(bool save, const QString &filter, const QString &defaultSuffix = {},
                               const QString &proposedName = {}) = 0;
    // Opens a file or a folder with the desktop's program; false when none.
    virtual bool OpenPath(const QString &path) = 0;
    virtual void ShowWait(bool show, const QString &text) = 0;
    virtual TWaitPanel *waitPanel() = 0;
    virtual void ProcessMessages() = 0;
    virtual void ShowStatusMessage(const QString &text, int ms) = 0;
    virtual void ShowTips(const QStringList &tips) = 0;
    virtual bool IsStarted() const = 0;

    // Floating panels: Escape acts as `cancel`, the focus goes back where it
    // came from. They drop down from under the ribbon, under `button` (or
    // at the ribbon's left without one).
    virtual void ManagePanel(QWidget *panel, std::function<void()> cancel) = 0;
    virtual QPoint PanelPlace(QWidget *button) const = 0;
    virtual QRect ClientArea() const = 0;
    virtual void PlaceBesidePage(QWidget *window, const QRect &remembered) = 0;

    // Output: whether a layout is there to print with (the reason told when
    // not), the output commands following the group and the layout, the
    // institution name asked about, the group counted.
    virtual bool LayoutReadyForOutput() = 0;
    virtual void UpdateOutputActions() = 0;
    virtual bool ConfirmSchoolName(bool toPdf) = 0;
    virtual TGroupCheck CheckWholeGroup(bool showPanel) = 0;
    virtual void ScheduleGroupRecount() = 0;
    virtual QMarginsF UnprintableMargins() = 0;
    // The printer the print commands use, chosen as they would choose it
    // (the default one, or the print dialog); nullptr when none was chosen.
    virtual QPrinter *OutputPrinter() = 0;
};

// A part of the window: a QObject owned by the window, with short ways to
// what every part uses.
class TWindowPart : public QObject {
    Q_OBJECT
public:
    explicit TWindowPart(TWindowServices &services);

protected:
    QAction *action(const QString &name) const { return FWindow.action(name); }
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons)
    {
        return FWindow.Ask(icon, text, buttons);
    }
    void ShowWait(bool show, const QString &text) { FWindow.ShowWait(show, text); }
    void ProcessMessages() { FWindow.ProcessMessages(); }
    QWidget *window() const { return FWindow.windowWidget(); }

    TWindowServices &FWindow;
    TAppState &FState;
    TSharedData &FShared;
    TSettingsStore &FStore;
};

} // namespace blanker
