/*
 * Shows and edits the blank's structure held in FStructure. The title page has three drag-and-drop
 * lists of columns, each item with a use check box, plus editors for the selected column; the back
 * page holds the options of the marks table. Every edit is written into FStructure as it happens,
 * and on Cancel the owner reads the layout again. A drag between lists never moves list items
 * itself: TColumnList reports the drop, DropColumn moves the field in the model, and FillLists
 * rebuilds all three lists. FFilling is raised while the code sets widgets itself, so their change
 * signals do not write back into the model.
 */
#include "layout/ui/structure_window.h"

#include "help/ui/help_window.h"
#include "layout/layout_files.h"
#include "layout/structure.h"
#include "render/spread_renderer.h"
#include "state/app_state.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace blanker {

namespace {

// IsColumn compares against these names to decide which extra check box the selected column shows.
const char *const kDiplomNamePos = "DiplomNamePos";
const char *const kGivedStupinPos = "GivedStupinPos";
const char *const kAtestationInfoPos = "AtestationInfoPos";

// Row counts and shifts outside these make a blank that cannot be printed.
constexpr int kMinRows = 1;
constexpr int kMaxRows = 60;
constexpr int kMinShiftMm = -50;
constexpr int kMaxShiftMm = 200;

// Captions store line breaks as '~', so "A~B" is shown as two lines; CaptionChanged converts back.
QString CaptionText(const QString &caption)
{
    QString text = caption;
    text.replace(u'~', u'\n');
    return text;
}

// The item of a column: its caption; a column without one (printed without a
// caption on the blank) is shown by its note, so the list never shows an
// internal name.
QString ItemText(const TFieldPos *field, const QString &caption)
{
    if (!caption.trimmed().isEmpty())
        return caption;
    // A trailing full stop is dropped, so a note "Date of issue." is listed as "Date of issue". An
    // empty note falls back to the field's name.
    QString hint = field->Hint().trimmed();
    if (hint.endsWith(u'.'))
        hint.chop(1);
    return hint.isEmpty() ? field->Name() : hint;
}

// A null field never matches, and the name comparison ignores case.
bool IsColumn(const TFieldPos *field, const char *name)
{
    return field && field->Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QLabel *BoldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

QSpinBox *SpinEdit(const char *name, int min, int max, const QString &accessibleName)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name));
    spin->setRange(min, max);
    spin->setAccessibleName(accessibleName);
    spin->setMinimumWidth(70);
    return spin;
}

} // namespace

// ------------------------------------------------------------- TColumnList

TColumnList::TColumnList(int part, QWidget *parent)
    : QListWidget(parent)
    , FPart(part)
{
    // A drop always takes the source list's one current item, which is why a list allows only a
    // single selection.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setMinimumWidth(220);
}

// Only a drag from another TColumnList is taken, and only when that list's current item is also
// selected. Drags from other widgets, or from a list whose current item has been unselected, are
// refused at every drag stage.
bool TColumnList::Accepts(QDropEvent *event) const
{
    const auto *source = qobject_cast<TColumnList *>(event->source());
    return source && source->currentItem() && source->currentItem()->isSelected();
}

void TColumnList::dragEnterEvent(QDragEnterEvent *event)
{
    if (!Accepts(event)) {
        event->ignore();
        return;
    }
    QListWidget::dragEnterEvent(event);
    // The proposed action is accepted after the base handler runs, so the drag stays accepted
    // whatever the base handler decided.
    event->acceptProposedAction();
}

void TColumnList::dragMoveEvent(QDragMoveEvent *event)
{
    if (!Accepts(event)) {
        event->ignore();
        return;
    }
    QListWidget::dragMoveEvent(event);
    event->accept();
}

void TColumnList::dropEvent(QDropEvent *event)
{
    if (!Accepts(event)) {
        event->ignore();
        return;
    }
    auto *source = qobject_cast<TColumnList *>(event->source());
    // A drop below the last item has no index under it; in a list of 4 items that gives target 4.
    const QModelIndex at = indexAt(event->position().toPoint());
    // Below the last item: the end of the list.
    const int target = at.isValid() ? at.row() : count();
    const int row = source->currentRow();
    // The lists are refilled from the model; nothing is removed by the drag
    // itself, and the refill waits until the drag has returned.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The source, its row and the target row are captured now; the signal is emitted from the
    // event loop after the drop handling has returned.
    QTimer::singleShot(0, this, [this, source, row, target] { emit columnDropped(source, row, target); });
}

