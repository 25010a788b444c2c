/*
 * Shows the groups of a TGroupList in a table and checks each one in a TGroupSession of its own.
 * From that same session it prints or saves them as PDF, loading one group after another. Every
 * change to the list is written to a file in the user data folder, and that file is read back at
 * construction; rows still waiting are checked once the window is shown. A file watcher, a
 * half-second settle timer and a two-second look all lead to CheckStale, which rechecks only
 * groups whose files changed, or every group when the settings or layout changed. FBusy, FAsking
 * and FPreparing keep a check from starting while a run, its questions or the session's
 * preparation hold the rows; FStop is polled between groups and sheets after events are processed.
 */
#include "grouplist/ui/group_list_window.h"

#include "help/ui/help_window.h"
#include "journal/ui/print_journal_ui.h"
#include "print/ui/print_job.h"
#include "print/ui/print_runner.h"
#include "render/pdf_export.h"
#include "render/spread_renderer.h"
#include "text/text_encoding.h"
#include "text/text_utils.h"
#include "window/screen_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace blanker {

namespace {
// The accessible name is the caption without its dialog dots: "Додати теку..." is named "Додати
// теку".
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
    : QWidget(parent, Qt::Window)
    , FWindow(services)
{
    setObjectName(QStringLiteral("GroupListWindow"));
    setWindowTitle(QStringLiteral("Кілька груп"));
    setAccessibleName(QStringLiteral("Кілька груп"));
    // Closing the main window ends the program, this window open or not.
    setAttribute(Qt::WA_QuitOnClose, false);

    btnAddSheets = Button(QStringLiteral("Додати відомості..."), "btnAddSheets",
                          QStringLiteral("Оціночні відомості груп; можна вибрати кілька одразу"));
    btnAddFolder = Button(QStringLiteral("Додати теку..."), "btnAddFolder",
                          QStringLiteral("Усі оціночні відомості вибраної теки"));
    btnRemove = Button(QStringLiteral("Прибрати"), "btnRemoveGroup", QStringLiteral("Прибрати вибрані групи зі списку"));
    btnRecheck = Button(QStringLiteral("Перевірити знову"), "btnRecheckGroups",
                        QStringLiteral("Прочитати налаштування й макет заново та перевірити всі групи"));
    btnOpenList = Button(QStringLiteral("Відкрити список..."), "btnOpenGroupList",
                         QStringLiteral("Список груп, збережений раніше"));
    btnSaveList = Button(QStringLiteral("Зберегти список..."), "btnSaveGroupList",
                         QStringLiteral("Шляхи до відомостей у текстовому файлі, щоб відкрити список пізніше"));
    auto *top = new QHBoxLayout;
    for (QPushButton *b : {btnAddSheets, btnAddFolder, btnRemove, btnRecheck})
        top->addWidget(b);
    top->addStretch();
    top->addWidget(btnOpenList);
    top->addWidget(btnSaveList);
    top->addWidget(NewHelpButton(this));

    // Each column fits its content except colShared, which takes whatever width is left.
    tblGroups = new QTableWidget(0, colCount);
    tblGroups->setObjectName(QStringLiteral("tblGroups"));
    tblGroups->setAccessibleName(QStringLiteral("Групи"));
    tblGroups->setHorizontalHeaderLabels({QStringLiteral("Група"), QStringLiteral("Випускників"),
                                          QStringLiteral("Спільні дані"), QStringLiteral("Помилок"),
                                          QStringLiteral("Попереджень"), QStringLiteral("Стан")});
    // Cells are never edited; selection takes whole rows, which the remove button reads through
    // selectedRows.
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
    cbSpreads->setAccessibleName(QStringLiteral("Розвороти"));
    cbSpreads->addItems({QStringLiteral("Обидва розвороти"), QStringLiteral("Лише титул"),
                         QStringLiteral("Лише зворот")});
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbGroupOrder"));
    cbOrder->setAccessibleName(QStringLiteral("Порядок сторінок у PDF"));
    cbOrder->setToolTip(QStringLiteral("Порядок сторінок у PDF"));
    cbOrder->addItems({QStringLiteral("Титул і зворот кожного поспіль"),
                       QStringLiteral("Спершу всі титули, потім усі звороти")});
    cbPrintOrder = new QComboBox;
    cbPrintOrder->setObjectName(QStringLiteral("cbGroupPrintOrder"));
    cbPrintOrder->setAccessibleName(QStringLiteral("Друк обох боків"));
    cbPrintOrder->setToolTip(QStringLiteral("Коли друкуються обидві сторінки: після титулів друк зупиняється,<br>"
                                            "щоб перевернути стос, і лише тоді надсилає звороти"));
    cbPrintOrder->addItems({QStringLiteral("Кожна група окремо"), QStringLiteral("Спершу титули всіх груп")});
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
    // A file per group is the PDF mode a new window starts with.
    rbPerGroup->setChecked(true);
    // Both checkboxes start from the main window's print options as they stand when this window is
    // made; the runs below read the checkboxes, not those options.
    cbWithBlank->setChecked(FWindow.state().Print.PrintWithBlank);
    cbReverse->setChecked(FWindow.state().Print.ReverseOrder);
    auto *optionsLayout = new QGridLayout(options);
    auto *spreadsLabel = new QLabel(QStringLiteral("Розвороти:"));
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
    auto *printOrderLabel = new QLabel(QStringLiteral("Друк обох боків:"));
    printOrderLabel->setBuddy(cbPrintOrder);
    optionsLayout->addWidget(printOrderLabel, 2, 0);
    optionsLayout->addWidget(cbPrintOrder, 2, 1);
    optionsLayout->setColumnStretch(1, 1);
    // The order of both sides matters only when both spreads go out, so it is enabled only for
    // index 0, "Обидва розвороти".
    connect(cbSpreads, &QComboBox::currentIndexChanged, this, [this](int index) { cbPrintOrder->setEnabled(index == 0); });

    btnSaveAllPdf = Button(QStringLiteral("Зберегти всі у PDF..."), "btnSaveAllPdf",
                           QStringLiteral("Додатки всіх груп списку у PDF: файл для кожної групи або один файл"));
    btnPrintAll = Button(QStringLiteral("Друкувати всі групи"), "btnPrintAll",
                         QStringLiteral("Аркуші всіх груп на поточний принтер: завдання для кожної групи;<br>"
                                        "після титулів — пауза, щоб перевернути стос, тоді звороти"));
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
    // With nothing running, the progress bar and Stop are hidden, and ShowSummary disables the
    // output buttons for the still empty list.
    SetBusy(false);
    ShowSummary();

    // The file and folder dialogs are held in members and every add and PDF folder choice goes
    // through them, so whatever is assigned to them later answers instead of the dialog.
    ChooseSheets = [this] {
        return QFileDialog::getOpenFileNames(this, QStringLiteral("Оціночні відомості груп"), QString(),
                                             QStringLiteral("Оціночні відомості (*.xlsx *.xlsm *.xls *.ods *.xltx)"));
    };
    ChooseFolder = [this](const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(this, caption, start);
    };
    // A cancelled dialog yields an empty list, which AddSheets ignores.
    connect(btnAddSheets, &QPushButton::clicked, this, [this] { AddSheets(ChooseSheets()); });
    connect(btnAddFolder, &QPushButton::clicked, this, [this] {
        const QString folder = ChooseFolder(QStringLiteral("Тека з оціночними відомостями"), QString());
        if (!folder.isEmpty())
            AddFolder(folder);
    });
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        // Rows are removed from the highest down, so each removal leaves the indices still to be
        // removed unchanged: with 1 and 3 selected, 3 goes first, then 1.
        QList<int> rows;
        for (const QModelIndex &i : tblGroups->selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.rbegin(), rows.rend());
        for (const int row : rows) {
            FList.Remove(row);
            tblGroups->removeRow(row);
        }
        // Indices have shifted, so the row sent to the main window could now name another group;
        // it is forgotten.
        FOpenedRow = -1;
        // A blank shared with a group taken out is no longer an error.
        FList.FindSharedBlanks();
        for (int row = 0; row < FList.size(); ++row)
            ShowRow(row);
        ShowSummary();
        // The kept file gets the shorter list, and the removed sheets' paths stop being watched.
        KeepList();
        WatchFiles();
    });
    connect(btnRecheck, &QPushButton::clicked, this, &TGroupListWindow::CheckAll);
    connect(btnOpenList, &QPushButton::clicked, this, &TGroupListWindow::OpenList);
    connect(btnSaveList, &QPushButton::clicked, this, &TGroupListWindow::SaveList);
    connect(btnSaveAllPdf, &QPushButton::clicked, this, &TGroupListWindow::SaveAllPdf);
    connect(btnPrintAll, &QPushButton::clicked, this, &TGroupListWindow::PrintAll);
    // Stop only sets the flag; the loops read it between groups and sheets, after processing
    // events.
    connect(btnStop, &QPushButton::clicked, this, [this] { FStop = true; });
    connect(tblGroups, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OpenGroup(row); });

    // A change on disk is looked at a moment later (an office program writes
    // a file in several steps); the look every two seconds catches what a
    // watcher misses (a network folder, a file replaced under it).
    FWatcher = new QFileSystemWatcher(this);
    FChangeTimer = new QTimer(this);
    FChangeTimer->setSingleShot(true);
    FChangeTimer->setInterval(500);
    FLookTimer = new QTimer(this);
    FLookTimer->setInterval(2000);
    // Each watcher signal restarts the single-shot timer, so a burst of writes yields one
    // CheckStale half a second after the last one.
    connect(FWatcher, &QFileSystemWatcher::fileChanged, FChangeTimer, qOverload<>(&QTimer::start));
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, FChangeTimer, qOverload<>(&QTimer::start));
    connect(FChangeTimer, &QTimer::timeout, this, &TGroupListWindow::CheckStale);
    connect(FLookTimer, &QTimer::timeout, this, &TGroupListWindow::CheckStale);
    FLookTimer->start();
    resize(FittedToScreen(QSize(820, 520), parent));
    // The kept list is read last, once the table and the progress label exist, because it fills
    // rows and may write to that label.
    LoadKeptList();
}

