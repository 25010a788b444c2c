#include "grouplist/ui/group_list_window.h"

#include "journal/ui/print_journal_ui.h"
#include "print/ui/print_job.h"
#include "render/pdf_export.h"
#include "render/spread_renderer.h"
#include "text/text_encoding.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace blanker {

namespace {
QPushButton *Button(const QString &caption, const char *name, const QString &tip)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(QString(caption).remove(QStringLiteral("...")));
    b->setToolTip(tip);
    return b;
}
} // namespace

TGroupListWindow::TGroupListWindow(TWindowServices &services, QWidget *parent)
    : QDialog(parent)
    , FWindow(services)
{
    setObjectName(QStringLiteral("GroupListWindow"));
    setWindowTitle(QStringLiteral("Кілька груп"));
    setAccessibleName(QStringLiteral("Кілька груп"));
    setModal(false);

    btnAddSheets = Button(QStringLiteral("Додати відомості..."), "btnAddSheets",
                          QStringLiteral("Оціночні відомості груп; можна вибрати кілька одразу"));
    btnAddFolder = Button(QStringLiteral("Додати теку..."), "btnAddFolder",
                          QStringLiteral("Усі оціночні відомості вибраної теки"));
    btnRemove = Button(QStringLiteral("Прибрати"), "btnRemoveGroup", QStringLiteral("Прибрати вибрані групи зі списку"));
    btnOpenList = Button(QStringLiteral("Відкрити список..."), "btnOpenGroupList",
                         QStringLiteral("Список груп, збережений раніше"));
    btnSaveList = Button(QStringLiteral("Зберегти список..."), "btnSaveGroupList",
                         QStringLiteral("Шляхи до відомостей у текстовому файлі, щоб відкрити список пізніше"));
    auto *top = new QHBoxLayout;
    for (QPushButton *b : {btnAddSheets, btnAddFolder, btnRemove})
        top->addWidget(b);
    top->addStretch();
    top->addWidget(btnOpenList);
    top->addWidget(btnSaveList);

    tblGroups = new QTableWidget(0, colCount);
    tblGroups->setObjectName(QStringLiteral("tblGroups"));
    tblGroups->setAccessibleName(QStringLiteral("Групи"));
    tblGroups->setHorizontalHeaderLabels({QStringLiteral("Група"), QStringLiteral("Випускників"),
                                          QStringLiteral("Спільні дані"), QStringLiteral("Помилок"),
                                          QStringLiteral("Попереджень"), QStringLiteral("Стан")});
    tblGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblGroups->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblGroups->verticalHeader()->hide();
    tblGroups->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblGroups->horizontalHeader()->setSectionResizeMode(colShared, QHeaderView::Stretch);
    tblGroups->setToolTip(QStringLiteral("Подвійне клацання відкриває групу в головному вікні"));
    lblSummary = new QLabel;
    lblSummary->setObjectName(QStringLiteral("lblGroupSummary"));

    // The same options as for one group.
    auto *options = new QGroupBox(QStringLiteral("Параметри"));
    options->setAccessibleName(QStringLiteral("Параметри друку й PDF"));
    cbSpreads = new QComboBox;
    cbSpreads->setObjectName(QStringLiteral("cbGroupSpreads"));
    cbSpreads->setAccessibleName(QStringLiteral("Сторінки"));
    cbSpreads->addItems({QStringLiteral("Обидві сторінки"), QStringLiteral("Лише титульна"),
                         QStringLiteral("Лише задня")});
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbGroupOrder"));
    cbOrder->setAccessibleName(QStringLiteral("Порядок сторінок у PDF"));
    cbOrder->setToolTip(QStringLiteral("Порядок сторінок у PDF; на принтер ідуть спершу титули, потім звороти"));
    cbOrder->addItems({QStringLiteral("Титул і зворот кожного поспіль"),
                       QStringLiteral("Спершу всі титули, потім усі звороти")});
    cbWithBlank = new QCheckBox(QStringLiteral("Разом із бланком"));
    cbWithBlank->setObjectName(QStringLiteral("cbGroupsWithBlank"));
    cbWithBlank->setAccessibleName(cbWithBlank->text());
    cbReverse = new QCheckBox(QStringLiteral("У зворотному порядку"));
    cbReverse->setObjectName(QStringLiteral("cbGroupsReverse"));
    cbReverse->setAccessibleName(cbReverse->text());
    rbPerGroup = new QRadioButton(QStringLiteral("Файл для кожної групи"));
    rbPerGroup->setObjectName(QStringLiteral("rbPdfPerGroup"));
    rbPerGroup->setAccessibleName(rbPerGroup->text());
    rbMerged = new QRadioButton(QStringLiteral("Усі групи в одному файлі"));
    rbMerged->setObjectName(QStringLiteral("rbPdfMerged"));
    rbMerged->setAccessibleName(rbMerged->text());
    rbPerGroup->setChecked(true);
    cbWithBlank->setChecked(FWindow.state().Print.PrintWithBlank);
    cbReverse->setChecked(FWindow.state().Print.ReverseOrder);
    auto *optionsLayout = new QGridLayout(options);
    auto *spreadsLabel = new QLabel(QStringLiteral("Сторінки:"));
    spreadsLabel->setBuddy(cbSpreads);
    auto *orderLabel = new QLabel(QStringLiteral("Порядок у PDF:"));
    orderLabel->setBuddy(cbOrder);
    optionsLayout->addWidget(spreadsLabel, 0, 0);
    optionsLayout->addWidget(cbSpreads, 0, 1);
    optionsLayout->addWidget(cbWithBlank, 0, 2);
    optionsLayout->addWidget(rbPerGroup, 0, 3);
    optionsLayout->addWidget(orderLabel, 1, 0);
    optionsLayout->addWidget(cbOrder, 1, 1);
    optionsLayout->addWidget(cbReverse, 1, 2);
    optionsLayout->addWidget(rbMerged, 1, 3);
    optionsLayout->setColumnStretch(1, 1);

    btnSaveAllPdf = Button(QStringLiteral("Зберегти всі у PDF..."), "btnSaveAllPdf",
                           QStringLiteral("Додатки всіх груп списку у PDF: файл для кожної групи або один файл"));
    btnPrintAll = Button(QStringLiteral("Друкувати всі групи"), "btnPrintAll",
                         QStringLiteral("Аркуші всіх груп на поточний принтер: завдання для кожної групи,<br>"
                                        "спершу титули, потім звороти"));
    auto *output = new QHBoxLayout;
    output->addWidget(lblSummary, 1);
    output->addWidget(btnPrintAll);
    output->addWidget(btnSaveAllPdf);

    // The wait row: groups and sheets counted, and Stop.
    lblProgress = new QLabel;
    lblProgress->setObjectName(QStringLiteral("lblGroupProgress"));
    pbProgress = new QProgressBar;
    pbProgress->setObjectName(QStringLiteral("pbGroupProgress"));
    pbProgress->setAccessibleName(QStringLiteral("Хід роботи"));
    btnStop = Button(QStringLiteral("Зупинити"), "btnStopGroups",
                     QStringLiteral("Зупинити після поточного аркуша; готові групи залишаються"));
    auto *wait = new QHBoxLayout;
    wait->addWidget(lblProgress, 1);
    wait->addWidget(pbProgress);
    wait->addWidget(btnStop);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tblGroups, 1);
    layout->addWidget(options);
    layout->addLayout(output);
    layout->addLayout(wait);
    SetBusy(false);
    ShowSummary();

    ChooseSheets = [this] {
        return QFileDialog::getOpenFileNames(this, QStringLiteral("Оціночні відомості груп"), QString(),
                                             QStringLiteral("Оціночні відомості (*.xlsx *.xlsm *.xls *.ods *.xltx)"));
    };
    ChooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Тека з оціночними відомостями"));
    };
    connect(btnAddSheets, &QPushButton::clicked, this, [this] { AddSheets(ChooseSheets()); });
    connect(btnAddFolder, &QPushButton::clicked, this, [this] {
        const QString folder = ChooseFolder();
        if (!folder.isEmpty())
            AddFolder(folder);
    });
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        for (const QModelIndex &i : tblGroups->selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.rbegin(), rows.rend());
        for (const int row : rows) {
            FList.Remove(row);
            tblGroups->removeRow(row);
        }
        FOpenedRow = -1;
        ShowSummary();
    });
    connect(btnOpenList, &QPushButton::clicked, this, &TGroupListWindow::OpenList);
    connect(btnSaveList, &QPushButton::clicked, this, &TGroupListWindow::SaveList);
    connect(btnSaveAllPdf, &QPushButton::clicked, this, &TGroupListWindow::SaveAllPdf);
    connect(btnPrintAll, &QPushButton::clicked, this, &TGroupListWindow::PrintAll);
    connect(btnStop, &QPushButton::clicked, this, [this] { FStop = true; });
    connect(tblGroups, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OpenGroup(row); });
    resize(820, 480);
}

