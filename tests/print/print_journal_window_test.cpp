// The print journal in the main window, through a real CUPS queue: every
// sheet of a job recorded, the question before a spread printed before (for
// one graduate and for a group, each answer), and the window "Журнал друку"
// with its filters, totals, spoiled marks and exports.

#include "app/ui/main_window.h"
#include "cups_pdf_queue.h"
#include "journal/print_journal.h"
#include "journal/ui/print_journal_ui.h"
#include "journal/ui/print_journal_window.h"
#include "layout/layout_files.h"
#include "print/ui/print_tab.h"
#include "render/page_painter.h"
#include "test_files.h"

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

const QStringList kSurnames = {QStringLiteral("Антоненко"), QStringLiteral("Бойко"), QStringLiteral("Василенко")};

struct TAsked {
    QString Text;
    bool Group;
};

class PrintJournalWindow : public ::testing::Test {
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
        Window->AskHook = [this](QMessageBox::Icon, const QString &m, QMessageBox::StandardButtons buttons) {
            if (m.startsWith(QStringLiteral("На цьому аркуші перевірка знайшла помилок")) ||
                m.startsWith(QStringLiteral("Перевірка групи знайшла помилок")))
                return QMessageBox::Yes;
            Messages.append(m);
            return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        };
        Ui = Window->findChild<TPrintJournalUi *>(QStringLiteral("PrintJournalUi"));
        ASSERT_NE(Ui, nullptr);
        Ui->AskReprint = [this](const QString &text, bool group) {
            Asked.append({text, group});
            return Answer;
        };
        Window->printTab()->DrawSpread = [this](TPagePainter &p, int pupil, TPart, bool) {
            Drawn.append(pupil);
            p.SetCanvasFont(TFontFIO());
            p.TextOutMm(153, State->Pupils[pupil].FIO, 27.5);
            return QStringList();
        };
    }

    QList<TJournalRecord> Records()
    {
        TPrintJournal journal(TPrintJournal::DefaultPath(State->Folders));
        EXPECT_TRUE(journal.Open()) << journal.Error().toStdString();
        return journal.Records();
    }

    void PrintGraduate(int row)
    {
        List->setCurrentRow(row);
        Window->printTab()->acPrintExecute();
    }

    void CheckOnly(const QList<int> &rows)
    {
        for (int i = 0; i < List->count(); ++i)
            List->item(i)->setCheckState(rows.contains(i) ? Qt::Checked : Qt::Unchecked);
    }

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
    State->Print.ReverseOrder = true;
    Window->printTab()->acPrintGroupExecute();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_TRUE(Asked.isEmpty());
    QString error;
    const QString pdf = Queue.WaitForPdf(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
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
    EXPECT_EQ(names, kSurnames); // printed last graduate first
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
    State->CurrentPage = pBack; // another spread of the same graduate: no question
    PrintGraduate(1);
    EXPECT_TRUE(Asked.isEmpty());
    State->CurrentPage = pTitul;
    const QDateTime before = Records().last().PrintedAt;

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
    PrintGraduate(0);
    PrintGraduate(2);
    ASSERT_EQ(Records().size(), 2);
    Drawn.clear();
    struct TCase {
        TReprintAnswer answer;
        QList<int> printed;
    };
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
        EXPECT_EQ(w->Shown().size(), w->edGraduate->text() == QStringLiteral("а") ? 3 : 2)
            << w->edGraduate->text().toStdString();
    }
    ASSERT_EQ(w->Shown().size(), 2);
    EXPECT_EQ(w->Shown()[0].Sheet.Graduate, QStringLiteral("Антоненко"));
    EXPECT_TRUE(w->lblTotals->text().startsWith(QStringLiteral("Аркушів: 2, зіпсовано: 0")));
    w->edGraduate->clear();
    EXPECT_EQ(w->Shown().size(), 4);
    // Dates: from tomorrow nothing, to today everything.
    w->deFrom->setDate(QDate::currentDate().addDays(1));
    w->cbFrom->setChecked(true);
    EXPECT_TRUE(w->Shown().isEmpty());
    EXPECT_FALSE(w->btnXlsx->isEnabled());
    w->cbFrom->setChecked(false);
    w->deTo->setDate(QDate::currentDate());
    w->cbTo->setChecked(true);
    EXPECT_EQ(w->Shown().size(), 4);
    w->cbTo->setChecked(false);

    // Two sheets marked spoiled with a reason; who and when are kept.
    EXPECT_FALSE(w->btnSpoil->isEnabled());
    QStringList offered;
    std::optional<QString> reason = QStringLiteral("зім'ятий аркуш");
    w->AskReason = [&](const QStringList &o) {
        offered = o;
        return reason;
    };
    w->tvRecords->selectRow(0);
    w->tvRecords->selectionModel()->select(w->tvRecords->model()->index(3, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(w->btnSpoil->isEnabled());
    EXPECT_FALSE(w->btnUnmark->isEnabled()); // nothing spoiled among them
    const qint64 first = w->Shown()[0].Id, last = w->Shown()[3].Id;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    w->btnSpoil->click();
    EXPECT_TRUE(offered.contains(QStringLiteral("зсув друку")));
    EXPECT_EQ(w->lblTotals->text(), QStringLiteral("Аркушів: 4, зіпсовано: 2, придатних: 2 (усі записи)"));
    for (const TJournalRecord &r : Records()) {
        SCOPED_TRACE(r.Id);
        EXPECT_EQ(r.Spoiled, r.Id == first || r.Id == last);
        if (!r.Spoiled)
            continue;
        EXPECT_EQ(r.SpoiledReason, QStringLiteral("зім'ятий аркуш"));
        EXPECT_EQ(r.SpoiledBy, SystemUserName());
        EXPECT_GE(r.SpoiledAt, before);
    }
    // Cancelled: nothing changes.
    reason.reset();
    w->tvRecords->selectRow(1);
    w->btnSpoil->click();
    EXPECT_EQ(w->lblTotals->text(), QStringLiteral("Аркушів: 4, зіпсовано: 2, придатних: 2 (усі записи)"));
    // The spoiled title spread is no longer asked about.
    State->CurrentPage = pTitul;
    Asked.clear();
    PrintGraduate(0);
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(w->Shown().size(), 5); // the open window follows the journal
    // Unmarked again.
    int spoiledRow = -1;
    for (int i = 0; i < int(w->Shown().size()); ++i)
        if (w->Shown()[i].Spoiled)
            spoiledRow = i;
    ASSERT_GE(spoiledRow, 0);
    w->tvRecords->selectRow(spoiledRow);
    ASSERT_TRUE(w->btnUnmark->isEnabled());
    w->btnUnmark->click();
    EXPECT_TRUE(w->lblTotals->text().startsWith(QStringLiteral("Аркушів: 5, зіпсовано: 1")));

    // The export of what is shown.
    EXPECT_EQ(w->cbGroup->itemText(0), QStringLiteral("усі групи"));
    QTemporaryDir out;
    QString proposed;
    w->AskSaveFile = [&](const QString &, const QString &, const QString &name) {
        proposed = name;
        return out.filePath(QStringLiteral("книга"));
    };
    w->edGraduate->setText(QStringLiteral("антон"));
    ASSERT_EQ(w->Shown().size(), 3);
    w->btnXlsx->click();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".xlsx")));
    EXPECT_TRUE(ReadAll(out.filePath(QStringLiteral("книга.xlsx"))).startsWith("PK"));
    EXPECT_TRUE(w->lblStatus->text().contains(QStringLiteral("книга.xlsx")));
    w->btnCsv->click();
    const QStringList lines =
        QString::fromUtf8(ReadAll(out.filePath(QStringLiteral("книга.csv"))).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(lines[i].contains(QStringLiteral(";Антоненко;"))) << lines[i].toStdString();
    // A file that cannot be written: said, and nothing else changes.
    QStringList errors;
    w->ShowError = [&](const QString &text) { errors.append(text); };
    w->AskSaveFile = [&](const QString &, const QString &, const QString &) {
        return out.filePath(QStringLiteral("немає/книга.csv"));
    };
    w->btnCsv->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Не вдалося записати")));
}

TEST_F(PrintJournalWindow, DamagedJournalIsKeptAsideWithAMessageBeforePrinting)
{
    const QString path = TPrintJournal::DefaultPath(State->Folders);
    test::WriteAll(path, "this is not a journal");
    PrintGraduate(0);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'\n').toStdString();
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Журнал друку пошкоджено"))) << Messages[0].toStdString();
    EXPECT_EQ(Drawn, QList<int>{0});
    EXPECT_EQ(Records().size(), 1);
    const QStringList aside =
        QDir(State->Folders.UserDataDir).entryList({QStringLiteral("print-journal.damaged-*.sqlite")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadAll(State->Folders.UserDataDir + aside[0]), QByteArray("this is not a journal"));
}
