// Pictures of the main window for looking at it, for the README and for the
// user manual (scripts/manual-pictures): every ribbon tab, both spreads, the
// secondary windows and panels, with a sample group imported, the whole
// window at 1366×768 and 1024×700 with a full status bar; with
// --scan-demo also a scan of the title spread's blank the program makes
// itself (some rules placed off the layout), under the preview before and
// after "Підігнати лінії до скану"; with --groups-demo a faculty in "Кілька
// груп..."; with --journal-demo a few sheets of the group recorded in the
// print journal (one spoiled) before the journal is pictured. The sample
// group gets an institution name. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise:
// window_shots OUT_FOLDER [SHEET] [--scan-demo] [--groups-demo] [--journal-demo]
#include "app/ui/main_window.h"
#include "check/ui/group_check_commands.h"
#include "check/ui/group_check_panel.h"
#include "help/ui/help_window.h"
#include "layout/line_editor.h"
#include "layout/line_set.h"
#include "layout/ui/layout_tab.h"
#include "preview/ui/preview.h"
#include "preview/ui/preview_panel.h"
#include "scan/scan_fit.h"
#include "scan/ui/scan_commands.h"
#include "settings/folders.h"
#include "shareddata/ui/shared_data_commands.h"
#include "state/app_state.h"
#include "update/ui/update_commands.h"

#include "grouplist/ui/group_list_commands.h"
#include "grouplist/ui/group_list_window.h"
#include "journal/print_journal.h"
#include "journal/ui/print_journal_window.h"
#include "synthetic_scan.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <tuple>

