// Pictures of the main window for looking at it and for the README: every
// ribbon tab and both spreads, with a sample group imported. Runs on the
// offscreen platform: window_shots OUT_FOLDER [SHEET]
#include "app/app_state.h"
#include "app/folders.h"
#include "app/ui/main_window.h"
#include "check/ui/group_check_panel.h"
#include "print/ui/print_journal_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

using namespace blanker;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        fprintf(stderr, "usage: window_shots OUT_FOLDER [SHEET]\n");
        return 2;
    }
    const QString out = args[1];
    QDir().mkpath(out);
    TAppState state(TFolders::Compute());
    TMainF window(state);
    window.AskHook = [](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons) {
        fprintf(stderr, "message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    };
    if (args.size() > 2)
        window.setStartupSheet(args[2]);
    window.resize(1366, 800);
    window.show();
    QElapsedTimer t;
    t.start();
    while ((!window.isStarted() || (args.size() > 2 && state.Pupils.isEmpty())) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("sPageControl1"));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        window.grab().save(QStringLiteral("%1/tab-%2.png").arg(out, tabs->widget(i)->objectName()));
    }
    // The floating panels of the marks tab, opened and closed unconfirmed.
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tshMarks")));
    for (const char *panel : {"acMark5Names", "acEctsScale"}) {
        QAction *toggle = window.action(QLatin1String(panel));
        if (!toggle->isEnabled() || !toggle->isVisible())
            continue;
        toggle->trigger();
        QCoreApplication::processEvents();
        window.grab().save(QStringLiteral("%1/panel-%2.png").arg(out, QLatin1String(panel).mid(2)));
        toggle->trigger();
    }
    window.action(QStringLiteral("acShowBack"))->trigger();
    QCoreApplication::processEvents();
    window.grab().save(out + QStringLiteral("/spread-back.png"));
    window.action(QStringLiteral("acShowTitul"))->trigger();
    QCoreApplication::processEvents();
    window.grab().save(out + QStringLiteral("/spread-title.png"));
    // The check of the group, and its first problem of a graduate chosen:
    // that graduate's spread with the field framed.
    if (!state.Pupils.isEmpty()) {
        window.action(QStringLiteral("acCheckGroup"))->trigger();
        QCoreApplication::processEvents();
        if (TGroupCheckPanel *panel = window.groupCheckPanel()) {
            panel->grab().save(out + QStringLiteral("/check-panel.png"));
            for (int i = 0; i < panel->tvProblems->topLevelItemCount(); ++i) {
                QTreeWidgetItem *branch = panel->tvProblems->topLevelItem(i);
                if (branch->text(0) == QStringLiteral("група") || branch->childCount() == 0)
                    continue;
                emit panel->tvProblems->itemDoubleClicked(branch->child(0), 0);
                QCoreApplication::processEvents();
                window.grab().save(out + QStringLiteral("/check-framed.png"));
                break;
            }
        }
    }
    // The print journal of the user folder, as it is (nothing is changed in it).
    if (QAction *journal = window.findChild<QAction *>(QStringLiteral("acPrintJournal"))) {
        journal->trigger();
        if (auto *w = window.findChild<TPrintJournalWindow *>()) {
            w->resize(1340, 680);
            QCoreApplication::processEvents();
            w->grab().save(out + QStringLiteral("/journal-window.png"));
            w->edGraduate->setText(QStringLiteral("мороз")); // a graduate of sample-5
            QCoreApplication::processEvents();
            w->grab().save(out + QStringLiteral("/journal-window-search.png"));
        }
    }
    return 0;
}
