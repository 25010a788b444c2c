/*
 * Builds and runs the shared-data dialog: the constructor makes one control per model entry
 * through createControl, adds three option groups and a year-word check box, then lays everything
 * out in columns from kPlacement and chains the tab order. Each edit writes into the shared
 * TSharedData at once and, after the first showing, emits wmSharedDataChanged; FFilling mutes this
 * while FillControls copies the model into the controls. showEvent refreshes captions, fills the
 * controls and only then sets FHandlersAttached. The buttons open or save a set through the Ask
 * and ChooseFile callbacks, and OK stores the date options before accepting.
 */
#include "shareddata/ui/shared_data_window.h"

#include "help/ui/help_window.h"
#include "layout/structure.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace blanker {

namespace {
// A date field whose part under the caret is selected when the field gets
// the focus or is clicked, so typing "01" replaces the day rather than
// being put in front of it.
class TSectionDateEdit : public QDateEdit {
public:
    // The date edit filters its own line editor, so eventFilter below sees the mouse release after
    // the base class has moved the caret.
    explicit TSectionDateEdit(QWidget *parent)
        : QDateEdit(parent)
    {
        // The clicks land on the field's editor, which places the caret.
        lineEdit()->installEventFilter(this);
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        // The base handler runs first so the caret stands where focus put it before the section is
        // chosen.
        QDateEdit::focusInEvent(event);
        SelectSection();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The base result is kept and returned unchanged; the section selection is only a side
        // effect of the release.
        const bool result = QDateEdit::eventFilter(watched, event);
        // A click (not a drag over several parts) selects the part clicked.
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
            && lineEdit()->selectedText().size() <= 1)
            SelectSection();
        return result;
    }

private:
    // Tries each section in turn and keeps the first whose span, ends included, holds the caret.
    // With "01.09.2018" and the caret at 4, the day (0 to 2) misses and the month (3 to 5)
    // matches. If none matches, the last section tried stays selected.
    void SelectSection()
    {
        // The section under the caret as it stands now (a click has moved it).
        const int caret = lineEdit()->cursorPosition();
        for (int i = 0; i < sectionCount(); ++i) {
            const Section section = sectionAt(i);
            // Selecting a section moves the editor's selection, which is how its start and length
            // are read on the next lines; this also moves the caret, hence it is saved first.
            setSelectedSection(section);
            const int start = lineEdit()->selectionStart();
            if (caret >= start && caret <= start + int(lineEdit()->selectedText().size()))
                return;
        }
    }
};
} // namespace

namespace {

// Used by both the open and the save dialog; the save dialog also gets "shd" as its default
// suffix.
const QString kFilter = QStringLiteral("Файли спільних даних (*.shd);;Усі файли (*)");

// Where each control stands: four columns, the memos of the programme and
// the rights on the left, the people and the dates on the right. An empty
// name ends a column.
const char *const kPlacement[] = {
    "mmInstType", "mmDiplomName", "mmStudyDirection", "mmSpecialization", "mmProgramType", "",
    "mmQualification", "mmProgramRequirements", "mmStudyLoad", "mmPractice", "mmExamSystem", "",
    "mmMarkScale", "mmAcademicRights", "mmProfessionalRights", "mmAdDocs", "edStudyPeriod", "edStudyForm", "",
    "edDirector", "edPost", "edGolova", "edCity", "dtpVoteDate", "rgVoteYearDigits", "dtpEntryDate", "dtpExitDate",
    "rgInOutDateLength", "dtpDate", "rgDateYearDigits",
};

// A caption as one line, for screen readers.
QString OneLineName(QString caption)
{
    // Captions may hold line breaks; they become spaces and simplified() then collapses any runs
    // of spaces.
    caption.replace(u'\n', u' ');
    return caption.simplified();
}

QString Key(const QString &name)
{
    // All lookups in FControls and FCaptions go through this, so the names in kPlacement match
    // control names whatever their letter case.
    return name.toLower();
}

} // namespace

