#pragma once
// The small window of "Зберегти у PDF...": which pages go into the file
// (the shown spread of the selected graduate, the shown spread of the
// group, or both spreads of the group — the group being the checked
// graduates when any are checked), in reverse order or not, and whether the
// blank's lines come too, as "Друкувати разом із бланком" says. The file
// has been chosen before; the owner writes it.

#include "render/pdf_export.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace blanker {

enum class TPdfExportChoice { ShownOfSelected, ShownOfGroup, BothOfGroup };

class TPdfExportPanel : public QDialog {
    Q_OBJECT
public:
    explicit TPdfExportPanel(QWidget *parent = nullptr);

    // Fills the captions before the panel is shown: the file, the selected
    // graduate, how many the group's choices take and who they are
    // ("всіх випускників", "вибраних випускників", ...), the spread shown,
    // the reverse order and the blank.
    void Prepare(const QString &fileName, const QString &selected, int groupCount, const QString &whom, TPart shown,
                 bool reverse, bool withBlank);

    TPdfExportChoice Choice() const;
    bool Reverse() const;

    QLabel *lblFile = nullptr;
    QRadioButton *rbShownOfSelected = nullptr;
    QRadioButton *rbShownOfGroup = nullptr;
    QRadioButton *rbBothOfGroup = nullptr;
    QCheckBox *cbReverse = nullptr;
    QLabel *lblBlank = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace blanker