TGroupListWindow::~TGroupListWindow() = default;

// Returns true with a prepared session, building a new one from the main window's folders when
// none is prepared. On failure the session is dropped, so the next call tries again, and the
// reason is shown to the user.
bool TGroupListWindow::EnsureSession()
{
    if (FSession && FSession->Prepared())
        return true;
    // Reading the settings lets events run: a check they start meanwhile waits.
    if (FPreparing)
        return false;
    // FPreparing is true only while this call runs, since the rollback restores it on either
    // return; CheckStale and changeEvent read it and stay out.
    const QScopedValueRollback<bool> preparing(FPreparing, true);
    // Any half-made session is dropped together with the print journal that works on its state.
    ResetSession();
    FSession = std::make_unique<TGroupSession>(FWindow.state().Folders);
    QString error;
    if (!FSession->Prepare(&error)) {
        FSession.reset();
        FWindow.Ask(QMessageBox::Critical, QStringLiteral("Групи не перевірено: %1").arg(error), QMessageBox::Ok);
        return false;
    }
    return true;
}

QString TGroupListWindow::KeptListFile() const
{
    // The kept list is group-list.txt, with UserDataDir taken as the path prefix it is joined to.
    return FWindow.state().Folders.UserDataDir + QStringLiteral("group-list.txt");
}

