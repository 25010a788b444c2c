/*
 * Builds a captioned group box of radio buttons in a grid. Each button's id in an exclusive
 * QButtonGroup is its item index. Item i goes to row i / columns and column i % columns, so 5
 * items in 2 columns fill rows 0 to 2, with the last one alone.
 */
#include "window/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace blanker {

TRadioGroup::TRadioGroup(const QString &objectName, const QString &caption, const QStringList &items, int columns,
                         QWidget *parent)
    : QGroupBox(caption, parent)
    , FGroup(new QButtonGroup(this))
{
    setObjectName(objectName);
    setAccessibleName(caption);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("%1_%2").arg(objectName).arg(i));
        b->setAccessibleName(items[i]);
        FGroup->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
    // Only the newly checked side of a toggle emits, so moving the choice from 1 to 3 signals 3
    // once and does not signal 1 going off.
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT itemChanged(id);
    });
}

int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *b = FGroup->button(index)) {
        b->setChecked(true);
        return;
    }
    // An index without a button clears the choice; when nothing is checked this does nothing and
    // emits nothing.
    if (QAbstractButton *checked = FGroup->checkedButton()) {
        // An exclusive group keeps one item checked; unchecking needs it off.
        FGroup->setExclusive(false);
        checked->setChecked(false);
        FGroup->setExclusive(true);
        // The group emits nothing for a button turned off, so -1 is sent here by hand.
        Q_EMIT itemChanged(-1);
    }
}

QRadioButton *TRadioGroup::Item(int index) const
{
    return qobject_cast<QRadioButton *>(FGroup->button(index));
}

} // namespace blanker