TGroupListWindow::~TGroupListWindow() = default;

bool TGroupListWindow::EnsureSession()
{
    if (FSession && FSession->Prepared())
        return true;
    FSession = std::make_unique<TGroupSession>(FWindow.state().Folders);
    QString error;
    if (!FSession->Prepare(&error)) {
        FSession.reset();
        FWindow.Ask(QMessageBox::Critical, QStringLiteral("Групи не перевірено: %1").arg(error), QMessageBox::Ok);
        return false;
    }
    return true;
}

void TGroupListWindow::AddSheets(const QStringList &sheets)
{
    if (sheets.isEmpty() || FBusy)
        return;
    const QList<int> added = FList.Add(sheets);
    for (const int row : added) {
        tblGroups->insertRow(row);
        ShowRow(row);
    }
    CheckRows(added);
}

void TGroupListWindow::AddFolder(const QString &folder)
{
    const QStringList sheets = GradeSheetsInFolder(folder);
    if (sheets.isEmpty()) {
        FWindow.Ask(QMessageBox::Information,
                    QStringLiteral("У теці «%1» немає оціночних відомостей (.xlsx, .xls, .ods).")
                        .arg(QDir::toNativeSeparators(folder)),
                    QMessageBox::Ok);
        return;
    }
    AddSheets(sheets);
}

