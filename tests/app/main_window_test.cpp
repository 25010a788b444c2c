/*
 * Drives the program's main window through its actions, its child widgets found by object name and
 * the TAppState it shares with the tests, using GoogleTest. Each fixture test makes a temporary
 * user folder, a state over it and a window over that state, then calls Start, which shows the
 * window and waits for it to report that it has started. Message boxes are routed into a string
 * list through AnswerWith, and file and desktop requests go through hooks. The tests can therefore
 * pick answers and read what was said with no user at the screen. Several tests close the window
 * and build a second one over the same folders to check what a restart keeps.
 */
#include "app/ui/main_window.h"
#include "check/group_check.h"
#include "check/ui/group_check_commands.h"
#include "import/ui/import_commands.h"
#include "layout/layout_files.h"
#include "layout/ui/layout_tab.h"
#include "preview/ui/preview.h"
#include "print/ui/pdf_commands.h"
#include "print/ui/print_tab.h"
#include "render/ui/font_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

namespace {
// A failing ASSERT_TRUE returns only from this void helper, because gtest's fatal assertions need
// a void function, so the calling test body goes on after recording the failure.
void waitStarted(TMainF &w)
{
    ASSERT_TRUE(ShowStarted(w));
}

// A main window over a fresh user folder; message boxes are answered with OK
// and recorded.
class MainWindowTest : public ::testing::Test {
protected:
    // Routing is set up in the constructor body, after every member exists, so boxes raised while
    // the window starts are already captured; tests needing another answer call AnswerWith again
    // with a button.
    MainWindowTest() { AnswerWith(window, messages); }
    // Start is kept apart from construction so a test can first resize the window, set a startup
    // sheet, damage the settings or install hooks that must be in place before the window starts.
    void Start()
    {
        window.show();
        waitStarted(window);
    }

    // Members are built in declaration order: the folder exists before the state takes its folders
    // from it, and the state exists before the window is built over it.
    QTemporaryDir dir;
    TAppState state{FoldersIn(dir)};
    TMainF window{state};
    QStringList messages;
};
} // namespace

// Before Start the caption has only the program name; after Start it also names the default
// layout. Printing stays off because no graduate is imported yet.
TEST_F(MainWindowTest, CaptionAndStartState)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Бланкер 6.3.1"));
    EXPECT_FALSE(window.isStarted());
    Start();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Бланкер 6.3.1 — макет «Типовий»"));
    EXPECT_FALSE(window.action(QStringLiteral("acPrint"))->isEnabled());
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("SchoolNamePanel"))->isVisible());
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("WaitPanel"))->isVisible());
}

TEST_F(MainWindowTest, SchoolNameOkSavesAndCancelBringsBackTheSavedName)
{
    Start();
    auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"));
    auto *panel = window.findChild<QWidget *>(QStringLiteral("SchoolNamePanel"));

    window.action(QStringLiteral("acSchoolName"))->trigger();
    EXPECT_TRUE(panel->isVisible());
    memo->setPlainText(QStringLiteral("Політехнічний коледж\nм. Київ"));
    panel->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(window.action(QStringLiteral("acSchoolName"))->isChecked());
    EXPECT_EQ(state.SchoolName, QStringLiteral("Політехнічний коледж\nм. Київ"));
    {
        // A second state over the same folders, filled only by LoadSettings, proves the name
        // reached the settings on disk and not only the state in memory.
        TAppState saved(state.Folders);
        TSettingsStore(saved).LoadSettings(true);
        EXPECT_EQ(saved.SchoolName, state.SchoolName);
    }

    // This name is never confirmed, so after Cancel both the memo and the state must still hold
    // the two-line name saved above.
    window.action(QStringLiteral("acSchoolName"))->trigger();
    memo->setPlainText(QStringLiteral("Не підтверджена назва"));
    panel->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Політехнічний коледж\nм. Київ"));
    EXPECT_EQ(state.SchoolName, QStringLiteral("Політехнічний коледж\nм. Київ"));
}

// ZView is changed directly in the state, so the 3 read back from the reloaded settings can only
// come from the save that closing performs.
TEST_F(MainWindowTest, ClosingWritesTheSettings)
{
    Start();
    state.ZView = 3;
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(QFile::exists(state.Folders.UserDataDir + QStringLiteral("common.dat")));
    TAppState saved(state.Folders);
    TSettingsStore(saved).LoadSettings(false);
    EXPECT_EQ(saved.ZView, 3);
}

#include <QListWidget>
#include <QTabWidget>

namespace {
// BLANKER_BIN_DIR must be a string literal, since it is joined to "/sample/" by literal
// concatenation; sample("sample-5.xlsx") gives that folder followed by /sample/sample-5.xlsx.
QString sample(const char *name)
{
    return QStringLiteral(BLANKER_BIN_DIR "/sample/") + QLatin1String(name);
}
} // namespace

