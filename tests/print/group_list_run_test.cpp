// The list of several groups keeps its checks fresh and prints without
// wasting a blank: a sheet or shared data changed on disk is checked again
// within seconds and every group right before a run; with both spreads the
// run pauses to turn the stack before any back is sent (per group or all
// titles first); the questions of one group come once per run; Stop ends
// after the sheet being printed; and the journal holds exactly what the CUPS
// queue received. The window is one of its own, and its list and PDF folder
// outlast a restart.

#include "app/ui/main_window.h"
#include "grouplist/ui/group_list_commands.h"
#include "grouplist/ui/group_list_window.h"
#include "journal/print_journal.h"
#include "journal/ui/print_journal_ui.h"
#include "print/ui/print_tab.h"
#include "render/pdf_export.h"
#include "settings/settings_store.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "cups_pdf_queue.h"
#include "faculty_sheets.h"
#include "printed_jobs.h"
#include "test_files.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

namespace {

// A title shows its graduate's surname and no other of the group, and its
// group's own qualification; a back shows the words of its graduate's mark
// (5, 4, 3 in turn: the first and the third are the only ones with
// "Відмінно" and "Задовільно").
bool Shows(const QString &page, const TJournalRecord &sheet)
{
    const QStringList names = GroupSheetNames().mid(0, 3);
    const int who = int(names.indexOf(sheet.Sheet.Graduate));
    if (who < 0)
        return false;
    if (sheet.Sheet.Spread != pBack) {
        for (int i = 0; i < names.size(); ++i)
            if (page.contains(names[i].section(u' ', 0, 0)) != (i == who))
                return false;
        return !page.contains(QStringLiteral("Філософія"))
            && page.contains(QStringLiteral("Бакалавр інформатики")) == (sheet.Group == QStringLiteral("КН-41"))
            && page.contains(QStringLiteral("Магістр інженерії")) == (sheet.Group == QStringLiteral("КН-42"));
    }
    return page.contains(QStringLiteral("Філософія")) && page.contains(QStringLiteral("Відмінно")) == (who == 0)
        && page.contains(QStringLiteral("Задовільно")) == (who == 2);
}

class GroupListRun : public ::testing::Test {
protected:
    GroupListRun()
    {
        window.AskHook = [this](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons buttons) {
            messages.append(text);
            if (text.contains(QStringLiteral("переверніть стос")) && OnTurn)
                return OnTurn(text);
            return buttons.testFlag(QMessageBox::Yes) ? answer : QMessageBox::Ok;
        };
        window.FileDialogHook = [this](bool, const QString &) { return chosenFile; };
    }

    void SetUp() override
    {
        // КН-41 (2, its own shared data), КН-42 (3, its own), КН-43 (2, the default).
        const QDir dir(sheets.path());
        ASSERT_TRUE(WriteGroupSheet(dir.filePath(QStringLiteral("КН-41.xlsx")), 2, false, 1, true));
        ASSERT_TRUE(WriteGroupSheet(dir.filePath(QStringLiteral("КН-42.xlsx")), 3, false, 11, true));
        ASSERT_TRUE(WriteGroupSheet(dir.filePath(QStringLiteral("КН-43.xlsx")), 2, false, 21, true));
        ASSERT_TRUE(WriteGroupShared(dir.filePath(QStringLiteral("КН-41.shd")), QStringLiteral("Бакалавр інформатики")));
        ASSERT_TRUE(WriteGroupShared(dir.filePath(QStringLiteral("КН-42.shd")), QStringLiteral("Магістр інженерії")));
        ASSERT_TRUE(ShowStarted(window));
        window.action(QStringLiteral("acGroupList"))->trigger();
        list = window.groupList()->groupListWindow();
        ASSERT_TRUE(list->isVisible());
        list->ChooseFolder = [this](const QString &caption, const QString &start) {
            folderCaptions << caption;
            folderStarts << start;
            return chosenFolder;
        };
        chosenFolder = sheets.path();
        list->btnAddFolder->click();
        ASSERT_EQ(list->groups().size(), 3) << messages.join(u'\n').toStdString();
        chosenFolder = out.path();
        folderCaptions.clear();
        folderStarts.clear();
        messages.clear();
    }

