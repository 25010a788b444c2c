// The print commands of the main window through a real CUPS queue: one sheet
// of the selected graduate, the institution-name question, auto-advance, and
// a whole group as one job. The spread drawing is a small stand-in that puts
// the graduate's surname where the title spread has it, so the sheets can be
// told apart and measured.

#include "app/ui/main_window.h"
#include "cups_pdf_queue.h"
#include "journal/print_journal.h"
#include "journal/ui/print_journal_ui.h"
#include "layout/layout_files.h"
#include "print/printer_adaptation.h"
#include "print/ui/print_tab.h"
#include "printed_pdf.h"
#include "render/page_painter.h"
#include "window/wait_panel.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include "printed_jobs.h"
#include "test_files.h"

using namespace blanker;
using blanker::test::FoldersIn;
using blanker::testing::TCupsPdfQueue;
using blanker::testing::BaselineMm;
using blanker::testing::TPrintedPdf;

namespace {

// Surnames without letters reaching below the baseline.
const QStringList kSurnames = {QStringLiteral("Антоненко"), QStringLiteral("Бойко"), QStringLiteral("Василенко")};


// Records one call of the spread drawing. OnPrinter is true only when, at that moment, the
// painter's state targeted the printer and its PrintingWithBlank matched the blank flag; so it
// shows whether the job had set up the state before drawing.
struct TDrawn {
    int Pupil;
    TPart Part;
    bool WithBlank;
    bool OnPrinter;
};

// A window with three graduates, printing to a fresh CUPS queue.
class PrintCommands : public ::testing::Test {
protected:
    // The layout is set up before the window is built. The graduates are put into State before the
    // list rows are added. The hooks are assigned once the window exists, because they are members
    // of the window and its print tab.
    void SetUp() override
    {
        ASSERT_TRUE(Queue.Ok()) << Queue.Error().toStdString();
        State = std::make_unique<TAppState>(FoldersIn(Dir));
        // The window prints nothing without a layout: the default one.
        QString layoutError;
        ASSERT_TRUE(State->Layout->InitLayout(&layoutError)) << layoutError.toStdString();
        for (const QString &s : kSurnames) {
            // Whole records: the check before printing finds nothing to ask.
            TPupil p;
            p.FIO = s;
            // n counts from 1 as graduates are appended, so the three records get blanks 000001 to
            // 000003 and register numbers 1/01 to 1/03. The both-sides test looks for the second
            // and third blank numbers in its turn message.
            const QString n = QString::number(State->Pupils.size() + 1);
            p.Seria = QStringLiteral("В24");
            p.Number = QStringLiteral("00000") + n;
            p.RegNum = QStringLiteral("1/0") + n;
            p.Birthday = 37381;
            State->Pupils.append(p);
        }
        Window = std::make_unique<TMainF>(*State);
        // Row i of the list is assumed to be graduate i in State->Pupils; the tests compare rows
        // with pupil indices directly.
        List = Window->findChild<QListWidget *>(QStringLiteral("lbPupils"));
        for (const QString &s : kSurnames)
            List->addItem(s);
        List->setCurrentRow(0);
        // A non-empty institution name, so printing does not ask the question that
        // EmptyInstitutionNameAsksAndNoPrintsNothing covers.
        Window->findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Університет"));
        // Points the print tab at the fresh queue, so every job in these tests lands in that
        // queue's output directory.
        Window->printTab()->UsePrinter(Queue.Name());
        // Stands in for message boxes. A message without a Yes button is recorded in Errors and
        // answered Ok. Any other question, except the group check's, is recorded in Questions and
        // answered from Answer.
        Window->AskHook = [this](QMessageBox::Icon, const QString &m, QMessageBox::StandardButtons buttons) {
            if (!(buttons & QMessageBox::Yes)) {
                Errors.append(m);
                return QMessageBox::Ok;
            }
            // The stand-in graduates have no data, so the group check finds
            // errors on every sheet; that question has its own tests.
            if (m.startsWith(QStringLiteral("На цьому аркуші перевірка знайшла помилок")))
                return QMessageBox::Yes;
            Questions.append(m);
            return Answer ? QMessageBox::Yes : QMessageBox::No;
        };
        // The same sheets printed twice are these tests' own doing: the
        // journal's question is answered "print all" (it has its own tests).
        Window->findChild<TPrintJournalUi *>(QStringLiteral("PrintJournalUi"))->AskReprint = [](const QString &, bool) {
            return TReprintAnswer::PrintAll;
        };
        Window->printTab()->DrawSpread = [this](TPagePainter &p, int pupil, TPart part, bool withBlank) {
            Drawn.push_back({pupil, part, withBlank, p.State().DrawTarget == TDrawTarget::Printer &&
                                                         p.State().PrintingWithBlank == withBlank});
            p.SetCanvasFont(TFontFIO());
            if (part == pTitul)
                p.TextOutMm(153, State->Pupils[pupil].FIO, 27.5);
            else
                p.TextOutMm(20, State->Pupils[pupil].FIO, 30);
            if (withBlank)
                p.HLineMm(150, 120, 28);
            // OnSheet runs after the sheet is drawn and gets the 1-based count of sheets drawn so
            // far, so a test can act in the middle of a job.
            if (OnSheet)
                OnSheet(int(Drawn.size()));
            return LeftOff.value(pupil);
        };
    }

