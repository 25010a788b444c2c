/*
 * Exercises TSharedData, the set of 24 memo, edit and date controls, through GoogleTest. The
 * fixture gives each test an empty temporary user data folder, the C locale and a fresh TAppState,
 * and each test builds its own TSharedData over that state. The tests cover the fixed control list
 * and the rule that links "...Pos" fields to controls. They also cover saving and reading .shd INI
 * files in the default and named places, recovery from broken or foreign files, the setters and
 * their signals, date parsing and the caption a control shows. Reading a set copies its date
 * options into the TAppState, which several tests check directly.
 */
#include "layout/structure.h"
#include "shareddata/shared_data.h"
#include "text/ini_document.h"
#include "text/locale_format.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "full_disk.h"

using namespace blanker;

namespace {

// Counts the emissions of a signal.
struct TSignalCount {
    int n = 0;
    // The lambda captures this and has no context object, so the counter must stay where it was
    // built, neither copied nor moved, for as long as the sender may emit.
    template <typename Signal>
    TSignalCount(const TSharedData *sender, Signal signal)
    {
        QObject::connect(sender, signal, [this] { ++n; });
    }
    int count() const { return n; }
};

class SharedDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here stops SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(FDir.isValid());
        // Dates are formatted and parsed through the current TLocaleFormat, so every test starts
        // from the C locale; TearDown puts the system locale back for later suites.
        TLocaleFormat::setCurrent(QLocale::c());
        TFolders folders;
        // The trailing separator matters: the default set is expected at Path("default.shd"), that
        // is, the folder path with the file name appended straight after it.
        folders.UserDataDir = FDir.path() + u'/';
        FState = std::make_unique<TAppState>(folders);
    }
    void TearDown() override { TLocaleFormat::setCurrent(QLocale::system()); }

    QString Path(const QString &name) const { return FDir.filePath(name); }
    // Returns an empty array when the file can't be opened, so callers compare contents without a
    // separate existence check.
    static QByteArray ReadAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed open records a fatal failure but only returns from this helper; the calling test
    // keeps running.
    static void WriteAll(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every control filled with a value that differs from its default.
    static void Fill(TSharedData &d)
    {
        // n is the control's 1-based position and serves as the day of the month, so the four date
        // controls each get a different day.
        int n = 0;
        for (const TSharedControl &c : d.Controls()) {
            ++n;
            switch (c.Kind) {
            case TSharedKind::Memo:
                // Memos get three lines with a comma and quotation marks, and edits get leading
                // and trailing spaces, so a round trip proves that line breaks, punctuation and
                // spaces all survive; each text also carries the control's name to make it unique.
                ASSERT_TRUE(d.SetText(c.Name, QStringLiteral("%1 рядок перший\nдругий, «в лапках»\nтретій").arg(c.Name)));
                break;
            case TSharedKind::Edit:
                ASSERT_TRUE(d.SetText(c.Name, QStringLiteral(" %1: Ґ'є ").arg(c.Name)));
                break;
            case TSharedKind::Date:
                ASSERT_TRUE(d.SetDate(c.Name, QDate(2018, 6, n)));
                break;
            }
        }
        // The four fields are vote-year digits, date-year digits, year word and in/out date
        // length; the defaults checked elsewhere are {0, 1, false, 0}, so each value here differs
        // from its default.
        d.SetOptions({1, 0, true, 1});
    }

    QTemporaryDir FDir;
    // Built in SetUp rather than at construction, because its folders depend on the temporary
    // directory, which must be checked valid first.
    std::unique_ptr<TAppState> FState;
};

} // namespace

