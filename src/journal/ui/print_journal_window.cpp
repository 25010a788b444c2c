#include "journal/ui/print_journal_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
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

// The records as a table: the columns of the export but the grade sheet's
// hash and layout (in the sheet's tooltip), with the reason a sheet was
// spoiled early on; a spoiled row is struck out in red.
class TJournalModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRecords(QList<TJournalRecord> records)
    {
        beginResetModel();
        FRecords = std::move(records);
        FTexts.clear();
        endResetModel();
    }
    const QList<TJournalRecord> &Records() const { return FRecords; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(FRecords.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(std::size(kShown));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return {};
        return QString::fromUtf8(kHeads[section]);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= FRecords.size())
            return {};
        const TJournalRecord &r = FRecords[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            // Texts are made for the rows shown only, once each.
            auto it = FTexts.find(r.Id);
            if (it == FTexts.end())
                it = FTexts.insert(r.Id, JournalRowTexts(r));
            if (role == Qt::ToolTipRole)
                return kShown[index.column()] == kSheetColumn
                    ? QVariant(r.SheetFile + QStringLiteral("\nSHA-256: ") + r.SheetSha256 + QStringLiteral("\nМакет: ")
                               + r.Layout)
                    : QVariant();
            return it->value(kShown[index.column()]);
        }
        case Qt::ForegroundRole:
            return r.Spoiled ? QVariant(QColor(0xA0, 0, 0)) : QVariant();
        case Qt::FontRole:
            if (r.Spoiled) {
                QFont f;
                f.setStrikeOut(kShown[index.column()] < kSpoiledColumn);
                return f;
            }
            return {};
        default:
            return {};
        }
    }

private:
    // Indexes into JournalColumns().
    static constexpr int kSheetColumn = 10;
    static constexpr int kSpoiledColumn = 14;
    static constexpr int kShown[] = {0, 1, 2, 3, 4, 5, 6, 7, 15, 8, 9, 10, 13, 16, 17};

public:
    static constexpr const char *kHeads[] = {"Дата і час", "Група",     "Випускник", "Серія",      "Номер",
                                             "Реєстр. №",  "Розворот",  "З бланком", "Зіпсовано",  "Принтер",
                                             "Завдання",   "Відомість", "Надрукував", "Позначив", "Коли позначено"};
    // Texts as wide as a column's usual content.
    static constexpr const char *kWidest[] = {"00.00.0000 00:00:00", "КН-41-2026", "Вакуленко-Сіра Дарина Василівна",
                                              "ВА24", "0000000", "24/0000", "Розворот", "З бланком", "зім'ятий аркуш",
                                              "Canon_LBP6030", "Завдання", "КН-41-2026.xlsx", "Надрукував",
                                              "Позначив", "00.00.0000 00:00:00"};

private:
    QList<TJournalRecord> FRecords;
    mutable QHash<qint64, QStringList> FTexts;
};

namespace {

// The reason for a spoiled sheet: one of the usual ones or typed.
std::optional<QString> AskReasonDialog(QWidget *parent, const QStringList &offered)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Зіпсований аркуш"));
    auto *label = new QLabel(QStringLiteral("Причина (виберіть або введіть):"));
    auto *reason = new QComboBox;
    reason->setObjectName(QStringLiteral("cbReason"));
    reason->setAccessibleName(QStringLiteral("Причина"));
    reason->setEditable(true);
    reason->addItems(offered);
    label->setBuddy(reason);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Позначити"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("Позначити"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Скасувати"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(reason);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || reason->currentText().trimmed().isEmpty())
        return std::nullopt;
    return reason->currentText().trimmed();
}

} // namespace