TSharedDataF::TSharedDataF(TSharedData &data, TStructureModel &structure, QWidget *parent)
    : QDialog(parent)
    , FData(data)
    , FStructure(structure)
{
    setObjectName(QStringLiteral("SharedDataF"));
    setWindowTitle(QStringLiteral("Спільні дані"));
    setModal(true);

    // The content widget holds all data controls and later goes into the scroll area, so a small
    // screen scrolls instead of cutting controls off.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("SharedDataContent"));
    // The data controls in creation order, which is also the order of the file.
    for (const TSharedControl &c : FData.Controls())
        createControl(c, content);

    // Each call stores its QButtonGroup through the reference argument, so the rg members are set
    // once these return.
    QWidget *voteDigits = createOptionGroup(QStringLiteral("rgVoteYearDigits"), QStringLiteral("Показувати"),
                                            {QStringLiteral("2-значний рік"), QStringLiteral("4-значний рік")},
                                            rgVoteYearDigits);
    QWidget *dateDigits = createOptionGroup(QStringLiteral("rgDateYearDigits"), QStringLiteral("Показувати"),
                                            {QStringLiteral("2-значний рік"), QStringLiteral("4-значний рік")},
                                            rgDateYearDigits);
    QWidget *inOut = createOptionGroup(QStringLiteral("rgInOutDateLength"), QStringLiteral("У форматі"),
                                       {QStringLiteral("01 вересня 2018 року"), QStringLiteral("01.09.2018 р.")},
                                       rgInOutDateLength);
    cbYearWord = new QCheckBox(QStringLiteral("року"), content);
    cbYearWord->setObjectName(QStringLiteral("cbYearWord"));
    cbYearWord->setToolTip(QStringLiteral("Виводити слово «року» після дати"));
    cbYearWord->setAccessibleName(QStringLiteral("року"));
    cbYearWord->setAccessibleDescription(QStringLiteral("Виводити слово «року» після дати видачі"));
    connect(cbYearWord, &QCheckBox::clicked, this, &TSharedDataF::OptionsChanged);
    // The option groups are registered by name here so the placement loop finds them like data
    // controls; the check box is not registered and is placed by hand beside dtpDate.
    FControls.insert(Key(QStringLiteral("rgVoteYearDigits")), voteDigits);
    FControls.insert(Key(QStringLiteral("rgDateYearDigits")), dateDigits);
    FControls.insert(Key(QStringLiteral("rgInOutDateLength")), inOut);

    // Columns as placed; the tab order follows them, top to bottom, left to right.
    auto *columns = new QHBoxLayout(content);
    columns->setSpacing(14);
    // A column is opened lazily by the next name after an empty one; the chain lambda links each
    // widget after the previous one in the tab order.
    QVBoxLayout *column = nullptr;
    QWidget *previous = nullptr;
    auto chain = [&previous](QWidget *w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (const char *name : kPlacement) {
        if (!column) {
            column = new QVBoxLayout;
            column->setSpacing(4);
            columns->addLayout(column, 1);
        }
        const QString n = QLatin1String(name);
        // An empty name pushes the column's controls to the top and closes the column.
        if (n.isEmpty()) {
            column->addStretch(1);
            column = nullptr;
            continue;
        }
        QWidget *w = FControls.value(Key(n));
        // Option groups and the check box have no caption label, so only data controls get one
        // above them.
        if (QLabel *caption = FCaptions.value(Key(n)))
            column->addWidget(caption);
        if (n == QLatin1String("dtpDate")) {
            // The word "року" stands beside the issue date.
            auto *row = new QHBoxLayout;
            row->addWidget(w, 1);
            row->addWidget(cbYearWord);
            column->addLayout(row);
            chain(w);
            chain(cbYearWord);
        } else {
            column->addWidget(w);
            // A group box is not put in the chain itself; its radio buttons are, one after
            // another.
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                chain(b);
            if (!qobject_cast<QGroupBox *>(w))
                chain(w);
        }
        // Option groups get 8 pixels below them, other controls 4.
        column->addSpacing(n.startsWith(QLatin1String("rg")) ? 8 : 4);
    }
    // The last column has no empty name after it, so its stretch is added once the loop ends.
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SharedDataScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *btnOpenSharedData = new QPushButton(QStringLiteral("Відкрити збережене..."), this);
    btnOpenSharedData->setObjectName(QStringLiteral("btnOpenSharedData"));
    btnOpenSharedData->setToolTip(
        QStringLiteral("<b>Відкрити збережене...</b><p>Відкрити раніше збережений файл спільних даних"));
    auto *btnSaveSharedData = new QPushButton(QStringLiteral("Зберегти як..."), this);
    btnSaveSharedData->setObjectName(QStringLiteral("btnSaveSharedData"));
    btnSaveSharedData->setToolTip(QStringLiteral("<b>Зберегти як...</b><p>Зберегти спільні дані до окремого файлу"));
    btnOpenStructureF = new QPushButton(QStringLiteral("Структура бланка..."), this);
    btnOpenStructureF->setObjectName(QStringLiteral("btnOpenStructureF"));
    btnOpenStructureF->setToolTip(
        QStringLiteral("Зберегти зміни в цьому вікні<br>та відкрити вікно «Структура бланка»"));
    // Disabled until SetStructureAvailable enables it; showEvent reapplies the stored flag on
    // every showing.
    btnOpenStructureF->setEnabled(false);
    auto *btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnSharedDataOK"));
    btnOK->setDefault(true);
    auto *btnCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    btnCancel->setObjectName(QStringLiteral("btnSharedDataCancel"));
    for (QPushButton *b : {btnOpenSharedData, btnSaveSharedData, btnOpenStructureF, btnOK, btnCancel}) {
        b->setAccessibleName(b->text());
        // Only OK is auto-default, so Enter in a one-line edit triggers OK rather than whichever
        // button last had the focus.
        b->setAutoDefault(b == btnOK);
    }
    connect(btnOK, &QPushButton::clicked, this, &TSharedDataF::btnSharedDataOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOpenSharedData, &QPushButton::clicked, this, &TSharedDataF::btnOpenSharedDataClick);
    connect(btnSaveSharedData, &QPushButton::clicked, this, &TSharedDataF::btnSaveSharedDataClick);
    connect(btnOpenStructureF, &QPushButton::clicked, this, &TSharedDataF::btnOpenStructureFClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOpenSharedData);
    buttons->addWidget(btnSaveSharedData);
    buttons->addWidget(btnOpenStructureF);
    buttons->addWidget(NewHelpButton(this));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // After the last data control the tab order goes to OK, Cancel, then the three buttons on the
    // left; the help button is left out of the chain.
    chain(btnOK);
    chain(btnCancel);
    chain(btnOpenSharedData);
    chain(btnSaveSharedData);
    chain(btnOpenStructureF);

    auto *v = new QVBoxLayout(this);
    v->addWidget(scroll, 1);
    v->addLayout(buttons);

    // A model loaded from a file (at the start, after Cancel, by "Відкрити
    // збережене...") shows in the controls.
    connect(&FData, &TSharedData::Loaded, this, &TSharedDataF::FillControls);
    // FHandlersAttached is still false here, so this first fill sends no notice.
    FillControls();
}

QWidget *TSharedDataF::createControl(const TSharedControl &control, QWidget *parent)
{
    QWidget *w = nullptr;
    switch (control.Kind) {
    case TSharedKind::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        // A long line wraps at the box's width on screen only: the text
        // keeps the line breaks as typed, and they are what is printed.
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Tab leaves the memo instead of typing a tab, keeping the tab chain usable.
        memo->setTabChangesFocus(true);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Three lines stay in sight even with the horizontal scroll bar shown.
        const int lines = memo->fontMetrics().lineSpacing() * 3;
        // With a line spacing of 16, a frame of 1, a margin of 4 and a scroll bar 17 high, chrome
        // is 2 + 8 + 17 + 2 = 29, so the memo is 77 to 93 pixels high.
        const int chrome = 2 * memo->frameWidth() + 2 * int(memo->document()->documentMargin())
                           + memo->horizontalScrollBar()->sizeHint().height() + 2;
        memo->setMinimumHeight(lines + chrome);
        memo->setMaximumHeight(lines + chrome + memo->fontMetrics().lineSpacing());
        memo->setMinimumWidth(memo->fontMetrics().averageCharWidth() * 34);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            // The model key is the object name, which is set below before the user can type.
            FData.SetText(memo->objectName(), memo->toPlainText());
            TextChanged();
        });
        w = memo;
        break;
    }
    case TSharedKind::Edit: {
        auto *edit = new QLineEdit(parent);
        connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString &text) {
            FData.SetText(edit->objectName(), text);
            TextChanged();
        });
        w = edit;
        break;
    }
    case TSharedKind::Date: {
        auto *date = new TSectionDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Dates are kept between 1900 and 2199; the display format has four-digit years.
        date->setMinimumDate(QDate(1900, 1, 1));
        date->setMaximumDate(QDate(2199, 12, 31));
        connect(date, &QDateEdit::dateChanged, this, [this, date](const QDate &value) {
            FData.SetDate(date->objectName(), value);
            TextChanged();
        });
        w = date;
        break;
    }
    }
    w->setObjectName(control.Name);
    if (!control.Hint.isEmpty())
        w->setToolTip(control.Hint);
    // The dialog watches each data control for focus so it can emit wmSharedDataEnter; option
    // buttons and the check box are not watched.
    w->installEventFilter(this);
    FControls.insert(Key(control.Name), w);

    // The design caption shows only until the first showing, when UpdateCaptions replaces it with
    // the caption drawn from the structure.
    auto *caption = new QLabel(control.DesignCaption, parent);
    caption->setObjectName(QStringLiteral("lbl") + control.Name);
    // The buddy lets a mnemonic in the caption move the focus to the control.
    caption->setBuddy(w);
    caption->setWordWrap(true);
    FCaptions.insert(Key(control.Name), caption);
    w->setAccessibleName(OneLineName(control.DesignCaption));
    return w;
}