TEST_F(SharedDataTest, ControlsInCreationOrderWithTheirKinds)
{
    TSharedData d(*FState);
    // The list has a fixed creation order; the first, second, twentieth and last entries are
    // pinned by index.
    ASSERT_EQ(d.Controls().size(), 24);
    EXPECT_EQ(d.Controls().first().Name, QStringLiteral("edDirector"));
    EXPECT_EQ(d.Controls()[1].Name, QStringLiteral("mmInstType"));
    EXPECT_EQ(d.Controls()[19].Name, QStringLiteral("mmAdDocs"));
    EXPECT_EQ(d.Controls().last().Name, QStringLiteral("dtpDate"));
    int memos = 0, edits = 0, dates = 0;
    for (const TSharedControl &c : d.Controls()) {
        // The name prefix follows the kind: mm for memos, ed for edits, dtp for dates; the counts
        // 14 + 6 + 4 add up to the 24 controls.
        const QString prefix = c.Kind == TSharedKind::Memo ? QStringLiteral("mm")
                               : c.Kind == TSharedKind::Edit ? QStringLiteral("ed")
                                                             : QStringLiteral("dtp");
        EXPECT_TRUE(c.Name.startsWith(prefix)) << c.Name.toStdString();
        EXPECT_FALSE(c.DesignCaption.isEmpty()) << c.Name.toStdString();
        (c.Kind == TSharedKind::Memo ? memos : c.Kind == TSharedKind::Edit ? edits : dates)++;
    }
    EXPECT_EQ(memos, 14);
    EXPECT_EQ(edits, 6);
    EXPECT_EQ(dates, 4);
    // A design caption may hold a line break, as this one does before its parenthesised note.
    EXPECT_EQ(d.Control(QStringLiteral("edCity"))->DesignCaption, QStringLiteral("Місто\n(потрібно для деяких бланків)"));
}

TEST_F(SharedDataTest, FieldToControlRule)
{
    TSharedData d(*FState);
    // Each row names a field and the control each finder should return, nullptr meaning none;
    // fromLatin1(nullptr) gives a null QString, which equals QString(), so "no control" compares
    // equal to it.
    const struct {
        const char *field;
        const char *memo;
        const char *edit;
        const char *date;
    } cases[] = {
        {"PostPos", nullptr, "edPost", nullptr},
        {"InstTypePos", "mmInstType", nullptr, nullptr},
        {"StudyFormPos", nullptr, "edStudyForm", nullptr},
        {"VoteDatePos", nullptr, nullptr, "dtpVoteDate"},
        {"EntryDatePos", nullptr, nullptr, "dtpEntryDate"},
        {"DatePos", nullptr, nullptr, "dtpDate"},
        {"qualificationPOS", "mmQualification", nullptr, nullptr}, // names ignore letter case
        {"Post", nullptr, nullptr, nullptr},                        // not a "...Pos" field
        {"Pos", nullptr, nullptr, nullptr},
        {"BirthdayPos", nullptr, nullptr, nullptr}, // the graduate's own data
        {"", nullptr, nullptr, nullptr},
    };
    // A field ending in "Pos" maps to the control whose kind prefix plus the rest of the field's
    // name matches, ignoring case: "PostPos" gives edPost, and only the edit finder returns it. A
    // field with no such control, a plain "Pos", a name without the suffix and the empty string
    // give null from all three finders.
    for (const auto &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        const TSharedControl *memo = d.FindDataMemo(field);
        const TSharedControl *edit = d.FindDataEdit(field);
        const TSharedControl *date = d.FindDataDateEdit(field);
        EXPECT_EQ(memo ? memo->Name : QString(), QString::fromLatin1(c.memo)) << c.field;
        EXPECT_EQ(edit ? edit->Name : QString(), QString::fromLatin1(c.edit)) << c.field;
        EXPECT_EQ(date ? date->Name : QString(), QString::fromLatin1(c.date)) << c.field;
    }
}

TEST_F(SharedDataTest, MissingDefaultFileGivesDefaultsWithoutMessage)
{
    // The state starts with every option away from its default, so the checks below prove that
    // reading copies the defaults into it.
    FState->VoteYearDigits = 1;
    FState->DateYearDigits = 0;
    FState->YearWord = true;
    FState->InOutDateLength = 1;
    TSharedData d(*FState);
    // Pre-filled, so that an empty message afterwards shows OpenSharedData cleared it.
    QString message = QStringLiteral("x");
    // An empty name means the default file in the user data folder; that file is missing here,
    // which still counts as success with no message.
    ASSERT_TRUE(d.OpenSharedData(QString(), &message));
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    for (const TSharedControl &c : d.Controls()) {
        EXPECT_TRUE(c.Text.isEmpty()) << c.Name.toStdString();
        if (c.Kind == TSharedKind::Date) {
            // A date absent from the file falls back to today's date.
            EXPECT_EQ(c.Date, QDate::currentDate()) << c.Name.toStdString();
        }
    }
    EXPECT_EQ(d.Options(), TDateOptions());
    EXPECT_EQ(FState->VoteYearDigits, 0);
    EXPECT_EQ(FState->DateYearDigits, 1);
    EXPECT_FALSE(FState->YearWord);
    EXPECT_EQ(FState->InOutDateLength, 0);
    EXPECT_FALSE(QFile::exists(d.DefaultFileName())); // reading writes nothing
}

