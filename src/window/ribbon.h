#pragma once
// A ribbon page: groups of large tool buttons with the text under the icon,
// each group captioned underneath, as on office programs' tool tabs.

#include <QWidget>

class QAction;
class QHBoxLayout;
class QToolButton;

namespace blanker {

class TRibbonPage : public QWidget {
    Q_OBJECT
public:
    explicit TRibbonPage(const QString &objectName, QWidget *parent = nullptr);

    // Starts a new group; buttons and widgets go into the last group.
    void addGroup(const QString &caption);
    QToolButton *addButton(QAction *action, bool large = true);
    // Small buttons one above the other, taking the room of one large one.
    void addButtonColumn(const QList<QAction *> &actions);
    void addWidget(QWidget *widget);
    void finish(); // pushes the groups to the left

private:
    QToolButton *makeButton(QAction *action, bool large);
    QHBoxLayout *FPageLayout;
    QHBoxLayout *FGroupLayout = nullptr;
};

} // namespace blanker