void TGroupListWindow::KeepList()
{
    QString error;
    // With an empty list and no kept file there is nothing to write. Once a file exists, an empty
    // list is written too, so a restart does not bring back groups that were removed.
    if (FList.size() == 0 && !QFileInfo::exists(KeptListFile()))
        return;
    // A failure is told only once: the flag is never cleared here, so later failures of this
    // window pass silently.
    if (SaveGroupListFile(KeptListFile(), FList.Sheets(), &error) || FKeepFailureTold)
        return;
    FKeepFailureTold = true;
    FWindow.Ask(QMessageBox::Warning,
                error + QStringLiteral("\n\nСписок груп не збережеться до наступного запуску програми; щоб не втратити "
                                       "його, збережіть список у файл («Зберегти список...»)."),
                QMessageBox::Ok);
}

void TGroupListWindow::LoadKeptList()
{
    // The first run has no kept file, and the list simply starts empty.
    if (!QFileInfo::exists(KeptListFile()))
        return;
    QStringList sheets;
    QString error;
    if (!LoadGroupListFile(KeptListFile(), &sheets, &error)) {
        // A kept list that cannot be read is reported in the progress line, with the reason as its
        // tooltip, rather than in a dialog while the window is being made.
        lblProgress->setText(QStringLiteral("Список груп попереднього запуску не прочитано."));
        lblProgress->setToolTip(error);
        return;
    }
    // Shown at once, checked once the window is on screen.
    for (const int row : FList.Add(sheets)) {
        tblGroups->insertRow(row);
        ShowRow(row);
    }
    ShowSummary();
}

void TGroupListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The zero-delay timer runs once showing has finished, so the check's progress appears in a
    // visible window; CheckStale also needs isVisible. With nothing waiting, only groups whose
    // files changed are checked.
    QTimer::singleShot(0, this, [this] {
        QList<int> waiting;
        for (int i = 0; i < FList.size(); ++i)
            if (FList.at(i).State == TGroupState::Waiting)
                waiting << i;
        if (waiting.isEmpty())
            CheckStale();
        else
            CheckRows(waiting);
    });
}

// Nothing is added while a run holds the rows. Add skips sheets already listed, so only the new
// rows are inserted, at the indices Add returns, which keeps the table and the list in step.
void TGroupListWindow::AddSheets(const QStringList &sheets)
{
    if (sheets.isEmpty() || FBusy)
        return;
    const QList<int> added = FList.Add(sheets);
    for (const int row : added) {
        tblGroups->insertRow(row);
        ShowRow(row);
    }
    // The list is kept before the check, so the added sheets are on file even when the check is
    // stopped.
    KeepList();
    CheckRows(added);
}