void TGroupListWindow::CheckRows(QList<int> rows)
{
    if (rows.isEmpty() || FBusy || !EnsureSession())
        return;
    SetBusy(true);
    FStop = false;
    // The printer's margins the window knows, as for one group.
    const QMarginsF margins = FWindow.UnprintableMargins();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int done = 0;
    for (const int row : std::as_const(rows)) {
        if (FStop)
            break;
        lblProgress->setText(QStringLiteral("Перевірка: група %1 з %2 — %3")
                                 .arg(done + 1)
                                 .arg(rows.size())
                                 .arg(FList.at(row).Name));
        pbProgress->setRange(0, int(rows.size()));
        pbProgress->setValue(done);
        QCoreApplication::processEvents();
        FSession->Check(FList[row], margins);
        ShowRow(row);
        ++done;
    }
    QApplication::restoreOverrideCursor();
    SetBusy(false);
    ShowSummary();
}

void TGroupListWindow::ShowRow(int row)
{
    const TGroupEntry &g = FList.at(row);
    const auto set = [&](int column, const QString &text, const QString &tip = {}) {
        auto *item = tblGroups->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            tblGroups->setItem(row, column, item);
        }
        item->setText(text);
        item->setToolTip(tip);
        if (column == colGraduates || column == colErrors || column == colWarnings)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    const bool known = g.State != TGroupState::Waiting && g.State != TGroupState::Failed;
    set(colName, g.Name, QDir::toNativeSeparators(g.Sheet));
    set(colGraduates, known ? QString::number(g.Graduates) : QString());
    set(colShared,
        g.SharedFile.isEmpty() ? QString()
                               : (g.OwnShared ? QFileInfo(g.SharedFile).fileName()
                                              : QStringLiteral("%1 (типові)").arg(QFileInfo(g.SharedFile).fileName())),
        QDir::toNativeSeparators(g.SharedFile));
    set(colErrors, known ? QString::number(g.Errors) : QString());
    set(colWarnings, known ? QString::number(g.Warnings) : QString());
    set(colState, GroupStateName(g.State), g.Message);
    const QColor ink = g.State == TGroupState::Failed || g.Errors > 0 ? QColor(0xb0, 0, 0) : palette().color(QPalette::Text);
    for (int c = 0; c < colCount; ++c)
        tblGroups->item(row, c)->setForeground(ink);
}