    void NameTheSchool()
    {
        window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Університет"));
        window.state().SchoolName = QStringLiteral("Університет");
    }
    QString Cell(int row, int column) const { return list->tblGroups->item(row, column)->text(); }
    QString Sheet(const char *name) const { return QDir(sheets.path()).filePath(QString::fromUtf8(name)); }
    QString Journal() const { return TPrintJournal::DefaultPath(state.Folders); }
    // Events run until the cell's text is `text` (or, with `differs`, is no
    // longer it), at most `ms`; whether it came to pass.
    bool CellBecomes(int row, int column, const QString &text, bool differs = false, int ms = 8000)
    {
        QElapsedTimer t;
        t.start();
        const auto done = [&] { return (Cell(row, column) == text) != differs; };
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }
    int TurnQuestions() const { return int(messages.filter(QStringLiteral("переверніть стос")).size()); }

    QTemporaryDir dir, sheets, out;
    TAppState state{FoldersIn(dir)};
    TMainF window{state};
    TGroupListWindow *list = nullptr;
    QStringList messages, folderCaptions, folderStarts;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    std::function<QMessageBox::StandardButton(const QString &)> OnTurn;
    QString chosenFile, chosenFolder;
};

} // namespace

TEST_F(GroupListRun, ARowFollowsItsFilesOnDiskAndEveryGroupIsCheckedBeforeARun)
{
    NameTheSchool();
    ASSERT_EQ(Cell(1, TGroupListWindow::colErrors), QStringLiteral("0"));
    // Spoiled on disk while the list is open: its row says so within seconds.
    ASSERT_TRUE(WriteGroupSheet(Sheet("КН-42.xlsx"), 3, true, 11, true));
    EXPECT_TRUE(CellBecomes(1, TGroupListWindow::colErrors, QStringLiteral("0"), true));
    // Shared data of its own put beside a sheet: the group takes it.
    ASSERT_TRUE(WriteGroupShared(Sheet("КН-43.shd"), QStringLiteral("Бакалавр права")));
    EXPECT_TRUE(CellBecomes(2, TGroupListWindow::colShared, QStringLiteral("КН-43.shd")))
        << Cell(2, TGroupListWindow::colShared).toStdString();
    // Mended: the error goes.
    ASSERT_TRUE(WriteGroupSheet(Sheet("КН-42.xlsx"), 3, false, 11, true));
    EXPECT_TRUE(CellBecomes(1, TGroupListWindow::colErrors, QStringLiteral("0")));

    // Spoiled and saved at once, no moment for the watcher: the save checks
    // every group first and asks about this one.
    ASSERT_TRUE(WriteGroupSheet(Sheet("КН-41.xlsx"), 2, true, 1, true));
    answer = QMessageBox::No;
    list->btnSaveAllPdf->click();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("КН-41: помилок"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("КН-42"))) << messages[0].toStdString();
    EXPECT_NE(Cell(0, TGroupListWindow::colErrors), QStringLiteral("0"));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
    // The folder chooser says what the folder is for.
    EXPECT_EQ(folderCaptions, QStringList{QStringLiteral("Тека для файлів PDF груп")});

    // "Перевірити знову" at once: a sheet gone is seen without waiting.
    ASSERT_TRUE(QFile::remove(Sheet("КН-43.xlsx")));
    list->btnRecheck->click();
    EXPECT_EQ(Cell(2, TGroupListWindow::colState), QStringLiteral("помилка"));
    EXPECT_TRUE(list->lblSummary->text().contains(QStringLiteral("не прочитано: 1"))) << list->lblSummary->text().toStdString();
}

