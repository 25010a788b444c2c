#pragma once
// The "Спільні дані" window: the 24 data controls (memos, one-line edits and
// date edits, each named after its key in the .shd file), the four date
// options and the buttons to confirm, cancel, open another set, save a copy
// and go on to the blank's structure.
//
// The window keeps the shared-data model in step with its controls: every
// edit goes into the model at once, and a model loaded from a file fills the
// controls. The main window owns the confirmation: it shows the window
// modally, saves the default set after OK and reloads it after Cancel, so an
// unconfirmed edit is lost. The window never calls the main window; it emits
// its notices, which the main window receives queued, after the window's own
// handler has returned.
//
// Captions of memos and edits come from the structure columns they fill and
// are set anew on every showing; a "~" in a caption is a line break.

#include "shareddata/shared_data.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace blanker {

class TStructureModel;

class TSharedDataF : public QDialog {
    Q_OBJECT
public:
    TSharedDataF(TSharedData &data, TStructureModel &structure, QWidget *parent = nullptr);

    // The message boxes and file dialogs of the window; the main window gives
    // its own, so that every box carries the product's caption and tests can
    // answer them.
    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString &, QMessageBox::StandardButtons)> Ask;
    std::function<QString(bool save, const QString &filter, const QString &defaultSuffix)> ChooseFile;

    // The control that fills the structure column `fieldName` ("PostPos" ->
    // edPost), or nullptr.
    QWidget *FindDataMemo(const QString &fieldName) const;
    QWidget *FindDataEdit(const QString &fieldName) const;
    QWidget *FindDataDateEdit(const QString &fieldName) const;
    // The caption label above a data control.
    QLabel *CaptionOf(const QString &controlName) const;

    // Whether "Структура бланка..." can be used; until the structure window
    // is there, the button stays disabled.
    void SetStructureAvailable(bool available);

    // A file name as the save dialog gives it, with ".shd" added when no
    // extension was typed.
    static QString WithShdSuffix(const QString &fileName);

Q_SIGNALS:
    // Sized for its content, just before it shows: the main window places it.
    void sized();
    // A data control got the focus: the main window shows the title spread.
    void wmSharedDataEnter();
    // A data control or a date option changed: the main window redraws the data.
    void wmSharedDataChanged();
    // "Структура бланка...": after the window closed with OK, open the structure.
    void wmOpenStructure();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createControl(const TSharedControl &control, QWidget *parent);
    QWidget *createOptionGroup(const QString &name, const QString &caption, const QStringList &items,
                               QButtonGroup *&group);
    void FillControls();
    void UpdateCaptions();
    void TextChanged();
    void OptionsChanged();
    TDateOptions OptionsOfControls() const;

    void btnSharedDataOKClick();
    void btnOpenSharedDataClick();
    void btnSaveSharedDataClick();
    void btnOpenStructureFClick();

    TSharedData &FData;
    TStructureModel &FStructure;
    QHash<QString, QWidget *> FControls; // by name, lower case
    QHash<QString, QLabel *> FCaptions;  // by control name, lower case
    bool FFilling = false;
    bool FHandlersAttached = false;
    bool FStructureAvailable = false;

    QButtonGroup *rgVoteYearDigits = nullptr;
    QButtonGroup *rgDateYearDigits = nullptr;
    QButtonGroup *rgInOutDateLength = nullptr;
    QCheckBox *cbYearWord = nullptr;
    QPushButton *btnOpenStructureF = nullptr;
};

} // namespace blanker
