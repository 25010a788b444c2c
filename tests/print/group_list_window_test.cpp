// "Кілька груп..." in the window: a folder of three groups listed with their
// counts and shared data, all saved as PDF (each group's pages with its own
// qualification) or printed on a CUPS queue, the group with errors asked
// about once, Stop between groups, the list file, and a double click that opens a group to mend it.

#include "app/ui/main_window.h"
#include "check/ui/group_check_commands.h"
#include "check/ui/group_check_panel.h"
#include "grouplist/ui/group_list_commands.h"
#include "grouplist/ui/group_list_window.h"
#include "journal/ui/print_journal_ui.h"
#include "print/ui/print_tab.h"
#include "render/pdf_export.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "cups_pdf_queue.h"
#include "faculty_sheets.h"
#include "pdf_words.h"
#include "test_files.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

namespace {

class GroupListWindow : public ::testing::Test {
protected:
    GroupListWindow()
    {
        window.AskHook = [this](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons buttons) {
            messages.append(text);
            if (buttons.testFlag(QMessageBox::Yes))
                return answer;
            return QMessageBox::Ok;
        };
        window.FileDialogHook = [this](bool, const QString &) { return chosenFile; };
    }

    void SetUp() override
    {
        ASSERT_TRUE(WriteFaculty(QDir(sheets.path())));
        ASSERT_TRUE(ShowStarted(window));
        // The institution name is there: its question is not among the ones counted.
        window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Університет"));
        window.state().SchoolName = QStringLiteral("Університет");
        window.action(QStringLiteral("acGroupList"))->trigger();
        list = window.groupList()->groupListWindow();
        ASSERT_TRUE(list->isVisible());
        list->ChooseFolder = [this](const QString &, const QString &) { return chosenFolder; };
        chosenFolder = sheets.path();
        list->btnAddFolder->click();
        ASSERT_EQ(list->groups().size(), 3) << messages.join(u'\n').toStdString();
        chosenFolder = out.path();
        messages.clear();
    }

    QString Cell(int row, int column) const { return list->tblGroups->item(row, column)->text(); }
    QString Sheet(const char *name) const { return QDir(sheets.path()).filePath(QString::fromUtf8(name)); }
    static QString PdfText(const QString &file)
    {
        bool ok = false;
        const QString text = pdfwords::Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, "-"}, &ok);
        EXPECT_TRUE(ok) << file.toStdString();
        return text;
    }

    QTemporaryDir dir, sheets, out;
    TAppState state{FoldersIn(dir)};
    TMainF window{state};
    TGroupListWindow *list = nullptr;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QString chosenFile, chosenFolder;
};

} // namespace

TEST_F(GroupListWindow, FolderListedWithCountsAndSharedData)
{
    // On the "Друк" tab's command and in the menu's "Друк" submenu.
    QAction *command = window.action(QStringLiteral("acGroupList"));
    bool inMenu = false;
    for (QMenu *m : window.findChildren<QMenu *>())
        inMenu = inMenu || (m->title() == QStringLiteral("Друк") && m->actions().contains(command));
    EXPECT_TRUE(inMenu);

    const QList<QStringList> expected = {
        {"КН-41", "2", "КН-41.shd", "0", "перевірено"},
        {"КН-42", "3", "КН-42.shd", "", "перевірено"},
        {"КН-43", "2", "default.shd (типові)", "0", "перевірено"},
    };
    for (int row = 0; row < expected.size(); ++row) {
        const QStringList &e = expected[row];
        EXPECT_EQ(Cell(row, TGroupListWindow::colName), e[0]);
        EXPECT_EQ(Cell(row, TGroupListWindow::colGraduates), e[1]) << row;
        EXPECT_EQ(Cell(row, TGroupListWindow::colShared), e[2]) << row;
        if (!e[3].isEmpty()) {
            EXPECT_EQ(Cell(row, TGroupListWindow::colErrors), e[3]) << row;
        }
        EXPECT_EQ(Cell(row, TGroupListWindow::colState), e[4]) << row;
    }
    EXPECT_GT(Cell(1, TGroupListWindow::colErrors).toInt(), 0);
    EXPECT_EQ(list->lblSummary->text(), QStringLiteral("Груп: 3, випускників: 7; з помилками: 1"));
    // The same folder again adds nothing.
    chosenFolder = sheets.path();
    list->btnAddFolder->click();
    EXPECT_EQ(list->tblGroups->rowCount(), 3);
    EXPECT_TRUE(window.state().Pupils.isEmpty()) << "the window's own group is untouched";
}