void TGroupListWindow::AddFolder(const QString &folder)
{
    // Only the folder's own sheets are added, not those in its subfolders.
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

// Nothing runs while busy, and the session is prepared here on first need. Events are processed
// before each group, so the label repaints and Stop can be pressed; a stop leaves the remaining
// rows in the state they had.
void TGroupListWindow::CheckRows(QList<int> rows)
{
    if (rows.isEmpty() || FBusy || !EnsureSession())
        return;
    SetBusy(true);
    FStop = false;
    // The printer's margins the window knows, as for one group; the
    // institution name as the window prints it.
    const QMarginsF margins = FWindow.UnprintableMargins();
    // The institution name is copied on every run, so the check sees the name the window has now.
    FSession->state().SchoolName = FWindow.state().SchoolName;
    // Paired with the restore after the loop; the loop has no early return between them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int done = 0;
    for (const int row : std::as_const(rows)) {
        if (FStop)
            break;
        lblProgress->setText(QStringLiteral("Перевірка: група %1 з %2 — %3")
                                 .arg(done + 1)
                                 .arg(rows.size())
                                 .arg(FList.at(row).Name));
        // Value and range show the groups finished: checking the second of 3 shows 1 of 3.
        pbProgress->setRange(0, int(rows.size()));
        pbProgress->setValue(done);
        QCoreApplication::processEvents();
        FSession->Check(FList[row], margins);
        ShowRow(row);
        ++done;
    }
    // A blank of two groups is an error of both, the rows not checked now included.
    FList.FindSharedBlanks();
    for (int row = 0; row < FList.size(); ++row)
        ShowRow(row);
    QApplication::restoreOverrideCursor();
    SetBusy(false);
    ShowSummary();
    // The watch list is refreshed after the check because the default shared data file is known
    // only once a session exists.
    WatchFiles();
}

void TGroupListWindow::CheckStale()
{
    // Nothing checked yet (or the settings could not be read): nothing to
    // refresh; nor while a run or its questions hold the rows.
    if (FBusy || FAsking || FPreparing || !FSession || !isVisible() || FList.size() == 0)
        return;
    QList<int> rows;
    // A changed settings or layout file makes every group's check out of date: all rows are taken,
    // and CheckRows builds a new session through EnsureSession.
    if (FSession->SessionFilesStamp() != FSession->PreparedStamp()) {
        ResetSession(); // the saved settings or layout changed: read anew
        for (int i = 0; i < FList.size(); ++i)
            rows << i;
    } else {
        // Otherwise only the rows are taken whose files' stamp differs from the one their last
        // check stored.
        for (int i = 0; i < FList.size(); ++i)
            if (FSession->Stale(FList.at(i)))
                rows << i;
    }
    CheckRows(rows);
}

void TGroupListWindow::CheckAll()
{
    // The session is dropped even when it is prepared, so the recheck rereads the settings and the
    // layout, as its tooltip says.
    if (FBusy || FList.size() == 0)
        return;
    ResetSession();
    QList<int> rows;
    for (int i = 0; i < FList.size(); ++i)
        rows << i;
    CheckRows(rows);
}

// Rechecks every row before a print or a save, rereading the session only when its files changed.
// Returns false when no session could be prepared or Stop was pressed during the check; CheckRows
// clears FStop before it starts.
bool TGroupListWindow::CheckBeforeRun()
{
    if (FSession && FSession->SessionFilesStamp() != FSession->PreparedStamp())
        ResetSession();
    QList<int> rows;
    for (int i = 0; i < FList.size(); ++i)
        rows << i;
    CheckRows(rows);
    // A null session here means EnsureSession failed inside CheckRows.
    return FSession && !FStop;
}

void TGroupListWindow::WatchFiles()
{
    // Watched are each sheet, a ".shd" beside it named after the sheet's complete base name, the
    // sheet's folder and the default shared data. Only existing paths are taken, so a missing .shd
    // is noticed through its folder. Duplicates are dropped, so a folder holding several sheets is
    // watched once.
    QStringList wanted;
    const auto want = [&](const QString &path) {
        if (!path.isEmpty() && QFileInfo::exists(path) && !wanted.contains(path))
            wanted << path;
    };
    for (const TGroupEntry &g : FList.entries()) {
        const QFileInfo sheet(g.Sheet);
        want(g.Sheet);
        want(sheet.dir().filePath(sheet.completeBaseName() + QStringLiteral(".shd")));
        want(sheet.absolutePath()); // a shared-data file that appears, a sheet saved by replacing it
    }
    if (FSession)
        want(FSession->shared().DefaultFileName());
    // Only the difference is applied: paths already watched keep their watch, and paths no longer
    // wanted are released.
    const QStringList watched = FWatcher->files() + FWatcher->directories();
    QStringList gone, added;
    for (const QString &path : watched)
        if (!wanted.contains(path))
            gone << path;
    for (const QString &path : std::as_const(wanted))
        if (!watched.contains(path))
            added << path;
    if (!gone.isEmpty())
        FWatcher->removePaths(gone);
    if (!added.isEmpty())
        FWatcher->addPaths(added);
}

void TGroupListWindow::ShowRow(int row)
{
    const TGroupEntry &g = FList.at(row);
    // Items are made on first use, so a newly inserted row gets all its columns from its first
    // ShowRow.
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
    // Counts are shown only after a finished check; Waiting and Failed rows leave them blank
    // rather than showing zeros that were never counted.
    const bool known = g.State != TGroupState::Waiting && g.State != TGroupState::Failed;
    set(colName, g.Name, QDir::toNativeSeparators(g.Sheet));
    set(colGraduates, known ? QString::number(g.Graduates) : QString());
    set(colShared,
        g.SharedFile.isEmpty() ? QString()
                               : (g.OwnShared ? QFileInfo(g.SharedFile).fileName()
                                              : QStringLiteral("%1 (типові)").arg(QFileInfo(g.SharedFile).fileName())),
        QDir::toNativeSeparators(g.SharedFile));
    set(colErrors, known ? QString::number(g.Errors) : QString(),
        g.SharedBlanks.isEmpty() ? QString() : g.SharedBlanks.mid(0, 10).join(u'\n'));
    set(colWarnings, known ? QString::number(g.Warnings) : QString());
    set(colState, GroupStateText(g), g.Message);
    // Red for a failed group or one with errors, otherwise the palette's text colour, so a group
    // that has been mended goes back to normal ink.
    const QColor ink = g.State == TGroupState::Failed || g.Errors > 0 ? QColor(0xb0, 0, 0) : palette().color(QPalette::Text);
    // Every column's item exists here, because set made each of them above.
    for (int c = 0; c < colCount; ++c)
        tblGroups->item(row, c)->setForeground(ink);
}

void TGroupListWindow::ShowSummary()
{
    // Groups are counted, not errors: a group with 3 errors adds 1.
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
    // The output buttons are enabled only when idle and the list has rows; SetBusy(false) calls
    // this again to narrow what it enabled wholesale.
    btnSaveAllPdf->setEnabled(!FBusy && FList.size() > 0);
    btnPrintAll->setEnabled(!FBusy && FList.size() > 0);
    btnSaveList->setEnabled(!FBusy && FList.size() > 0);
    btnRecheck->setEnabled(!FBusy && FList.size() > 0);
}

// Disables every command, and the table too, so a double-click cannot send a group to the main
// window in the middle of a run. The text replaces the progress line, and the bar and Stop show
// only while busy.
void TGroupListWindow::SetBusy(bool busy, const QString &text)
{
    FBusy = busy;
    for (QWidget *w : std::initializer_list<QWidget *>{btnAddSheets, btnAddFolder, btnRemove, btnRecheck, btnOpenList,
                                                       btnSaveList, btnSaveAllPdf, btnPrintAll, tblGroups})
        w->setEnabled(!busy);
    lblProgress->setText(text);
    pbProgress->setVisible(busy);
    btnStop->setVisible(busy);
    // Leaving busy enables everything, then ShowSummary turns off again what an empty list cannot
    // do, such as saving the list.
    if (!busy)
        ShowSummary();
}

// The row is remembered so that changeEvent checks it again when the user comes back to this
// window.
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
    QWidget::changeEvent(event);
    // Back from the main window, where a group may have been mended: the
    // group sent there is checked again, and every group whose files changed.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || FBusy || FAsking || FPreparing)
        return;
    // exchange reads the row and clears it in one step, so the group sent to the main window is
    // rechecked once, not on every activation.
    const int row = std::exchange(FOpenedRow, -1);
    if (row >= 0 && row < FList.size())
        CheckRows({row});
    // CheckRows has finished and the window is no longer busy; the row just checked has a fresh
    // stamp, so only other changed groups are taken here.
    CheckStale();
}

