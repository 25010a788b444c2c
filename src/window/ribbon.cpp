/*
 * Assembles a ribbon page from left to right. addGroup opens a captioned group and separates it
 * from the previous one with a vertical line. The add methods put buttons, button columns or
 * widgets into the group opened last, so addGroup must come before any of them. finish adds a
 * trailing stretch that keeps the groups packed to the left.
 */
#include "window/ribbon.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace blanker {

TRibbonPage::TRibbonPage(const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , FPageLayout(new QHBoxLayout(this))
{
    setObjectName(objectName);
    FPageLayout->setContentsMargins(4, 2, 4, 2);
    FPageLayout->setSpacing(0);
}

void TRibbonPage::addGroup(const QString &caption)
{
    // FGroupLayout is null until the first group, so only the groups after it get a separator.
    if (FGroupLayout) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setObjectName(QStringLiteral("ribbonSeparator"));
        FPageLayout->addWidget(line);
    }
    auto *group = new QWidget(this);
    auto *v = new QVBoxLayout(group);
    v->setContentsMargins(6, 0, 6, 0);
    v->setSpacing(0);
    FGroupLayout = new QHBoxLayout;
    FGroupLayout->setSpacing(2);
    // Stretch 1 gives the buttons the spare height and keeps the caption at the group's bottom.
    v->addLayout(FGroupLayout, 1);
    auto *label = new QLabel(caption, group);
    label->setObjectName(QStringLiteral("ribbonGroupCaption"));
    label->setAlignment(Qt::AlignHCenter);
    v->addWidget(label);
    FPageLayout->addWidget(group);
}

QToolButton *TRibbonPage::addButton(QAction *action, bool large)
{
    QToolButton *button = makeButton(action, large);
    // Captions of one or two lines: the icons stay in one row.
    FGroupLayout->addWidget(button, 0, large ? Qt::AlignTop : Qt::Alignment());
    return button;
}

void TRibbonPage::addButtonColumn(const QList<QAction *> &actions)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    for (QAction *action : actions)
        column->addWidget(makeButton(action, false));
    // The stretch keeps a short column's buttons at the top instead of spreading them over the
    // height.
    column->addStretch(1);
    FGroupLayout->addLayout(column);
}

QToolButton *TRibbonPage::makeButton(QAction *action, bool large)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    // The button's name is "btn" plus the action's name after its first two characters: "acPrint"
    // gives "btnPrint".
    button->setObjectName(QStringLiteral("btn") + action->objectName().mid(2));
    button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    button->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    button->setAutoRaise(true);
    // Large buttons get at least 84 pixels, so the caption under the icon has room to wrap to two
    // lines.
    if (large)
        button->setMinimumWidth(84);
    return button;
}

void TRibbonPage::addWidget(QWidget *widget)
{
    // The widget is reparented to the page before it joins the current group's layout.
    widget->setParent(this);
    FGroupLayout->addWidget(widget);
}

void TRibbonPage::finish()
{
    FPageLayout->addStretch(1);
}

} // namespace blanker