TEST_F(SharedDataTest, RoundTripKeepsEveryValue)
{
    // Runs once under the C locale and once under Ukrainian, to prove that saving and reading
    // agree under both.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Ukrainian, QLocale::Ukraine)}) {
        TLocaleFormat::setCurrent(locale);
        TSharedData saved(*FState);
        Fill(saved);
        QString error;
        ASSERT_TRUE(saved.SaveSharedData(QString(), &error)) << error.toStdString();
        ASSERT_TRUE(QFile::exists(Path(QStringLiteral("default.shd"))));

        // A separate TAppState, so the loaded options can only come from the file and not from
        // what the saver stored.
        TAppState otherState(FState->Folders);
        TSharedData loaded(otherState);
        TSignalCount loadedSpy(&loaded, &TSharedData::Loaded);
        QString message;
        ASSERT_TRUE(loaded.OpenSharedData(QString(), &message));
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        // Loaded is emitted exactly once per successful read.
        EXPECT_EQ(loadedSpy.count(), 1);
        for (int i = 0; i < saved.Controls().size(); ++i) {
            EXPECT_EQ(loaded.Controls()[i].Text, saved.Controls()[i].Text) << saved.Controls()[i].Name.toStdString();
            EXPECT_EQ(loaded.Controls()[i].Date, saved.Controls()[i].Date) << saved.Controls()[i].Name.toStdString();
        }
        // The memo's three lines come back as three entries, and the edit keeps its leading and
        // trailing spaces.
        EXPECT_EQ(loaded.MemoLines(QStringLiteral("mmInstType")).size(), 3);
        EXPECT_EQ(loaded.Text(QStringLiteral("edGolova")), QStringLiteral(" edGolova: Ґ'є "));
        EXPECT_EQ(loaded.Options(), (TDateOptions{1, 0, true, 1}));
        // Loading applies the options to the copies the drawing reads.
        EXPECT_EQ(otherState.VoteYearDigits, 1);
        EXPECT_EQ(otherState.DateYearDigits, 0);
        EXPECT_TRUE(otherState.YearWord);
        EXPECT_EQ(otherState.InOutDateLength, 1);
        // Removed so the next locale's pass creates the file afresh and its existence check means
        // something.
        QFile::remove(saved.DefaultFileName());
    }
}

