// Graduates picked in the list: several selected with Ctrl and Shift (mouse
// and keys) or all at once, printed with "Друкувати вибраних" through a real
// CUPS queue (a page and a journal record each) and saved with "Зберегти
// вибраних у PDF"; one selected graduate behaves as before. Spoiled sheets
// of the group sent to print again from "Журнал друку" in one step.

#include "app/ui/main_window.h"
#include "cups_pdf_queue.h"
#include "journal/print_journal.h"
#include "journal/spoiled_sheets.h"
#include "journal/ui/print_journal_window.h"
#include "layout/layout_files.h"
#include "journal/ui/print_journal_ui.h"
#include "print/ui/pdf_commands.h"
#include "print/ui/pdf_export_panel.h"
#include "print/ui/print_tab.h"
#include "printed_pdf.h"
#include "render/page_painter.h"
#include "test_files.h"

#include <QAction>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace blanker;
using blanker::test::FoldersIn;
using blanker::testing::TCupsPdfQueue;
using blanker::testing::TPrintedPdf;

namespace {

// The fixture appends these in this order, so index i is both the row clicked and the kSurnames[i]
// searched for in the printed PDF.
const QStringList kSurnames = {QStringLiteral("Антоненко"), QStringLiteral("Бойко"), QStringLiteral("Василенко"),
                               QStringLiteral("Гнатенко"), QStringLiteral("Данилюк")};

// Each test gets a fresh state and a window on group КН-41 with five graduates, printing to the
// test queue. Hooks record what the window asks and draws instead of waiting for a user.
class SelectedGraduates : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Queue.Ok()) << Queue.Error().toStdString();
        State = std::make_unique<TAppState>(FoldersIn(Dir));
        QString layoutError;
        ASSERT_TRUE(State->Layout->InitLayout(&layoutError)) << layoutError.toStdString();
        for (const QString &s : kSurnames) {
            TPupil p;
            p.FIO = s;
            // n counts from 1, so the five get numbers 000001 to 000005 and register numbers 1/01
            // to 1/05.
            const QString n = QString::number(State->Pupils.size() + 1);
            p.Seria = QStringLiteral("В24");
            p.Number = QStringLiteral("00000") + n;
            p.RegNum = QStringLiteral("1/0") + n;
            p.Birthday = 37381;
            State->Pupils.append(p);
        }
        Window = std::make_unique<TMainF>(*State);
        // The group is later looked up as КН-41, matching this file name.
        Window->ShowImportedGroup(Dir.filePath(QStringLiteral("КН-41.xlsx")));
        List = Window->findChild<QListWidget *>(QStringLiteral("lbPupils"));
        State->Print.AutoNext = false;
        Window->findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Університет"));
        Window->printTab()->UsePrinter(Queue.Name());
        // Records every message and answers Yes where Yes is offered, Ok otherwise, so no box
        // waits for the user.
        Window->AskHook = [this](QMessageBox::Icon, const QString &m, QMessageBox::StandardButtons buttons) {
            Messages.append(m);
            return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        };
        Ui = Window->findChild<TPrintJournalUi *>(QStringLiteral("PrintJournalUi"));
        ASSERT_NE(Ui, nullptr);
        // Records the reprint question and always answers print all; the tests check that it is
        // not asked where it should not be.
        Ui->AskReprint = [this](const QString &text, bool) {
            Reprints.append(text);
            return TReprintAnswer::PrintAll;
        };
        // Replaces the real drawing. Each spread drawn is recorded as (pupil, part), and only the
        // pupil's surname is written, so the printed PDF can be searched page by page for who was
        // printed.
        Window->printTab()->DrawSpread = [this](TPagePainter &p, int pupil, TPart part, bool) {
            Drawn.append({pupil, part});
            p.SetCanvasFont(TFontFIO());
            p.TextOutMm(153, State->Pupils[pupil].FIO, 27.5);
            return QStringList();
        };
    }

    QList<TJournalRecord> Records()
    {
        TPrintJournal journal(TPrintJournal::DefaultPath(State->Folders));
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(journal.Open()) << journal.Error().toStdString();
        return journal.Records();
    }

    // A click on row `row` with `modifiers`, as the user makes it.
    void Click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        // Clicks the row's centre on the viewport, so the selection goes through Qt's own mouse
        // handling with the modifiers included.
        const QRect r = List->visualItemRect(List->item(row));
        QTest::mouseClick(List->viewport(), Qt::LeftButton, modifiers, r.center());
    }

    QList<int> Selected() const { return Window->SelectedPupils(); }

    TCupsPdfQueue Queue;
    QTemporaryDir Dir;
    std::unique_ptr<TAppState> State;
    // Fields are destroyed in reverse order, so Window goes before the State it was built on, and
    // Dir after both.
    std::unique_ptr<TMainF> Window;
    TPrintJournalUi *Ui = nullptr;
    QListWidget *List = nullptr;
    QStringList Messages, Reprints;
    QList<std::pair<int, TPart>> Drawn;
};

} // namespace

