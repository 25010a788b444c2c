#include "layout/line_editor.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "text/locale_format.h"

#include <gtest/gtest.h>

using namespace blanker;

namespace {

// The fifty lines at 96 pixels per inch and zoom 1.5 (5.6692915 pixels per
// millimetre), with the editor the window uses; nothing read from disk.
class LineEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.Draw.ScreenDpi = 96;
        state.Draw.Zoom = 1.5f;
        state.Draw.ScaleFromZoom();
        lines.CreateLayoutLines();
    }
    // Page pixels of `mm` millimetres at this scale, rounded.
    int Px(double mm) const { return qRound(mm * double(state.Draw.ScaleX)); }
    // A left-button drag of `line` by (dx, dy) pixels from a grab point in it.
    void Drag(TImgLine *line, int dx, int dy)
    {
        const QPoint grab = line->Geometry().center();
        editor.MouseDown(line, Qt::LeftButton, grab);
        editor.MouseMove(line, grab + QPoint(dx / 2, dy / 2));
        editor.MouseMove(line, grab + QPoint(dx, dy));
        editor.MouseUp(line);
    }
    void Place(TImgLine *line, int x, double y)
    {
        line->SetX(x);
        line->SetY(y);
        line->ReScale();
        editor.UpdateLinkedLines(line);
    }

    TAppState state;
    TLineSet &lines = *state.Lines;
    TLayoutDocument &layout = *state.Layout;
    TLineEditor &editor = *state.Editor;
};

} // namespace

TEST_F(LineEditorTest, AnyButtonActivatesOnlyTheLeftDrags)
{
    TImgLine *a = lines.SurnameLine, *b = lines.SeriaLine;
    int activated = 0;
    QObject::connect(&editor, &TLineEditor::activeLineChanged, [&] { ++activated; });
    editor.MouseDown(a, Qt::LeftButton, QPoint(10, 10));
    editor.MouseUp(a);
    EXPECT_EQ(editor.ActiveLine(), a);
    EXPECT_TRUE(a->Active());
    EXPECT_EQ(a->PenColor(), kLineBlack);

    // Right button: active without a drag, the pointer moving changes nothing.
    Place(b, 40, 30);
    editor.MouseDown(b, Qt::RightButton, QPoint(100, 100));
    editor.MouseMove(b, QPoint(200, 200));
    editor.MouseUp(b);
    EXPECT_EQ(editor.ActiveLine(), b);
    EXPECT_FALSE(a->Active());
    EXPECT_EQ(a->PenColor(), kLineGrey);
    EXPECT_EQ(LinePos(*b), (TLinePos{40, b->Length(), 30.0}));
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(activated, 2);

    editor.SetActiveLine(nullptr);
    EXPECT_EQ(state.ActiveLine, nullptr);
    EXPECT_FALSE(b->Active());
}

TEST_F(LineEditorTest, DragMovesInWholeMillimetresAndSmallOnesRoundBack)
{
    TImgLine *line = lines.SurnameLine;
    Place(line, 50, 37.4);
    int moved = 0, dragged = 0;
    QObject::connect(&editor, &TLineEditor::lineMoved, [&] { ++moved; });
    QObject::connect(&editor, &TLineEditor::lineDragged, [&] { ++dragged; });

    // 0.4 mm worth of pixels, either way: back where it was, nothing pushed.
    const int small = int(0.4 * double(state.Draw.ScaleX));
    ASSERT_GT(small, 0);
    Place(line, 50, 37.0);
    Drag(line, small, -small);
    EXPECT_EQ(LinePos(*line), (TLinePos{50, line->Length(), 37.0}));
    EXPECT_EQ(moved, 0);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(layout.Modified());
    EXPECT_EQ(dragged, 2); // the picture followed the pointer all the same

    // Whole millimetres, the grab point kept; a line at 37.4 snaps to 38 + 2.
    Place(line, 50, 37.4);
    Drag(line, Px(12.2), Px(2.3));
    EXPECT_EQ(line->X(), 62);
    EXPECT_EQ(line->Y(), 40.0);
    EXPECT_EQ(line->Left(), Px(62));
    EXPECT_EQ(line->Top() + line->DeltaY(), Px(40)); // the rule, not the picture's top
    EXPECT_EQ(moved, 1);
    ASSERT_EQ(editor.UndoStack().size(), 1);
    EXPECT_EQ(editor.UndoStack()[0].OldX, 50);
    EXPECT_EQ(editor.UndoStack()[0].OldY, 37.4);
    EXPECT_TRUE(layout.Modified());
    EXPECT_FALSE(line->IsDragging());

    // Away and back to the press point: nothing moved.
    const QPoint grab = line->Geometry().center();
    editor.MouseDown(line, Qt::LeftButton, grab);
    editor.MouseMove(line, grab + QPoint(Px(5), Px(5)));
    editor.MouseMove(line, grab);
    editor.MouseUp(line);
    EXPECT_EQ(LinePos(*line), (TLinePos{62, line->Length(), 40.0}));
    EXPECT_EQ(editor.UndoStack().size(), 1);
}

