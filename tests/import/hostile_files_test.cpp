// Small files built to make the readers misread, loop or allocate far more
// than the file holds: each is read correctly or refused with a message, and
// within a memory bound.

#include "import/sheet_formats.h"
#include "import/sheet_reader.h"
#include "import/xml_scanner.h"
#include "workbook_builder.h"

#include "allocation_meter.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

// ---- Excel 97-2003 files built byte by byte --------------------------------

void Put16(QByteArray &b, qsizetype at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void Put32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

QByteArray Record(quint16 type, const QByteArray &data)
{
    QByteArray r(4, '\0');
    Put16(r, 0, type);
    Put16(r, 2, quint16(data.size()));
    return r + data;
}

QByteArray Bof()
{
    QByteArray d(16, '\0');
    Put16(d, 0, 0x0600);
    Put16(d, 2, 0x0005);
    return Record(0x0809, d);
}

// A workbook stream: the globals with `sst` (the SST record and its
// CONTINUE records) and one sheet with the text of string 0 in B1.
QByteArray WorkbookStream(const QByteArray &sst)
{
    QByteArray globals = Bof() + sst;
    QByteArray boundSheet(8, '\0'); // offset, visible, worksheet, a one-character name
    boundSheet[6] = 1;
    boundSheet += 'A';
    const qsizetype boundAt = globals.size();
    globals += Record(0x0085, boundSheet) + Record(0x000A, {});
    QByteArray cell(10, '\0');
    Put16(cell, 2, 1); // column B, row 1
    const QByteArray sheet = Bof() + Record(0x00FD, cell) + Record(0x000A, {});
    Put32(globals, boundAt + 4, quint32(globals.size()));
    return globals + sheet;
}

QByteArray Sst(const QByteArray &strings, quint32 count, const QList<QByteArray> &continues = {})
{
    QByteArray d(8, '\0');
    Put32(d, 0, count);
    Put32(d, 4, count);
    QByteArray out = Record(0x00FC, d + strings);
    for (const QByteArray &c : continues)
        out += Record(0x003C, c);
    return out;
}

// A compound file with 512-byte sectors: the table in sector 0, the
// directory in sector 1, the workbook stream from sector 2 on. `fat` may
// change the table after it was laid out.
QByteArray CompoundFile(QByteArray stream, qint64 declaredSize = -1,
                        const std::function<void(QByteArray &table)> &fat = {})
{
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0')); // kept out of the mini stream
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const int streamSectors = int(stream.size() / 512);
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    Put16(header, 0x18, 0x3E);
    Put16(header, 0x1A, 3);
    Put16(header, 0x1C, 0xFFFE);
    Put16(header, 0x1E, 9);
    Put16(header, 0x20, 6);
    Put32(header, 0x2C, 1);
    Put32(header, 0x30, 1);
    Put32(header, 0x38, 4096);
    Put32(header, 0x3C, 0xFFFFFFFE);
    Put32(header, 0x44, 0xFFFFFFFE);
    for (int i = 0; i < 109; ++i)
        Put32(header, 0x4C + i * 4, i == 0 ? 0 : 0xFFFFFFFF);
    QByteArray table(512, '\xFF');
    Put32(table, 0, 0xFFFFFFFD);
    Put32(table, 4, 0xFFFFFFFE);
    for (int s = 0; s < streamSectors; ++s)
        Put32(table, (2 + s) * 4, s + 1 < streamSectors ? quint32(3 + s) : 0xFFFFFFFE);
    if (fat)
        fat(table);
    QByteArray dir(512, '\0');
    const auto entry = [&](int index, const QString &name, int type, quint32 start, quint32 size) {
        const qsizetype at = index * 128;
        for (int i = 0; i < name.size(); ++i)
            Put16(dir, at + 2 * i, name[i].unicode());
        Put16(dir, at + 0x40, quint16(2 * name.size() + 2));
        dir[at + 0x42] = char(type);
        Put32(dir, at + 0x74, start);
        Put32(dir, at + 0x78, size);
    };
    entry(0, QStringLiteral("Root Entry"), 5, 0xFFFFFFFE, 0);
    entry(1, QStringLiteral("Workbook"), 2, 2, quint32(declaredSize >= 0 ? declaredSize : stream.size()));
    return header + table + dir + stream;
}

class HostileFiles : public ::testing::Test {
protected:
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = FDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(HostileFiles, XlsBuiltHereReadsBack)
{
    // The builder itself makes a file the reader takes: the cases below
    // differ from it only in their fault.
    const QByteArray text = QByteArray("\x05\x00\x00", 3) + "Kozak";
    QString error;
    const auto sheet = ReadSheet(Write(QStringLiteral("good.xls"), CompoundFile(WorkbookStream(Sst(text, 1)))), &error);
    ASSERT_NE(sheet, nullptr) << error.toStdString();
    EXPECT_EQ(sheet->ReadCell(2, 1), QStringLiteral("Kozak"));
}

TEST_F(HostileFiles, XlsSectorChainThatComesBackIsDamage)
{
    const QByteArray text = QByteArray("\x05\x00\x00", 3) + "Kozak";
    const QByteArray stream = WorkbookStream(Sst(text, 1));
    ASSERT_LE(stream.size(), 512);
    // The stream's first sector points to the second and the second back to
    // the first: the declared size is reached only by going round.
    const QByteArray file = CompoundFile(stream, 8192, [](QByteArray &table) {
        Put32(table, 2 * 4, 3);
        Put32(table, 3 * 4, 2);
    });
    QString error;
    EXPECT_EQ(ReadSheet(Write(QStringLiteral("loop.xls"), file), &error), nullptr);
    EXPECT_EQ(error, BrokenPackageReason());
}

TEST_F(HostileFiles, XlsStringLengthsDeclaredButNotThereReserveNothing)
{
    if (!test::TAllocationMeter::available())
        GTEST_SKIP() << "no AddressSanitizer allocator to measure with";
    // Each string claims 65535 two-byte characters and ends at once with an
    // empty CONTINUE record: 2000 of them claim 256 MB in an 18 KB file.
    const int count = 2000;
    QByteArray strings = QByteArray("\xFF\xFF\x01", 3);
    QList<QByteArray> continues;
    for (int i = 1; i < count; ++i) {
        continues.append(QByteArray());
        continues.append(QByteArray("\xFF\xFF\x01", 3));
    }
    const QString path = Write(QStringLiteral("claims.xls"), CompoundFile(WorkbookStream(Sst(strings, count, continues))));
    test::TAllocationMeter meter;
    QString error;
    const auto sheet = ReadSheet(path, &error);
    EXPECT_LT(meter.peak(), 32 * 1024 * 1024);
    ASSERT_NE(sheet, nullptr) << error.toStdString();
    EXPECT_EQ(sheet->ReadCell(2, 1), QString());
}

TEST_F(HostileFiles, CellsHeldCountTowardsTheLimitNotOnlyCellsSet)
{
    // Twenty rows, each with its key in B and one cell in the last column:
    // 40 cells set, but every row holds all 2048 of its cells.
    TSheetLimits limits;
    limits.MaxCells = 10000;
    QByteArray xlsxRows;
    QByteArray odsRows;
    for (int r = 1; r <= 20; ++r) {
        const QByteArray n = QByteArray::number(r);
        xlsxRows += "<row r=\"" + n + "\"><c r=\"B" + n + "\"><v>1</v></c><c r=\"" + testwb::ColumnLetters(2048) + n
            + "\"><v>2</v></c></row>";
    }
    odsRows = "<table:table table:name=\"A\"><table:table-row table:number-rows-repeated=\"20\">"
              "<table:table-cell/><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
              "<table:table-cell table:number-columns-repeated=\"2045\"/>"
              "<table:table-cell office:value-type=\"float\" office:value=\"2\"/></table:table-row></table:table>";
    const QString xlsx = FDir.filePath(QStringLiteral("wide.xlsx"));
    ASSERT_TRUE(testwb::WriteZip(xlsx, testwb::XlsxParts(xlsxRows)));
    const QString ods = FDir.filePath(QStringLiteral("wide.ods"));
    ASSERT_TRUE(testwb::WriteOds(ods, odsRows));
    for (const QString &path : {xlsx, ods}) {
        QString error;
        EXPECT_EQ(ReadSheet(path, &error, limits), nullptr) << path.toStdString();
        EXPECT_EQ(error, TooLargeReason()) << path.toStdString();
    }
    // The same rows, narrow, fit.
    const QString narrow = FDir.filePath(QStringLiteral("narrow.xlsx"));
    ASSERT_TRUE(testwb::WriteZip(narrow, testwb::XlsxParts(QByteArray(xlsxRows).replace(testwb::ColumnLetters(2048), "C"))));
    QString error;
    const auto sheet = ReadSheet(narrow, &error, limits);
    ASSERT_NE(sheet, nullptr) << error.toStdString();
    EXPECT_EQ(sheet->ReadCell(3, 20), QStringLiteral("2"));
}

TEST_F(HostileFiles, DeepNestingInAnyXmlPartIsRefused)
{
    const QByteArray deep = QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    struct Case {
        const char *part;
        const char *before; // the deep elements go in before this text
    };
    const Case cases[] = {
        {"xl/styles.xml", "<cellXfs>"},
        {"xl/workbook.xml", "<sheets>"},
        {"xl/_rels/workbook.xml.rels", "<Relationship "},
        {"_rels/.rels", "<Relationship "},
    };
    for (const Case &c : cases) {
        testwb::Parts parts = testwb::XlsxParts("<row r=\"1\"><c r=\"B1\"><v>1</v></c></row>");
        for (auto &[name, data] : parts)
            if (name == QLatin1String(c.part)) {
                const qsizetype at = data.indexOf(c.before);
                ASSERT_GE(at, 0) << c.part;
                data.insert(at, deep);
            }
        const QString path = FDir.filePath(QStringLiteral("deep.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(testwb::WriteZip(path, parts));
        QString error;
        EXPECT_EQ(ReadSheet(path, &error), nullptr) << c.part;
        EXPECT_TRUE(error.contains(QStringLiteral("глибше"))) << c.part << ": " << error.toStdString();
    }
}

TEST(XmlScanner, TextIsTheSameWhereverAChunkEnds)
{
    // Entities, character references and CR LF cut by the end of a chunk at
    // every offset.
    const QByteArray doc = "<c><t>Бондаренко &amp; Анна\r\nрядок&#x41;&#1111;&lt;&quot;\r"
                           "&unknown; & кінець</t><t a=\"x&amp;y\">2</t></c>";
    const QByteArray expected = "Бондаренко & Анна\nрядокAї<\"\n&unknown; & кінець";
    for (qsizetype chunk = 1; chunk <= doc.size(); ++chunk) {
        QBuffer buffer;
        buffer.setData(doc);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        TXmlScanner xml(&buffer, chunk);
        ASSERT_TRUE(xml.NextTag());
        ASSERT_TRUE(xml.NextTag());
        ASSERT_TRUE(xml.Is(TXmlScanner::Start, "t"));
        QByteArray text;
        ASSERT_TRUE(xml.TextThenTag(&text)) << chunk;
        EXPECT_EQ(text, expected) << "chunk " << chunk;
        ASSERT_TRUE(xml.NextTag());
        EXPECT_EQ(xml.Attribute("a"), QByteArray("x&y")) << "chunk " << chunk;
        EXPECT_FALSE(xml.Broken());
    }
}
