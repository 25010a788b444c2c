#include "grouplist/ui/group_list_commands.h"

#include "grouplist/ui/group_list_window.h"

#include <QAction>
#include <QApplication>
#include <QStyle>

namespace blanker {

TGroupListCommands::TGroupListCommands(TWindowServices &services)
    : TWindowPart(services)
{
    auto *list = FWindow.makeAction(QStringLiteral("acGroupList"), QStringLiteral("Кілька груп..."),
                                    QStringLiteral("<b>Кілька груп</b><p>Оціночні відомості кількох груп разом:<br>"
                                                   "перевірка кожної з її спільними даними,<br>збереження всіх у PDF"),
                                    {});
    list->setIcon(QIcon::fromTheme(QStringLiteral("view-list-details"),
                                   QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    list->setIconText(QStringLiteral("Кілька\nгруп..."));
    connect(list, &QAction::triggered, this, &TGroupListCommands::acGroupListExecute);
}

TGroupListWindow *TGroupListCommands::groupListWindow()
{
    if (!FListWindow)
        FListWindow = new TGroupListWindow(FWindow, window());
    return FListWindow;
}

void TGroupListCommands::acGroupListExecute()
{
    TGroupListWindow *w = groupListWindow();
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace blanker