// -------------------------------------------------------------- TStructureF

TStructureF::TStructureF(TAppState &state, const TSharedData &shared, QWidget *parent)
    : QDialog(parent)
    , FState(state)
    , FStructure(*state.Structure)
    , FLayout(*state.Layout)
    , FShared(shared)
{
    // FStructure and FLayout are taken from the state passed in, and every edit goes into that
    // structure.
    setObjectName(QStringLiteral("StructureF"));
    setWindowTitle(QStringLiteral("Структура бланка"));
    setModal(true);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("StructurePages"));
    Pages->addTab(createTitulPage(), QStringLiteral("Титул"));
    Pages->addTab(createMarksPage(), QStringLiteral("Зворот"));

    btnRestoreDefaultStructure = new QPushButton(QStringLiteral("Відновити типову структуру"), this);
    btnRestoreDefaultStructure->setObjectName(QStringLiteral("btnRestoreDefaultStructure"));
    btnRestoreDefaultStructure->setToolTip(QStringLiteral("Відновити <b>типовий</b> макет, що постачається з програмою"));
    auto *btnOpenStructure = new QPushButton(QStringLiteral("Відкрити збережене..."), this);
    btnOpenStructure->setObjectName(QStringLiteral("btnOpenStructure"));
    btnOpenStructure->setToolTip(QStringLiteral("<b>Відкрити збережене...</b><p>Відкрити раніше збережений файл макета"));
    auto *btnOpenSharedDataF = new QPushButton(QStringLiteral("Відкрити вікно\n«Спільні дані»"), this);
    btnOpenSharedDataF->setObjectName(QStringLiteral("btnOpenSharedDataF"));
    btnOpenSharedDataF->setToolTip(QStringLiteral("Зберегти зміни в цьому вікні<br>та відкрити вікно «Спільні дані»"));
    auto *btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto *btnCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Accessible names use the button text with its line breaks turned into spaces. Only OK is
    // auto-default, so Enter presses OK and no other button.
    for (QPushButton *b : {btnRestoreDefaultStructure, btnOpenStructure, btnOpenSharedDataF, btnOK, btnCancel}) {
        b->setAccessibleName(b->text().replace(u'\n', u' '));
        b->setAutoDefault(b == btnOK);
    }
    connect(btnRestoreDefaultStructure, &QPushButton::clicked, this, &TStructureF::btnRestoreDefaultStructureClick);
    // Opening a file is left to the owner through wmOpenMaket; the dialog stays open until the
    // owner calls done.
    connect(btnOpenStructure, &QPushButton::clicked, this, &TStructureF::wmOpenMaket);
    // The request is emitted before accept, so the edits end as Accepted. The owner's queued
    // connection handles the request only after this handler has returned.
    connect(btnOpenSharedDataF, &QPushButton::clicked, this, [this] {
        emit wmOpenSharedData();
        accept();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnRestoreDefaultStructure);
    buttons->addWidget(btnOpenStructure);
    buttons->addWidget(btnOpenSharedDataF);
    buttons->addWidget(NewHelpButton(this));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *v = new QVBoxLayout(this);
    v->addWidget(Pages, 1);
    v->addLayout(buttons);

    // A newly read structure rebuilds the lists and options; items are matched to columns by name,
    // so no item keeps pointing at an old column.
    connect(&FStructure, &TStructureModel::StructureLoaded, this, [this] {
        FillLists();
        FillOptions();
        UpdateCaption();
    });
    connect(&FStructure, &TStructureModel::StructureSaved, this, &TStructureF::UpdateCaption);
    connect(&FLayout, &TLayoutDocument::StateChanged, this, &TStructureF::UpdateCaption);
    // The lists and options are filled once here, and showEvent refreshes the options and
    // selection on every showing.
    FillLists();
    FillOptions();
    ClearEditors();
}

