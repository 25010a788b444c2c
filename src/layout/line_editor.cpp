#include "layout/line_editor.h"

#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "render/draw_state.h"

#include <cmath>

namespace blanker {

namespace {
// Keyboard steps add tenths; the sum is kept free of binary fractions
// (37.0 + 0.2 + 0.2 is 37.4, not 37.400000000000006).
double CleanMm(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}
} // namespace

TLineEditor::TLineEditor(TAppState &state, TLineSet &lines, TLayoutDocument &layout, QObject *parent)
    : QObject(parent)
    , FState(state)
    , FLines(lines)
    , FLayout(layout)
{
}

void TLineEditor::SetActiveLine(TImgLine *line)
{
    for (TImgLineList *list : {&FLines.TitulLines, &FLines.BackLines, &FLines.HiddenLines})
        for (TImgLine *other : std::as_const(*list))
            if (other != line)
                other->SetActive(false);
    const bool changed = FState.ActiveLine != line;
    FState.ActiveLine = line;
    if (line)
        line->SetActive(true);
    if (changed)
        emit activeLineChanged(line);
}

void TLineEditor::MouseDown(TImgLine *line, Qt::MouseButton button, const QPoint &pagePos)
{
    if (!line)
        return;
    SetActiveLine(line);
    if (button != Qt::LeftButton) {
        line->SetIsDragging(false);
        return;
    }
    line->SetIsDragging(true);
    FGrab = pagePos;
    FOldX = line->X();
    FOldY = line->Y();
}

void TLineEditor::MouseMove(TImgLine *line, const QPoint &pagePos)
{
    if (!line || !line->IsDragging())
        return;
    const TDrawState &scale = FState.Draw;
    const bool movesX = line->Kind() != TImgLine::kXLinked;
    const bool movesY = line->Kind() == TImgLine::kFree || line->Kind() == TImgLine::kXLinked;
    int x = FOldX;
    double y = FOldY;
    if (pagePos != FGrab) {
        // Whole millimetres from where the line was when the button went
        // down, so the grab point stays under the pointer.
        const QPoint d = pagePos - FGrab;
        if (movesX)
            x = RoundHalfEven(FOldX + d.x() / double(scale.ScaleX));
        if (movesY)
            y = RoundHalfEven(FOldY + d.y() / double(scale.ScaleY));
    }
    if (movesX && x != line->X())
        line->SetX(x);
    if (movesY && y != line->Y())
        line->SetY(y);
    // The picture exactly where the rule will be (a captioned line's rule
    // lies lower in its picture than an uncaptioned one's), and the lines
    // linked to it where they will be when the button is let go.
    line->ReScale();
    UpdateLinkedLines(line);
    emit lineDragged(line);
}

void TLineEditor::MouseUp(TImgLine *line)
{
    if (!line)
        return;
    if (line->IsDragging() && (line->X() != FOldX || line->Y() != FOldY))
        LineMoved(line);
    line->SetIsDragging(false);
}

bool TLineEditor::KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    TImgLine *line = FState.ActiveLine;
    if (!line)
        return false;
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
    if (!horizontal && !vertical)
        return false;
    if (horizontal && line->Kind() == TImgLine::kXLinked)
        return true;
    if (vertical && (line->Kind() == TImgLine::kYLinked || line->Kind() == TImgLine::kVertical))
        return true;
    FOldX = line->X();
    FOldY = line->Y();
    if (horizontal) {
        line->SetX(line->X() + (key == Qt::Key_Right ? 1 : -1));
    } else {
        // X is whole millimetres, so only the vertical step is finer.
        const bool fine = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
        const double step = fine ? 0.2 : 1.0;
        line->SetY(CleanMm(line->Y() + (key == Qt::Key_Down ? step : -step)));
    }
    LineMoved(line);
    return true;
}

void TLineEditor::LineMoved(TImgLine *line)
{
    FLayout.SetModified(true);
    line->ReScale();
    PushUndo(line);
    UpdateLinkedLines(line);
    emit lineMoved(line);
}

void TLineEditor::PushUndo(TImgLine *line)
{
    FUndo.append(TPrevPos{line, FOldX, FOldY});
    FRedo.clear();
    FLayout.SetRestoreDefaultEnabled(true);
    emit undoStateChanged();
}

void TLineEditor::UpdateLinkedLines(TImgLine *line)
{
    // The line's own spread: an undo may concern a line of the spread not
    // on view, whose linked lines must follow all the same.
    const TPart part = line->Part() != pNone ? line->Part() : FState.CurrentPage;
    FLines.UpdateLinkedLines(line, FLines.ListOf(part));
    // Texts centred on a part follow its line, as after reading the layout.
    FLines.UpdateCenters();
}

void TLineEditor::Restore(TImgLine *line, int x, double y)
{
    line->SetX(x);
    line->SetY(y);
    line->ReScale();
    UpdateLinkedLines(line);
    emit lineRestored(line);
}

void TLineEditor::MoveLines(const QList<TLinePlace> &places)
{
    if (places.isEmpty())
        return;
    const int step = ++FLastStep;
    FLayout.SetModified(true);
    for (const TLinePlace &p : places) {
        FUndo.append(TPrevPos{p.Line, p.Line->X(), p.Line->Y(), step});
        p.Line->SetX(p.X);
        p.Line->SetY(p.Y);
        p.Line->ReScale();
        UpdateLinkedLines(p.Line);
    }
    FRedo.clear();
    FLayout.SetRestoreDefaultEnabled(true);
    emit undoStateChanged();
    emit lineMoved(places.last().Line);
}

void TLineEditor::Undo()
{
    if (FUndo.isEmpty())
        return;
    const int step = FUndo.last().Step;
    do {
        const TPrevPos top = FUndo.last();
        FRedo.append(TPrevPos{top.Line, top.Line->X(), top.Line->Y(), top.Step});
        Restore(top.Line, top.OldX, top.OldY);
        FUndo.removeLast();
    } while (step != 0 && !FUndo.isEmpty() && FUndo.last().Step == step);
    if (FUndo.isEmpty()) {
        // Back where the moves started: the layout counts as unchanged.
        FLayout.SetModified(false);
        FLayout.SetRestoreDefaultEnabled(!FState.LastMaketFileName.isEmpty());
    }
    emit undoStateChanged();
}

void TLineEditor::Redo()
{
    if (FRedo.isEmpty())
        return;
    const int step = FRedo.last().Step;
    do {
        const TPrevPos next = FRedo.takeLast();
        FUndo.append(TPrevPos{next.Line, next.Line->X(), next.Line->Y(), next.Step});
        Restore(next.Line, next.OldX, next.OldY);
    } while (step != 0 && !FRedo.isEmpty() && FRedo.last().Step == step);
    FLayout.SetModified(true);
    FLayout.SetRestoreDefaultEnabled(true);
    emit undoStateChanged();
}

} // namespace blanker