// The dialog hook answers any request with sample-100.xlsx, so triggering acImportFromExcel
// imports it without a dialog.
TEST_F(MainWindowTest, ImportFillsTheListAndShowsThePrintTab)
{
    Start();
    window.FileDialogHook = [](bool, const QString &) { return sample("sample-100.xlsx"); };
    window.action(QStringLiteral("acImportFromExcel"))->trigger();
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lbPupils"));
    // The list mirrors the state one to one and starts on the first graduate, with PupilIndex
    // following that row; more than ten rows show that a real sheet was read.
    EXPECT_EQ(list->count(), state.Pupils.size());
    EXPECT_GT(list->count(), 10);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(state.PupilIndex, 0);
    // The action's name is streamed into the failure so the command left off is identified.
    for (const char *name : {"acPrint", "acSelectPrinter", "acPrintGroup"})
        EXPECT_TRUE(window.action(QLatin1String(name))->isEnabled()) << name;
    EXPECT_EQ(list->item(0)->text(), state.Pupils[0].FIO);
    EXPECT_TRUE(state.Marks.UseECTS); // C1 of that sheet is 100
    // After an import the ribbon moves to the page named tshPrint, and the wait panel shown during
    // the import is hidden again.
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("sPageControl1"));
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("tshPrint"));
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("WaitPanel"))->isVisible());

    // A file that is no workbook is refused with a message; the graduates stay.
    const int before = list->count();
    // The file starts with the zip local-header signature that every xlsx container has, followed
    // by text that is no archive, so only its first bytes and its extension look like a workbook.
    const QString bad = dir.filePath(QStringLiteral("bad.xlsx"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 this is not a workbook");
    f.close();
    messages.clear();
    // ImportSheet is called directly, past the hook; exactly one could-not-open message must come
    // back, and neither the list nor the state may lose the graduates imported before.
    window.imports()->ImportSheet(bad);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Не вдалося відкрити файл"))) << messages[0].toStdString();
    EXPECT_EQ(list->count(), before);
    EXPECT_EQ(state.Pupils.size(), before);
}

// A sheet given at start is imported only after the window has started, so events are pumped until
// graduates appear.
TEST_F(MainWindowTest, SheetGivenAtStartIsImportedAfterTheStart)
{
    window.setStartupSheet(sample("sample-5.xlsx"));
    Start();
    QElapsedTimer t;
    t.start();
    // The loop gives up after ten seconds, each pass processing events for at most 20 ms, so a
    // hung import fails on the count below instead of blocking.
    while (state.Pupils.isEmpty() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // This sheet yields 25 graduates and leaves ECTS off, with MarkSystem at 0.
    EXPECT_EQ(state.Pupils.size(), 25);
    EXPECT_FALSE(state.Marks.UseECTS);
    EXPECT_EQ(state.Marks.MarkSystem, 0);
}

TEST_F(MainWindowTest, LayoutCommands)
{
    AnswerWith(window, messages, QMessageBox::Yes);
    Start();
    // Restoring the default is offered only while another layout is in use, so it is off after a
    // fresh start.
    EXPECT_FALSE(window.action(QStringLiteral("acRestoreDefaultBlank"))->isEnabled());

    const QString saved = dir.filePath(QStringLiteral("Мій макет.txt"));
    // Save requests get a .txt name and open requests get x.doc, so one hook serves both the
    // save-as step and the refused open below.
    window.FileDialogHook = [&](bool save, const QString &) { return save ? saved : dir.filePath(QStringLiteral("x.doc")); };
    EXPECT_TRUE(window.layoutTab()->SaveLayoutAs());
    // The saved file has the extension replaced, Мій макет.txt becoming Мій макет.mkt, and the
    // caption names the layout by that base name.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Мій макет.mkt"))));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Бланкер 6.3.1 — макет «Мій макет»"));

    window.action(QStringLiteral("acOpenBlank"))->trigger();
    EXPECT_EQ(messages.value(0), QStringLiteral("Формат файлу не підтримується"));

    window.FileDialogHook = [&](bool, const QString &) { return dir.filePath(QStringLiteral("Мій макет.mkt")); };
    // Opening the layout just saved makes it the one in use, which enables the restore command.
    window.action(QStringLiteral("acOpenBlank"))->trigger();
    EXPECT_TRUE(window.action(QStringLiteral("acRestoreDefaultBlank"))->isEnabled());
    messages.clear();
    window.action(QStringLiteral("acRestoreDefaultBlank"))->trigger();
    // Restoring asks first and then confirms, giving exactly these two messages in order;
    // afterwards the caption names the default layout and no layout file is remembered.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Відновити типовий макет?\rЛінії й структуру бланка буде замінено тими, що постачаються з програмою."),
                                     QStringLiteral("Відновлено типовий макет.")}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Бланкер 6.3.1 — макет «Типовий»"));
    EXPECT_TRUE(state.LastMaketFileName.isEmpty());
}

// The unsaved-layout question is answered Cancel, so close() returns false and the window stays
// shown, while the settings file is still written.
TEST_F(MainWindowTest, ClosingWithUnsavedLayoutAnsweredCancelStaysOpen)
{
    AnswerWith(window, messages, QMessageBox::Cancel);
    Start();
    // SetModified marks the layout changed without editing a line, which is enough for closing to
    // ask.
    state.Layout->SetModified(true);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Зміни макета не збережено. Зберегти?")});
    // The settings were written all the same.
    EXPECT_TRUE(QFile::exists(state.Folders.UserDataDir + QStringLiteral("common.dat")));

    messages.clear();
    // Answering No to the same question lets the close go through without saving the layout.
    AnswerWith(window, messages, QMessageBox::No);
    EXPECT_TRUE(window.close());
}

// Tag 3 reaches FontSchool and -1 asks to restore every default after a confirmation, as the
// checks below show.
TEST_F(MainWindowTest, FontsAndZStyle)
{
    AnswerWith(window, messages, QMessageBox::No);
    Start();
    // The five fonts of a fresh start are copied by value, so later changes in the state cannot
    // alter this reference.
    QList<TDtkFont> firstStart;
    for (int tag = 1; tag <= 5; ++tag)
        firstStart.append(*state.FontByTag(tag));
    QFont chosen(QStringLiteral("Liberation Sans"));
    chosen.setPointSize(14);
    chosen.setBold(false);
    chosen.setItalic(false);
    window.fonts()->ApplyChosenFont(3, chosen);
    EXPECT_EQ(state.FontSchool.Name, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(state.FontSchool.Size, 14);
    EXPECT_FALSE(state.FontSchool.Bold);

    // Restoring the defaults answered No changes nothing; Yes restores all five.
    window.fonts()->ApplyChosenFont(-1);
    // With No as the answer, the size of 14 set above survives the restore request.
    EXPECT_EQ(state.FontSchool.Size, 14);
    AnswerWith(window, messages, QMessageBox::Yes);
    window.fonts()->ApplyChosenFont(-1);
    // After Yes the school font is back at 11 points and the FIO font at 12, bold and italic, and
    // each of the five fonts equals its copy from the first start.
    EXPECT_EQ(state.FontSchool.Size, 11);
    EXPECT_EQ(state.FontFIO.Size, 12);
    EXPECT_TRUE(state.FontFIO.Bold);
    EXPECT_TRUE(state.FontFIO.Italic);
    // Exactly the fonts of the first start (bold italic marks and subjects).
    for (int tag = 1; tag <= 5; ++tag)
        EXPECT_EQ(*state.FontByTag(tag), firstStart[tag - 1]) << "font " << tag;
    // The last message recorded is the restore question, so the change was asked about first.
    EXPECT_EQ(messages.last(), QStringLiteral("Повернути всім шрифтам типові налаштування?"));

    window.findChild<QAction *>(QStringLiteral("mPrintedZ"))->trigger();
    EXPECT_EQ(state.ZView, 3);
}

#include "layout/line_editor.h"
#include "layout/line_set.h"
#include "preview/ui/preview_panel.h"

#include <QSlider>

// The window is resized before Start so the fit zoom is computed for 1200 by 800.
TEST_F(MainWindowTest, PreviewZoomPagesAndTheBlank)
{
    window.resize(1200, 800);
    Start();
    auto *track = window.findChild<QSlider *>(QStringLiteral("ZoomTrackBar"));
    // Right after start the preview shows the fit zoom.
    EXPECT_EQ(track->value(), state.FitZoomPercent);
    // The slider shows the fit zoom, and the panel takes exactly the size the zoom model computes.
    EXPECT_GE(state.FitZoomPercent, 40);
    EXPECT_EQ(window.preview()->panel()->size(), window.preview()->zoom().PanelSize());
    // The fit command is off while the fit zoom is shown, on once the zoom changes.
    auto idle = [] {
        // Events are processed for 400 ms, so the enabled state of acZoomToFit is read only after
        // pending updates had time to run.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    idle();
    // The fit command is off while the fit zoom is shown and turns on once acZoomIn moves away
    // from it.
    EXPECT_FALSE(window.action(QStringLiteral("acZoomToFit"))->isEnabled());
    window.action(QStringLiteral("acZoomIn"))->trigger();
    idle();
    EXPECT_TRUE(window.action(QStringLiteral("acZoomToFit"))->isEnabled());
    window.action(QStringLiteral("acZoomToFit"))->trigger();
    EXPECT_EQ(track->value(), state.FitZoomPercent);
    window.action(QStringLiteral("acZoomIn"))->trigger();
    // Zooming in adds 10 and stops at 200: from a fit of 64 the slider shows 74, from 195 it shows
    // 200.
    EXPECT_EQ(track->value(), std::min(200, state.FitZoomPercent + 10));
    window.action(QStringLiteral("acZoomTo100"))->trigger();
    // At 100 percent the sides 297 and 209 are scaled and rounded half to even; with a scale of
    // 2.5, 742.5 becomes 742.
    EXPECT_EQ(window.preview()->panel()->size(), QSize(RoundHalfEven(297 * state.Draw.ScaleX), RoundHalfEven(209 * state.Draw.ScaleY)));

    // The blank drawn on the preview is not white; the data of a graduate is.
    const QImage blank = window.preview()->panel()->BlankImage();
    // pixel() returns a QRgb, so the comparison with 0 checks that the point at mid-width and a
    // third of the height down is not fully transparent black.
    EXPECT_NE(blank.pixel(blank.width() / 2, blank.height() / 3), 0u);

    // The blank hidden stays hidden across a page switch, and no line shows.
    window.action(QStringLiteral("acBlankAppearance"))->trigger();
    // The first acBlankAppearance hides the blank; switching to the back with acShowBack must show
    // neither the blank nor any line.
    EXPECT_FALSE(window.preview()->panel()->BlankVisible());
    window.action(QStringLiteral("acShowBack"))->trigger();
    EXPECT_EQ(state.CurrentPage, pBack);
    EXPECT_FALSE(window.preview()->panel()->BlankVisible());
    for (TImgLine *line : state.Lines->All())
        EXPECT_FALSE(line->Visible()) << line->Name().toStdString();
    // Shown again, the blank brings back exactly the lines whose part is the back, the page now
    // shown; more than five prove the back is drawn.
    window.action(QStringLiteral("acBlankAppearance"))->trigger();
    int shown = 0;
    for (TImgLine *line : state.Lines->All()) {
        EXPECT_EQ(line->Visible(), line->Part() == pBack) << line->Name().toStdString();
        shown += line->Visible();
    }
    EXPECT_GT(shown, 5);
    // acTitulSmall returns to the title page and checks acShowTitul.
    window.action(QStringLiteral("acTitulSmall"))->trigger();
    EXPECT_EQ(state.CurrentPage, pTitul);
    EXPECT_TRUE(window.action(QStringLiteral("acShowTitul"))->isChecked());
}

// Making a line active and then clicking a graduate must drop the active line, move PupilIndex and
// redraw the data image.
TEST_F(MainWindowTest, ClickOnAGraduateDrawsItAndClearsTheActiveLine)
{
    Start();
    const QImage empty = window.preview()->panel()->DataImage();
    window.imports()->ImportSheet(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"));
    const QImage first = window.preview()->panel()->DataImage();
    EXPECT_NE(first, empty);

    TImgLine *line = state.Lines->SurnameLine;
    // SetActiveLine records the line in the state and marks the line itself active.
    state.Editor->SetActiveLine(line);
    EXPECT_EQ(state.ActiveLine, line);
    EXPECT_TRUE(line->Active());

    auto *list = window.findChild<QListWidget *>(QStringLiteral("lbPupils"));
    list->setCurrentRow(1);
    // setCurrentRow does not emit itemClicked, so the signal is emitted by hand to reach the
    // window's click handling as a mouse click would.
    Q_EMIT list->itemClicked(list->item(1));
    EXPECT_EQ(state.ActiveLine, nullptr);
    EXPECT_FALSE(line->Active());
    EXPECT_EQ(state.PupilIndex, 1);
    EXPECT_NE(window.preview()->panel()->DataImage(), first);
}

// Unreadable settings are reported once, the file is kept as common.dat.bad, and defaults apply,
// such as AutoNext on and a 12-point FIO font.
TEST_F(MainWindowTest, DamagedSettingsAreToldOnceAndDefaultsApply)
{
    WriteAll(state.Folders.UserDataDir + QStringLiteral("common.dat"), "not the settings of this program");
    Start();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("common.dat.bad"))) << messages[0].toStdString();
    EXPECT_TRUE(QFile::exists(state.Folders.UserDataDir + QStringLiteral("common.dat.bad")));
    EXPECT_TRUE(state.Print.AutoNext);
    EXPECT_EQ(state.FontFIO.Size, 12);
}

#include "window/translations.h"

#include <QMessageBox>

TEST(QtTranslation, StandardButtonsSpeakUkrainian)
{
    // The streamed text names the package providing the translation, so a missing package is told
    // apart from a wrong label.
    ASSERT_TRUE(InstallUkrainianQtTranslation(*QCoreApplication::instance()))
        << "Qt's Ukrainian translation (qt6-translations-l10n) is missing";
    QMessageBox box(QMessageBox::Question, QStringLiteral("Бланкер"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    // Qt marks the mnemonic letter with an ampersand; removing it compares the bare words, the
    // Ukrainian for Yes, No, Cancel and OK.
    auto text = [&](QMessageBox::StandardButton b) { return box.button(b)->text().remove(u'&'); };
    EXPECT_EQ(text(QMessageBox::Yes), QStringLiteral("Так"));
    EXPECT_EQ(text(QMessageBox::No), QStringLiteral("Ні"));
    EXPECT_EQ(text(QMessageBox::Cancel), QStringLiteral("Скасувати"));
    EXPECT_EQ(text(QMessageBox::Ok), QStringLiteral("Гаразд"));
}

#include "window/icons.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

// At 1024 by 700 a long check result must not push the zoom figure or the zoom controls out of the
// window.
TEST_F(MainWindowTest, SmallWindowKeepsTheZoomControlsAndTheIconsInARow)
{
    window.resize(1024, 700);
    Start();
    // With a long check result beside them, the zoom figure and the zoom
    // controls of the status bar stay whole inside the window.
    window.groupCheck()->checkStatusLabel()->setText(QStringLiteral("Перевірка: 76 помилок і 8 попереджень"));
    QCoreApplication::processEvents();
    auto *zoomText = window.findChild<QLabel *>(QStringLiteral("statusPanel3"));
    ASSERT_NE(zoomText, nullptr);
    // A label at least as wide as its size hint shows its text uncut.
    EXPECT_GE(zoomText->width(), zoomText->sizeHint().width()) << zoomText->text().toStdString();
    for (const char *name : {"btnZoomTo100", "btnZoomToFit", "btnZoomOut", "ZoomTrackBar", "btnZoomIn"}) {
        auto *w = window.findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        // QRect::right() is left plus width minus one, so a right edge at most width minus one
        // keeps the widget's last column inside the window.
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_LE(r.right(), window.width() - 1) << name;
        EXPECT_GE(r.left(), 0) << name;
    }
    // The large buttons of a ribbon page put their icons in one row, whether
    // their captions take one line or two.
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("sPageControl1"));
    ASSERT_NE(tabs, nullptr);
    // Each ribbon page is made current in turn so its buttons are laid out and visible before
    // positions are read.
    for (int t = 0; t < tabs->count(); ++t) {
        tabs->setCurrentIndex(t);
        QCoreApplication::processEvents();
        QList<int> tops;
        for (QToolButton *b : tabs->widget(t)->findChildren<QToolButton *>())
            if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && b->isVisibleTo(tabs->widget(t))) {
                // Only large buttons count, those with the caption under the icon and visible
                // within the page; their tops in page coordinates must agree.
                tops.append(b->mapTo(tabs->widget(t), QPoint(0, 0)).y());
                // Never squeezed into an elided caption.
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            }
        // Each top is compared with the first, so a button set lower by a two-line caption fails
        // under its tab's name.
        for (int top : tops)
            EXPECT_EQ(top, tops.first()) << tabs->tabText(t).toStdString();
    }
    // No command shows the box of a letter the icon font lacks: the symbols
    // it lacks are drawn as shapes.
    const QImage missing = GlyphIcon(QString(QChar(0xE000)), Qt::blue).pixmap(32).toImage();
    const QImage printer = GlyphIcon(QStringLiteral("⎙"), Qt::blue).pixmap(32).toImage();
    EXPECT_NE(printer, missing);
    for (QAction *a : window.findChildren<QAction *>()) {
        // Actions without an icon are skipped; each other ac command's icon at 32 pixels must
        // differ from that reference.
        if (a->objectName().startsWith(QLatin1String("ac")) && !a->icon().isNull()) {
            EXPECT_NE(a->icon().pixmap(32).toImage(), missing) << a->objectName().toStdString();
        }
    }
}

#include <QKeyEvent>
#include <QLabel>

// Each key sent to the focused list must move the row, carry PupilIndex along, redraw the data and
// clear the active line set just before.
TEST_F(MainWindowTest, KeysInTheGraduateListShowTheGraduateTheyReach)
{
    Start();
    window.imports()->ImportSheet(sample("sample-5.xlsx"));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lbPupils"));
    list->setFocus();
    QImage shown = window.preview()->panel()->DataImage();
    // The order lets every key move: Down leaves row 0, End goes last, Up leaves it, Home returns
    // to 0, PageDown moves down and PageUp back.
    for (const int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Up, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageUp}) {
        // The line is made active again before each key, since the previous key cleared it.
        state.Editor->SetActiveLine(state.Lines->SeriaLine);
        const int row = list->currentRow();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
        // ASSERT stops the loop when a key does not move the row, as the checks after it would
        // then compare against a stale image.
        ASSERT_NE(list->currentRow(), row) << key;
        EXPECT_EQ(state.PupilIndex, list->currentRow()) << key;
        EXPECT_NE(window.preview()->panel()->DataImage(), shown) << key;
        EXPECT_EQ(state.ActiveLine, nullptr) << key;
        shown = window.preview()->panel()->DataImage();
    }
    EXPECT_EQ(state.PupilIndex, list->currentRow());
}

// Typing in the memo redraws the preview at once, and Cancel must bring the data image back
// unchanged.
TEST_F(MainWindowTest, CancelledInstitutionNameLeavesNothingOnThePreview)
{
    Start();
    window.imports()->ImportSheet(sample("sample-5.xlsx"));
    const QImage before = window.preview()->panel()->DataImage();
    window.action(QStringLiteral("acSchoolName"))->trigger();
    window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Назва, яку скасують"));
    EXPECT_NE(window.preview()->panel()->DataImage(), before); // the preview follows the typing
    window.findChild<QWidget *>(QStringLiteral("SchoolNamePanel"))
        ->findChild<QPushButton *>(QStringLiteral("btnCancel"))
        ->click();
    EXPECT_EQ(window.preview()->panel()->DataImage(), before);
}

TEST_F(MainWindowTest, PartsSliderShowsTheModeOfTheLayoutInUse)
{
    // The two-part layout is copied out of the program folder, so the path remembered later is the
    // copy's.
    const QString twoParts = dir.filePath(QStringLiteral("дві частини.mkt"));
    ASSERT_TRUE(QFile::copy(state.Folders.ExeDir + QStringLiteral("default2p.mkt"), twoParts));
    Start();
    auto *slider = window.findChild<QSlider *>(QStringLiteral("sl3parts"));
    // With the default layout the slider stands at 1; after opening the two-part layout
    // b3PartsMode is false and the slider shows 0.
    EXPECT_EQ(slider->value(), 1);
    window.FileDialogHook = [&](bool, const QString &) { return twoParts; };
    window.action(QStringLiteral("acOpenBlank"))->trigger();
    QCoreApplication::processEvents(); // the parts mode of the structure read is posted
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_FALSE(state.b3PartsMode);
    EXPECT_EQ(slider->value(), 0);
    // Closing stores the layout in use, which the second window below reads.
    EXPECT_TRUE(window.close());

    // Started again with that layout remembered.
    TAppState again(state.Folders);
    // The second state and window model the next start over the same folders, with their messages
    // in a list of their own.
    TMainF second(again);
    QStringList secondMessages;
    AnswerWith(second, secondMessages);
    second.show();
    waitStarted(second);
    // The extra processEvents lets the posted parts mode arrive before the slider is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(again.LastMaketFileName, twoParts);
    EXPECT_FALSE(again.b3PartsMode);
    EXPECT_EQ(second.findChild<QSlider *>(QStringLiteral("sl3parts"))->value(), 0);
}

// The command reads as saving the layout's changes, answers Ctrl+S, and stays off until the layout
// changes.
TEST_F(MainWindowTest, SaveLayoutCommandReadsAsTheChangesAndAnswersCtrlS)
{
    QAction *save = window.action(QStringLiteral("acSaveBlankSettings"));
    EXPECT_EQ(save->text(), QStringLiteral("Зберегти зміни макета"));
    EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    Start();
    EXPECT_FALSE(save->isEnabled());
    // A click on the notice saves like the command: the default layout asks for a name.
    QString asked;
    // The hook records whether a save or an open was requested and always answers with мій.mkt in
    // the temporary folder.
    window.FileDialogHook = [&](bool isSave, const QString &) {
        asked = isSave ? QStringLiteral("save") : QStringLiteral("open");
        return dir.filePath(QStringLiteral("мій.mkt"));
    };
    state.Editor->SetActiveLine(state.Lines->SeriaLine);
    // With the series line active, the Down key in the editor changes the layout, enabling the
    // command and showing the notice.
    state.Editor->KeyUp(Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(save->isEnabled());
    auto *notice = window.findChild<QLabel *>(QStringLiteral("lblModified"));
    EXPECT_TRUE(notice->isVisibleTo(&window));
    // A left press and release at (2, 2) form a click; the release carries NoButton as its held
    // buttons, as a real release does.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(notice, &press);
    QApplication::sendEvent(notice, &release);
    // The default layout has no file of its own, so the click asked for a save name, wrote the
    // file, and put the command and notice back to unmodified.
    EXPECT_EQ(asked, QStringLiteral("save"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("мій.mkt"))));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(notice->isVisibleTo(&window));
}

// Three starts over one folder: the first is maximised, the second reopens at the normal geometry
// left, and the third returns maximised while keeping that place.
TEST(MainWindowPlacement, FirstStartMaximisedThenWhereTheUserLeftIt)
{
    QTemporaryDir dir;
    QRect left;
    // Each run builds a fresh state and window over the same folder, shows it with ShowAtStart,
    // runs the check and closes it, which stores the geometry for the next run.
    auto run = [&](const std::function<void(TMainF &, TAppState &)> &check) {
        TAppState state(FoldersIn(dir));
        TMainF window(state);
        QStringList messages;
        AnswerWith(window, messages);
        window.ShowAtStart();
        waitStarted(window);
        check(window, state);
        EXPECT_TRUE(window.close());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    };
    run([&](TMainF &w, TAppState &) {
        EXPECT_TRUE(w.isMaximized());
        w.showNormal();
        // The window leaves maximised state before the geometry is set, so the stored geometry is
        // the normal one.
        w.setGeometry(QRect(100, 80, 1300, 700));
        QCoreApplication::processEvents();
        left = w.geometry(); // what the window took of it (it has a minimum size)
    });
    QRect restored;
    run([&](TMainF &w, TAppState &) {
        EXPECT_FALSE(w.isMaximized());
        // Where it was left, brought within the screen: no wider or taller
        // than the screen unless the window's own minimum asks for more.
        const QRect area = w.screen()->availableGeometry();
        // The size is clamped to the area, then raised to the minimum: 1300 by 700 in a 1280-wide
        // area becomes 1280 by 700 unless the minimum width is larger.
        const QSize within = left.size().boundedTo(area.size()).expandedTo(w.minimumSize());
        EXPECT_EQ(w.size(), within);
        // The left x is kept only when the left width fits the area; a wider window starts at the
        // area's left edge.
        if (left.width() <= area.width())
            EXPECT_EQ(w.x(), left.x());
        else
            EXPECT_EQ(w.x(), area.x());
        restored = w.geometry();
        w.showMaximized();
        QCoreApplication::processEvents();
    });
    run([&](TMainF &w, TAppState &s) {
        EXPECT_TRUE(w.isMaximized());
        // While maximised, WindowRect still holds the top-left of the normal geometry from the
        // second run.
        EXPECT_EQ(s.WindowRect.topLeft(), restored.topLeft()); // the place to come back to is kept
    });
}

#include "print/ui/print_job.h"

#include <QPrinterInfo>

TEST_F(MainWindowTest, PrintingWithoutAnyPrinterSaysSoInUkrainian)
{
    // A print server that is not there shows no printer at all (each test
    // runs in a process of its own, so no other test sees this).
    qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("no-cupsd.sock")).toLocal8Bit());
    // An empty printer list confirms the setup, without which the message checked below would
    // prove nothing.
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty());
    Start();
    window.imports()->ImportSheet(sample("sample-5.xlsx"));
    window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Коледж"));
    messages.clear();
    // With graduates and a school name in place, printing yields exactly the NoPrinterInstalled
    // message with an empty detail, and PupilIndex stays at 0.
    window.action(QStringLiteral("acPrint"))->trigger();
    EXPECT_EQ(messages, QStringList{PrinterSetupMessage(TPrinterSetupFailure::NoPrinterInstalled, QString())});
    EXPECT_EQ(state.PupilIndex, 0); // nothing printed, so no move to the next graduate
}

