/*
 * Connects the preview page's line controls to the shared line editor, and turns the editor's
 * signals back into focus changes, redraws and a status-bar text for the active line. The
 * constructor makes the undo and redo actions and the status label. Attach must then be given the
 * page, because every handler uses FPreview, and it wires both directions at once. Undo and redo
 * stay enabled just as far as the editor reports CanUndo and CanRedo.
 */
#include "layout/ui/line_editing.h"

#include "layout/img_line.h"
#include "layout/line_editor.h"
#include "preview/ui/preview_panel.h"
#include "window/elided_label.h"

#include <QAction>
#include <QLabel>

namespace blanker {

TLineEditing::TLineEditing(TWindowServices &services)
    : TWindowPart(services)
{
    FWindow.makeAction(QStringLiteral("acUndo"), QStringLiteral("Скасувати"),
                       QStringLiteral("<b>Скасувати</b> останню зміну макета"), QKeySequence(QStringLiteral("Ctrl+Z")),
                       QStringLiteral("edit-undo"));
    // setShortcuts replaces the single key passed to makeAction, so acRedo answers to both
    // Ctrl+Shift+Z and Ctrl+Y.
    FWindow
        .makeAction(QStringLiteral("acRedo"), QStringLiteral("Повторити"),
                    QStringLiteral("<b>Повторити</b> скасовану зміну макета"),
                    QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QStringLiteral("edit-redo"))
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    // On a small window the place ends in "…" and its tip keeps it whole.
    FStatus = new TElidedLabel;
    FStatus->setObjectName(QStringLiteral("statusPanel2"));
    FStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Each call adds another full set of connections, so a page attached twice would get every handler
// twice.
void TLineEditing::Attach(TPreviewPanel *page)
{
    FPreview = page;
    TLineEditor *editor = FState.Editor.get();
    connect(FPreview, &TPreviewPanel::pageClicked, this, &TLineEditing::ClearActiveLine);
    connect(FPreview, &TPreviewPanel::linePressed, editor, &TLineEditor::MouseDown);
    connect(FPreview, &TPreviewPanel::lineDragged, editor, &TLineEditor::MouseMove);
    connect(FPreview, &TPreviewPanel::lineReleased, editor, &TLineEditor::MouseUp);
    // Arrows move only the active line, and only from its own control.
    connect(FPreview, &TPreviewPanel::lineArrowReleased, editor,
            [this, editor](TImgLine *line, int key, Qt::KeyboardModifiers modifiers) {
                if (line == FState.ActiveLine)
                    editor->KeyUp(key, modifiers);
            });
    // Tab onto a line makes it the active one.
    connect(FPreview, &TPreviewPanel::lineFocused, editor, &TLineEditor::SetActiveLine);

    connect(editor, &TLineEditor::activeLineChanged, this, [this](TImgLine *line) {
        // The arrow keys go to the active line.
        if (line)
            if (TLineControl *control = FPreview->Control(line); control && control->isVisible() && !control->hasFocus())
                control->setFocus(Qt::OtherFocusReason);
        ShowActiveLineStatus();
    });
    connect(editor, &TLineEditor::lineDragged, this, [this] {
        // The lines linked to it and the blank's rows ruled from it move
        // with it; the data follows once the line is let go.
        FPreview->SyncLines();
        FWindow.RedrawBlank();
        ShowActiveLineStatus();
    });
    // A completed move brings the "tshMaket" tab forward, where undo and saving live, and redraws
    // the preview only once.
    connect(editor, &TLineEditor::lineMoved, this, [this] {
        FWindow.ShowTab(QStringLiteral("tshMaket"));
        FWindow.RedrawPreview();
        ShowActiveLineStatus();
    });
    connect(editor, &TLineEditor::lineRestored, this, [this] {
        FWindow.RedrawPreview();
        ShowActiveLineStatus();
    });
    connect(editor, &TLineEditor::undoStateChanged, this, &TLineEditing::undoStateChanged);
    connect(action(QStringLiteral("acUndo")), &QAction::triggered, editor, &TLineEditor::Undo);
    connect(action(QStringLiteral("acRedo")), &QAction::triggered, editor, &TLineEditor::Redo);
    // This is called once here, so the actions match the editor before its first signal.
    undoStateChanged();
}

void TLineEditing::undoStateChanged()
{
    action(QStringLiteral("acUndo"))->setEnabled(FState.Editor->CanUndo());
    action(QStringLiteral("acRedo"))->setEnabled(FState.Editor->CanRedo());
}

void TLineEditing::ClearActiveLine()
{
    FState.Editor->SetActiveLine(nullptr);
}

// The extra tip uses the part of the place text after its first colon; a place of "Line: 25 mm"
// gives "25 mm". With no active line the tip is empty.
void TLineEditing::ShowActiveLineStatus()
{
    const QString place = ActiveLineStatus(FState.ActiveLine);
    FStatus->setFullText(place);
    FStatus->setExtraTip(FState.ActiveLine ? QStringLiteral("Активна лінія макета «%1» — %2")
                                                 .arg(FState.ActiveLine->AccessibleName(), place.section(u':', 1).trimmed())
                                           : QString());
}

} // namespace blanker