QStringList TPrintJournalWindow::SpoilReasons()
{
    return {QStringLiteral("зім'ятий аркуш"), QStringLiteral("помилка друку"), QStringLiteral("зсув друку"),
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
    resize(1200, 600);

    cbGroup = new QComboBox;
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->setAccessibleName(QStringLiteral("Група"));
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
    deFrom = new QDateEdit(today.addMonths(-1));
    deFrom->setObjectName(QStringLiteral("deFrom"));
    deFrom->setAccessibleName(QStringLiteral("Початкова дата"));
    deTo = new QDateEdit(today);
    deTo->setObjectName(QStringLiteral("deTo"));
    deTo->setAccessibleName(QStringLiteral("Кінцева дата"));
    for (QDateEdit *d : {deFrom, deTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setEnabled(false);
    }
    auto *groupLabel = new QLabel(QStringLiteral("&Група:"));
    groupLabel->setBuddy(cbGroup);
    auto *graduateLabel = new QLabel(QStringLiteral("&Випускник:"));
    graduateLabel->setBuddy(edGraduate);
    auto *filters = new QHBoxLayout;
    filters->addWidget(groupLabel);
    filters->addWidget(cbGroup);
    filters->addSpacing(12);
    filters->addWidget(graduateLabel);
    filters->addWidget(edGraduate, 1);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("Дата друку:")));
    filters->addWidget(cbFrom);
    filters->addWidget(deFrom);
    filters->addWidget(cbTo);
    filters->addWidget(deTo);

    FModel = new TJournalModel(this);
    tvRecords = new QTableView;
    tvRecords->setObjectName(QStringLiteral("tvRecords"));
    tvRecords->setAccessibleName(QStringLiteral("Записи журналу"));
    tvRecords->setModel(FModel);
    tvRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvRecords->setAlternatingRowColors(true);
    tvRecords->setWordWrap(false);
    tvRecords->verticalHeader()->hide();
    tvRecords->verticalHeader()->setDefaultSectionSize(tvRecords->fontMetrics().height() + 6);
    tvRecords->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics(tvRecords->font());
    const QFontMetrics headMetrics(tvRecords->horizontalHeader()->font());
    for (int c = 0; c < FModel->columnCount(); ++c)
        tvRecords->setColumnWidth(c, std::max(metrics.horizontalAdvance(QString::fromUtf8(TJournalModel::kWidest[c])),
                                              headMetrics.horizontalAdvance(QString::fromUtf8(TJournalModel::kHeads[c])))
                                         + 18);

    lblTotals = new QLabel;
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    auto makeButton = [this](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        b->setAccessibleName(QString(text).remove(u'&').remove(QStringLiteral("...")));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    btnSpoil = makeButton(QStringLiteral("btnSpoil"), QStringLiteral("Позначити зіпсованим..."),
                          QStringLiteral("Позначити вибрані аркуші зіпсованими, із причиною"));
    btnUnmark = makeButton(QStringLiteral("btnUnmark"), QStringLiteral("Зняти позначку"),
                           QStringLiteral("Зняти позначку «зіпсовано» з вибраних аркушів"));
    btnXlsx = makeButton(QStringLiteral("btnXlsx"), QStringLiteral("Експорт у Excel..."),
                         QStringLiteral("Записати показані записи у книгу Excel (.xlsx) для друку й підпису"));
    btnCsv = makeButton(QStringLiteral("btnCsv"), QStringLiteral("Експорт у CSV..."),
                        QStringLiteral("Записати показані записи у файл CSV"));
    btnClose = makeButton(QStringLiteral("btnClose"), QStringLiteral("Закрити"), QString());
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSpoil);
    buttons->addWidget(btnUnmark);
    buttons->addStretch();
    buttons->addWidget(btnXlsx);
    buttons->addWidget(btnCsv);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(tvRecords, 1);
    auto *totals = new QHBoxLayout;
    totals->addWidget(lblTotals);
    totals->addSpacing(24);
    totals->addWidget(lblStatus, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);

    AskReason = [this](const QStringList &offered) { return AskReasonDialog(this, offered); };
    AskSaveFile = [this](const QString &caption, const QString &filter, const QString &proposed) {
        return QFileDialog::getSaveFileName(this, caption, proposed, filter);
    };
    ShowError = [this](const QString &text) {
        QMessageBox::warning(this, QStringLiteral("Журнал друку"), text);
    };

    connect(cbGroup, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            Refresh();
    });
    connect(edGraduate, &QLineEdit::textChanged, this, &TPrintJournalWindow::Refresh);
    connect(cbFrom, &QCheckBox::toggled, deFrom, &QWidget::setEnabled);
    connect(cbTo, &QCheckBox::toggled, deTo, &QWidget::setEnabled);
    for (QCheckBox *c : {cbFrom, cbTo})
        connect(c, &QCheckBox::toggled, this, &TPrintJournalWindow::Refresh);
    for (QDateEdit *d : {deFrom, deTo})
        connect(d, &QDateEdit::dateChanged, this, &TPrintJournalWindow::Refresh);
    connect(tvRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPrintJournalWindow::UpdateButtons);
    connect(btnSpoil, &QPushButton::clicked, this, &TPrintJournalWindow::MarkSelected);
    connect(btnUnmark, &QPushButton::clicked, this, &TPrintJournalWindow::UnmarkSelected);
    connect(btnXlsx, &QPushButton::clicked, this, [this] { Export(true); });
    connect(btnCsv, &QPushButton::clicked, this, [this] { Export(false); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    UpdateButtons();
}

TPrintJournalWindow::~TPrintJournalWindow() = default;

void TPrintJournalWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Refresh();
}