#include "render/print_fonts.h"
#include "render/ui/font_dialog.h"

#include <QTimer>

// Tag 2 reaches the FIO font: the dialog must open on its family, size, bold and italic, keep them
// on an unchanged OK, and take a new family and size.
TEST_F(MainWindowTest, FontDialogOpensOnTheCurrentFontAndOkWithoutAChangeKeepsIt)
{
    Start();
    state.FontFIO.Bold = true;
    const TDtkFont before = state.FontFIO;
    // The dialog is answered from a timer while it runs modally.
    auto answer = [&](const std::function<void(TPrintFontDialog &)> &step) {
        // ChooseFont runs the dialog modally, so the step is queued 50 ms ahead on a timer firing
        // inside the dialog's loop; with the window as context, the timer is dropped if the window
        // goes.
        QTimer::singleShot(50, &window, [&] {
            // The running dialog is the active modal widget; the ASSERT here returns only from
            // this lambda.
            auto *dialog = qobject_cast<TPrintFontDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            step(*dialog);
            dialog->accept();
        });
        window.fonts()->ChooseFont(2);
    };
    answer([&](TPrintFontDialog &d) {
        const QFont shown = d.currentFont();
        // The family is compared with ResolvedFamily of the stored font rather than with its
        // stored name.
        EXPECT_EQ(shown.family(), ResolvedFamily(before.ToQFont()));
        EXPECT_EQ(shown.pointSize(), before.Size);
        EXPECT_TRUE(shown.bold());
        // Italic is expected without being set here, so the FIO font of a fresh start is italic.
        EXPECT_TRUE(shown.italic());
    });
    EXPECT_EQ(state.FontFIO.Name, before.Name);
    EXPECT_EQ(state.FontFIO.Size, before.Size);
    EXPECT_EQ(state.FontFIO.Bold, before.Bold);
    EXPECT_EQ(state.FontFIO.Italic, before.Italic);
    // Another family and size are taken.
    answer([](TPrintFontDialog &d) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSize(14);
        d.setCurrentFont(f);
    });
    EXPECT_EQ(state.FontFIO.Name, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(state.FontFIO.Size, 14);
}