    // Waits for count PDFs and returns them. An error is only an expectation failure, so the
    // caller's own size check still runs. Pdfs(0) is used to assert that nothing was printed.
    QStringList Pdfs(int count)
    {
        QString error;
        const QStringList files = Queue.WaitForPdfs(count, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return files;
    }

    TCupsPdfQueue Queue;
    QTemporaryDir Dir;
    std::unique_ptr<TAppState> State;
    std::unique_ptr<TMainF> Window;
    QListWidget *List = nullptr;
    QStringList Errors, Questions;
    bool Answer = true;
    std::vector<TDrawn> Drawn;
    std::function<void(int)> OnSheet;
    QHash<int, QStringList> LeftOff; // what the drawing of a graduate's sheet leaves off
};

} // namespace

// Sets a correction of −1 mm in x and +0.5 mm in y for this queue, prints one sheet through the
// action, and checks four things: the recorded drawing, the restored screen state, the
// auto-advance to row 1, and where the corrected surname lands on paper.
TEST_F(PrintCommands, OneSheetOfTheSelectedGraduateThenTheNext)
{
    State->Print.Corrections.insert(Queue.Name(), CorrectionWithMeasures(-1, 0.5));
    // The action is enabled first, because QAction::trigger() does nothing on a disabled action.
    Window->action(QStringLiteral("acPrint"))->setEnabled(true);
    Window->action(QStringLiteral("acPrint"))->trigger();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    EXPECT_TRUE(Questions.isEmpty());
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].Pupil, 0);
    EXPECT_EQ(Drawn[0].Part, pTitul);
    EXPECT_FALSE(Drawn[0].WithBlank);
    EXPECT_TRUE(Drawn[0].OnPrinter);
    // After the job the window's own state is back on the screen target with the blank flag off,
    // while OnPrinter above shows the state was on the printer during drawing.
    EXPECT_EQ(Window->state().Draw.DrawTarget, TDrawTarget::Screen);
    EXPECT_FALSE(Window->state().Draw.PrintingWithBlank);
    EXPECT_EQ(List->currentRow(), 1); // auto-advance
    EXPECT_EQ(State->PupilIndex, 1);

    const QStringList files = Pdfs(1);
    ASSERT_EQ(files.size(), 1);
    const TPrintedPdf pdf(files[0]);
    ASSERT_EQ(pdf.PageCount(), 1);
    EXPECT_NEAR(pdf.Sheet(0).WidthMm, 209, 0.2);
    EXPECT_NEAR(pdf.Sheet(0).HeightMm, 297, 0.2);
    const auto *w = pdf.Find(kSurnames[0]);
    ASSERT_NE(w, nullptr);
    // The drawing's 153 mm plus the −1 mm horizontal correction gives 152 mm, with 0.5 mm of
    // slack.
    EXPECT_NEAR(w->Left, 153 - 1, 0.5);
    EXPECT_GT(w->Right - w->Left, w->Bottom - w->Top); // across the landscape page
    // The letters stand on their baseline, moved by the correction.
    double ink[4];
    ASSERT_TRUE(pdf.InkBox(0, 145, 15, 200, 35, ink));
    // ink[3] is the bottom of the ink. The surnames have no descenders, so it sits on the font's
    // baseline at 27.5 mm, moved by the +0.5 mm vertical correction.
    EXPECT_NEAR(ink[3], BaselineMm(TFontFIO().ToQFont(), 27.5) + 0.5, 0.25);
    EXPECT_NEAR(ink[0], 153 - 1, 0.5);
}