QWidget *TStructureF::createTitulPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tshTitul"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(BoldLabel(QStringLiteral("Перетягніть мишею графи до потрібної частини бланка в правильному порядку.\n"
                                          "Якщо графа не використовується, зніміть відповідний прапорець.")));
    lblCenterHint = new QLabel(QStringLiteral("На бланку з 2 частин\nсередній список друкується в лівій частині"));
    lblCenterHint->setObjectName(QStringLiteral("lblCenterHint"));
    v->addWidget(lblCenterHint);

    auto *h = new QHBoxLayout;
    // The index is the part, in the order left, centre, right; FLists and List() use the same
    // order.
    const char *names[3] = {"clbLeft", "clbCenter", "clbRight"};
    const char *captions[3] = {"Ліва частина", "Середня частина", "Права частина"};
    for (int part = 0; part < 3; ++part) {
        auto *list = new TColumnList(part, page);
        list->setObjectName(QLatin1String(names[part]));
        list->setAccessibleName(QStringLiteral("Графи: ") + QString::fromUtf8(captions[part]).toLower());
        list->installEventFilter(this);
        // Selection changes made by FillLists or eventFilter happen while FFilling is set and are
        // ignored; only the user's own selection loads the editors.
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
            if (!FFilling)
                SelectColumn(list);
        });
        connect(list, &QListWidget::itemChanged, this, &TStructureF::ItemChanged);
        // The list the drop landed on handles it and passes itself as the target.
        connect(list, &TColumnList::columnDropped, this,
                [this, list](TColumnList *source, int row, int target) { DropColumn(source, row, list, target); });
        FLists[part] = list;
        auto *col = new QVBoxLayout;
        auto *caption = new QLabel(QString::fromUtf8(captions[part]));
        caption->setBuddy(list);
        col->addWidget(caption);
        col->addWidget(list, 1);
        h->addLayout(col, 1);
    }

    lblNotPrinted = new QLabel(page);
    lblNotPrinted->setObjectName(QStringLiteral("lblNotPrinted"));
    lblNotPrinted->setWordWrap(true);
    lblNotPrinted->setStyleSheet(QStringLiteral("color: #b00020;"));
    lblNotPrinted->hide();

    // The editors of the selected column.
    auto *props = new QVBoxLayout;
    auto *captionLabel = new QLabel(QStringLiteral("Назва графи"));
    mmCaption = new QPlainTextEdit;
    mmCaption->setObjectName(QStringLiteral("mmCaption"));
    mmCaption->setAccessibleName(QStringLiteral("Назва графи"));
    mmCaption->setToolTip(QStringLiteral("<b>Назва графи</b><p>Має значення,<br>якщо ви друкуєте <b>на чистому аркуші</b> разом із бланком."
                                         "<br>Довгу назву можна розділяти на кілька рядків."));
    mmCaption->setTabChangesFocus(true);
    // The box is three text lines tall plus a margin.
    mmCaption->setFixedHeight(mmCaption->fontMetrics().lineSpacing() * 3 + 14);
    captionLabel->setBuddy(mmCaption);
    connect(mmCaption, &QPlainTextEdit::textChanged, this, &TStructureF::CaptionChanged);
    auto *rowLabel = new QLabel(QStringLiteral("Кількість рядків у бланку\n(враховуючи рядок із назвою)"));
    edRowCount = SpinEdit("edRowCount", kMinRows, kMaxRows, QStringLiteral("Кількість рядків у бланку"));
    edRowCount->setToolTip(QStringLiteral("<b>Кількість рядків у бланку</b><p>Слід враховувати також рядок із назвою.<br>"
                                          "Він <u>враховується як один рядок</u>,<br>навіть якщо розділений на кілька рядків"));
    rowLabel->setBuddy(edRowCount);
    // Values set by SelectColumn arrive while FFilling is set and are not written back; only the
    // user's edits reach the column.
    connect(edRowCount, &QSpinBox::valueChanged, this, [this](int value) {
        if (TFieldPos *column = FFilling ? nullptr : SelectedColumn())
            column->SetRowCount(value);
    });
    auto *shiftLabel = new QLabel(QStringLiteral("Відступ першого рядка (мм)"));
    edFirstLineShift = SpinEdit("edFirstLineShift", kMinShiftMm, kMaxShiftMm, QStringLiteral("Відступ першого рядка (мм)"));
    shiftLabel->setBuddy(edFirstLineShift);
    connect(edFirstLineShift, &QSpinBox::valueChanged, this, [this](int value) {
        if (TFieldPos *column = FFilling ? nullptr : SelectedColumn())
            column->SetFirstLineShift(value);
    });
    lblHint = new QLabel;
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);

    // This option goes through SeparateDiplomNameClick because it also changes whether the name
    // column is used.
    cbSeparateDiplomName = new QCheckBox(QStringLiteral("Назва диплома\nокремою графою\nнад номером диплома"));
    cbSeparateDiplomName->setObjectName(QStringLiteral("cbSeparateDiplomName"));
    connect(cbSeparateDiplomName, &QCheckBox::clicked, this, &TStructureF::SeparateDiplomNameClick);
    cbStupinNearVote = new QCheckBox(QStringLiteral("Перший рядок в одному\nрядку з датою\nрішення комісії"));
    cbStupinNearVote->setObjectName(QStringLiteral("cbStupinNearVote"));
    // These two options go straight into the model, followed by PostStructureChanged.
    connect(cbStupinNearVote, &QCheckBox::clicked, this, [this](bool on) {
        FStructure.Options.StupinNearVote = on;
        FStructure.PostStructureChanged();
    });
    cbAttInfoWithLines = new QCheckBox(QStringLiteral("Показувати також\nлінії рядків"));
    cbAttInfoWithLines->setObjectName(QStringLiteral("cbAttInfoWithLines"));
    connect(cbAttInfoWithLines, &QCheckBox::clicked, this, [this](bool on) {
        FStructure.Options.AttInfoWithLines = on;
        FStructure.PostStructureChanged();
    });
    for (QCheckBox *cb : {cbSeparateDiplomName, cbStupinNearVote, cbAttInfoWithLines})
        cb->setAccessibleName(cb->text().replace(u'\n', u' '));

    props->addWidget(captionLabel);
    props->addWidget(mmCaption);
    props->addWidget(rowLabel);
    props->addWidget(edRowCount, 0, Qt::AlignLeft);
    props->addWidget(shiftLabel);
    props->addWidget(edFirstLineShift, 0, Qt::AlignLeft);
    props->addWidget(lblHint);
    props->addWidget(cbSeparateDiplomName);
    props->addWidget(cbStupinNearVote);
    props->addWidget(cbAttInfoWithLines);
    props->addStretch(1);
    auto *propsBox = new QWidget;
    propsBox->setLayout(props);
    propsBox->setFixedWidth(230);
    h->addWidget(propsBox);
    v->addLayout(h, 1);
    v->addWidget(lblNotPrinted);
    return page;
}

