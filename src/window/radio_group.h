#pragma once
// A captioned group of radio buttons chosen by item index, like the option
// groups of the ribbon and the panels: `ItemIndex` is the checked item or -1
// when none is, and `itemChanged` tells every change of it, whether the user
// clicked or the program set it. Items stand one under another, or side by
// side in `columns` columns.

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

namespace blanker {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &objectName, const QString &caption, const QStringList &items, int columns = 1,
                QWidget *parent = nullptr);

    int ItemIndex() const;
    // -1 (or any index without an item) leaves every item unchecked.
    void SetItemIndex(int index);
    QRadioButton *Item(int index) const;

Q_SIGNALS:
    void itemChanged(int index);

private:
    QButtonGroup *FGroup;
};

} // namespace blanker
