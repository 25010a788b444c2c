/*
 * Drives the shared-data window TSharedDataF through a started TMainF with a sample group
 * imported, using GoogleTest and QTest. Each test opens the window with the acSharedData command
 * through Run, which hands the shown window to a step and then closes it by OK or Cancel unless
 * the step already did. Message boxes are answered from answers and recorded in messages. File
 * dialogs are replaced by a hook that logs their kind and returns chosenFile. Results are checked
 * in default.shd on disk, in window.sharedData(), in the TAppState option copies and in the
 * preview's data image.
 */
#include "app/ui/main_window.h"
#include "import/ui/import_commands.h"
#include "layout/structure.h"
#include "preview/ui/preview.h"
#include "preview/ui/preview_panel.h"
#include "shareddata/ui/shared_data_commands.h"
#include "shareddata/ui/shared_data_window.h"
#include "text/ini_document.h"

#include "window/elided_label.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "full_disk.h"
#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

namespace {

// How Run should end the window: by its OK button, by its Cancel button, or not at all because the
// step closes it.
enum class TClose { Ok, Cancel, None };

// The main window over a fresh user folder, started, with a sample group
// imported so that the title spread carries data. Message boxes are answered
// from `answers` (then OK) and recorded.
class SharedDataWindowTest : public ::testing::Test {
protected:
    // Hooked in the constructor, before SetUp starts the window, so boxes shown while starting are
    // answered too; SetUp then clears what they recorded.
    SharedDataWindowTest() { AnswerFrom(window, messages, answers); }
    void SetUp() override
    {
        ASSERT_TRUE(StartWithSample(window));
        // Each file dialog is logged as "save" or "open" and answered with chosenFile, which tests
        // set before opening the window.
        window.FileDialogHook = [this](bool save, const QString &) {
            fileDialogs.append(save ? QStringLiteral("save") : QStringLiteral("open"));
            return chosenFile;
        };
        messages.clear();
    }

    // Opens the window with the "Дані" command and runs `step` while it is
    // shown; then closes it with OK or Cancel if the step left it open.
    // Returns whether the window closed accepted.
    bool Run(const std::function<void(TSharedDataF &)> &step, TClose close)
    {
        TSharedDataF *f = window.sharedDataCommands()->sharedDataWindow();
        // RunModal returns -1 when the window never became visible, else the dialog's result code;
        // nullptr as the button leaves closing to the step.
        const int result = RunModal(window, *f, "acSharedData", [&] { step(*f); },
                                    close == TClose::Ok       ? "btnSharedDataOK"
                                    : close == TClose::Cancel ? "btnSharedDataCancel"
                                                              : nullptr);
        EXPECT_NE(result, -1) << "the window was not shown";
        return result == QDialog::Accepted;
    }

