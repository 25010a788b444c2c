/*
 * Tests the layout files and the document commands built on them. A .blm5 INI holds line
 * positions: a section with X and Y for each free line, and OnlyX or OnlyY keys for the others. A
 * .str holds the form's structure, and a .mkt zip package holds one of each. Through
 * TLayoutDocument the tests open, save, restore the default and switch the parts slider, checking
 * the title, the modified flag and the remembered file name. Tests also check that any refused or
 * failed operation leaves positions, files and state as they were, and that the default layouts
 * beside the executable fit the page. The fixture gives each test its own folders and the
 * Ukrainian locale.
 */
#include "layout/layout_files.h"
#include "layout/layout_package.h"
#include "text/ini_document.h"
#include "text/locale_format.h"
#include "text/text_encoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "full_disk.h"

using namespace blanker;

namespace {

// Every refusal of a file starts with this message; package errors add ": " and the reason.
const QString kBadFormat = QStringLiteral("Неправильний формат файлу");

// A program state with its own folders: ExeDir holds the default layouts
// built beside the executable (or nothing), TempDir is private to the test.
class LayoutFilesTest : public ::testing::Test {
protected:
    explicit LayoutFilesTest(bool withDefaults = true)
    {
        TFolders folders;
        // With defaults, ExeDir is the build's output folder holding the default packages. Without
        // them, it names an exe folder that is never created, so no default layout can be found.
        folders.ExeDir = withDefaults ? QStringLiteral(BLANKER_BIN_DIR "/") : dir.path() + QStringLiteral("/exe/");
        folders.UserDataDir = dir.path() + QStringLiteral("/user/");
        folders.TempDir = folders.UserDataDir + QStringLiteral("Temp/");
        // TempDir exists up front so the package tests can compare its entries before and after
        // opening.
        QDir().mkpath(folders.TempDir);
        state = std::make_unique<TAppState>(folders);
        // The lines exist before any file is loaded, since loading only places them.
        lines().CreateLayoutLines();
    }
    void SetUp() override { TLocaleFormat::setCurrent(QLocale(QLocale::Ukrainian, QLocale::Ukraine)); }
    void TearDown() override { TLocaleFormat::setCurrent(QLocale::system()); }

    TLineSet &lines() { return *state->Lines; }
    TStructureModel &structure() { return *state->Structure; }
    TLayoutDocument &doc() { return *state->Layout; }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Delivers posted events, such as the parts mode sent after a structure is loaded.
    static void Settle() { QCoreApplication::processEvents(); }

    // Every file under the test folder, relative to it.
    QStringList AllFiles() const
    {
        QStringList files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dir.path()).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    // The whole layout keyed by line name, so two layouts compare as maps.
    QMap<QString, TLinePos> Positions()
    {
        QMap<QString, TLinePos> positions;
        for (const TImgLine *line : lines().All())
            positions.insert(line->Name(), LinePos(*line));
        return positions;
    }

    QTemporaryDir dir;
    std::unique_ptr<TAppState> state;
};

class LayoutFilesNoDefaultsTest : public LayoutFilesTest {
protected:
    LayoutFilesNoDefaultsTest()
        : LayoutFilesTest(false)
    {
    }
};

// A zip made by hand, members as given (the writer checks no names).
void MakeZip(const QString &fileName, const QList<TPackageMember> &members)
{
    QString error;
    ASSERT_TRUE(WriteLayoutPackage(fileName, members, &error)) << error.toStdString();
}

// SurnameLine is free and placed at 200 mm, 45,5 mm. LowerRightLine is X-linked, so it gets only Y
// 190 and takes X from SurnameLine.
const QByteArray kPositions = "[SurnameLine]\nX=200\nY=45,5\n[OnlyY]\nLowerRightLine=190\n";
// Part=2 puts SurnamePos among the right fields and Part=1 puts InstTypePos among the centre ones;
// MarksColCount is a structure option.
const QByteArray kStructure = "[SurnamePos]\nCaption=Прізвище\nPart=2\n[InstTypePos]\nPart=1\n[Misc]\nMarksColCount=5\n";

} // namespace

TEST_F(LayoutFilesNoDefaultsTest, PositionFileWithOnlyOneLinkedLine)
{
    ASSERT_TRUE(WriteFileAtomically(path("one.blm5"), "[OnlyX]\nNumberLine=35\n"));
    lines().SeriaLine->SetY(33);
    // Lines the file does not name end at 20 mm, not at the 10 mm they were created with.
    // NumberLine is Y-linked and so follows SeriaLine's Y. LowerRightLine takes X from
    // SurnameLine, which is also at 20.
    ASSERT_TRUE(LoadLinePositions(lines(), path("one.blm5")));
    EXPECT_EQ(lines().NumberLine->X(), 35);
    for (const TImgLine *line : lines().All())
        if (line->Kind() == TImgLine::kFree) {
            EXPECT_EQ(line->X(), 20) << line->Name().toStdString();
            EXPECT_DOUBLE_EQ(line->Y(), 20.0) << line->Name().toStdString();
        }
    EXPECT_DOUBLE_EQ(lines().NumberLine->Y(), lines().SeriaLine->Y());
    EXPECT_DOUBLE_EQ(lines().LowerRightLine->Y(), 20.0);
    EXPECT_EQ(lines().LowerRightLine->X(), 20); // follows SurnameLine
}