TEST_F(SelectedGraduates, CtrlShiftAndSelectAllPickSeveralAndOneBehavesAsBefore)
{
    Window->show();
    // Right after set-up the first graduate is the only one selected.
    ASSERT_EQ(Selected(), QList<int>{0});
    Click(1);
    EXPECT_EQ(Selected(), QList<int>{1});
    EXPECT_EQ(State->PupilIndex, 1); // the one clicked is shown
    // Shift extends from the last clicked row 1 to row 3. Ctrl on 2 then takes 2 out, Ctrl on 4
    // adds it, and the last one clicked becomes the shown pupil.
    Click(3, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (QList<int>{1, 2, 3}));
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (QList<int>{1, 3}));
    Click(4, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(State->PupilIndex, 4);
    // Keys: Shift with the arrows extends from the current one.
    List->setFocus();
    // A plain click resets to row 0, then each Shift+Down adds the next row.
    Click(0);
    QTest::keyClick(List, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(List, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (QList<int>{0, 1, 2}));
    QAction *all = Window->action(QStringLiteral("acSelectAllPupils"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->text(), QStringLiteral("Вибрати всіх"));
    EXPECT_TRUE(List->actions().contains(all)); // in the list's context menu
    all->trigger();
    EXPECT_EQ(Selected(), (QList<int>{0, 1, 2, 3, 4}));
    // The whole group is every graduate whatever is selected; a click brings
    // back one selected graduate, shown and printed by Ctrl+P.
    EXPECT_EQ(Window->GroupPupils(), (QList<int>{0, 1, 2, 3, 4}));
    // After select all, a plain click on row 2 leaves it alone selected, and the print action
    // draws exactly one spread for it.
    Click(2);
    EXPECT_EQ(Selected(), QList<int>{2});
    Window->action(QStringLiteral("acPrint"))->trigger();
    ASSERT_EQ(Drawn.size(), 1);
    EXPECT_EQ(Drawn[0].first, 2);
}

TEST_F(SelectedGraduates, ThreePickedPrintThreePagesAndThreeJournalRecords)
{
    Window->show();
    // Picks 0, 2 and 4; the job must come out as one PDF with a page each, in list order.
    Click(0);
    Click(2, Qt::ControlModifier);
    Click(4, Qt::ControlModifier);
    Window->action(QStringLiteral("acPrintSelected"))->trigger();
    QString error;
    const QString file = Queue.WaitForPdf(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const TPrintedPdf pdf(file);
    ASSERT_EQ(pdf.PageCount(), 3);
    const int expected[] = {0, 2, 4};
    for (int page = 0; page < 3; ++page)
        EXPECT_NE(pdf.Find(kSurnames[expected[page]], page), nullptr) << page;
    const QList<TJournalRecord> records = Records();
    ASSERT_EQ(records.size(), 3);
    QStringList recorded;
    for (const TJournalRecord &r : records)
        recorded << r.Sheet.Graduate;
    // Sorted because the journal's record order is not part of what is tested.
    recorded.sort();
    EXPECT_EQ(recorded, (QStringList{kSurnames[0], kSurnames[2], kSurnames[4]}));
    EXPECT_EQ(State->PupilIndex, 4); // no one else is selected after a job
    // None of the three was printed before, so no reprint question was asked.
    EXPECT_TRUE(Reprints.isEmpty());

    // Nothing selected: said, nothing printed.
    List->clearSelection();
    // Drawn and Messages are cleared so only what this call does is checked.
    Drawn.clear();
    Messages.clear();
    Window->printTab()->acPrintSelectedExecute();
    EXPECT_TRUE(Drawn.isEmpty());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("не вибрано жодного"))) << Messages[0].toStdString();
}

TEST_F(SelectedGraduates, SavingTheSelectedToPdfTakesThemOnly)
{
    Window->show();
    Click(1);
    Click(3, Qt::ShiftModifier);
    const QString output = Dir.filePath(QStringLiteral("вибрані.pdf"));
    Window->FileDialogHook = [&](bool, const QString &) { return output; };
    TPdfExportPanel *panel = Window->pdf()->pdfExportPanel();
    bool shown = false;
    // The timer fires from the event loop running while the action is handled, so it answers the
    // export panel from inside trigger(), and shown proves the panel was reached. The count in the
    // label is the three selected, not the group's five.
    QTimer::singleShot(0, panel, [&] {
        shown = true;
        EXPECT_EQ(panel->rbBothOfGroup->text(), QStringLiteral("Обидва розвороти вибраних випускників (3)"));
        // The shown spread of the selected graduates only, so three pages with surnames 1 to 3.
        panel->rbShownOfGroup->setChecked(true);
        panel->btnOK->click();
    });
    Window->action(QStringLiteral("acSavePdfSelected"))->trigger();
    ASSERT_TRUE(shown);
    const TPrintedPdf pdf(output);
    ASSERT_EQ(pdf.PageCount(), 3);
    for (int page = 0; page < 3; ++page)
        EXPECT_NE(pdf.Find(kSurnames[1 + page], page), nullptr) << page;
    EXPECT_TRUE(Window->action(QStringLiteral("acSavePdfSelected"))->isEnabled());
    EXPECT_TRUE(List->actions().contains(Window->action(QStringLiteral("acSavePdfSelected"))));
}

TEST_F(SelectedGraduates, SpoiledSheetsOfTheGroupPrintAgainInOneStepWithoutTheReprintQuestion)
{
    // Titles of all five, then the backs of two.
    Window->printTab()->acPrintGroupExecute();
    // With titles of all five printed, rows 1 and 3 are picked and printed on the back spread,
    // then the title spread is shown again; two PDFs in all.
    List->clearSelection();
    List->item(1)->setSelected(true);
    List->item(3)->setSelected(true);
    Window->ShowPage(pBack);
    Window->printTab()->acPrintSelectedExecute();
    Window->ShowPage(pTitul);
    QString error;
    ASSERT_EQ(Queue.WaitForPdfs(2, &error).size(), 2) << error.toStdString();

    // Graduate 2's title and graduate 4's back jammed; graduate 5's title was
    // spoiled, then printed again already.
    TPrintJournal journal(TPrintJournal::DefaultPath(State->Folders));
    ASSERT_TRUE(journal.Open());
    // Three records are spoiled: index 1's title, index 3's back and index 4's title.
    QList<qint64> spoil;
    for (const TJournalRecord &r : journal.Records())
        if ((r.Sheet.Graduate == kSurnames[1] && r.Sheet.Spread == pTitul)
            || (r.Sheet.Graduate == kSurnames[3] && r.Sheet.Spread == pBack)
            || (r.Sheet.Graduate == kSurnames[4] && r.Sheet.Spread == pTitul))
            spoil << r.Id;
    ASSERT_EQ(spoil.size(), 3);
    ASSERT_TRUE(journal.MarkSpoiled(spoil, QStringLiteral("застряг у принтері"), QStringLiteral("registrar"),
                                    QDateTime::currentDateTime(), &error))
        << error.toStdString();
    // Index 4's title is printed again at once, so of the three spoiled only two stay owed by
    // group КН-41, and another group owes none.
    List->setCurrentRow(4);
    Window->printTab()->acPrintExecute();
    ASSERT_EQ(Queue.WaitForPdfs(3, &error).size(), 3) << error.toStdString();
    EXPECT_EQ(SpoiledNotReprinted(journal, QStringLiteral("КН-41")).size(), 2);
    EXPECT_TRUE(SpoiledNotReprinted(journal, QStringLiteral("КН-42")).isEmpty());

    TPrintJournalWindow *w = Ui->JournalWindow();
    w->Refresh();
    ASSERT_TRUE(w->btnReprintSpoiled->isEnabled());
    // The button's text carries the count owed, 2.
    EXPECT_TRUE(w->btnReprintSpoiled->text().contains(QStringLiteral("2"))) << w->btnReprintSpoiled->text().toStdString();
    Drawn.clear();
    Messages.clear();
    w->btnReprintSpoiled->click();
    // One question lists them; the sheets go out each on its own spread,
    // titles first, and nobody asks whether they were printed before.
    EXPECT_TRUE(Reprints.isEmpty()) << Reprints.join(u'\n').toStdString();
    // The reprint question stays unasked although these sheets were printed before; instead one
    // message names both graduates.
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages[0].contains(kSurnames[1]) && Messages[0].contains(kSurnames[3])) << Messages[0].toStdString();
    // Title before back, each drawn once for its own graduate, and the spread shown before the
    // click is back afterwards; two more jobs bring the queue to five.
    EXPECT_EQ(Drawn, (QList<std::pair<int, TPart>>{{1, pTitul}, {3, pBack}}));
    EXPECT_EQ(State->CurrentPage, pTitul); // the spread shown before
    ASSERT_EQ(Queue.WaitForPdfs(5, &error).size(), 5) << error.toStdString();
    // Owed no longer.
    w->Refresh();
    // After a refresh nothing is owed, so the button is disabled.
    EXPECT_FALSE(w->btnReprintSpoiled->isEnabled());
    EXPECT_TRUE(SpoiledNotReprinted(journal, QStringLiteral("КН-41")).isEmpty());
}