// End moves the selection to row 2 and Up moves it back to row 1; State->PupilIndex must follow
// each key press. With auto-advance off, the print that follows must draw graduate 1.
TEST_F(PrintCommands, TheGraduateReachedWithTheKeysIsTheOnePrinted)
{
    for (const auto &[key, row] : {std::pair{Qt::Key_End, 2}, std::pair{Qt::Key_Up, 1}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(List, &press);
        EXPECT_EQ(List->currentRow(), row);
        EXPECT_EQ(State->PupilIndex, row);
    }
    State->Print.AutoNext = false;
    Window->printTab()->acPrintExecute();
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].Pupil, 1);
    EXPECT_EQ(Pdfs(1).size(), 1);
}

// From the last row, auto-advance has no next row and stays on row 2. With AutoNext off, a print
// from row 0 stays on row 0. Each print is its own job, so there are two PDFs.
TEST_F(PrintCommands, AutoAdvanceStaysOnTheLastAndNeverMovesWhenOff)
{
    List->setCurrentRow(2);
    Window->printTab()->acPrintExecute();
    EXPECT_EQ(List->currentRow(), 2);
    State->Print.AutoNext = false;
    List->setCurrentRow(0);
    Window->printTab()->acPrintExecute();
    EXPECT_EQ(List->currentRow(), 0);
    ASSERT_EQ(Drawn.size(), 2u);
    EXPECT_EQ(Drawn[0].Pupil, 2);
    EXPECT_EQ(Drawn[1].Pupil, 0);
    EXPECT_EQ(Pdfs(2).size(), 2);
}

// Answering No draws nothing, sends nothing and keeps the selection. Answering Yes asks the same
// question again, so Questions grows to 2, then prints one sheet and advances to row 1.
TEST_F(PrintCommands, EmptyInstitutionNameAsksAndNoPrintsNothing)
{
    Window->findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->clear();
    Answer = false;
    Window->printTab()->acPrintExecute();
    ASSERT_EQ(Questions.size(), 1);
    // The message separates its lines with \r and is compared exactly.
    EXPECT_EQ(Questions[0], QStringLiteral("Немає назви закладу освіти.\r\rУсе одно друкувати?"));
    EXPECT_TRUE(Drawn.empty());
    EXPECT_EQ(List->currentRow(), 0);
    EXPECT_TRUE(Pdfs(0).isEmpty());

    Answer = true;
    Window->printTab()->acPrintExecute();
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(List->currentRow(), 1);
    EXPECT_EQ(Pdfs(1).size(), 1);
}

// Only pBack is drawn. The blank flag was set during drawing and is cleared afterwards. On paper
// the surname is the only word and sits at the back spread's x of 20 mm, and the blank's line is
// the single stroke found, at 28 mm.
TEST_F(PrintCommands, BackSpreadWithTheBlankPrintsOnlyTheBackSpread)
{
    State->CurrentPage = pBack;
    State->Print.PrintWithBlank = true;
    Window->printTab()->acPrintExecute();
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].Part, pBack);
    EXPECT_TRUE(Drawn[0].WithBlank);
    EXPECT_TRUE(Drawn[0].OnPrinter);
    EXPECT_FALSE(Window->state().Draw.PrintingWithBlank);
    const QStringList files = Pdfs(1);
    ASSERT_EQ(files.size(), 1);
    const TPrintedPdf pdf(files[0]);
    const auto *w = pdf.Find(kSurnames[0]);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->Left, 20, 0.5); // the back spread's place, not the title's
    EXPECT_EQ(pdf.Words().size(), 1u);
    const auto strokes = pdf.Strokes(0, 100);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0].At, 28, 0.25);
}