#include <QFontDialog>
#include <QTest>

// Escape in the font dialog, wherever the keyboard is in it, is Cancel: the
// dialog closes with nothing applied, never leaving an empty window.
TEST(FontDialog, EscapeAnywhereInItIsCancel)
{
    // The dialog wraps a QFontDialog child, which is looked up to reach the widgets inside it.
    TPrintFontDialog dialog;
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPointSize(13);
    dialog.setCurrentFont(f);
    auto *chooser = dialog.findChild<QFontDialog *>();
    ASSERT_NE(chooser, nullptr);
    QList<QWidget *> inside;
    // Widgets whose focus policy includes the TabFocus bit, StrongFocus among them, are those the
    // keyboard reaches; the first and last found are both tried.
    for (QWidget *w : chooser->findChildren<QWidget *>())
        if (w->focusPolicy() & Qt::TabFocus)
            inside.append(w);
    ASSERT_FALSE(inside.isEmpty());
    for (QWidget *w : {inside.first(), inside.last()}) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        // Escape must hide the dialog with Rejected while the embedded chooser stays visible
        // inside it, so showing it again never shows an empty frame.
        EXPECT_FALSE(dialog.isVisible()) << w->metaObject()->className();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(chooser->isVisibleTo(&dialog)) << "the chooser closed inside the dialog";
    }
    // After both cancels the 13-point font set at the start is still current.
    EXPECT_EQ(dialog.currentFont().pointSize(), 13);
}