QWidget *TStructureF::createMarksPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tshMarks"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(BoldLabel(QStringLiteral("Виберіть, як виглядає зворот ваших бланків:")));

    auto *pictures = new QHBoxLayout;
    // Builds a radio button above a sample picture for one table size. Both the radio and a click
    // on the picture, through eventFilter, choose that size.
    auto addChoice = [&](int count, QRadioButton *&radio, QLabel *&picture) {
        auto *col = new QVBoxLayout;
        const QString caption = count == 3 ? QStringLiteral("У мене такий бланк, із трьома графами:")
                                           : QStringLiteral("У мене такий бланк, із п’ятьма графами:");
        radio = new QRadioButton(caption);
        radio->setObjectName(QStringLiteral("rbMarksColCount%1").arg(count));
        // chopped(1) drops the trailing colon from the accessible name.
        radio->setAccessibleName(caption.chopped(1));
        connect(radio, &QRadioButton::clicked, this, [this, count] { MarksColCountClick(count); });
        picture = new QLabel;
        picture->setObjectName(QStringLiteral("imgMarksColCount%1").arg(count));
        picture->setFrameShape(QFrame::Box);
        picture->setCursor(Qt::PointingHandCursor);
        picture->setAccessibleName(QStringLiteral("Таблиця оцінок на %1 граф").arg(count));
        picture->installEventFilter(this);
        col->addWidget(radio);
        col->addWidget(picture);
        col->addStretch(1);
        pictures->addLayout(col);
    };
    addChoice(3, rbMarksColCount3, imgMarksColCount3);
    addChoice(5, rbMarksColCount5, imgMarksColCount5);
    pictures->addStretch(1);
    v->addLayout(pictures);

    auto *rows = new QGroupBox(QStringLiteral("Кількість рядків для назв дисциплін"));
    rows->setObjectName(QStringLiteral("gbSubjCount"));
    auto *form = new QHBoxLayout(rows);
    edLeftSubjCount = SpinEdit("edLeftSubjCount", kMinRows, kMaxRows, QStringLiteral("Ліва частина"));
    edCenterSubjCount = SpinEdit("edCenterSubjCount", kMinRows, kMaxRows, QStringLiteral("Середня частина"));
    edRightSubjCount = SpinEdit("edRightSubjCount", kMinRows, kMaxRows, QStringLiteral("Права частина"));
    edRightSubjCount->setToolTip(QStringLiteral("Враховуючи також рядок<br>для сумарної кількості годин"));
    auto *left = new QLabel(QStringLiteral("Ліва частина"));
    lblCenterSubjCount = new QLabel(QStringLiteral("Середня частина"));
    auto *right = new QLabel(QStringLiteral("Права частина"));
    left->setBuddy(edLeftSubjCount);
    lblCenterSubjCount->setBuddy(edCenterSubjCount);
    right->setBuddy(edRightSubjCount);
    for (auto [label, spin] : {std::pair{left, edLeftSubjCount}, std::pair{lblCenterSubjCount, edCenterSubjCount},
                               std::pair{right, edRightSubjCount}}) {
        form->addWidget(label);
        form->addWidget(spin);
        form->addSpacing(16);
        // All three counts go to SubjCountChanged, which writes all three whichever one changed.
        connect(spin, &QSpinBox::valueChanged, this, &TStructureF::SubjCountChanged);
    }
    form->addStretch(1);
    v->addWidget(rows);

    cbShowHourSum = new QCheckBox(QStringLiteral("Показувати сумарну кількість годин"));
    cbShowHourSum->setObjectName(QStringLiteral("cbShowHourSum"));
    cbShowHourSum->setToolTip(QStringLiteral("<b>Показувати сумарну кількість годин</b><p>на вивчення всіх дисциплін"));
    cbShowCreditSum = new QCheckBox(QStringLiteral("Показувати сумарну кількість кредитів ЄКТС"));
    cbShowCreditSum->setObjectName(QStringLiteral("cbShowCreditSum"));
    cbShowCreditSum->setToolTip(QStringLiteral("<b>Показувати сумарну кількість кредитів ЄКТС</b><p>на вивчення всіх "
                                               "дисциплін.<br>Впливає тільки, якщо <u>у макеті є відповідна графа</u><br>"
                                               "(таблиця на 5 граф)"));
    cbPrintSumWord = new QCheckBox(QStringLiteral("Також друкувати слово «ВСЬОГО»"));
    cbPrintSumWord->setObjectName(QStringLiteral("cbPrintSumWord"));
    cbPrintSumWord->setToolTip(QStringLiteral("Слід позначити, якщо<br>це слово відсутнє на самому бланку"));
    // All three boxes share SumsClick, which writes all three settings together.
    for (QCheckBox *cb : {cbShowHourSum, cbShowCreditSum, cbPrintSumWord}) {
        cb->setAccessibleName(cb->text());
        connect(cb, &QCheckBox::clicked, this, &TStructureF::SumsClick);
        v->addWidget(cb);
    }
    v->addStretch(1);
    return page;
}