// In the first job no rows are checked, so all three graduates print in list order on three pages.
// In the second job rows 0 and 2 are checked, so it has two pages. Neither job moves the
// selection.
TEST_F(PrintCommands, WholeGroupIsOneJobInListOrderOrTheCheckedOnes)
{
    Window->printTab()->acPrintGroupExecute();
    List->item(0)->setCheckState(Qt::Checked);
    List->item(1)->setCheckState(Qt::Unchecked);
    List->item(2)->setCheckState(Qt::Checked);
    Window->printTab()->acPrintGroupExecute();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    EXPECT_EQ(List->currentRow(), 0); // a group job selects no one else

    const QStringList files = Pdfs(2);
    ASSERT_EQ(files.size(), 2);
    // files[0] is taken as the first job sent; the assertions depend on Pdfs returning the jobs in
    // the order they were sent.
    const TPrintedPdf all(files[0]);
    ASSERT_EQ(all.PageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto *w = all.Find(kSurnames[i], i);
        ASSERT_NE(w, nullptr) << i;
        EXPECT_NEAR(w->Left, 153, 0.5);
        double ink[4];
        ASSERT_TRUE(all.InkBox(i, 145, 15, 200, 35, ink));
        // No correction is set for the queue here, so the baseline is the unshifted 27.5 mm.
        EXPECT_NEAR(ink[3], BaselineMm(TFontFIO().ToQFont(), 27.5), 0.25) << i;
    }
    const TPrintedPdf checked(files[1]);
    ASSERT_EQ(checked.PageCount(), 2);
    EXPECT_NE(checked.Find(kSurnames[0], 0), nullptr);
    EXPECT_NE(checked.Find(kSurnames[2], 1), nullptr);
    // Graduate 1 was unchecked and must not appear on page 1, where graduate 2 now stands.
    EXPECT_EQ(checked.Find(kSurnames[1], 1), nullptr);
}

// Ticking cbReverseOrder sets State->Print.ReverseOrder. The whole group then prints as 2, 1, 0,
// and the checked rows 0 and 2 print as 2, 0.
TEST_F(PrintCommands, ReverseOrderPrintsTheLastGraduateFirst)
{
    Window->findChild<QCheckBox *>(QStringLiteral("cbReverseOrder"))->setChecked(true);
    EXPECT_TRUE(State->Print.ReverseOrder);
    Window->printTab()->acPrintGroupExecute();
    List->item(0)->setCheckState(Qt::Checked);
    List->item(2)->setCheckState(Qt::Checked);
    Window->printTab()->acPrintGroupExecute();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    const QStringList files = Pdfs(2);
    ASSERT_EQ(files.size(), 2);
    const TPrintedPdf all(files[0]);
    ASSERT_EQ(all.PageCount(), 3);
    for (int page = 0; page < 3; ++page)
        EXPECT_NE(all.Find(kSurnames[2 - page], page), nullptr) << page;
    const TPrintedPdf checked(files[1]);
    ASSERT_EQ(checked.PageCount(), 2);
    EXPECT_NE(checked.Find(kSurnames[2], 0), nullptr);
    EXPECT_NE(checked.Find(kSurnames[0], 1), nullptr);
}

// The Stop click happens inside the drawing of the second sheet. After it, the third sheet is
// never drawn, one error reports the stop, StopRequested is cleared, and the panel is hidden. The
// two drawn pages still reach the queue as one job.
TEST_F(PrintCommands, StopOnTheWaitPanelPrintsNothingFurther)
{
    auto *wait = Window->findChild<TWaitPanel *>(QStringLiteral("WaitPanel"));
    ASSERT_NE(wait, nullptr);
    // The user presses Stop while the second sheet is drawn.
    OnSheet = [&](int sheets) {
        if (sheets == 2)
            wait->stopButton()->click();
    };
    Window->printTab()->acPrintGroupExecute();
    EXPECT_EQ(Drawn.size(), 2u); // the third sheet is never drawn
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Друк зупинено"))) << Errors[0].toStdString();
    EXPECT_FALSE(State->StopRequested);
    EXPECT_FALSE(wait->isVisible());
    const QStringList files = Pdfs(1);
    ASSERT_EQ(files.size(), 1);
    const TPrintedPdf pdf(files[0]);
    EXPECT_EQ(pdf.PageCount(), 2);
    for (int i = 0; i < pdf.PageCount(); ++i)
        EXPECT_EQ(pdf.Find(kSurnames[2], i), nullptr);
}