#include "import/grade_sheet_import.h"

#include <QFileInfo>

TEST_F(MainWindowTest, TemplateThatNoProgramOpensIsOfferedAsACopy)
{
    Start();
    QStringList opened;
    bool desktopOpens = false;
    // The hook records each path and succeeds when desktopOpens is set or the path is a folder, so
    // showing the copy's folder always succeeds.
    window.OpenWithDesktop = [&](const QString &path) {
        opened.append(path);
        return desktopOpens || QFileInfo(path).isDir();
    };
    QTemporaryDir out;
    const QString copy = out.filePath(GradeSheetTemplateName());
    // Save requests get the path in the second temporary folder; open requests get an empty
    // string.
    window.FileDialogHook = [&](bool save, const QString &) { return save ? copy : QString(); };
    const QString original = state.Folders.ExeDir + GradeSheetTemplateName();

    // A program opens it: nothing else happens.
    desktopOpens = true;
    window.action(QStringLiteral("acOpenTemplate"))->trigger();
    // When a program opens the template, its path in the program folder is the only request and
    // nothing is said.
    EXPECT_EQ(opened, QStringList{original});
    EXPECT_TRUE(messages.isEmpty());

    // None does: the user is told, "Ні" leaves it at that.
    desktopOpens = false;
    opened.clear();
    // With No, one could-not-open-template message is shown and no copy is made.
    AnswerWith(window, messages, QMessageBox::No);
    window.action(QStringLiteral("acOpenTemplate"))->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Не вдалося відкрити шаблон"))) << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(copy));

    // "Так": a byte-for-byte copy where the user chose, and its folder shown.
    AnswerWith(window, messages, QMessageBox::Yes);
    opened.clear();
    window.action(QStringLiteral("acOpenTemplate"))->trigger();
    // The copy must match the original byte for byte, and the requests must be the template and
    // then the copy's folder.
    QFile a(original), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(opened, (QStringList{original, QFileInfo(copy).absolutePath()}));
}