void TGroupListWindow::ShowSummary()
{
    int errors = 0, failed = 0;
    for (const TGroupEntry &g : FList.entries()) {
        errors += g.Errors > 0 ? 1 : 0;
        failed += g.State == TGroupState::Failed ? 1 : 0;
    }
    QString text = QStringLiteral("Груп: %1, випускників: %2").arg(FList.size()).arg(FList.TotalGraduates());
    if (errors > 0)
        text += QStringLiteral("; з помилками: %1").arg(errors);
    if (failed > 0)
        text += QStringLiteral("; не прочитано: %1").arg(failed);
    lblSummary->setText(text);
    btnSaveAllPdf->setEnabled(!FBusy && FList.size() > 0);
    btnPrintAll->setEnabled(!FBusy && FList.size() > 0);
    btnSaveList->setEnabled(!FBusy && FList.size() > 0);
}

void TGroupListWindow::SetBusy(bool busy, const QString &text)
{
    FBusy = busy;
    for (QWidget *w : std::initializer_list<QWidget *>{btnAddSheets, btnAddFolder, btnRemove, btnOpenList, btnSaveList,
                                                       btnSaveAllPdf, btnPrintAll, tblGroups})
        w->setEnabled(!busy);
    lblProgress->setText(text);
    pbProgress->setVisible(busy);
    btnStop->setVisible(busy);
    if (!busy)
        ShowSummary();
}

void TGroupListWindow::OpenGroup(int row)
{
    if (row < 0 || row >= FList.size() || FBusy)
        return;
    FOpenedRow = row;
    FWindow.OpenGroupSheet(FList.at(row).Sheet);
    QWidget *main = FWindow.windowWidget();
    main->raise();
    main->activateWindow();
}

void TGroupListWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Back from mending a group in the main window: its sheet and shared
    // data may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FOpenedRow >= 0 && !FBusy) {
        const int row = FOpenedRow;
        FOpenedRow = -1;
        if (row < FList.size())
            CheckRows({row});
    }
}

void TGroupListWindow::SaveList()
{
    const QString file = FWindow.ChooseFile(true, QStringLiteral("Списки груп (*.txt)"), QStringLiteral("txt"),
                                            QStringLiteral("Групи.txt"));
    if (file.isEmpty())
        return;
    QString error;
    if (!SaveGroupListFile(file, FList.Sheets(), &error))
        FWindow.Ask(QMessageBox::Critical, error, QMessageBox::Ok);
}

void TGroupListWindow::OpenList()
{
    const QString file = FWindow.ChooseFile(false, QStringLiteral("Списки груп (*.txt);;Усі файли (*)"));
    if (file.isEmpty())
        return;
    QStringList sheets;
    QString error;
    if (!LoadGroupListFile(file, &sheets, &error)) {
        FWindow.Ask(QMessageBox::Critical, error, QMessageBox::Ok);
        return;
    }
    // The list opened takes the place of the one shown.
    FList.Clear();
    tblGroups->setRowCount(0);
    FOpenedRow = -1;
    AddSheets(sheets);
    ShowSummary();
}