// Uses the back spread. The notes that the drawing returns through LeftOff are collected over the
// whole job and shown once afterwards, one line per note, each prefixed with the surname and the
// spread. Graduate 1 has no notes, so it gets no line.
TEST_F(PrintCommands, GroupWarningsComeAsOneListAfterTheJob)
{
    State->CurrentPage = pBack;
    LeftOff[0] = QStringList{QStringLiteral("не вмістилися предмети: Фізика")};
    LeftOff[2] = QStringList{QStringLiteral("не вмістилися предмети: Хімія"), QStringLiteral("не вмістилася оцінка")};
    // Nothing is said while the sheets are drawn.
    OnSheet = [&](int) { EXPECT_TRUE(Errors.isEmpty()); };
    Window->printTab()->acPrintGroupExecute();
    ASSERT_EQ(Errors.size(), 1) << Errors.join(u'\n').toStdString();
    EXPECT_EQ(Errors[0], QStringLiteral("Не все вмістилося на надруковані аркуші:\n\n"
                                        "Антоненко, зворот: не вмістилися предмети: Фізика\n"
                                        "Василенко, зворот: не вмістилися предмети: Хімія\n"
                                        "Василенко, зворот: не вмістилася оцінка"));
    EXPECT_EQ(Pdfs(1).size(), 1);

    // The next job starts its own list.
    Errors.clear();
    LeftOff.clear();
    Window->printTab()->acPrintGroupExecute();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    // Two PDFs in total: the first job's and this one's.
    EXPECT_EQ(Pdfs(2).size(), 2);
}

// With a page height of 0, page setup fails. The error names the queue and the sheet size 0 × 297.
// Nothing is drawn or sent, the selection stays on row 0, the wait panel is hidden, and the draw
// target is back on the screen.
TEST_F(PrintCommands, PageThatCannotBeSetUpNamesThePrinterAndTheSheet)
{
    State->PageHeightMm = 0; // no paper the printer could take
    Window->printTab()->acPrintExecute();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("Принтер \"%1\" не може друкувати на аркуші 0 × 297 мм.\n"
                                        "Виберіть інший принтер (\"Друк із вибором принтера...\").")
                             .arg(Queue.Name()));
    EXPECT_TRUE(Drawn.empty());
    EXPECT_EQ(List->currentRow(), 0);
    EXPECT_FALSE(Window->findChild<QWidget *>(QStringLiteral("WaitPanel"))->isVisible());
    EXPECT_EQ(Window->state().Draw.DrawTarget, TDrawTarget::Screen);
    EXPECT_TRUE(Pdfs(0).isEmpty());
}

// With no drawing function set, the print command reports exactly one error, keeps the selection
// and sends nothing.
TEST_F(PrintCommands, WithoutTheSpreadDrawingNothingIsPrinted)
{
    Window->printTab()->DrawSpread = nullptr;
    Window->printTab()->acPrintExecute();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(List->currentRow(), 0);
    EXPECT_TRUE(Pdfs(0).isEmpty());
}

