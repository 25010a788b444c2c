// The list of several groups without the window: the list file, the sheets
// of a folder, and each group checked in a state of its own with its own
// shared data.

#include "grouplist/group_list.h"

#include "faculty_sheets.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
