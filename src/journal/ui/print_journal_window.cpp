/*
 * Builds the print journal dialog: a filter row, a strip warning of sheets in an unknown state, a
 * table backed by TJournalModel, a totals line and a row of action buttons. Every filter control
 * is wired to Refresh(), which opens a read-only TPrintJournal on FPath when none is open, refills
 * the group list and hands the current filter to the model. Each change (mark, unmark, settle,
 * move) opens its own writer through Writer(), closes it when done and then calls Refresh().
 * UpdateButtons() runs after every refresh and every selection change, and it also rebuilds FOwed.
 * Questions and messages go through std::function members that the constructor points at Qt
 * dialogs.
 */
#include "journal/ui/print_journal_window.h"

#include "journal/spoiled_sheets.h"

#include "help/ui/help_window.h"
#include "journal/ui/journal_model.h"
#include "text/text_utils.h"
#include "window/screen_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

namespace blanker {

// A fresh list is built on each call; MarkSelected and SettleSelected pass it to the dialogs as
// the reasons offered, in this order.
QStringList TPrintJournalWindow::SpoilReasons()
{
    return {QStringLiteral("зім’ятий аркуш"), QStringLiteral("помилка друку"), QStringLiteral("зсув друку"),
            QStringLiteral("застряг у принтері"), QStringLiteral("помилка в даних"), QStringLiteral("пляма, смуга")};
}

TPrintJournalWindow::TPrintJournalWindow(QString journalPath, QWidget *parent)
    : QDialog(parent)
    , FPath(std::move(journalPath))
{
    setObjectName(QStringLiteral("PrintJournalWindow"));
    setWindowTitle(QStringLiteral("Журнал друку"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    // The 1200×600 size is passed through FittedToScreen together with the parent before the
    // window takes it.
    resize(FittedToScreen(QSize(1200, 600), parent));

    cbGroup = new QComboBox;
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->setAccessibleName(QStringLiteral("Група"));
    // A minimum width of 12 characters keeps the combo from shrinking to fit a list of short group
    // names.
    cbGroup->setMinimumContentsLength(12);
    edGraduate = new QLineEdit;
    edGraduate->setObjectName(QStringLiteral("edGraduate"));
    edGraduate->setAccessibleName(QStringLiteral("Випускник"));
    edGraduate->setPlaceholderText(QStringLiteral("прізвище або номер бланка"));
    edGraduate->setClearButtonEnabled(true);
    cbFrom = new QCheckBox(QStringLiteral("з"));
    cbFrom->setObjectName(QStringLiteral("cbFrom"));
    cbFrom->setAccessibleName(QStringLiteral("Від дати"));
    cbTo = new QCheckBox(QStringLiteral("по"));
    cbTo->setObjectName(QStringLiteral("cbTo"));
    cbTo->setAccessibleName(QStringLiteral("До дати"));
    const QDate today = QDate::currentDate();
    // The default range runs from one month back to today, but it is not applied until its check
    // box is ticked.
    deFrom = new QDateEdit(today.addMonths(-1));
    deFrom->setObjectName(QStringLiteral("deFrom"));
    deFrom->setAccessibleName(QStringLiteral("Початкова дата"));
    deTo = new QDateEdit(today);
    deTo->setObjectName(QStringLiteral("deTo"));
    deTo->setAccessibleName(QStringLiteral("Кінцева дата"));
    for (QDateEdit *d : {deFrom, deTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Both dates start disabled, and the toggled connections below enable them. Filter() reads
        // a date only when its box is checked, so an unticked date never limits the records.
        d->setEnabled(false);
    }
    cbUnsettled = new QCheckBox(QStringLiteral("Лише &невідомі"));
    cbUnsettled->setObjectName(QStringLiteral("cbUnsettled"));
    cbUnsettled->setAccessibleName(QStringLiteral("Лише невідомі"));
    cbUnsettled->setToolTip(QStringLiteral("Показати лише аркуші, про які невідомо, чи їх надруковано"));
    // The buddy lets the label's Alt shortcut move focus to the combo; the graduate label below
    // does the same for its field.
    auto *groupLabel = new QLabel(QStringLiteral("&Група:"));
    groupLabel->setBuddy(cbGroup);
    auto *graduateLabel = new QLabel(QStringLiteral("&Випускник:"));
    graduateLabel->setBuddy(edGraduate);
    auto *filters = new QHBoxLayout;
    filters->addWidget(groupLabel);
    filters->addWidget(cbGroup);
    filters->addSpacing(12);
    filters->addWidget(graduateLabel);
    // The stretch factor of 1 gives all spare width in the filter row to the search field.
    filters->addWidget(edGraduate, 1);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("Дата друку:")));
    filters->addWidget(cbFrom);
    filters->addWidget(deFrom);
    filters->addWidget(cbTo);
    filters->addWidget(deTo);
    filters->addSpacing(12);
    filters->addWidget(cbUnsettled);

    lblUnsettled = new QLabel;
    lblUnsettled->setObjectName(QStringLiteral("lblUnsettled"));
    lblUnsettled->setWordWrap(true);
    lblUnsettled->setStyleSheet(QStringLiteral("QLabel { background: #ffe0b2; color: #5d3a00; padding: 6px; }"));
    // The strip stays hidden until ShowUnsettled finds at least one sheet whose printing was never
    // confirmed.
    lblUnsettled->hide();

    // The model is parented to the dialog, so Qt deletes it. It reads the journal that Refresh
    // hands it through SetFilter.
    FModel = new TJournalModel(this);
    tvRecords = new QTableView;
    tvRecords->setObjectName(QStringLiteral("tvRecords"));
    tvRecords->setAccessibleName(QStringLiteral("Записи журналу"));
    tvRecords->setModel(FModel);
    tvRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The table only displays records; every change goes through a button that opens a writer.
    tvRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvRecords->setAlternatingRowColors(true);
    tvRecords->setWordWrap(false);
    tvRecords->verticalHeader()->hide();
    // Rows of one height: the view never measures a million of them.
    tvRecords->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font height plus 6 pixels, so a 16-pixel font gives 22-pixel rows.
    tvRecords->verticalHeader()->setDefaultSectionSize(tvRecords->fontMetrics().height() + 6);
    tvRecords->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics(tvRecords->font());
    const QFontMetrics headMetrics(tvRecords->horizontalHeader()->font());
    const QStringList heads = TJournalModel::Heads(), widest = TJournalModel::Widest();
    // Each column is as wide as the larger of its sample text and its header, plus 18 pixels. A
    // 90-pixel sample under a 70-pixel header gives 108. A missing entry reads as an empty string
    // through value(), and its column gets 18.
    for (int c = 0; c < FModel->columnCount(); ++c)
        tvRecords->setColumnWidth(c, std::max(metrics.horizontalAdvance(widest.value(c)),
                                              headMetrics.horizontalAdvance(heads.value(c)))
                                         + 18);

    lblTotals = new QLabel;
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    // The accessible name drops the mnemonic ampersand and the trailing "...", so "Експорт у
    // CSV..." is announced as "Експорт у CSV". Turning off autoDefault stops Enter in a filter
    // field from clicking one of these buttons.
    auto makeButton = [this](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        b->setAccessibleName(QString(text).remove(u'&').remove(QStringLiteral("...")));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    btnSettle = makeButton(QStringLiteral("btnSettle"), QStringLiteral("Встановити стан..."),
                           QStringLiteral("Вказати, що сталося з вибраними аркушами, про які невідомо, чи їх "
                                          "надруковано: надруковано, зіпсовано чи не надруковано"));
    btnSpoil = makeButton(QStringLiteral("btnSpoil"), QStringLiteral("Позначити зіпсованим..."),
                          QStringLiteral("Позначити вибрані аркуші зіпсованими, із причиною"));
    btnUnmark = makeButton(QStringLiteral("btnUnmark"), QStringLiteral("Зняти позначку"),
                           QStringLiteral("Зняти позначку «зіпсовано» з вибраних аркушів"));
    btnReprintSpoiled = makeButton(QStringLiteral("btnReprintSpoiled"), QStringLiteral("Друкувати зіпсовані знову"),
                                   QStringLiteral("Надрукувати ще раз аркуші групи у вікні, позначені зіпсованими й "
                                                  "досі не надруковані знову, кожен на своєму розвороті"));
    btnXlsx = makeButton(QStringLiteral("btnXlsx"), QStringLiteral("Експорт у Excel..."),
                         QStringLiteral("Записати показані записи у книгу Excel (.xlsx) для друку й підпису"));
    btnCsv = makeButton(QStringLiteral("btnCsv"), QStringLiteral("Експорт у CSV..."),
                        QStringLiteral("Записати показані записи у файл CSV"));
    // The close button gets an empty tooltip, so it shows none.
    btnClose = makeButton(QStringLiteral("btnClose"), QStringLiteral("Закрити"), QString());
    btnStore = makeButton(QStringLiteral("btnStore"), QStringLiteral("Де журнал..."),
                          QStringLiteral("Вибрати, де зберігається журнал друку: на цьому комп’ютері чи на сервері "
                                         "PostgreSQL закладу освіти"));
    // Whether this button and btnStore are shown is decided in UpdateButtons, not here.
    btnMove = makeButton(QStringLiteral("btnMove"), QStringLiteral("Перенести журнал цього комп’ютера..."),
                         QStringLiteral("Перенести записи журналу друку цього комп’ютера на сервер журналу (один раз: "
                                        "повторне перенесення нічого не додає)"));
    lblWhere = new QLabel;
    lblWhere->setObjectName(QStringLiteral("lblWhere"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NewHelpButton(this));
    buttons->addWidget(btnSettle);
    buttons->addWidget(btnSpoil);
    buttons->addWidget(btnUnmark);
    buttons->addWidget(btnReprintSpoiled);
    buttons->addStretch();
    buttons->addWidget(btnStore);
    buttons->addWidget(btnMove);
    buttons->addWidget(btnXlsx);
    buttons->addWidget(btnCsv);
    buttons->addWidget(btnClose);

    // From top to bottom: filters, the unsettled strip, the table (which takes all spare height),
    // totals with status, the location line and the buttons.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(lblUnsettled);
    layout->addWidget(tvRecords, 1);
    auto *totals = new QHBoxLayout;
    totals->addWidget(lblTotals);
    totals->addSpacing(24);
    totals->addWidget(lblStatus, 1);
    layout->addLayout(totals);
    layout->addWidget(lblWhere);
    layout->addLayout(buttons);

    // Each default hook opens a dialog parented to this window. Every caller reads the member at
    // the moment it acts, so a hook assigned after construction takes effect.
    AskReason = [this](const QList<TJournalRecord> &sheets, const QStringList &offered) {
        return AskSpoilReason(this, sheets, offered);
    };
    AskSettle = [this](const QList<TJournalRecord> &sheets, const QStringList &offered) {
        return AskSettlement(this, sheets, offered);
    };
    AskSaveFile = [this](const QString &caption, const QString &filter, const QString &proposed) {
        return QFileDialog::getSaveFileName(this, caption, proposed, filter);
    };
    ShowInfo = [this](const QString &text) {
        QMessageBox::information(this, QStringLiteral("Журнал друку"), text);
    };
    // "Cancel" is the default button, so pressing Enter does not start a move. The answer is true
    // only when the accept button was clicked; closing the box any other way gives false.
    Confirm = [this](const QString &question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Журнал друку"), question, QMessageBox::NoButton, this);
        QPushButton *yes = box.addButton(QStringLiteral("Перенести"), QMessageBox::AcceptRole);
        yes->setAccessibleName(yes->text());
        QPushButton *no = box.addButton(QStringLiteral("Скасувати"), QMessageBox::RejectRole);
        no->setAccessibleName(no->text());
        box.setDefaultButton(no);
        box.exec();
        return box.clickedButton() == yes;
    };
    // SplitDetail divides the text into the line shown and a detail; the detail goes into the
    // box's expandable section only when it is non-empty.
    ShowError = [this](const QString &text) {
        const auto [shown, detail] = SplitDetail(text);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Журнал друку"), shown, QMessageBox::Ok, this);
        if (!detail.isEmpty())
            box.setDetailedText(detail);
        box.exec();
    };

    // FillGroups rebuilds the combo with FFilling set, and the index changes this causes must not
    // start a nested Refresh.
    connect(cbGroup, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            Refresh();
    });
    // The search runs on every keystroke, with no confirmation step.
    connect(edGraduate, &QLineEdit::textChanged, this, &TPrintJournalWindow::Refresh);
    // These two connections only enable or disable the dates. The loop below makes the same
    // toggles refresh as well.
    connect(cbFrom, &QCheckBox::toggled, deFrom, &QWidget::setEnabled);
    connect(cbTo, &QCheckBox::toggled, deTo, &QWidget::setEnabled);
    for (QCheckBox *c : {cbFrom, cbTo, cbUnsettled})
        connect(c, &QCheckBox::toggled, this, &TPrintJournalWindow::Refresh);
    for (QDateEdit *d : {deFrom, deTo})
        connect(d, &QDateEdit::dateChanged, this, &TPrintJournalWindow::Refresh);
    // Any change of selection re-checks which actions the selected rows allow.
    connect(tvRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPrintJournalWindow::UpdateButtons);
    connect(btnSettle, &QPushButton::clicked, this, &TPrintJournalWindow::SettleSelected);
    connect(btnSpoil, &QPushButton::clicked, this, &TPrintJournalWindow::MarkSelected);
    connect(btnUnmark, &QPushButton::clicked, this, &TPrintJournalWindow::UnmarkSelected);
    // The click does nothing when no sheets are owed or no reprint hook is set. The local copy
    // keeps the list passed stable even if UpdateButtons clears and refills FOwed while
    // ReprintSpoiled runs.
    connect(btnReprintSpoiled, &QPushButton::clicked, this, [this] {
        if (FOwed.isEmpty() || !ReprintSpoiled)
            return;
        const QList<TJournalRecord> owed = FOwed;
        ReprintSpoiled(owed);
        Refresh();
    });
    connect(btnXlsx, &QPushButton::clicked, this, [this] { Export(true); });
    connect(btnMove, &QPushButton::clicked, this, &TPrintJournalWindow::MoveToServer);
    // A cancelled choice (no value) leaves the location as it is. A chosen one goes through
    // SetLocation, which drops the current connection.
    connect(btnStore, &QPushButton::clicked, this, [this] {
        if (!ChooseStore)
            return;
        if (const std::optional<QString> chosen = ChooseStore())
            SetLocation(*chosen);
    });
    connect(btnCsv, &QPushButton::clicked, this, [this] { Export(false); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // This sets the initial state before any journal is open: with no FJournal, FOwed stays empty
    // and the reprint button is disabled.
    UpdateButtons();
}

TPrintJournalWindow::~TPrintJournalWindow() = default;

// The base handler runs first; then the journal is read again on every showing rather than once at
// construction.
void TPrintJournalWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Refresh();
}

int TPrintJournalWindow::ShownCount() const
{
    return FModel->rowCount();
}

const TJournalRecord *TPrintJournalWindow::ShownAt(int row) const
{
    return FModel->RecordAt(row);
}

TJournalFilter TPrintJournalWindow::Filter() const
{
    TJournalFilter f;
    // Index 0 is the "all groups" entry that FillGroups always puts first, so it maps to an empty
    // Group.
    f.Group = cbGroup->currentIndex() > 0 ? cbGroup->currentText() : QString();
    f.Graduate = edGraduate->text();
    // Unticked bounds leave From and To at their defaults in TJournalFilter.
    if (cbFrom->isChecked())
        f.From = deFrom->date();
    if (cbTo->isChecked())
        f.To = deTo->date();
    f.UnsettledOnly = cbUnsettled->isChecked();
    return f;
}

// The chosen group is remembered by its text, because clearing the combo loses the index.
void TPrintJournalWindow::FillGroups()
{
    const QString current = cbGroup->currentIndex() > 0 ? cbGroup->currentText() : QString();
    // FFilling makes both the currentIndexChanged handler and Refresh return at once while the
    // items are replaced.
    FFilling = true;
    cbGroup->clear();
    cbGroup->addItem(QStringLiteral("усі групи"));
    cbGroup->addItems(FJournal->Groups());
    // An empty text means "all groups" was chosen, which is index 0. A group that was chosen but
    // is no longer listed by the journal makes findText return -1.
    const int at = current.isEmpty() ? 0 : cbGroup->findText(current);
    if (at < 0) {
        // A group chosen before stays chosen, with nothing in it.
        cbGroup->addItem(current);
        cbGroup->setCurrentIndex(cbGroup->count() - 1);
    } else {
        cbGroup->setCurrentIndex(at);
    }
    FFilling = false;
}

void TPrintJournalWindow::ShowUnsettled()
{
    // The count uses its own filter with only UnsettledOnly set, so the strip reports every
    // unsettled sheet in the journal, even those the current filter hides.
    TJournalTotals all;
    TJournalFilter unsettled;
    unsettled.UnsettledOnly = true;
    QString error;
    // A failed count hides the strip instead of reporting the error; the main status line is left
    // to Refresh.
    if (!FJournal->Totals(unsettled, &all, &error) || all.Unsettled == 0) {
        lblUnsettled->hide();
        return;
    }
    lblUnsettled->setText(QStringLiteral("Невідомо, чи надруковано аркушів: %1. Друк перервано, перш ніж система друку "
                                         "підтвердила завдання. Перевірте ці бланки, виберіть їхні рядки (вони "
                                         "позначені помаранчевим; «Лише невідомі» покаже тільки їх) і натисніть "
                                         "«Встановити стан...».")
                              .arg(all.Unsettled));
    lblUnsettled->show();
}

void TPrintJournalWindow::Refresh()
{
    // This guards against calls during FillGroups, including the textChanged and toggled
    // connections that reach Refresh directly.
    if (FFilling)
        return;
    // A journal begun since the window looked is opened anew.
    if (FJournal && FJournal->IsOpen() && !FJournal->Exists() && (FJournal->IsServer() || QFileInfo::exists(FPath)))
        FJournal.reset();
    if (!FJournal || !FJournal->IsOpen()) {
        // Shown through a connection that only reads; marks go through a
        // writer of their own (Writer()).
        FJournal = std::make_unique<TPrintJournal>(FPath);
        // A failure leaves FJournal set but not open, so the next Refresh tries again.
        const bool open = FJournal->OpenReadOnly();
        if (!open) {
            // The detail of the failure in the tip, the label in Ukrainian.
            const auto [text, detail] = SplitDetail(FJournal->Error());
            lblStatus->setText(text);
            lblStatus->setToolTip(detail);
            // The model is detached so it holds no pointer into the journal that failed to open.
            FModel->SetFilter(nullptr, {}, nullptr);
            lblTotals->clear();
            lblUnsettled->hide();
            UpdateButtons();
            return;
        }
        // A successful open clears any earlier failure text.
        lblStatus->clear();
    }
    // The groups are refilled on every refresh, so groups printed since the last one appear in the
    // list.
    FillGroups();
    const TJournalFilter filter = Filter();
    QString error;
    // The model receives a raw pointer to FJournal, so any code that resets FJournal must detach
    // the model first, as done below.
    if (!FModel->SetFilter(FJournal.get(), filter, &error)) {
        lblStatus->setText(SplitDetail(error).first);
        lblTotals->clear();
        // A server that went away is connected to anew next time.
        if (FJournal->IsServer()) {
            // The server connection is dropped after the model lets go of it, so the next Refresh
            // connects anew.
            FModel->SetFilter(nullptr, {}, nullptr);
            FJournal.reset();
        }
    } else {
        const TJournalTotals &totals = FModel->Totals();
        // Usable sheets are all sheets minus the spoiled and the unsettled ones: 100 sheets with 5
        // spoiled and 2 unsettled show 93.
        QString text = QStringLiteral("Аркушів: %1, зіпсовано: %2, придатних: %3")
                           .arg(totals.Sheets)
                           .arg(totals.Spoiled)
                           .arg(totals.Sheets - totals.Spoiled - totals.Unsettled);
        if (totals.Unsettled > 0)
            text += QStringLiteral(", невідомо, чи надруковано: %1").arg(totals.Unsettled);
        if (totals.NotPrinted > 0)
            text += QStringLiteral(", записів «не надруковано»: %1").arg(totals.NotPrinted);
        // The filter's caption in parentheses says which records the totals cover.
        lblTotals->setText(text + QStringLiteral(" (%1)").arg(JournalFilterCaption(filter)));
    }
    // This runs whether or not SetFilter succeeded, so a failed server read still hides or updates
    // the strip.
    ShowUnsettled();
    UpdateButtons();
}

// The order matters: the model lets go of the old journal before FJournal is reset, and Refresh
// then opens the journal at the new path.
void TPrintJournalWindow::SetLocation(const QString &location)
{
    FPath = location;
    FModel->SetFilter(nullptr, {}, nullptr);
    FJournal.reset();
    Refresh();
}

void TPrintJournalWindow::MoveToServer()
{
    // Moving applies only when the window shows a server and the local journal's path is known,
    // which matches when btnMove is visible.
    if (!IsServerLocation(FPath) || LocalPath.isEmpty())
        return;
    TPrintJournal local(LocalPath);
    // The local journal is only read, never written, during the move.
    if (!local.OpenReadOnly()) {
        ShowError(local.Error());
        return;
    }
    if (!local.Exists()) {
        ShowInfo(QStringLiteral("Журнал цього комп’ютера ще не розпочато: переносити нічого."));
        return;
    }
    const TJournalTotals totals = local.Totals();
    // The count offered is Sheets plus NotPrinted, the records to be moved rather than only the
    // sheets.
    if (!Confirm(QStringLiteral("Перенести журнал друку цього комп’ютера (аркушів: %1) на сервер %2?\n\nЗаписи "
                                "зберігають, хто, де й коли друкував, позначав і встановлював стан. Уже перенесені "
                                "раніше записи не додаються вдруге; файл журналу на цьому комп’ютері залишається "
                                "як є.")
                     .arg(totals.Sheets + totals.NotPrinted)
                     .arg(JournalPlace(FPath))))
        return;
    // A null writer means Writer() has already shown why the server could not be opened.
    std::unique_ptr<TPrintJournal> server = Writer();
    if (!server)
        return;
    // The wait cursor covers only the move; it is restored before any message box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TJournalMoveResult moved;
    QString error;
    const bool ok = server->MoveFrom(local, &moved, &error);
    QApplication::restoreOverrideCursor();
    QString text = QStringLiteral("Перенесено на сервер завдань друку: %1 (аркушів: %2).").arg(moved.Jobs).arg(moved.Sheets);
    if (moved.Already > 0)
        text += QStringLiteral("\nУже були на сервері раніше: %1.").arg(moved.Already);
    // At most ten clashes are listed and the rest are counted: 13 clashes give ten bullets and a
    // line for the 3 more.
    if (!moved.Clashes.isEmpty())
        text += QStringLiteral("\n\nНе перенесено (їхні бланки на сервері вже записано з іншого місця; вони "
                               "залишилися в журналі цього комп’ютера):\n• %1")
                    .arg(moved.Clashes.mid(0, 10).join(QStringLiteral("\n• ")))
            + (moved.Clashes.size() > 10 ? QStringLiteral("\n… і ще %1").arg(moved.Clashes.size() - 10) : QString());
    // On failure the report is appended to the error. A complete move is shown as information; a
    // move with clashes is shown as a warning, since those records stayed local.
    if (!ok)
        ShowError(AddToMessage(error, QStringLiteral("\n\n") + text));
    else if (moved.Clashes.isEmpty())
        ShowInfo(text);
    else
        ShowError(text);
    // The reading connection is replaced so the records just moved are read from the server.
    FModel->SetFilter(nullptr, {}, nullptr);
    FJournal.reset();
    Refresh();
}

std::unique_ptr<TPrintJournal> TPrintJournalWindow::Writer()
{
    auto writer = std::make_unique<TPrintJournal>(FPath);
    // The writer is opened with Open(2000). Any notice is shown first, even when the open
    // succeeded; if the open failed, its error follows.
    const bool open = writer->Open(2000);
    if (!writer->Notice().isEmpty())
        ShowError(writer->Notice());
    if (!open) {
        ShowError(writer->Error());
        return nullptr;
    }
    return writer;
}

QList<TJournalRecord> TPrintJournalWindow::Selected(const std::function<bool(const TJournalRecord &)> &which) const
{
    QList<TJournalRecord> out;
    // Rows with no loaded record (RecordAt returns null) are skipped. The records are copied out,
    // so the list stays valid after the model reloads.
    for (const QModelIndex &row : tvRecords->selectionModel()->selectedRows())
        if (const TJournalRecord *r = FModel->RecordAt(row.row()); r && which(*r))
            out.append(*r);
    return out;
}

QList<qint64> TPrintJournalWindow::SelectedIds(const std::function<bool(const TJournalRecord &)> &which) const
{
    QList<qint64> ids;
    for (const TJournalRecord &r : Selected(which))
        ids.append(r.Id);
    return ids;
}

namespace {
// Only sheets that are confirmed printed and not yet spoiled can be marked spoiled.
bool Printable(const TJournalRecord &r)
{
    return !r.Spoiled && r.Status == TSheetStatus::Printed;
}
bool SpoiledMark(const TJournalRecord &r)
{
    return r.Spoiled;
}
// Sent means the job was handed to the print system but never confirmed; these are the sheets the
// settle action works on.
bool Unsettled(const TJournalRecord &r)
{
    return r.Status == TSheetStatus::Sent;
}
} // namespace

void TPrintJournalWindow::UpdateButtons()
{
    const bool selected = tvRecords->selectionModel()->hasSelection();
    // An action is enabled when at least one selected row fits it. In a mixed selection, the
    // action then works only on the rows that fit.
    btnSettle->setEnabled(selected && !SelectedIds(Unsettled).isEmpty());
    btnSpoil->setEnabled(selected && !SelectedIds(Printable).isEmpty());
    btnUnmark->setEnabled(selected && !SelectedIds(SpoiledMark).isEmpty());
    const bool any = FModel->rowCount() > 0;
    const bool server = IsServerLocation(FPath);
    // The store button exists only when a ChooseStore hook is set. The move button is shown only
    // for a server location with a known local journal.
    btnStore->setVisible(bool(ChooseStore));
    btnMove->setVisible(server && !LocalPath.isEmpty());
    lblWhere->setText(server ? QStringLiteral("Журнал друку на сервері %1 — спільний для всіх, хто друкує в закладі.")
                                   .arg(JournalPlace(FPath))
                             : QStringLiteral("Журнал друку на цьому комп’ютері: %1").arg(JournalPlace(FPath)));
    btnXlsx->setEnabled(any);
    btnCsv->setEnabled(any);
    // The spoiled sheets of the group in the main window still owed.
    FOwed.clear();
    // FOwed is refilled only when a reprint hook is set, the journal is open and the main window
    // names a group; otherwise it stays empty and the button is disabled.
    const QString group = WindowGroup ? WindowGroup() : QString();
    if (ReprintSpoiled && FJournal && FJournal->IsOpen() && !group.isEmpty())
        FOwed = SpoiledNotReprinted(*FJournal, group);
    btnReprintSpoiled->setVisible(bool(ReprintSpoiled));
    btnReprintSpoiled->setEnabled(!FOwed.isEmpty());
    btnReprintSpoiled->setText(FOwed.isEmpty() ? QStringLiteral("Друкувати зіпсовані знову")
                                               : QStringLiteral("Друкувати зіпсовані знову (%1)").arg(FOwed.size()));
    btnReprintSpoiled->setAccessibleName(btnReprintSpoiled->text());
}

void TPrintJournalWindow::MarkSelected()
{
    // Spoiled and unsettled rows in the selection are left out; only printable ones are marked.
    const QList<TJournalRecord> sheets = Selected(Printable);
    if (sheets.isEmpty())
        return;
    const std::optional<QString> reason = AskReason(sheets, SpoilReasons());
    // A cancelled dialog or a reason of only blanks leaves the records untouched.
    if (!reason || reason->trimmed().isEmpty())
        return;
    QList<qint64> ids;
    for (const TJournalRecord &r : sheets)
        ids.append(r.Id);
    QString error;
    // The mark records the system user and the current time. A null writer skips the error here
    // because Writer() has already reported it.
    if (const auto writer = Writer();
        writer && !writer->MarkSpoiled(ids, *reason, SystemUserName(), QDateTime::currentDateTime(), &error))
        ShowError(error);
    // Refresh runs even after a failure, so the table shows what the journal really holds.
    Refresh();
}

void TPrintJournalWindow::UnmarkSelected()
{
    // Only selected rows that carry the spoiled mark are sent to Unmark.
    const QList<qint64> ids = SelectedIds(SpoiledMark);
    if (ids.isEmpty())
        return;
    QString error;
    if (const auto writer = Writer(); writer && !writer->Unmark(ids, &error))
        ShowError(error);
    Refresh();
}

void TPrintJournalWindow::SettleSelected()
{
    // Only rows in the Sent state are offered for settling; the other selected rows are ignored.
    const QList<TJournalRecord> sheets = Selected(Unsettled);
    if (sheets.isEmpty())
        return;
    const std::optional<TSettleAnswer> answer = AskSettle(sheets, SpoilReasons());
    if (!answer)
        return;
    QList<qint64> ids;
    for (const TJournalRecord &r : sheets)
        ids.append(r.Id);
    QString error;
    // The answer's How and Reason are applied to all the chosen sheets at once, with the system
    // user and the current time.
    if (const auto writer = Writer();
        writer && !writer->Settle(ids, answer->How, answer->Reason, SystemUserName(), QDateTime::currentDateTime(), &error))
        ShowError(error);
    Refresh();
}

void TPrintJournalWindow::Export(bool xlsx)
{
    // The export uses the filter on screen, read again from the controls.
    const TJournalFilter filter = Filter();
    const QString suffix = xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
    // The proposed name carries today's date in dd.MM.yyyy form and lands in the user's Documents
    // folder.
    const QString base = QStringLiteral("Журнал друку %1").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = QDir(folder).filePath(base + u'.' + suffix);
    QString path = AskSaveFile(xlsx ? QStringLiteral("Експорт журналу у Excel") : QStringLiteral("Експорт журналу у CSV"),
                               xlsx ? QStringLiteral("Книга Excel (*.xlsx)") : QStringLiteral("CSV (*.csv)"), proposed);
    if (path.isEmpty())
        return;
    // The file is of the format chosen: its extension follows, and a name
    // that asked for the other format is corrected, and said so.
    QString corrected;
    // If ExportFormatOf gives nothing, the suffix is added: "book" becomes "book.xlsx". If it
    // names the other format, that extension is replaced: "book.csv" in an Excel export becomes
    // "book.xlsx", and the status says so.
    const QString asked = ExportFormatOf(path);
    if (asked.isEmpty()) {
        path += u'.' + suffix;
    } else if (asked != suffix) {
        path = path.left(path.size() - asked.size()) + suffix;
        corrected = QStringLiteral(" Розширення змінено на .%1: це файл %2.")
                        .arg(suffix, xlsx ? QStringLiteral("Excel") : QStringLiteral("CSV"));
    }
    QString error;
    TExportResult done;
    // A whole journal of many years takes seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The records come from RecordsOf on the open journal with the whole filter, not from the rows
    // loaded so far in the table.
    const bool ok = xlsx ? ExportJournalXlsx(RecordsOf(*FJournal, filter), JournalFilterCaption(filter), path, &error, &done)
                         : ExportJournalCsv(RecordsOf(*FJournal, filter), path, &error, &done);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(error);
        return;
    }
    // On success the status gives the path with native separators, the row count and any extension
    // note.
    lblStatus->setText(QStringLiteral("Записано «%1»: аркушів %2.%3")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(done.Rows)
                           .arg(corrected));
    // Cells cut to Excel's limit are reported after the file is written: their count, the limit in
    // Ukrainian number format and at most the first ten entries.
    if (!done.Cut.isEmpty())
        ShowError(QStringLiteral("Записано «%1», але текст %2 клітинок задовгий для Excel (найбільше %3 символів) і його "
                                 "обрізано:\n%4")
                      .arg(QDir::toNativeSeparators(path))
                      .arg(done.Cut.size())
                      .arg(QLocale(QLocale::Ukrainian).toString(kCellTextLimit))
                      .arg(done.Cut.mid(0, 10).join(u'\n')));
}

} // namespace blanker