TEST_F(GroupListRun, AnOrdinaryWindowWhoseListAndPdfFolderOutlastARestart)
{
    // A window of its own: neither above the main window nor minimised with it,
    // and closing the main window ends the program.
    EXPECT_EQ(list->parentWidget(), nullptr);
    EXPECT_TRUE(list->isWindow());
    EXPECT_FALSE(list->testAttribute(Qt::WA_QuitOnClose));
    list->showMinimized();
    ProcessEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    list->showNormal();

    // The list is kept without asking: a new window (a restart) shows it and checks it.
    ASSERT_TRUE(QFileInfo::exists(list->KeptListFile()));
    {
        TGroupListWindow again(window);
        ASSERT_EQ(again.groups().size(), 3);
        EXPECT_EQ(again.groups().at(1).Name, QStringLiteral("КН-42"));
        again.show();
        for (int i = 0; i < 20 && again.groups().at(2).State != TGroupState::Checked; ++i)
            ProcessEvents();
        EXPECT_EQ(again.groups().at(2).State, TGroupState::Checked);
        EXPECT_EQ(again.groups().at(0).SharedFile, Sheet("КН-41.shd"));
    }
    // A group taken out is gone after the restart too.
    list->tblGroups->selectRow(0);
    list->btnRemove->click();
    {
        TGroupListWindow again(window);
        ASSERT_EQ(again.groups().size(), 2);
        EXPECT_EQ(again.groups().at(0).Name, QStringLiteral("КН-42"));
    }

    // The folder of the last PDFs is where the chooser opens next time, also
    // after a restart (it is kept with the settings).
    NameTheSchool();
    list->btnSaveAllPdf->click();
    ASSERT_EQ(folderStarts, QStringList{QString()}) << messages.join(u'\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(QDir(out.path()).filePath(PdfNameForSheet(Sheet("КН-42.xlsx")))))
        << messages.join(u'\n').toStdString();
    EXPECT_EQ(Cell(0, TGroupListWindow::colState), QStringLiteral("перевірено, збережено у PDF"));
    list->btnSaveAllPdf->click();
    EXPECT_EQ(folderStarts.value(1), out.path());
    ASSERT_TRUE(window.settingsStore().SaveSettings().isEmpty());
    TAppState restarted(FoldersIn(dir));
    TSettingsStore(restarted).LoadSettings(false);
    EXPECT_EQ(restarted.GroupPdfFolder, out.path());
}

TEST_F(GroupListRun, AllTitlesFirstThenOneTurnBeforeAnyBackAndTheJournalAgreesWithCups)
{
    blanker::testing::TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    window.printTab()->UsePrinter(queue.Name());
    int reprintQuestions = 0;
    list->AskReprint = [&](const QString &, bool) {
        ++reprintQuestions;
        return TReprintAnswer::SkipPrinted;
    };
    list->cbPrintOrder->setCurrentIndex(1); // every group's titles, then every back
    // At the turn every title is out and no back: then go on.
    int pdfsAtTurn = -1;
    QStringList titles;
    OnTurn = [&](const QString &) {
        QString error;
        titles = queue.WaitForPdfs(3, &error);
        QThread::msleep(1000);
        pdfsAtTurn = int(QDir(queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
        return QMessageBox::Yes;
    };
    // No institution name: asked once for the whole run, as for one group.
    list->btnPrintAll->click();
    EXPECT_EQ(messages.filter(QStringLiteral("Немає назви закладу освіти")).size(), 1) << messages.join(u'\n').toStdString();
    ASSERT_EQ(TurnQuestions(), 1) << messages.join(u'\n').toStdString();
    const QString turn = messages.filter(QStringLiteral("переверніть стос")).first();
    EXPECT_TRUE(turn.contains(QStringLiteral("Стос: групи КН-41, КН-42, КН-43 — 7 аркушів."))) << turn.toStdString();
    EXPECT_TRUE(turn.contains(QStringLiteral("Першим у принтер має піти аркуш: Бондаренко Анна Іванівна (КН-41,")))
        << turn.toStdString();
    EXPECT_EQ(pdfsAtTurn, 3) << "no back before the answer";
    ASSERT_EQ(titles.size(), 3);
    for (const QString &pdf : std::as_const(titles))
        EXPECT_FALSE(PdfPages(pdf).join(u'\n').contains(QStringLiteral("Філософія"))) << pdf.toStdString();
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Надіслано на друк груп: 3, аркушів: 14")))
        << messages.last().toStdString();
    QString error;
    const QStringList pdfs = queue.WaitForPdfs(6, &error);
    ASSERT_EQ(pdfs.size(), 6) << error.toStdString();
    EXPECT_EQ(JournalAgreesWithCups(Journal(), pdfs, Shows), QString());
    // The backs in the order of the groups' titles: 2, 3 and 2 sheets.
    EXPECT_EQ(PdfPages(pdfs[3]).size(), 2);
    EXPECT_EQ(PdfPages(pdfs[4]).size(), 3);
    EXPECT_EQ(PdfPages(pdfs[5]).size(), 2);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Cell(row, TGroupListWindow::colState), QStringLiteral("перевірено, надруковано"));
    EXPECT_EQ(reprintQuestions, 0);

    // Again: the sheets printed before are asked about once for the whole run;
    // skipped, nothing goes out and nothing waits for a turn.
    messages.clear();
    NameTheSchool();
    list->btnPrintAll->click();
    EXPECT_EQ(reprintQuestions, 1);
    EXPECT_EQ(TurnQuestions(), 0) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Нічого не надіслано на друк.\nПропущено як надруковані "
                                                          "раніше: 7 випускників")))
        << messages.last().toStdString();
    QThread::msleep(1000);
    EXPECT_EQ(queue.WaitForPdfs(6, &error).size(), 6);
    EXPECT_EQ(JournalAgreesWithCups(Journal(), pdfs, Shows), QString());
}

