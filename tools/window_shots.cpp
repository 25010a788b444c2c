// Pictures of the main window for looking at it, for the README and for the
// user manual (scripts/manual-pictures): every ribbon tab, both spreads, the
// secondary windows and panels, with a sample group imported. Runs on the
// offscreen platform: window_shots OUT_FOLDER [SHEET]
#include "app/app_state.h"
#include "app/folders.h"
#include "app/ui/help_window.h"
#include "app/ui/main_window.h"
#include "check/ui/group_check_panel.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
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
    // The secondary windows are modal: each is pictured from inside its own
    // loop and closed unconfirmed.
    const auto shootModal = [&](const char *actionName, const QString &file) {
        QTimer::singleShot(300, &window, [&window, file] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                dialog->grab().save(file);
                dialog->reject();
            }
        });
        window.action(QLatin1String(actionName))->trigger();
    };
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tshData")));
    shootModal("acSharedData", out + QStringLiteral("/shared-data.png"));
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tshMaket")));
    shootModal("acBlankStructure", out + QStringLiteral("/structure.png"));
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tshPrint")));
    if (!state.Pupils.isEmpty()) {
        // "Save anyway?" (no institution name) is answered yes here.
        const auto ask = window.AskHook;
        window.AskHook = [](QMessageBox::Icon, const QString &, QMessageBox::StandardButtons buttons) {
            return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        };
        window.FileDialogHook = [&out](bool, const QString &) { return out + QStringLiteral("/unused.pdf"); };
        shootModal("acSavePdf", out + QStringLiteral("/pdf-export.png"));
        window.FileDialogHook = nullptr;
        window.AskHook = ask;
    }
    window.action(QStringLiteral("acAdaptToPrinter"))->trigger();
    QCoreApplication::processEvents();
    window.grab().save(out + QStringLiteral("/adapt-to-printer.png"));
    window.action(QStringLiteral("acAdaptToPrinter"))->trigger();
    QCoreApplication::processEvents();

    // The manual at the size of a common laptop screen and of a small one,
    // open on the printer adaptation as the search finds it.
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tshPrint")));
    window.action(QStringLiteral("acHelp"))->trigger();
    if (THelpWindow *help = window.help()->window()) {
        help->Search(QStringLiteral("калібрування"));
        for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
            help->resize(size);
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 400)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            help->grab().save(QStringLiteral("%1/help-%2x%3.png").arg(out).arg(size.width()).arg(size.height()));
        }
        help->Search(QString());
        help->close();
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
    return 0;
}
