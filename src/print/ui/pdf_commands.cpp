/*
 * Adds the two "Зберегти у PDF" actions (the whole group, or the graduates selected in the list)
 * and the status-bar label of the last saved file; both actions run SavePdf. SavePdf checks the
 * group and the layout, asks for a file, refuses to overwrite the program's own data files, then
 * lets TPdfExportPanel pick the pages and order. It builds a TPdfJob and hands it to
 * WriteSupplementPdf, with progress and Stop going through the wait panel and
 * FState.StopRequested. On success FSavedPdf and the label are set, and a click on the label goes
 * to OpenSavedPdf. The reverse order chosen in the panel is written back to FState.Print and
 * announced by printOptionsChanged.
 */
#include "print/ui/pdf_commands.h"
#include "window/elided_label.h"

#include "print/ui/pdf_export_panel.h"
#include "render/pdf_export.h"
#include "shareddata/shared_data.h"
#include "text/text_encoding.h"
#include "window/wait_panel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace blanker {

TPdfCommands::TPdfCommands(TWindowServices &services)
    : TWindowPart(services)
{
    auto *savePdf = FWindow.makeAction(QStringLiteral("acSavePdf"), QStringLiteral("Зберегти у PDF..."),
                                       QStringLiteral("<b>Зберегти у PDF</b><p>Розвороти вибраного випускника або всієї "
                                                      "групи<br>одним файлом PDF, такі самі, як на папері"),
                                       QKeySequence(QStringLiteral("Ctrl+Shift+S")), QStringLiteral("document-save-as"));
    savePdf->setIconText(QStringLiteral("Зберегти\nу PDF..."));
    savePdf->setEnabled(false); // by the import and the layout
    connect(savePdf, &QAction::triggered, this, &TPdfCommands::acSavePdfExecute);
    auto *saveSelected = FWindow.makeAction(
        QStringLiteral("acSavePdfSelected"), QStringLiteral("Зберегти вибраних у PDF..."),
        QStringLiteral("<b>Зберегти вибраних у PDF</b><p>Розвороти випускників, вибраних у списку<br>(Ctrl або Shift "
                       "з мишею чи клавішами),<br>одним файлом PDF"),
        {}, QStringLiteral("document-save-as"));
    saveSelected->setEnabled(false); // by the import and the layout
    connect(saveSelected, &QAction::triggered, this, &TPdfCommands::acSavePdfSelectedExecute);
    // The panel is made once and reused; Prepare refills its captions before each exec.
    PdfExportPanel = new TPdfExportPanel(window());
    // The last PDF saved; a click opens it.
    lblPdfSaved = new TElidedLabel;
    lblPdfSaved->setObjectName(QStringLiteral("lblPdfSaved"));
    lblPdfSaved->setClickable(true);
    connect(lblPdfSaved, &TElidedLabel::clicked, this, [this] { OpenSavedPdf(); });
    lblPdfSaved->hide();
}

void TPdfCommands::acSavePdfExecute()
{
    SavePdf(false);
}

void TPdfCommands::acSavePdfSelectedExecute()
{
    SavePdf(true);
}

