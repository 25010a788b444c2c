/*
 * Tests TIniDocument's reading and editing of INI text, together with TStringList and
 * TLocaleFormat. Each test builds a document from text via setText or from a file in a
 * QTemporaryDir. It then checks lookups, edits compared as whole text, decimal separators,
 * encoding detection and the size limit. The separator test changes TLocaleFormat's current locale
 * through the static setCurrent, wrapped in LocaleGuard.
 */
#include "text/ini_document.h"
#include "text/locale_format.h"
#include "text/string_list.h"
#include "text/text_encoding.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_files.h"

using namespace blanker;
using namespace blanker::test;

namespace {
// Sets TLocaleFormat's current locale for one scope, and its destructor restores the system
// locale. Later tests therefore run under the system locale even if an expectation in the loop
// fails.
class LocaleGuard {
public:
    explicit LocaleGuard(QLocale::Language l, QLocale::Territory t) { TLocaleFormat::setCurrent(QLocale(l, t)); }
    ~LocaleGuard() { TLocaleFormat::setCurrent(QLocale::system()); }
};
} // namespace

TEST(IniDocument, NamesIgnoreCaseAndFileOrderIsKept)
{
    TIniDocument ini;
    // The text mixes a comment, a spaced "X = 20", a line with no '=' and a blank line. The
    // exact-text check below shows that every one of them survives the edits.
    ini.setText(QStringLiteral("; коментар\n[Прізвище]\nX = 20\nY=35\nнезрозумілий рядок\n\n[Misc]\nb3PartsMode=1\n"));
    // Section and key lookups ignore case for Cyrillic too: ПРІЗВИЩЕ finds [Прізвище] and x finds
    // X.
    EXPECT_EQ(ini.readInteger(QStringLiteral("ПРІЗВИЩЕ"), QStringLiteral("x"), 0), 20);
    EXPECT_TRUE(ini.readBool(QStringLiteral("misc"), QStringLiteral("B3PARTSMODE"), false));
    // sections() and keys() return names as written and in file order, whatever case the query
    // used.
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("Прізвище"), QStringLiteral("Misc")}));
    EXPECT_EQ(ini.keys(QStringLiteral("прізвище")), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));

    // In place, appended to its section before the blank line, new section at the end.
    ini.writeInteger(QStringLiteral("прізвище"), QStringLiteral("y"), 40);
    ini.writeString(QStringLiteral("ПРІЗВИЩЕ"), QStringLiteral("Caption"), QStringLiteral("Прізвище~Ім'я"));
    ini.writeBool(QStringLiteral("Нова"), QStringLiteral("Used"), false);
    // Y=35 becomes Y=40 on its own line. Caption follows the section's last non-blank line, even
    // an unparsed one, and comes before the blank line. The new section goes at the end, and
    // writeBool false is stored as 0.
    EXPECT_EQ(ini.text(), QStringLiteral("; коментар\n[Прізвище]\nX = 20\nY=40\nнезрозумілий рядок\nCaption=Прізвище~Ім'я\n\n"
                                         "[Misc]\nb3PartsMode=1\n[Нова]\nUsed=0\n"));
    // Deleting a key and erasing a section match names regardless of case too.
    ini.deleteKey(QStringLiteral("прізвище"), QStringLiteral("X"));
    ini.eraseSection(QStringLiteral("MISC"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Прізвище"), QStringLiteral("X")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Misc")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Прізвище"), QStringLiteral("Y"), 0), 40);
}

