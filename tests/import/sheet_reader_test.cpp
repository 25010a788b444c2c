#include "import/sheet_reader.h"
#include "text/locale_format.h"
#include "workbook_builder.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

class SheetReader : public ::testing::Test {
protected:
    void SetUp() override { TLocaleFormat::setCurrent(QLocale(QLocale::Ukrainian, QLocale::Ukraine)); }
    void TearDown() override { TLocaleFormat::setCurrent(QLocale::c()); }

    QString path(const QString &name) const { return FDir.filePath(name); }

    std::unique_ptr<TSheet> read(const QString &file)
    {
        QString error;
        auto sheet = ReadSheet(file, &error);
        EXPECT_NE(sheet, nullptr) << error.toStdString();
        return sheet;
    }

    QTemporaryDir FDir;
};

struct NumberCase {
    double value;
    const char *uk;
};

} // namespace

TEST_F(SheetReader, NumbersAsDecimalTextWithoutExponentOrTrailingZeros)
{
    const NumberCase cases[] = {
        {5, "5"},
        {4.5, "4,5"},
        {-3.25, "-3,25"},
        {0.1 + 0.2, "0,3"},
        {0.0001, "0,0001"},
        {1e-7, "0,0000001"},
        {1e20, "100000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {37000, "37000"},
        {0, "0"},
    };
    for (const NumberCase &c : cases)
        EXPECT_EQ(NumberText(c.value), QString::fromUtf8(c.uk)) << c.value;
    TLocaleFormat::setCurrent(QLocale::c());
    EXPECT_EQ(NumberText(4.5), QStringLiteral("4.5"));
}

TEST_F(SheetReader, XlsxValueKindsAndTheirTexts)
{
    testwb::XlsxOptions o;
    o.sharedStrings = "<si><t>перший</t></si>"
                      "<si><r><rPr><b/></rPr><t>жир</t></r><r><t xml:space=\"preserve\">ний </t></r>"
                      "<rPh sb=\"0\" eb=\"1\"><t>фонетика</t></rPh></si>"
                      "<si><t>рядок_x000D_\nдругий</t></si>";
    const QByteArray data = "<row r=\"1\">"
                            "<c r=\"A1\" t=\"s\"><v>0</v></c>"
                            "<c r=\"B1\" t=\"s\"><v>1</v></c>"
                            "<c r=\"C1\" t=\"s\"><v>2</v></c>"
                            "<c r=\"D1\" t=\"inlineStr\"><is><t>вбудований</t></is></c>"
                            "<c r=\"E1\" t=\"str\"><f>A1&amp;\"\"</f><v>з формули</v></c>"
                            "<c r=\"F1\"><f>2+2.5</f><v>4.5</v></c>"
                            "<c r=\"G1\" t=\"b\"><v>1</v></c>"
                            "<c r=\"H1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                            "<c r=\"I1\"><v>1E-3</v></c>"
                            "<c r=\"K1\" t=\"n\"/>"
                            "</row>"
                            // cells without references follow on from the last one
                            "<row><c t=\"inlineStr\"><is><t>A2</t></is></c><c><v>12</v></c></row>";
    ASSERT_TRUE(testwb::WriteZip(path("kinds.xlsx"), testwb::XlsxParts(data, o)));
    const auto s = read(path("kinds.xlsx"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadCell(1, 1), QStringLiteral("перший"));
    EXPECT_EQ(s->ReadCell(2, 1), QStringLiteral("жирний "));
    EXPECT_EQ(s->ReadCell(3, 1), QStringLiteral("рядок\r\nдругий"));
    EXPECT_EQ(s->ReadCell(4, 1), QStringLiteral("вбудований"));
    EXPECT_EQ(s->ReadCell(5, 1), QStringLiteral("з формули"));
    EXPECT_EQ(s->ReadCell(6, 1), QStringLiteral("4,5"));
    EXPECT_EQ(s->ReadCell(7, 1), QStringLiteral("True"));
    EXPECT_EQ(s->ReadCell(8, 1), QStringLiteral("0"));
    EXPECT_EQ(s->ReadCell(9, 1), QStringLiteral("0,001"));
    EXPECT_EQ(s->ReadCell(10, 1), QString());
    EXPECT_EQ(s->ReadCell(11, 1), QString());
    EXPECT_EQ(s->ReadCell(1, 2), QStringLiteral("A2"));
    EXPECT_EQ(s->ReadCell(2, 2), QStringLiteral("12"));
    EXPECT_EQ(s->LastUsedColumn(), 9);
}

TEST_F(SheetReader, XlsxXmlDetails)
{
    // Comments, a declaration with entities that must not expand, CDATA,
    // character references, single-quoted and prefixed names, line ends.
    const QByteArray sheet =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<!-- a comment with <c> inside --><x:row r='1'>"
        "<x:c r='A1' t='inlineStr'><x:is><x:t><![CDATA[<5> & \"зар\"]]></x:t></x:is></x:c>"
        "<x:c r='B1' t='inlineStr'><x:is><x:t>&#x41;&#1041;&amp;&lt;&b;</x:t></x:is></x:c>"
        "<x:c r='C1' t='inlineStr'><x:is><x:t>два\r\nрядки</x:t></x:is></x:c>"
        "<x:c r='D1'><x:v>7</x:v></x:c><?pi skipped?></x:row></x:sheetData></x:worksheet>";
    testwb::Parts parts = testwb::XlsxParts({});
    for (auto &part : parts)
        if (part.first == QLatin1String("xl/worksheets/sheet1.xml"))
            part.second = sheet;
    ASSERT_TRUE(testwb::WriteZip(path("xml.xlsx"), parts));
    const auto s = read(path("xml.xlsx"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadCell(1, 1), QStringLiteral("<5> & \"зар\""));
    EXPECT_EQ(s->ReadCell(2, 1), QStringLiteral("AБ&<&b;"));
    EXPECT_EQ(s->ReadCell(3, 1), QStringLiteral("два\nрядки"));
    EXPECT_EQ(s->ReadCell(4, 1), QStringLiteral("7"));

    // The same sheet stored in UTF-16 reads alike.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QString::fromUtf8(testwb::SheetXml(testwb::GridSheetData({{"Текст", "#4.5"}})));
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    for (auto &part : parts)
        if (part.first == QLatin1String("xl/worksheets/sheet1.xml"))
            part.second = utf16;
    ASSERT_TRUE(testwb::WriteZip(path("utf16.xlsx"), parts));
    const auto u = read(path("utf16.xlsx"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->ReadCell(1, 1), QStringLiteral("Текст"));
    EXPECT_EQ(u->ReadCell(2, 1), QStringLiteral("4,5"));
}

TEST_F(SheetReader, BrokenSheetXmlIsAnError)
{
    const QByteArray whole = testwb::SheetXml(testwb::GridSheetData({{"", "#5", "#5"}, {"a", "b"}}));
    const QByteArray cuts[] = {whole.left(whole.size() - 30), whole.left(whole.indexOf("<row r=\"2\"") + 8),
                               QByteArray(whole).replace("<c r=\"B2\"", "<c r=\"B2\" t=")};
    for (const QByteArray &cut : cuts) {
        testwb::Parts parts = testwb::XlsxParts({});
        for (auto &part : parts)
            if (part.first == QLatin1String("xl/worksheets/sheet1.xml"))
                part.second = cut;
        ASSERT_TRUE(testwb::WriteZip(path("cut.xlsx"), parts));
        QString error;
        EXPECT_EQ(ReadSheet(path("cut.xlsx"), &error), nullptr) << cut.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("пошкоджено"))) << error.toStdString();
    }
}

TEST_F(SheetReader, XlsxDatesFromNumberFormats)
{
    // Style i of cellXfs uses the format of the table below.
    struct Case {
        const char *numFmtId;
        const char *code; // custom format code, or nullptr for a built-in one
        bool date;
    } cases[] = {
        {"0", nullptr, false},                  // General
        {"2", nullptr, false},                  // 0.00
        {"14", nullptr, true},                  // built-in short date
        {"164", "dd.mm.yyyy", true},
        {"165", "[$-422]d\\ mmmm\\ yyyy\\ &quot;р.&quot;", true},
        {"166", "0.00E+00", false},
        {"167", "0&quot; dmy&quot;", false},  // the letters are quoted text
        {"168", "[Red]#,##0.00", false},
        {"169", "[h]:mm", true},
        {"170", "General", false},
    };
    testwb::XlsxOptions o;
    o.cellXfs.clear();
    QByteArray row = "<row r=\"1\">";
    int i = 0;
    for (const Case &c : cases) {
        if (c.code)
            o.numFmts += QByteArray("<numFmt numFmtId=\"") + c.numFmtId + "\" formatCode=\"" + c.code + "\"/>";
        o.cellXfs += QByteArray("<xf numFmtId=\"") + c.numFmtId + "\"/>";
        row += "<c r=\"" + testwb::ColumnLetters(i + 1) + "1\" s=\"" + QByteArray::number(i) + "\"><v>37381</v></c>";
        ++i;
    }
    row += "</row>";
    ASSERT_TRUE(testwb::WriteZip(path("dates.xlsx"), testwb::XlsxParts(row, o)));
    const auto s = read(path("dates.xlsx"));
    ASSERT_TRUE(s);
    i = 0;
    for (const Case &c : cases) {
        ++i;
        const QString expected = c.date ? QStringLiteral("05.05.2002") : QStringLiteral("37381");
        EXPECT_EQ(s->ReadCell(i, 1), expected) << "format " << c.numFmtId;
        double v = -1;
        EXPECT_TRUE(s->ReadDate(i, 1, &v));
        EXPECT_EQ(v, 37381); // 5 May 2002 either way
    }
}

TEST_F(SheetReader, Xlsx1904DateSystemAndTimeOfDay)
{
    testwb::XlsxOptions o;
    o.workbookPr = "date1904=\"1\"";
    o.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/>";
    // 35919 days after 1 January 1904 is 5 May 2002.
    const QByteArray data = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>35919</v></c>"
                            "<c r=\"B1\" s=\"2\"><v>35919.5</v></c><c r=\"C1\"><v>35919</v></c></row>";
    ASSERT_TRUE(testwb::WriteZip(path("1904.xlsx"), testwb::XlsxParts(data, o)));
    const auto s = read(path("1904.xlsx"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadCell(1, 1), QStringLiteral("05.05.2002"));
    EXPECT_EQ(s->ReadCell(2, 1), QStringLiteral("05.05.2002 12:00:00"));
    double v = 0;
    ASSERT_TRUE(s->ReadDate(1, 1, &v));
    EXPECT_EQ(DateFromSerial(v), QDate(2002, 5, 5));
    // A plain number is a number of days, whatever the date system.
    EXPECT_EQ(s->ReadCell(3, 1), QStringLiteral("35919"));
    ASSERT_TRUE(s->ReadDate(3, 1, &v));
    EXPECT_EQ(v, 35919);
}

TEST_F(SheetReader, XlsxEarlyDatesOfThe1900System)
{
    testwb::XlsxOptions o;
    o.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>";
    const QByteArray data = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>59</v></c>"
                            "<c r=\"C1\" s=\"1\"><v>61</v></c></row>";
    ASSERT_TRUE(testwb::WriteZip(path("early.xlsx"), testwb::XlsxParts(data, o)));
    const auto s = read(path("early.xlsx"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadCell(1, 1), QStringLiteral("01.01.1900"));
    EXPECT_EQ(s->ReadCell(2, 1), QStringLiteral("28.02.1900"));
    EXPECT_EQ(s->ReadCell(3, 1), QStringLiteral("01.03.1900"));
}

TEST_F(SheetReader, XlsxReadsTheActiveSheet)
{
    testwb::XlsxOptions o;
    o.activeTab = 1;
    o.otherSheets = {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>другий</t></is></c></row>"};
    ASSERT_TRUE(testwb::WriteZip(path("active.xlsx"),
                                 testwb::XlsxParts("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>перший</t></is></c></row>", o)));
    const auto s = read(path("active.xlsx"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadCell(1, 1), QStringLiteral("другий"));
}

TEST_F(SheetReader, OdsRepeatsTextsAndActiveTable)
{
    const QByteArray tables =
        "<table:table table:name=\"Перший\"><table:table-row><table:table-cell office:value-type=\"string\">"
        "<text:p>не той</text:p></table:table-cell></table:table-row></table:table>"
        "<table:table table:name=\"Відомість\">"
        "<table:table-column table:number-columns-repeated=\"3\"/>"
        "<table:table-row><table:table-cell table:number-columns-repeated=\"2\"/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"4.5\"><text:p>4,5</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>два<text:s text:c=\"3\"/>пробіли</text:p>"
        "<text:p>другий <text:span>рядок</text:span><text:line-break/>третій</text:p>"
        "<office:annotation><text:p>примітка</text:p></office:annotation></table:table-cell>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2002-05-05\"><text:p>05.05.02</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2002-05-05T06:00:00\"/>"
        "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>"
        "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"3\" office:value-type=\"string\"><text:p>зар</text:p></table:table-cell>"
        "</table:table-row>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
        "<table:table-row-group><table:table-row><table:table-cell table:number-columns-repeated=\"1\" office:value-type=\"float\" office:value=\"12\"/>"
        "<table:covered-table-cell/><table:table-cell office:value-type=\"string\" office:string-value=\"з атрибута\"/></table:table-row></table:table-row-group>"
        "</table:table>";
    ASSERT_TRUE(testwb::WriteOds(path("sheet.ods"), tables, QStringLiteral("Відомість")));
    const auto s = read(path("sheet.ods"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadCell(1, 1), QString());
    EXPECT_EQ(s->ReadCell(3, 1), QStringLiteral("4,5"));
    EXPECT_EQ(s->ReadCell(4, 1), QStringLiteral("два   пробіли\nдругий рядок\nтретій"));
    EXPECT_EQ(s->ReadCell(5, 1), QStringLiteral("05.05.2002"));
    EXPECT_EQ(s->ReadCell(6, 1), QStringLiteral("05.05.2002 06:00:00"));
    EXPECT_EQ(s->ReadCell(7, 1), QStringLiteral("0,25"));
    EXPECT_EQ(s->ReadCell(8, 1), QStringLiteral("False"));
    EXPECT_EQ(s->ReadCell(9, 1), QStringLiteral("0"));
    for (int c = 10; c <= 12; ++c)
        EXPECT_EQ(s->ReadCell(c, 1), QStringLiteral("зар"));
    EXPECT_EQ(s->ReadCell(13, 1), QString());
    EXPECT_EQ(s->ReadCell(1, 4), QStringLiteral("12"));
    EXPECT_EQ(s->ReadCell(3, 4), QStringLiteral("з атрибута"));
    double v = 0;
    ASSERT_TRUE(s->ReadDate(5, 1, &v));
    EXPECT_EQ(v, 37381);
}

TEST_F(SheetReader, OdsWithoutTheNamedTableReadsTheFirst)
{
    const QByteArray tables = "<table:table table:name=\"Перший\"><table:table-row><table:table-cell "
                              "office:value-type=\"string\"><text:p>перший</text:p></table:table-cell>"
                              "</table:table-row></table:table><table:table table:name=\"Другий\"/>";
    ASSERT_TRUE(testwb::WriteOds(path("gone.ods"), tables, QStringLiteral("Видалений")));
    const auto s = read(path("gone.ods"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadCell(1, 1), QStringLiteral("перший"));
}

TEST_F(SheetReader, ReadingStopsAfterTheListButKeepsHeaderRows)
{
    // Rows 1-4 are kept whole even with an empty B; from row 5 on, the first
    // row without B ends the reading, so later rows are never kept.
    QList<QStringList> grid = {{"", "#5"}, {"", ""}, {"", ""}, {"x"}, {"", "Перший"}, {"", ""}, {"", "Пізніший"}};
    ASSERT_TRUE(testwb::WriteGridXlsx(path("stop.xlsx"), grid));
    const auto s = read(path("stop.xlsx"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ReadCell(1, 4), QStringLiteral("x"));
    EXPECT_EQ(s->ReadCell(2, 5), QStringLiteral("Перший"));
    EXPECT_EQ(s->ReadCell(2, 7), QString());
}

TEST_F(SheetReader, WorkbookKindIsToldByContentNotName)
{
    ASSERT_TRUE(testwb::WriteGridXlsx(path("named.ods"), {{"", "#5"}}));
    QString error;
    EXPECT_EQ(DetectWorkbookFormat(path("named.ods"), &error), TWorkbookFormat::Xlsx);
    ASSERT_TRUE(testwb::WriteOds(path("named.xlsx"), "<table:table table:name=\"a\"/>"));
    EXPECT_EQ(DetectWorkbookFormat(path("named.xlsx"), &error), TWorkbookFormat::Ods);
    const QString xls = QStringLiteral(BLANKER_TEST_DATA_DIR "/import/lo-grade-sheet.xls");
    QFile::copy(xls, path("named.xlsx.bin"));
    EXPECT_EQ(DetectWorkbookFormat(path("named.xlsx.bin"), &error), TWorkbookFormat::Xls);
}

TEST(ColumnNames, LettersOfColumns)
{
    EXPECT_EQ(ColumnName(1), QStringLiteral("A"));
    EXPECT_EQ(ColumnName(12), QStringLiteral("L"));
    EXPECT_EQ(ColumnName(26), QStringLiteral("Z"));
    EXPECT_EQ(ColumnName(28), QStringLiteral("AB"));
    EXPECT_EQ(ColumnName(703), QStringLiteral("AAA"));
}