using namespace blanker;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments();
    const bool scanDemo = args.removeAll(QStringLiteral("--scan-demo")) > 0;
    const bool groupsDemo = args.removeAll(QStringLiteral("--groups-demo")) > 0;
    const bool journalDemo = args.removeAll(QStringLiteral("--journal-demo")) > 0;
    if (args.size() < 2) {
        fprintf(stderr, "usage: window_shots OUT_FOLDER [SHEET] [--scan-demo] [--groups-demo] [--journal-demo]\n");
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
    window.resize(1366, 768);
    window.show();
    QElapsedTimer t;
    t.start();
    while ((!window.isStarted() || (args.size() > 2 && state.Pupils.isEmpty())) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // As a registrar's window is: the institution's name typed once in its
    // panel and confirmed, so that it stays when a panel is closed later.
    window.action(QStringLiteral("acSchoolName"))->trigger();
    if (auto *school = window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool")))
        school->setPlainText(QStringLiteral("Вінницький національний\nтехнічний університет"));
    if (auto *panel = window.findChild<QWidget *>(QStringLiteral("SchoolNamePanel")))
        if (auto *ok = panel->findChild<QPushButton *>(QStringLiteral("btnOK")))
            ok->click();
    if (state.SchoolName.isEmpty())
        fprintf(stderr, "window_shots: the institution's name was not taken\n");
    window.RedrawPreview();
    if (journalDemo && !state.Pupils.isEmpty()) {
        // Three titles and three backs of the group went out a day ago; the
        // second title was crumpled, marked spoiled and printed again in its
        // place.
        TPrintJournal journal(JournalLocation(state));
        if (!journal.Open()) {
            fprintf(stderr, "window_shots: %s\n", qPrintable(journal.Error()));
            return 1;
        }
        const QDateTime day = QDateTime::currentDateTime().addDays(-1);
        auto record = [&](const QList<int> &pupils, TPart spread, const QDateTime &at, qint64 replaces) {
            TJournalJob job = MakeJournalJob(state, args.value(2), pupils, spread, false, QStringLiteral("Canon_LBP6030"));
            job.PrintedAt = at;
            job.JobNumber = 530 + int(spread) * 10 + int(pupils.size());
            job.PrintedBy = QStringLiteral("secretar");
            for (TJournalSheet &sheet : job.Sheets)
                sheet.Replaces = replaces;
            QString error;
            if (!journal.RecordJob(job, &error)) {
                fprintf(stderr, "window_shots: %s\n", qPrintable(error));
                return false;
            }
            return true;
        };
        if (!record({0, 1, 2}, pTitul, day, 0))
            return 1;
        qint64 crumpled = 0;
        for (const TJournalRecord &r : journal.Records())
            if (r.Sheet.Spread == pTitul && r.Sheet.Graduate == state.Pupils.value(1).FIO)
                crumpled = r.Id;
        QString error;
        if (!journal.MarkSpoiled({crumpled}, QStringLiteral("зім’ятий аркуш"), QStringLiteral("secretar"),
                                 day.addSecs(200), &error)) {
            fprintf(stderr, "window_shots: %s\n", qPrintable(error));
            return 1;
        }
        if (!record({1}, pTitul, day.addSecs(300), crumpled) || !record({0, 1, 2}, pBack, day.addSecs(900), 0))
            return 1;
    }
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
        // The name the program proposes, beside the sheet.
        window.FileDialogHook = [&](bool, const QString &) {
            const QFileInfo sheet(args.value(2));
            return sheet.dir().filePath(sheet.completeBaseName() + QStringLiteral(" — додатки.pdf"));
        };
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
    if (THelpWindow *help = window.updates()->help()->window()) {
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

    // The whole window on a small and a common screen, with what the status
    // bar holds after some work: a job sent and a line being moved.
    if (!state.Pupils.isEmpty()) {
        window.ShowStatusMessage(QStringLiteral("Надіслано на друк аркушів: 1 — принтер «Canon_LBP6030»"), 60000);
        state.Editor->SetActiveLine(state.Lines->SurnameLine);
        for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
            window.resize(size);
            QCoreApplication::processEvents();
            window.grab().save(QStringLiteral("%1/main-%2x%3.png").arg(out).arg(size.width()).arg(size.height()));
        }
        state.Editor->SetActiveLine(nullptr);
        window.ShowStatusMessage(QString(), 1);
        window.resize(1366, 768);
        QCoreApplication::processEvents();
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
        if (TGroupCheckPanel *panel = window.groupCheck()->groupCheckPanel()) {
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
    if (scanDemo) {
        // The printing house's rules a little off the layout: the surname's
        // block 1.4 mm lower, the attestation table 3 mm lower, the middle
        // block's first line 2.6 mm lower and 1 mm to the right.
        window.action(QStringLiteral("acShowTitul"))->trigger();
        tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tshMaket")));
        TLineSet &L = *state.Lines;
        auto move = [](TImgLine *l, int dx, double dy) {
            return TLineMove{l, l->StoredX(), l->StoredY(), l->StoredX() + dx, l->StoredY() + dy};
        };
        const QList<TLineMove> moves = {move(L.SurnameLine, 0, 1.4), move(L.LowerRightLine, 0, 1.4),
                                        move(L.GosFirstLine, 0, 3.0), move(L.InstTypeLine, 1, 2.6)};
        ApplyLineMoves(L, moves);
        test::TScanRecipe recipe;
        recipe.AngleDeg = 0.6;
        recipe.Blur = 1;
        recipe.Noise = 8;
        recipe.Lid = test::TLid::Dark;
        const QImage scan = test::MakeScan(state, window.sharedData(), recipe);
        ApplyLineMoves(L, moves, true);
        const QString file = out + QStringLiteral("/demo-scan.jpg");
        test::WriteScan(scan, file, QStringLiteral("jpg"), 80);
        TScanCommands *commands = window.layoutTab()->scanCommands();
        commands->OpenScan(file);
        commands->SetBlankToo(false);
        QCoreApplication::processEvents();
        auto *menu = window.findChild<QMenu *>(QStringLiteral("ScanMenu"));
        auto *button = window.findChild<QToolButton *>(QStringLiteral("btnScanBlank"));
        if (menu && button) {
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            menu->grab().save(out + QStringLiteral("/scan-menu.png"));
            menu->hide();
        }
        window.grab().save(out + QStringLiteral("/scan-before.png"));
        // The left and middle parts at 200 %, where the rules are off.
        for (int i = 0; i < 30 && window.preview()->zoom().Position() < 200; ++i)
            window.action(QStringLiteral("acZoomIn"))->trigger();
        QCoreApplication::processEvents();
        auto part = [&] {
            const double k = double(state.Draw.ScaleX);
            return window.preview()->panel()->grab(QRect(QPoint(int(5 * k), int(15 * k)), QPoint(int(200 * k), int(95 * k))));
        };
        part().save(out + QStringLiteral("/scan-before-preview.png"));
        commands->FitAction()->trigger();
        QCoreApplication::processEvents();
        part().save(out + QStringLiteral("/scan-after-preview.png"));
        window.action(QStringLiteral("acZoomToFit"))->trigger();
        QCoreApplication::processEvents();
        window.grab().save(out + QStringLiteral("/scan-after.png"));
        commands->Report()->grab().save(out + QStringLiteral("/scan-fit-report.png"));
        commands->RemoveScan();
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
    // "Кілька груп...": a faculty of the sample groups under their own names,
    // two of them with shared data of their own, at two screen sizes.
    if (groupsDemo) {
        QTemporaryDir faculty;
        const QString sample = state.Folders.ExeDir + QStringLiteral("/sample/");
        const QStringList five = {QStringLiteral("КН-41"), QStringLiteral("КН-42"), QStringLiteral("ІПЗ-41"),
                                  QStringLiteral("ІПЗ-42"), QStringLiteral("КБ-41")};
        for (const QString &name : five)
            QFile::copy(sample + QStringLiteral("sample-5.xlsx"), faculty.filePath(name + QStringLiteral(".xlsx")));
        QFile::copy(sample + QStringLiteral("sample-100.xlsx"), faculty.filePath(QStringLiteral("ЕК-41.xlsx")));
        for (const char *own : {"КН-41.shd", "ІПЗ-41.shd"})
            QFile::copy(sample + QStringLiteral("sample.shd"), faculty.filePath(QString::fromUtf8(own)));
        window.action(QStringLiteral("acGroupList"))->trigger();
        TGroupListWindow *list = window.groupList()->groupListWindow();
        list->AddFolder(faculty.path());
        for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
            list->resize(size);
            QCoreApplication::processEvents();
            list->grab().save(QStringLiteral("%1/group-list-%2x%3.png").arg(out).arg(size.width()).arg(size.height()));
        }
        list->grab().save(out + QStringLiteral("/group-list.png")); // the manual's: a small screen
        list->close();
    }
    return 0;
}