// With no printer chosen, each print first calls the dialog hook. A false return cancels the
// print. A true return, with the queue name set on the QPrinter, sends the group as one job. After
// that, a single-sheet print uses the chosen printer without another dialog.
TEST_F(PrintCommands, WithoutADefaultPrinterThePrintDialogAsksAndTheStatusBarNamesThePrinter)
{
    Window->printTab()->UsePrinter(QString());
    int dialogs = 0;
    bool choose = false;
    Window->printTab()->PrintDialog = [&](QPrinter &p) {
        ++dialogs;
        if (choose)
            p.setPrinterName(Queue.Name());
        return choose;
    };
    // Cancelled: nothing is drawn, nothing is sent.
    Window->printTab()->acPrintExecute();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(Drawn.empty());
    choose = true;
    // The wait panel counts the sheets of the group.
    QStringList progress;
    auto *wait = Window->findChild<TWaitPanel *>(QStringLiteral("WaitPanel"));
    // Only the first line of the wait panel's status is kept; it carries the sheet count.
    OnSheet = [&](int) { progress.append(wait->status().section(u'\n', 0, 0)); };
    Window->printTab()->acPrintGroupExecute();
    OnSheet = nullptr;
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Друк: 1 з 3"), QStringLiteral("Друк: 2 з 3"),
                                     QStringLiteral("Друк: 3 з 3")}));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Drawn.size(), 3u);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    // The status bar message reports no correction because none was set for this queue.
    EXPECT_EQ(Window->statusMessage(),
              QStringLiteral("Надіслано на друк аркушів: 3 — принтер «%1»: без корекції").arg(Queue.Name()));
    EXPECT_EQ(Pdfs(1).size(), 1);
    // Once chosen, the printer is used without asking again.
    Window->printTab()->acPrintExecute();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Drawn.size(), 4u);
}

// This test needs a machine with no system default printer. With two queues the dialog is asked
// and cancelled. Once lpadmin -d makes the second queue the default, the next print goes there
// without a dialog, and the status bar names that queue.
TEST_F(PrintCommands, UntilOneIsChosenTheSystemDefaultPrinterIsUsedAsItIsNow)
{
    // Two queues and no default: the print dialog asks rather than the
    // program taking whichever queue the print system lists first.
    TCupsPdfQueue second(QStringLiteral("BlankerSecond"));
    ASSERT_TRUE(second.Ok()) << second.Error().toStdString();
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull()) << "a default printer is set on this machine";
    Window->printTab()->UsePrinter(QString());
    int dialogs = 0;
    Window->printTab()->PrintDialog = [&](QPrinter &) {
        ++dialogs;
        return false;
    };
    Window->printTab()->acPrintExecute();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(Drawn.empty());
    // A default set afterwards is the one used, without asking.
    ASSERT_EQ(QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-d"), second.Name()}), 0);
    Window->printTab()->acPrintExecute();
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Window->statusMessage(),
              QStringLiteral("Надіслано на друк аркушів: 1 — принтер «%1»: без корекції").arg(second.Name()));
    QString error;
    EXPECT_FALSE(second.WaitForPdf(&error).isEmpty()) << error.toStdString();
}