TEST_F(SharedDataTest, FileFormatKeysInOrderMemosWithTildes)
{
    TSharedData d(*FState);
    // A memo with mixed \r\n and \n breaks; both kinds turn into "~" in the file, giving three
    // parts joined by two tildes.
    d.SetText(QStringLiteral("mmStudyLoad"), QStringLiteral("240 кредитів\r\nЄКТС\nповний курс"));
    d.SetDate(QStringLiteral("dtpDate"), QDate(2018, 7, 2));
    d.SetOptions({0, 1, true, 0});
    const QString file = Path(QStringLiteral("group.shd"));
    // Saving to a named file writes both sections even though most controls are empty.
    ASSERT_TRUE(d.SaveSharedData(file));

    const TIniDocument ini(file);
    // The file holds exactly two sections in this order, with one SharedData key per control in
    // the list's order, empty or not.
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("SharedData"), QStringLiteral("DatesOptions")}));
    QStringList names;
    for (const TSharedControl &c : d.Controls())
        names << c.Name;
    EXPECT_EQ(ini.keys(QStringLiteral("SharedData")), names);
    EXPECT_EQ(ini.readString(QStringLiteral("SharedData"), QStringLiteral("mmStudyLoad"), QString()),
              QStringLiteral("240 кредитів~ЄКТС~повний курс"));
    EXPECT_EQ(ini.readString(QStringLiteral("SharedData"), QStringLiteral("dtpDate"), QString()),
              QStringLiteral("02.07.2018")); // whatever the locale
    EXPECT_EQ(ini.keys(QStringLiteral("DatesOptions")),
              QStringList({QStringLiteral("rgVoteYearDigits"), QStringLiteral("rgDateYearDigits"),
                           QStringLiteral("cbYearWord"), QStringLiteral("rgInOutDateLength")}));
    // Options are written as numbers and the check box as 1: {0, 1, true, 0} gives cbYearWord=1
    // and rgDateYearDigits=1.
    EXPECT_EQ(ini.readString(QStringLiteral("DatesOptions"), QStringLiteral("cbYearWord"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(QStringLiteral("DatesOptions"), QStringLiteral("rgDateYearDigits"), QString()), QStringLiteral("1"));
}

TEST_F(SharedDataTest, WindowsFileFromTheDesktopReads)
{
    // Windows-1251 text with the Ukrainian desktop's dates, read here under
    // the C locale.
    TSharedData d(*FState);
    QString message;
    // BLANKER_TEST_DATA_DIR is a compile-time path to the test data.
    ASSERT_TRUE(d.OpenSharedData(QStringLiteral(BLANKER_TEST_DATA_DIR "/shareddata/windows1251.shd"), &message));
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    // Texts, memo lines, dates and options all come through from the desktop's file.
    EXPECT_EQ(d.Text(QStringLiteral("edDirector")), QStringLiteral("Р.Р. Петренко"));
    EXPECT_EQ(d.MemoLines(QStringLiteral("mmInstType")),
              QStringList({QStringLiteral("Університет"), QStringLiteral("ІІ рівня акредитації")}));
    EXPECT_EQ(d.Date(QStringLiteral("dtpVoteDate")), QDate(2018, 6, 25));
    EXPECT_EQ(d.Date(QStringLiteral("dtpEntryDate")), QDate(2014, 9, 1));
    EXPECT_EQ(d.Date(QStringLiteral("dtpDate")), QDate(2018, 7, 2));
    EXPECT_EQ(d.Options(), (TDateOptions{1, 0, true, 1}));
}

TEST_F(SharedDataTest, BrokenFilesReadWithDefaultsAndSayWhat)
{
    // Each row holds the bytes written, a text the message must contain (nullptr: no message at
    // all), and the options, vote date and director text expected after reading.
    const struct {
        const char *what;
        QByteArray bytes;
        const char *mustMention; // in the message; nullptr: no message
        TDateOptions options;
        QDate voteDate;
        const char *director;
    } cases[] = {
        {"bad values",
         "[SharedData]\nedDirector=Іваненко\ndtpVoteDate=31.02.2018\n[DatesOptions]\nrgVoteYearDigits=abc\n"
         "rgDateYearDigits=7\ncbYearWord=1\n",
         "dtpVoteDate (\"31.02.2018\"), rgVoteYearDigits, rgDateYearDigits", TDateOptions{0, 1, true, 0}, QDate::currentDate(), "Іваненко"},
        {"only options", "[DatesOptions]\nrgInOutDateLength=1\n", nullptr, TDateOptions{0, 1, false, 1},
         QDate::currentDate(), ""},
        {"cut off in the middle", "[SharedData]\nedDirector=Іваненко\ndtpVoteDate=25.06.20", "dtpVoteDate",
         TDateOptions{}, QDate::currentDate(), "Іваненко"},
        {"empty file", "", "не містить спільних даних", TDateOptions{}, QDate::currentDate(), ""},
        {"other INI", "[Settings]\nAutoNext=1\n", "не містить спільних даних", TDateOptions{}, QDate::currentDate(), ""},
    };
    // In "bad values", the impossible date, the non-numeric option and the out-of-range 7 each
    // keep their defaults and are named in the message, while the valid cbYearWord=1 and the
    // director are kept, so the options become {0, 1, true, 0}. A file with only the options
    // section needs no message. A cut-off date counts as bad. An empty file, or one with neither
    // section, reads as defaults with a message saying it holds no shared data, yet OpenSharedData
    // still returns true.
    for (const auto &c : cases) {
        // The same file is rewritten for every row, and each row gets a fresh TSharedData so no
        // value carries over from the previous row.
        const QString file = Path(QStringLiteral("broken.shd"));
        WriteAll(file, c.bytes);
        TSharedData d(*FState);
        QString message;
        ASSERT_TRUE(d.OpenSharedData(file, &message)) << c.what;
        if (c.mustMention) {
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.mustMention))) << c.what << ": " << message.toStdString();
        } else {
            EXPECT_TRUE(message.isEmpty()) << c.what << ": " << message.toStdString();
        }
        EXPECT_EQ(d.Options(), c.options) << c.what;
        EXPECT_EQ(d.Date(QStringLiteral("dtpVoteDate")), c.voteDate) << c.what;
        EXPECT_EQ(d.Text(QStringLiteral("edDirector")), QString::fromUtf8(c.director)) << c.what;
        // Reading changes nothing in the file.
        EXPECT_EQ(ReadAll(file), c.bytes) << c.what;
    }
}

