/*
 * Tests of the column structure model: sections of an ini-style .str file become columns in three
 * part lists (left, centre, right) sorted by Order, and options come from [Misc]. Saving writes
 * them back into the file. Each test gets a TAppState whose folders sit in a temporary directory
 * and records the two change signals. Both signals are posted, so a test must call processEvents
 * before it counts them and must clear the records after a load it does not want to count.
 */
#include "layout/structure.h"
#include "text/ini_document.h"
#include "text/text_encoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

// Collects each item's Name in list order, so that a whole part can be compared with one expected
// list.
QStringList Names(const TPosList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names.append(list.GetItem(i)->Name());
    return names;
}

// An ASSERT in a void helper returns only from the helper, so a failed write still lets the
// calling test run on and fail later.
void WriteText(const QString &path, const QString &text)
{
    ASSERT_TRUE(WriteFileAtomically(path, text.toUtf8()));
}

class StructureTest : public ::testing::Test {
protected:
    // Both signals are connected before any load, so every posted signal from every load is
    // recorded.
    StructureTest()
    {
        TFolders folders;
        folders.ExeDir = dir.path() + QStringLiteral("/exe/"); // no default.str there
        folders.TempDir = dir.path() + QStringLiteral("/temp/");
        state = std::make_unique<TAppState>(folders);
        // Keeps each parts-mode signal as a pair, in the order it is delivered; tests check both
        // the count and the values.
        QObject::connect(&model(), &TStructureModel::PartsCountChanged, [this](bool three, bool sw) {
            posted.append({three, sw});
        });
        // Counts structure-change notifications; tests reset it after loading so that only the
        // edits they make are counted.
        QObject::connect(&model(), &TStructureNotifier::BlankStructureChanged, [this] { ++redraws; });
    }
    TStructureModel &model() { return *state->Structure; }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    std::unique_ptr<TAppState> state;
    // One entry per delivered PartsCountChanged, first value three parts, second the other flag.
    QList<QPair<bool, bool>> posted;
    int redraws = 0;
};

} // namespace

// [Misc] and [PartTypes] are not columns; every other section is one, placed by its Part and
// sorted by its Order.
TEST_F(StructureTest, SectionsBecomeColumnsSortedByOrder)
{
    WriteText(path("a.str"), QStringLiteral("[Misc]\nMarksColCount=3\n[PartTypes]\nLeftType=2\n"
                                            "[A]\nPart=0\nOrder=2\n[B]\nPart=0\nOrder=1\n[C]\n"));
    ASSERT_TRUE(model().LoadFieldPos(path("a.str"), false));
    // B has Order 1 and A has Order 2, so B comes first although A is written first.
    EXPECT_EQ(Names(model().LeftFields), (QStringList{"B", "A"}));
    EXPECT_EQ(Names(model().CenterFields), QStringList{"C"});
    EXPECT_TRUE(model().RightFields.IsEmpty());
    const TFieldPos *c = model().CenterFields.GetItem(0);
    // [C] has no keys at all, so these are the defaults: Part 1 (centre), Order 30, one row, used,
    // no first-line shift.
    EXPECT_EQ(c->Part(), 1);
    EXPECT_EQ(c->Order(), 30);
    EXPECT_EQ(c->RowCount(), 1);
    EXPECT_TRUE(c->Used());
    EXPECT_EQ(c->FirstLineShift(), 0);
    EXPECT_EQ(c->IniFileName(), path("a.str"));
}

// A Part outside 0..2 drops the section on reading, and the save writes no section for it.
TEST_F(StructureTest, ColumnOfNoPartIsDroppedAndNotWrittenBack)
{
    WriteText(path("b.str"), QStringLiteral("[Odd]\nPart=7\n[Fine]\nPart=2\n"));
    ASSERT_TRUE(model().LoadFieldPos(path("b.str"), false));
    EXPECT_EQ(model().FindField(QStringLiteral("Odd")), nullptr);
    EXPECT_EQ(Names(model().RightFields), QStringList{"Fine"});
    ASSERT_TRUE(model().SaveFieldPos(path("saved.str")));
    const TIniDocument saved(path("saved.str"));
    EXPECT_FALSE(saved.sectionExists(QStringLiteral("Odd")));
    EXPECT_TRUE(saved.sectionExists(QStringLiteral("Fine")));
}

