#pragma once
// "Зберегти у PDF...": the file, then the pages to save, then the file
// written by the same code as `blanker pdf`, with progress and Stop on the
// wait panel; the status bar then names the file, and a click on it opens it.

#include "window/window_services.h"

class QLabel;

namespace blanker {

class TElidedLabel;

class TPdfExportPanel;

class TPdfCommands : public TWindowPart {
    Q_OBJECT
public:
    explicit TPdfCommands(TWindowServices &services);

    void acSavePdfExecute();
    // The same for the graduates selected in the list.
    void acSavePdfSelectedExecute();
    void OpenSavedPdf();
    // The grade sheet the group came from: the PDF is proposed beside it.
    void SetSheetFile(const QString &fileName) { FSheetFile = fileName; }
    TPdfExportPanel *pdfExportPanel() const { return PdfExportPanel; }
    TElidedLabel *pdfSavedLabel() const { return lblPdfSaved; }

Q_SIGNALS:
    // The order chosen in the PDF dialog is the group's order for printing too.
    void printOptionsChanged();

private:
    // The file, the pages, then the PDF: of the group, or of the graduates
    // selected in the list.
    void SavePdf(bool selectedOnly);

    TPdfExportPanel *PdfExportPanel = nullptr;
    TElidedLabel *lblPdfSaved = nullptr;
    QString FSheetFile; // the grade sheet imported last
    QString FSavedPdf;  // the PDF saved last
};

} // namespace blanker