    template <typename T>
    static T *Control(TSharedDataF &f, const char *name)
    {
        // Found by object name; a missing widget records a non-fatal failure naming it and returns
        // null.
        T *w = f.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString DefaultFile() const { return state.Folders.UserDataDir + QStringLiteral("default.shd"); }
    // The value of a key in the SharedData section of the default file as it is now on disk, empty
    // when absent.
    QString Saved(const char *key) const
    {
        return TIniDocument(DefaultFile()).readString(QStringLiteral("SharedData"), QLatin1String(key), QString());
    }
    // The preview panel's data image; comparing copies taken before and after shows whether the
    // data was redrawn.
    QImage Data() const { return window.preview()->panel()->DataImage(); }

    // Declaration order matters: the folder must exist before the state is built from it, and the
    // state before the window that takes it.
    QTemporaryDir dir;
    TAppState state{FoldersIn(dir)};
    TMainF window{state};
    QStringList messages;
    QList<QMessageBox::StandardButton> answers;
    QString chosenFile;
    QStringList fileDialogs;
};

} // namespace

TEST_F(SharedDataWindowTest, FirstStartShowsTodayCaptionsFromTheStructureAndRoomForThreeLines)
{
    ASSERT_FALSE(QFile::exists(DefaultFile()));
    // A column caption with one "~" is shown on two lines.
    state.Structure->FindField(QStringLiteral("PostPos"))->SetCaption(QStringLiteral("Посада~керівника закладу"));
    Run(
        [&](TSharedDataF &f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Спільні дані"));
            EXPECT_TRUE(f.isModal());
            // With no default file yet, each of the four dates shows today.
            for (const char *name : {"dtpVoteDate", "dtpExitDate", "dtpEntryDate", "dtpDate"})
                EXPECT_EQ(Control<QDateEdit>(f, name)->date(), QDate::currentDate()) << name;
            EXPECT_EQ(f.CaptionOf(QStringLiteral("edPost"))->text(), QStringLiteral("Посада\nкерівника закладу"));
            EXPECT_EQ(f.CaptionOf(QStringLiteral("mmStudyDirection"))->text(),
                      QStringLiteral("Галузь знань,\nнапрям підготовки"));
            // No column names these: the design captions stay.
            EXPECT_EQ(f.CaptionOf(QStringLiteral("edDirector"))->text(), QStringLiteral("Директор"));
            EXPECT_EQ(f.CaptionOf(QStringLiteral("dtpVoteDate"))->text(), QStringLiteral("Дата рішення комісії"));
            // A date edit is named by its column as the memos are.
            EXPECT_EQ(f.CaptionOf(QStringLiteral("dtpExitDate"))->text(), QStringLiteral("Дата закінчення"));
            // The default options.
            EXPECT_TRUE(Control<QRadioButton>(f, "rgVoteYearDigits_0")->isChecked());
            EXPECT_TRUE(Control<QRadioButton>(f, "rgDateYearDigits_1")->isChecked());
            EXPECT_TRUE(Control<QRadioButton>(f, "rgInOutDateLength_0")->isChecked());
            EXPECT_FALSE(Control<QAbstractButton>(f, "cbYearWord")->isChecked());
            // "Структура бланка..." leads to the structure window.
            EXPECT_TRUE(Control<QPushButton>(f, "btnOpenStructureF")->isEnabled());

            int memos = 0;
            // Every memo has room for at least three lines and wraps at the widget's width.
            for (auto *memo : f.findChildren<QPlainTextEdit *>()) {
                ++memos;
                EXPECT_GE(memo->viewport()->height(), 3 * memo->fontMetrics().lineSpacing())
                    << memo->objectName().toStdString();
                EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth); // on screen only
            }
            EXPECT_EQ(memos, 14);
            // Each QDateEdit contains a QLineEdit of its own, so subtracting the date edits leaves
            // the six plain edits.
            EXPECT_EQ(f.findChildren<QLineEdit *>().size() - f.findChildren<QDateEdit *>().size(), 6);
            EXPECT_EQ(f.findChildren<QDateEdit *>().size(), 4);
            // Fits a 1366 x 768 screen (the offscreen screen is larger or the same).
            EXPECT_LE(f.frameGeometry().height(), 768);
            EXPECT_LE(f.width(), 1366);
        },
        TClose::Cancel);
}