void TPdfCommands::SavePdf(bool selectedOnly)
{
    // With no graduates loaded both commands do nothing, without a message.
    if (FState.Pupils.isEmpty())
        return;
    if (selectedOnly && FWindow.SelectedPupils().isEmpty()) {
        Ask(QMessageBox::Information,
            QStringLiteral("У списку не вибрано жодного випускника.\nВиберіть їх мишею чи клавішами з Ctrl або Shift "
                           "(усіх — Ctrl+A)."),
            QMessageBox::Ok);
        return;
    }
    if (!FWindow.LayoutReadyForOutput() || !FWindow.ConfirmSchoolName(true))
        return;
    // Proposed beside the grade sheet, named after it.
    const QString proposed = FSheetFile.isEmpty()
        ? PdfNameForSheet(QStringLiteral("Група"))
        : QFileInfo(FSheetFile).absoluteDir().filePath(PdfNameForSheet(FSheetFile));
    const QString file = FWindow.ChooseFile(true, QStringLiteral("Документи PDF (*.pdf)"), QStringLiteral("pdf"), proposed);
    if (file.isEmpty())
        return;
    // The dialog asks before replacing a file, but the group's own files are
    // never replaced by a PDF.
    for (const QString &input : {FSheetFile, FState.LastMaketFileName, FShared.DefaultFileName()})
        if (!input.isEmpty() && IsSameFile(file, input)) {
            Ask(QMessageBox::Critical,
                QStringLiteral("Файл «%1» — це дані програми (оціночна відомість, макет або спільні дані); PDF "
                               "записується в інший файл.")
                    .arg(QDir::toNativeSeparators(file)),
                QMessageBox::Ok);
            return;
        }

    // For the whole group this is GroupPupils: the checked rows, or every row when none is
    // checked.
    const QList<int> group = selectedOnly ? FWindow.SelectedPupils() : FWindow.GroupPupils();
    // Who the group's choices are about, in the panel's words.
    const QString whom = selectedOnly                         ? QStringLiteral("вибраних випускників")
        : group.size() < FState.Pupils.size() ? QStringLiteral("позначених випускників")
                                              : QStringLiteral("всіх випускників");
    const int selected = FState.PupilIndex;
    // With PupilIndex out of range the panel gets an empty name, which disables the "selected
    // graduate" choice.
    const bool hasSelected = selected >= 0 && selected < FState.Pupils.size();
    PdfExportPanel->Prepare(file, hasSelected ? FState.Pupils[selected].FIO : QString(), int(group.size()),
                            whom, FState.CurrentPage, FState.Print.ReverseOrder, FState.Print.PrintWithBlank);
    if (PdfExportPanel->exec() != QDialog::Accepted)
        return;
    // The order chosen here is the group's order for printing too.
    FState.Print.ReverseOrder = PdfExportPanel->Reverse();
    Q_EMIT printOptionsChanged();

    TPdfJob job;
    job.FileName = file;
    job.WithBlank = FState.Print.PrintWithBlank;
    job.Reverse = FState.Print.ReverseOrder;
    // The two "shown" choices set Title or Back from the page now shown; BothOfGroup sets neither
    // flag here.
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

    FState.StopRequested = false;
    ShowWait(true, QStringLiteral("Збереження PDF..."));
    ProcessMessages();
    // Called per page with done and total; ProcessMessages lets a Stop click set StopRequested,
    // which the job then polls.
    job.Progress = [this](int done, int total) {
        FWindow.waitPanel()->setProgress(done, total);
        FWindow.waitPanel()->setStatus(QStringLiteral("Збереження PDF: сторінка %1 з %2").arg(done).arg(total));
        ProcessMessages();
    };
    job.StopRequested = [this] { return FState.StopRequested; };
    QStringList warnings;
    QString error;
    const bool ok = WriteSupplementPdf(FState, FShared, job, &warnings, &error);
    // Read before StopRequested is reset below: a failure while Stop was pressed counts as
    // stopped, not as an error.
    const bool stopped = !ok && FState.StopRequested;
    // 0, 0 clears the wait panel's progress bar for the next use.
    FWindow.waitPanel()->setProgress(0, 0);
    ShowWait(false, QString());
    FState.StopRequested = false;

    if (ok) {
        // The absolute path is kept so a later click opens the same file whatever the current
        // folder.
        FSavedPdf = QFileInfo(file).absoluteFilePath();
        lblPdfSaved->setFullText(QStringLiteral("PDF: %1 (%2\u00A0стор.)")
                                     .arg(QFileInfo(file).fileName())
                                     .arg(PdfPageOrder(job).size()));
        lblPdfSaved->setExtraTip(QStringLiteral("Відкрити %1").arg(QDir::toNativeSeparators(FSavedPdf)));
        lblPdfSaved->setAccessibleName(QStringLiteral("Відкрити збережений PDF"));
        lblPdfSaved->show();
    } else if (stopped) {
        // A stopped save is reported quietly in the status bar, not in a message box.
        FWindow.ShowStatusMessage(error, 30000);
    } else {
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
    }
    // What did not fit is said once for the file, never dropped silently.
    if (ok && !warnings.isEmpty())
        Ask(QMessageBox::Warning,
            QStringLiteral("Не все вмістилося на сторінки PDF:\n\n") + warnings.join(QStringLiteral("\n")),
            QMessageBox::Ok);
}

// With nothing saved yet nothing happens; a file deleted since, or no program to open PDFs, each
// gets its own warning.
void TPdfCommands::OpenSavedPdf()
{
    if (FSavedPdf.isEmpty())
        return;
    if (!QFileInfo::exists(FSavedPdf)) {
        Ask(QMessageBox::Warning, QStringLiteral("Файл «%1» уже не існує.").arg(FSavedPdf), QMessageBox::Ok);
        return;
    }
    if (!FWindow.OpenPath(FSavedPdf))
        Ask(QMessageBox::Warning,
            QStringLiteral("Не вдалося відкрити «%1»: у системі немає програми для перегляду PDF.").arg(FSavedPdf),
            QMessageBox::Ok);
}

} // namespace blanker