// Checks TPosList on its own, with no model and no file.
TEST(PosList, ItemsLastUsedAndLineCount)
{
    TPosList list(0);
    // An empty list returns null for any index and -1 for the last used one.
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetLastUsedIndex(), -1);

    auto add = [&](const char *caption, int rows, bool used) {
        auto f = std::make_unique<TFieldPos>(QStringLiteral("F%1").arg(list.Count()), nullptr);
        f->SetCaption(QString::fromUtf8(caption));
        f->SetRowCount(rows);
        f->SetUsed(used);
        list.Add(std::move(f));
    };
    add("Місце~народження", 3, true);
    add("Освіта", 1, true);
    add("Не друкується", 5, false);
    // Only the two used items count; the unused five-row item adds nothing.
    EXPECT_EQ(list.LineCount(), 5); // 4 + 1 + 0
    // An index equal to Count is out of range and gives null rather than failing.
    EXPECT_EQ(list.GetItem(list.Count()), nullptr);
    EXPECT_EQ(list.GetLastUsedIndex(), 1);
    list.GetItem(0)->SetUsed(false);
    list.GetItem(1)->SetUsed(false);
    // With no item used, both the last used index and the line count fall back to their empty
    // values.
    EXPECT_EQ(list.GetLastUsedIndex(), -1);
    EXPECT_EQ(list.LineCount(), 0);

    TPosList empty(1);
    auto f = std::make_unique<TFieldPos>(QStringLiteral("E"), nullptr);
    f->SetRowCount(4);
    empty.Add(std::move(f));
    EXPECT_EQ(empty.LineCount(), 3); // an empty heading counts RowCount - 1
}

// A setter given the value the column already has posts nothing, and SetOrder posts nothing even
// when the order changes.
TEST_F(StructureTest, OnlyEffectiveChangesPostARedrawAndOrderNever)
{
    WriteText(path("c.str"), QStringLiteral("[X]\nCaption=Графа\nPart=1\nRowCount=2\n"));
    ASSERT_TRUE(model().LoadFieldPos(path("c.str"), false));
    QCoreApplication::processEvents();
    redraws = 0;
    TFieldPos *x = model().CenterFields.GetItem(0);
    // Order is 30 by default, so this is a real change, and still no redraw follows.
    x->SetOrder(5);
    x->SetRowCount(2);
    x->SetCaption(QStringLiteral("Графа"));
    x->SetUsed(true);
    x->SetPart(1);
    x->SetFirstLineShift(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws, 0);

    x->SetRowCount(3);
    EXPECT_EQ(redraws, 0); // posted, not sent
    x->SetCaption(QStringLiteral("Інша~графа"));
    x->SetUsed(false);
    QCoreApplication::processEvents();
    // RowCount, Caption and Used each changed once, giving three posted notifications and no
    // merging.
    EXPECT_EQ(redraws, 3); // one per change
}