bool TGroupListWindow::ConfirmErrors(const QList<int> &rows, bool toPdf)
{
    QStringList bad;
    for (const int row : rows) {
        const TGroupEntry &g = FList.at(row);
        if (g.Errors > 0)
            bad << QStringLiteral("• %1: помилок %2").arg(g.Name).arg(g.Errors);
    }
    if (bad.isEmpty())
        return true;
    return FWindow.Ask(QMessageBox::Warning,
                       QStringLiteral("Перевірка знайшла помилки в групах (%1):\n%2\n\nЇхні аркуші буде %3 з "
                                      "помилками. Продовжити для всіх груп?")
                           .arg(bad.size())
                           .arg(bad.join(u'\n'), toPdf ? QStringLiteral("збережено") : QStringLiteral("надруковано")),
                       QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

QList<int> TGroupListWindow::ReadableRows(QStringList *unread, const QString &nothingTo)
{
    QList<int> rows;
    for (int i = 0; i < FList.size(); ++i) {
        if (FList.at(i).State == TGroupState::Failed)
            *unread << FList.at(i).Name;
        else
            rows << i;
    }
    if (rows.isEmpty())
        FWindow.Ask(QMessageBox::Warning, QStringLiteral("Жодної групи списку не прочитано; нічого %1.").arg(nothingTo),
                    QMessageBox::Ok);
    return rows;
}

void TGroupListWindow::SaveAllPdf()
{
    if (FBusy || FList.size() == 0 || !EnsureSession())
        return;
    // Groups that could not be read are named and left out.
    QStringList unread;
    const QList<int> rows = ReadableRows(&unread, QStringLiteral("зберігати"));
    if (rows.isEmpty())
        return;
    const bool merged = rbMerged->isChecked();
    QString target;
    if (merged) {
        target = FWindow.ChooseFile(true, QStringLiteral("Документи PDF (*.pdf)"), QStringLiteral("pdf"),
                                    QStringLiteral("Групи — додатки.pdf"));
    } else {
        target = ChooseFolder();
    }
    if (target.isEmpty())
        return;
    // A group's own files are never replaced by a PDF; PDFs already in the
    // folder are replaced only when the user says so, asked once.
    if (merged)
        for (const TGroupEntry &g : FList.entries())
            for (const QString &input : {g.Sheet, g.SharedFile})
                if (!input.isEmpty() && IsSameFile(target, input)) {
                    FWindow.Ask(QMessageBox::Critical,
                                QStringLiteral("Файл «%1» — це дані групи %2; PDF записується в інший файл.")
                                    .arg(QDir::toNativeSeparators(target), g.Name),
                                QMessageBox::Ok);
                    return;
                }
    if (!merged) {
        QStringList existing;
        for (const int row : std::as_const(rows))
            if (QFileInfo::exists(QDir(target).filePath(PdfNameForSheet(FList.at(row).Sheet))))
                existing << PdfNameForSheet(FList.at(row).Sheet);
        if (!existing.isEmpty()
            && FWindow.Ask(QMessageBox::Question,
                           QStringLiteral("У теці «%1» уже є файли PDF цих груп (%2):\n%3\n\nЗамінити їх?")
                               .arg(QDir::toNativeSeparators(target))
                               .arg(existing.size())
                               .arg(existing.mid(0, 10).join(u'\n')),
                           QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes)
            return;
    }
    if (!ConfirmErrors(rows, true))
        return;

    TPdfJob common;
    common.WithBlank = cbWithBlank->isChecked();
    common.Reverse = cbReverse->isChecked();
    common.Title = cbSpreads->currentIndex() != 2;
    common.Back = cbSpreads->currentIndex() != 1;
    common.Order = cbOrder->currentIndex() == 1 ? TPdfOrder::SpreadsFirst : TPdfOrder::Interleaved;

    SetBusy(true);
    FStop = false;
    TAppState &state = FSession->state();
    std::unique_ptr<TSupplementPdf> mergedPdf;
    QString error;
    QStringList warnings, savedFiles, doneGroups;
    bool failed = false;
    if (merged) {
        mergedPdf = std::make_unique<TSupplementPdf>(target, common.Dpi);
        failed = !mergedPdf->Open(&error);
    }
    int index = 0;
    for (const int row : std::as_const(rows)) {
        if (failed || FStop)
            break;
        ++index;
        TGroupEntry &g = FList[row];
        QString sharedUsed;
        QStringList messages;
        if (!FSession->Load(g.Sheet, &sharedUsed, &messages, &error)) {
            g.State = TGroupState::Failed;
            g.Message = error;
            ShowRow(row);
            failed = true;
            break;
        }
        TPdfJob job = common;
        job.FileName = merged ? target : QDir(target).filePath(PdfNameForSheet(g.Sheet));
        for (int i = 0; i < state.Pupils.size(); ++i)
            job.Graduates << i;
        const int groupNo = index;
        job.Progress = [&, groupNo](int done, int total) {
            lblProgress->setText(QStringLiteral("Група %1 з %2 — %3: аркуш %4 з %5")
                                     .arg(groupNo)
                                     .arg(rows.size())
                                     .arg(g.Name)
                                     .arg(done)
                                     .arg(total));
            pbProgress->setRange(0, total);
            pbProgress->setValue(done);
        };
        job.StopRequested = [this] {
            QCoreApplication::processEvents();
            return FStop;
        };
        bool ok;
        if (merged) {
            ok = mergedPdf->AddGroup(state, FSession->shared(), job, &warnings, &error);
        } else {
            ok = WriteSupplementPdf(state, FSession->shared(), job, &warnings, &error);
            if (ok)
                savedFiles << job.FileName;
        }
        if (!ok) {
            failed = !FStop;
            break;
        }
        doneGroups << g.Name;
        if (!merged) {
            g.State = TGroupState::SavedPdf;
            ShowRow(row);
        }
    }
    // One file is whole or nothing: a stop or a failure leaves none.
    if (merged && !failed && !FStop) {
        if (mergedPdf->Commit(&error)) {
            savedFiles << target;
            for (const int row : std::as_const(rows)) {
                FList[row].State = TGroupState::SavedPdf;
                ShowRow(row);
            }
        } else {
            failed = true;
        }
    }
    mergedPdf.reset();
    const bool stopped = FStop;
    FStop = false;
    SetBusy(false);

    QString report;
    if (failed)
        report = error + u'\n';
    if (stopped)
        report += merged ? QStringLiteral("Зупинено: спільний файл не записано.")
                         : QStringLiteral("Зупинено. Збережено груп: %1 з %2%3.")
                               .arg(doneGroups.size())
                               .arg(rows.size())
                               .arg(doneGroups.isEmpty() ? QString() : QStringLiteral(" (") + doneGroups.join(QStringLiteral(", ")) + u')');
    else if (!failed)
        report = merged ? QStringLiteral("Збережено в один файл груп: %1 — «%2».").arg(rows.size()).arg(QDir::toNativeSeparators(target))
                        : QStringLiteral("Збережено у PDF груп: %1 у теці «%2».").arg(rows.size()).arg(QDir::toNativeSeparators(target));
    if (!unread.isEmpty())
        report += QStringLiteral("\nНе прочитано, тому пропущено: %1.").arg(unread.join(QStringLiteral(", ")));
    if (!warnings.isEmpty())
        report += QStringLiteral("\n\nНе все вмістилося на сторінки PDF:\n") + warnings.join(u'\n');
    lblProgress->setText(report.section(u'\n', 0, 0));
    FWindow.Ask(failed ? QMessageBox::Critical : stopped || !warnings.isEmpty() ? QMessageBox::Warning
                                                                                  : QMessageBox::Information,
                report.trimmed(), QMessageBox::Ok);
}

TPrintJournalUi *TGroupListWindow::journal()
{
    if (!FJournal && EnsureSession())
        FJournal = std::make_unique<TPrintJournalUi>(
            FSession->state(), this, [this](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
                return FWindow.Ask(icon, text, buttons);
            });
    return FJournal.get();
}

void TGroupListWindow::PrintAll()
{
    if (FBusy || FList.size() == 0 || !EnsureSession() || !journal())
        return;
    QStringList unread;
    const QList<int> rows = ReadableRows(&unread, QStringLiteral("друкувати"));
    if (rows.isEmpty())
        return;
    if (!ConfirmErrors(rows, false))
        return;
    QPrinter *printer = FWindow.OutputPrinter();
    if (!printer)
        return;
    QList<TPart> spreads;
    if (cbSpreads->currentIndex() != 2)
        spreads << pTitul;
    if (cbSpreads->currentIndex() != 1)
        spreads << pBack;
    const bool withBlank = cbWithBlank->isChecked();
    const bool reverse = cbReverse->isChecked();
    // The printer correction as the window has it now.
    const TPrintOptions options = FWindow.state().Print;

    SetBusy(true);
    FStop = false;
    TAppState &state = FSession->state();
    QString error;
    QStringList doneGroups, warnings;
    int sheets = 0;
    bool failed = false;
    int index = 0;
    for (const int row : std::as_const(rows)) {
        if (failed || FStop)
            break;
        ++index;
        TGroupEntry &g = FList[row];
        QString sharedUsed;
        QStringList messages;
        if (!FSession->Load(g.Sheet, &sharedUsed, &messages, &error)) {
            g.State = TGroupState::Failed;
            g.Message = error;
            ShowRow(row);
            failed = true;
            break;
        }
        if (!SetupPrinterPage(*printer, true, &error, state.PageHeightMm, state.PageWidthMm)) {
            failed = true;
            break;
        }
        bool groupDone = true;
        for (const TPart spread : std::as_const(spreads)) {
            QList<int> pupils;
            for (int i = 0; i < state.Pupils.size(); ++i)
                pupils << i;
            if (reverse)
                std::reverse(pupils.begin(), pupils.end());
            if (!FJournal->BeforeJob(pupils, spread, printer->outputFileName().isEmpty())) {
                FStop = true; // cancelled at the reprint question: nothing more
                groupDone = false;
                break;
            }
            if (pupils.isEmpty())
                continue;
            const int groupNo = index;
            const TPrintResult result = RunPrintJob(
                *printer, state.Draw, options, withBlank, int(pupils.size()),
                [&](TPagePainter &painter, int page) {
                    const int shownPupil = state.PupilIndex;
                    const TPart shownPage = state.CurrentPage;
                    state.PupilIndex = pupils[page];
                    state.CurrentPage = spread;
                    TSpreadRenderer renderer(state, FSession->shared());
                    for (const QString &w : renderer.DrawData(painter.Canvas()))
                        warnings << QStringLiteral("%1, %2: %3").arg(g.Name, state.Pupils[pupils[page]].FIO, w);
                    if (withBlank)
                        renderer.DrawBlank(painter.Canvas());
                    state.PupilIndex = shownPupil;
                    state.CurrentPage = shownPage;
                },
                [this] {
                    QCoreApplication::processEvents();
                    return FStop;
                },
                [&](int page) {
                    lblProgress->setText(QStringLiteral("Група %1 з %2 — %3: аркуш %4 з %5")
                                             .arg(groupNo)
                                             .arg(rows.size())
                                             .arg(g.Name)
                                             .arg(page + 1)
                                             .arg(pupils.size()));
                    pbProgress->setRange(0, int(pupils.size()));
                    pbProgress->setValue(page);
                });
            FJournal->AfterJob(result, g.Sheet, withBlank, printer->printerName());
            sheets += result.PagesPrinted;
            if (!result.Ok) {
                groupDone = false;
                if (!result.Stopped) {
                    error = result.Error;
                    failed = true;
                }
                break;
            }
        }
        if (!groupDone)
            break;
        doneGroups << g.Name;
        g.State = TGroupState::Printed;
        ShowRow(row);
    }
    const bool stopped = FStop;
    FStop = false;
    SetBusy(false);

    QString report;
    if (failed)
        report = error + u'\n';
    if (stopped || failed)
        report += QStringLiteral("%1 Надруковано груп: %2 з %3%4; аркушів надіслано: %5.")
                      .arg(stopped ? QStringLiteral("Зупинено.") : QString())
                      .arg(doneGroups.size())
                      .arg(rows.size())
                      .arg(doneGroups.isEmpty() ? QString() : QStringLiteral(" (") + doneGroups.join(QStringLiteral(", ")) + u')')
                      .arg(sheets);
    else
        report = QStringLiteral("Надіслано на друк груп: %1, аркушів: %2 — принтер «%3».")
                     .arg(rows.size())
                     .arg(sheets)
                     .arg(printer->printerName());
    if (!unread.isEmpty())
        report += QStringLiteral("\nНе прочитано, тому пропущено: %1.").arg(unread.join(QStringLiteral(", ")));
    if (!warnings.isEmpty())
        report += QStringLiteral("\n\nНе все вмістилося на надруковані аркуші:\n") + warnings.join(u'\n');
    lblProgress->setText(report.trimmed().section(u'\n', 0, 0));
    FWindow.Ask(failed ? QMessageBox::Critical : stopped || !warnings.isEmpty() ? QMessageBox::Warning
                                                                                  : QMessageBox::Information,
                report.trimmed(), QMessageBox::Ok);
}

} // namespace blanker
