// Benchmark of "Кілька груп...": ten groups of 100 graduates (4 state-
// attestation components, 30 subjects) in one folder, added to the list and
// each checked in the list's own state, as the user's "Додати теку..." does.
// Target: under 3 s for the ten. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise.
#include "app/ui/main_window.h"
#include "grouplist/ui/group_list_commands.h"
#include "grouplist/ui/group_list_window.h"
#include "settings/folders.h"
#include "state/app_state.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace blanker;

int main(int argc, char **argv)
{
    // Keeps a platform the caller chose, for example one with real painting; only an unset
    // variable becomes offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir user, folder;
    // The user folder points into a temporary directory, set before the state and window below are
    // built, so the program's user data goes to a folder removed at exit.
    qputenv("BLANKER_USER_DIR", user.path().toLocal8Bit());
    // Ten copies of one sheet, named КН-41 to КН-50, so the folder holds ten groups of the same
    // 100 graduates.
    for (int i = 1; i <= 10; ++i)
        if (!QFile::copy(QStringLiteral(BLANKER_GROUP_SHEET), QDir(folder.path()).filePath(QStringLiteral("КН-%1.xlsx").arg(40 + i)))) {
            std::fprintf(stderr, "cannot copy the benchmark sheet\n");
            return 1;
        }
    TAppState state(TFolders::Compute(QStringLiteral(BLANKER_BIN_DIR)));
    TMainF window(state);
    // Answers every message box with Ok after printing its text, so no dialog stops the run.
    window.AskHook = [](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    };
    window.show();
    // Polls events in steps of at most 5 ms until the window reports it has started.
    while (!window.isStarted())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window.action(QStringLiteral("acGroupList"))->trigger();
    TGroupListWindow *list = window.groupList()->groupListWindow();

    std::vector<double> runs;
    for (int run = 0; run < 3; ++run) {
        // Each run starts from an empty list, so all three runs time adding the same ten groups;
        // the loop repeats until no row is left.
        while (list->tblGroups->rowCount() > 0) {
            list->tblGroups->selectAll();
            list->btnRemove->click();
        }
        QElapsedTimer t;
        t.start();
        list->AddFolder(folder.path());
        runs.push_back(double(t.nsecsElapsed()) / 1e9);
        // A run that lost a group or a graduate fails the bench with exit code 1.
        if (list->groups().size() != 10 || list->groups().TotalGraduates() != 1000) {
            std::fprintf(stderr, "the list has %d groups, %d graduates\n", int(list->groups().size()),
                         list->groups().TotalGraduates());
            return 1;
        }
    }
    std::sort(runs.begin(), runs.end());
    // With three runs this is the second fastest. Being over target is only reported; the exit
    // code stays 0.
    const double median = runs[runs.size() / 2];
    std::printf("ten groups of 100 graduates checked in the list: median %.2f s (target 3 s)%s\n", median,
                median < 3 ? "" : "  (over target)");
    return 0;
}
