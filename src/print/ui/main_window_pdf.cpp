// The main window's "Зберегти у PDF...": the file, the pages, the writing
// with progress and Stop, and the saved file named in the status bar.
#include "app/ui/main_window.h"

#include "app/ui/wait_panel.h"
#include "print/ui/pdf_export_panel.h"
#include "render/pdf_export.h"
#include "text/text_encoding.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>

namespace blanker {

void TMainF::acSavePdfExecute()
{
    // Ends at once with no pupils, with a layout not ready for output, or when the school name is
    // not confirmed.
    if (FState.Pupils.isEmpty() || !LayoutReadyForOutput() || !ConfirmSchoolName(true))
        return;
    // Proposed beside the grade sheet, named after it.
    const QString proposed = FSheetFile.isEmpty()
        ? PdfNameForSheet(QStringLiteral("Група"))
        : QFileInfo(FSheetFile).absoluteDir().filePath(PdfNameForSheet(FSheetFile));
    const QString file = chooseFile(true, QStringLiteral("Документи PDF (*.pdf)"), QStringLiteral("pdf"), proposed);
    // An empty name ends the command without writing anything.
    if (file.isEmpty())
        return;
    // The dialog asks before replacing a file, but the group's own files are
    // never replaced by a PDF.
    for (const QString &input : {FSheetFile, FState.LastMaketFileName, FShared.DefaultFileName()})
        if (!input.isEmpty() && IsSameFile(file, input)) {
            // The name is compared with the grade sheet, the last layout file and the shared data
            // file, skipping any that is empty. A match ends the command after the message.
            Ask(QMessageBox::Critical,
                QStringLiteral("Файл «%1» — це дані програми (оціночна відомість, макет або спільні дані); PDF "
                               "записується в інший файл.")
                    .arg(QDir::toNativeSeparators(file)),
                QMessageBox::Ok);
            return;
        }

    const QList<int> group = GroupPupils();
    // True when only part of the list is in the group, for example 12 checked out of 30.
    const bool checkedOnly = group.size() < lbPupils->count();
    const int selected = FState.PupilIndex;
    // With an index out of range, Prepare is given an empty name.
    const bool hasSelected = selected >= 0 && selected < FState.Pupils.size();
    PdfExportPanel->Prepare(file, hasSelected ? FState.Pupils[selected].FIO : QString(), int(group.size()),
                            checkedOnly, FState.CurrentPage, FState.Print.ReverseOrder, FState.Print.PrintWithBlank);
    if (PdfExportPanel->exec() != QDialog::Accepted)
        return;
    // The order chosen here is the group's order for printing too.
    FState.Print.ReverseOrder = PdfExportPanel->Reverse();
    cbReverseOrder->setChecked(FState.Print.ReverseOrder);

    TPdfJob job;
    job.FileName = file;
    job.WithBlank = FState.Print.PrintWithBlank;
    job.Reverse = FState.Print.ReverseOrder;
    // The two "shown" choices write only the spread on screen: the front when it is not pBack, the
    // back otherwise. BothOfGroup leaves Title and Back as TPdfJob sets them.
    switch (PdfExportPanel->Choice()) {
    case TPdfExportChoice::ShownOfSelected:
        job.Graduates = {selected};
        job.Title = FState.CurrentPage != pBack;
        job.Back = FState.CurrentPage == pBack;
        break;
    case TPdfExportChoice::ShownOfGroup:
        job.Graduates = group;
        job.Title = FState.CurrentPage != pBack;
        job.Back = FState.CurrentPage == pBack;
        break;
    case TPdfExportChoice::BothOfGroup:
        job.Graduates = group;
        break;
    }

    // A stop left over from an earlier run would otherwise end this one at once.
    FState.StopRequested = false;
    ShowWait(true, QStringLiteral("Збереження PDF..."));
    ProcessMessages();
    // Processing events on each page lets a Stop click be handled while writing, and the
    // StopRequested callback reads that click.
    job.Progress = [this](int done, int total) {
        WaitPanel->setProgress(done, total);
        WaitPanel->setStatus(QStringLiteral("Збереження PDF: сторінка %1 з %2").arg(done).arg(total));
        ProcessMessages();
    };
    job.StopRequested = [this] { return FState.StopRequested; };
    QStringList warnings;
    QString error;
    const bool ok = WriteSupplementPdf(FState, FShared, job, &warnings, &error);
    // A stop counts only when writing failed. A stop that arrives while writing still succeeds
    // leaves the file saved.
    const bool stopped = !ok && FState.StopRequested;
    WaitPanel->setProgress(0, 0);
    ShowWait(false, QString());
    FState.StopRequested = false;

    if (ok) {
        // Kept absolute, so OpenSavedPdf finds the file whatever the working directory is later.
        FSavedPdf = QFileInfo(file).absoluteFilePath();
        // The name is escaped because the label's text is a link in markup. The page count is
        // taken from the job's page order.
        lblPdfSaved->setText(QStringLiteral("PDF: <a href=\"open\">%1</a> (%2 стор.)")
                                 .arg(QFileInfo(file).fileName().toHtmlEscaped())
                                 .arg(PdfPageOrder(job).size()));
        lblPdfSaved->setToolTip(QStringLiteral("Відкрити %1").arg(QDir::toNativeSeparators(FSavedPdf)));
        lblPdfSaved->setAccessibleName(QStringLiteral("Відкрити збережений PDF"));
        lblPdfSaved->show();
    } else if (stopped) {
        // A stopped run is reported in the status bar for 30 seconds, not in a dialog.
        ShowStatusMessage(error, 30000);
    } else {
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
    }
    // What did not fit is said once for the file, never dropped silently.
    if (ok && !warnings.isEmpty())
        Ask(QMessageBox::Warning,
            QStringLiteral("Не все вмістилося на сторінки PDF:\n\n") + warnings.join(QStringLiteral("\n")),
            QMessageBox::Ok);
}

void TMainF::OpenSavedPdf()
{
    if (FSavedPdf.isEmpty())
        return;
    if (!QFileInfo::exists(FSavedPdf)) {
        Ask(QMessageBox::Warning, QStringLiteral("Файл «%1» уже не існує.").arg(FSavedPdf), QMessageBox::Ok);
        return;
    }
    // OpenWithDesktop may be unset; an unset opener and a failed one give the same message.
    if (!OpenWithDesktop || !OpenWithDesktop(FSavedPdf))
        Ask(QMessageBox::Warning,
            QStringLiteral("Не вдалося відкрити «%1»: у системі немає програми для перегляду PDF.").arg(FSavedPdf),
            QMessageBox::Ok);
}

} // namespace blanker