TEST_F(GroupListWindow, AllSavedAsPdfEachWithItsOwnQualificationAskedOnce)
{
    // One file for all: asked once about КН-42, then the groups in list order.
    list->rbMerged->setChecked(true);
    chosenFile = QDir(out.path()).filePath(QStringLiteral("факультет.pdf"));
    answer = QMessageBox::No;
    list->btnSaveAllPdf->click();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("КН-42: помилок"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("КН-41")));
    EXPECT_FALSE(QFileInfo::exists(chosenFile)) << "refused: nothing written";

    messages.clear();
    answer = QMessageBox::Yes;
    list->btnSaveAllPdf->click();
    ASSERT_TRUE(QFileInfo::exists(chosenFile)) << messages.join(u'\n').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("Продовжити")).size(), 1) << messages.join(u'\n').toStdString();
    const QStringList pages = PdfText(chosenFile).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 14) << "both spreads of 2 + 3 + 2 graduates";
    const auto groupOf = [&](int from, int count) { return pages.mid(from, count).join(u'\n'); };
    EXPECT_TRUE(groupOf(0, 4).contains(QStringLiteral("Бакалавр інформатики")));
    EXPECT_FALSE(groupOf(0, 4).contains(QStringLiteral("Магістр")));
    EXPECT_TRUE(groupOf(4, 6).contains(QStringLiteral("Магістр інженерії")));
    EXPECT_FALSE(groupOf(4, 6).contains(QStringLiteral("Бакалавр")));
    EXPECT_FALSE(groupOf(10, 4).contains(QStringLiteral("Бакалавр")) || groupOf(10, 4).contains(QStringLiteral("Магістр")));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Cell(row, TGroupListWindow::colState), QStringLiteral("перевірено, збережено у PDF"));

    // A file per group, titles only, last graduate first.
    messages.clear();
    list->rbPerGroup->setChecked(true);
    list->cbSpreads->setCurrentIndex(1);
    list->cbReverse->setChecked(true);
    list->btnSaveAllPdf->click();
    const QString second = QDir(out.path()).filePath(PdfNameForSheet(Sheet("КН-42.xlsx")));
    ASSERT_TRUE(QFileInfo::exists(second)) << messages.join(u'\n').toStdString();
    const QStringList titles = PdfText(second).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(titles.size(), 3);
    EXPECT_TRUE(titles[0].contains(QStringLiteral("Мельник")) && titles[2].contains(QStringLiteral("Бондаренко")))
        << titles[0].toStdString();
    EXPECT_TRUE(titles.join(u'\n').contains(QStringLiteral("Магістр інженерії")));
    for (const char *name : {"КН-41.xlsx", "КН-43.xlsx"})
        EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath(PdfNameForSheet(Sheet(name))))) << name;

    // PDFs already in the folder: asked once; refused, nothing is written.
    const QString third = QDir(out.path()).filePath(PdfNameForSheet(Sheet("КН-43.xlsx")));
    ASSERT_TRUE(QFile::remove(third));
    messages.clear();
    answer = QMessageBox::No;
    list->btnSaveAllPdf->click();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("уже є файли PDF цих груп (2)"))) << messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(third));

    // One file over a group's own data is refused.
    messages.clear();
    list->rbMerged->setChecked(true);
    chosenFile = Sheet("КН-41.shd");
    const QByteArray shared = ReadAll(chosenFile);
    list->btnSaveAllPdf->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("це дані групи КН-41"))) << messages[0].toStdString();
    EXPECT_EQ(ReadAll(chosenFile), shared);
}