// Options are first set away from their defaults, so the test shows that a file without [Misc]
// resets them instead of keeping them.
TEST_F(StructureTest, FileWithoutMiscGivesTheDefaultOptions)
{
    model().Options.MarksColCount = 5;
    model().Options.PrintSumWord = true;
    model().Options.LeftSubjCount = 10;
    WriteText(path("d.str"), QStringLiteral("[SurnamePos]\nPart=2\n"));
    ASSERT_TRUE(model().LoadFieldPos(path("d.str"), true));
    // The whole option set must equal a default-built one, and the checks below pin down what
    // those defaults are.
    EXPECT_EQ(model().Options, TStructureOptions{});
    const TStructureOptions &o = model().Options;
    EXPECT_EQ(o.MarksColCount, 3);
    EXPECT_TRUE(o.ShowHourSum);
    EXPECT_TRUE(o.ShowCreditSum);
    EXPECT_FALSE(o.PrintSumWord);
    EXPECT_EQ(o.LeftSubjCount, 34);
    EXPECT_EQ(o.CenterSubjCount, 36);
    EXPECT_EQ(o.RightSubjCount, 36);
    EXPECT_TRUE(o.bShowRegNumWords);
    EXPECT_FALSE(o.SeparateDiplomName);
    EXPECT_TRUE(o.StupinNearVote);
    EXPECT_TRUE(o.AttInfoWithLines);
    // The parts mode goes out posted, after the reading.
    EXPECT_TRUE(posted.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(posted.size(), 1);
    // With neither [Misc] nor [PartTypes] in the file, the signal carries true for both values.
    EXPECT_EQ(posted[0], qMakePair(true, true));
}

// The file is stored in Windows-1251; the captions and hints must come out as the same Cyrillic
// text.
TEST_F(StructureTest, WindowsCyrillicFileKeepsItsCaptions)
{
    ASSERT_TRUE(model().LoadFieldPos(QStringLiteral(BLANKER_TEST_DATA_DIR "/layout/cp1251.str"), false));
    ASSERT_EQ(Names(model().RightFields), (QStringList{"SurnamePos", "BirthdayPos"}));
    const TFieldPos *birthday = model().RightFields.GetItem(1);
    EXPECT_EQ(birthday->Caption(), QStringLiteral("Дата~народження"));
    EXPECT_EQ(birthday->Hint(), QStringLiteral("Дата народження випускника"));
    EXPECT_EQ(birthday->FirstLineShift(), 25);
    EXPECT_EQ(model().CenterFields.GetItem(0)->Caption(), QStringLiteral("Тип закладу освіти"));
    const TFieldPos *qwork = model().LeftFields.GetItem(0);
    EXPECT_EQ(qwork->Caption(), QStringLiteral("Кваліфікаційна робота"));
    EXPECT_FALSE(qwork->Used());
    EXPECT_EQ(qwork->RowCount(), 3);
    EXPECT_EQ(model().Options.MarksColCount, 5);
    EXPECT_EQ(model().Options.LeftSubjCount, 30);
    EXPECT_FALSE(model().Options.bShowRegNumWords);
    QCoreApplication::processEvents();
    ASSERT_EQ(posted.size(), 1);
    // This file's parts mode comes out as false for both values.
    EXPECT_EQ(posted[0], qMakePair(false, false));
}

// A round trip: the file is read, options and the parts mode are changed, it is saved, and a
// second state reads the result back.
TEST_F(StructureTest, SaveThenReadGivesTheSameColumnsAndOptionsWithoutPartTypes)
{
    ASSERT_TRUE(model().LoadFieldPos(QStringLiteral(BLANKER_TEST_DATA_DIR "/layout/cp1251.str"), false));
    model().Options.PrintSumWord = true;
    model().Options.RightSubjCount = 33;
    model().Options.StupinNearVote = false;
    // The parts mode is kept in the state, not in Options, and is saved as b3PartsMode in [Misc].
    state->b3PartsMode = false;
    ASSERT_TRUE(model().SaveFieldPos(path("round.str")));

    const TIniDocument saved(path("round.str"));
    EXPECT_FALSE(saved.sectionExists(QStringLiteral("PartTypes")));
    // The keys are compared in order, so changing the order in which they are written breaks this
    // check.
    EXPECT_EQ(saved.keys(QStringLiteral("BirthdayPos")),
              (QStringList{"Caption", "Part", "Order", "RowCount", "FirstLineShift", "Used", "Hint"}));
    EXPECT_EQ(saved.keys(QStringLiteral("Misc")),
              (QStringList{"b3PartsMode", "MarksColCount", "ShowHourSum", "ShowCreditSum", "PrintSumWord",
                           "LeftSubjCount", "CenterSubjCount", "RightSubjCount", "bShowRegNumWords",
                           "SeparateDiplomName", "StupinNearVote", "AttInfoWithLines"}));

    const TStructureOptions options = model().Options;
    // A second state with the same folders has its own structure, so reading the file there shares
    // nothing with the first model.
    TAppState other(state->Folders);
    bool threeParts = true;
    // Connected before loading so that the posted signal reaches this lambda at the processEvents
    // below.
    QObject::connect(other.Structure.get(), &TStructureModel::PartsCountChanged,
                     [&](bool three, bool) { threeParts = three; });
    ASSERT_TRUE(other.Structure->LoadFieldPos(path("round.str"), false));
    QCoreApplication::processEvents();
    EXPECT_FALSE(threeParts);
    EXPECT_EQ(other.Structure->Options, options);
    for (int part = 0; part < 3; ++part) {
        const TPosList &a = model().ListOfPart(part);
        const TPosList &b = other.Structure->ListOfPart(part);
        ASSERT_EQ(a.Count(), b.Count());
        for (int i = 0; i < a.Count(); ++i) {
            SCOPED_TRACE(a.GetItem(i)->Name().toStdString());
            EXPECT_EQ(b.GetItem(i)->Name(), a.GetItem(i)->Name());
            EXPECT_EQ(b.GetItem(i)->Caption(), a.GetItem(i)->Caption());
            EXPECT_EQ(b.GetItem(i)->Order(), a.GetItem(i)->Order());
            EXPECT_EQ(b.GetItem(i)->RowCount(), a.GetItem(i)->RowCount());
            EXPECT_EQ(b.GetItem(i)->FirstLineShift(), a.GetItem(i)->FirstLineShift());
            EXPECT_EQ(b.GetItem(i)->Used(), a.GetItem(i)->Used());
            EXPECT_EQ(b.GetItem(i)->Hint(), a.GetItem(i)->Hint());
        }
    }
}

// The model never read this file, yet saving into it keeps a key it does not know in [Misc] and a
// section it would drop on reading.
TEST_F(StructureTest, SavingKeepsOtherKeysOfTheFile)
{
    WriteText(path("keep.str"), QStringLiteral("[Misc]\nComment=мій\n[Extra]\nPart=9\n"));
    ASSERT_TRUE(model().SaveFieldPos(path("keep.str")));
    const TIniDocument saved(path("keep.str"));
    EXPECT_EQ(saved.readString(QStringLiteral("Misc"), QStringLiteral("Comment"), QString()), QStringLiteral("мій"));
    EXPECT_TRUE(saved.sectionExists(QStringLiteral("Extra")));
}

// ExeDir does not exist after construction, so it has to be made before the default file can be
// written there.
TEST_F(StructureTest, MissingFileReadsTheDefaultStructure)
{
    QDir().mkpath(state->Folders.ExeDir);
    WriteText(model().DefaultStrFile(), QStringLiteral("[InstTypePos]\nPart=1\n[Misc]\nMarksColCount=5\n"));
    // A missing file and an empty path both fall back to the default structure file in ExeDir.
    ASSERT_TRUE(model().LoadFieldPos(path("missing.str"), false));
    EXPECT_EQ(Names(model().CenterFields), QStringList{"InstTypePos"});
    EXPECT_EQ(model().Options.MarksColCount, 5);
    ASSERT_TRUE(model().LoadFieldPos(QString(), false));
    EXPECT_EQ(Names(model().CenterFields), QStringList{"InstTypePos"});
}

// A file with no sections is refused with a message, and the structure loaded before stays as it
// was.
TEST_F(StructureTest, UnreadableOrEmptyFileIsRefusedAndTheStructureStays)
{
    WriteText(path("good.str"), QStringLiteral("[SurnamePos]\nPart=2\n[Misc]\nMarksColCount=5\n"));
    ASSERT_TRUE(model().LoadFieldPos(path("good.str"), false));
    // The good load's signal is delivered and cleared first, so an empty record at the end proves
    // the refused load posted nothing.
    QCoreApplication::processEvents();
    posted.clear();

    QFile empty(path("empty.str"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("just some text\n");
    empty.close();
    QString error;
    EXPECT_FALSE(model().LoadFieldPos(path("empty.str"), false, &error));
    EXPECT_EQ(error, QStringLiteral("Неправильний формат файлу"));
    EXPECT_EQ(Names(model().RightFields), QStringList{"SurnamePos"});
    EXPECT_EQ(model().Options.MarksColCount, 5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted.isEmpty());
}

// The total word is cleared only when the hour total is turned off; turning off the credit total
// leaves it on.
TEST_F(StructureTest, NoHourTotalMeansNoTotalWord)
{
    model().Options.PrintSumWord = true;
    model().SetShowCreditSum(false); // the hour total is still on
    EXPECT_TRUE(model().Options.PrintSumWord);
    model().SetShowHourSum(false);
    EXPECT_FALSE(model().Options.PrintSumWord);
}

// MoveField takes the column, the target part and the target index; the orders in each part it
// touches are renumbered from 0.
TEST_F(StructureTest, MovingColumnsRenumbersAndKeepsTheCheckMark)
{
    WriteText(path("m.str"), QStringLiteral("[R0]\nPart=2\nOrder=0\n[R1]\nPart=2\nOrder=1\n"
                                            "[R2]\nPart=2\nOrder=2\nUsed=1\n[L0]\nPart=0\nOrder=5\nUsed=0\n"));
    ASSERT_TRUE(model().LoadFieldPos(path("m.str"), false));
    QCoreApplication::processEvents();
    redraws = 0;

    // The third column of the right part dragged to its top.
    TFieldPos *r2 = model().RightFields.GetItem(2);
    model().MoveField(r2, 2, 0);
    EXPECT_EQ(Names(model().RightFields), (QStringList{"R2", "R0", "R1"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model().RightFields.GetItem(i)->Order(), i);

    // A used column dropped into the empty centre part.
    model().MoveField(r2, 1, 0);
    EXPECT_EQ(Names(model().CenterFields), QStringList{"R2"});
    EXPECT_EQ(r2->Part(), 1);
    EXPECT_EQ(r2->Order(), 0);
    EXPECT_TRUE(r2->Used());
    EXPECT_EQ(Names(model().RightFields), (QStringList{"R0", "R1"}));
    EXPECT_EQ(model().RightFields.GetItem(1)->Order(), 1);

    // An unused column keeps its state when it moves.
    TFieldPos *l0 = model().LeftFields.GetItem(0);
    // Index 99 is past the end of the list, so the column goes last.
    model().MoveField(l0, 2, 99);
    EXPECT_EQ(Names(model().RightFields), (QStringList{"R0", "R1", "L0"}));
    EXPECT_FALSE(l0->Used());
    EXPECT_TRUE(model().LeftFields.IsEmpty());
    QCoreApplication::processEvents();
    // One redraw for each of the three moves.
    EXPECT_EQ(redraws, 3);
}

// The DiplomNamePos column and the SeparateDiplomName option exclude each other: switching either
// one on switches the other off.
TEST_F(StructureTest, DiplomaNameIsNeverPrintedTwice)
{
    WriteText(path("dn.str"), QStringLiteral("[DiplomNamePos]\nPart=1\nUsed=0\n[Misc]\nSeparateDiplomName=1\n"));
    ASSERT_TRUE(model().LoadFieldPos(path("dn.str"), false));
    TFieldPos *column = model().FindField(QStringLiteral("DiplomNamePos"));
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(model().Options.SeparateDiplomName);

    model().SetFieldUsed(column, true);
    EXPECT_TRUE(column->Used());
    EXPECT_FALSE(model().Options.SeparateDiplomName);

    model().SetSeparateDiplomName(true); // whichever column is selected
    EXPECT_TRUE(model().Options.SeparateDiplomName);
    EXPECT_FALSE(column->Used());
}