TEST_F(LayoutFilesNoDefaultsTest, PositionFileKeysAndTheirOrder)
{
    lines().SurnameLine->SetX(208);
    lines().SurnameLine->SetY(52.4);
    ASSERT_TRUE(SaveLinePositions(lines(), path("out.blm5")));
    const TIniDocument ini(path("out.blm5"));
    // Each free line has its own section, with X before Y and Y in the locale's format.
    EXPECT_EQ(ini.keys(QStringLiteral("SurnameLine")), (QStringList{"X", "Y"}));
    EXPECT_EQ(ini.readString(QStringLiteral("SurnameLine"), QStringLiteral("Y"), QString()), QStringLiteral("52,4"));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("OnlyY"), QStringLiteral("LowerRightLine")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("OnlyX"), QStringLiteral("NumberLine")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("OnlyX"), QStringLiteral("Right6VertLine")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("NumberLine")));
    // Eighteen free lines, seven X-linked, twenty-five Y-linked or vertical.
    EXPECT_EQ(ini.sections().size(), 18 + 2);
    EXPECT_EQ(ini.keys(QStringLiteral("OnlyY")).size(), 7);
    EXPECT_EQ(ini.keys(QStringLiteral("OnlyX")).size(), 25);
    // Titul lines first, then back, then hidden.
    EXPECT_EQ(ini.sections().first(), QStringLiteral("SeriaLine"));
}