TEST_F(LineEditorTest, LinkedAndVerticalLinesMoveOnlyAlongTheirFreeAxis)
{
    // An X-linked line drags only up and down, a Y-linked and a vertical one
    // only sideways.
    TImgLine *xLinked = lines.QWorkLastLine, *yLinked = lines.NumberLine, *vertical = lines.GosVertLine;
    const struct {
        TImgLine *Line;
        int Dx;
        double Dy;
    } cases[] = {{xLinked, 0, 3.0}, {yLinked, 4, 0.0}, {vertical, 4, 0.0}};
    for (const auto &c : cases) {
        const int x0 = c.Line->X();
        const double y0 = c.Line->Y();
        Drag(c.Line, Px(4), Px(3));
        EXPECT_EQ(c.Line->X(), x0 + c.Dx) << c.Line->Name().toStdString();
        EXPECT_DOUBLE_EQ(c.Line->Y(), y0 + c.Dy) << c.Line->Name().toStdString();
    }
    EXPECT_EQ(editor.UndoStack().size(), 3);
}

TEST_F(LineEditorTest, ArrowKeysWithTheirStepsAndSkips)
{
    const struct {
        TImgLine *Line;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Dx;
        double Dy;
    } cases[] = {
        {lines.SurnameLine, Qt::Key_Right, Qt::NoModifier, 1, 0},
        {lines.SurnameLine, Qt::Key_Left, Qt::NoModifier, -1, 0},
        {lines.SurnameLine, Qt::Key_Left, Qt::ControlModifier, -1, 0}, // X stays whole
        {lines.SurnameLine, Qt::Key_Up, Qt::NoModifier, 0, -1},
        {lines.SurnameLine, Qt::Key_Down, Qt::ControlModifier, 0, 0.2},
        {lines.SurnameLine, Qt::Key_Up, Qt::ControlModifier | Qt::KeypadModifier, 0, -0.2},
        {lines.SurnameLine, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, 0, 1},
        {lines.SurnameLine, Qt::Key_Down, Qt::AltModifier, 0, 1},
        {lines.QWorkLastLine, Qt::Key_Right, Qt::NoModifier, 0, 0}, // X-linked
        {lines.QWorkLastLine, Qt::Key_Down, Qt::NoModifier, 0, 1},
        {lines.NumberLine, Qt::Key_Up, Qt::NoModifier, 0, 0}, // Y-linked
        {lines.NumberLine, Qt::Key_Left, Qt::NoModifier, -1, 0},
        {lines.GosVertLine, Qt::Key_Down, Qt::ControlModifier, 0, 0}, // vertical
        {lines.GosVertLine, Qt::Key_Right, Qt::NoModifier, 1, 0},
    };
    for (const auto &c : cases) {
        editor.SetActiveLine(c.Line);
        const int x0 = c.Line->X();
        const double y0 = c.Line->Y();
        const qsizetype pushed = editor.UndoStack().size();
        EXPECT_TRUE(editor.KeyUp(c.Key, c.Modifiers));
        const std::string what = c.Line->Name().toStdString() + " key " + std::to_string(c.Key);
        EXPECT_EQ(c.Line->X(), x0 + c.Dx) << what;
        EXPECT_NEAR(c.Line->Y(), y0 + c.Dy, 1e-9) << what;
        EXPECT_EQ(editor.UndoStack().size(), pushed + (c.Dx != 0 || c.Dy != 0 ? 1 : 0)) << what;
    }
    // Other keys, or no active line: nothing.
    EXPECT_FALSE(editor.KeyUp(Qt::Key_PageDown, Qt::NoModifier));
    editor.SetActiveLine(nullptr);
    EXPECT_FALSE(editor.KeyUp(Qt::Key_Right, Qt::NoModifier));
}