void TGroupListWindow::SaveList()
{
    // Only the sheet paths are written; the file is chosen through the main window's dialog, with
    // "Групи.txt" offered as the name.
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
    KeepList();
    WatchFiles();
}

bool TGroupListWindow::ConfirmErrors(const QList<int> &rows, bool toPdf)
{
    // Each group with errors is named with its count and, when it shares blanks, the first of them
    // in brackets, followed by "…" when there are more.
    QStringList bad;
    for (const int row : rows) {
        const TGroupEntry &g = FList.at(row);
        if (g.Errors > 0)
            bad << QStringLiteral("• %1: помилок %2%3")
                       .arg(g.Name)
                       .arg(g.Errors)
                       .arg(g.SharedBlanks.isEmpty() ? QString() : QStringLiteral(" (") + g.SharedBlanks.first()
                                                                           + (g.SharedBlanks.size() > 1 ? QStringLiteral(", …)") : QStringLiteral(")")));
    }
    if (bad.isEmpty())
        return true;
    // Any answer but Yes counts as no.
    return FWindow.Ask(QMessageBox::Warning,
                       QStringLiteral("Перевірка знайшла помилки в групах (%1):\n%2\n\nЇхні аркуші буде %3 з "
                                      "помилками. Продовжити для всіх груп?")
                           .arg(bad.size())
                           .arg(bad.join(u'\n'), toPdf ? QStringLiteral("збережено") : QStringLiteral("надруковано")),
                       QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// Failed rows are named in `unread` and left out. When none remain the user is told, with
// `nothingTo` filling in the verb of the message.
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
    if (FBusy || FList.size() == 0)
        return;
    // FAsking stays true for the whole save, so file changes do not reload groups into the session
    // while its dialogs and writes use it.
    const QScopedValueRollback<bool> asking(FAsking, true);
    // Every group as it is now, whatever an earlier check said.
    if (!CheckBeforeRun())
        return;
    // Groups that could not be read are named and left out.
    QStringList unread;
    const QList<int> rows = ReadableRows(&unread, QStringLiteral("зберігати"));
    // Nothing is saved unless the user confirms the institution name the window prints.
    if (rows.isEmpty() || !FWindow.ConfirmSchoolName(true))
        return;
    const bool merged = rbMerged->isChecked();
    // The folder of the last save, kept in the settings.
    QString &lastFolder = FWindow.state().GroupPdfFolder;
    QString target;
    if (merged) {
        const QString name = QStringLiteral("Групи — додатки.pdf");
        target = FWindow.ChooseFile(true, QStringLiteral("Документи PDF (*.pdf)"), QStringLiteral("pdf"),
                                    lastFolder.isEmpty() ? name : QDir(lastFolder).filePath(name));
    } else {
        target = ChooseFolder(QStringLiteral("Тека для файлів PDF груп"), lastFolder);
    }
    if (target.isEmpty())
        return;
    // For one file the kept folder is that file's folder, for a file per group it is the chosen
    // folder itself. It is kept as soon as a target is chosen, even if the save is then given up.
    lastFolder = merged ? QFileInfo(target).absolutePath() : QFileInfo(target).absoluteFilePath();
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
        // Every existing PDF is counted, but only the first 10 names go into the question.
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

    // Options for every group. Title is set unless "Лише зворот" (index 2) is chosen, and Back
    // unless "Лише титул" (index 1) is chosen.
    TPdfJob common;
    common.WithBlank = cbWithBlank->isChecked();
    common.Reverse = cbReverse->isChecked();
    common.Title = cbSpreads->currentIndex() != 2;
    common.Back = cbSpreads->currentIndex() != 1;
    common.Order = cbOrder->currentIndex() == 1 ? TPdfOrder::SpreadsFirst : TPdfOrder::Interleaved;

    SetBusy(true);
    FStop = false;
    // Each Load below puts the next group into this state, so the job's graduate indices refer to
    // the group just loaded.
    TAppState &state = FSession->state();
    std::unique_ptr<TSupplementPdf> mergedPdf;
    QString error;
    QStringList warnings, savedFiles, doneGroups;
    bool failed = false;
    if (merged) {
        // The merged file is opened before the loop; if it cannot be opened, failed is set, the
        // loop does nothing and the error is reported.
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
        // A group that cannot be loaded now stops the whole run; its row is marked failed with the
        // reason.
        if (!FSession->Load(g.Sheet, &sharedUsed, &messages, &error)) {
            g.State = TGroupState::Failed;
            g.Message = error;
            ShowRow(row);
            failed = true;
            break;
        }
        TPdfJob job = common;
        job.FileName = merged ? target : QDir(target).filePath(PdfNameForSheet(g.Sheet));
        // Every graduate of the loaded group, as indices 0 to n−1.
        for (int i = 0; i < state.Pupils.size(); ++i)
            job.Graduates << i;
        const int groupNo = index;
        // The callback holds g and rows by reference and is used only during this group's write;
        // the group's number is copied.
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
        // Events are processed on every poll, so a Stop click gets through during a write.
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
            // A write that returned false after Stop was pressed counts as a stop, not a failure.
            failed = !FStop;
            break;
        }
        doneGroups << g.Name;
        // A file per group is marked saved at once; the merged file marks its groups only after
        // the commit.
        if (!merged) {
            g.SavedPdf = true;
            ShowRow(row);
        }
    }
    // One file is whole or nothing: a stop or a failure leaves none.
    if (merged && !failed && !FStop) {
        // On commit every row written into the file is marked saved.
        if (mergedPdf->Commit(&error)) {
            savedFiles << target;
            for (const int row : std::as_const(rows)) {
                FList[row].SavedPdf = true;
                ShowRow(row);
            }
        } else {
            failed = true;
        }
    }
    mergedPdf.reset();
    // The stop is read before the flag is cleared, so the report still knows the run was stopped.
    const bool stopped = FStop;
    FStop = false;
    SetBusy(false);

    QString report;
    // On failure the error is put first; the first line of the report goes into the progress line
    // and the whole report into the dialog.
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
    // A failure is shown as critical, a stop or unfitted text as a warning, and everything else as
    // information.
    FWindow.Ask(failed ? QMessageBox::Critical : stopped || !warnings.isEmpty() ? QMessageBox::Warning
                                                                                  : QMessageBox::Information,
                report.trimmed(), QMessageBox::Ok);
}