TEST_F(LayoutFilesNoDefaultsTest, DecimalCommaReadsBackUnderAPointLocale)
{
    lines().GosFirstLine->SetY(35.5);
    ASSERT_TRUE(SaveLinePositions(lines(), path("comma.blm5")));
    QFile written(path("comma.blm5"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Y=35,5"));
    // Reading back under the C locale, whose decimal point differs from the comma that was
    // written.
    TLocaleFormat::setCurrent(QLocale::c());
    lines().GosFirstLine->SetY(1);
    ASSERT_TRUE(LoadLinePositions(lines(), path("comma.blm5")));
    // Either separator is read, so a layout moved between systems keeps its places.
    EXPECT_DOUBLE_EQ(lines().GosFirstLine->Y(), 35.5);
}

TEST_F(LayoutFilesNoDefaultsTest, UnreadablePositionFileIsRefusedAndLinesStay)
{
    // Text before the first section makes the file unreadable. Both the loader and OpenBlank
    // refuse it without moving a line.
    ASSERT_TRUE(WriteFileAtomically(path("junk.blm5"), "Це не файл макету\n[Щось]\nA=1\n"));
    lines().SurnameLine->SetX(123);
    const auto before = Positions();
    QString error;
    EXPECT_FALSE(LoadLinePositions(lines(), path("junk.blm5"), &error));
    EXPECT_EQ(error, kBadFormat);
    EXPECT_EQ(Positions(), before);
    EXPECT_EQ(doc().OpenBlank(path("junk.blm5"), &error), TLayoutDocument::kBadFormat);
    EXPECT_EQ(error, kBadFormat);
    EXPECT_EQ(Positions(), before);
}

TEST_F(LayoutFilesNoDefaultsTest, PackageSaveThenOpenGivesTheSameLayout)
{
    ASSERT_TRUE(WriteFileAtomically(path("s.str"), kStructure));
    ASSERT_TRUE(structure().LoadFieldPos(path("s.str"), false));
    structure().Options.RightSubjCount = 31;
    structure().Options.AttInfoWithLines = false;
    int x = 11;
    for (TImgLine *line : lines().All()) {
        line->SetX(x++);
        // x is incremented before Y is computed, so the first line gets X 11 and Y 12 × 1.5 + 0.2
        // = 18.2.
        line->SetY(x * 1.5 + 0.2);
    }
    // Linked lines are brought in line with their associates before the snapshot, as the saved
    // file will hold them.
    for (TImgLine *line : lines().All())
        lines().UpdateLinkedLines(line, lines().ListOf(line->Part()));
    const auto positions = Positions();
    const TStructureOptions options = structure().Options;

    QString error;
    const QString written = doc().SaveLayoutPackage(path("my layout.mkt"), &error);
    ASSERT_EQ(written, path("my layout.mkt")) << error.toStdString();
    {
        QTemporaryDir unpack;
        QStringList files;
        ASSERT_TRUE(ExtractLayoutPackage(written, unpack.path(), &files, &error));
        // Members are named after the package, here "my layout", with the space kept.
        EXPECT_EQ(files, (QStringList{unpack.filePath("my layout.blm5"), unpack.filePath("my layout.str")}));
    }

    // A second state with the same folders, so the check sees only what the package carries.
    TAppState other(state->Folders);
    other.Lines->CreateLayoutLines();
    ASSERT_TRUE(other.Layout->OpenLayoutFile(written, true, &error)) << error.toStdString();
    Settle();
    for (const TImgLine *line : other.Lines->All())
        EXPECT_EQ(LinePos(*line), positions.value(line->Name())) << line->Name().toStdString();
    EXPECT_EQ(other.Structure->Options, options);
    ASSERT_EQ(other.Structure->RightFields.Count(), 1);
    EXPECT_EQ(other.Structure->RightFields.GetItem(0)->Caption(), QStringLiteral("Прізвище"));
    EXPECT_EQ(other.Structure->CenterFields.GetItem(0)->Name(), QStringLiteral("InstTypePos"));
}

TEST_F(LayoutFilesNoDefaultsTest, SaveAsWithAnotherExtensionWritesMkt)
{
    doc().SetModified(true);
    // Only the last suffix is replaced: "kyiv.layout.txt" becomes "kyiv.layout.mkt", and the title
    // shows "kyiv.layout".
    ASSERT_TRUE(doc().SaveLayoutAs(path("kyiv.layout.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("kyiv.layout.mkt")));
    EXPECT_FALSE(QFileInfo::exists(path("kyiv.layout.txt")));
    EXPECT_EQ(state->LastMaketFileName, path("kyiv.layout.mkt"));
    EXPECT_EQ(doc().WindowTitle(), QStringLiteral("Бланкер 6.3.1 — макет «kyiv.layout»"));
    EXPECT_FALSE(doc().Modified());

    // Saving again goes to the remembered package without asking.
    doc().SetModified(true);
    // SaveBlankSettings writes to the remembered package. With no remembered name it asks for one
    // instead.
    EXPECT_EQ(doc().SaveBlankSettings(), TLayoutDocument::kSaved);
    EXPECT_FALSE(doc().Modified());
    state->LastMaketFileName.clear();
    EXPECT_EQ(doc().SaveBlankSettings(), TLayoutDocument::kNeedsName);
}

TEST_F(LayoutFilesNoDefaultsTest, FailedSaveLeavesTheOldFileAndTheState)
{
    ASSERT_TRUE(WriteFileAtomically(path("old.mkt"), "old contents"));
    // The package cannot be written where a folder of that name stands.
    QDir().mkpath(path("taken.mkt"));
    state->LastMaketFileName = path("old.mkt");
    doc().SetModified(true);
    QString error;
    // A folder of the package's name makes the save fail. The remembered name, the modified flag
    // and the old file must all stay as they were.
    EXPECT_FALSE(doc().SaveLayoutAs(path("taken.mkt"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path("taken.mkt")).isDir());
    EXPECT_EQ(state->LastMaketFileName, path("old.mkt"));
    EXPECT_TRUE(doc().Modified());
    QFile old(path("old.mkt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
}

TEST_F(LayoutFilesNoDefaultsTest, PackageMadeWithTheZipCommandOpens)
{
    QDir().mkpath(path("src"));
    ASSERT_TRUE(WriteFileAtomically(path("src/a.blm5"), kPositions));
    ASSERT_TRUE(WriteFileAtomically(path("src/a.str"), kStructure));
    QProcess zip;
    // -j stores the members without their folders, as the reader requires plain names.
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), path("byzip.mkt"),
                                      path("src/a.blm5"), path("src/a.str")});
    ASSERT_TRUE(zip.waitForFinished(30000));
    ASSERT_EQ(zip.exitCode(), 0);
    QString error;
    ASSERT_TRUE(doc().OpenLayoutFile(path("byzip.mkt"), true, &error)) << error.toStdString();
    EXPECT_EQ(lines().SurnameLine->X(), 200);
    EXPECT_DOUBLE_EQ(lines().SurnameLine->Y(), 45.5);
    EXPECT_DOUBLE_EQ(lines().LowerRightLine->Y(), 190.0);
    // X follows SurnameLine's 200 because LowerRightLine is X-linked.
    EXPECT_EQ(lines().LowerRightLine->X(), 200);
    EXPECT_EQ(structure().Options.MarksColCount, 5);
}

TEST_F(LayoutFilesNoDefaultsTest, PrivateFolderGoesAndUnrelatedTempFilesStay)
{
    MakeZip(path("p.mkt"), {{"p.blm5", kPositions}, {"p.str", kStructure}});
    const QString unrelated = state->Folders.TempDir + QStringLiteral("notes.txt");
    ASSERT_TRUE(WriteFileAtomically(unrelated, "мої нотатки"));
    // A member left over from an earlier run is never read in place of one.
    ASSERT_TRUE(WriteFileAtomically(state->Folders.TempDir + QStringLiteral("old.str"), "[Stale]\nPart=2\n"));
    ASSERT_TRUE(doc().OpenLayoutFile(path("p.mkt"), true));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    EXPECT_EQ(structure().FindField(QStringLiteral("Stale")), nullptr);
    // Only the two files put there remain, so the package was unpacked elsewhere and that folder
    // was removed.
    EXPECT_EQ(QDir(state->Folders.TempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"notes.txt", "old.str"}));

    // A package without a structure member is refused, leaving nothing behind.
    MakeZip(path("half.mkt"), {{"half.blm5", kPositions}});
    QString error;
    EXPECT_FALSE(doc().OpenLayoutFile(path("half.mkt"), true, &error));
    EXPECT_TRUE(error.startsWith(kBadFormat)) << error.toStdString();
    EXPECT_EQ(QDir(state->Folders.TempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"notes.txt", "old.str"}));
}

TEST_F(LayoutFilesNoDefaultsTest, HostilePackagesAreRefusedWithoutWritingOutside)
{
    ASSERT_TRUE(WriteFileAtomically(path("start.str"), kStructure));
    // One right field is loaded first so each refusal below can be seen to keep it.
    ASSERT_TRUE(structure().LoadFieldPos(path("start.str"), false));
    Settle();
    lines().SurnameLine->SetX(77);
    const auto positions = Positions();
    const QStringList filesBefore = AllFiles();

    QList<TPackageMember> many;
    // One member more than the limit; the expected message names 9 and 8.
    for (int i = 0; i < kMaxPackageMembers + 1; ++i)
        many.append({QStringLiteral("m%1.str").arg(i), kStructure});
    // Ten bytes over the size limit for one member; the message gives the limit as 1 MB.
    const QByteArray huge(int(kMaxPackageMemberSize) + 10, 'x');
    // Each is refused with what is wrong with it.
    struct Case {
        const char *what;
        QList<TPackageMember> members;
        const char *reason;
    };
    const QList<Case> cases = {
        {"parent folder", {{"../escape.blm5", kPositions}, {"x.str", kStructure}}, "«../escape.blm5» в архіві має шлях"},
        {"folder in name", {{"sub/x.blm5", kPositions}, {"x.str", kStructure}}, "«sub/x.blm5» в архіві має шлях"},
        {"backslash", {{"..\\x.blm5", kPositions}, {"x.str", kStructure}}, "в архіві має шлях"},
        {"absolute", {{"/tmp/blanker-escape.blm5", kPositions}, {"x.str", kStructure}}, "має шлях"},
        {"too many members", many, "в архіві 9 файлів, а в макеті їх не більше 8"},
        {"oversized member", {{"x.blm5", kPositions}, {"x.str", huge}}, "файл «x.str» в архіві більший за 1 МБ"},
        {"same member twice", {{"x.blm5", kPositions}, {"x.blm5", kPositions}, {"x.str", kStructure}},
         "файл «x.blm5» є в архіві двічі"},
        {"names that differ only in case", {{"x.blm5", kPositions}, {"x.str", kStructure}, {"X.STR", kStructure}},
         "файл «X.STR» є в архіві двічі"},
        {"no members", {}, "архів порожній"},
        {"no positions", {{"x.str", kStructure}}, "в архіві немає файлу розташування ліній (.blm5)"},
        {"no structure", {{"x.blm5", kPositions}}, "в архіві немає файлу структури (.str)"},
    };
    // The package is rebuilt for each case. After the refusal no other file appears anywhere under
    // the test folder, and lines and structure are unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = path(QStringLiteral("hostile.mkt"));
        QFile::remove(package);
        MakeZip(package, c.members);
        QString error;
        EXPECT_FALSE(doc().OpenLayoutFile(package, true, &error));
        EXPECT_TRUE(error.startsWith(kBadFormat + QStringLiteral(": "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        QStringList after = AllFiles();
        after.removeAll(QStringLiteral("hostile.mkt"));
        EXPECT_EQ(after, filesBefore);
        EXPECT_EQ(Positions(), positions);
        ASSERT_EQ(structure().RightFields.Count(), 1);
    }
    // The absolute member must not have been written outside the test folder either.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/blanker-escape.blm5")));
    Settle();

    // Not a zip at all, and no file at all.
    ASSERT_TRUE(WriteFileAtomically(path("text.mkt"), "просто текст"));
    QString error;
    EXPECT_FALSE(doc().OpenLayoutFile(path("text.mkt"), true, &error));
    EXPECT_EQ(error, kBadFormat + QStringLiteral(": це не архів макету."));
    EXPECT_FALSE(doc().OpenLayoutFile(path("nowhere.mkt"), true, &error));
    EXPECT_EQ(error, kBadFormat + QStringLiteral(": файлу немає або це не файл."));
    EXPECT_EQ(Positions(), positions);

    // A member stored as a symbolic link (zip --symlinks) is not a file.
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
        GTEST_SKIP() << "zip is not installed";
    const QString work = path(QStringLiteral("linked"));
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(WriteFileAtomically(work + QStringLiteral("/x.blm5"), kPositions));
    // The link's target is never read; the member must be refused for being a link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), work + QStringLiteral("/x.str")));
    QProcess zip;
    zip.setWorkingDirectory(work);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("--symlinks"), path("linked.mkt"),
                                      QStringLiteral("x.blm5"), QStringLiteral("x.str")});
    ASSERT_TRUE(zip.waitForFinished(10000));
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
    EXPECT_FALSE(doc().OpenLayoutFile(path("linked.mkt"), true, &error));
    EXPECT_EQ(error, kBadFormat + QStringLiteral(": «x.str» в архіві — символьне посилання, а не файл."));
    EXPECT_EQ(Positions(), positions);
}

TEST(LayoutPackage, PlainMemberNames)
{
    struct Case {
        const char *name;
        bool plain;
    };
    // Hidden names are plain. Names with a slash, a backslash or a drive prefix, ".", "..", names
    // starting with "..", and the empty name are not.
    const Case cases[] = {{"default.blm5", true}, {"мій макет.str", true}, {".hidden.str", true},
                          {"..", false},          {".", false},           {"a/b.str", false},
                          {"a\\b.str", false},    {"..str", false},       {"", false},
                          {"c:x.str", false}};
    for (const Case &c : cases)
        EXPECT_EQ(IsPlainMemberName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

TEST_F(LayoutFilesNoDefaultsTest, OpenCommandByExactExtension)
{
    ASSERT_TRUE(WriteFileAtomically(path("upper.MKT"), "x"));
    QString message;
    // Extensions are compared exactly, so .MKT in capitals is not a package.
    EXPECT_EQ(doc().OpenBlank(path("upper.MKT"), &message), TLayoutDocument::kUnsupported);
    EXPECT_EQ(message, QStringLiteral("Формат файлу не підтримується"));

    ASSERT_TRUE(WriteFileAtomically(path("only.str"), kStructure));
    int redraws = 0;
    QObject::connect(&doc(), &TLayoutDocument::RedrawPreviewRequested, [&] { ++redraws; });
    // A structure file alone opens and becomes the remembered file. Title and structure caption
    // use its base name, and both restore commands are enabled.
    EXPECT_EQ(doc().OpenBlank(path("only.str"), &message), TLayoutDocument::kOpened);
    EXPECT_EQ(state->LastMaketFileName, path("only.str"));
    EXPECT_TRUE(doc().RestoreDefaultEnabled());
    EXPECT_EQ(doc().WindowTitle(), TLayoutDocument::LayoutTitle(QStringLiteral("only")));
    EXPECT_EQ(doc().StructureCaption(), QStringLiteral("Структура бланка — макет «only»"));
    EXPECT_TRUE(doc().StructureRestoreEnabled());
    EXPECT_EQ(structure().Options.MarksColCount, 5);
    EXPECT_GE(redraws, 1);
}

TEST_F(LayoutFilesNoDefaultsTest, PlainPairBesideTheNameIsOpened)
{
    ASSERT_TRUE(WriteFileAtomically(path("pair.blm5"), kPositions));
    ASSERT_TRUE(WriteFileAtomically(path("pair.str"), kStructure));
    // With false as the second argument, naming pair.blm5 also reads pair.str beside it.
    ASSERT_TRUE(doc().OpenLayoutFile(path("pair.blm5"), false));
    EXPECT_EQ(lines().SurnameLine->X(), 200);
    EXPECT_EQ(structure().Options.MarksColCount, 5);
}

TEST_F(LayoutFilesNoDefaultsTest, MissingDefaultsLeaveTheSliderAndTheLayoutInUse)
{
    ASSERT_TRUE(WriteFileAtomically(path("pair.blm5"), kPositions));
    ASSERT_TRUE(WriteFileAtomically(path("pair.str"), kStructure));
    ASSERT_EQ(doc().OpenBlank(path("pair.blm5")), TLayoutDocument::kOpened);
    Settle();
    const QString title = doc().WindowTitle();
    QString error;
    // Without defaults the other mode's default is missing. The slider, the remembered name and
    // the three-part mode all stay.
    EXPECT_FALSE(doc().PartsSliderChanged(false, &error));
    EXPECT_EQ(error, kBadFormat + QStringLiteral(": файлу немає або це не файл."));
    EXPECT_TRUE(doc().PartsSlider());
    EXPECT_EQ(state->LastMaketFileName, path("pair.blm5"));
    Settle();
    EXPECT_TRUE(state->b3PartsMode);

    // Restoring a missing default fails, and the opened layout, name and title stay in use.
    EXPECT_FALSE(doc().RestoreDefaultBlank(&error));
    EXPECT_EQ(state->LastMaketFileName, path("pair.blm5"));
    EXPECT_EQ(doc().WindowTitle(), title);
    EXPECT_EQ(lines().SurnameLine->X(), 200);
}

TEST_F(LayoutFilesNoDefaultsTest, PostedPartsModeMovesTheSliderOnlyWhenAsked)
{
    ASSERT_TRUE(WriteFileAtomically(path("two.str"), "[SurnamePos]\nPart=2\n[Misc]\nb3PartsMode=0\n"));
    ASSERT_TRUE(structure().LoadFieldPos(path("two.str"), false));
    Settle();
    // With false, the b3PartsMode=0 in the file is not applied; the slider keeps three parts.
    EXPECT_TRUE(doc().PartsSlider()); // the slider decides, and it was not moved
    EXPECT_TRUE(state->b3PartsMode);
    ASSERT_TRUE(structure().LoadFieldPos(path("two.str"), true));
    Settle();
    EXPECT_FALSE(doc().PartsSlider());
    EXPECT_FALSE(state->b3PartsMode);
    // Two-part mode gives SurnameLine a length of 134 mm, against 80 mm with three parts.
    EXPECT_EQ(lines().SurnameLine->Length(), 134);
}

TEST_F(LayoutFilesTest, StartUpOpensTheDefaultLayout)
{
    QString error;
    ASSERT_TRUE(doc().InitLayout(&error)) << error.toStdString();
    Settle();
    EXPECT_TRUE(state->b3PartsMode);
    EXPECT_EQ(doc().WindowTitle(), QStringLiteral("Бланкер 6.3.1 — макет «Типовий»"));
    EXPECT_FALSE(doc().RestoreDefaultEnabled());
    EXPECT_FALSE(doc().Modified());
    EXPECT_EQ(doc().StructureCaption(), QStringLiteral("Структура бланка — макет «Типовий»"));
    EXPECT_FALSE(doc().StructureRestoreEnabled());
    EXPECT_EQ(lines().SurnameLine->X(), 208);
    EXPECT_EQ(lines().LowerRightLine->X(), 208);
    EXPECT_EQ(structure().RightFields.GetItem(0)->Name(), QStringLiteral("SurnamePos"));
    // 248 equals 208 plus half of the 80 mm SurnameLine.
    EXPECT_EQ(state->Draw.SurnameCenterX, 248);
    EXPECT_TRUE(doc().ShowRegNumWordsChecked());
}

TEST_F(LayoutFilesTest, SliderOpensTheDefaultOfTheOtherModeAndTitleNamesTheDefault)
{
    ASSERT_TRUE(doc().InitLayout());
    Settle();
    // The mode itself changes only when the posted mode arrives, so it is still three parts until
    // Settle.
    ASSERT_TRUE(doc().PartsSliderChanged(false));
    // The switch completes when the posted parts mode arrives.
    EXPECT_TRUE(state->b3PartsMode);
    Settle();
    EXPECT_FALSE(state->b3PartsMode);
    EXPECT_TRUE(state->LastMaketFileName.isEmpty());
    EXPECT_EQ(doc().WindowTitle(), TLayoutDocument::LayoutTitle(QStringLiteral("Типовий")));
    EXPECT_EQ(lines().SurnameLine->Length(), 134);
    // 155 + 134 = 289 mm, inside the page's right margin at 292.
    EXPECT_EQ(lines().SurnameLine->X(), 155);
    EXPECT_EQ(structure().Options.MarksColCount, 5);
    EXPECT_EQ(lines().FullDateLine->Part(), pTitul);

    // Opening the default of the mode through the open command is restoring it.
    state->LastMaketFileName = path("x.mkt");
    // Opening the current mode's default counts as restoring it, so the remembered name is
    // cleared.
    EXPECT_EQ(doc().OpenBlank(state->DefaultMaket()), TLayoutDocument::kOpened);
    Settle();
    EXPECT_TRUE(state->LastMaketFileName.isEmpty());
    EXPECT_FALSE(doc().RestoreDefaultEnabled());
    EXPECT_EQ(doc().WindowTitle(), TLayoutDocument::LayoutTitle(QStringLiteral("Типовий")));

    // Opening the three-part default from two-part mode: named at first, then
    // the mode switch finds it is the default of the new mode.
    EXPECT_EQ(doc().OpenBlank(QStringLiteral(BLANKER_BIN_DIR "/default.mkt")), TLayoutDocument::kOpened);
    // Opened while in two-part mode, default.mkt is first titled by its file name. Only after the
    // mode switch is it seen as the new mode's default.
    EXPECT_EQ(doc().WindowTitle(), TLayoutDocument::LayoutTitle(QStringLiteral("default")));
    Settle();
    EXPECT_TRUE(state->b3PartsMode);
    EXPECT_TRUE(doc().PartsSlider());
    EXPECT_TRUE(state->LastMaketFileName.isEmpty());
    EXPECT_EQ(doc().WindowTitle(), TLayoutDocument::LayoutTitle(QStringLiteral("Типовий")));
    EXPECT_EQ(lines().SurnameLine->Length(), 80);
}

TEST_F(LayoutFilesTest, BrokenRememberedLayoutLeavesTheDefaultInUse)
{
    ASSERT_TRUE(WriteFileAtomically(path("broken.mkt"), "not a package"));
    state->LastMaketFileName = path("broken.mkt");
    QString error;
    // A broken remembered layout is reported. The default stays in use, and the name is kept so
    // the next start tries it again.
    EXPECT_FALSE(doc().InitLayout(&error));
    EXPECT_TRUE(error.contains(kBadFormat));
    Settle();
    EXPECT_EQ(state->LastMaketFileName, path("broken.mkt")); // tried again next time
    EXPECT_EQ(doc().WindowTitle(), TLayoutDocument::LayoutTitle(QStringLiteral("Типовий")));
    EXPECT_EQ(lines().SurnameLine->X(), 208);
    EXPECT_FALSE(structure().RightFields.IsEmpty());
}

TEST_F(LayoutFilesTest, RememberedLayoutIsOpenedAtStart)
{
    ASSERT_TRUE(doc().InitLayout());
    Settle();
    lines().SurnameLine->SetX(201);
    ASSERT_FALSE(doc().SaveLayoutPackage(path("mine.mkt")).isEmpty());

    TAppState again(state->Folders);
    again.LastMaketFileName = path("mine.mkt");
    // At start the remembered package is opened, not the default.
    ASSERT_TRUE(again.Layout->InitLayout());
    Settle();
    EXPECT_EQ(again.Lines->SurnameLine->X(), 201);
    EXPECT_TRUE(again.Layout->RestoreDefaultEnabled());
    EXPECT_EQ(again.Layout->WindowTitle(), TLayoutDocument::LayoutTitle(QStringLiteral("mine")));

    // Restoring the default forgets the file.
    again.Layout->SetModified(true);
    // Restoring the default clears the name and the modified flag and disables the command.
    ASSERT_TRUE(again.Layout->RestoreDefaultBlank());
    Settle();
    EXPECT_TRUE(again.LastMaketFileName.isEmpty());
    EXPECT_EQ(again.Lines->SurnameLine->X(), 208);
    EXPECT_FALSE(again.Layout->Modified());
    EXPECT_FALSE(again.Layout->RestoreDefaultEnabled());
}

TEST_F(LayoutFilesTest, RegistrationWordsItemMarksTheLayoutChanged)
{
    ASSERT_TRUE(doc().InitLayout());
    Settle();
    ASSERT_TRUE(doc().ShowRegNumWordsChecked());
    // The menu item both flips the structure option and marks the layout changed.
    doc().ShowRegNumWordsClick();
    EXPECT_FALSE(doc().ShowRegNumWordsChecked());
    EXPECT_FALSE(structure().Options.bShowRegNumWords);
    EXPECT_TRUE(doc().Modified());
}

// ------------------------------------------------------ the default layouts

namespace {

// A default package beside the executable and the parts mode it must switch to.
struct ModeCase {
    const char *package;
    bool threeParts;
};

class DefaultLayoutTest : public LayoutFilesTest, public ::testing::WithParamInterface<ModeCase> {};

} // namespace

TEST_P(DefaultLayoutTest, EveryLineOnThePageAndEveryColumnFits)
{
    const ModeCase mode = GetParam();
    const QString package = QStringLiteral(BLANKER_BIN_DIR "/") + QString::fromUtf8(mode.package);
    {
        // Both members name all fifty lines or the interpreted structure.
        QTemporaryDir unpack;
        QStringList files;
        ASSERT_TRUE(ExtractLayoutPackage(package, unpack.path(), &files, nullptr));
        ASSERT_EQ(files.size(), 2);
        for (const QString &file : std::as_const(files))
            if (file.endsWith(QLatin1String(".blm5"))) {
                const TIniDocument ini(file);
                for (const TImgLine *line : lines().All()) {
                    // A free line must have its own X and Y; an X-linked line must be listed under
                    // OnlyY, and any other under OnlyX.
                    const bool listed = line->Kind() == TImgLine::kFree
                        ? ini.valueExists(line->Name(), QStringLiteral("X")) && ini.valueExists(line->Name(), QStringLiteral("Y"))
                        : ini.valueExists(line->Kind() == TImgLine::kXLinked ? QStringLiteral("OnlyY") : QStringLiteral("OnlyX"),
                                          line->Name());
                    EXPECT_TRUE(listed) << line->Name().toStdString();
                }
            }
    }
    QString error;
    ASSERT_TRUE(doc().OpenLayoutFile(package, true, &error)) << error.toStdString();
    Settle();
    ASSERT_EQ(state->b3PartsMode, mode.threeParts);
    const TStructureOptions &o = structure().Options;

    // Every line keeps a 5 mm margin on the 297 x 209 mm page. Vertical lines are left out of the
    // right-edge check, as their length is not a horizontal span.
    for (const TImgLineList *list : {&lines().TitulLines, &lines().BackLines}) {
        for (const TImgLine *line : *list) {
            SCOPED_TRACE(line->Name().toStdString());
            EXPECT_GE(line->X(), 5);
            EXPECT_GE(line->Y(), 5.0);
            EXPECT_LE(line->Y(), 209.0 - 5);
            if (line->Kind() != TImgLine::kVertical) {
                EXPECT_LE(line->X() + line->Length(), 297 - 5);
            }
        }
    }
    // Lines of one row of the title spread do not run into each other.
    for (const TImgLine *a : lines().TitulLines)
        for (const TImgLine *b : lines().TitulLines) {
            // Lines within 3 mm of each other in Y count as one row. Of each such pair, the left
            // one must end before the other starts.
            if (a == b || a->Kind() == TImgLine::kVertical || b->Kind() == TImgLine::kVertical
                || std::abs(a->Y() - b->Y()) >= 3 || a->X() > b->X())
                continue;
            EXPECT_LT(a->X() + a->Length(), b->X()) << a->Name().toStdString() << " / " << b->Name().toStdString();
        }
    // Title spread: at least one column in the centre and right parts, rows
    // of a readable height, and each part below its heading.
    ASSERT_FALSE(structure().CenterFields.IsEmpty());
    ASSERT_FALSE(structure().RightFields.IsEmpty());
    // The row step is the span from first to last row over the gaps between them. For example,
    // rows at 45 and 90 mm with 10 lines give 45 / 9 = 5 mm.
    const double rightStep = (lines().LowerRightLine->Y() - lines().SurnameLine->Y()) / (structure().RightFields.LineCount() - 1);
    const double centreStep = (lines().LowerCenterLine->Y() - lines().InstTypeLine->Y()) / (structure().CenterFields.LineCount() - 1);
    EXPECT_GE(rightStep, 4.5);
    EXPECT_GE(centreStep, 4.5);
    EXPECT_EQ(structure().RightFields.GetItem(0)->Caption(), QStringLiteral("Прізвище"));
    EXPECT_EQ(structure().CenterFields.GetItem(0)->Name(), QStringLiteral("InstTypePos"));
    for (const char *name : {"QWorkPos", "GosPos", "AtestationInfoPos", "GivedStupinPos", "PostPos", "CityPos", "GiveDatePos"})
        EXPECT_NE(structure().LeftFields.Find(QString::fromUtf8(name)), nullptr) << name;
    for (const char *name : {"BirthdayPos", "PrevDocPos", "InstPos", "StudyFormPos"})
        EXPECT_NE(structure().RightFields.Find(QString::fromUtf8(name)), nullptr) << name;
    for (const char *name : {"ProgramRequirementsPos", "StudyLoadPos", "PracticePos", "AcademicRightsPos", "ProfessionalRightsPos"})
        EXPECT_NE(structure().CenterFields.Find(QString::fromUtf8(name)), nullptr) << name;
    // The blocks of the left part follow each other down the page.
    EXPECT_LT(lines().QWorkLastLine->Y(), lines().GosFirstLine->Y() - 2 * 5);
    EXPECT_LT(lines().GosLastLine->Y(), lines().AttestationInfoFirstLine->Y() - 6);
    EXPECT_LT(lines().AttestationInfoLastLine->Y(), lines().VoteDayLine->Y() - 6);
    EXPECT_LT(lines().QualLastLine->Y(), lines().GolovaLine->Y() - 6);
    EXPECT_LT(lines().GolovaLine->Y(), lines().DirectorLine->Y());
    EXPECT_GT(lines().GosVertLine->X(), lines().GosFirstLine->X() + 40);
    EXPECT_LT(lines().GosVertLine->X(), lines().GosFirstLine->X() + lines().GosFirstLine->Length());

    // Back spread: 34, 36 and 36 rows; the mark columns in their tables.
    EXPECT_EQ(o.LeftSubjCount, 34);
    EXPECT_EQ(o.RightSubjCount, 36);
    EXPECT_EQ(o.MarksColCount, mode.threeParts ? 3 : 5);
    const double leftStep = (lines().RightLastLine->Y() - lines().LeftFirstLine->Y()) / (o.LeftSubjCount - 1);
    EXPECT_GE(leftStep, 4.5);
    // One row step and 10 mm above the first row must still lie inside the top margin.
    EXPECT_GE(lines().LeftFirstLine->Y() - leftStep - 10, 5.0); // room for the table's title
    // Each listed vertical must stand more than 5 mm right of the one before, the first of them
    // right of the row's start. The last must end over 10 mm before the row's end.
    auto checkColumn = [&](const TImgLine *first, TVertImgLine *const *v, const QList<int> &order) {
        int previous = first->X();
        for (int n : order) {
            SCOPED_TRACE(v[n]->Name().toStdString());
            EXPECT_GT(v[n]->X(), previous + 5);
            previous = v[n]->X();
        }
        EXPECT_LT(previous + 10, first->X() + first->Length());
    };
    // Three-part layouts use verticals 1 and 2 of each table, and two-part ones use 3 to 6.
    const QList<int> three = {1, 2};
    const QList<int> five = {3, 4, 5, 6};
    checkColumn(lines().LeftFirstLine, lines().LeftVertLines, mode.threeParts ? three : five);
    checkColumn(lines().RightLastLine, lines().RightVertLines, mode.threeParts ? three : five);
    // Only three-part layouts have a centre table, lying between the left and right ones. Two-part
    // layouts put RightFirstLine on CenterFirstLine's row.
    if (mode.threeParts) {
        checkColumn(lines().CenterFirstLine, lines().CenterVertLines, three);
        EXPECT_LT(lines().LeftFirstLine->X() + lines().LeftFirstLine->Length(), lines().CenterFirstLine->X());
        EXPECT_LT(lines().CenterFirstLine->X() + lines().CenterFirstLine->Length(), lines().RightLastLine->X());
    } else {
        EXPECT_LT(lines().LeftFirstLine->X() + lines().LeftFirstLine->Length(), lines().RightLastLine->X());
        EXPECT_DOUBLE_EQ(lines().RightFirstLine->Y(), lines().CenterFirstLine->Y());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DefaultLayoutTest,
                         ::testing::Values(ModeCase{"default.mkt", true}, ModeCase{"default2p.mkt", false}));

TEST_F(LayoutFilesNoDefaultsTest, APackageThatCannotBeUnpackedSaysWhyAndLeavesNothing)
{
    // A sound package, so each failure below comes from the target folder and must not be reported
    // as a bad format.
    const QString package = path(QStringLiteral("good.mkt"));
    MakeZip(package, {{"good.blm5", kPositions}, {"good.str", kStructure}});
    test::TFullDisk disk;
    struct Case {
        const char *what;
        QString folder;
        QString reason;
    };
    QList<Case> cases = {{"no such folder", path(QStringLiteral("gone")), QStringLiteral("не існує")}};
    // The full-disk case runs only where a full file system could be mounted; otherwise the reason
    // is printed.
    if (disk.mounted())
        cases.append({"full disk", disk.path(), QStringLiteral("недостатньо вільного місця")});
    else
        std::fprintf(stderr, "full disk case left out: %s\n", qPrintable(disk.why()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = QDir(c.folder).entryList(QDir::Files | QDir::Hidden);
        QStringList files;
        QString error;
        EXPECT_FALSE(ExtractLayoutPackage(package, c.folder, &files, &error));
        EXPECT_NE(error, kBadFormat); // the package is sound
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("good.mkt"))) << error.toStdString();
        // A failed unpacking leaves the folder's files as they were.
        EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden), before);
    }
}