TEST_F(GroupListWindow, StopLeavesFinishedGroupsAndNoHalfFile)
{
    // Stop pressed while the second group's sheets are drawn.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, list, [&] {
        if (list->lblProgress->text().startsWith(QStringLiteral("Група 2 з 3")) && list->btnStop->isVisible())
            list->btnStop->click();
    });
    poll.start();
    list->btnSaveAllPdf->click();
    poll.stop();
    const QDir folder(out.path());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(PdfNameForSheet(Sheet("КН-41.xlsx")))));
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{PdfNameForSheet(Sheet("КН-41.xlsx"))})
        << "no half file and no temporary one";
    EXPECT_EQ(Cell(0, TGroupListWindow::colState), QStringLiteral("перевірено, збережено у PDF"));
    EXPECT_EQ(Cell(1, TGroupListWindow::colState), QStringLiteral("перевірено"));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Зупинено. Збережено груп: 1 з 3 (КН-41)")))
        << messages.join(u'\n').toStdString();

    // One merged file stopped: none at all.
    messages.clear();
    list->rbMerged->setChecked(true);
    chosenFile = folder.filePath(QStringLiteral("усі.pdf"));
    poll.start();
    list->btnSaveAllPdf->click();
    poll.stop();
    EXPECT_FALSE(QFileInfo::exists(chosenFile));
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("спільний файл не записано"))) << messages.join(u'\n').toStdString();
}

TEST_F(GroupListWindow, ListSavedAndReopenedAndGroupMendedFromTheMainWindow)
{
    chosenFile = QDir(sheets.path()).filePath(QStringLiteral("червень.txt"));
    list->btnSaveList->click();
    ASSERT_TRUE(QFileInfo::exists(chosenFile)) << messages.join(u'\n').toStdString();
    list->tblGroups->selectRow(0);
    list->btnRemove->click();
    ASSERT_EQ(list->tblGroups->rowCount(), 2);
    list->btnOpenList->click();
    ASSERT_EQ(list->tblGroups->rowCount(), 3);
    EXPECT_EQ(Cell(0, TGroupListWindow::colName), QStringLiteral("КН-41"));
    EXPECT_EQ(Cell(0, TGroupListWindow::colShared), QStringLiteral("КН-41.shd"));

    // A list file that is no list: said, and the list shown stays.
    chosenFile = Sheet("КН-41.xlsx");
    messages.clear();
    list->btnOpenList->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("не є списком груп"))) << messages[0].toStdString();
    EXPECT_EQ(list->tblGroups->rowCount(), 3);

    // A double click opens КН-42 in the main window with its check panel.
    messages.clear();
    emit list->tblGroups->cellDoubleClicked(1, 0);
    ProcessEvents();
    EXPECT_EQ(window.state().Pupils.size(), 3);
    TGroupCheckPanel *panel = window.groupCheck()->groupCheckPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(window.sharedData().MemoLines(QStringLiteral("mmQualification")).join(u' '),
              QStringLiteral("Магістр інженерії"));
    // Mended there (here: the sheet rewritten without the error); back in the list, its row is checked anew.
    ASSERT_TRUE(WriteGroupSheet(Sheet("КН-42.xlsx"), 4, false, 11));
    list->activateWindow();
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(list, &activation);
    ProcessEvents();
    EXPECT_EQ(Cell(1, TGroupListWindow::colGraduates), QStringLiteral("4"));
    EXPECT_EQ(Cell(1, TGroupListWindow::colErrors), QStringLiteral("0"));

    // A sheet that no longer reads: said, and the window's group stays, its
    // check panel not opened as if it were that group's.
    panel->hide();
    WriteAll(Sheet("КН-41.xlsx"), "not a workbook");
    messages.clear();
    emit list->tblGroups->cellDoubleClicked(0, 0);
    ProcessEvents();
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_EQ(window.state().Pupils.size(), 3) << "КН-42 as it was opened";
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(GroupListWindow, AllPrintedAGroupAndSpreadAJobEachWithItsOwnQualification)
{
    blanker::testing::TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    window.printTab()->UsePrinter(queue.Name());
    // The same sheets may have been printed by an earlier run: printed again.
    list->AskReprint = [](const QString &, bool) { return TReprintAnswer::PrintAll; };

    // Refused at the question about КН-42: nothing goes to the printer.
    answer = QMessageBox::No;
    list->btnPrintAll->click();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("КН-42: помилок")) && messages[0].contains(QStringLiteral("надруковано")))
        << messages[0].toStdString();

    messages.clear();
    answer = QMessageBox::Yes;
    list->btnPrintAll->click();
    ASSERT_EQ(messages.filter(QStringLiteral("Продовжити для всіх груп")).size(), 1) << messages.join(u'\n').toStdString();
    // Each group's titles, then the pause to turn its stack, then its backs.
    EXPECT_EQ(messages.filter(QStringLiteral("переверніть стос")).size(), 3) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Надіслано на друк груп: 3, аркушів: 14")))
        << messages.join(u'\n').toStdString();
    QString error;
    const QStringList pdfs = queue.WaitForPdfs(6, &error);
    ASSERT_EQ(pdfs.size(), 6) << error.toStdString();
    QStringList groups;
    for (int i = 0; i < 6; i += 2)
        groups << PdfText(pdfs[i]) + PdfText(pdfs[i + 1]);
    EXPECT_TRUE(groups[0].contains(QStringLiteral("Бакалавр інформатики")));
    EXPECT_TRUE(groups[1].contains(QStringLiteral("Магістр інженерії")));
    EXPECT_FALSE(groups[2].contains(QStringLiteral("Бакалавр")) || groups[2].contains(QStringLiteral("Магістр")));
    // Titles first, then backs: one sheet a graduate in each job.
    EXPECT_EQ(PdfText(pdfs[2]).count(u'\f'), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Cell(row, TGroupListWindow::colState), QStringLiteral("перевірено, надруковано"));
}