QWidget *TSharedDataF::createOptionGroup(const QString &name, const QString &caption, const QStringList &items,
                                         QButtonGroup *&group)
{
    auto *box = new QGroupBox(caption);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    // Short options sit side by side: "2-значний рік" has 13 characters and goes in a row, "01
    // вересня 2018 року" has 20 and goes in a column.
    const bool sideBySide = items.first().size() < 16;
    QBoxLayout *l = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    l->setContentsMargins(8, 2, 8, 4);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        b->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        b->setAccessibleName(items[i]);
        // The id is the item's index, which is the number stored in TDateOptions and used by
        // FillControls to check a button.
        group->addButton(b, i);
        l->addWidget(b);
    }
    if (sideBySide)
        l->addStretch(1);
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // A switch toggles two buttons; only the one turned on reports, so one change gives one
        // notice.
        if (checked)
            OptionsChanged();
    });
    return box;
}

QWidget *TSharedDataF::FindDataMemo(const QString &fieldName) const
{
    // The model maps the structure column to a control entry, the window maps that entry's name to
    // its widget; a miss at either step gives nullptr.
    const TSharedControl *c = FData.FindDataMemo(fieldName);
    return c ? FControls.value(Key(c->Name)) : nullptr;
}

QWidget *TSharedDataF::FindDataEdit(const QString &fieldName) const
{
    const TSharedControl *c = FData.FindDataEdit(fieldName);
    return c ? FControls.value(Key(c->Name)) : nullptr;
}

