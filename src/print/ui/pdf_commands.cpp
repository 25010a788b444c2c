#include "print/ui/pdf_commands.h"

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
                                       QStringLiteral("<b>Зберегти у PDF</b><p>Сторінки вибраного випускника або всієї "
                                                      "групи<br>(позначених у списку) одним файлом PDF,<br>такі самі, як "
                                                      "на папері"),
                                       QKeySequence(QStringLiteral("Ctrl+Shift+S")), QStringLiteral("document-save-as"));
    savePdf->setIconText(QStringLiteral("Зберегти\nу PDF..."));
    savePdf->setEnabled(false); // by the import and the layout
    connect(savePdf, &QAction::triggered, this, &TPdfCommands::acSavePdfExecute);
    PdfExportPanel = new TPdfExportPanel(window());
    // The last PDF saved; a click opens it.
    lblPdfSaved = new QLabel;
    lblPdfSaved->setObjectName(QStringLiteral("lblPdfSaved"));
    lblPdfSaved->setTextFormat(Qt::RichText);
    lblPdfSaved->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(lblPdfSaved, &QLabel::linkActivated, this, [this] { OpenSavedPdf(); });
    lblPdfSaved->hide();
}

void TPdfCommands::acSavePdfExecute()
{
    if (FState.Pupils.isEmpty() || !FWindow.LayoutReadyForOutput() || !FWindow.ConfirmSchoolName(true))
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

    const QList<int> group = FWindow.GroupPupils();
    const bool checkedOnly = group.size() < FState.Pupils.size();
    const int selected = FState.PupilIndex;
    const bool hasSelected = selected >= 0 && selected < FState.Pupils.size();
    PdfExportPanel->Prepare(file, hasSelected ? FState.Pupils[selected].FIO : QString(), int(group.size()),
                            checkedOnly, FState.CurrentPage, FState.Print.ReverseOrder, FState.Print.PrintWithBlank);
    if (PdfExportPanel->exec() != QDialog::Accepted)
        return;
    // The order chosen here is the group's order for printing too.
    FState.Print.ReverseOrder = PdfExportPanel->Reverse();
    Q_EMIT printOptionsChanged();

    TPdfJob job;
    job.FileName = file;
    job.WithBlank = FState.Print.PrintWithBlank;
    job.Reverse = FState.Print.ReverseOrder;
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
    job.Progress = [this](int done, int total) {
        FWindow.waitPanel()->setProgress(done, total);
        FWindow.waitPanel()->setStatus(QStringLiteral("Збереження PDF: сторінка %1 з %2").arg(done).arg(total));
        ProcessMessages();
    };
    job.StopRequested = [this] { return FState.StopRequested; };
    QStringList warnings;
    QString error;
    const bool ok = WriteSupplementPdf(FState, FShared, job, &warnings, &error);
    const bool stopped = !ok && FState.StopRequested;
    FWindow.waitPanel()->setProgress(0, 0);
    ShowWait(false, QString());
    FState.StopRequested = false;

    if (ok) {
        FSavedPdf = QFileInfo(file).absoluteFilePath();
        lblPdfSaved->setText(QStringLiteral("PDF: <a href=\"open\">%1</a> (%2 стор.)")
                                 .arg(QFileInfo(file).fileName().toHtmlEscaped())
                                 .arg(PdfPageOrder(job).size()));
        lblPdfSaved->setToolTip(QStringLiteral("Відкрити %1").arg(QDir::toNativeSeparators(FSavedPdf)));
        lblPdfSaved->setAccessibleName(QStringLiteral("Відкрити збережений PDF"));
        lblPdfSaved->show();
    } else if (stopped) {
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