TEST_F(LineEditorTest, CtrlStepsAddUpToTenthsAndADragSnapsThem)
{
    TImgLine *line = lines.SurnameLine;
    Place(line, 50, 37.0);
    editor.SetActiveLine(line);
    editor.KeyUp(Qt::Key_Down, Qt::ControlModifier);
    editor.KeyUp(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(line->Y(), 37.4); // exactly, not 37.400000000000006
    Drag(line, Px(1), 0);
    EXPECT_EQ(line->Y(), 37.0);
    EXPECT_EQ(line->X(), 51);
}

TEST_F(LineEditorTest, ThreeRightsThenThreeUndosAndRedo)
{
    TImgLine *line = lines.SurnameLine;
    Place(line, 50, 40.0);
    state.LastMaketFileName.clear();
    editor.SetActiveLine(line);
    for (int i = 0; i < 3; ++i)
        editor.KeyUp(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(line->X(), 53);
    EXPECT_TRUE(layout.Modified());
    EXPECT_TRUE(layout.RestoreDefaultEnabled());

    for (int expected : {52, 51}) {
        editor.Undo();
        EXPECT_EQ(line->X(), expected);
        EXPECT_TRUE(editor.CanUndo());
        EXPECT_TRUE(layout.Modified()); // undo never marks the layout changed, nor clears it before the last
    }
    editor.Undo();
    EXPECT_EQ(line->X(), 50);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(layout.Modified());
    EXPECT_FALSE(layout.RestoreDefaultEnabled()); // the default layout is in use
    EXPECT_EQ(editor.ActiveLine(), line);          // undo leaves the active line
    editor.Undo(); // nothing left: nothing happens
    EXPECT_EQ(line->X(), 50);

    // Redo steps forward again and makes the layout changed again.
    ASSERT_TRUE(editor.CanRedo());
    editor.Redo();
    EXPECT_EQ(line->X(), 51);
    EXPECT_TRUE(layout.Modified());
    EXPECT_TRUE(editor.CanUndo());
    editor.Redo();
    EXPECT_EQ(line->X(), 52);
    EXPECT_TRUE(editor.CanRedo());
    // A new move clears what could be redone.
    editor.KeyUp(Qt::Key_Up, Qt::NoModifier);
    EXPECT_FALSE(editor.CanRedo());
    EXPECT_EQ(line->Y(), 39.0);
    editor.Undo();
    editor.Undo();
    EXPECT_EQ(LinePos(*line), (TLinePos{51, line->Length(), 40.0}));
}

TEST_F(LineEditorTest, UndoToEmptyKeepsTheRestoreCommandForANamedLayout)
{
    state.LastMaketFileName = QStringLiteral("/tmp/мій.mkt");
    layout.SetRestoreDefaultEnabled(false);
    editor.SetActiveLine(lines.SeriaLine);
    editor.KeyUp(Qt::Key_Left, Qt::NoModifier);
    editor.Undo();
    EXPECT_TRUE(layout.RestoreDefaultEnabled());
    EXPECT_FALSE(layout.Modified());
}

TEST_F(LineEditorTest, LinkedLinesFollowAlsoHiddenOnesAndUndo)
{
    // The X-linked line takes its associate's X, the vertical lines hanging
    // on a moved line stretch, on the spread and among the hidden lines.
    state.CurrentPage = pBack;
    TImgLine *bottom = lines.RightLastLine;
    TVertImgLine *shown = lines.LeftVertLines[1];
    TVertImgLine *hidden = lines.LeftVertLines[4];
    ASSERT_EQ(hidden->Part(), pNone);
    TXLnkImgLine *rightFirst = lines.RightFirstLine; // hidden, X-linked to RightLastLine
    const int height0 = shown->Height();
    editor.SetActiveLine(bottom);
    editor.KeyUp(Qt::Key_Down, Qt::NoModifier);
    editor.KeyUp(Qt::Key_Right, Qt::NoModifier);
    const int oneMm = Px(1);
    EXPECT_NEAR(shown->Height(), height0 + oneMm, 1);
    EXPECT_EQ(hidden->Height(), shown->Height());
    EXPECT_EQ(rightFirst->StoredX(), bottom->X());
    EXPECT_EQ(rightFirst->Left(), bottom->Left());

    editor.Undo();
    editor.Undo();
    EXPECT_EQ(shown->Height(), height0);
    EXPECT_EQ(hidden->Height(), height0);
    EXPECT_EQ(rightFirst->StoredX(), bottom->X());

    // Undone while the other spread is shown: the lines of the moved line's
    // own spread follow all the same.
    TImgLine *gosFirst = lines.GosFirstLine;
    state.CurrentPage = pTitul;
    editor.SetActiveLine(gosFirst);
    editor.KeyUp(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(lines.GosLastLine->StoredX(), gosFirst->X());
    state.CurrentPage = pBack;
    editor.Undo();
    EXPECT_EQ(lines.GosLastLine->StoredX(), gosFirst->X());
}

TEST_F(LineEditorTest, StatusTextOfTheActiveLine)
{
    Place(lines.SurnameLine, 50, 7.4);
    Place(lines.GosVertLine, 33, 0);
    const QString y = TLocaleFormat::current().FormatFixed(7.4, 4, 1); // " 7.4" or " 7,4"
    ASSERT_EQ(y.size(), 4);
    Place(lines.QWorkLastLine, 20, 7.4);
    const struct {
        TImgLine *Line;
        QString Text;
    } cases[] = {
        {nullptr, QString()},
        {lines.SurnameLine, QStringLiteral("Лінія: зліва 50\u00A0мм, зверху %1\u00A0мм").arg(y)},
        {lines.QWorkLastLine, QStringLiteral("Лінія: зверху %1\u00A0мм").arg(y)}, // X-linked: only Y
        {lines.GosVertLine, QStringLiteral("Лінія: зліва 33\u00A0мм")},           // vertical: only X
    };
    for (const auto &c : cases) {
        editor.SetActiveLine(c.Line);
        EXPECT_EQ(ActiveLineStatus(state.ActiveLine), c.Text);
    }
}

// The fit to a scan moves many lines as one step: one undo takes all of them
// back (and not the key move made before), one redo brings all of them again.
TEST_F(LineEditorTest, SeveralLinesMovedAsOneStepUndoTogether)
{
    TImgLine *a = lines.SurnameLine, *b = lines.GosFirstLine, *key = lines.SeriaLine;
    Place(a, 40, 30);
    Place(b, 20, 60);
    Place(key, 100, 20);
    editor.SetActiveLine(key);
    editor.KeyUp(Qt::Key_Right, Qt::NoModifier); // a step of its own first
    int moved = 0;
    QObject::connect(&editor, &TLineEditor::lineMoved, [&] { ++moved; });
    editor.MoveLines({{a, 42, 31.4}, {b, 20, 57.2}});
    EXPECT_EQ(moved, 1) << "one redraw for the whole step";
    EXPECT_EQ(LinePos(*a), (TLinePos{42, a->Length(), 31.4}));
    EXPECT_EQ(b->Y(), 57.2);
    EXPECT_TRUE(layout.Modified());

    editor.Undo();
    EXPECT_EQ(LinePos(*a), (TLinePos{40, a->Length(), 30.0}));
    EXPECT_EQ(b->Y(), 60.0);
    EXPECT_EQ(key->X(), 101) << "the key move before is a step of its own";
    editor.Redo();
    EXPECT_EQ(LinePos(*a), (TLinePos{42, a->Length(), 31.4}));
    EXPECT_EQ(b->Y(), 57.2);
    editor.Undo();
    editor.Undo();
    EXPECT_EQ(key->X(), 100);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(layout.Modified());
    editor.MoveLines({});
    EXPECT_FALSE(editor.CanUndo());
}
