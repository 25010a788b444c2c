// The import as the main window shows it: a sheet without graduates leaves
// nothing of the previous group on the preview or to print.

#include "app/ui/main_window.h"
#include "import/ui/import_commands.h"
#include "layout/line_set.h"
#include "preview/ui/preview.h"
#include "preview/ui/preview_panel.h"
#include "print/ui/print_tab.h"
#include "workbook_builder.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

TEST(ImportWindow, SheetWithoutGraduatesClearsThePreviewAndThePrintCommands)
{
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    TMainF window(state);
    QStringList messages;
    AnswerWith(window, messages);
    ASSERT_TRUE(ShowStarted(window));

    window.imports()->ImportSheet(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"));
    const QImage graduate = window.preview()->panel()->DataImage();
    ASSERT_EQ(state.PupilIndex, 0);
    for (const char *name : {"acPrint", "acSelectPrinter", "acPrintGroup"})
        ASSERT_TRUE(window.action(QLatin1String(name))->isEnabled()) << name;

    // The header rows are there, the list of graduates ends before it starts.
    const QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "*"},
        testwb::FixedColumns() + QStringList{"", "", "#3"},
        testwb::FixedColumns() + QStringList{"", "", "#90"},
        testwb::FixedColumns(),
    };
    const QString empty = dir.filePath(QStringLiteral("без випускників.xlsx"));
    ASSERT_TRUE(testwb::WriteGridXlsx(empty, grid));
    messages.clear();
    window.imports()->ImportSheet(empty);
    EXPECT_TRUE(state.Pupils.isEmpty());
    EXPECT_EQ(state.PupilIndex, -1);
    EXPECT_EQ(window.findChild<QListWidget *>(QStringLiteral("lbPupils"))->count(), 0);
    for (const char *name : {"acPrint", "acSelectPrinter", "acPrintGroup"})
        EXPECT_FALSE(window.action(QLatin1String(name))->isEnabled()) << name;

    // No graduate's data on the preview: only what the whole group shares.
    const QImage now = window.preview()->panel()->DataImage();
    EXPECT_NE(now, graduate);
    const QRect surname = state.Lines->SurnameLine->Geometry().adjusted(0, -30, 0, 0);
    bool ink = false;
    for (int y = std::max(0, surname.top()); y <= surname.bottom() && y < now.height(); ++y)
        for (int x = std::max(0, surname.left()); x <= surname.right() && x < now.width(); ++x)
            ink = ink || qAlpha(now.pixel(x, y)) != 0;
    EXPECT_FALSE(ink) << "a surname is still drawn";

    // Printing is refused all the same if asked for.
    window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Коледж"));
    messages.clear();
    int printDialogs = 0;
    window.printTab()->PrintDialog = [&printDialogs](QPrinter &) {
        ++printDialogs;
        return false;
    };
    window.printTab()->acPrintExecute();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Не вибрано випускника для друку.")});
    // Nobody is asked for a printer to print nothing on.
    EXPECT_EQ(printDialogs, 0);
}
