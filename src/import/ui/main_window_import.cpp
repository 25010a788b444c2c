// The main window's grade-sheet commands: import and the template.
#include "app/ui/main_window.h"

#include "app/tips.h"
#include "app/ui/wait_panel.h"
#include "import/grade_sheet_import.h"
#include "layout/layout_files.h"
#include "text/text_encoding.h"

#include <QLabel>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>
#include <QUrl>

namespace blanker {

void TMainF::acImportFromExcelExecute()
{
    FState.StopRequested = false;
    const QString file = chooseFile(false, QStringLiteral("Оціночні відомості (*.xlsx *.xlsm *.xls *.ods *.xltx);;"
                                                          "Всі файли (*)"));
    if (!file.isEmpty())
        ImportSheet(file);
}

void TMainF::ImportSheet(const QString &fileName)
{
    FState.StopRequested = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowWait(true, QStringLiteral("Імпорт даних..."));
    ProcessMessages();

    TImportCallbacks callbacks;
    callbacks.Progress = [this](int done, int total) {
        if (total > 0)
            WaitPanel->setStatus(QStringLiteral("Імпорт даних... %1 з %2").arg(done).arg(total));
        ProcessMessages();
    };
    callbacks.Message = [this](const TImportMessage &m) {
        Ask(m.Kind == TImportMessage::Error ? QMessageBox::Critical : QMessageBox::Warning, m.Text, QMessageBox::Ok);
    };
    TImportResult result;
    {
        // Whatever way the import ends, the wait panel goes and Stop is cleared.
        struct Restore {
            TMainF *w;
            ~Restore()
            {
                w->ShowWait(false, QString());
                w->FState.StopRequested = false;
                QApplication::restoreOverrideCursor();
            }
        } restore{this};
        result = ImportGradeSheet(FState, fileName, callbacks);
        if (result.Imported()) {
            // The sheet's mark system has been applied to the options; the tab shows it.
            ShowMarkOptions();
            {
                const QSignalBlocker block(lbPupils);
                lbPupils->clear();
                for (const TPupil &p : std::as_const(FState.Pupils)) {
                    // A name wider than the list is read whole in its tip.
                    auto *item = new QListWidgetItem(p.FIO, lbPupils);
                    item->setToolTip(p.FIO);
                }
            }
            // The first graduate is shown; with none, nothing of the
            // previous group stays on the preview or can be printed.
            SizePupilList();
            if (lbPupils->count() > 0)
                lbPupils->setCurrentRow(0);
            lbPupilsClick();
            FSheetFile = fileName;
            FState.NoteRecentSheet(fileName);
            UpdateOutputActions();
            // The count of the group's problems in the status bar.
            if (!FState.Pupils.isEmpty() && FState.Layout->Loaded())
                CheckWholeGroup(false);
            else if (lblCheckStatus)
                lblCheckStatus->clear();
            ShowTips(ImportTips());
        }
    }
    if (result.Status != TImportStatus::Refused && result.Status != TImportStatus::Stopped)
        sPageControl1->setCurrentIndex(sPageControl1->indexOf(findChild<QWidget *>(QStringLiteral("tshPrint"))));
}

void TMainF::btnOpenTemplateClick()
{
    const QString path = FState.Folders.ExeDir + GradeSheetTemplateName();
    if (!QFileInfo::exists(path)) {
        Ask(QMessageBox::Critical, QStringLiteral("Файл шаблону не знайдено!"), QMessageBox::Ok);
        return;
    }
    // Spreadsheet programs open a template as a new workbook.
    if (OpenWithDesktop(path))
        return;
    // No program here opens it: a copy where the user wants it, to be taken
    // to a computer with a spreadsheet program.
    if (Ask(QMessageBox::Question,
            QStringLiteral("Не вдалося відкрити шаблон: на цьому комп'ютері немає програми, що відкриває файли "
                           "«.xltx».\rЗберегти копію шаблону, щоб відкрити її в програмі електронних таблиць?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QString target = chooseFile(true, QStringLiteral("Шаблон оціночної відомості (*.xltx)"),
                                      QStringLiteral("xltx"), GradeSheetTemplateName());
    if (target.isEmpty())
        return;
    QFile source(path);
    QString error;
    if (!source.open(QIODevice::ReadOnly) || !WriteFileAtomically(target, source.readAll(), &error)) {
        Ask(QMessageBox::Critical,
            QStringLiteral("Не вдалося зберегти копію шаблону «%1».\r%2")
                .arg(QDir::toNativeSeparators(target), error.isEmpty() ? source.errorString() : error),
            QMessageBox::Ok);
        return;
    }
    OpenWithDesktop(QFileInfo(target).absolutePath());
}

} // namespace blanker
