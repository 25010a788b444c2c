/*
 * Registers the "Кілька груп..." action with the window services and answers it by showing the
 * several-groups window. The window is made on the first request and owned here through a unique
 * pointer, so it lives as long as this part does. It is placed beside the main window only the
 * first time; after that it opens wherever the user last left it.
 */
#include "grouplist/ui/group_list_commands.h"

#include "grouplist/ui/group_list_window.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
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

TGroupListCommands::~TGroupListCommands() = default;

TGroupListWindow *TGroupListCommands::groupListWindow()
{
    // A window of its own, not the main window's child: it never stays over
    // the preview, and minimising it leaves the main window.
    if (!FListWindow)
        FListWindow = std::make_unique<TGroupListWindow>(FWindow);
    return FListWindow.get();
}

void TGroupListCommands::PlaceBesideMain(QWidget *list) const
{
    const QWidget *main = window();
    const QScreen *screen = main->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = main->frameGeometry();
    const QSize size = list->frameGeometry().size().expandedTo(list->size());
    // The top follows the main window's top but is clamped so the list's whole height fits the
    // available area; the inner max keeps the upper bound valid when the list is taller than the
    // area, which pins it to the top. Example: area top 0, bottom 1039, list height 520, main top
    // 700 → clamp(700, 0, 519) gives 519.
    const int top = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - size.height()));
    // The right side is tried first, then the left; with room on neither, the list goes to the
    // screen's lower right corner and overlaps the main window.
    if (area.right() - frame.right() >= size.width())
        list->move(frame.right() + 1, top);
    else if (frame.left() - area.left() >= size.width())
        list->move(frame.left() - size.width(), top);
    else
        list->move(std::max(area.left(), area.right() - size.width()), std::max(area.top(), area.bottom() - size.height()));
}

void TGroupListCommands::acGroupListExecute()
{
    TGroupListWindow *w = groupListWindow();
    // FPlaced is never cleared, so later openings keep the position the user gave the window.
    if (!FPlaced) {
        PlaceBesideMain(w);
        FPlaced = true;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace blanker
