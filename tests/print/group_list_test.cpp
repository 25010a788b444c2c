// The list of several groups without the window: the list file, the sheets
// of a folder, each group checked in a state of its own with its own shared
// data, what tells a check stale, and the state line of a group.

#include "grouplist/group_list.h"

#include "faculty_sheets.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace blanker;
using namespace blanker::test;

namespace {

class GroupList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sheets.isValid() && user.isValid());
        ASSERT_TRUE(WriteFaculty(QDir(sheets.path())));
    }
    QString Sheet(const char *name) const { return QDir(sheets.path()).filePath(QString::fromUtf8(name)); }

    QTemporaryDir sheets, user;
};

} // namespace

TEST_F(GroupList, FolderListsGradeSheetsOnly)
{
    // Lock files of office programs, shared data and other files are no groups.
    WriteAll(Sheet("~$КН-41.xlsx"), "lock");
    WriteAll(Sheet(".~lock.КН-42.xlsx#"), "lock");
    WriteAll(Sheet("примітки.txt"), "text");
    QDir(sheets.path()).mkdir(QStringLiteral("архів"));
    ASSERT_TRUE(WriteGroupSheet(Sheet("архів/КН-31.xlsx"), 1));
    WriteAll(Sheet("КН-44.ods"), "any"); // only the name is looked at
    const QStringList found = GradeSheetsInFolder(sheets.path());
    QStringList names;
    for (const QString &f : found)
        names << QFileInfo(f).fileName();
    EXPECT_EQ(names, (QStringList{"КН-41.xlsx", "КН-42.xlsx", "КН-43.xlsx", "КН-44.ods"}));
}

TEST_F(GroupList, TheSameSheetTwiceIsOneGroup)
{
    TGroupList list;
    EXPECT_EQ(list.Add({Sheet("КН-41.xlsx"), Sheet("КН-42.xlsx")}), (QList<int>{0, 1}));
    EXPECT_EQ(list.Add({Sheet("КН-42.xlsx"), sheets.path() + QStringLiteral("/./КН-41.xlsx"), Sheet("КН-43.xlsx")}),
              (QList<int>{2}));
    EXPECT_EQ(list.at(2).Name, QStringLiteral("КН-43"));
    list.Remove(0);
    EXPECT_EQ(list.Sheets(), (QStringList{Sheet("КН-42.xlsx"), Sheet("КН-43.xlsx")}));
}

