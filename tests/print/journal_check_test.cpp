// The group check with the print journal: a blank the journal has as
// printed for another graduate is an error of the graduate whose sheet
// carries it; and a blank that two groups of the list of several groups
// carry is an error of both.

#include "grouplist/group_list.h"
#include "journal/journal_check.h"
#include "journal/print_journal.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;
using blanker::test::FoldersIn;

namespace {

TPupil Pupil(const QString &name, const QString &seria, const QString &number)
{
    TPupil p;
    p.FIO = name;
    p.Seria = seria;
    p.Number = number;
    return p;
}

} // namespace

TEST(JournalCheck, ABlankPrintedForAnotherGraduateIsAnErrorNamingWhenAndForWhom)
{
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    const QString path = TPrintJournal::DefaultPath(state.Folders);
    state.Pupils = {Pupil(QStringLiteral("Антоненко Анна"), QStringLiteral("В24"), QStringLiteral("000001")),
                    Pupil(QStringLiteral("Бойко Іван"), QStringLiteral("В24"), QStringLiteral("000002")),
                    Pupil(QStringLiteral("Гнатюк Ірина"), QStringLiteral("В24"), QStringLiteral("000003")),
                    Pupil(QStringLiteral("Дяченко Олег"), QStringLiteral("В24"), QStringLiteral("000004")),
                    Pupil(QStringLiteral("Євтух Марта"), QStringLiteral("ВА"), QStringLiteral("000005"))};

    // No journal yet: nothing to say, and no journal made by the check.
    TGroupCheck none;
    CheckAgainstJournal(none, state, path);
    EXPECT_TRUE(none.Problems.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));

    {
        TPrintJournal journal(path);
        ASSERT_TRUE(journal.Open());
        TJournalJob job;
        job.PrintedAt = QDateTime(QDate(2026, 6, 1), QTime(9, 30));
        job.Printer = QStringLiteral("Canon");
        job.Group = QStringLiteral("КН-31");
        job.Sheets = {
            {QStringLiteral("Антоненко  анна"), QStringLiteral("В24"), QStringLiteral("000001"), {}, pTitul}, // the same graduate
            {QStringLiteral("Ярошенко Богдан"), QStringLiteral("В24"), QStringLiteral("000002"), {}, pBack},  // another
            {QStringLiteral("Ярошенко Ольга"), QStringLiteral("В24"), QStringLiteral("000003"), {}, pTitul},  // spoiled below
            {QStringLiteral("Ярошенко Петро"), QStringLiteral("В25"), QStringLiteral("000004"), {}, pTitul},  // another series
            {QStringLiteral("Ярошенко Марія"), QStringLiteral("ВА"), QStringLiteral("000005"), {}, pTitul},   // unconfirmed
        };
        QString error;
        qint64 jobId = 0;
        ASSERT_TRUE(journal.RecordSent(job, &jobId, &error)) << error.toStdString();
        ASSERT_TRUE(journal.ConfirmJob(jobId, &error));
        // The third and the fifth spoiled; the fifth printed again, unconfirmed.
        const QList<TJournalRecord> records = journal.Records();
        QList<qint64> spoil;
        for (const TJournalRecord &r : records)
            if (r.Sheet.Number == QLatin1String("000003") || r.Sheet.Number == QLatin1String("000005"))
                spoil << r.Id;
        ASSERT_TRUE(journal.MarkSpoiled(spoil, QStringLiteral("зсув"), QStringLiteral("registrar"),
                                        QDateTime::currentDateTime(), &error));
        TJournalJob later = job;
        later.Sheets = {job.Sheets[4]};
        qint64 unconfirmed = 0;
        ASSERT_TRUE(journal.RecordSent(later, &unconfirmed, &error)) << error.toStdString();
    }
    TGroupCheck check;
    TCheckProblem own;
    own.Pupil = 3;
    own.Field = QStringLiteral("дата народження");
    own.Text = QStringLiteral("немає дати народження");
    AddCheckProblems(check, {own});
    CheckAgainstJournal(check, state, path);
    ASSERT_EQ(check.Errors, 3) << CheckTable(state, check).toStdString();
    // In their places: by graduate.
    EXPECT_EQ(check.Problems[0].Pupil, 1);
    EXPECT_EQ(check.Problems[0].Field, QStringLiteral("номер диплома"));
    EXPECT_EQ(check.Problems[0].Spread, pNone); // the blank of both spreads
    EXPECT_EQ(check.Problems[0].Text,
              QStringLiteral("бланк В24 000002 уже надруковано 01.06.2026 о 09:30 для «Ярошенко Богдан» (група КН-31, зворот)"));
    EXPECT_EQ(check.Problems[1].Pupil, 3);
    EXPECT_EQ(check.Problems[2].Pupil, 4);
    EXPECT_TRUE(check.Problems[2].Text.endsWith(QStringLiteral("; невідомо, чи той аркуш надруковано")))
        << check.Problems[2].Text.toStdString();

    // A journal that cannot be read: a warning of the group, the rest unchanged.
    TGroupCheck unread;
    CheckAgainstJournal(unread, state, dir.path()); // a folder, not a journal
    ASSERT_EQ(unread.Warnings, 1);
    EXPECT_EQ(unread.Errors, 0);
    EXPECT_EQ(unread.Problems[0].Pupil, -1);
    EXPECT_TRUE(unread.Problems[0].Text.startsWith(QStringLiteral("чи не надруковано ці бланки раніше, не перевірено")));
}