TColumnList *TStructureF::List(int part) const
{
    // A part outside 0..2 gives null.
    return part >= 0 && part < 3 ? FLists[part] : nullptr;
}

TFieldPos *TStructureF::ColumnOf(const QListWidgetItem *item) const
{
    // By name, so an item never reaches a column of a structure read since.
    return item ? FStructure.FindField(item->data(Qt::UserRole).toString()) : nullptr;
}

TFieldPos *TStructureF::SelectedColumn() const
{
    // With no list in use there is no selected column.
    if (!CurrentFieldList)
        return nullptr;
    const QListWidgetItem *item = CurrentFieldList->currentItem();
    // A current item that is not selected, for example after clearSelection, counts as no column,
    // so the editors are emptied.
    return item && item->isSelected() ? ColumnOf(item) : nullptr;
}

// Rebuilds all three lists from the model with FFilling set, so clearing and checking the items
// does not reach ItemChanged or SelectColumn. Each item keeps the field's name under Qt::UserRole.
// CurrentFieldList is reset because its items are gone; DropColumn and showEvent select again
// afterwards.
void TStructureF::FillLists()
{
    FFilling = true;
    TPosList *lists[3] = {&FStructure.LeftFields, &FStructure.CenterFields, &FStructure.RightFields};
    for (int part = 0; part < 3; ++part) {
        TColumnList *box = FLists[part];
        box->clear();
        for (int i = 0; i < lists[part]->Count(); ++i) {
            const TFieldPos *field = lists[part]->GetItem(i);
            auto *item = new QListWidgetItem(ItemText(field, CaptionText(field->Caption())));
            item->setData(Qt::UserRole, field->Name());
            // There is no drop flag on the items, so a drop lands between items and never onto
            // one.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
            item->setCheckState(field->Used() ? Qt::Checked : Qt::Unchecked);
            box->addItem(item);
        }
    }
    CurrentFieldList = nullptr;
    FFilling = false;
    UpdateNotPrinted();
}

