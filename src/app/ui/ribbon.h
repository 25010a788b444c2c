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
    void addWidget(QWidget *widget);
    void finish(); // pushes the groups to the left

private:
    QHBoxLayout *FPageLayout;
    QHBoxLayout *FGroupLayout = nullptr;
};

} // namespace blanker