TEST_F(GroupListWindow, PrintedAgainTheRunIsAskedAboutOnceNamingEveryGroup)
{
    blanker::testing::TCupsPdfQueue queue;
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    window.printTab()->UsePrinter(queue.Name());
    QStringList asked, progress;
    list->journal()->AskReprint = [&](const QString &text, bool group) {
        EXPECT_TRUE(group);
        asked << text;
        progress << list->lblProgress->text();
        return TReprintAnswer::SkipPrinted;
    };
    list->btnPrintAll->click();
    EXPECT_TRUE(asked.isEmpty());
    QString error;
    ASSERT_EQ(queue.WaitForPdfs(6, &error).size(), 6) << error.toStdString();

    // Titles and backs of every group asked about together, once, the
    // groups named there and in the progress line; every sheet skipped, and
    // said so, group by group.
    messages.clear();
    list->btnPrintAll->click();
    ASSERT_EQ(asked.size(), 1) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Групи КН-41, КН-42, КН-43: уже друкувалися (не позначені зіпсованими) "
                                                   "аркуші 14 із 14:")))
        << asked[0].toStdString();
    for (const QString &group : {QStringLiteral("КН-41"), QStringLiteral("КН-42"), QStringLiteral("КН-43")})
        EXPECT_TRUE(progress[0].contains(group)) << progress[0].toStdString();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Нічого не надіслано на друк.\nПропущено як надруковані раніше: "
                                                          "7 випускників (КН-41 — 2, КН-42 — 3, КН-43 — 2).")))
        << messages.join(u'\n').toStdString();
    EXPECT_EQ(queue.WaitForPdfs(6, &error, 5000).size(), 6);
    EXPECT_EQ(QDir(queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 6);
}

TEST_F(GroupListWindow, ABlankOfTwoGroupsIsAnErrorOfBoth)
{
    // КН-44 carries the blanks of КН-41.
    ASSERT_TRUE(WriteGroupSheet(Sheet("КН-44.xlsx"), 2, false, 1));
    const int before = Cell(0, TGroupListWindow::colErrors).toInt();
    list->ChooseSheets = [this] { return QStringList{Sheet("КН-44.xlsx")}; };
    list->btnAddSheets->click();
    ASSERT_EQ(list->groups().size(), 4);
    EXPECT_EQ(Cell(0, TGroupListWindow::colErrors).toInt(), before + 2);
    EXPECT_EQ(Cell(3, TGroupListWindow::colErrors).toInt(), 2);
    const QString tip = list->tblGroups->item(0, TGroupListWindow::colErrors)->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("бланк В24 000001 (Бондаренко Анна Іванівна) є й у групі КН-44 (Бондаренко Анна Іванівна)")))
        << tip.toStdString();
    // Taken out of the list, the other group is no longer in error for it.
    list->tblGroups->selectRow(3);
    list->btnRemove->click();
    EXPECT_EQ(Cell(0, TGroupListWindow::colErrors).toInt(), before);
}
