// Moving layout lines in the main window with real mouse and key events on
// the line controls: the live status while dragging, one redraw at the end,
// the "Макет" tab, the unsaved-changes notice, undo and redo, the keyboard
// and Tab through the lines of the shown spread.

#include "app/ui/main_window.h"
#include "import/ui/import_commands.h"
#include "layout/img_line.h"
#include "layout/layout_files.h"
#include "layout/line_editor.h"
#include "layout/line_set.h"
#include "preview/ui/preview.h"
#include "preview/ui/preview_panel.h"
#include "window/elided_label.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

namespace {

// Each test gets a fresh fixture. Members are built in declaration order, so `dir` exists before
// `state` takes its folders from it, and `state` exists before `window` is built on it.
class LineEditingWindow : public ::testing::Test {
protected:
    // The constructor body runs after every member is built, so `messages` already exists when
    // `AnswerWith` ties it to the window. The closing test calls `AnswerWith` again with its own
    // list and a Yes answer, and then reads the question text from that list.
    LineEditingWindow() { AnswerWith(window, messages); }
    void SetUp() override
    {
        // Gives the window a fixed size before it is first shown.
        window.resize(1200, 800);
        // An ASSERT that fails in `SetUp` skips the test body, so no test runs against a window
        // that did not start.
        ASSERT_TRUE(ShowStarted(window));
        // Imports the sample sheet through the window's import commands, as the menu would.
        window.imports()->ImportSheet(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"));
        // The import fills `state.Pupils`, and the tests below rely on a loaded sheet with this
        // pupil count.
        ASSERT_EQ(state.Pupils.size(), 25);
    }

    // Focus needs the window active; the platform makes it so asynchronously.
    void Activate()
    {
        // Asks for activation twice, through the widget and through `QApplication`. The loop below
        // then waits up to 10 s, in 20 ms slices, for the platform to confirm it.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QElapsedTimer t;
        t.start();
        while (!window.isActiveWindow() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more pass delivers the focus and activation events queued when the window became
        // active, so later `hasFocus` checks see them.
        QCoreApplication::processEvents();
        // A failed ASSERT in a void helper returns only from this helper, and gtest then records
        // the failure for the test.
        ASSERT_TRUE(window.isActiveWindow());
    }
    // Looks up the on-screen widget that the preview panel keeps for a layout line.
    TLineControl *Control(TImgLine *line) const { return window.preview()->panel()->Control(line); }
    // Converts millimetres to whole pixels with the horizontal draw scale, rounding to nearest.
    // With a scale of 4 px/mm, 10.2 mm gives 40.8, which becomes 41 px.
    int Px(double mm) const { return qRound(mm * double(state.Draw.ScaleX)); }
    // Returns the object name of the ribbon page now shown, such as "tshPrint" or "tshMaket".
    QString Tab() const { return window.findChild<QTabWidget *>(QStringLiteral("sPageControl1"))->currentWidget()->objectName(); }
    QString Status(int panel) const
    {
        auto *label = window.findChild<QLabel *>(QStringLiteral("statusPanel%1").arg(panel));
        // An elided label may show shortened text. The full text keeps the comparisons independent
        // of the window width.
        if (auto *elided = qobject_cast<TElidedLabel *>(label))
            return elided->fullText();
        return label->text();
    }

    // Mouse events on a line's control at a point of the page.
    void Mouse(TImgLine *line, QEvent::Type type, const QPoint &pagePos, Qt::MouseButton button)
    {
        // `pos()` is in the parent's coordinates. Subtracting it from a page point yields
        // control-local coordinates, so the control's parent is taken to use page coordinates.
        TLineControl *control = Control(line);
        const QPointF local = QPointF(pagePos - control->pos());
        // Follows Qt's convention: a release holds no buttons, a press or move holds the given
        // one, and a move reports no changed button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, local, control->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, Qt::NoModifier);
        // `sendEvent` delivers synchronously, so the line's state can be checked right after each
        // call.
        QApplication::sendEvent(control, &event);
    }
    // A key pressed and released on a line's control.
    void Key(TImgLine *line, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        // Both events carry the same modifiers and repeat flag. The test of a Ctrl change between
        // press and release builds its own pair instead.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(Control(line), &press);
        QApplication::sendEvent(Control(line), &release);
    }
    void Trigger(const char *name) { window.action(QLatin1String(name))->trigger(); }
    bool Enabled(const char *name) const { return window.action(QLatin1String(name))->isEnabled(); }
    // Both signs must agree: the "lblModified" label is visible within the window and status panel
    // 1 holds the unsaved notice.
    bool ModifiedShown() const
    {
        return window.findChild<QLabel *>(QStringLiteral("lblModified"))->isVisibleTo(&window)
            && Status(1) == QStringLiteral("Макет не збережено");
    }

    QTemporaryDir dir;
    TAppState state{FoldersIn(dir)};
    TMainF window{state};
    QStringList messages;
};

} // namespace

TEST_F(LineEditingWindow, DragShowsThePositionLiveAndRedrawsOnceAtTheEnd)
{
    // The surname line is used because it has linked lines and text drawn with it.
    TImgLine *line = state.Lines->SurnameLine;
    const int x0 = line->X();
    const double y0 = line->Y();
    // A whole-millimetre start lets the later `y0 - 3` comparisons be exact after rounding.
    ASSERT_EQ(y0, std::round(y0)) << "the default layout keeps this line on a whole millimetre";
    // A snapshot of the data picture lets the test tell whether a redraw happened.
    const QImage before = window.preview()->panel()->DataImage();
    EXPECT_EQ(Tab(), QStringLiteral("tshPrint")); // where the import left it
    EXPECT_FALSE(Enabled("acUndo"));
    EXPECT_FALSE(ModifiedShown());

    // The grab point lies 3 mm in from the left edge of the line's geometry and `DeltaY` down, on
    // the line itself.
    const QPoint grab = line->Geometry().topLeft() + QPoint(Px(3), line->DeltaY());
    // Pressing on a line makes it the active one before any movement.
    Mouse(line, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    EXPECT_EQ(state.ActiveLine, line);
    // After a 5 mm move, X reads as whole millimetres while the drag goes on.
    Mouse(line, QEvent::MouseMove, grab + QPoint(Px(5), 0), Qt::LeftButton);
    // The picture and the status bar follow the pointer, nothing else yet.
    EXPECT_EQ(line->X(), x0 + 5);
    // The status text uses a no-break space before "мм", so the prefix must match it exactly.
    EXPECT_TRUE(Status(2).startsWith(QStringLiteral("Лінія: зліва %1\u00A0мм, зверху").arg(x0 + 5)))
        << Status(2).toStdString();
    // The control is moved along with the line, so its geometry matches the line's geometry at
    // each step.
    EXPECT_EQ(Control(line)->geometry(), line->Geometry());
    EXPECT_EQ(window.preview()->panel()->DataImage(), before);
    EXPECT_FALSE(Enabled("acUndo"));
    Mouse(line, QEvent::MouseMove, grab + QPoint(Px(10.2), Px(-3.1)), Qt::LeftButton);
    EXPECT_EQ(window.preview()->panel()->DataImage(), before);
    // On release the offset is rounded to whole millimetres: 10.2 becomes 10 and −3.1 becomes −3,
    // as the checks below show.
    Mouse(line, QEvent::MouseButtonRelease, grab + QPoint(Px(10.2), Px(-3.1)), Qt::LeftButton);

    EXPECT_EQ(line->X(), x0 + 10);
    EXPECT_EQ(line->Y(), y0 - 3);
    EXPECT_NE(window.preview()->panel()->DataImage(), before); // the surname moved with its line
    // A change to the layout switches the ribbon to the layout page.
    EXPECT_EQ(Tab(), QStringLiteral("tshMaket"));
    EXPECT_TRUE(Enabled("acUndo"));
    EXPECT_FALSE(Enabled("acRedo"));
    EXPECT_TRUE(Enabled("acSaveBlankSettings"));
    EXPECT_TRUE(ModifiedShown());

    // A drag of 0.4 mm worth of pixels rounds back: nothing pushed.
    const QPoint at = line->Geometry().topLeft() + QPoint(Px(3), line->DeltaY());
    Mouse(line, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // `int()` truncates: 0.4 mm of pixels is under half a millimetre, so the rounded move is 0 mm
    // and the undo stack keeps its single entry.
    Mouse(line, QEvent::MouseMove, at + QPoint(int(0.4 * state.Draw.ScaleX), 0), Qt::LeftButton);
    Mouse(line, QEvent::MouseButtonRelease, at + QPoint(int(0.4 * state.Draw.ScaleX), 0), Qt::LeftButton);
    EXPECT_EQ(line->X(), x0 + 10);
    EXPECT_EQ(state.Editor->UndoStack().size(), 1);

    // Undo puts it back and the layout counts as unchanged; redo again.
    Trigger("acUndo");
    EXPECT_EQ(LinePos(*line), (TLinePos{x0, line->Length(), y0}));
    EXPECT_EQ(window.preview()->panel()->DataImage(), before);
    EXPECT_FALSE(Enabled("acUndo"));
    EXPECT_TRUE(Enabled("acRedo"));
    // Saving is disabled again once undo returns to the state after import.
    EXPECT_FALSE(Enabled("acSaveBlankSettings"));
    EXPECT_FALSE(ModifiedShown());
    // Redo brings back the move together with the unsaved notice and the save action.
    Trigger("acRedo");
    EXPECT_EQ(line->X(), x0 + 10);
    EXPECT_EQ(line->Y(), y0 - 3);
    EXPECT_TRUE(Enabled("acSaveBlankSettings"));
    EXPECT_TRUE(ModifiedShown());
    EXPECT_FALSE(Enabled("acRedo"));
}

TEST_F(LineEditingWindow, RightClickThenArrowKeysAndUndo)
{
    TImgLine *line = state.Lines->SeriaLine;
    const TLinePos start = LinePos(*line);
    const QPoint at = line->Geometry().center();
    // A right-button press makes the line active, but a right drag leaves it in place and adds no
    // undo entry.
    Mouse(line, QEvent::MouseButtonPress, at, Qt::RightButton);
    Mouse(line, QEvent::MouseMove, at + QPoint(Px(6), Px(6)), Qt::RightButton);
    Mouse(line, QEvent::MouseButtonRelease, at + QPoint(Px(6), Px(6)), Qt::RightButton);
    EXPECT_EQ(state.ActiveLine, line);
    EXPECT_EQ(LinePos(*line), start);
    EXPECT_FALSE(Enabled("acUndo"));

    for (int i = 0; i < 3; ++i)
        Key(line, Qt::Key_Right);
    Key(line, Qt::Key_Right, Qt::NoModifier, true); // a held key's repeat moves nothing
    // With Ctrl, Down takes a fine step. Together with the pair below, the two fine steps total
    // 0.4 mm, which is 0.2 mm each.
    Key(line, Qt::Key_Down, Qt::ControlModifier);
    {
        // Ctrl let go just before the arrow: still the fine step.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
        // The step size follows the modifiers on the press, not on the release.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(Control(line), &press);
        QApplication::sendEvent(Control(line), &release);
    }
    EXPECT_EQ(line->X(), start.X + 3);
    // NEAR because a sum of 0.2 mm steps in double is inexact.
    EXPECT_NEAR(line->Y(), start.Y + 0.4, 1e-9);
    EXPECT_EQ(Tab(), QStringLiteral("tshMaket"));
    EXPECT_EQ(Status(2), ActiveLineStatus(line));
    EXPECT_TRUE(ModifiedShown());

    // Five undo steps: three Right presses and two Ctrl+Down presses, each its own entry. The
    // repeated key added none.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Enabled("acUndo")) << i;
        Trigger("acUndo");
    }
    EXPECT_EQ(LinePos(*line), start);
    EXPECT_FALSE(Enabled("acUndo"));
    EXPECT_FALSE(ModifiedShown());

    // On the back spread a vertical line ignores Up and Down.
    Trigger("acShowBack");
    // A vertical line from the back spread, activated with a click before the keys.
    TVertImgLine *vertical = state.Lines->LeftVertLines[1];
    const TLinePos v0 = LinePos(*vertical);
    Mouse(vertical, QEvent::MouseButtonPress, vertical->Geometry().center(), Qt::LeftButton);
    Mouse(vertical, QEvent::MouseButtonRelease, vertical->Geometry().center(), Qt::LeftButton);
    Key(vertical, Qt::Key_Up);
    EXPECT_EQ(LinePos(*vertical), v0);
    Key(vertical, Qt::Key_Left);
    EXPECT_EQ(vertical->X(), v0.X - 1);
    // A vertical line's status shows only the left offset, with no "зверху" part.
    EXPECT_EQ(Status(2), QStringLiteral("Лінія: зліва %1\u00A0мм").arg(v0.X - 1));
}

TEST_F(LineEditingWindow, ClickOnThePageClearsTheActiveLine)
{
    // Activation is needed for the focus checks at the end.
    Activate();
    TImgLine *line = state.Lines->SurnameLine;
    Mouse(line, QEvent::MouseButtonPress, line->Geometry().center(), Qt::LeftButton);
    Mouse(line, QEvent::MouseButtonRelease, line->Geometry().center(), Qt::LeftButton);
    ASSERT_EQ(state.ActiveLine, line);
    // Both positions are (5, 5) of the panel; the test takes this point to miss every line.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(window.preview()->panel(), &press);
    QApplication::sendEvent(window.preview()->panel(), &release);
    // A click on the page clears the active line, its active flag and status panel 2.
    EXPECT_EQ(state.ActiveLine, nullptr);
    EXPECT_FALSE(line->Active());
    EXPECT_TRUE(Status(2).isEmpty());
    // The arrows no longer reach the line.
    EXPECT_FALSE(Control(line)->hasFocus());
    // Focus moves to the panel itself, so later arrow keys go to the panel.
    EXPECT_EQ(QApplication::focusWidget(), window.preview()->panel());
}

TEST_F(LineEditingWindow, UndoAndRedoInTheRibbonAndThePreviewMenu)
{
    EXPECT_EQ(window.action(QStringLiteral("acUndo"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(window.action(QStringLiteral("acRedo"))->text(), QStringLiteral("Повторити"));
    EXPECT_EQ(window.action(QStringLiteral("acRedo"))->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
    // The preview's popup menu must start with undo, then redo.
    auto *menu = window.findChild<QMenu *>(QStringLiteral("MainPopupMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0], window.action(QStringLiteral("acUndo")));
    EXPECT_EQ(menu->actions()[1], window.action(QStringLiteral("acRedo")));
    QWidget *maket = window.findChild<QWidget *>(QStringLiteral("tshMaket"));
    // The buttons are searched on the "tshMaket" page only.
    const QList<QToolButton *> buttons = maket->findChildren<QToolButton *>();
    for (const char *name : {"acUndo", "acRedo"})
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                                [&](QToolButton *b) { return b->defaultAction() == window.action(QLatin1String(name)); }))
            << name;
}

TEST_F(LineEditingWindow, LinesAreNamedAndTabCyclesThroughTheShownSpread)
{
    // Every line control is named for a screen reader.
    for (TImgLine *line : state.Lines->All()) {
        EXPECT_FALSE(Control(line)->accessibleName().isEmpty()) << line->Name().toStdString();
        EXPECT_EQ(Control(line)->accessibleName(), line->AccessibleName());
    }
    // A line with a caption is named by its text; the check below makes sure that text is not
    // empty.
    EXPECT_EQ(Control(state.Lines->AttestationInfoFirstLine)->accessibleName(),
              state.Lines->AttestationInfoFirstLine->Text()); // its caption
    EXPECT_FALSE(state.Lines->AttestationInfoFirstLine->Text().isEmpty());
    EXPECT_EQ(Control(state.Lines->RegNumLine)->accessibleName(), QStringLiteral("Реєстраційний номер")); // no caption

    // Focus checks below need an active window.
    Activate();
    TImgLine *first = state.Lines->SurnameLine;
    Mouse(first, QEvent::MouseButtonPress, first->Geometry().center(), Qt::LeftButton);
    Mouse(first, QEvent::MouseButtonRelease, first->Geometry().center(), Qt::LeftButton);
    ASSERT_TRUE(Control(first)->hasFocus());

    // Each visible title-spread control adds 1, because a bool converts to 0 or 1.
    int shown = 0;
    for (TImgLine *line : state.Lines->TitulLines)
        shown += Control(line)->isVisible();
    // More than 10 lines makes the cycle check below meaningful.
    ASSERT_GT(shown, 10);
    QSet<TImgLine *> visited;
    // Presses Tab as many times as there are shown lines. Each press must land on a title line
    // control and make its line active.
    for (int i = 0; i < shown; ++i) {
        QWidget *focused = QApplication::focusWidget();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focused, &tab);
        auto *now = qobject_cast<TLineControl *>(QApplication::focusWidget());
        ASSERT_NE(now, nullptr) << "Tab left the preview at step " << i;
        EXPECT_EQ(now->line()->Part(), pTitul);
        EXPECT_EQ(state.ActiveLine, now->line()); // the focused line is the active one
        visited.insert(now->line());
    }
    // No line was visited twice, so `shown` presses cover every shown line once and the last press
    // returns to the first.
    EXPECT_EQ(visited.size(), shown);
    EXPECT_EQ(state.ActiveLine, first); // round the page and back
    // Back-tab then Tab comes back to the same line.
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &backtab);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    EXPECT_EQ(state.ActiveLine, first);
    // The keys move the line reached by Tab.
    Key(first, Qt::Key_Left);
    EXPECT_TRUE(Enabled("acUndo"));
    // Ctrl+Tab leaves the lines for the window's other controls.
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &ctrlTab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(qobject_cast<TLineControl *>(QApplication::focusWidget()), nullptr);
}

TEST_F(LineEditingWindow, ClosingAPanelGivesTheFocusBackAndNoLineIsChosenByAccident)
{
    Activate();
    auto *list = window.findChild<QWidget *>(QStringLiteral("lbPupils"));
    auto *panel = window.findChild<QWidget *>(QStringLiteral("SchoolNamePanel"));
    auto *name = window.findChild<QWidget *>(QStringLiteral("mmSchool"));
    // The panel is closed by its OK button, its Cancel button, or the Escape key, in turn.
    const QString ways[] = {QStringLiteral("btnOK"), QStringLiteral("btnCancel"), QStringLiteral("Escape")};
    for (const QString &way : ways) {
        SCOPED_TRACE(way.toStdString());
        // The pupils list takes the focus before each opening, so the check below knows where the
        // focus should return.
        list->setFocus(Qt::MouseFocusReason);
        window.action(QStringLiteral("acSchoolName"))->trigger();
        ProcessEvents();
        // Opening the panel shows it and puts the focus in the school-name field.
        ASSERT_TRUE(panel->isVisible());
        ASSERT_TRUE(name->hasFocus());
        if (way == QLatin1String("Escape")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(name, &press);
            QApplication::sendEvent(name, &release);
        } else {
            panel->findChild<QPushButton *>(way)->click();
        }
        ProcessEvents();
        EXPECT_FALSE(panel->isVisible());
        // Closing returns the focus to the pupils list, whichever way was used.
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(state.ActiveLine, nullptr);
        // The next arrow goes to the list, not to a layout line.
        for (const int key : {Qt::Key_Down, Qt::Key_Up}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
        // After the arrows, neither an undo entry nor a layout change may appear.
        EXPECT_FALSE(Enabled("acUndo"));
        EXPECT_FALSE(state.Layout->Modified());
    }
    // The focus put on a line some other way than a click or Tab from the
    // page chooses nothing, and its arrows move nothing.
    TImgLine *seria = state.Lines->SeriaLine;
    const double y = seria->Y();
    // Unlike the Tab key in the earlier test, a direct `setFocus` with the same reason makes no
    // line active.
    Control(seria)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(state.ActiveLine, nullptr);
    Key(seria, Qt::Key_Down);
    EXPECT_EQ(seria->Y(), y);
    EXPECT_FALSE(state.Layout->Modified());
}

// The spread switched while a line is active (its control has the focus and
// is hidden): no line of the other spread becomes active by itself, and the
// arrows move none.
TEST_F(LineEditingWindow, SwitchingTheSpreadChoosesNoLineByItself)
{
    Activate();
    for (const char *to : {"acShowBack", "acBackSmall", "acShowTitul"}) {
        SCOPED_TRACE(to);
        // Starts from the spread opposite to the switch's target, so each switch changes the shown
        // spread.
        window.preview()->ShowPage(QLatin1String(to) == QLatin1String("acShowTitul") ? pBack : pTitul);
        ProcessEvents();
        const TPart from = state.CurrentPage;
        TImgLine *line = nullptr;
        // Takes the first line of the current spread whose control is visible.
        for (TImgLine *l : state.Lines->All())
            if (l->Part() == from && Control(l)->isVisible()) {
                line = l;
                break;
            }
        ASSERT_NE(line, nullptr);
        // The grab point lies 2 mm in from the left edge and `DeltaY` down, on the line.
        const QPoint at = line->Geometry().topLeft() + QPoint(Px(2), line->DeltaY());
        Mouse(line, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(line, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        ASSERT_EQ(state.ActiveLine, line);
        ASSERT_TRUE(Control(line)->hasFocus());

        Trigger(to);
        ProcessEvents();
        ASSERT_NE(state.CurrentPage, from);
        auto *focused = qobject_cast<TLineControl *>(QApplication::focusWidget());
        // The streamed message is evaluated only when the check fails, that is, when `focused` is
        // not null.
        EXPECT_EQ(focused, nullptr) << "the focus went to " << focused->line()->Name().toStdString();
        // On failure, `ActiveLine` is neither null nor the clicked line, so it can be read.
        EXPECT_TRUE(state.ActiveLine == nullptr || state.ActiveLine == line)
            << state.ActiveLine->Name().toStdString() << " became active by itself";
        // The arrows move nothing on the spread now shown.
        QHash<TImgLine *, QPair<int, double>> places;
        for (TImgLine *l : state.Lines->All())
            places.insert(l, {l->X(), l->Y()});
        for (const int key : {Qt::Key_Down, Qt::Key_Right}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
        for (TImgLine *l : state.Lines->All())
            EXPECT_EQ(places.value(l), qMakePair(l->X(), l->Y())) << l->Name().toStdString() << " moved";
        EXPECT_FALSE(state.Layout->Modified());
    }
}

TEST_F(LineEditingWindow, ADragMovesEveryLinkedLineOnScreenAsItGoes)
{
    TImgLine *line = state.Lines->SurnameLine;
    const QList<TImgLine *> all = state.Lines->All();
    // Takes the on-screen geometry of every line's control at the moment of the call.
    auto places = [&] {
        QHash<TImgLine *, QRect> at;
        for (TImgLine *l : all)
            at.insert(l, Control(l)->geometry());
        return at;
    };
    // Down: the rows ruled below the surname line on the blank move too;
    // right: the lines tied to its left end follow.
    for (const QPoint by : {QPoint(0, Px(7)), QPoint(Px(4), 0)}) {
        SCOPED_TRACE(by.y() ? "down" : "right");
        const QHash<TImgLine *, QRect> before = places();
        const QImage blankBefore = window.preview()->panel()->BlankImage();
        const QPoint grab = line->Geometry().topLeft() + QPoint(Px(3), line->DeltaY());
        Mouse(line, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        Mouse(line, QEvent::MouseMove, grab + by, Qt::LeftButton);
        // Taken before the release, so it shows what the screen holds mid-drag.
        const QHash<TImgLine *, QRect> during = places();
        const QImage blankDuring = window.preview()->panel()->BlankImage();
        Mouse(line, QEvent::MouseButtonRelease, grab + by, Qt::LeftButton);
        const QHash<TImgLine *, QRect> after = places();
        int moved = 0;
        for (TImgLine *l : all) {
            moved += after[l] != before[l];
            // Each linked line must already be drawn in its final place while the drag goes on.
            EXPECT_EQ(during[l], after[l]) << l->Name().toStdString() << " is shown in one place during the drag, "
                                           << "another after it";
        }
        // Moving right must move at least the line and one tied line; moving down must move at
        // least the line itself.
        EXPECT_GE(moved, by.x() ? 2 : 1);
        // Unlike the data picture in the first test, the blank is redrawn during the drag.
        EXPECT_NE(blankDuring, blankBefore);
        EXPECT_EQ(blankDuring, window.preview()->panel()->BlankImage()) << "the blank during the drag is not the one after it";
    }
}

TEST_F(LineEditingWindow, PartsSliderThereAndBackDrawsEverythingInItsPlace)
{
    auto *slider = window.findChild<QSlider *>(QStringLiteral("sl3parts"));
    // The slider starts at 1, which matches 3-parts mode on, as the check of `b3PartsMode` below
    // shows.
    ASSERT_EQ(slider->value(), 1);
    const int surname = state.Draw.SurnameCenterX, qwork = state.Draw.QWorkCenterX;
    // Showing the title spread before the snapshot makes both pictures come from the same spread.
    window.preview()->ShowPage(pTitul);
    const QImage data = window.preview()->panel()->DataImage();
    slider->setValue(0);
    ProcessEvents();
    EXPECT_FALSE(state.b3PartsMode);
    // Returning the slider to 1 must bring back the centre positions saved at the start.
    slider->setValue(1);
    ProcessEvents();
    EXPECT_TRUE(state.b3PartsMode);
    EXPECT_EQ(state.Draw.SurnameCenterX, surname);
    EXPECT_EQ(state.Draw.QWorkCenterX, qwork);
    window.preview()->ShowPage(pTitul);
    EXPECT_EQ(window.preview()->panel()->DataImage(), data) << "the title spread differs from the one after the start";
}

TEST_F(LineEditingWindow, ClosingWithUnsavedChangesAndNoNameChosenKeepsTheWindowAndTheChanges)
{
    TImgLine *line = state.Lines->SurnameLine;
    const QPoint at = line->Geometry().topLeft() + QPoint(Px(3), line->DeltaY());
    Mouse(line, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // A 2 mm drag makes the layout count as modified before the close.
    Mouse(line, QEvent::MouseMove, at + QPoint(Px(2), 0), Qt::LeftButton);
    Mouse(line, QEvent::MouseButtonRelease, at + QPoint(Px(2), 0), Qt::LeftButton);
    ASSERT_TRUE(window.IsLayoutModified());
    const int x = line->X();
    QStringList asked;
    // Yes answers the unsaved-changes question, which leads to the save dialog.
    AnswerWith(window, asked, QMessageBox::Yes);
    int dialogs = 0;
    // Counts only save dialogs, and returns an empty name as if the user cancelled.
    window.FileDialogHook = [&](bool save, const QString &) {
        dialogs += save;
        return QString(); // "Зберегти як" cancelled
    };
    // `close()` returns false, so the window refused to close.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsLayoutModified());
    // Cancelling the save keeps the window, the modified state and the moved line.
    EXPECT_EQ(line->X(), x);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Зміни макета не збережено")));
}