// Asks the spread renderer which columns would not print in their place. They are shown in red,
// and the label hides when there are none.
void TStructureF::UpdateNotPrinted()
{
    const QStringList columns = TSpreadRenderer(FState, FShared).ColumnsNotPrinted();
    lblNotPrinted->setVisible(!columns.isEmpty());
    if (columns.isEmpty())
        lblNotPrinted->clear();
    else
        lblNotPrinted->setText(QStringLiteral("Не друкуються на своєму місці: %1. Поверніть графу на її місце "
                                              "або зніміть її прапорець.")
                                   .arg(columns.join(QStringLiteral(", "))));
    // The accessible name follows the text, and is empty when the label is hidden.
    lblNotPrinted->setAccessibleName(lblNotPrinted->text());
}

void TStructureF::FillOptions()
{
    FFilling = true;
    const TStructureOptions &o = FStructure.Options;
    cbSeparateDiplomName->setChecked(o.SeparateDiplomName);
    cbStupinNearVote->setChecked(o.StupinNearVote);
    cbAttInfoWithLines->setChecked(o.AttInfoWithLines);
    (o.MarksColCount == 5 ? rbMarksColCount5 : rbMarksColCount3)->setChecked(true);
    edLeftSubjCount->setValue(o.LeftSubjCount);
    edCenterSubjCount->setValue(o.CenterSubjCount);
    edRightSubjCount->setValue(o.RightSubjCount);
    cbShowHourSum->setChecked(o.ShowHourSum);
    cbShowCreditSum->setChecked(o.ShowCreditSum);
    cbPrintSumWord->setChecked(o.PrintSumWord);
    FFilling = false;
}

// Both the title and the restore button follow the layout document, so this runs on its state
// changes and on structure loads and saves.
void TStructureF::UpdateCaption()
{
    setWindowTitle(FLayout.StructureCaption());
    btnRestoreDefaultStructure->setEnabled(FLayout.StructureRestoreEnabled());
}

void TStructureF::ClearEditors()
{
    // FFilling covers the editors' change signals, so emptying them writes nothing into a column.
    FFilling = true;
    mmCaption->clear();
    edRowCount->clear();
    edFirstLineShift->clear();
    FFilling = false;
    for (QWidget *w : std::initializer_list<QWidget *>{mmCaption, edRowCount, edFirstLineShift})
        w->setEnabled(false);
    lblHint->clear();
    // No column is selected, so none of the column-specific boxes applies.
    cbSeparateDiplomName->hide();
    cbStupinNearVote->hide();
    cbAttInfoWithLines->hide();
}

