/*
 * Puts the grade-sheet commands on the window: the create-template and import actions with their
 * ribbon group, the recent-sheets menu, the import run with its wait panel and messages, and
 * opening the template with a fallback copy. The actions are made and connected once in the
 * constructor, and addGroup finds them again by object name. ImportSheet wraps ImportGradeSheet,
 * passing progress and messages through callbacks, and on success hands the imported group to the
 * window.
 */
#include "import/ui/import_commands.h"

#include "help/tips.h"
#include "import/grade_sheet_import.h"
#include "layout/layout_files.h"
#include "text/text_encoding.h"
#include "text/text_utils.h"
#include "window/ribbon.h"
#include "window/wait_panel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace blanker {

TImportCommands::TImportCommands(TWindowServices &services)
    : TWindowPart(services)
{
    // The object names given here are the ones addGroup looks up, so the two must change together.
    auto *tmpl = FWindow.makeAction(QStringLiteral("acOpenTemplate"), QStringLiteral("Створити оціночну відомість..."),
                                    QStringLiteral("<b>Створення оціночної відомості... (Ctrl+N)</b><p>Відкрити шаблон "
                                                   "електронної таблиці для введення даних.<br>Саме таку оціночну відомість "
                                                   "слід імпортувати до програми."),
                                    QKeySequence(QStringLiteral("Ctrl+N")));
    tmpl->setIconText(QStringLiteral("Створити\nвідомість"));
    auto *import = FWindow.makeAction(QStringLiteral("acImportFromExcel"), QStringLiteral("Імпортувати оціночну відомість..."),
                                      QStringLiteral("<b>Імпорт даних з оціночної відомості... (Ctrl+O)</b><p>"
                                                     "Імпортувати дані з оціночної відомості,<br>що створена з наданого "
                                                     "шаблону"),
                                      QKeySequence(QStringLiteral("Ctrl+O")));
    import->setIconText(QStringLiteral("Імпортувати\nвідомість"));
    connect(import, &QAction::triggered, this, &TImportCommands::acImportFromExcelExecute);
    connect(tmpl, &QAction::triggered, this, &TImportCommands::btnOpenTemplateClick);
}

void TImportCommands::addGroup(TRibbonPage *page)
{
    page->addGroup(QStringLiteral("Оціночна відомість"));
    // Looked up by object name among the actions made in the constructor.
    page->addButton(action(QStringLiteral("acOpenTemplate")));
    page->addButton(action(QStringLiteral("acImportFromExcel")));
}

void TImportCommands::FillRecentSheets(QMenu *menu)
{
    // The menu is rebuilt from scratch on each call, so it shows which recent files exist now.
    menu->clear();
    for (const QString &path : std::as_const(FState.RecentSheets)) {
        QAction *a = menu->addAction(QFileInfo(path).fileName());
        a->setObjectName(QStringLiteral("mRecentSheet"));
        const bool there = QFileInfo(path).isFile();
        a->setEnabled(there);
        a->setToolTip(there ? path : QStringLiteral("Файл не знайдено: %1").arg(path));
        // The path is captured by value, so each item imports the path it was built for even after
        // the list changes.
        connect(a, &QAction::triggered, this, [this, path] { ImportSheet(path); });
    }
    if (FState.RecentSheets.isEmpty())
        menu->addAction(QStringLiteral("(немає)"))->setEnabled(false);
    menu->addSeparator();
    QAction *atStart = menu->addAction(QStringLiteral("Відкривати останню відомість під час запуску"));
    atStart->setObjectName(QStringLiteral("mOpenLastSheetAtStart"));
    atStart->setCheckable(true);
    atStart->setChecked(FState.OpenLastSheetAtStart);
    // The toggle writes straight into the shared state.
    connect(atStart, &QAction::toggled, this, [this](bool on) { FState.OpenLastSheetAtStart = on; });
}