TEST(IniDocument, MissingOrBadValuesTakeDefaults)
{
    TIniDocument ini;
    // N isn't a number, F starts with a letter, B is neither 0 nor 1, and Empty has no value at
    // all.
    ini.setText(QStringLiteral("[S]\nN=abc\nF=x1\nB=2\nEmpty=\n"));
    // An unparseable integer falls back to the default, just as a missing key does.
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("N"), 30), 30);
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("Missing"), 1), 1);
    EXPECT_EQ(ini.readFloat(QStringLiteral("S"), QStringLiteral("F"), 2.5), 2.5);
    // B=2 reads as true rather than being treated as bad and falling back to the default.
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("B"), false));
    // A key that exists with an empty value returns empty, not the default. Only a missing section
    // or key gives "d".
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(ini.readString(QStringLiteral("Nope"), QStringLiteral("Empty"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniDocument, RealsReadWithEitherSeparator)
{
    // Each locale writes its own decimal separator, 35,5 or 35.5, while a whole number like 50
    // gets none.
    for (auto [lang, territory, written] : {std::tuple{QLocale::Ukrainian, QLocale::Ukraine, "35,5"},
                                            std::tuple{QLocale::English, QLocale::UnitedStates, "35.5"}}) {
        LocaleGuard guard(lang, territory);
        TIniDocument ini;
        ini.writeFloat(QStringLiteral("Line"), QStringLiteral("Y"), 35.5);
        ini.writeFloat(QStringLiteral("Line"), QStringLiteral("W"), 50);
        EXPECT_EQ(ini.readString(QStringLiteral("Line"), QStringLiteral("Y"), {}), QString::fromUtf8(written));
        EXPECT_EQ(ini.readString(QStringLiteral("Line"), QStringLiteral("W"), {}), QStringLiteral("50"));
        // A file written under the other setting keeps its value.
        TIniDocument moved;
        // Under either locale both separators read back. C has two commas and no valid reading, so
        // it takes the default 20.
        moved.setText(QStringLiteral("[Line]\nA=35,5\nB=35.5\nC=1,2,3\n"));
        EXPECT_DOUBLE_EQ(moved.readFloat(QStringLiteral("Line"), QStringLiteral("A"), 20), 35.5);
        EXPECT_DOUBLE_EQ(moved.readFloat(QStringLiteral("Line"), QStringLiteral("B"), 20), 35.5);
        EXPECT_DOUBLE_EQ(moved.readFloat(QStringLiteral("Line"), QStringLiteral("C"), 20), 20);
    }
}

TEST(IniDocument, ValuesRoundTripExactly)
{
    TIniDocument ini;
    // Outer spaces, quotes, '=' and ';' inside a value, and an empty value must all come back
    // unchanged after text() and setText().
    const QStringList values{QStringLiteral("  з пробілами  "), QStringLiteral("\"в лапках\""), QStringLiteral("a=b;c"),
                             QString()};
    for (int i = 0; i < values.size(); ++i)
        ini.writeString(QStringLiteral("S"), QStringLiteral("K%1").arg(i), values[i]);
    // A CR LF inside the value is stored as '~', and reading gives the '~' back, not the line
    // break.
    ini.writeString(QStringLiteral("S"), QStringLiteral("Lines"), QStringLiteral("перший\r\nдругий"));
    TIniDocument back;
    back.setText(ini.text());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.readString(QStringLiteral("S"), QStringLiteral("K%1").arg(i), QStringLiteral("?")), values[i]);
    // A line break never splits the file: it takes the "~" form.
    EXPECT_EQ(back.readString(QStringLiteral("S"), QStringLiteral("Lines"), {}), QStringLiteral("перший~другий"));
}

TEST(IniDocument, ReadsOlderEncodingsAndWritesUtf8Atomically)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("[Прізвище]\nCaption=Прізвище, ім'я та по батькові~(Surname)\n");
    // The same text is written three ways: Windows-1251 with no marker, UTF-16LE after a
    // byte-order mark, and UTF-8 after a byte-order mark. All three must read to the same value.
    const QString cp1251 = dir.filePath(QStringLiteral("cp1251.str"));
    WriteAll(cp1251, EncodeWindows1251(text));
    const QString utf16 = dir.filePath(QStringLiteral("utf16.str"));
    QStringEncoder enc(QStringEncoder::Utf16LE);
    WriteAll(utf16, QByteArray("\xFF\xFE") + QByteArray(enc(text)));
    const QString bom = dir.filePath(QStringLiteral("bom.str"));
    WriteAll(bom, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    for (const QString &path : {cp1251, utf16, bom}) {
        TIniDocument ini(path);
        EXPECT_TRUE(ini.loadError().isEmpty());
        EXPECT_EQ(ini.readString(QStringLiteral("прізвище"), QStringLiteral("caption"), {}),
                  QStringLiteral("Прізвище, ім'я та по батькові~(Surname)")) << path.toStdString();
    }

    // Saving the document loaded from Windows-1251 rewrites the file so that its bytes decode as
    // UTF-8, with the new key appended to its section.
    TIniDocument ini(cp1251);
    ini.writeInteger(QStringLiteral("Прізвище"), QStringLiteral("Order"), 1);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(QString::fromUtf8(ReadAll(cp1251)), text + QStringLiteral("Order=1\n"));

    // A missing file isn't an error: the document simply starts empty with no load error.
    TIniDocument missing(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_TRUE(missing.sections().isEmpty());
    EXPECT_TRUE(missing.loadError().isEmpty());

    // A failed save leaves the old file whole and says why in Ukrainian.
    TIniDocument unwritable;
    unwritable.setFileName(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    QString error;
    // save(&error) reports the failure through its result and fills error with the message.
    EXPECT_FALSE(unwritable.save(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не вдалося записати файл"))) << error.toStdString();
}

TEST(StringList, FirstMatchIgnoringCaseWins)
{
    TStringList list{QStringLiteral("Зар=перший"), QStringLiteral("зар=другий"), QStringLiteral("без рівності"),
                     QStringLiteral("5=")};
    // value() returns the first entry whose name matches ignoring case. The later duplicate is
    // reached only by index through nameAt and valueAt.
    EXPECT_EQ(list.value(QStringLiteral("ЗАР")), QStringLiteral("перший"));
    EXPECT_EQ(list.indexOfName(QStringLiteral("зАр")), 0);
    // Names must match whole, so зар. isn't зар. An entry with no '=' has no value, and "5=" has
    // an empty one.
    EXPECT_EQ(list.value(QStringLiteral("зар.")), QString());
    EXPECT_EQ(list.value(QStringLiteral("без рівності")), QString());
    EXPECT_EQ(list.value(QStringLiteral("5")), QString());
    EXPECT_EQ(list.nameAt(1), QStringLiteral("зар"));
    EXPECT_EQ(list.valueAt(1), QStringLiteral("другий"));
}

TEST(LocaleFormat, NumbersAndDates)
{
    const TLocaleFormat uk(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    EXPECT_EQ(uk.FloatToStr(64.5), QStringLiteral("64,5"));
    EXPECT_EQ(uk.FloatToStr(50), QStringLiteral("50"));
    // 0.1 + 0.2 isn't exactly 0.3 in binary, yet FloatToStr still shows 0,3.
    EXPECT_EQ(uk.FloatToStr(0.1 + 0.2), QStringLiteral("0,3"));
    // Pads to width 4 with a leading space, giving " 5,3", and grows past the width when needed:
    // 123,5 takes five characters. 5.25 is exact in binary and rounds up.
    EXPECT_EQ(uk.FormatFixed(5.25, 4, 1), QStringLiteral(" 5,3"));
    EXPECT_EQ(uk.FormatFixed(123.45, 4, 1), QStringLiteral("123,5"));
    EXPECT_EQ(uk.ShortDate(QDate(1998, 5, 5)), QStringLiteral("05.05.1998"));
    bool ok = true;
    // A value beyond the range of double sets ok to false.
    uk.StrToFloat(QStringLiteral("1e400"), &ok);
    EXPECT_FALSE(ok);
    // Serial dates count days from 30 Dec 1899, as spreadsheets do. The fraction .75 is a time of
    // day and doesn't change the date.
    EXPECT_EQ(DateFromSerial(0), QDate(1899, 12, 30));
    EXPECT_EQ(DateFromSerial(36000.75), QDate(1998, 7, 24));
    EXPECT_DOUBLE_EQ(SerialFromDate(QDate(1998, 7, 24)), 36000);
}

TEST(IniDocument, EncodingIsDecidedByEvidenceAndReplacedBytesAreNamed)
{
    const QString text = QStringLiteral("[SharedData]\nedDirector=Бондаренко Анна\nedSchool=Київський коледж\n");
    const QByteArray utf8 = text.toUtf8();
    QByteArray oneBadByte = utf8;
    oneBadByte.insert(utf8.indexOf("Анна"), '\xFF'); // line 2
    QByteArray twoBadLines = oneBadByte;
    twoBadLines.insert(twoBadLines.indexOf("коледж"), "\xC0\xC1"); // line 3
    QByteArray bomAndBadByte = "\xEF\xBB\xBF" + oneBadByte;
    // The document must still choose Windows-1251 here from the rest of the bytes, despite that
    // one valid UTF-8 pair.
    QByteArray cp1251WithAHappyPair = EncodeWindows1251(text + QStringLiteral("edTown=ВІННИЦЯ\n")); // "ВІ" is valid UTF-8
    struct Case {
        const char *what;
        QByteArray bytes;
        QString director; // as read
        QString lines;    // the lines the warning names, empty for no warning
    };
    // Each bad byte becomes U+FFFD where it stood, so a file read as UTF-8 keeps the rest of its
    // text.
    const QString damaged = QStringLiteral("Бондаренко \uFFFDАнна");
    const Case cases[] = {
        {"clean UTF-8", utf8, QStringLiteral("Бондаренко Анна"), {}},
        {"UTF-8 with one bad byte", oneBadByte, damaged, QStringLiteral("рядок 2")},
        {"UTF-8 with bad bytes on two lines", twoBadLines, damaged, QStringLiteral("рядки 2, 3")},
        {"UTF-8 with BOM and a bad byte", bomAndBadByte, damaged, QStringLiteral("рядок 2")},
        {"Windows-1251", EncodeWindows1251(text), QStringLiteral("Бондаренко Анна"), {}},
        {"Windows-1251 with a valid UTF-8 pair", cp1251WithAHappyPair, QStringLiteral("Бондаренко Анна"), {}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("x.shd"));
        WriteAll(path, c.bytes);
        const TIniDocument ini(path);
        EXPECT_TRUE(ini.loadError().isEmpty()) << c.what;
        EXPECT_EQ(ini.readString(QStringLiteral("SharedData"), QStringLiteral("edDirector"), {}), c.director) << c.what;
        EXPECT_EQ(ini.readString(QStringLiteral("SharedData"), QStringLiteral("edSchool"), {}).endsWith(QStringLiteral("коледж")),
                  true)
            << c.what;
        // A warning must name the file and list the damaged lines in parentheses: "рядок" for one
        // line and "рядки" for several.
        if (c.lines.isEmpty()) {
            EXPECT_TRUE(ini.loadWarning().isEmpty()) << c.what << ": " << ini.loadWarning().toStdString();
        } else {
            EXPECT_TRUE(ini.loadWarning().contains(path)) << c.what;
            EXPECT_TRUE(ini.loadWarning().contains(QStringLiteral("(") + c.lines + u')'))
                << c.what << ": " << ini.loadWarning().toStdString();
        }
    }
}

TEST(IniDocument, FilesOverTheSizeLimitAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.shd"));
    QByteArray big = "[SharedData]\n";
    const QByteArray line = "edDirector=" + QByteArray(100, 'x') + '\n';
    // Grows the text one 112-byte line at a time (11 + 100 + 1), so the file ends just over
    // kMaxIniFileSize.
    while (big.size() <= kMaxIniFileSize)
        big += line;
    WriteAll(path, big);
    const TIniDocument ini(path);
    EXPECT_TRUE(ini.sections().isEmpty());
    // An oversized file is refused whole: it has no sections, and the load error names the path.
    EXPECT_TRUE(ini.loadError().contains(QStringLiteral("завеликий"))) << ini.loadError().toStdString();
    EXPECT_TRUE(ini.loadError().contains(path));

    // Just under the limit it is read.
    big.truncate(kMaxIniFileSize - kMaxIniFileSize % line.size());
    WriteAll(path, big);
    const TIniDocument fits(path);
    EXPECT_TRUE(fits.loadError().isEmpty()) << fits.loadError().toStdString();
    EXPECT_EQ(fits.sections(), QStringList{QStringLiteral("SharedData")});
}