TEST_F(PrintCommands, BothSidesWaitForTheTurnAndSkipAGraduatePrintedBeforeOnBothSides)
{
    // The stand-in's backs say so on paper.
    const auto draw = Window->printTab()->DrawSpread;
    // Wraps the fixture's drawing so that backs also carry a marker word at x 200 mm, baseline 60
    // mm. The journal check below uses it to tell a back page from a title page.
    Window->printTab()->DrawSpread = [draw](TPagePainter &p, int pupil, TPart part, bool withBlank) {
        const QStringList left = draw(p, pupil, part, withBlank);
        if (part == pBack)
            p.TextOutMm(200, QStringLiteral("ЗВОРОТ"), 60);
        return left;
    };
    // The first graduate's title went out before, alone.
    Window->printTab()->acPrintExecute();
    ASSERT_EQ(Pdfs(1).size(), 1);
    Drawn.clear();

    // Asked once for the run, and skipped: on both sides, so the backs meet
    // the titles of this run's stack.
    int asked = 0;
    Window->findChild<TPrintJournalUi *>(QStringLiteral("PrintJournalUi"))->AskReprint = [&](const QString &, bool) {
        ++asked;
        return TReprintAnswer::SkipPrinted;
    };
    const auto fixtureAsk = Window->AskHook;
    QString turn;
    int pdfsAtTurn = -1;
    size_t drawnAtTurn = 0;
    // At the turn question the hook records the text and the number of sheets drawn so far. It
    // then waits for the two earlier PDFs (the single sheet and the titles), sleeps one second and
    // counts the output files. Any back sent before the answer would show up as a third file.
    Window->AskHook = [&](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
        if (!text.contains(QStringLiteral("переверніть стос")))
            return fixtureAsk(icon, text, buttons);
        turn = text;
        drawnAtTurn = Drawn.size();
        Pdfs(2);
        QThread::msleep(1000);
        pdfsAtTurn = int(QDir(Queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
        return QMessageBox::Yes;
    };
    // The first graduate's title was printed before, so with SkipPrinted that graduate is left
    // out. The expected drawing order is the titles of graduates 1 and 2, then their backs. The
    // reprint question is asked once.
    Window->printTab()->acPrintGroupBothExecute();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pdfsAtTurn, 2) << "no back before the answer";
    EXPECT_EQ(drawnAtTurn, 2u);
    EXPECT_TRUE(turn.contains(QStringLiteral("Стос: 2 аркуші."))) << turn.toStdString();
    // The turn message must name the first and last sheet of the stack by surname and blank
    // number: the second and third graduates.
    EXPECT_TRUE(turn.contains(QStringLiteral("Першим у принтер має піти аркуш: Бойко (бланк В24 000002); останнім: "
                                             "Василенко (бланк В24 000003)")))
        << turn.toStdString();
    ASSERT_EQ(Drawn.size(), 4u);
    const QList<QPair<int, TPart>> order = {{1, pTitul}, {2, pTitul}, {1, pBack}, {2, pBack}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Drawn[size_t(i)].Pupil, order[i].first) << i;
        EXPECT_EQ(Drawn[size_t(i)].Part, order[i].second) << i;
    }
    const QStringList files = Pdfs(3);
    ASSERT_EQ(files.size(), 3);
    // The predicate accepts a page only when it holds exactly the surname recorded for that sheet,
    // and carries the back marker exactly when the recorded spread is pBack. An empty returned
    // string means the journal agrees with the three PDFs.
    EXPECT_EQ(blanker::test::JournalAgreesWithCups(
                  TPrintJournal::DefaultPath(State->Folders), files,
                  [](const QString &page, const TJournalRecord &sheet) {
                      for (const QString &s : kSurnames)
                          if (page.contains(s) != (s == sheet.Sheet.Graduate))
                              return false;
                      return page.contains(QStringLiteral("ЗВОРОТ")) == (sheet.Sheet.Spread == pBack);
                  }),
              QString());

    // "Зупинити" at the turn: the titles are out, no back is.
    Window->findChild<TPrintJournalUi *>(QStringLiteral("PrintJournalUi"))->AskReprint = [](const QString &, bool) {
        return TReprintAnswer::PrintAll;
    };
    // Second pass: reprints are allowed and the turn is answered No. All three titles are drawn
    // and no back is. After the extra second's wait the output still holds only four PDFs.
    Window->AskHook = [&](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons) {
        if (text.contains(QStringLiteral("переверніть стос")))
            return QMessageBox::No;
        return fixtureAsk(icon, text, buttons);
    };
    Drawn.clear();
    Window->printTab()->acPrintGroupBothExecute();
    ASSERT_EQ(Drawn.size(), 3u);
    for (const TDrawn &d : Drawn)
        EXPECT_EQ(d.Part, pTitul);
    ASSERT_FALSE(Errors.isEmpty());
    EXPECT_TRUE(Errors.last().startsWith(QStringLiteral("Зупинено перед зворотами: надруковано титулів 3"))) << Errors.last().toStdString();
    EXPECT_EQ(Pdfs(4).size(), 4);
    QThread::msleep(1000);
    EXPECT_EQ(QDir(Queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 4);

    // Every graduate has a sheet out before (Антоненко her title only) and
    // is skipped whole: nothing drawn, no turn, and said so.
    Window->findChild<TPrintJournalUi *>(QStringLiteral("PrintJournalUi"))->AskReprint = [](const QString &, bool) {
        return TReprintAnswer::SkipPrinted;
    };
    Drawn.clear();
    Errors.clear();
    Window->printTab()->acPrintGroupBothExecute();
    EXPECT_TRUE(Drawn.empty());
    ASSERT_EQ(Errors.size(), 1) << Errors.join(u'\n').toStdString();
    EXPECT_TRUE(Errors[0].endsWith(QStringLiteral("Усіх випускників (3) пропущено як надрукованих раніше, тож нічого не "
                                                 "надіслано на принтер.")))
        << Errors[0].toStdString();
    QThread::msleep(1000);
    EXPECT_EQ(QDir(Queue.OutputDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 4);
}