void TImportCommands::acImportFromExcelExecute()
{
    // Stop is cleared before the file dialog, and ImportSheet clears it again.
    FState.StopRequested = false;
    const QString file = FWindow.ChooseFile(false, QStringLiteral("Оціночні відомості (*.xlsx *.xlsm *.xls *.ods *.xltx);;"
                                                          "Усі файли (*)"));
    // An empty name means the dialog was cancelled.
    if (!file.isEmpty())
        ImportSheet(file);
}

bool TImportCommands::ImportSheet(const QString &fileName)
{
    FState.StopRequested = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowWait(true, QStringLiteral("Імпорт даних..."));
    ProcessMessages();

    TImportCallbacks callbacks;
    // The status text shows the counts only when the total is positive.
    callbacks.Progress = [this](int done, int total) {
        if (total > 0)
            FWindow.waitPanel()->setStatus(QStringLiteral("Імпорт даних... %1 з %2").arg(done).arg(total));
        ProcessMessages();
    };
    callbacks.Message = [this](const TImportMessage &m) {
        Ask(m.Kind == TImportMessage::Error ? QMessageBox::Critical : QMessageBox::Warning, m.Text, QMessageBox::Ok);
    };
    TImportResult result;
    {
        // Whatever way the import ends, the wait panel goes and Stop is cleared.
        struct Restore {
            TImportCommands *w;
            // The destructor runs whenever the block ends, also when ImportGradeSheet throws. So
            // the wait panel is hidden, Stop is cleared and the cursor pushed above is popped
            // exactly once.
            ~Restore()
            {
                w->ShowWait(false, QString());
                w->FState.StopRequested = false;
                QApplication::restoreOverrideCursor();
            }
        } restore{this};
        // Messages from the import appear as modal boxes through the Message callback while the
        // import runs.
        result = ImportGradeSheet(FState, fileName, callbacks);
        if (result.Imported()) {
            // The sheet's mark system has been applied to the options; the
            // window shows the group and counts its problems.
            FWindow.ShowImportedGroup(fileName);
            FWindow.ShowTips(ImportTips());
        }
    }
    // The print tab is shown for every status except Refused and Stopped.
    if (result.Status != TImportStatus::Refused && result.Status != TImportStatus::Stopped)
        FWindow.ShowTab(QStringLiteral("tshPrint"));
    return result.Imported();
}

void TImportCommands::btnOpenTemplateClick()
{
    // An empty path means no template was found from the program's folder.
    const QString path = FindGradeSheetTemplate(FState.Folders.ExeDir);
    if (path.isEmpty()) {
        Ask(QMessageBox::Critical, QStringLiteral("Файл шаблону не знайдено!"), QMessageBox::Ok);
        return;
    }
    // Spreadsheet programs open a template as a new workbook.
    if (FWindow.OpenPath(path))
        return;
    // No program here opens it: a copy where the user wants it, to be taken
    // to a computer with a spreadsheet program.
    if (Ask(QMessageBox::Question,
            QStringLiteral("Не вдалося відкрити шаблон: на цьому комп’ютері немає програми, що відкриває файли "
                           "«.xltx».\rЗберегти копію шаблону, щоб відкрити її в програмі електронних таблиць?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QString target = FWindow.ChooseFile(true, QStringLiteral("Шаблон оціночної відомості (*.xltx)"),
                                      QStringLiteral("xltx"), GradeSheetTemplateName());
    if (target.isEmpty())
        return;
    QFile source(path);
    QString error;
    // A failed open leaves error empty, so the message then carries the source file's error string
    // instead of the writer's.
    if (!source.open(QIODevice::ReadOnly) || !WriteFileAtomically(target, source.readAll(), &error)) {
        Ask(QMessageBox::Critical,
            QStringLiteral("Не вдалося зберегти копію шаблону «%1».\r%2")
                .arg(QDir::toNativeSeparators(target),
                     error.isEmpty() ? WithDetail(QStringLiteral("Шаблон не вдалося прочитати."), source.errorString())
                                     : error),
            QMessageBox::Ok);
        return;
    }
    // Opens the folder that holds the copy so the user can find it.
    FWindow.OpenPath(QFileInfo(target).absolutePath());
}

} // namespace blanker
