/*
 * Tests the settings store. A TAppState built over temporary folders is saved through
 * TSettingsStore to common.dat in the user data folder, then read back into a fresh TAppState. The
 * tests check defaults, round trips, damaged files, migration from the executable's folder, window
 * placement and the narrow updates that rewrite one part of the file. Free functions such as
 * ReadSettingsIni, WriteSettingsIni, ReadPrinterCorrections and AssignUnassignedCorrection are
 * driven directly on in-memory TIniDocument objects. The store's hooks are replaced by counting
 * lambdas, which shows how often each load or save calls them.
 */
#include "settings/settings_cipher.h"
#include "settings/settings_store.h"
#include "print/printer_adaptation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QDateTime>
#include <gtest/gtest.h>

#include "test_files.h"

using namespace blanker;
using namespace blanker::test;

TEST(SettingsStore, FirstStartTakesDefaultsAndRunsTheHooks)
{
    QTemporaryDir dir;
    // Each test that touches disk works inside its own QTemporaryDir, so no file is shared between
    // tests.
    TAppState state(FoldersIn(dir));
    TSettingsStore store(state);
    int shared = 0, layout = 0;
    store.OpenSharedData = [&] { ++shared; };
    store.InitLayout = [&] { ++layout; };
    // An empty QString means success; any other result is a message for the user. The false
    // argument asks for the full load, which is the one that runs InitLayout.
    EXPECT_EQ(store.LoadSettings(false), QString());
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(layout, 1);
    // Tags 1 to 5 all default to the same face, bold and italic; only tag 2 differs, taking size
    // 12 where the others take 11.
    for (int tag = 1; tag <= 5; ++tag) {
        const TDtkFont *font = state.FontByTag(tag);
        EXPECT_EQ(font->Name, QStringLiteral("Times New Roman"));
        EXPECT_EQ(font->Size, tag == 2 ? 12 : 11);
        EXPECT_TRUE(font->Bold);
        EXPECT_TRUE(font->Italic);
    }
    EXPECT_TRUE(state.Update.AutoCheckUpdate);
    EXPECT_TRUE(state.Print.AutoNext);
    EXPECT_FALSE(state.Print.PrintWithBlank);
    EXPECT_FALSE(state.Print.ReverseOrder);
    EXPECT_FALSE(state.Marks.UseECTS);
    EXPECT_EQ(state.Marks.EctsRanges, TMarkOptions::DefaultEctsRanges());
    EXPECT_EQ(state.Marks.MarkNames, TMarkOptions::DefaultMarkNames());
    // With no settings file at all, the default layout is default.mkt in ExeDir; compare the
    // default2p.mkt expected after b3PartsMode is switched off.
    EXPECT_EQ(state.DefaultMaket(), state.Folders.ExeDir + QStringLiteral("default.mkt"));

    // The partial load still reopens the shared data, so that counter reaches 2.
    EXPECT_EQ(store.LoadSettings(true), QString());
    EXPECT_EQ(layout, 1); // a partial load never re-opens the layout
    EXPECT_EQ(shared, 2);
}

