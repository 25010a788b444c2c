#pragma once
// Moving layout lines: the active line, mouse drags in whole millimetres,
// arrow-key steps, and the undo and redo of completed moves.
//
// One line at a time is active (drawn black); the arrow keys move it. A drag
// moves only the dragged line's picture while the button is held; the move is
// completed on release, and only then do the linked lines follow, the move
// go on the undo stack and the layout count as changed (lineMoved is emitted
// once, for the one redraw of the preview). A press and release that ends
// where the line started changes nothing but the active line.
//
// The undo stack has no limit and is never cleared: undo can step back over
// a save or an opened layout. Undoing the last remaining move makes the
// layout count as unchanged again. Redo steps forward over undone moves and
// is cleared by every new move.
//
// Mouse positions are in pixels of the preview page (not of the line's
// picture), so the grab point stays under the pointer whatever the zoom.

#include "layout/img_line.h"
#include "state/app_state.h"

#include <QObject>
#include <QPoint>
#include <QVector>

namespace blanker {

class TLineSet;
class TLayoutDocument;

// One completed move: the line and where it was before. Moves made as one
// step (the fit to a scan) share a non-zero Step and are undone together.
struct TPrevPos {
    TImgLine *Line = nullptr;
    int OldX = 0;
    double OldY = 0;
    int Step = 0;
};

// Where a line is to go.
struct TLinePlace {
    TImgLine *Line = nullptr;
    int X = 0;
    double Y = 0;
};

class TLineEditor : public QObject {
    Q_OBJECT
public:
    TLineEditor(TAppState &state, TLineSet &lines, TLayoutDocument &layout, QObject *parent = nullptr);

    TImgLine *ActiveLine() const { return FState.ActiveLine; }
    // Every line is made grey, then `line` (if any) black. Emits
    // activeLineChanged when the active line is another one.
    void SetActiveLine(TImgLine *line);

    // Mouse on a line, in preview-page pixels. Any button makes the line
    // active; only the left one starts a drag.
    void MouseDown(TImgLine *line, Qt::MouseButton button, const QPoint &pagePos);
    void MouseMove(TImgLine *line, const QPoint &pagePos);
    void MouseUp(TImgLine *line);

    // An arrow key released: moves the active line by 1 mm, or vertically by
    // 0.2 mm when the modifiers are exactly Ctrl. X-linked lines ignore Left
    // and Right, Y-linked and vertical lines Up and Down. True when the key
    // was an arrow for the active line (moved or skipped by its kind).
    bool KeyUp(int key, Qt::KeyboardModifiers modifiers);

    // The common end of every move: the layout is changed, the line placed,
    // the move pushed, the linked lines brought along; then lineMoved.
    void LineMoved(TImgLine *line);
    // Brings the lines linked to `line` along, in the line's own spread and
    // among the hidden lines.
    void UpdateLinkedLines(TImgLine *line);

    // Moves several lines as one step: the layout is changed, the lines and
    // the lines linked to them placed, and one undo puts them all back;
    // lineMoved is emitted once, for the last. Nothing happens without a line.
    void MoveLines(const QList<TLinePlace> &places);

    bool CanUndo() const { return !FUndo.isEmpty(); }
    bool CanRedo() const { return !FRedo.isEmpty(); }
    void Undo();
    void Redo();
    const QVector<TPrevPos> &UndoStack() const { return FUndo; }

signals:
    void activeLineChanged(TImgLine *line);
    // The dragged line's picture moved (the button is still held).
    void lineDragged(TImgLine *line);
    // A move was completed by the mouse or a key.
    void lineMoved(TImgLine *line);
    // Undo or redo put a line back where it was.
    void lineRestored(TImgLine *line);
    // CanUndo or CanRedo may have changed.
    void undoStateChanged();

private:
    void PushUndo(TImgLine *line);
    void Restore(TImgLine *line, int x, double y);

    TAppState &FState;
    TLineSet &FLines;
    TLayoutDocument &FLayout;
    QPoint FGrab;      // the press, in page pixels
    int FOldX = 0;     // the line's position at the press or key
    double FOldY = 0;
    QVector<TPrevPos> FUndo;
    QVector<TPrevPos> FRedo; // the position each undo left, to step forward to
    int FLastStep = 0;
};

} // namespace blanker
