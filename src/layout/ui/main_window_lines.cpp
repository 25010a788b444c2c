// The main window's part in moving layout lines: the preview's line controls
// feed the line editor; a completed move shows the "Макет" tab and redraws
// the preview once; undo and redo; the active line's position in the status
// bar, live while it is dragged.
#include "app/ui/main_window.h"

#include "layout/img_line.h"
#include "layout/line_editor.h"
#include "print/ui/preview_panel.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>

namespace blanker {

void TMainF::createLineEditing()
{
    TLineEditor *editor = FState.Editor.get();
    connect(FPreview, &TPreviewPanel::pageClicked, this, &TMainF::ClearActiveLine);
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
        RedrawBlank();
        ShowActiveLineStatus();
    });
    connect(editor, &TLineEditor::lineMoved, this, [this] {
        if (QWidget *maket = findChild<QWidget *>(QStringLiteral("tshMaket")))
            sPageControl1->setCurrentWidget(maket);
        RedrawPreview();
        ShowActiveLineStatus();
    });
    connect(editor, &TLineEditor::lineRestored, this, [this] {
        RedrawPreview();
        ShowActiveLineStatus();
    });
    connect(editor, &TLineEditor::undoStateChanged, this, &TMainF::undoStateChanged);
    connect(action(QStringLiteral("acUndo")), &QAction::triggered, editor, &TLineEditor::Undo);
    connect(action(QStringLiteral("acRedo")), &QAction::triggered, editor, &TLineEditor::Redo);
    undoStateChanged();
}

void TMainF::undoStateChanged()
{
    action(QStringLiteral("acUndo"))->setEnabled(FState.Editor->CanUndo());
    action(QStringLiteral("acRedo"))->setEnabled(FState.Editor->CanRedo());
}

void TMainF::ClearActiveLine()
{
    FState.Editor->SetActiveLine(nullptr);
}

void TMainF::ShowActiveLineStatus()
{
    FStatusPanels[2]->setText(ActiveLineStatus(FState.ActiveLine));
    FStatusPanels[2]->setToolTip(FStatusPanels[2]->text());
}

} // namespace blanker