TEST_F(SharedDataWindowTest, OkSavesTheDefaultSetAndCancelDropsTheEdit)
{
    // The data image before the edits, to prove that OK redraws.
    const QImage before = Data();
    EXPECT_TRUE(Run(
        [&](TSharedDataF &f) {
            Control<QPlainTextEdit>(f, "mmInstType")->setPlainText(QStringLiteral("Університет\nІІІ рівня\nакредитації"));
            Control<QLineEdit>(f, "edDirector")->setText(QStringLiteral("І. П. Коваленко"));
            Control<QDateEdit>(f, "dtpDate")->setDate(QDate(2024, 6, 30));
            // Sets DateYearDigits to 0, which reaches the state only on OK.
            Control<QRadioButton>(f, "rgDateYearDigits_0")->click();
        },
        TClose::Ok));
    // Three lines stored as one value with two "~".
    EXPECT_EQ(Saved("mmInstType"), QStringLiteral("Університет~ІІІ рівня~акредитації"));
    EXPECT_EQ(Saved("edDirector"), QStringLiteral("І. П. Коваленко"));
    EXPECT_EQ(state.DateYearDigits, 0); // the copy the drawing reads follows OK
    // OK also redrew the data image.
    EXPECT_NE(Data(), before);
    // The command line reads exactly what the window saved.
    {
        // OpenSharedData() with its default arguments reads default.shd, and loading copies the
        // options into this separate state too.
        TAppState other(state.Folders);
        TSharedData shared(other);
        ASSERT_TRUE(shared.OpenSharedData());
        EXPECT_EQ(shared.MemoLines(QStringLiteral("mmInstType")).size(), 3);
        EXPECT_EQ(shared.Date(QStringLiteral("dtpDate")), QDate(2024, 6, 30));
        EXPECT_EQ(shared.Options().DateYearDigits, 0);
        EXPECT_EQ(other.DateYearDigits, 0);
    }

    // Reopened: the three lines come back; an edit then cancelled is lost.
    const QByteArray savedBytes = ReadAll(DefaultFile());
    const QImage afterOk = Data();
    EXPECT_FALSE(Run(
        [&](TSharedDataF &f) {
            auto *memo = Control<QPlainTextEdit>(f, "mmInstType");
            EXPECT_EQ(memo->toPlainText(), QStringLiteral("Університет\nІІІ рівня\nакредитації"));
            memo->setPlainText(QStringLiteral("Не підтверджено"));
            Control<QRadioButton>(f, "rgInOutDateLength_1")->click();
        },
        TClose::Cancel));
    EXPECT_EQ(ReadAll(DefaultFile()), savedBytes);
    // Cancel restores the in-memory data and options as well, not just the file.
    EXPECT_EQ(window.sharedData().MemoLines(QStringLiteral("mmInstType")).first(), QStringLiteral("Університет"));
    EXPECT_EQ(window.sharedData().Options().InOutDateLength, 0);
    EXPECT_EQ(Data(), afterOk);
    // Reopening shows the memo's two line breaks again, so the cancelled edit is gone from the
    // window too.
    Run([&](TSharedDataF &f) { EXPECT_EQ(Control<QPlainTextEdit>(f, "mmInstType")->toPlainText().count(u'\n'), 2); },
        TClose::Cancel);
    // None of these steps shows a message box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(SharedDataWindowTest, TypingRedrawsBehindTheWindowAndFocusShowsTheTitleSpread)
{
    // Starts on the back page, so the switch to the title page below can only come from focusing a
    // control.
    window.preview()->ShowPage(pBack);
    Run(
        [&](TSharedDataF &f) {
            EXPECT_EQ(state.CurrentPage, pBack);
            auto *memo = Control<QPlainTextEdit>(f, "mmInstType");
            memo->setFocus();
            ProcessEvents();
            // Focusing a shared-data control brings the title spread (pTitul) into the preview.
            EXPECT_EQ(state.CurrentPage, pTitul);
            const QImage before = Data();
            // Typing redraws the data behind the modal window without waiting for OK.
            memo->setPlainText(QStringLiteral("Університет"));
            ProcessEvents();
            EXPECT_NE(Data(), before); // drawn while the window is still open
            EXPECT_TRUE(f.isVisible());
        },
        TClose::Cancel);
}

TEST_F(SharedDataWindowTest, OpeningASavedSetAsksFirst)
{
    // A valid set with a two-line memo, a date and one option, plus a file of a few non-text
    // bytes.
    const QString other = dir.filePath(QStringLiteral("група-2023.shd"));
    WriteAll(other, "[SharedData]\nedDirector=О. Шевчук\nmmPractice=Перша~Друга\ndtpDate=01.07.2023\n"
                    "[DatesOptions]\ncbYearWord=1\n");
    const QString junk = dir.filePath(QStringLiteral("photo.shd"));
    WriteAll(junk, QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
    chosenFile = other;

    // No: nothing is asked for, nothing changes, the window stays.
    answers = {QMessageBox::No};
    Run(
        [&](TSharedDataF &f) {
            Control<QPushButton>(f, "btnOpenSharedData")->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(fileDialogs.isEmpty());
            EXPECT_EQ(Control<QLineEdit>(f, "edDirector")->text(), QString());
        },
        TClose::Cancel);
    ASSERT_EQ(messages.size(), 1);
    // The question says the shown shared data will be replaced with data from the file.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Показані спільні дані буде замінено даними з файлу.")));

    // A file that is not text at all: told so, naming it; the data stays.
    chosenFile = junk;
    // Yes, then a non-text file: the window stays open, the typed text is kept, and a second
    // message names the file.
    answers = {QMessageBox::Yes};
    messages.clear();
    Run(
        [&](TSharedDataF &f) {
            Control<QLineEdit>(f, "edDirector")->setText(QStringLiteral("Набрано"));
            Control<QPushButton>(f, "btnOpenSharedData")->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(Control<QLineEdit>(f, "edDirector")->text(), QStringLiteral("Набрано"));
        },
        TClose::Cancel);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(junk)) << messages[1].toStdString();

    // Yes: the chosen file closes the window and becomes the default set.
    chosenFile = other;
    answers = {QMessageBox::Yes};
    messages.clear();
    // With Yes and a valid file the window closes itself as accepted, hence TClose::None; the
    // file's values, its option included, become the default set on disk and in memory.
    EXPECT_TRUE(Run([&](TSharedDataF &f) { Control<QPushButton>(f, "btnOpenSharedData")->click(); }, TClose::None));
    EXPECT_EQ(Saved("edDirector"), QStringLiteral("О. Шевчук"));
    EXPECT_EQ(Saved("mmPractice"), QStringLiteral("Перша~Друга"));
    EXPECT_TRUE(state.YearWord);
    EXPECT_EQ(window.sharedData().Date(QStringLiteral("dtpDate")), QDate(2023, 7, 1));
    EXPECT_EQ(messages.size(), 1); // only the question
}

TEST_F(SharedDataWindowTest, SaveAsAddsTheExtensionAndKeepsTheWindowOpen)
{
    // A name typed without an extension; saving appends ".shd", logs a single save dialog and
    // leaves the window open.
    chosenFile = dir.filePath(QStringLiteral("КН-41"));
    Run(
        [&](TSharedDataF &f) {
            Control<QLineEdit>(f, "edGolova")->setText(QStringLiteral("В. Мельник"));
            Control<QPushButton>(f, "btnSaveSharedData")->click();
            EXPECT_TRUE(f.isVisible());
        },
        TClose::Cancel);
    EXPECT_EQ(fileDialogs, QStringList{QStringLiteral("save")});
    const QString saved = chosenFile + QStringLiteral(".shd");
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(TIniDocument(saved).readString(QStringLiteral("SharedData"), QStringLiteral("edGolova"), QString()),
              QStringLiteral("В. Мельник"));
    // A typed extension is kept.
    EXPECT_EQ(TSharedDataF::WithShdSuffix(QStringLiteral("/a/set.ini")), QStringLiteral("/a/set.ini"));
    // A dot in a folder's name is not an extension, so the suffix is still added.
    EXPECT_EQ(TSharedDataF::WithShdSuffix(QStringLiteral("/a.b/set")), QStringLiteral("/a.b/set.shd"));
}

TEST_F(SharedDataWindowTest, OkOnAFullDiskSaysSoAndKeepsTheOldFile)
{
    TFullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QByteArray old = "[SharedData]\nedDirector=Старий\n";
    ASSERT_TRUE(disk.put(QStringLiteral("default.shd"), old));
    // After the start, the user data folder is pointed at the full disk, so OK's save lands there.
    state.Folders.UserDataDir = disk.path();
    // 3000 characters are more than the disk can take; OK then tries to save the default file
    // there.
    Run([&](TSharedDataF &f) { Control<QPlainTextEdit>(f, "mmAcademicRights")->setPlainText(QString(3000, u'щ')); },
        TClose::Ok);
    // The failed save leaves the old file intact and shows a message naming it and the lack of
    // free space.
    EXPECT_EQ(ReadAll(disk.path() + QStringLiteral("default.shd")), old);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("default.shd")));
    EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("недостатньо вільного місця")))
        << messages.join(u'\n').toStdString();
    // What was typed is still there to save again.
    EXPECT_EQ(window.sharedData().Text(QStringLiteral("mmAcademicRights")).size(), 3000);
}