QWidget *TSharedDataF::FindDataDateEdit(const QString &fieldName) const
{
    const TSharedControl *c = FData.FindDataDateEdit(fieldName);
    return c ? FControls.value(Key(c->Name)) : nullptr;
}

QLabel *TSharedDataF::CaptionOf(const QString &controlName) const
{
    return FCaptions.value(Key(controlName));
}

void TSharedDataF::SetStructureAvailable(bool available)
{
    FStructureAvailable = available;
    btnOpenStructureF->setEnabled(available);
}

QString TSharedDataF::WithShdSuffix(const QString &fileName)
{
    // An empty name, as from a cancelled dialog, stays empty so the caller can stop; "list"
    // becomes "list.shd", while "list.txt" is kept as typed.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QStringLiteral(".shd");
}

void TSharedDataF::FillControls()
{
    // Setting widgets fires their change signals; FFilling keeps those from writing back or
    // emitting while the model is copied in.
    FFilling = true;
    for (const TSharedControl &c : FData.Controls()) {
        QWidget *w = FControls.value(Key(c.Name));
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            // The memo text is replaced only when it differs, so an unchanged memo keeps its caret
            // and undo history.
            if (memo->toPlainText() != c.Text)
                memo->setPlainText(c.Text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(c.Text);
        } else if (auto *date = qobject_cast<QDateEdit *>(w)) {
            date->setDate(c.Date);
        }
    }
    const TDateOptions &o = FData.Options();
    // setChecked fires idToggled, which OptionsChanged ignores because FFilling is still set.
    rgVoteYearDigits->button(o.VoteYearDigits)->setChecked(true);
    rgDateYearDigits->button(o.DateYearDigits)->setChecked(true);
    rgInOutDateLength->button(o.InOutDateLength)->setChecked(true);
    cbYearWord->setChecked(o.YearWord);
    FFilling = false;
    // A set opened while the window is shown is drawn at once.
    if (FHandlersAttached && isVisible())
        emit wmSharedDataChanged();
}

void TSharedDataF::UpdateCaptions()
{
    for (const TSharedControl &c : FData.Controls()) {
        QLabel *label = FCaptions.value(Key(c.Name));
        QWidget *w = FControls.value(Key(c.Name));
        if (!label || !w)
            continue;
        // Captions are rebuilt from the structure model on each showing, and the accessible name
        // follows the new caption.
        const QString caption = FData.ShownCaption(c.Name, FStructure);
        label->setText(caption);
        w->setAccessibleName(OneLineName(caption));
    }
}