TEST_F(MainWindowTest, LongMessageKeepsItsButtonsOnTheScreen)
{
    Start();
    // Clearing AskHook makes Ask show a real QMessageBox, which the poll below closes.
    window.AskHook = nullptr;
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("Випускник %1: на звороті додатка не вміщаються у свої графи: «Задовільно» (оцінка, на 3 "
                                "мм). Вони надруковані як є; зменште шрифт або скоротіть текст.")
                     .arg(i);
    const QString text = QStringLiteral("Не все вмістилося:\n\n") + lines.join(u'\n');
    // Filled from the box while it is open: whether one was found, the height it asks for, its
    // main text and its details.
    struct Seen {
        bool found = false;
        int height = 0;
        QString shown, details;
    } seen;
    // Every 10 ms the poll looks for a modal box; it stops at the first so it acts once, and
    // done(Ok) ends Ask's modal loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seen = {true, box->sizeHint().height(), box->text(), box->detailedText()};
        box->done(QMessageBox::Ok);
    });
    poll.start();
    window.Ask(QMessageBox::Warning, text, QMessageBox::Ok);
    ASSERT_TRUE(seen.found);
    // The height is the box's size hint and must stay under 700 pixels, while the details hold the
    // whole text.
    EXPECT_LT(seen.height, 700);
    EXPECT_EQ(seen.details, text); // nothing is lost: the whole list is there
    EXPECT_TRUE(seen.shown.startsWith(QStringLiteral("Не все вмістилося:\n\nВипускник 1:")));
    // The shown text carries a note that the whole list is in the details.
    EXPECT_TRUE(seen.shown.contains(QStringLiteral("увесь список — у деталях")));
}

#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>

// Until a zoom is chosen the page is refitted on each resize; a chosen zoom holds until the fit
// command is used again.
TEST_F(MainWindowTest, ThePageFollowsTheWindowUntilAZoomIsChosen)
{
    window.resize(1366, 768);
    Start();
    auto *box = window.findChild<QScrollArea *>(QStringLiteral("sScrollBox"));
    auto *slider = window.findChild<QSlider *>(QStringLiteral("ZoomTrackBar"));
    ASSERT_NE(slider, nullptr);
    // The panel is compared with the largest viewport the scroll area can offer, its size without
    // scroll bars.
    auto fits = [&] {
        const QSize room = box->maximumViewportSize();
        const QSize page = window.preview()->panel()->size();
        return page.width() <= room.width() && page.height() <= room.height();
    };
    // Each resize is followed by a wait and event processing, so the delayed refit has run before
    // anything is measured.
    auto resizeTo = [&](int w, int h) {
        window.resize(w, h);
        QTest::qWait(200); // the fit waits until the size settles
        ProcessEvents();
    };
    // The first layout of a new window may still hold a wider minimum: settled by a second resize.
    resizeTo(1100, 720);
    // The test stops if the window could not shrink to 1024 wide, since every zoom compared later
    // depends on it.
    resizeTo(1024, 700);
    ASSERT_EQ(window.width(), 1024);
    const int small = window.preview()->zoom().Position();
    EXPECT_TRUE(fits()) << small;
    resizeTo(1920, 1080);
    const int large = window.preview()->zoom().Position();
    EXPECT_GT(large, small);
    EXPECT_TRUE(fits());
    // Fitted at 1920 x 1080, the page fills the room: one step larger would not fit.
    const QSize room = box->maximumViewportSize(), page = window.preview()->panel()->size();
    // One step of 10 scales the page by (large + 10) / large in integers: a page 1000 wide at 80
    // becomes 1125, and either side so scaled must overflow the room.
    EXPECT_TRUE(page.width() * (large + 10) / large > room.width() || page.height() * (large + 10) / large > room.height())
        << page.width() << "x" << page.height() << " in " << room.width() << "x" << room.height();
    // A zoom chosen by the user stays.
    window.action(QStringLiteral("acZoomIn"))->trigger();
    // A zoom reached by acZoomIn counts as chosen, so shrinking the window must leave it
    // unchanged.
    const int chosen = window.preview()->zoom().Position();
    resizeTo(1024, 700);
    EXPECT_EQ(window.preview()->zoom().Position(), chosen);
    // "За розміром сторінки" fits and follows again.
    window.action(QStringLiteral("acZoomToFit"))->trigger();
    // acZoomToFit refits to the current 1024 by 700 window, giving the earlier zoom, and resumes
    // following the size.
    EXPECT_EQ(window.preview()->zoom().Position(), small);
    resizeTo(1920, 1080);
    EXPECT_EQ(window.preview()->zoom().Position(), large);
}

// Opening the school-name panel from the back switches the preview to the title spread and checks
// acTitulSmall.
TEST_F(MainWindowTest, InstitutionNameShowsTheTitleSpreadAtOnce)
{
    Start();
    window.preview()->ShowPage(pBack);
    window.action(QStringLiteral("acSchoolName"))->trigger();
    EXPECT_EQ(state.CurrentPage, pTitul);
    EXPECT_TRUE(window.action(QStringLiteral("acTitulSmall"))->isChecked());
}