// Returns null when no session can be prepared. The journal is made once per session, on that
// session's state, and asks its questions through the main window.
TPrintJournalUi *TGroupListWindow::journal()
{
    if (!FJournal && EnsureSession()) {
        FJournal = std::make_unique<TPrintJournalUi>(
            FSession->state(), this, [this](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
                return FWindow.Ask(icon, text, buttons);
            });
    }
    if (FJournal) {
        // A reprint question handler is passed on only when one is set.
        if (AskReprint)
            FJournal->AskReprint = AskReprint;
        // A journal held by another copy: waited for in the progress line, with Stop.
        FJournal->Waiting = [this](const QString &text) {
            // The first line and the rest are joined with a space, so "a\nb\nc" becomes "a b\nc"
            // in the progress label.
            lblProgress->setText(text.section(u'\n', 0, 0) + u' ' + text.section(u'\n', 1));
            QCoreApplication::processEvents();
            // Returning false ends the wait once Stop has been pressed.
            return !FStop;
        };
    }
    return FJournal.get();
}

void TGroupListWindow::ResetSession()
{
    // The journal goes first: it refers to the state of the session dropped next.
    FJournal.reset(); // it works on the session's state
    FSession.reset();
}

void TGroupListWindow::PrintAll()
{
    if (FBusy || FList.size() == 0)
        return;
    const QScopedValueRollback<bool> asking(FAsking, true);
    // Every group as it is now; then the questions of one group, once for all.
    if (!CheckBeforeRun() || !journal())
        return;
    QStringList unread;
    const QList<int> rows = ReadableRows(&unread, QStringLiteral("друкувати"));
    if (rows.isEmpty() || !FWindow.ConfirmSchoolName(false) || !ConfirmErrors(rows, false))
        return;
    // No printer chosen ends the print quietly.
    QPrinter *printer = FWindow.OutputPrinter();
    if (!printer)
        return;
    const bool titles = cbSpreads->currentIndex() != 2;
    const bool backs = cbSpreads->currentIndex() != 1;
    const bool withBlank = cbWithBlank->isChecked();
    const bool reverse = cbReverse->isChecked();
    const TPrintRunOrder order = cbPrintOrder->currentIndex() == 1 ? TPrintRunOrder::TitlesFirst : TPrintRunOrder::PerGroup;
    // The printer correction as the window has it now.
    const TPrintOptions options = FWindow.state().Print;
    QList<TPrintRunGroup> groups;
    for (const int row : rows) {
        const TGroupEntry &g = FList.at(row);
        // The graduates are counted by the last check; LoadGroup compares that count with the
        // sheet as it is loaded for printing.
        TPrintRunGroup group{g.Name, g.Sheet, {}};
        for (int i = 0; i < g.Graduates; ++i)
            group.Pupils << i;
        // Last graduate first for a printer that stacks face up.
        if (reverse)
            std::reverse(group.Pupils.begin(), group.Pupils.end());
        groups << group;
    }

    SetBusy(true);
    FStop = false;
    TAppState &state = FSession->state();
    TPrintRunner runner(state, *FJournal, *printer);
    // The runner passes an index into groups; rows[index] is the row in the list.
    runner.LoadGroup = [&](int index, QString *error) {
        TGroupEntry &g = FList[rows[index]];
        QString sharedUsed;
        QStringList messages;
        if (!FSession->Load(g.Sheet, &sharedUsed, &messages, error)) {
            g.State = TGroupState::Failed;
            g.Message = *error;
            ShowRow(rows[index]);
            return false;
        }
        // Changed on disk since the check a moment ago: its sheets are not
        // the ones counted and asked about.
        if (state.Pupils.size() != g.Graduates) {
            *error = QStringLiteral("відомість змінилася після перевірки (випускників було %1, тепер %2); перевірте "
                                    "групу знову.")
                         .arg(g.Graduates)
                         .arg(state.Pupils.size());
            // A changed count fails this group only through the runner's error; the row keeps its
            // state.
            return false;
        }
        // Set again after each load, so every group prints under the name the window has now.
        state.SchoolName = FWindow.state().SchoolName;
        return true;
    };
    // The state is pointed at the graduate and spread, drawn, then set back to the graduate and
    // page it showed before, so printing leaves the session's selection as it was.
    runner.DrawSheet = [&](TPagePainter &painter, int pupil, TPart spread) {
        const int shownPupil = state.PupilIndex;
        const TPart shownPage = state.CurrentPage;
        state.PupilIndex = pupil;
        state.CurrentPage = spread;
        TSpreadRenderer renderer(state, FSession->shared());
        // The data's warnings go back to the runner; the blank is drawn over the data only when it
        // was asked for.
        const QStringList warnings = renderer.DrawData(painter.Canvas());
        if (withBlank)
            renderer.DrawBlank(painter.Canvas());
        state.PupilIndex = shownPupil;
        state.CurrentPage = shownPage;
        return warnings;
    };
    runner.StopRequested = [this] {
        QCoreApplication::processEvents();
        return FStop;
    };
    // Group and sheet are shown counted from 1; the fifth argument is not used.
    runner.Progress = [&](int index, TPart spread, int sheet, int sheets, int) {
        lblProgress->setText(QStringLiteral("Група %1 з %2 — %3, %4: аркуш %5 з %6")
                                 .arg(index + 1)
                                 .arg(groups.size())
                                 .arg(groups[index].Name,
                                      spread == pBack ? QStringLiteral("звороти") : QStringLiteral("титули"))
                                 .arg(sheet + 1)
                                 .arg(sheets));
        pbProgress->setRange(0, sheets);
        pbProgress->setValue(sheet);
    };
    // No is the default button, so a hasty Enter stops the run instead of sending the backs before
    // the stack is turned.
    runner.AskTurn = [&](const QString &question) {
        lblProgress->setText(QStringLiteral("Титули надруковано; друк чекає, поки стос перевернуть."));
        return FWindow.AskWithCaptions(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                                       {{QMessageBox::Yes, QStringLiteral("Продовжити")},
                                        {QMessageBox::No, QStringLiteral("Зупинити")}},
                                       QMessageBox::No)
            == QMessageBox::Yes;
    };
    // The journal is asked about every group at once, before any sheet goes.
    QStringList names;
    for (const TPrintRunGroup &g : std::as_const(groups))
        names << g.Name;
    lblProgress->setText(QStringLiteral("Перевірка журналу друку: %1").arg(names.join(QStringLiteral(", "))));
    // The journal is consulted for all groups before any sheet is sent.
    const TPrintRunReport report = runner.Run(groups, titles, backs, order, withBlank, options, reverse);
    FStop = false;
    SetBusy(false);

    QStringList done, sent, skippedGroups;
    int skipped = 0;
    // A count is overwritten only when this run sent something, so a run that sent no titles keeps
    // the titles count of an earlier run.
    for (int i = 0; i < groups.size(); ++i) {
        TGroupEntry &g = FList[rows[i]];
        if (report.TitlesSent[i] > 0)
            g.TitlesPrinted = report.TitlesSent[i];
        if (report.BacksSent[i] > 0)
            g.BacksPrinted = report.BacksSent[i];
        ShowRow(rows[i]);
        skipped += report.Skipped[i];
        if (report.Skipped[i] > 0)
            skippedGroups << QStringLiteral("%1 — %2").arg(g.Name).arg(report.Skipped[i]);
        // Those asked for are the graduates not skipped as printed before. A group is done when
        // every requested spread went out for all of them: 25 graduates with 5 skipped and titles
        // only are done at 20 titles sent.
        const int asked = int(groups[i].Pupils.size()) - report.Skipped[i];
        if (report.TitlesSent[i] + report.BacksSent[i] > 0)
            sent << g.Name;
        if (asked > 0 && (!titles || report.TitlesSent[i] == asked) && (!backs || report.BacksSent[i] == asked))
            done << g.Name;
    }
    // A cancel comes after the rows have been updated and is reported only in the progress line.
    if (report.Cancelled) {
        lblProgress->setText(QStringLiteral("Друк скасовано: нічого не надіслано."));
        return;
    }
    QString text;
    if (report.Failed)
        text = report.Error + u'\n';
    if (report.TurnDeclined)
        text += QStringLiteral("Зупинено перед зворотами: жодного звороту не надіслано. Надіслано аркушів: %1 (титули "
                               "груп %2).")
                    .arg(report.Sheets)
                    .arg(sent.join(QStringLiteral(", ")));
    else if (report.Stopped || report.Failed)
        text += QStringLiteral("%1 Надруковано груп: %2 з %3%4; аркушів надіслано: %5.")
                    .arg(report.Stopped ? QStringLiteral("Зупинено.") : QString())
                    .arg(done.size())
                    .arg(groups.size())
                    .arg(done.isEmpty() ? QString() : QStringLiteral(" (") + done.join(QStringLiteral(", ")) + u')')
                    .arg(report.Sheets);
    else if (report.Sheets == 0)
        text = QStringLiteral("Нічого не надіслано на друк.");
    else
        text = QStringLiteral("Надіслано на друк груп: %1, аркушів: %2 — принтер «%3».")
                   .arg(sent.size())
                   .arg(report.Sheets)
                   .arg(printer->printerName());
    // Graduates skipped because the journal shows them already printed are added up over all
    // groups, with a count for each group.
    if (skipped > 0)
        text += QStringLiteral("\nПропущено як надруковані раніше: %1 (%2).")
                    .arg(Plural(skipped, "випускник", "випускники", "випускників"),
                         skippedGroups.join(QStringLiteral(", ")));
    if (!unread.isEmpty())
        text += QStringLiteral("\nНе прочитано, тому пропущено: %1.").arg(unread.join(QStringLiteral(", ")));
    if (!report.Warnings.isEmpty())
        text += QStringLiteral("\n\nНе все вмістилося на надруковані аркуші:\n") + report.Warnings.join(u'\n');
    // The first line of the text goes into the progress line, the whole text into the dialog.
    lblProgress->setText(text.trimmed().section(u'\n', 0, 0));
    FWindow.Ask(report.Failed                                         ? QMessageBox::Critical
                    : report.Stopped || !report.Warnings.isEmpty() ? QMessageBox::Warning
                                                                    : QMessageBox::Information,
                text.trimmed(), QMessageBox::Ok);
}

} // namespace blanker