// Makes list the one the editors follow, then loads its selected column into them, or empties them
// when nothing is selected. Only the extra check box whose column name matches is shown.
void TStructureF::SelectColumn(TColumnList *list)
{
    CurrentFieldList = list;
    TFieldPos *column = SelectedColumn();
    if (!column) {
        ClearEditors();
        return;
    }
    FFilling = true;
    mmCaption->setPlainText(CaptionText(column->Caption()));
    edRowCount->setValue(column->RowCount());
    edFirstLineShift->setValue(column->FirstLineShift());
    FFilling = false;
    for (QWidget *w : std::initializer_list<QWidget *>{mmCaption, edRowCount, edFirstLineShift})
        w->setEnabled(true);
    lblHint->setText(column->Hint().isEmpty() ? QString() : QStringLiteral("Примітка: ") + column->Hint());
    cbSeparateDiplomName->setVisible(IsColumn(column, kDiplomNamePos));
    cbStupinNearVote->setVisible(IsColumn(column, kGivedStupinPos));
    cbAttInfoWithLines->setVisible(IsColumn(column, kAtestationInfoPos));
}

void TStructureF::ItemChanged(QListWidgetItem *item)
{
    if (FFilling)
        return;
    // A box toggled leaves the editors with the selected column: the list
    // they edit changes only with the selection (or the focus).
    TFieldPos *column = ColumnOf(item);
    if (!column)
        return;
    const bool used = item->checkState() == Qt::Checked;
    // Only a real change of the box reaches the model; setting the same state again returns here.
    if (used == column->Used())
        return;
    FStructure.SetFieldUsed(column, used);
    UpdateNotPrinted();
    // The diploma's name is printed once: by the column or above the number.
    if (used && IsColumn(column, kDiplomNamePos)) {
        FFilling = true;
        cbSeparateDiplomName->setChecked(FStructure.Options.SeparateDiplomName);
        FFilling = false;
    }
}

// The edit is stored with line breaks as '~': two lines "A" and "B" become "A~B". The item's text
// is set under FFilling, so the itemChanged it emits stops at ItemChanged's guard.
void TStructureF::CaptionChanged()
{
    TFieldPos *column = FFilling ? nullptr : SelectedColumn();
    if (!column)
        return;
    QString text = mmCaption->toPlainText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString stored = text;
    stored.replace(u'\n', u'~');
    column->SetCaption(stored);
    FFilling = true;
    CurrentFieldList->currentItem()->setText(ItemText(column, text));
    FFilling = false;
}

void TStructureF::SeparateDiplomNameClick()
{
    if (FFilling)
        return;
    // The model decides whether the name column stays used, and each list item for it is then set
    // from the model.
    FStructure.SetSeparateDiplomName(cbSeparateDiplomName->isChecked());
    // The column that printed the name is unchecked in its list.
    TFieldPos *column = FStructure.FindField(QLatin1String(kDiplomNamePos));
    FFilling = true;
    for (TColumnList *list : FLists)
        for (int i = 0; i < list->count(); ++i)
            if (ColumnOf(list->item(i)) == column && column)
                list->item(i)->setCheckState(column->Used() ? Qt::Checked : Qt::Unchecked);
    FFilling = false;
    UpdateNotPrinted();
}

// Called by the radio buttons and by clicks on the pictures. The radio is checked here so that a
// picture click selects it too, and the model is told only when the count really changes.
void TStructureF::MarksColCountClick(int count)
{
    if (FFilling)
        return;
    (count == 5 ? rbMarksColCount5 : rbMarksColCount3)->setChecked(true);
    if (FStructure.Options.MarksColCount != count) {
        FStructure.Options.MarksColCount = count;
        FStructure.PostStructureChanged();
    }
}

void TStructureF::SubjCountChanged()
{
    if (FFilling)
        return;
    // All three counts are written together, whichever spin box changed.
    TStructureOptions &o = FStructure.Options;
    o.LeftSubjCount = edLeftSubjCount->value();
    o.CenterSubjCount = edCenterSubjCount->value();
    o.RightSubjCount = edRightSubjCount->value();
    FStructure.PostStructureChanged();
}