TEST_F(SharedDataTest, UnreadableOrMissingNamedFileLeavesTheDataAlone)
{
    TSharedData d(*FState);
    Fill(d);
    // Copies the filled options into FState, so the final check shows that a refused read leaves
    // those copies alone too.
    d.ApplyDateOptions();
    // A snapshot of every control, compared after each refused read.
    const auto before = d.Controls();
    const QString cases[] = {
        Path(QStringLiteral("no-such.shd")),
        Path(QStringLiteral("folder.shd")), // a folder cannot be read as a file
        Path(QStringLiteral("picture.shd")), // binary junk would read as an empty set
        Path(QStringLiteral("huge.shd")), // far past any real set: refused, not read for minutes
    };
    QDir(FDir.path()).mkdir(QStringLiteral("folder.shd"));
    // Twenty bytes with embedded NUL characters, so the length is passed explicitly instead of
    // stopping at the first NUL.
    WriteAll(Path(QStringLiteral("picture.shd")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20));
    // The header plus kMaxIniFileSize bytes puts the file just over that limit.
    WriteAll(Path(QStringLiteral("huge.shd")), "[SharedData]\n" + QByteArray(kMaxIniFileSize, 'x'));
    for (const QString &file : cases) {
        QString message;
        // Each case returns false, with a message saying the data is unchanged ("без змін") and
        // naming the file.
        EXPECT_FALSE(d.OpenSharedData(file, &message)) << file.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("без змін"))) << message.toStdString();
        EXPECT_TRUE(message.contains(file)) << message.toStdString();
        for (int i = 0; i < before.size(); ++i) {
            EXPECT_EQ(d.Controls()[i].Text, before[i].Text);
            EXPECT_EQ(d.Controls()[i].Date, before[i].Date);
        }
        EXPECT_EQ(d.Options(), (TDateOptions{1, 0, true, 1}));
        EXPECT_EQ(FState->VoteYearDigits, 1);
    }
}