TEST(SettingsStore, SaveAndLoadRoundTripEnciphered)
{
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    // The name mixes real line breaks with a "~". On reading, both come back as breaks.
    state.SchoolName = QStringLiteral("Київський університет\nФакультет~права\nКафедра");
    state.Print.AutoNext = false;
    state.Print.ReverseOrder = true;
    state.FontSchool.Name = QStringLiteral("Liberation Sans");
    state.FontSchool.Size = 14;
    state.FontSchool.Bold = false;
    TPrinterCorrection office;
    office.Xcorr = 1.5f;
    office.YFact2 = 119.5;
    // The correction is keyed by printer name, and Print.Printer names the same key, so the pair
    // must survive together.
    state.Print.Corrections.insert(QStringLiteral("Office_Laser"), office);
    state.Print.Printer = QStringLiteral("Office_Laser");
    state.ZView = 2;
    state.b3PartsMode = false;
    state.LastMaketFileName = QStringLiteral("/home/u/Макети/мій.mkt");
    state.Marks.UseECTS = true;
    state.Marks.EctsRanges[gA] = {95, 100};
    state.Marks.EctsOrder = {0, 0, 3};
    state.Marks.MarkSystem = 1;
    state.Marks.Mark12View = 1;
    state.Marks.MarkNames = TStringList{QStringLiteral("5=Чудово"), QStringLiteral("4=Добре")};
    TSettingsStore store(state);
    int savedShared = 0;
    store.SaveSharedData = [&] { ++savedShared; };
    // One save must call SaveSharedData exactly once.
    ASSERT_EQ(store.SaveSettings(), QString());
    EXPECT_EQ(savedShared, 1);

    // The plain text never rests on disk.
    const QDir user(state.Folders.UserDataDir);
    // Only the enciphered common.dat is written; no plain common.ini appears beside it, even for a
    // moment that outlasts the save.
    EXPECT_TRUE(user.exists(QStringLiteral("common.dat")));
    EXPECT_FALSE(user.exists(QStringLiteral("common.ini")));
    const QByteArray onDisk = ReadAll(store.DatFile());
    // Neither a key name nor the UTF-8 bytes of the school name may appear in the raw file.
    EXPECT_FALSE(onDisk.contains("sSchoolName"));
    EXPECT_FALSE(onDisk.contains(QStringLiteral("Київський").toUtf8()));

    // The second state shares the same Folders, so it reads the file just written rather than
    // starting from defaults.
    TAppState back(state.Folders);
    TSettingsStore backStore(back);
    EXPECT_EQ(backStore.LoadSettings(false), QString());
    // Three lines come back as three lines; a "~" typed in the name comes back as a break.
    EXPECT_EQ(back.SchoolName, QStringLiteral("Київський університет\nФакультет\nправа\nКафедра"));
    EXPECT_FALSE(back.Print.AutoNext);
    EXPECT_TRUE(back.Print.ReverseOrder);
    EXPECT_EQ(back.FontSchool.Name, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(back.FontSchool.Size, 14);
    EXPECT_FALSE(back.FontSchool.Bold);
    // Italic was never touched before saving, so its default true must come back unchanged.
    EXPECT_TRUE(back.FontSchool.Italic);
    EXPECT_EQ(back.Print.Corrections, state.Print.Corrections);
    EXPECT_EQ(back.Print.Printer, QStringLiteral("Office_Laser"));
    EXPECT_EQ(back.ZView, 2);
    // With b3PartsMode false, the default layout switches from default.mkt to default2p.mkt in the
    // same folder.
    EXPECT_EQ(back.DefaultMaket(), state.Folders.ExeDir + QStringLiteral("default2p.mkt"));
    EXPECT_EQ(back.LastMaketFileName, state.LastMaketFileName);
    EXPECT_TRUE(back.Marks.UseECTS);
    EXPECT_EQ(back.Marks.EctsRanges[gA], (TEctsRange{95, 100}));
    EXPECT_EQ(back.Marks.EctsOrder, (std::array<int, 3>{0, 0, 3}));
    EXPECT_EQ(back.Marks.MarkSystem, 1);
    EXPECT_EQ(back.Marks.Mark12View, 1);
    EXPECT_EQ(back.Marks.MarkNames, state.Marks.MarkNames);
}

TEST(SettingsStore, MarkNamesSectionReplacesTheBuiltInsInFileOrder)
{
    TIniDocument ini;
    QString text = QStringLiteral("[MarksAsStrings]\n");
    // Writes keys 12 down to 1, each with a value of the form "kN=vN". Reading drops the key,
    // keeps the value whole, and keeps file order rather than numeric order, so index 0 holds
    // "k12=v12".
    for (int i = 12; i >= 1; --i)
        text += QStringLiteral("%1=k%1=v%1\n").arg(i);
    // ZView=9 and MarkView=7 are out of range, Amin=x is not a number, and EctsOrder2=5 is
    // unusable; the checks below show what each turns into.
    text += QStringLiteral("[Settings]\nZView=9\nMarkView=7\n[ECTS]\nAmin=x\nEctsOrder2=5\n");
    ini.setText(text);
    TAppState state;
    ReadSettingsIni(ini, state, false);
    ASSERT_EQ(state.Marks.MarkNames.count(), 12);
    EXPECT_EQ(state.Marks.MarkNames[0], QStringLiteral("k12=v12"));
    EXPECT_EQ(state.Marks.MarkNames[11], QStringLiteral("k1=v1"));
    // Values out of range or unconvertible take safe defaults.
    EXPECT_EQ(state.ZView, 0);
    EXPECT_EQ(state.Marks.Mark5View, -1);
    // 90 is the built-in lower bound of the gA range, kept because "x" does not convert.
    EXPECT_EQ(state.Marks.EctsRanges[gA].min, 90);
    EXPECT_EQ(state.Marks.EctsOrder[1], -1);
}

// "Не зараховано" is spelt apart. Settings of older versions carry the old
// default "Незараховано" even when nobody chose it: it gives way to the new
// default; anything the user typed stays, and once the settings have been
// written by this version, so does "Незараховано" typed on purpose.
TEST(SettingsStore, OldDefaultNotPassedWordGivesWayAndTheUsersOwnStays)
{
    // Each case gives the text placed before the marks section, the written "нз" entry and the
    // entry expected after reading. Only the last case's prefix marks the file as written by the
    // current version.
    const struct {
        const char *what;
        QString file;      // without the section's list
        QString entry;     // the "нз" entry written
        QString expected;  // the "нз" entry read
    } cases[] = {
        {"old file, old default", QString(), QStringLiteral("нз=Незараховано"), QStringLiteral("нз=Не зараховано")},
        {"old file, old default with a dot", QString(), QStringLiteral("нз.=Незараховано"),
         QStringLiteral("нз.=Не зараховано")},
        {"old file, the user's own word", QString(), QStringLiteral("нз=Не зарах."), QStringLiteral("нз=Не зарах.")},
        {"old file, the old word in a sentence of the user's", QString(), QStringLiteral("нз=Незараховано (FX)"),
         QStringLiteral("нз=Незараховано (FX)")},
        {"new file, the old word chosen on purpose", QStringLiteral("[Settings]\nMarkWordsRevision=1\n"),
         QStringLiteral("нз=Незараховано"), QStringLiteral("нз=Незараховано")},
    };
    for (const auto &c : cases) {
        TIniDocument ini;
        // The first entry, "2=Незадовільно", never changes, so any difference shows up only in the
        // second entry.
        ini.setText(c.file + QStringLiteral("[MarksAsStrings]\n1=2=Незадовільно\n2=") + c.entry + u'\n');
        TAppState state;
        ReadSettingsIni(ini, state, false);
        ASSERT_EQ(state.Marks.MarkNames.count(), 2) << c.what;
        EXPECT_EQ(state.Marks.MarkNames[0], QStringLiteral("2=Незадовільно")) << c.what;
        EXPECT_EQ(state.Marks.MarkNames[1], c.expected) << c.what;
    }

    // Without any words stored, the defaults: spelt apart.
    TAppState fresh;
    // An empty document yields the built-in word list, whose "нз" entry is spelt apart.
    ReadSettingsIni(TIniDocument(), fresh, false);
    EXPECT_EQ(fresh.Marks.MarkNames.value(QStringLiteral("нз")), QStringLiteral("Не зараховано"));

    // Written and read again, a word chosen now stays as chosen.
    TAppState chosen;
    chosen.Marks.MarkNames = TStringList{QStringLiteral("нз=Незараховано")};
    TIniDocument written;
    // The written document goes straight back into ReadSettingsIni. The old spelling surviving
    // shows the written document is not treated like a file from an older version.
    WriteSettingsIni(written, chosen);
    TAppState back;
    ReadSettingsIni(written, back, false);
    EXPECT_EQ(back.Marks.MarkNames.value(QStringLiteral("нз")), QStringLiteral("Незараховано"));
}

TEST(SettingsStore, DamagedFileIsPutAsideAndDefaultsApply)
{
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    TSettingsStore store(state);
    state.SchoolName = QStringLiteral("Коледж");
    ASSERT_EQ(store.SaveSettings(), QString());
    QByteArray data = ReadAll(store.DatFile());
    // XORing one byte near the end with 0x55 keeps the file's size and presence but makes it fail
    // to decipher.
    data[data.size() - 3] = char(data[data.size() - 3] ^ 0x55);
    WriteAll(store.DatFile(), data);

    TAppState fresh(state.Folders);
    TSettingsStore freshStore(fresh);
    int layout = 0;
    freshStore.InitLayout = [&] { ++layout; };
    // The full load moves the damaged file to common.dat.bad and names that file in its message.
    // It leaves the state at defaults (an empty school name) and still runs InitLayout once.
    const QString message = freshStore.LoadSettings(false);
    EXPECT_TRUE(message.contains(QStringLiteral("common.dat.bad"))) << message.toStdString();
    EXPECT_EQ(fresh.SchoolName, QString());
    EXPECT_EQ(layout, 1);
    // The set-aside copy holds exactly the damaged bytes, not a repaired or re-enciphered version.
    EXPECT_EQ(ReadAll(store.DatFile() + QStringLiteral(".bad")), data);
    // Told once: the damaged file is out of the way now.
    EXPECT_EQ(freshStore.LoadSettings(false), QString());

    // Damaged again, twice: every damaged copy is kept under a name of its
    // own, none overwrites another, each keeps its date.
    QList<QByteArray> damaged{data};
    // Each round writes plain text that cannot decipher and gives it its own modification time.
    // The store must then pick a new name, .1.bad and then .2.bad, because .bad is already taken.
    for (int round = 1; round <= 2; ++round) {
        QByteArray next = "not settings at all, round " + QByteArray::number(round);
        WriteAll(store.DatFile(), next);
        const QDateTime stamp = QDateTime(QDate(2020, 1, round), QTime(9, 30));
        QFile f(store.DatFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        f.close();
        // A fresh store each round shows the numbering comes from the files on disk, not from any
        // counter kept in a store object.
        const QString again = TSettingsStore(fresh).LoadSettings(false);
        const QString copy = store.DatFile() + QStringLiteral(".%1.bad").arg(round);
        EXPECT_TRUE(again.contains(QStringLiteral("common.dat.%1.bad").arg(round))) << again.toStdString();
        // The message carries the damaged file's modification time, formatted as dd.MM.yyyy HH:mm.
        EXPECT_TRUE(again.contains(stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm")))) << again.toStdString();
        EXPECT_EQ(ReadAll(copy), next);
        EXPECT_EQ(QFileInfo(copy).lastModified(), stamp);
        damaged.append(next);
    }
    // After both rounds the first copy is still the original damaged file, so no later copy
    // overwrote it.
    EXPECT_EQ(ReadAll(store.DatFile() + QStringLiteral(".bad")), damaged[0]);

    // Plain settings text that was never enciphered is rejected as a whole (nullopt) rather than
    // passed through.
    EXPECT_FALSE(DecipherSettings(QByteArray("[Settings]\nZView=1\n")).has_value());
    // An empty payload round trips to an empty array, so an empty result is distinct from a
    // failure.
    EXPECT_EQ(DecipherSettings(EncipherSettings(QByteArray())).value(), QByteArray());
}

TEST(SettingsStore, OlderFilesBesideTheExecutableAreMigratedOnce)
{
    QTemporaryDir dir;
    TFolders folders = FoldersIn(dir);
    // ExeDir points to a subfolder of its own, separate from UserDataDir.
    folders.ExeDir = dir.filePath(QStringLiteral("old-install/")); // where an older version kept its files
    QDir().mkpath(folders.ExeDir);
    {
        TAppState old(folders);
        old.SchoolName = QStringLiteral("Старий коледж");
        TSettingsStore oldStore(old);
        ASSERT_EQ(oldStore.SaveSettings(), QString());
    }
    // Moving the freshly saved file into ExeDir, next to a default.shd, leaves the user data
    // folder without either file.
    QFile::rename(folders.UserDataDir + QStringLiteral("common.dat"), folders.ExeDir + QStringLiteral("common.dat"));
    WriteAll(folders.ExeDir + QStringLiteral("default.shd"), "[Edits]\n");

    TAppState state(folders);
    TSettingsStore store(state);
    // The load must find both files beside the executable and bring them into UserDataDir; the
    // school name proves common.dat was read.
    store.LoadSettings(false);
    EXPECT_EQ(state.SchoolName, QStringLiteral("Старий коледж"));
    EXPECT_TRUE(QFile::exists(folders.UserDataDir + QStringLiteral("default.shd")));

    // The user's own newer file is never overwritten by a later migration.
    state.SchoolName = QStringLiteral("Новий коледж");
    ASSERT_EQ(store.SaveSettings(), QString());
    // With default.shd removed, the call below has something to migrate. common.dat in UserDataDir
    // now holds a newer save that must survive.
    QFile::remove(folders.UserDataDir + QStringLiteral("default.shd"));
    MigrateUserFile(folders, QStringLiteral("default.shd"));
    TAppState again(folders);
    TSettingsStore againStore(again);
    // The partial load reads the user's own newer file, so the expected name is the one saved
    // last, not the one from the old install.
    againStore.LoadSettings(true);
    EXPECT_EQ(again.SchoolName, QStringLiteral("Новий коледж"));
}

TEST(SettingsStore, WindowPlacementRoundTripAndSizesNoWindowCouldHave)
{
    // Read is what the placement becomes after the round trip; Maximized must come back in every
    // case, even when the rect does not.
    const struct {
        QRect Saved;
        bool Maximized;
        QRect Read; // empty: no placement, the window opens maximised
    } cases[] = {
        {QRect(60, 50, 1161, 640), false, QRect(60, 50, 1161, 640)},
        {QRect(-1200, 0, 1000, 700), true, QRect(-1200, 0, 1000, 700)}, // a screen to the left
        {QRect(10, 10, 120, 90), false, QRect()},                       // too small to be a window
        {QRect(), true, QRect()},                                      // never closed yet
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        TAppState state(FoldersIn(dir));
        state.WindowRect = c.Saved;
        state.WindowMaximized = c.Maximized;
        ASSERT_EQ(TSettingsStore(state).SaveSettings(), QString());
        TAppState read(state.Folders);
        // LoadWindowPlacement reads only the placement. The full load below must agree with it on
        // the rect.
        TSettingsStore(read).LoadWindowPlacement();
        EXPECT_EQ(read.WindowRect, c.Read);
        EXPECT_EQ(read.WindowMaximized, c.Maximized);
        TAppState full(state.Folders);
        TSettingsStore(full).LoadSettings(false);
        EXPECT_EQ(full.WindowRect, c.Read);
    }
    // A damaged file gives no placement and is left for the full load to report.
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    // Raw bytes that cannot decipher stand in for a damaged common.dat.
    WriteAll(state.Folders.UserDataDir + QStringLiteral("common.dat"), "damaged");
    TSettingsStore(state).LoadWindowPlacement();
    EXPECT_FALSE(state.WindowRect.isValid());
    // Unlike LoadSettings, the placement read does not move a damaged file aside.
    EXPECT_TRUE(QFile::exists(state.Folders.UserDataDir + QStringLiteral("common.dat")));
}

namespace {

// Builds a correction whose factors follow the offsets: XFact1 = 50 - x and XFact2 = 120 - x,
// likewise for y. For x = -1.5 that gives 51.5 and 121.5, the same numbers as the old [Maket] case
// below.
TPrinterCorrection Correction(float x, float y)
{
    TPrinterCorrection c;
    c.Xcorr = x;
    c.Ycorr = y;
    c.XFact1 = 50 - x;
    c.XFact2 = 120 - x;
    c.YFact1 = 50 - y;
    c.YFact2 = 120 - y;
    return c;
}

} // namespace

TEST(SettingsStore, EachPrinterKeepsItsOwnCorrectionWhateverItsName)
{
    // Names as print systems give them: with blanks at the ends, an equals
    // sign, brackets, quotes, a backslash, Cyrillic.
    const QStringList names = {QStringLiteral("HP_LaserJet_4250"), QStringLiteral(" Деканат, 2 поверх "),
                               QStringLiteral("a=b;c [d]"), QStringLiteral("\\\\server\\Canon \"LBP\""),
                               QStringLiteral("#ФФ")};
    TIniDocument ini;
    TPrintOptions print;
    for (int i = 0; i < names.size(); ++i)
        print.Corrections.insert(names[i], Correction(float(i) - 2.5f, 0.5f * float(i)));
    print.Printer = names[1];
    WritePrinterCorrections(ini, print);
    TIniDocument read;
    // Reading from a document rebuilt from text checks that names with an equals sign, brackets,
    // quotes, backslashes and outer blanks survive serialisation, not only the in-memory document.
    read.setText(ini.text());
    TPrintOptions back;
    ReadPrinterCorrections(read, back);
    EXPECT_EQ(back.Corrections, print.Corrections);
    EXPECT_EQ(back.Printer, names[1]);
    EXPECT_FALSE(back.UnassignedCorrection);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(back.CorrectionFor(names[i]), (TCorrection{float(i) - 2.5f, 0.5f * float(i)})) << i;
    // A printer without its own prints with none, and so does a file.
    EXPECT_EQ(back.CorrectionFor(QStringLiteral("Інший")), TCorrection());
    // An unknown printer and an empty name both get the default TCorrection, so printing to a file
    // is never offset.
    EXPECT_EQ(back.CorrectionFor(QString()), TCorrection());
    EXPECT_FALSE(back.HasCorrection(QStringLiteral("Інший")));
}

TEST(SettingsStore, TheOneOldCorrectionGoesToThePrinterInUseAndIsNeverLost)
{
    struct TCase {
        const char *Name;
        QString Ini;
        bool Unassigned;
    };
    const TCase cases[] = {
        {"an old correction", QStringLiteral("[Maket]\nXcorr=-1,5\nYcorr=0,5\nXFact1=51,5\nXFact2=121,5\n"
                                             "YFact1=49,5\nYFact2=119,5\n"),
         true},
        {"an old correction of nothing", QStringLiteral("[Maket]\nXcorr=0\nYcorr=0\nXFact1=50\nXFact2=120\n"
                                                        "YFact1=50\nYFact2=120\n"),
         false},
        // Given to no printer yet while another printer got one of its own
        // (blanker calibrate --save without a printer in use): still waits.
        {"beside a printer's own",
         QStringLiteral("[Maket]\nXcorr=-1,5\nYcorr=0,5\nXFact1=51,5\nXFact2=121,5\nYFact1=49,5\nYFact2=119,5\n"
                        "[Printer1]\nName=HP\nXcorr=2\nYcorr=1\n"),
         true},
        {"no correction at all", QString(), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TIniDocument ini;
        ini.setText(c.Ini);
        TPrintOptions print;
        ReadPrinterCorrections(ini, print);
        // UnassignedCorrection holds a value only when the [Maket] section carried a non-trivial
        // correction.
        EXPECT_EQ(bool(print.UnassignedCorrection), c.Unassigned);
        if (!c.Unassigned)
            continue;
        // No printer to give it to: it stays, and is written back as it was.
        EXPECT_FALSE(AssignUnassignedCorrection(print, QString()));
        TIniDocument saved;
        WritePrinterCorrections(saved, print);
        TPrintOptions again;
        ReadPrinterCorrections(saved, again);
        ASSERT_TRUE(again.UnassignedCorrection);
        // A correction still waiting for a printer is written back and reads back equal, so a save
        // in between never loses it.
        EXPECT_EQ(*again.UnassignedCorrection, *print.UnassignedCorrection);
        // The printer in use takes it, measures and all.
        EXPECT_TRUE(AssignUnassignedCorrection(print, QStringLiteral("Типовий")));
        // Once taken, the correction no longer waits.
        EXPECT_FALSE(print.UnassignedCorrection);
        EXPECT_EQ(print.CorrectionFor(QStringLiteral("Типовий")), (TCorrection{-1.5f, 0.5f}));
        // The printer gets the whole correction, factors included, not just the two offsets.
        EXPECT_DOUBLE_EQ(print.Corrections.value(QStringLiteral("Типовий")).XFact2, 121.5);
        TIniDocument after;
        WritePrinterCorrections(after, print);
        // After the assignment the old [Maket] keys are no longer written.
        EXPECT_FALSE(after.valueExists(QStringLiteral("Maket"), QStringLiteral("Xcorr")));
    }
    // A printer that has one of its own by then keeps it.
    TPrintOptions print;
    print.UnassignedCorrection = Correction(-1.5f, 0.5f);
    print.Corrections.insert(QStringLiteral("HP"), Correction(2, 1));
    // The call reports true even though it leaves the printer's own correction in place, as the
    // check below shows.
    EXPECT_TRUE(AssignUnassignedCorrection(print, QStringLiteral("HP")));
    EXPECT_EQ(print.CorrectionFor(QStringLiteral("HP")), (TCorrection{2, 1}));
}

TEST(SettingsStore, PrinterSettingsChangeAloneLeavingTheRestOfTheFile)
{
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    state.SchoolName = QStringLiteral("Університет");
    state.Print.ReverseOrder = true;
    state.Print.UnassignedCorrection = Correction(-1, 1);
    state.Print.Corrections.insert(QStringLiteral("Old"), Correction(3, 3));
    TSettingsStore store(state);
    ASSERT_EQ(store.SaveSettings(), QString());

    // UpdatePrinterSettings hands the stored print options to the callback and writes back the
    // result. Everything outside them comes from the file, not from the in-memory state.
    EXPECT_EQ(store.UpdatePrinterSettings([](TPrintOptions &print) {
        print.Corrections.insert(QStringLiteral("New"), Correction(0.5f, -0.5f));
    }),
              QString());
    TAppState back(state.Folders);
    TSettingsStore backStore(back);
    ASSERT_EQ(backStore.LoadSettings(false), QString());
    EXPECT_EQ(back.SchoolName, QStringLiteral("Університет"));
    EXPECT_TRUE(back.Print.ReverseOrder);
    EXPECT_EQ(back.Print.CorrectionFor(QStringLiteral("New")), (TCorrection{0.5f, -0.5f}));
    EXPECT_EQ(back.Print.CorrectionFor(QStringLiteral("Old")), (TCorrection{3, 3}));
    ASSERT_TRUE(back.Print.UnassignedCorrection);
    // The waiting correction from the first save survives an update that never touched it.
    EXPECT_EQ(back.Print.UnassignedCorrection->Correction(), (TCorrection{-1, 1}));

    // A file that does not decipher is left alone.
    QFile damaged(store.DatFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not settings");
    damaged.close();
    // Even a callback that changes nothing must not replace a file that fails to decipher.
    const QString message = store.UpdatePrinterSettings([](TPrintOptions &) {});
    EXPECT_TRUE(message.contains(QStringLiteral("пошкоджено"))) << message.toStdString();
    // The damaged bytes are left exactly as they were, not set aside or rewritten.
    EXPECT_EQ(ReadAll(store.DatFile()), QByteArray("not settings"));
}

// The journal's location chosen in its window is in the file at once, the
// rest of the file as it was; choosing this computer again takes it out.
TEST(SettingsStore, TheJournalsLocationIsKeptAtOnceAndAloneInTheFile)
{
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    state.SchoolName = QStringLiteral("Університет");
    state.Print.Corrections.insert(QStringLiteral("HP"), Correction(1, 2));
    TSettingsStore store(state);
    ASSERT_EQ(store.SaveSettings(), QString());
    // This change is never saved. The reload below still expects the saved name, showing that
    // UpdateJournalSetting writes only the journal location, not the whole state.
    state.SchoolName = QStringLiteral("не збережено");

    const QString server = QStringLiteral("postgresql://registrar@db.example:5432/blanks?sslmode=verify-full");
    // The server location is set first, then the empty string. After the second pass the stored
    // location reads back empty, and the rest of the file is unchanged both times.
    for (const QString &location : {server, QString()}) {
        ASSERT_EQ(store.UpdateJournalSetting(location), QString());
        TAppState back(state.Folders);
        TSettingsStore backStore(back);
        ASSERT_EQ(backStore.LoadSettings(false), QString());
        EXPECT_EQ(back.Print.Journal, location);
        EXPECT_EQ(back.SchoolName, QStringLiteral("Університет"));
        EXPECT_EQ(back.Print.CorrectionFor(QStringLiteral("HP")), (TCorrection{1, 2}));
    }

    // A file that does not decipher is left alone, and says so.
    QFile damaged(store.DatFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not settings");
    damaged.close();
    // The rejection message contains "пошкоджено", as it does for printer updates.
    EXPECT_TRUE(store.UpdateJournalSetting(server).contains(QStringLiteral("пошкоджено")));
    EXPECT_EQ(ReadAll(store.DatFile()), QByteArray("not settings"));
}