TEST(JournalCheck, ABlankOfTwoGroupsOfTheListIsAnErrorOfBoth)
{
    QTemporaryDir dir;
    QStringList sheets;
    for (const char *name : {"КН-41.xlsx", "КН-42.xlsx", "КН-43.xlsx", "КН-44.xlsx"}) {
        sheets << dir.filePath(QString::fromUtf8(name));
        test::WriteAll(sheets.last(), "");
    }
    TGroupList list;
    ASSERT_EQ(list.Add(sheets).size(), 4);
    auto set = [&](int row, int errors, QList<QPair<QString, QString>> blanks, TGroupState state = TGroupState::Checked) {
        list[row].Errors = errors;
        list[row].Blanks = std::move(blanks);
        list[row].State = state;
    };
    set(0, 1, {{QStringLiteral("В24 000001"), QStringLiteral("Бойко Іван")}, {QStringLiteral("В24 000002"), QStringLiteral("Гнатюк Ірина")}});
    set(1, 0, {{QStringLiteral("В24 000002"), QStringLiteral("Дяченко Олег")}, {QStringLiteral("В24 000003"), QStringLiteral("Євтух Марта")}});
    set(2, 0, {{QStringLiteral("ВА 000001"), QStringLiteral("Жук Павло")}});
    set(3, 0, {{QStringLiteral("В24 000001"), QStringLiteral("Зінченко Ліна")}}, TGroupState::Failed); // not read
    list.FindSharedBlanks();
    EXPECT_EQ(list.at(0).Errors, 2);
    EXPECT_EQ(list.at(0).SharedBlanks, QStringList{QStringLiteral("бланк В24 000002 (Гнатюк Ірина) є й у групі КН-42 (Дяченко Олег)")});
    EXPECT_EQ(list.at(1).Errors, 1);
    EXPECT_EQ(list.at(1).SharedBlanks, QStringList{QStringLiteral("бланк В24 000002 (Дяченко Олег) є й у групі КН-41 (Гнатюк Ірина)")});
    EXPECT_EQ(list.at(2).Errors, 0);
    EXPECT_EQ(list.RowsWithErrors(), (QList<int>{0, 1, 3}));
    // Found again (after a check or a removal): counted once.
    list.FindSharedBlanks();
    EXPECT_EQ(list.at(0).Errors, 2);
    list.Remove(1);
    list.FindSharedBlanks();
    EXPECT_EQ(list.at(0).Errors, 1);
    EXPECT_TRUE(list.at(0).SharedBlanks.isEmpty());
}