TEST_F(GroupListRun, StoppedAtTheTurnOrWhilePrintingNothingMoreGoesOutAndTheJournalHoldsWhatDid)
{
    blanker::testing::TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    window.printTab()->UsePrinter(queue.Name());
    NameTheSchool();
    list->AskReprint = [](const QString &, bool) { return TReprintAnswer::PrintAll; };

    // Per group: КН-41's titles, then "Зупинити" at its turn.
    OnTurn = [](const QString &) { return QMessageBox::No; };
    list->btnPrintAll->click();
    EXPECT_EQ(TurnQuestions(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Зупинено перед зворотами: жодного звороту не надіслано")))
        << messages.last().toStdString();
    QString error;
    QStringList pdfs = queue.WaitForPdfs(1, &error);
    ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
    EXPECT_EQ(PdfPages(pdfs[0]).size(), 2);
    EXPECT_EQ(Cell(0, TGroupListWindow::colState), QStringLiteral("перевірено, надруковано титули"));
    EXPECT_EQ(Cell(1, TGroupListWindow::colState), QStringLiteral("перевірено"));

    // Titles only; Stop pressed while КН-42's second sheet is printed: that
    // sheet is finished, its third and КН-43 never go out.
    messages.clear();
    list->cbSpreads->setCurrentIndex(1);
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, list, [&] {
        if (list->lblProgress->text().startsWith(QStringLiteral("Група 2 з 3 — КН-42, титули: аркуш 2 з 3")))
            list->btnStop->click();
    });
    poll.start();
    list->btnPrintAll->click();
    poll.stop();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Зупинено. Надруковано груп: 1 з 3 (КН-41); аркушів надіслано: 4")))
        << messages.last().toStdString();
    pdfs = queue.WaitForPdfs(3, &error);
    ASSERT_EQ(pdfs.size(), 3) << error.toStdString();
    QThread::msleep(1000);
    EXPECT_EQ(QDir(queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 3);
    EXPECT_EQ(PdfPages(pdfs[2]).size(), 2);
    EXPECT_EQ(JournalAgreesWithCups(Journal(), pdfs, Shows), QString());
    EXPECT_EQ(Cell(1, TGroupListWindow::colState), QStringLiteral("перевірено, надруковано титули (2 з 3)"));
    EXPECT_EQ(Cell(2, TGroupListWindow::colState), QStringLiteral("перевірено"));
}
