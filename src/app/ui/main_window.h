#pragma once
// The main window, a shell: the ribbon built from the parts' tabs with the
// "Меню" button, the graduate list on the left, the preview in the middle,
// help on the right, the status bar below. Each tab or panel is a part of its
// subsystem that reaches the window through TWindowServices (implemented by
// TShellServices, beside this file); the window lays them out, keeps its own
// place and size, and connects them.

#include "app/ui/shell_services.h"

class QSplitter;

namespace blanker {

class TElidedLabel;

class TMainF : public TShellServices {
    Q_OBJECT
public:
    explicit TMainF(TAppState &state, QWidget *parent = nullptr);
    ~TMainF() override;

    // The parts, for the tests that drive them.
    TPreview *preview() const { return FPreview; }
    TLineEditing *lineEditing() const { return FLines; }
    TLayoutTab *layoutTab() const { return FLayout; }
    TFontCommands *fonts() const { return FFonts; }
    TMarksTab *marksTab() const { return FMarks; }
    TSharedDataCommands *sharedDataCommands() const { return FSharedCommands; }
    TImportCommands *imports() const { return FImport; }
    TPrintTab *printTab() const { return FPrint; }
    TPdfCommands *pdf() const { return FPdf; }
    TGroupListCommands *groupList() const { return FGroupList; }
    TGroupCheckCommands *groupCheck() const { return FCheck; }
    TUpdateCommands *updates() const { return FUpdates; }
    QLabel *layoutMissingLabel() const { return lblLayoutMissing; }

    // Shows the window where the user left it, or maximised at the first start.
    void ShowAtStart();
    // The deferred start-up step, run once the window is on screen.
    void wmDeferredStart();
    bool isStarted() const { return FStarted; }
    // A grade sheet to import once the window has started (from the command line).
    void setStartupSheet(const QString &fileName) { FStartupSheet = fileName; }
    // Whether the layout has changes that are not saved.
    bool IsLayoutModified() const;

    void ShowImportedGroup(const QString &sheetFile) override;
    void ShowGroupSharedData(const QString &fileName) override;

Q_SIGNALS:
    void started();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void createParts();
    void createRibbon();
    void createCentre();
    void createStatusBar();
    // The graduate list as wide as the user left it, or as its names need.
    void SizePupilList();
    void lbPupilsClick();
    void IdleUpdate();
    void layoutStateChanged();

    bool FDeferredQueued = false;
    bool FCameFromOutside = true; // the first activation counts as a return
    QString FStartupSheet;
    QString FGroupShared; // the group's own shared data file shown in the title
    QRect FNormalRect;    // the window's place when last neither maximised nor full screen
    QSplitter *FCentreSplitter = nullptr;
    QLabel *lblHelp2 = nullptr;
    TElidedLabel *lblGroupShared = nullptr;
    QTimer *FIdleTimer = nullptr;
};

} // namespace blanker