TEST_F(MainWindowTest, GraduateListShowsWholeNamesAndKeepsTheWidthDragged)
{
    window.resize(1366, 768);
    Start();
    window.imports()->ImportSheet(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lbPupils"));
    ASSERT_GT(list->count(), 0);
    ProcessEvents();
    for (int i = 0; i < list->count(); ++i) {
        // An item's left edge plus the column's widest content hint must stay within the viewport
        // for the whole name to show.
        const QRect item = list->visualItemRect(list->item(i));
        EXPECT_LE(item.left() + list->sizeHintForColumn(0), list->viewport()->width())
            << list->item(i)->text().toStdString();
    }
    // The edge dragged 40 pixels to the right by the mouse is kept over a restart.
    auto *split = window.findChild<QSplitter *>(QStringLiteral("splitCentre"));
    ASSERT_NE(split, nullptr);
    QWidget *handle = split->handle(1);
    const int before = split->sizes().at(0);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    // The move is built by hand so its buttons state holds the left button as a drag reports it,
    // with the global position mapped from the handle.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(40, 0)), handle->mapToGlobal(QPointF(from + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(40, 0));
    const int dragged = split->sizes().at(0);
    // The first pane must grow by the 40 pixels dragged, within 2.
    EXPECT_NEAR(dragged, before + 40, 2);
    EXPECT_TRUE(window.close());

    // The restart uses the same folder and window size, so the stored pane width compares exactly.
    TAppState again{FoldersIn(dir)};
    TMainF second{again};
    AnswerWith(second, messages);
    second.resize(1366, 768);
    ASSERT_TRUE(ShowStarted(second));
    ProcessEvents();
    EXPECT_EQ(second.findChild<QSplitter *>(QStringLiteral("splitCentre"))->sizes().at(0), dragged);
}

TEST_F(MainWindowTest, StatusBarKeepsTheSpreadSwitchTheZoomAndTheWholeCheckResult)
{
    window.resize(1024, 700);
    Start();
    window.imports()->ImportSheet(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"));
    window.groupCheck()->CheckWholeGroup(false);
    // A job's message and an active line's long status at once.
    window.ShowStatusMessage(QStringLiteral("Надіслано на друк аркушів: 25 — принтер «Дуже довга назва черги друку "
                                            "на сервері факультету»"),
                             30000);
    // The job message, shown for 30000 ms, is still up when the active line's status joins it in
    // the bar.
    state.Editor->SetActiveLine(state.Lines->SurnameLine);
    ProcessEvents();
    QLabel *check = window.groupCheck()->checkStatusLabel();
    ASSERT_TRUE(check->text().startsWith(QStringLiteral("Перевірка: ")));
    EXPECT_TRUE(check->isVisible());
    EXPECT_GE(check->width(), check->sizeHint().width()) << check->text().toStdString();
    for (const char *name : {"btnTitulSmall", "btnBackSmall", "btnZoomIn", "btnZoomOut", "ZoomTrackBar"}) {
        auto *w = window.findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->isVisible()) << name;
        // Each control must be at least its minimum size hint wide, the narrowest it can be
        // without cutting its content.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
    }
    EXPECT_TRUE(window.statusMessage().startsWith(QStringLiteral("Надіслано на друк")));
}

#include <QMenu>

TEST_F(MainWindowTest, RecentSheetsInTheMenuAndTheLastOneOpenedAtStart)
{
    Start();
    // The first sheet is a copy in the temporary folder so it can be deleted later to show a sheet
    // that is gone.
    const QString copy = dir.filePath(QStringLiteral("КН-41.xlsx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"), copy));
    const QString other = QStringLiteral(BLANKER_BIN_DIR "/sample/sample-100.xlsx");
    window.imports()->ImportSheet(copy);
    window.imports()->ImportSheet(other);
    window.imports()->ImportSheet(copy); // again: once in the list, on top
    auto *recent = window.findChild<QMenu *>(QStringLiteral("mRecentSheets"));
    ASSERT_NE(recent, nullptr);
    // The lambda refills the menu from the current list and keeps only the entries named
    // mRecentSheet.
    auto sheets = [&] {
        window.imports()->FillRecentSheets(recent);
        QList<QAction *> found;
        for (QAction *a : recent->actions())
            if (a->objectName() == QLatin1String("mRecentSheet"))
                found << a;
        return found;
    };
    QList<QAction *> items = sheets();
    // Three imports of two files leave two entries, newest first, each labelled with its file
    // name.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("КН-41.xlsx"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("sample-100.xlsx"));
    EXPECT_TRUE(items[0]->isEnabled());
    // Chosen from the menu, a sheet is imported.
    items[1]->trigger();
    // Triggering the sample-100.xlsx entry imports its 15 graduates and moves it to the top of a
    // refilled menu.
    EXPECT_EQ(state.Pupils.size(), 15);
    EXPECT_EQ(sheets()[0]->text(), QStringLiteral("sample-100.xlsx"));
    EXPECT_TRUE(window.close());

    // The next start imports the newest sheet.
    {
        // The block's end destroys the second window before the third start builds another over
        // the same folder.
        TAppState again{FoldersIn(dir)};
        TMainF second{again};
        AnswerWith(second, messages);
        ASSERT_TRUE(ShowStarted(second));
        // qWaitFor processes events for up to 5 seconds until the import done after the start
        // fills the list.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !again.Pupils.isEmpty(); }, 5000));
        EXPECT_EQ(again.Pupils.size(), 15);
        // A sheet gone is greyed, its path in the tip; the option switched off.
        ASSERT_TRUE(QFile::remove(copy));
        auto *menu = second.findChild<QMenu *>(QStringLiteral("mRecentSheets"));
        second.imports()->FillRecentSheets(menu);
        QAction *gone = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("КН-41.xlsx"))
                gone = a;
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        ASSERT_NE(gone, nullptr) << texts.join(u'|').toStdString();
        EXPECT_FALSE(gone->isEnabled());
        EXPECT_EQ(gone->toolTip(), QStringLiteral("Файл не знайдено: %1").arg(QFileInfo(copy).absoluteFilePath()));
        // Unchecking mOpenLastSheetAtStart before closing stores the option as off for the third
        // start.
        second.findChild<QAction *>(QStringLiteral("mOpenLastSheetAtStart"))->setChecked(false);
        EXPECT_TRUE(second.close());
    }
    TAppState third{FoldersIn(dir)};
    TMainF window3{third};
    AnswerWith(window3, messages);
    ASSERT_TRUE(ShowStarted(window3));
    // The fixed 300 ms wait gives a startup import time to begin, so an empty list afterwards
    // means none was started.
    QTest::qWait(300);
    EXPECT_TRUE(third.Pupils.isEmpty()) << "the option was switched off";
}

// Escape on each floating panel must hide it, uncheck its toggle and return focus to the graduate
// list; the group-check window must close on Escape too.
TEST_F(MainWindowTest, EscapeClosesEveryFloatingPanelAsItsCancelDoes)
{
    window.resize(1366, 768);
    Start();
    window.imports()->ImportSheet(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-100.xlsx"));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *list = window.findChild<QWidget *>(QStringLiteral("lbPupils"));
    struct TCase {
        const char *open;  // the toggle that shows it
        const char *panel;
    } cases[] = {{"acSchoolName", "SchoolNamePanel"},
                 {"acMark5Names", "MarkNamesPanel"},
                 {"acEctsScale", "EctsScalePanel"},
                 {"acAdaptToPrinter", "AdaptToPrinterPanel"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.panel);
        QAction *toggle = window.action(QLatin1String(c.open));
        if (!toggle->isEnabled())
            window.findChild<QCheckBox *>(QStringLiteral("cbUseECTS"))->click(); // the ECTS ranges need ECTS
        ASSERT_TRUE(toggle->isEnabled());
        // Focus goes to the list first, so the final check can tell whether closing the panel
        // returned it there.
        list->setFocus(Qt::MouseFocusReason);
        toggle->trigger();
        ProcessEvents();
        auto *panel = window.findChild<QWidget *>(QLatin1String(c.panel));
        ASSERT_TRUE(panel && panel->isVisible());
        // Escape goes to the focused widget when it lies inside the panel, otherwise to the panel
        // itself.
        QWidget *inside = panel->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : panel;
        QTest::keyClick(inside, Qt::Key_Escape);
        ProcessEvents();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(toggle->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), list);
    }
    // The list of the group's problems, a window of its own.
    window.groupCheck()->CheckWholeGroup(true);
    // Checking the whole group with true shows GroupCheckPanel, which is activated as a window of
    // its own before Escape reaches it.
    auto *check = window.findChild<QWidget *>(QStringLiteral("GroupCheckPanel"));
    ASSERT_TRUE(check && check->isVisible());
    check->activateWindow();
    QApplication::setActiveWindow(check);
    ASSERT_TRUE(QTest::qWaitForWindowActive(check));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : check, Qt::Key_Escape);
    EXPECT_FALSE(check->isVisible());
}

#include "text/text_encoding.h"

#include <algorithm>