TEST_F(GroupList, ListFileRoundTripAndBadFiles)
{
    // Sheets under the list's folder are written relative to it, others whole.
    QTemporaryDir other;
    const QString outside = QDir(other.path()).filePath(QStringLiteral("ФІ-11.xlsx"));
    const QStringList written = {Sheet("КН-42.xlsx"), Sheet("КН-41.xlsx"), outside};
    const QString listFile = Sheet("червень.txt");
    QString error;
    ASSERT_TRUE(SaveGroupListFile(listFile, written, &error)) << error.toStdString();
    const QString text = QString::fromUtf8(ReadAll(listFile));
    EXPECT_TRUE(text.contains(QStringLiteral("\nКН-42.xlsx\nКН-41.xlsx\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(outside)) << text.toStdString();

    // The folder moved with its list: the relative sheets follow it.
    QTemporaryDir moved;
    const QString movedList = QDir(moved.path()).filePath(QStringLiteral("список.txt"));
    ASSERT_TRUE(QFile::copy(listFile, movedList));
    QStringList read;
    ASSERT_TRUE(LoadGroupListFile(movedList, &read, &error)) << error.toStdString();
    EXPECT_EQ(read, (QStringList{QDir(moved.path()).filePath(QStringLiteral("КН-42.xlsx")),
                                 QDir(moved.path()).filePath(QStringLiteral("КН-41.xlsx")), outside}));

    // Blank lines, comments and Windows line ends are nothing.
    WriteAll(listFile, "# мій список\r\n\r\n  КН-43.xlsx  \r\n");
    ASSERT_TRUE(LoadGroupListFile(listFile, &read, &error)) << error.toStdString();
    EXPECT_EQ(read, QStringList{Sheet("КН-43.xlsx")});
    // A CR alone ends a line too (it is no part of a name).
    WriteAll(listFile, "КН-43.xlsx\rКН-44.xlsx\r");
    ASSERT_TRUE(LoadGroupListFile(listFile, &read, &error)) << error.toStdString();
    EXPECT_EQ(read, (QStringList{Sheet("КН-43.xlsx"), Sheet("КН-44.xlsx")}));

    // Names a line would lose or read otherwise (blanks around them, a "#"
    // or a quote first) come back as they were.
    const QStringList odd = {Sheet(" КН-44.xlsx"), Sheet("\u00a0КН-45.xlsx"), Sheet("#КН-46.xlsx"),
                             Sheet("\"КН-47\".xlsx"), QDir(other.path()).filePath(QStringLiteral(" ФІ-12.xlsx"))};
    ASSERT_TRUE(SaveGroupListFile(listFile, odd, &error)) << error.toStdString();
    ASSERT_TRUE(LoadGroupListFile(listFile, &read, &error)) << error.toStdString();
    EXPECT_EQ(read, odd) << ReadAll(listFile).toStdString();
    // A line break has no place in a line.
    EXPECT_FALSE(SaveGroupListFile(listFile, {Sheet("КН\n48.xlsx")}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("містить розрив рядка"))) << error.toStdString();

    struct Bad {
        const char *what;
        QByteArray bytes;
        const char *said;
    };
    const QList<Bad> bad = {
        {"a sheet instead of a list", ReadAll(Sheet("КН-41.xlsx")), "не є списком груп"},
        {"a line that is no grade sheet", "КН-41.xlsx\nрозклад.docx\n", "«розклад.docx» — не оціночна відомість"},
        {"no file at all", QByteArray(), "Не вдалося відкрити список груп"},
    };
    for (const Bad &b : bad) {
        const QString file = Sheet("поганий.txt");
        QFile::remove(file);
        if (!b.bytes.isNull())
            WriteAll(file, b.bytes);
        QStringList kept = {QStringLiteral("попередній")};
        error.clear();
        EXPECT_FALSE(LoadGroupListFile(file, &kept, &error)) << b.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(b.said))) << b.what << ": " << error.toStdString();
        EXPECT_TRUE(kept.isEmpty()) << b.what;
    }

    // A list that cannot be written says so and leaves the old one.
    const QString inMissingFolder = Sheet("немає/список.txt");
    EXPECT_FALSE(SaveGroupListFile(inMissingFolder, written, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Не вдалося записати список груп"))) << error.toStdString();
}

TEST_F(GroupList, EachGroupCheckedWithItsOwnSharedData)
{
    TGroupSession session(FoldersIn(user));
    QString error;
    ASSERT_TRUE(session.Prepare(&error)) << error.toStdString();
    TGroupList list;
    list.Add({Sheet("КН-41.xlsx"), Sheet("КН-42.xlsx"), Sheet("КН-43.xlsx"), Sheet("КН-45.xlsx")});
    // Checked in an order where a faulty group comes before a clean one: nothing carries over.
    for (const int row : {1, 0, 2, 3})
        session.Check(list[row]);

    struct Expect {
        const char *name;
        int graduates;
        const char *shared;
        bool own;
        bool errors;
        TGroupState state;
    };
    const QList<Expect> expected = {
        {"КН-41", 2, "КН-41.shd", true, false, TGroupState::Checked},
        {"КН-42", 3, "КН-42.shd", true, true, TGroupState::Checked},
        {"КН-43", 2, "default.shd", false, false, TGroupState::Checked},
        {"КН-45", 0, "default.shd", false, false, TGroupState::Failed},
    };
    for (int i = 0; i < expected.size(); ++i) {
        const Expect &e = expected[i];
        const TGroupEntry &g = list.at(i);
        EXPECT_EQ(g.Name, QString::fromUtf8(e.name));
        EXPECT_EQ(g.Graduates, e.graduates) << e.name;
        EXPECT_EQ(QFileInfo(g.SharedFile).fileName(), QString::fromUtf8(e.shared)) << e.name;
        EXPECT_EQ(g.OwnShared, e.own) << e.name;
        EXPECT_EQ(g.Errors > 0, e.errors) << e.name << ": " << g.Errors;
        EXPECT_EQ(g.State, e.state) << e.name;
    }
    EXPECT_TRUE(list.at(3).Message.contains(QStringLiteral("не знайдено"))) << list.at(3).Message.toStdString();
    EXPECT_EQ(list.RowsWithErrors(), (QList<int>{1, 3}));
    EXPECT_EQ(list.TotalGraduates(), 7);

    // Loading a group brings its own qualification; the default group's is the default set's (empty here).
    QString shared;
    QStringList messages;
    const QList<QPair<const char *, QString>> qualification = {
        {"КН-42.xlsx", QStringLiteral("Магістр інженерії")},
        {"КН-43.xlsx", QString()},
        {"КН-41.xlsx", QStringLiteral("Бакалавр інформатики")},
    };
    for (const auto &[sheet, expectedText] : qualification) {
        ASSERT_TRUE(session.Load(Sheet(sheet), &shared, &messages, &error)) << error.toStdString();
        EXPECT_EQ(session.shared().MemoLines(QStringLiteral("mmQualification")).join(u' '), expectedText) << sheet;
    }
}

TEST_F(GroupList, StateTellsEverythingThatHappenedToTheGroup)
{
    struct TCase {
        TGroupState check;
        int titles, backs;
        bool pdf;
        const char *expected;
    };
    const TCase cases[] = {
        {TGroupState::Waiting, 0, 0, false, "очікує перевірки"},
        {TGroupState::Checked, 0, 0, false, "перевірено"},
        {TGroupState::Checked, 25, 25, true, "перевірено, надруковано, збережено у PDF"},
        {TGroupState::Checked, 25, 0, false, "перевірено, надруковано титули"},
        {TGroupState::Checked, 12, 0, false, "перевірено, надруковано титули (12 з 25)"},
        {TGroupState::Checked, 0, 25, true, "перевірено, надруковано звороти, збережено у PDF"},
        {TGroupState::Checked, 25, 12, false, "перевірено, надруковано (титулів 25, зворотів 12)"},
        {TGroupState::Failed, 25, 25, false, "помилка, надруковано"},
        {TGroupState::Checked, 0, 0, true, "перевірено, збережено у PDF"},
    };
    for (const TCase &c : cases) {
        TGroupEntry e;
        e.Graduates = 25;
        e.State = c.check;
        e.TitlesPrinted = c.titles;
        e.BacksPrinted = c.backs;
        e.SavedPdf = c.pdf;
        EXPECT_EQ(GroupStateText(e), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST_F(GroupList, ACheckGoesStaleWhenItsSheetOrSharedDataChangesOnDisk)
{
    TGroupSession session(FoldersIn(user));
    QString error;
    ASSERT_TRUE(session.Prepare(&error)) << error.toStdString();
    TGroupList list;
    list.Add({Sheet("КН-41.xlsx"), Sheet("КН-43.xlsx"), Sheet("КН-45.xlsx")});
    for (int row = 0; row < list.size(); ++row)
        session.Check(list[row]);
    const auto stale = [&] {
        QList<int> rows;
        for (int row = 0; row < list.size(); ++row)
            if (session.Stale(list.at(row)))
                rows << row;
        return rows;
    };
    EXPECT_EQ(stale(), QList<int>());

    // Each change makes only its own group stale, and a new check makes it fresh.
    const QList<QPair<QString, std::function<void()>>> changes = {
        {QStringLiteral("the sheet rewritten"), [&] { ASSERT_TRUE(WriteGroupSheet(Sheet("КН-41.xlsx"), 3)); }},
        {QStringLiteral("own shared data edited"),
         [&] { ASSERT_TRUE(WriteGroupShared(Sheet("КН-41.shd"), QStringLiteral("Бакалавр права"))); }},
        {QStringLiteral("own shared data appears"),
         [&] { ASSERT_TRUE(WriteGroupShared(Sheet("КН-43.shd"), QStringLiteral("Магістр права"))); }},
        {QStringLiteral("own shared data removed"), [&] { ASSERT_TRUE(QFile::remove(Sheet("КН-43.shd"))); }},
        {QStringLiteral("the missing sheet appears"), [&] { ASSERT_TRUE(WriteGroupSheet(Sheet("КН-45.xlsx"), 2)); }},
    };
    const QList<int> expected = {0, 0, 1, 1, 2};
    for (int i = 0; i < changes.size(); ++i) {
        QThread::msleep(20); // a time of change the file system can tell apart
        changes[i].second();
        EXPECT_EQ(stale(), QList<int>{expected[i]}) << changes[i].first.toStdString();
        session.Check(list[expected[i]]);
        EXPECT_EQ(stale(), QList<int>()) << changes[i].first.toStdString();
    }
    EXPECT_EQ(list.at(2).State, TGroupState::Checked);
    EXPECT_EQ(list.at(0).Graduates, 3);

    // The default shared data matters only to the groups without their own.
    ASSERT_TRUE(QDir().mkpath(FoldersIn(user).UserDataDir));
    ASSERT_TRUE(WriteGroupShared(FoldersIn(user).UserDataDir + QStringLiteral("default.shd"), QStringLiteral("Інше")));
    EXPECT_EQ(stale(), (QList<int>{1, 2}));
}
