#pragma once
// The grade sheet on the "Дані" tab and in the menu: the template, the
// import with its progress, and the sheets imported last.

#include "window/window_services.h"

class QMenu;

namespace blanker {

class TRibbonPage;

class TImportCommands : public TWindowPart {
    Q_OBJECT
public:
    explicit TImportCommands(TWindowServices &services);

    // The "Оціночна відомість" group of the "Дані" tab.
    void addGroup(TRibbonPage *page);
    // The recent-sheets menu as the sheets are now: a missing one greyed,
    // with its path in the tip.
    void FillRecentSheets(QMenu *menu);

    // True when the sheet was imported (its group is the window's now).
    bool ImportSheet(const QString &fileName);
    void acImportFromExcelExecute();
    void btnOpenTemplateClick();
};

} // namespace blanker
