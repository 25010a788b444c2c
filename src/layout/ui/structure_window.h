#pragma once
// The "Структура бланка" window: the columns of the title spread in three
// check lists, one per part of the blank, to be dragged into place and
// switched on and off, with the editors of the selected column (caption, row
// count, first-line shift) and its options; and the page of the table of
// marks (three or five columns, the subject rows of each part, the sums).
//
// Every edit goes straight into the structure model, whose columns post the
// redraw of the preview, so the blank behind the window changes at once. The
// main window owns the outcome: OK keeps the changes (the layout counts as
// changed), Cancel reads the layout file again. The window never calls the
// main window: it emits its requests, which the main window receives queued.

#include "layout/field_pos.h"

#include <QDialog>
#include <QListWidget>
#include <QMessageBox>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace blanker {

class TAppState;
class TLayoutDocument;
class TSharedData;
class TStructureModel;

// One part's check list of columns. A drop from any of the three lists is
// handed to the window, which moves the column in the model and refills.
class TColumnList : public QListWidget {
    Q_OBJECT
public:
    TColumnList(int part, QWidget *parent = nullptr);
    int Part() const { return FPart; }

Q_SIGNALS:
    void columnDropped(TColumnList *source, int sourceRow, int targetRow);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool Accepts(QDropEvent *event) const;
    int FPart;
};

class TStructureF : public QDialog {
    Q_OBJECT
public:
    // The modal result when a layout was opened from the window.
    static constexpr int kLayoutOpened = 2;

    TStructureF(TAppState &state, const TSharedData &shared, QWidget *parent = nullptr);

    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString &, QMessageBox::StandardButtons)> Ask;

    // The list of a part (0 left, 1 centre, 2 right).
    TColumnList *List(int part) const;
    // The column of a list item.
    TFieldPos *ColumnOf(const QListWidgetItem *item) const;
    // The column the editors show and edit: the selected one of the list
    // the user is in; nullptr when there is none (the editors are disabled).
    TFieldPos *SelectedColumn() const;
    // Moves the column at `sourceRow` of `source` to `targetRow` of `target`
    // (a row past the end: the last place), as a drop does.
    void DropColumn(TColumnList *source, int sourceRow, TColumnList *target, int targetRow);

    void UpdateCaption();
    void FillLists();

Q_SIGNALS:
    // Filled, just before it shows: the main window places it.
    void sized();
    void wmOpenMaket();
    void wmOpenSharedData();
    void wmRestoreDefaultMaket();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createTitulPage();
    QWidget *createMarksPage();
    void FillOptions();
    // Names the used columns that print nothing where they stand.
    void UpdateNotPrinted();
    void SelectColumn(TColumnList *list);
    void ClearEditors();
    void ItemChanged(QListWidgetItem *item);
    void CaptionChanged();
    void MarksColCountClick(int count);
    void SubjCountChanged();
    void SumsClick();
    void SeparateDiplomNameClick();
    void btnRestoreDefaultStructureClick();

    TAppState &FState;
    TStructureModel &FStructure;
    TLayoutDocument &FLayout;
    const TSharedData &FShared;
    TColumnList *FLists[3] = {};
    TColumnList *CurrentFieldList = nullptr;
    bool FFilling = false;

    QTabWidget *Pages = nullptr;
    QLabel *lblCenterHint = nullptr;
    QLabel *lblNotPrinted = nullptr;
    QPlainTextEdit *mmCaption = nullptr;
    QSpinBox *edRowCount = nullptr;
    QSpinBox *edFirstLineShift = nullptr;
    QLabel *lblHint = nullptr;
    QCheckBox *cbSeparateDiplomName = nullptr;
    QCheckBox *cbStupinNearVote = nullptr;
    QCheckBox *cbAttInfoWithLines = nullptr;
    QRadioButton *rbMarksColCount3 = nullptr;
    QRadioButton *rbMarksColCount5 = nullptr;
    QLabel *imgMarksColCount3 = nullptr;
    QLabel *imgMarksColCount5 = nullptr;
    QSpinBox *edLeftSubjCount = nullptr;
    QSpinBox *edCenterSubjCount = nullptr;
    QLabel *lblCenterSubjCount = nullptr;
    QSpinBox *edRightSubjCount = nullptr;
    QCheckBox *cbShowHourSum = nullptr;
    QCheckBox *cbShowCreditSum = nullptr;
    QCheckBox *cbPrintSumWord = nullptr;
    QPushButton *btnRestoreDefaultStructure = nullptr;
};

} // namespace blanker
