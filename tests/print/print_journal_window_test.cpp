// The print journal in the main window, through a real CUPS queue: every
// sheet of a job recorded, the question before a spread printed before (for
// one graduate and for a group, each answer), and the window "Журнал друку"
// with its filters, totals, spoiled marks and exports.

#include "app/ui/main_window.h"
#include "print/ui/print_tab.h"
#include "cups_pdf_queue.h"
#include "layout/layout_files.h"
#include "journal/print_journal.h"
#include "journal/ui/print_journal_ui.h"
#include "journal/ui/print_journal_window.h"
#include "render/page_painter.h"
#include "test_files.h"
#include "blanker_run.h"
#include "journal/ui/journal_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace blanker;
using blanker::test::FoldersIn;
using blanker::test::ReadAll;
using blanker::testing::TCupsPdfQueue;

namespace {

// The surnames in list order. Pupil i in State has kSurnames[i], blank number "00000" plus i+1,
// and registration number "1/0" plus i+1.
const QStringList kSurnames = {QStringLiteral("Антоненко"), QStringLiteral("Бойко"), QStringLiteral("Василенко")};

// One reprint question: its text, and whether it was asked for a group.
struct TAsked {
    QString Text;
    bool Group;
};

class PrintJournalWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The CUPS queue must be up, or no test here can print.
        ASSERT_TRUE(Queue.Ok()) << Queue.Error().toStdString();
        State = std::make_unique<TAppState>(FoldersIn(Dir));
        QString layoutError;
        ASSERT_TRUE(State->Layout->InitLayout(&layoutError)) << layoutError.toStdString();
        for (const QString &s : kSurnames) {
            TPupil p;
            p.FIO = s;
            // Numbers come from the list size before the append. The first pupil gets "1", so
            // "000001" and "1/01"; the third gets "000003" and "1/03".
            const QString n = QString::number(State->Pupils.size() + 1);
            p.Seria = QStringLiteral("В24");
            p.Number = QStringLiteral("00000") + n;
            p.RegNum = QStringLiteral("1/0") + n;
            p.Birthday = 37381;
            State->Pupils.append(p);
        }
        Window = std::make_unique<TMainF>(*State);
        List = Window->findChild<QListWidget *>(QStringLiteral("lbPupils"));
        for (const QString &s : kSurnames)
            List->addItem(s);
        List->setCurrentRow(0);
        State->Print.AutoNext = false;
        Window->findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Університет"));
        Window->printTab()->UsePrinter(Queue.Name());
        // The questions about check errors are answered Yes without being recorded, so they never
        // stop a print and never show up in Messages. Every other message is collected and
        // answered Yes when Yes is offered, otherwise Ok.
        Window->AskHook = [this](QMessageBox::Icon, const QString &m, QMessageBox::StandardButtons buttons) {
            if (m.startsWith(QStringLiteral("На цьому аркуші перевірка знайшла помилок")) ||
                m.startsWith(QStringLiteral("Перевірка групи знайшла помилок")))
                return QMessageBox::Yes;
            Messages.append(m);
            return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        };
        Ui = Window->findChild<TPrintJournalUi *>(QStringLiteral("PrintJournalUi"));
        ASSERT_NE(Ui, nullptr);
        // The reprint question is recorded and answered with Answer, which a test may change
        // between prints.
        Ui->AskReprint = [this](const QString &text, bool group) {
            Asked.append({text, group});
            return Answer;
        };
        // The real drawing is replaced. Each call logs the pupil's index and draws only the name,
        // so Drawn lists which sheets were drawn, in order.
        Window->printTab()->DrawSpread = [this](TPagePainter &p, int pupil, TPart, bool) {
            Drawn.append(pupil);
            p.SetCanvasFont(TFontFIO());
            p.TextOutMm(153, State->Pupils[pupil].FIO, 27.5);
            return QStringList();
        };
    }

    // Opening a journal on each call reads what is on disk, not what the window holds.
    QList<TJournalRecord> Records()
    {
        TPrintJournal journal(TPrintJournal::DefaultPath(State->Folders));
        EXPECT_TRUE(journal.Open()) << journal.Error().toStdString();
        return journal.Records();
    }

    // Selecting the row makes that graduate current; the single print then prints them on
    // State->CurrentPage.
    void PrintGraduate(int row)
    {
        List->setCurrentRow(row);
        Window->printTab()->acPrintExecute();
    }

    // Checks exactly the given rows and clears the rest, for the case where the group print takes
    // only checked graduates.
    void CheckOnly(const QList<int> &rows)
    {
        for (int i = 0; i < List->count(); ++i)
            List->item(i)->setCheckState(rows.contains(i) ? Qt::Checked : Qt::Unchecked);
    }

    // Members are destroyed in reverse order, so Window goes before the State it was built from,
    // and Queue, declared first, goes last.
    TCupsPdfQueue Queue;
    QTemporaryDir Dir;
    std::unique_ptr<TAppState> State;
    std::unique_ptr<TMainF> Window;
    TPrintJournalUi *Ui = nullptr;
    QListWidget *List = nullptr;
    QStringList Messages;
    QList<TAsked> Asked;
    TReprintAnswer Answer = TReprintAnswer::PrintAll;
    QList<int> Drawn;
};

} // namespace

