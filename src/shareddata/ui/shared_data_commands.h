#pragma once
// The group's shared data on the "Дані" tab: the shared-data window and the
// floating panel of the institution name, with what their changes do to the
// preview.

#include "window/window_services.h"

class QPlainTextEdit;

namespace blanker {

class TRibbonPage;
class TSharedDataF;

class TSharedDataCommands : public TWindowPart {
    Q_OBJECT
public:
    explicit TSharedDataCommands(TWindowServices &services);

    // The "Спільне для групи" group of the "Дані" tab.
    void addGroup(TRibbonPage *page);
    TSharedDataF *sharedDataWindow() const { return SharedDataF; }
    // The shared data of the group of `sheetFile`: its own file beside the
    // sheet when there is one (edited and saved there from now on), else the
    // default set.
    void UseGroupOf(const QString &sheetFile);
    // The file the shared data is read from and saved to; empty: the default.
    const QString &groupFile() const { return FGroupFile; }
    // The deferred start: the saved name in the panel, then its live update.
    void Start();

    // The shared-data window, modal; OK saves the settings with the default
    // shared data, anything else brings the saved data back.
    void acSharedDataExecute();
    void acSchoolNameExecute();
    void btnOKClick();
    // The institution name is there, or the user goes on without it; `toPdf`
    // asks about saving rather than printing.
    bool ConfirmSchoolName(bool toPdf);

private:
    void createSchoolNamePanel();
    void createSharedDataWindow();
    void mmSchoolChange();

    // A group's own file beside its sheet, adopted once the user saves the
    // shared data there.
    void AdoptSavedGroupFile();

    TSharedDataF *SharedDataF = nullptr;
    QString FSheetFile; // the grade sheet imported last
    QString FGroupFile; // its own shared data file; empty: the default one
    QWidget *SchoolNamePanel = nullptr;
    QPlainTextEdit *mmSchool = nullptr;
};

} // namespace blanker