TEST_F(SharedDataTest, SavingKeepsOtherLinesAndFailsCleanly)
{
    const QString file = Path(QStringLiteral("shared.shd"));
    // A file with a comment line, a key no control owns and an extra section; saving must keep all
    // three and rewrite edDirector where it stands.
    WriteAll(file, "; notes of the office\n[SharedData]\nedDirector=Old\nmyOwnKey=keep me\n[Extra]\na=1\n");
    TSharedData d(*FState);
    d.SetText(QStringLiteral("edDirector"), QStringLiteral("І. Нова"));
    QString error;
    ASSERT_TRUE(d.SaveSharedData(file, &error)) << error.toStdString();
    const TIniDocument ini(file);
    EXPECT_EQ(ini.readString(QStringLiteral("SharedData"), QStringLiteral("edDirector"), QString()), QStringLiteral("І. Нова"));
    EXPECT_EQ(ini.readString(QStringLiteral("SharedData"), QStringLiteral("myOwnKey"), QString()), QStringLiteral("keep me"));
    EXPECT_EQ(ini.readString(QStringLiteral("Extra"), QStringLiteral("a"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(ini.text().startsWith(QStringLiteral("; notes of the office")));
    EXPECT_EQ(ini.keys(QStringLiteral("SharedData")).first(), QStringLiteral("edDirector")); // replaced in place

    // A folder that does not exist: a message, nothing written.
    const QString nowhere = Path(QStringLiteral("missing/dir/x.shd"));
    // The parent folders are not created; the error says the file could not be written.
    EXPECT_FALSE(d.SaveSharedData(nowhere, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Не вдалося записати"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
    // A path that cannot be read is not overwritten.
    QDir(FDir.path()).mkdir(QStringLiteral("folder.shd"));
    EXPECT_FALSE(d.SaveSharedData(Path(QStringLiteral("folder.shd")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SharedDataTest, SettersCheckNamesAndKindsAndSignalChanges)
{
    TSharedData d(*FState);
    TSignalCount changed(&d, &TSharedData::DataChanged);
    // An unknown name, a text for a date control, a date for an edit and an invalid date are each
    // refused with false and emit no DataChanged.
    EXPECT_FALSE(d.SetText(QStringLiteral("edNothing"), QStringLiteral("x")));
    EXPECT_FALSE(d.SetText(QStringLiteral("dtpDate"), QStringLiteral("x")));
    EXPECT_FALSE(d.SetDate(QStringLiteral("edPost"), QDate(2020, 1, 1)));
    EXPECT_FALSE(d.SetDate(QStringLiteral("dtpDate"), QDate()));
    EXPECT_EQ(changed.count(), 0);

    // An edit holds one line: the \r\n pair becomes a single space.
    EXPECT_TRUE(d.SetText(QStringLiteral("edPost"), QStringLiteral("Ректор\r\nуніверситету")));
    EXPECT_EQ(d.Text(QStringLiteral("edPost")), QStringLiteral("Ректор університету")); // an edit is one line
    // Names match ignoring case, and a memo splits at \r\n, a lone \r and \n alike: "a\r\nb\rc"
    // gives three lines.
    EXPECT_TRUE(d.SetText(QStringLiteral("MMPRACTICE"), QStringLiteral("a\r\nb\rc")));
    EXPECT_EQ(d.MemoLines(QStringLiteral("mmPractice")), QStringList({"a", "b", "c"}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(d.SetText(QStringLiteral("edPost"), QStringLiteral("Ректор університету")));
    // Setting the same value again returns true but emits nothing.
    EXPECT_EQ(changed.count(), 2); // same value: no change

    // The copies the drawing reads follow the options only when applied.
    d.SetOptions({1, 0, true, 1});
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(FState->DateYearDigits, 1);
    d.ApplyDateOptions();
    EXPECT_EQ(FState->DateYearDigits, 0);
    EXPECT_TRUE(FState->YearWord);
}

TEST(SharedDataDates, ParseAcceptsTheForms)
{
    // This test has no fixture, so it picks the C locale itself and restores the system one at the
    // end.
    TLocaleFormat::setCurrent(QLocale::c());
    const struct {
        const char *text;
        QDate date;
    } cases[] = {
        {"25.06.2018", QDate(2018, 6, 25)}, {"5.6.2018", QDate(2018, 6, 5)}, {"2018-06-25", QDate(2018, 6, 25)},
        {" 25.06.2018 ", QDate(2018, 6, 25)}, {"31.02.2018", QDate()}, {"", QDate()}, {"сьогодні", QDate()},
        {"25.06.20", QDate()}, {"01.09.2018", QDate(2018, 9, 1)}, {"2018-09-01", QDate(2018, 9, 1)},
        {"9/1/2018", QDate(2018, 9, 1)}, {"09/01/2018", QDate(2018, 9, 1)}, {"25/9/2018", QDate(2018, 9, 25)},
        {"13/13/2018", QDate()},
    };
    // Accepted forms are dotted day-first dates with or without leading zeros, the ISO form, and
    // either of these with surrounding spaces. Slash forms are read month first, so "9/1/2018" is
    // in the ninth month, unless the first number exceeds 12, as in "25/9/2018", which is then
    // read day first; "13/13/2018" fits neither. Impossible days, two-digit years, words and the
    // empty string give an invalid QDate.
    for (const auto &c : cases)
        EXPECT_EQ(TSharedData::ParseDate(QString::fromUtf8(c.text)), c.date) << c.text;
    // The current locale's own short form.
    EXPECT_EQ(TSharedData::ParseDate(TLocaleFormat::current().ShortDate(QDate(2019, 12, 31))), QDate(2019, 12, 31));
    TLocaleFormat::setCurrent(QLocale::system());
}

TEST_F(SharedDataTest, SaveOnAFullDiskSaysSoAndKeepsTheOldFile)
{
    test::TFullDisk disk;
    // When disk.mounted() is false, the test is skipped with the reason why() gives.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QByteArray old = "[SharedData]\nedDirector=Старий директор\n";
    // The old file that a failed save must leave byte for byte.
    ASSERT_TRUE(disk.put(QStringLiteral("default.shd"), old));
    TSharedData d(*FState);
    Fill(d); // far more than the few bytes left
    QString error;
    // The save fails with a message naming the file and saying there is not enough free space.
    EXPECT_FALSE(d.SaveSharedData(disk.path() + QStringLiteral("default.shd"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("default.shd"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("недостатньо вільного місця"))) << error.toStdString();
    EXPECT_EQ(ReadAll(disk.path() + QStringLiteral("default.shd")), old);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral(".filler"), QStringLiteral("default.shd")}));
}

TEST_F(SharedDataTest, AFewBadBytesKeepTheTextUtf8AndAreReported)
{
    // One stray byte must not turn every Cyrillic text into Windows-1251
    // mojibake that the next save would keep.
    QByteArray bytes = "[SharedData]\nedDirector=Бондаренко & Анна\nedCity=Київ\xFFський коледж\n";
    WriteAll(Path(QStringLiteral("stray.shd")), bytes);
    TSharedData d(*FState);
    QString message;
    ASSERT_TRUE(d.OpenSharedData(Path(QStringLiteral("stray.shd")), &message));
    EXPECT_EQ(d.Text(QStringLiteral("edDirector")), QStringLiteral("Бондаренко & Анна"));
    EXPECT_EQ(d.Text(QStringLiteral("edCity")), QStringLiteral("Київ\uFFFDський коледж"));
    EXPECT_TRUE(message.contains(QStringLiteral("stray.shd"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("рядок 3"))) << message.toStdString();
}

// The field's name the window shows, which the check and the drawing's record
// use too: the caption of the column the control fills, else its own.
TEST_F(SharedDataTest, ShownCaptionIsTheColumnsElseTheControlsOwn)
{
    // A structure file with a few fields, each with a Caption (where "~" is a line break) plus
    // Part and Order.
    QFile str(Path(QStringLiteral("captions.str")));
    ASSERT_TRUE(str.open(QIODevice::WriteOnly));
    str.write("[StudyDirectionPos]\nCaption=Галузь знань,~напрям підготовки\nPart=2\nOrder=1\n"
              "[ExitDatePos]\nCaption=Дата закінчення\nPart=1\nOrder=1\n"
              "[ExamSystemPos]\nCaption=Система~оцінювання\nPart=2\nOrder=2\n"
              "[PostPos]\nCaption=\nPart=0\nOrder=1\n"
              "[CityPos]\nCaption=Місто (правий)\nPart=2\nOrder=3\n"
              "[CityPos2]\nCaption=Місто\nPart=0\nOrder=2\n");
    str.close();
    TStructureModel &structure = *FState->Structure;
    ASSERT_TRUE(structure.LoadFieldPos(str.fileName(), false));
    // ShownCaption is called on a const TSharedData and takes the structure model as an argument.
    const TSharedData d(*FState);
    const struct {
        const char *control, *shown;
    } cases[] = {
        {"mmStudyDirection", "Галузь знань,\nнапрям підготовки"}, // a memo: its column's caption, "~" a line break
        {"dtpExitDate", "Дата закінчення"},                       // a date edit too
        {"mmExamSystem", "Система\nоцінювання"},
        {"edPost", "Посада керівника закладу освіти\n(потрібно для деяких бланків)"}, // an empty column caption: its own
        {"edDirector", "Директор"},                               // no column: its own
        {"edCity", "Місто (правий)"},                             // "CityPos2" fills nothing
        {"noSuchControl", "noSuchControl"},
    };
    // A column caption is used when it belongs to the control's field and isn't empty; otherwise
    // the control's design caption stays. "CityPos2" doesn't match edCity, so edCity takes the
    // "CityPos" caption, and an unknown name comes back as itself.
    for (const auto &c : cases)
        EXPECT_EQ(d.ShownCaption(QString::fromUtf8(c.control), structure), QString::fromUtf8(c.shown)) << c.control;
}
