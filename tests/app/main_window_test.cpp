#include "app/ui/main_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;

namespace {
TFolders foldersIn(const QTemporaryDir &dir)
{
    TFolders f;
    f.ExeDir = QStringLiteral(BLANKER_BIN_DIR "/"); // the default layouts
    f.UserDataDir = dir.filePath(QStringLiteral("user/"));
    f.TempDir = f.UserDataDir + QStringLiteral("Temp/");
    QDir().mkpath(f.ExeDir);
    QDir().mkpath(f.TempDir);
    return f;
}

// Answers every message box with `answer` and records its text.
void answerWith(TMainF &w, QStringList &texts, QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    w.AskHook = [&texts, answer](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons) {
        texts.append(text);
        return answer;
    };
}

void waitStarted(TMainF &w)
{
    QElapsedTimer t;
    t.start();
    while (!w.isStarted() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(w.isStarted());
}
} // namespace

TEST(MainWindow, CaptionAndStartState)
{
    QTemporaryDir dir;
    TAppState state(foldersIn(dir));
    TMainF window(state);
    QStringList messages;
    answerWith(window, messages);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Бланкер 6.3.1"));
    EXPECT_FALSE(window.isStarted());
    window.show();
    waitStarted(window);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Бланкер 6.3.1 - Налаштування макету: \"За замовчуванням\""));
    EXPECT_FALSE(window.action(QStringLiteral("acPrint"))->isEnabled());
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("SchoolNamePanel"))->isVisible());
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("WaitPanel"))->isVisible());
}

TEST(MainWindow, SchoolNameOkSavesAndCancelBringsBackTheSavedName)
{
    QTemporaryDir dir;
    TAppState state(foldersIn(dir));
    TMainF window(state);
    QStringList messages;
    answerWith(window, messages);
    window.show();
    waitStarted(window);
    auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"));
    auto *panel = window.findChild<QWidget *>(QStringLiteral("SchoolNamePanel"));

    window.action(QStringLiteral("acSchoolName"))->trigger();
    EXPECT_TRUE(panel->isVisible());
    memo->setPlainText(QStringLiteral("Політехнічний коледж\nм. Київ"));
    window.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(window.action(QStringLiteral("acSchoolName"))->isChecked());
    EXPECT_EQ(state.SchoolName, QStringLiteral("Політехнічний коледж\nм. Київ"));
    {
        TAppState saved(state.Folders);
        TSettingsStore(saved).LoadSettings(true);
        EXPECT_EQ(saved.SchoolName, state.SchoolName);
    }

    window.action(QStringLiteral("acSchoolName"))->trigger();
    memo->setPlainText(QStringLiteral("Не підтверджена назва"));
    window.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Політехнічний коледж\nм. Київ"));
    EXPECT_EQ(state.SchoolName, QStringLiteral("Політехнічний коледж\nм. Київ"));
}

TEST(MainWindow, ClosingWritesTheSettings)
{
    QTemporaryDir dir;
    TAppState state(foldersIn(dir));
    TMainF window(state);
    QStringList messages;
    answerWith(window, messages);
    window.show();
    waitStarted(window);
    state.ZView = 3;
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(QFile::exists(state.Folders.UserDataDir + QStringLiteral("common.dat")));
    TAppState saved(state.Folders);
    TSettingsStore(saved).LoadSettings(false);
    EXPECT_EQ(saved.ZView, 3);
}
