#pragma once
// The window listing the problems of the whole group ("Перевірити групу"):
// one branch per graduate (the group first, then in sheet order), errors
// before warnings, each row with its spread, field and what is wrong. A
// double click on a row asks to show that graduate's spread with the field
// framed (`problemChosen`);
// "Перевірити знову" asks for a new check (`recheckRequested`). It only shows
// a check made elsewhere; it never changes the state.

#include "check/group_check.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace blanker {

class TGroupCheckPanel : public QWidget {
    Q_OBJECT
public:
    explicit TGroupCheckPanel(QWidget *parent = nullptr);

    void ShowCheck(const TAppState &state, const TGroupCheck &check);

    QTreeWidget *tvProblems = nullptr;
    QLabel *lblSummary = nullptr;
    QPushButton *btnRecheck = nullptr;
    QPushButton *btnClose = nullptr;

signals:
    // pupil: index into the graduates, -1 for the group; area: the field's
    // spot in millimetres, empty when the problem has none.
    void problemChosen(int pupil, blanker::TPart spread, QRectF area);
    void recheckRequested();

private:
    void itemActivated(QTreeWidgetItem *item);
};

} // namespace blanker