const QList<TJournalRecord> &TPrintJournalWindow::Shown() const
{
    return FModel->Records();
}

TJournalFilter TPrintJournalWindow::Filter() const
{
    TJournalFilter f;
    f.Group = cbGroup->currentIndex() > 0 ? cbGroup->currentText() : QString();
    f.Graduate = edGraduate->text();
    if (cbFrom->isChecked())
        f.From = deFrom->date();
    if (cbTo->isChecked())
        f.To = deTo->date();
    return f;
}

void TPrintJournalWindow::FillGroups()
{
    const QString current = cbGroup->currentIndex() > 0 ? cbGroup->currentText() : QString();
    FFilling = true;
    cbGroup->clear();
    cbGroup->addItem(QStringLiteral("усі групи"));
    cbGroup->addItems(FJournal->Groups());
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

void TPrintJournalWindow::Refresh()
{
    if (FFilling)
        return;
    if (!FJournal || !FJournal->IsOpen()) {
        FJournal = std::make_unique<TPrintJournal>(FPath);
        const bool open = FJournal->Open(2000);
        if (!FJournal->Notice().isEmpty())
            ShowError(FJournal->Notice());
        if (!open) {
            lblStatus->setText(FJournal->Error());
            FModel->SetRecords({});
            lblTotals->clear();
            UpdateButtons();
            return;
        }
        lblStatus->clear();
    }
    FillGroups();
    const TJournalFilter filter = Filter();
    FModel->SetRecords(FJournal->Records(filter));
    const TJournalTotals totals = FJournal->Totals(filter);
    lblTotals->setText(QStringLiteral("Аркушів: %1, зіпсовано: %2, придатних: %3 (%4)")
                           .arg(totals.Sheets)
                           .arg(totals.Spoiled)
                           .arg(totals.Sheets - totals.Spoiled)
                           .arg(JournalFilterCaption(filter)));
    UpdateButtons();
}

QList<qint64> TPrintJournalWindow::SelectedIds(bool spoiledOnly) const
{
    QList<qint64> ids;
    for (const QModelIndex &row : tvRecords->selectionModel()->selectedRows()) {
        const TJournalRecord &r = FModel->Records()[row.row()];
        if (!spoiledOnly || r.Spoiled)
            ids.append(r.Id);
    }
    return ids;
}

void TPrintJournalWindow::UpdateButtons()
{
    btnSpoil->setEnabled(!SelectedIds(false).isEmpty());
    btnUnmark->setEnabled(!SelectedIds(true).isEmpty());
    const bool any = !FModel->Records().isEmpty();
    btnXlsx->setEnabled(any);
    btnCsv->setEnabled(any);
}

void TPrintJournalWindow::MarkSelected()
{
    const QList<qint64> ids = SelectedIds(false);
    if (ids.isEmpty())
        return;
    const std::optional<QString> reason = AskReason(SpoilReasons());
    if (!reason || reason->trimmed().isEmpty())
        return;
    QString error;
    if (!FJournal->MarkSpoiled(ids, *reason, SystemUserName(), QDateTime::currentDateTime(), &error))
        ShowError(error);
    Refresh();
}

void TPrintJournalWindow::UnmarkSelected()
{
    const QList<qint64> ids = SelectedIds(true);
    if (ids.isEmpty())
        return;
    QString error;
    if (!FJournal->Unmark(ids, &error))
        ShowError(error);
    Refresh();
}

void TPrintJournalWindow::Export(bool xlsx)
{
    const TJournalFilter filter = Filter();
    const QString base = QStringLiteral("Журнал друку %1").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = QDir(folder).filePath(base + (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv")));
    QString path = AskSaveFile(xlsx ? QStringLiteral("Експорт журналу у Excel") : QStringLiteral("Експорт журналу у CSV"),
                               xlsx ? QStringLiteral("Книга Excel (*.xlsx)") : QStringLiteral("CSV (*.csv)"), proposed);
    if (path.isEmpty())
        return;
    const QString suffix = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    QString error;
    // A whole journal of many years takes seconds as an Excel book.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = xlsx ? ExportJournalXlsx(Shown(), JournalFilterCaption(filter), path, &error)
                         : ExportJournalCsv(Shown(), path, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(error);
        return;
    }
    lblStatus->setText(QStringLiteral("Записано «%1»: аркушів %2.").arg(QDir::toNativeSeparators(path)).arg(Shown().size()));
}

} // namespace blanker