void TSharedDataF::TextChanged()
{
    // Edits made while filling, or before the window has first been shown, reach the model but
    // raise no notice.
    if (!FFilling && FHandlersAttached)
        emit wmSharedDataChanged();
}

TDateOptions TSharedDataF::OptionsOfControls() const
{
    TDateOptions o;
    // checkedId() is -1 when no button is checked; that case is stored as 0.
    o.VoteYearDigits = std::max(0, rgVoteYearDigits->checkedId());
    o.DateYearDigits = std::max(0, rgDateYearDigits->checkedId());
    o.YearWord = cbYearWord->isChecked();
    o.InOutDateLength = std::max(0, rgInOutDateLength->checkedId());
    return o;
}

void TSharedDataF::OptionsChanged()
{
    // Guards against the radio toggles caused by FillControls; the check box reacts only to
    // clicks, which setChecked does not send.
    if (FFilling)
        return;
    FData.SetOptions(OptionsOfControls());
    TextChanged();
}

void TSharedDataF::showEvent(QShowEvent *event)
{
    // Captions and controls are refreshed before the flag is set, so this fill emits nothing even
    // though the window is about to show.
    UpdateCaptions();
    FillControls();
    FHandlersAttached = true;
    btnOpenStructureF->setEnabled(FStructureAvailable);
    // As large as the content wants, within the screen.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        auto *scroll = findChild<QScrollArea *>(QStringLiteral("SharedDataScroll"));
        // The margin added to the content's size hint leaves room for the button row and frame;
        // the result is then capped to the screen's free area.
        const QSize want = scroll->widget()->sizeHint() + QSize(40, 80);
        resize(std::min(want.width(), avail.width() - 20), std::min(want.height(), avail.height() - 40));
    }
    // Emitted after the resize and before the base showEvent, so the receiver can place the window
    // at its final size before it appears.
    emit sized();
    QDialog::showEvent(event);
}

bool TSharedDataF::eventFilter(QObject *watched, QEvent *event)
{
    // Focus before the first showing is ignored, like changes.
    if (event->type() == QEvent::FocusIn && FHandlersAttached)
        emit wmSharedDataEnter();
    return QDialog::eventFilter(watched, event);
}

void TSharedDataF::btnSharedDataOKClick()
{
    // Text and dates already reached the model as they were typed; only the date options are
    // copied in on OK.
    FData.SetOptions(OptionsOfControls());
    FData.ApplyDateOptions();
    accept();
}

void TSharedDataF::btnOpenSharedDataClick()
{
    // Without both callbacks the button does nothing.
    if (!Ask || !ChooseFile)
        return;
    if (Ask(QMessageBox::Warning,
            QStringLiteral("Показані спільні дані буде замінено даними з файлу.\rВідкрити інший файл?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QString file = ChooseFile(false, kFilter, QString());
    if (file.isEmpty())
        return;
    QString message;
    // The message is filled both on failure and on a partial success; a non-empty message after
    // success is shown as a warning.
    if (!FData.OpenSharedData(file, &message)) {
        // Nothing was read: the data stays as it was and so does the window.
        Ask(QMessageBox::Critical, message, QMessageBox::Ok);
        return;
    }
    if (!message.isEmpty())
        Ask(QMessageBox::Warning, message, QMessageBox::Ok);
    // The opened set becomes the default one when the main window saves it.
    btnSharedDataOKClick();
}

void TSharedDataF::btnSaveSharedDataClick()
{
    if (!ChooseFile)
        return;
    const QString file = WithShdSuffix(ChooseFile(true, kFilter, QStringLiteral("shd")));
    if (file.isEmpty())
        return;
    // The current option choices go into the model first, so the file written holds them along
    // with the text.
    FData.SetOptions(OptionsOfControls());
    QString error;
    // A failed save is reported only when Ask is set; otherwise it passes silently.
    if (!FData.SaveSharedData(file, &error) && Ask)
        Ask(QMessageBox::Critical, error, QMessageBox::Ok);
}

void TSharedDataF::btnOpenStructureFClick()
{
    // The OK handler stores the options and accepts the dialog before the notice is emitted.
    btnSharedDataOKClick();
    emit wmOpenStructure();
}

} // namespace blanker