void TStructureF::SumsClick()
{
    if (FFilling)
        return;
    // PrintSumWord is written before the total setters, so they can override it; the box is then
    // set back from the model.
    FStructure.Options.PrintSumWord = cbPrintSumWord->isChecked();
    FStructure.SetShowHourSum(cbShowHourSum->isChecked());
    FStructure.SetShowCreditSum(cbShowCreditSum->isChecked());
    // Without the hour total there is no "ВСЬОГО" either.
    FFilling = true;
    cbPrintSumWord->setChecked(FStructure.Options.PrintSumWord);
    FFilling = false;
    FStructure.PostStructureChanged();
}

// DropColumn places the column at the drop position. Within the same list the last index is
// count-1, because the moved column is already counted; into another list it may go after the last
// item. Dropping below the last of 4 items gives target 4: clamped to 3 in the same list, kept at
// 4 in another. After the model moves the field the lists are rebuilt, and the column is found
// again by name and selected.
void TStructureF::DropColumn(TColumnList *source, int sourceRow, TColumnList *target, int targetRow)
{
    if (!source || !target)
        return;
    // The column is looked up by the item's stored name, so a row that no longer exists gives null
    // and nothing moves.
    TFieldPos *column = ColumnOf(source->item(sourceRow));
    if (!column)
        return;
    const int last = source == target ? target->count() - 1 : target->count();
    const int index = std::clamp(targetRow, 0, std::max(0, last));
    FStructure.MoveField(column, target->Part(), index);
    FillLists();
    target->setFocus();
    for (int i = 0; i < target->count(); ++i)
        if (ColumnOf(target->item(i)) == column) {
            target->setCurrentRow(i);
            break;
        }
    SelectColumn(target);
}

void TStructureF::btnRestoreDefaultStructureClick()
{
    // Without an Ask function the button does nothing. After Yes, the window is accepted before
    // the signal is emitted, and the owner handles the restore through its queued connection.
    if (!Ask
        || Ask(QMessageBox::Question, QStringLiteral("Відновити типовий макет?\rЛінії й структуру бланка буде замінено тими, що постачаються з програмою."),
               QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    accept();
    emit wmRestoreDefaultMaket();
}

// Refreshes the window on every showing. The options come from the model, and the centre hint and
// centre count appear only in the matching parts mode. Both sample tables are drawn again from the
// current blank.
void TStructureF::showEvent(QShowEvent *event)
{
    FillOptions();
    lblCenterHint->setVisible(!FState.b3PartsMode);
    edCenterSubjCount->setVisible(FState.b3PartsMode);
    lblCenterSubjCount->setVisible(FState.b3PartsMode);
    // The two tables of marks as this blank draws them.
    imgMarksColCount3->setPixmap(QPixmap::fromImage(DrawBackBlankSample(FState, FShared, 3, 330)));
    imgMarksColCount5->setPixmap(QPixmap::fromImage(DrawBackBlankSample(FState, FShared, 5, 330)));
    if (Pages->currentIndex() == 0) {
        // The search starts from the right list. The first non-empty list gets the focus and its
        // first row, and that row loads the editors.
        for (TColumnList *list : {FLists[2], FLists[1], FLists[0]})
            if (list->count() > 0) {
                list->setFocus();
                list->setCurrentRow(0);
                SelectColumn(list);
                break;
            }
        UpdateCaption();
    }
    // sized is emitted before the base showEvent, and the owner places the window beside the page
    // in response.
    emit sized();
    QDialog::showEvent(event);
}

bool TStructureF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *list = qobject_cast<TColumnList *>(watched)) {
            // One selection at a time, in the list the user is in; the
            // editors follow it (or empty when it has none).
            FFilling = true;
            for (TColumnList *other : FLists)
                if (other != list) {
                    other->clearSelection();
                    other->setCurrentRow(-1);
                }
            FFilling = false;
            if (list != CurrentFieldList)
                SelectColumn(list);
        }
    // A click on a sample picture chooses its marks count, just as its radio button would.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == imgMarksColCount3)
            MarksColCountClick(3);
        else if (watched == imgMarksColCount5)
            MarksColCountClick(5);
    }
    // The filter never consumes an event; every event goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}

} // namespace blanker