TEST_F(PrintJournalWindow, GroupPrintRecordsOneRowPerSheetWithTheJobNumber)
{
    // With ReverseOrder on, the group goes out last graduate first, so reading newest first gives
    // back the list order.
    State->Print.ReverseOrder = true;
    Window->printTab()->acPrintGroupExecute();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_TRUE(Asked.isEmpty());
    QString error;
    const QString pdf = Queue.WaitForPdf(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The job number is the digits in the PDF's file name, job_N.pdf, and every row must carry it.
    const QString jobNumber = QRegularExpression(QStringLiteral("job_(\\d+)\\.pdf$")).match(pdf).captured(1);

    const QList<TJournalRecord> records = Records();
    ASSERT_EQ(records.size(), 3);
    // Newest first: the journal's last row is the sheet that went out first.
    QStringList names;
    for (const TJournalRecord &r : records) {
        names.append(r.Sheet.Graduate);
        EXPECT_EQ(r.JobId, records[0].JobId);
        EXPECT_EQ(r.Printer, Queue.Name());
        EXPECT_EQ(QString::number(r.JobNumber), jobNumber);
        EXPECT_EQ(r.Sheet.Spread, pTitul);
    }
    // Printed Василенко, Бойко, Антоненко; newest first turns that back into kSurnames' order.
    EXPECT_EQ(names, kSurnames); // printed last graduate first
    // The last row is the first sheet sent out: Василенко, the third pupil.
    EXPECT_EQ(records[2].Sheet.Number, QStringLiteral("000003"));
    EXPECT_EQ(records[2].Sheet.RegNum, QStringLiteral("1/03"));
}

TEST_F(PrintJournalWindow, ReprintOfOneGraduateAsksNamingWhenAndWhere)
{
    PrintGraduate(1);
    ASSERT_EQ(Drawn, QList<int>{1});
    EXPECT_TRUE(Asked.isEmpty());
    PrintGraduate(0); // another graduate: no question
    EXPECT_TRUE(Asked.isEmpty());
    // Three prints so far: the title for 1, the title for 0, and the back for 1.
    State->CurrentPage = pBack; // another spread of the same graduate: no question
    PrintGraduate(1);
    EXPECT_TRUE(Asked.isEmpty());
    State->CurrentPage = pTitul;
    // The oldest row, the first print of graduate 1's title, which the question must name with its
    // date, time and printer.
    const QDateTime before = Records().last().PrintedAt;

    // Cancel: the question is asked once, for a single graduate, and nothing is drawn or recorded.
    Answer = TReprintAnswer::Cancel;
    PrintGraduate(1);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_FALSE(Asked[0].Group);
    EXPECT_TRUE(Asked[0].Text.contains(QStringLiteral("Бойко (В24 000002), титул — %1 о %2, принтер «%3»")
                                           .arg(before.toString(QStringLiteral("dd.MM.yyyy")),
                                                before.toString(QStringLiteral("HH:mm")), Queue.Name())))
        << Asked[0].Text.toStdString();
    EXPECT_EQ(Drawn.size(), 3); // nothing more printed
    EXPECT_EQ(Records().size(), 3);

    // Print all: the question is asked again and the sheet is printed, giving a fourth row and a
    // fourth PDF.
    Answer = TReprintAnswer::PrintAll;
    PrintGraduate(1);
    EXPECT_EQ(Asked.size(), 2);
    EXPECT_EQ(Drawn.size(), 4);
    EXPECT_EQ(Records().size(), 4);
    QString error;
    EXPECT_EQ(Queue.WaitForPdfs(4, &error).size(), 4) << error.toStdString();
}

TEST_F(PrintJournalWindow, GroupReprintAsksOnceWithThreeAnswers)
{
    // Graduates 0 and 2 are now printed; graduate 1 is not.
    PrintGraduate(0);
    PrintGraduate(2);
    ASSERT_EQ(Records().size(), 2);
    Drawn.clear();
    struct TCase {
        TReprintAnswer answer;
        QList<int> printed;
    };
    // Cancel prints none. Skip prints only graduate 1. Print all prints all three, graduate 1
    // included, since the skip round printed it.
    const TCase cases[] = {
        {TReprintAnswer::Cancel, {}},
        {TReprintAnswer::SkipPrinted, {1}},
        {TReprintAnswer::PrintAll, {0, 1, 2}},
    };
    int records = 2;
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.answer));
        Asked.clear();
        Drawn.clear();
        Answer = c.answer;
        Window->printTab()->acPrintGroupExecute();
        ASSERT_EQ(Asked.size(), 1);
        EXPECT_TRUE(Asked[0].Group);
        const QString &text = Asked[0].Text;
        // Graduate 1 is listed only once printed by "skip" in the round before.
        const int listed = c.answer == TReprintAnswer::Cancel || c.answer == TReprintAnswer::SkipPrinted ? 2 : 3;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Уже друкувалися (не позначені зіпсованими) аркуші %1 із 3:").arg(listed)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("• Антоненко (В24 000001), титул")));
        EXPECT_TRUE(text.contains(QStringLiteral("• Василенко (В24 000003), титул")));
        // As vectors: Qt 6.4 compares two empty lists through a null pointer.
        EXPECT_EQ(std::vector<int>(Drawn.begin(), Drawn.end()), std::vector<int>(c.printed.begin(), c.printed.end()));
        // The row count goes from 2 to 2, then 3, then 6 over the rounds.
        records += int(c.printed.size());
        EXPECT_EQ(Records().size(), records);
    }
    // Only the checked graduates are asked about.
    CheckOnly({1});
    Asked.clear();
    Window->printTab()->acPrintGroupExecute();
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_FALSE(Asked[0].Group);
}