TEST_F(SharedDataWindowTest, EveryCaptionedControlHasAnAccessibleName)
{
    // "Captioned" means a button with text, a memo, a line edit or a slider; each one must report
    // an accessible name that isn't blank.
    auto check = [](QWidget *top) {
        for (QWidget *w : top->findChildren<QWidget *>()) {
            const bool captioned = (qobject_cast<QAbstractButton *>(w) && !static_cast<QAbstractButton *>(w)->text().isEmpty())
                                   || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QLineEdit *>(w)
                                   || qobject_cast<QSlider *>(w);
            if (!captioned || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                continue; // the line edit inside a date edit is the date edit's own
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
                << top->objectName().toStdString() << ": " << w->metaObject()->className() << " "
                << w->objectName().toStdString();
        }
    };
    // Checked on the main window, and on the shared-data window while it is shown.
    check(&window);
    Run([&](TSharedDataF &f) { check(&f); }, TClose::Cancel);
}

TEST_F(SharedDataWindowTest, TypingIntoADateReplacesThePartUnderTheCaret)
{
    Run(
        [&](TSharedDataF &f) {
            const QList<QDateEdit *> dates = f.findChildren<QDateEdit *>();
            ASSERT_FALSE(dates.isEmpty());
            QDateEdit *date = dates.first();
            date->setDate(QDate(2025, 6, 30));
            // The window is made active and waited for, so that clicks and keys reach the focused
            // editor.
            f.activateWindow();
            QApplication::setActiveWindow(&f);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            auto *line = date->findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            // A click on the month, then "03": the month is replaced.
            line->setCursorPosition(4);
            const QPoint month(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 2, line->height() / 2);
            line->setCursorPosition(0);
            QTest::mouseClick(line, Qt::LeftButton, {}, month);
            // Keys are sent to the focus widget, since focus may sit in the date edit's inner line
            // edit.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("03"));
            EXPECT_EQ(date->date(), QDate(2025, 3, 30));
            // Tab into the field, then "01": the day is replaced.
            f.findChild<QPushButton *>(QStringLiteral("btnSharedDataOK"))->setFocus(Qt::OtherFocusReason);
            date->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01"));
            EXPECT_EQ(date->date(), QDate(2025, 3, 1));
        },
        TClose::Cancel);
}

TEST_F(SharedDataWindowTest, OpensBesideThePageWhereTheUserLeftItAndWrapsLongLines)
{
    QRect first, left;
    const QPoint moved(30, 20);
    Run(
        [&](TSharedDataF &f) {
            first = f.geometry();
            // The preview page in global coordinates; room is the wider free strip beside it on
            // the window's screen.
            const QRect page(window.preview()->panel()->mapToGlobal(QPoint(0, 0)), window.preview()->panel()->size());
            const QRect avail = f.screen()->availableGeometry();
            const int room = std::max(page.left() - avail.left(), avail.right() - page.right());
            // It covers no more of the page than the screen makes it.
            EXPECT_LE(first.intersected(page).width(), std::max(0, first.width() - room) + 4) // and its frame
                << "page " << page.left() << ".." << page.right() << ", window " << first.left() << ".." << first.right();
            // A long line wraps at the box's width; the text keeps its line breaks as typed.
            auto *memo = Control<QPlainTextEdit>(f, "mmInstType");
            // Eight repeats of a long phrase, to exceed the memo's width.
            const QString longLine = QStringLiteral("дуже довгий рядок назви закладу освіти ").repeated(8);
            memo->setPlainText(longLine);
            ProcessEvents();
            // The line wraps with no horizontal scroll bar, and toPlainText returns it unchanged,
            // without inserted breaks.
            EXPECT_FALSE(memo->horizontalScrollBar()->isVisible());
            EXPECT_GT(memo->document()->lineCount(), 1);
            EXPECT_EQ(memo->toPlainText(), longLine);
            // Moved by (30, 20); the next opening must come back at exactly that geometry rather
            // than a computed one.
            f.move(f.pos() + moved);
            ProcessEvents();
            left = f.geometry();
        },
        TClose::Cancel);
    EXPECT_NE(left, first);
    Run([&](TSharedDataF &f) { EXPECT_EQ(f.geometry(), left); }, TClose::Cancel);
}

TEST_F(SharedDataWindowTest, AGroupWithItsOwnFileIsEditedThereAndTheDefaultComesBackWithout)
{
    // Two copies of the sample: КН-41 with its own shared data beside it, КН-42 without.
    Run([](TSharedDataF &f) { Control<QLineEdit>(f, "edDirector")->setText(QStringLiteral("Типовий")); }, TClose::Ok);
    const QString own = dir.filePath(QStringLiteral("КН-41.xlsx")), other = dir.filePath(QStringLiteral("КН-42.xlsx"));
    // BLANKER_BIN_DIR is a compile-time path; the same sample is copied under two group names.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"), own));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"), other));
    const QString ownShd = dir.filePath(QStringLiteral("КН-41.shd"));
    // A .shd beside the first sheet, with the same base name, is that group's own set.
    WriteAll(ownShd, QStringLiteral("[SharedData]\nedDirector=Груповий\n").toUtf8());
    const auto groupValue = [&] {
        return TIniDocument(ownShd).readString(QStringLiteral("SharedData"), QStringLiteral("edDirector"), QString());
    };
    auto *label = window.findChild<TElidedLabel *>(QStringLiteral("lblGroupShared"));
    ASSERT_NE(label, nullptr);

    // Importing that sheet loads its own set, shows the label with the file's name and puts the
    // name in the title.
    window.imports()->ImportSheet(own);
    EXPECT_EQ(window.sharedData().Text(QStringLiteral("edDirector")), QStringLiteral("Груповий"));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->fullText(), QStringLiteral("Спільні дані групи: КН-41.shd"));
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("КН-41.shd"))) << window.windowTitle().toStdString();

    // Cancel brings the group's data back, OK saves into the group's file; the default stays.
    Run([](TSharedDataF &f) { Control<QLineEdit>(f, "edDirector")->setText(QStringLiteral("Скасовано")); },
        TClose::Cancel);
    EXPECT_EQ(window.sharedData().Text(QStringLiteral("edDirector")), QStringLiteral("Груповий"));
    Run([](TSharedDataF &f) { Control<QLineEdit>(f, "edDirector")->setText(QStringLiteral("Змінений")); }, TClose::Ok);
    EXPECT_EQ(groupValue(), QStringLiteral("Змінений"));
    EXPECT_EQ(Saved("edDirector"), QStringLiteral("Типовий"));

    // A sheet without a file of its own takes the default set again.
    window.imports()->ImportSheet(other);
    EXPECT_EQ(window.sharedData().Text(QStringLiteral("edDirector")), QStringLiteral("Типовий"));
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(window.windowTitle().contains(QStringLiteral(".shd"))) << window.windowTitle().toStdString();

    // Saved as beside that sheet, under its name: from then on the group's own.
    chosenFile = dir.filePath(QStringLiteral("КН-42.shd"));
    Run([](TSharedDataF &f) {
        Control<QLineEdit>(f, "edDirector")->setText(QStringLiteral("Для КН-42"));
        Control<QPushButton>(f, "btnSaveSharedData")->click();
    }, TClose::Ok);
    EXPECT_EQ(label->fullText(), QStringLiteral("Спільні дані групи: КН-42.shd"));
    EXPECT_EQ(TIniDocument(chosenFile).readString(QStringLiteral("SharedData"), QStringLiteral("edDirector"), QString()),
              QStringLiteral("Для КН-42"));
    EXPECT_EQ(Saved("edDirector"), QStringLiteral("Типовий"));
    // No step in this sequence shows a message box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}