// A layout that did not load leaves the output commands off behind a notice; handlers called
// anyway say why, and the notice's link brings back the default.
TEST_F(MainWindowTest, LayoutThatDidNotLoadLeavesNothingToPrintUntilTheDefaultIsRestored)
{
    // The user folder cannot take the unpacked layout: its Temp is a file.
    ASSERT_TRUE(WriteFileAtomically(dir.filePath(QStringLiteral("blocked")), "not a folder"));
    // TempDir points below a regular file, so no folder can be made there.
    state.Folders.TempDir = dir.filePath(QStringLiteral("blocked/Temp/"));
    AnswerWith(window, messages, QMessageBox::Yes);
    // Starting still succeeds; the failure shows in Loaded() and in a message about the temporary
    // folder.
    ASSERT_TRUE(StartWithSample(window));
    EXPECT_FALSE(state.Layout->Loaded());
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const QString &m) {
        return m.contains(QStringLiteral("тимчасову папку"));
    })) << messages.join(u'\n').toStdString();

    const char *outputs[] = {"acPrint", "acSelectPrinter", "acPrintGroup", "acCheckGroup", "acSavePdf"};
    for (const char *name : outputs)
        EXPECT_FALSE(window.action(QLatin1String(name))->isEnabled()) << name;
    QLabel *missing = window.layoutMissingLabel();
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isVisible());
    EXPECT_TRUE(missing->text().contains(QStringLiteral("Макет не завантажено"))) << missing->text().toStdString();
    EXPECT_FALSE(missing->accessibleName().isEmpty());
    EXPECT_TRUE(window.action(QStringLiteral("acRestoreDefaultBlank"))->isEnabled());

    // A command that still reaches printing (a shortcut, a script) says why
    // and prints nothing.
    messages.clear();
    // Both handlers are called directly with their actions off; each must give one
    // layout-not-loaded message and print nothing.
    window.printTab()->acPrintGroupExecute();
    window.pdf()->acSavePdfExecute();
    ASSERT_EQ(messages.size(), 2) << messages.join(u'\n').toStdString();
    for (const QString &m : std::as_const(messages))
        EXPECT_TRUE(m.startsWith(QStringLiteral("Макет не завантажено"))) << m.toStdString();

    // The default comes back from memory, though the folder still cannot
    // take it, and printing with it.
    messages.clear();
    // Emitting linkActivated with default acts as a click on the notice's link; the layout loads
    // although TempDir still cannot be made.
    emit missing->linkActivated(QStringLiteral("default"));
    ProcessEvents();
    EXPECT_TRUE(state.Layout->Loaded()) << messages.join(u'\n').toStdString();
    // A surname line at X 208 shows the lines now come from the default layout.
    EXPECT_EQ(state.Lines->SurnameLine->X(), 208);
    EXPECT_FALSE(missing->isVisible());
    for (const char *name : outputs)
        EXPECT_TRUE(window.action(QLatin1String(name))->isEnabled()) << name;
}

#include "window/elided_label.h"

// An afternoon's texts in the status bar (a group with its own shared data,
// a job sent, the active line's place, a saved PDF, the check's count): at
// 1366×768 every one is whole; at 1024×700 the window still fits and keeps
// every control inside it, the longest texts ending in "…" with the whole in
// their tip; and the window never asks for more than the screen.
TEST_F(MainWindowTest, AnAfternoonsStatusTextsNeitherWidenTheWindowNorGetCut)
{
    // The whole-text checks run at 1366 by 768 before the window is shrunk to 1024 by 700.
    window.resize(1366, 768);
    Start();
    const QString sheet = dir.filePath(QStringLiteral("КН-41.xlsx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"), sheet));
    // A shared-data file with the sheet's base name is copied beside the sheet.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BLANKER_BIN_DIR "/sample/sample.shd"), dir.filePath(QStringLiteral("КН-41.shd"))));
    window.imports()->ImportSheet(sheet);
    window.groupCheck()->CheckWholeGroup(false);
    window.ShowStatusMessage(QStringLiteral("Надіслано на друк аркушів: 1 — принтер «Canon_LBP6030»"), 60000);
    state.Editor->SetActiveLine(state.Lines->SurnameLine);
    // setFullText keeps the complete text even when the label displays a shortened one.
    window.pdf()->pdfSavedLabel()->setFullText(QStringLiteral("PDF: КН-41 — додатки.pdf (50\u00A0стор.)"));
    window.pdf()->pdfSavedLabel()->show();
    ProcessEvents();
    auto *bar = window.findChild<QStatusBar *>(QStringLiteral("sStatusBar"));
    ASSERT_NE(bar, nullptr);
    QLabel *check = window.groupCheck()->checkStatusLabel();
    ASSERT_TRUE(check->text().startsWith(QStringLiteral("Перевірка: ")));
    // Every visible elided label with text that is not giving way must show it uncut, and the
    // check label must reach its size hint.
    const auto whole = [&](const char *size) {
        for (TElidedLabel *label : bar->findChildren<TElidedLabel *>()) {
            if (label->isVisible() && !label->fullText().isEmpty() && !label->isGivingWay()) {
                EXPECT_TRUE(label->isWhole()) << size << ": «" << label->text().toStdString() << "» of «"
                                              << label->fullText().toStdString() << "»";
            }
        }
        EXPECT_GE(check->width(), check->sizeHint().width()) << size;
    };
    whole("1366×768");

    // The minimum width must be at most 1024 and the width exactly 1024, with every other bar
    // widget and each tab's buttons and sliders ending inside the window.
    const auto fits = [&](const char *size) {
        EXPECT_LE(window.minimumSizeHint().width(), 1024) << size;
        EXPECT_EQ(window.width(), 1024) << size;
        for (QWidget *w : bar->findChildren<QWidget *>()) {
            // Elided labels are skipped, since they shorten their text instead of overflowing.
            if (!w->isVisible() || qobject_cast<TElidedLabel *>(w))
                continue;
            const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), window.width() - 1) << size << ": " << w->objectName().toStdString();
        }
        EXPECT_GE(check->width(), check->sizeHint().width()) << size << ": the check's count is never cut";
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("sPageControl1"));
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            ProcessEvents();
            for (QWidget *w : tabs->widget(t)->findChildren<QWidget *>()) {
                if (!w->isVisible() || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QSlider *>(w)))
                    continue;
                const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
                EXPECT_LE(r.right(), window.width() - 1)
                    << size << ", tab " << tabs->widget(t)->objectName().toStdString() << ": "
                    << w->objectName().toStdString();
            }
        }
        tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tshPrint")));
    };
    window.resize(1024, 700);
    ProcessEvents();
    fits("1024×700");

    // Longer than any screen: still nothing widens the window.
    window.ShowStatusMessage(QStringLiteral("Надіслано на друк аркушів: 25 — принтер «") + QString(u'д').repeated(200)
                                 + u'»',
                             60000);
    // A message of 200 repeated letters and a very long shared-data name exceed any screen yet
    // must not raise the minimum width past 1024.
    window.ShowGroupSharedData(dir.filePath(QStringLiteral("ІПЗ-41 (друга спеціальність, денна форма навчання).shd")));
    ProcessEvents();
    // Resizing to 1024 again makes a minimum widened by the longer texts show as a width above
    // 1024.
    window.resize(1024, 700);
    ProcessEvents();
    fits("1024×700, longer texts");
    // The status message keeps its whole text down to the closing quote, whatever the label
    // displays.
    EXPECT_TRUE(window.statusMessage().endsWith(u'»'));

    // The lasting texts give way to the passing words and to the line being
    // moved, and come back whole when those are gone.
    window.resize(1366, 768);
    window.ShowGroupSharedData(dir.filePath(QStringLiteral("КН-41.shd")));
    ProcessEvents();
    auto *shared = window.findChild<TElidedLabel *>(QStringLiteral("lblGroupShared"));
    ASSERT_NE(shared, nullptr);
    // With the job message still up and the surname line active, the shared-data and PDF labels
    // give way to them.
    EXPECT_TRUE(shared->isGivingWay());
    EXPECT_TRUE(window.pdf()->pdfSavedLabel()->isGivingWay());
    // An empty message with a one-second timeout replaces the job message, and clearing the active
    // line removes its status, so both labels must be whole again.
    window.ShowStatusMessage(QString(), 1000);
    state.Editor->SetActiveLine(nullptr);
    ProcessEvents();
    EXPECT_FALSE(shared->isGivingWay());
    whole("1366×768, nothing passing");
    // The shared-data label shows the file name alone after its prefix, not the full path.
    EXPECT_EQ(shared->text(), QStringLiteral("Спільні дані групи: КН-41.shd"));
}