TEST_F(PrintJournalWindow, WindowFiltersMarksSpoiledAndExports)
{
    // A title for graduate 0, then the back spread for all three: four rows.
    PrintGraduate(0);
    State->CurrentPage = pBack;
    Window->printTab()->acPrintGroupExecute();
    ASSERT_EQ(Records().size(), 4);

    QAction *open = Window->findChild<QAction *>(QStringLiteral("acPrintJournal"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    TPrintJournalWindow *w = Ui->JournalWindow();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->tvRecords->model()->rowCount(), 4);
    // Totals give sheets, spoiled and usable, followed by the filter in words.
    EXPECT_EQ(w->lblTotals->text(), QStringLiteral("Аркушів: 4, зіпсовано: 0, придатних: 4 (усі записи)"));
    // Every control of its own has an accessible name.
    for (QWidget *control : std::initializer_list<QWidget *>{w->cbGroup, w->edGraduate, w->cbFrom, w->deFrom, w->cbTo,
                                                             w->deTo, w->tvRecords, w->btnSpoil, w->btnUnmark,
                                                             w->btnXlsx, w->btnCsv, w->btnClose}) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }

    // Search as the name is typed.
    for (const QChar ch : QStringLiteral("ан")) {
        // QTest::keyClicks takes ASCII only: each letter as the keyboard sends it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w->edGraduate, &press);
        // "а": Антоненко twice and Василенко; "ан": Антоненко.
        EXPECT_EQ(w->ShownCount(), w->edGraduate->text() == QStringLiteral("а") ? 3 : 2)
            << w->edGraduate->text().toStdString();
    }
    // Only graduate 0's two rows match "ан".
    ASSERT_EQ(w->ShownCount(), 2);
    EXPECT_EQ(w->ShownAt(0)->Sheet.Graduate, QStringLiteral("Антоненко"));
    EXPECT_TRUE(w->lblTotals->text().startsWith(QStringLiteral("Аркушів: 2, зіпсовано: 0")));
    w->edGraduate->clear();
    EXPECT_EQ(w->ShownCount(), 4);
    // Dates: from tomorrow nothing, to today everything.
    w->deFrom->setDate(QDate::currentDate().addDays(1));
    // From tomorrow nothing shows, and export is disabled with nothing to export.
    w->cbFrom->setChecked(true);
    EXPECT_EQ(w->ShownCount(), 0);
    EXPECT_FALSE(w->btnXlsx->isEnabled());
    w->cbFrom->setChecked(false);
    w->deTo->setDate(QDate::currentDate());
    w->cbTo->setChecked(true);
    EXPECT_EQ(w->ShownCount(), 4);
    w->cbTo->setChecked(false);

    // Two sheets marked spoiled with a reason; who and when are kept.
    EXPECT_FALSE(w->btnSpoil->isEnabled());
    QStringList offered;
    // AskReason's answer. An empty optional stands for a cancelled dialog, as used further down.
    std::optional<QString> reason = QStringLiteral("зім'ятий аркуш");
    QList<TJournalRecord> named;
    w->AskReason = [&](const QList<TJournalRecord> &sheets, const QStringList &o) {
        named = sheets;
        offered = o;
        return reason;
    };
    // The newest and the oldest row are selected; row 3 is graduate 0's title, printed first.
    w->tvRecords->selectRow(0);
    w->tvRecords->selectionModel()->select(w->tvRecords->model()->index(3, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(w->btnSpoil->isEnabled());
    EXPECT_FALSE(w->btnUnmark->isEnabled()); // nothing spoiled among them
    const qint64 first = w->ShownAt(0)->Id, last = w->ShownAt(3)->Id;
    // Allows a second of slack below the time the mark gets.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    w->btnSpoil->click();
    EXPECT_TRUE(offered.contains(QStringLiteral("зсув друку")));
    // The question names the sheets it is about.
    ASSERT_EQ(named.size(), 2);
    EXPECT_EQ(named[0].Id, first);
    EXPECT_EQ(named[1].Id, last);
    // Two of four are marked, leaving two usable.
    EXPECT_EQ(w->lblTotals->text(), QStringLiteral("Аркушів: 4, зіпсовано: 2, придатних: 2 (усі записи)"));
    for (const TJournalRecord &r : Records()) {
        SCOPED_TRACE(r.Id);
        EXPECT_EQ(r.Spoiled, r.Id == first || r.Id == last);
        if (!r.Spoiled)
            continue;
        EXPECT_EQ(r.SpoiledReason, QStringLiteral("зім'ятий аркуш"));
        // The mark's author is the system user's name, not a typed one.
        EXPECT_EQ(r.SpoiledBy, SystemUserName());
        EXPECT_GE(r.SpoiledAt, before);
    }
    // Cancelled: nothing changes.
    reason.reset();
    // A cancelled reason leaves this row unmarked and the totals as they were.
    w->tvRecords->selectRow(1);
    w->btnSpoil->click();
    EXPECT_EQ(w->lblTotals->text(), QStringLiteral("Аркушів: 4, зіпсовано: 2, придатних: 2 (усі записи)"));
    // The spoiled title spread is no longer asked about.
    State->CurrentPage = pTitul;
    Asked.clear();
    // Graduate 0's earlier title is spoiled, so printing it again asks nothing.
    PrintGraduate(0);
    EXPECT_TRUE(Asked.isEmpty());
    // There are now five rows; the open window shows the new one without a Refresh.
    EXPECT_EQ(w->ShownCount(), 5); // the open window follows the journal
    // The title printed anew keeps the old one's mark: taking it off is refused, and said.
    QStringList refused;
    w->ShowError = [&](const QString &text) { refused.append(text); };
    int titleRow = -1, backRow = -1;
    // The two spoiled rows are graduate 0's old title, now reprinted, and the back spread marked
    // from row 0.
    for (int i = 0; i < w->ShownCount(); ++i)
        if (w->ShownAt(i)->Spoiled)
            (w->ShownAt(i)->Sheet.Spread == pTitul ? titleRow : backRow) = i;
    ASSERT_GE(titleRow, 0);
    ASSERT_GE(backRow, 0);
    w->tvRecords->selectRow(titleRow);
    ASSERT_TRUE(w->btnUnmark->isEnabled());
    // The title has an unspoiled reprint, so the refusal comes through ShowError and the spoiled
    // count stays at 2.
    w->btnUnmark->click();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("уже надруковано знову"))) << refused[0].toStdString();
    EXPECT_TRUE(w->lblTotals->text().startsWith(QStringLiteral("Аркушів: 5, зіпсовано: 2")));
    // The spoiled back spread is unmarked again.
    w->tvRecords->selectRow(backRow);
    // The back spread has no later print, so its mark comes off with no error and the spoiled
    // count goes from 2 to 1.
    w->btnUnmark->click();
    EXPECT_EQ(refused.size(), 1);
    EXPECT_TRUE(w->lblTotals->text().startsWith(QStringLiteral("Аркушів: 5, зіпсовано: 1")));

    // The export of what is shown.
    EXPECT_EQ(w->cbGroup->itemText(0), QStringLiteral("усі групи"));
    QTemporaryDir out;
    QString proposed;
    // The returned path has no extension; the export adds ".xlsx" or ".csv", as the files read
    // below show.
    w->AskSaveFile = [&](const QString &, const QString &, const QString &name) {
        proposed = name;
        return out.filePath(QStringLiteral("книга"));
    };
    w->edGraduate->setText(QStringLiteral("антон"));
    // "антон" matches graduate 0's three rows: the old title, the back, and the new title.
    ASSERT_EQ(w->ShownCount(), 3);
    w->btnXlsx->click();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".xlsx")));
    // An xlsx file is a zip archive, which starts with "PK".
    EXPECT_TRUE(ReadAll(out.filePath(QStringLiteral("книга.xlsx"))).startsWith("PK"));
    EXPECT_TRUE(w->lblStatus->text().contains(QStringLiteral("книга.xlsx")));
    w->btnCsv->click();
    const QStringList lines =
        QString::fromUtf8(ReadAll(out.filePath(QStringLiteral("книга.csv"))).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header plus the three rows shown, each with the surname as a whole field.
    ASSERT_EQ(lines.size(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(lines[i].contains(QStringLiteral(",Антоненко,"))) << lines[i].toStdString();
    // A file that cannot be written: said, and nothing else changes.
    QStringList errors;
    w->ShowError = [&](const QString &text) { errors.append(text); };
    // The folder "немає" does not exist, so the CSV cannot be written.
    w->AskSaveFile = [&](const QString &, const QString &, const QString &) {
        return out.filePath(QStringLiteral("немає/книга.csv"));
    };
    w->btnCsv->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Не вдалося записати")));
}

// A damaged file sits at the journal's path. The first print moves it aside with a single message,
// and still prints and records the sheet.
TEST_F(PrintJournalWindow, DamagedJournalIsKeptAsideWithAMessageBeforePrinting)
{
    const QString path = TPrintJournal::DefaultPath(State->Folders);
    test::WriteAll(path, "this is not a journal");
    PrintGraduate(0);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'\n').toStdString();
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Журнал друку пошкоджено"))) << Messages[0].toStdString();
    EXPECT_EQ(Drawn, QList<int>{0});
    EXPECT_EQ(Records().size(), 1);
    // The kept copy is named print-journal.damaged-*.sqlite and sits beside the new journal.
    const QStringList aside =
        QDir(State->Folders.UserDataDir).entryList({QStringLiteral("print-journal.damaged-*.sqlite")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadAll(State->Folders.UserDataDir + aside[0]), QByteArray("this is not a journal"));
}

TEST_F(PrintJournalWindow, UnconfirmedSheetsAreShownAndSettledWithWhoAndWhen)
{
    // A print cut short: two sheets recorded, never confirmed.
    {
        TPrintJournal journal(TPrintJournal::DefaultPath(State->Folders));
        ASSERT_TRUE(journal.Open());
        QString error;
        // Graduate 0's sheet is recorded as a finished job.
        ASSERT_TRUE(journal.RecordJob(MakeJournalJob(*State, QString(), {0}, pTitul, false, Queue.Name()), &error));
        qint64 jobId = 0;
        // Graduates 1 and 2 are only recorded as sent, never confirmed: the state a print cut
        // short leaves behind.
        ASSERT_TRUE(journal.RecordSent(MakeJournalJob(*State, QString(), {1, 2}, pTitul, false, Queue.Name()), &jobId, &error))
            << error.toStdString();
    }
    Window->findChild<QAction *>(QStringLiteral("acPrintJournal"))->trigger();
    TPrintJournalWindow *w = Ui->JournalWindow();
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(w->lblUnsettled->isVisible());
    EXPECT_TRUE(w->lblUnsettled->text().startsWith(QStringLiteral("Невідомо, чи надруковано аркушів: 2.")))
        << w->lblUnsettled->text().toStdString();
    EXPECT_TRUE(w->lblTotals->text().contains(QStringLiteral("невідомо, чи надруковано: 2")));
    // The rows of the sheets to settle stand out and say so.
    const QModelIndex status = w->tvRecords->model()->index(0, 7);
    EXPECT_EQ(w->tvRecords->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Стан"));
    EXPECT_EQ(status.data().toString(), QStringLiteral("невідомо, чи надруковано"));
    EXPECT_TRUE(status.data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(w->tvRecords->model()->index(2, 7).data(Qt::BackgroundRole).isValid());
    for (QWidget *control : std::initializer_list<QWidget *>{w->cbUnsettled, w->btnSettle})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();

    // Only them, when asked.
    w->cbUnsettled->setChecked(true);
    EXPECT_EQ(w->ShownCount(), 2);
    // A printed sheet is not settled; spoiling waits for the settlement.
    w->cbUnsettled->setChecked(false);
    // Row 2 is confirmed, so settling is disabled; row 0 can be settled but not spoiled until it
    // is.
    w->tvRecords->selectRow(2);
    EXPECT_FALSE(w->btnSettle->isEnabled());
    w->tvRecords->selectRow(0);
    EXPECT_TRUE(w->btnSettle->isEnabled());
    EXPECT_FALSE(w->btnSpoil->isEnabled());

    // One spoiled (the dialog names it), the other not printed.
    QList<TJournalRecord> named;
    w->AskSettle = [&](const QList<TJournalRecord> &sheets, const QStringList &) {
        named = sheets;
        return std::optional<TSettleAnswer>(TSettleAnswer{TSettlement::Spoiled, QStringLiteral("застряг у принтері")});
    };
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    w->btnSettle->click();
    ASSERT_EQ(named.size(), 1);
    // The row settled is Василенко's: sent last, so shown first.
    EXPECT_TRUE(SheetLine(named[0]).startsWith(QStringLiteral("Василенко — В24 000003, титул ("))) << SheetLine(named[0]).toStdString();
    w->AskSettle = [&](const QList<TJournalRecord> &sheets, const QStringList &) {
        named = sheets;
        return std::optional<TSettleAnswer>(TSettleAnswer{TSettlement::NotPrinted, {}});
    };
    w->cbUnsettled->setChecked(true);
    // Only Бойко's sheet is left unsettled.
    ASSERT_EQ(w->ShownCount(), 1);
    w->tvRecords->selectRow(0);
    w->btnSettle->click();
    // With nothing left to settle, the banner hides.
    EXPECT_FALSE(w->lblUnsettled->isVisible());
    w->cbUnsettled->setChecked(false);
    // Of three rows, the one settled as not printed is not counted, leaving two sheets: one
    // spoiled, one usable.
    EXPECT_TRUE(w->lblTotals->text().startsWith(QStringLiteral("Аркушів: 2, зіпсовано: 1, придатних: 1")))
        << w->lblTotals->text().toStdString();
    for (const TJournalRecord &r : Records()) {
        SCOPED_TRACE(r.Sheet.Graduate.toStdString());
        if (r.Sheet.Graduate == QStringLiteral("Антоненко")) {
            // Graduate 0's sheet was confirmed when it was recorded, so it has no settler.
            EXPECT_TRUE(r.SettledBy.isEmpty());
            continue;
        }
        EXPECT_EQ(r.SettledBy, SystemUserName());
        EXPECT_GE(r.SettledAt, before);
        EXPECT_EQ(r.Status, r.Sheet.Graduate == QStringLiteral("Бойко") ? TSheetStatus::NotPrinted : TSheetStatus::Printed);
        EXPECT_EQ(r.Spoiled, r.Sheet.Graduate == QStringLiteral("Василенко"));
    }
    // The blank settled as not printed is a clean blank: printed without a question.
    Asked.clear();
    // Graduate 1's blank counts as not printed, so no reprint question is asked.
    PrintGraduate(1);
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Drawn, QList<int>{1});
}

TEST_F(PrintJournalWindow, TheWindowAndTheTerminalShareOneJournal)
{
    // The journal's window stays open while the window prints and the
    // terminal reads, twenty times over.
    Window->findChild<QAction *>(QStringLiteral("acPrintJournal"))->trigger();
    TPrintJournalWindow *w = Ui->JournalWindow();
    ASSERT_TRUE(w->isVisible());
    Answer = TReprintAnswer::PrintAll;
    const QString journal = TPrintJournal::DefaultPath(State->Folders);
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        // round % 3 cycles through graduates 1, 2, 0, so from round 4 on each print repeats an
        // earlier one and is asked about; Answer prints it anyway.
        PrintGraduate(round % 3);
        ASSERT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        EXPECT_EQ(w->ShownCount(), round);
        // The blanker program, run with the journal argument on the same data folder, reads the
        // journal while the window keeps it open.
        const test::TBlankerRun terminal = test::RunBlanker({QStringLiteral("journal")}, State->Folders.UserDataDir);
        ASSERT_EQ(terminal.status, 0) << terminal.err.toStdString();
        // The summary line after each print counts every sheet printed so far.
        EXPECT_TRUE(terminal.Text().endsWith(QStringLiteral("Аркушів: %1, зіпсовано: 0 (усі записи).\n").arg(round)))
            << terminal.Text().toStdString();
        w->Refresh();
        EXPECT_EQ(w->ShownCount(), round);
        // An empty status line means the refresh met no error.
        EXPECT_TRUE(w->lblStatus->text().isEmpty()) << w->lblStatus->text().toStdString();
    }
    EXPECT_EQ(Records().size(), 20);
    EXPECT_TRUE(QDir(State->Folders.UserDataDir).entryList({QStringLiteral("*damaged*")}, QDir::Files).isEmpty());
    QString error;
    EXPECT_EQ(Queue.WaitForPdfs(20, &error).size(), 20) << error.toStdString();
}

TEST_F(PrintJournalWindow, AJournalThatCannotBeUsedPrintsNothingAndSaysWhy)
{
    // A sound journal is made first, then marked below as another program's.
    const QString path = TPrintJournal::DefaultPath(State->Folders);
    {
        TPrintJournal journal(path);
        ASSERT_TRUE(journal.Open());
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("by-hand"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        // The exec's result is not checked here; the message below shows the mark took.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA application_id=7"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("by-hand"));
    const QByteArray before = ReadAll(path);
    // The group print refuses before drawing anything: one message with the reason, no sheet, and
    // the file unchanged.
    Window->printTab()->acPrintGroupExecute();
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'\n').toStdString();
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Нічого не надруковано"))) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("база даних іншої програми")));
    EXPECT_TRUE(Drawn.isEmpty());
    EXPECT_EQ(ReadAll(path), before);
    QString error;
    // No PDF may appear within the wait.
    EXPECT_TRUE(Queue.WaitForPdfs(0, &error, 3000).isEmpty());
}

TEST_F(PrintJournalWindow, SkippingWhenEverySheetWasPrintedSaysSo)
{
    // All three graduates are printed first.
    Window->printTab()->acPrintGroupExecute();
    ASSERT_EQ(Records().size(), 3);
    Drawn.clear();
    Answer = TReprintAnswer::SkipPrinted;
    Window->printTab()->acPrintGroupExecute();
    ASSERT_EQ(Asked.size(), 1);
    // The question already warns that skipping leaves nothing to print.
    EXPECT_TRUE(Asked[0].Text.contains(QStringLiteral("«Пропустити надруковані» не надрукує нічого"))) << Asked[0].Text.toStdString();
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'\n').toStdString();
    // Chosen anyway, it sends nothing and says all 3 sheets are already printed.
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Усі аркуші (3) уже надруковано, тож нічого не надіслано на принтер.")))
        << Messages[0].toStdString();
    EXPECT_TRUE(Drawn.isEmpty());
    EXPECT_EQ(Records().size(), 3);
}
