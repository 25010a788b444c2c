// Damaged copies of real workbooks: whatever the damage, the import either
// reads the sheet or reports why it cannot, and never touches memory it
// does not own (the sanitizers watch these runs).

#include "import/grade_sheet_import.h"
#include "state/app_state.h"
#include "workbook_builder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;

namespace {

// Gives an empty array when the file cannot be opened; the caller's ASSERT_FALSE on isEmpty turns
// that into a failure naming the source.
QByteArray ReadFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parts of a zip package, uncompressed.
testwb::Parts Unzip(const QString &name)
{
    // An empty list on any open failure, which the caller asserts against, so a missing fixture
    // fails the test instead of running zero rounds.
    testwb::Parts parts;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return parts;
    TZipReader zip(&file);
    if (!zip.Open())
        return parts;
    // An entry that cannot be described or opened is skipped and the walk goes on to the next one.
    for (bool more = zip.GoToFirst(); more; more = zip.GoToNext()) {
        TZipReader::TEntry entry;
        if (!zip.Current(&entry) || !zip.OpenCurrent())
            continue;
        QByteArray data;
        char buf[65536];
        // Reads in 64 KiB chunks until Read returns zero or a negative value, appending only the
        // bytes actually read.
        for (qint64 n; (n = zip.Read(buf, sizeof buf)) > 0;)
            data.append(buf, n);
        zip.CloseCurrent();
        parts.append({entry.Name, data});
    }
    return parts;
}

// Overwrites, deletes or duplicates a few bytes.
QByteArray Damage(QByteArray data, QRandomGenerator &random)
{
    // bounded(4) gives 0 to 3, so each call makes one to four edits.
    const int edits = 1 + int(random.bounded(4));
    // Deletions can empty the data; the loop then stops, since no position is left to pick.
    for (int e = 0; e < edits && !data.isEmpty(); ++e) {
        const qsizetype at = qsizetype(random.bounded(quint32(data.size())));
        switch (random.bounded(4)) {
        case 0:
            data[at] = char(random.bounded(256));
            break;
        case 1:
            // Deletes 1 to 16 bytes starting at the chosen position.
            data.remove(at, qsizetype(random.bounded(16)) + 1);
            break;
        case 2:
            // Copies 1 to 64 bytes from the position and inserts the copy in front of them, so the
            // run appears twice.
            data.insert(at, data.mid(at, qsizetype(random.bounded(64)) + 1));
            break;
        default: {
            // Tokens aimed at the XML syntax and at the readers' limit checks: a cell reference at
            // the far corner of the grid, a shared-string type, a large shared-string index and an
            // ODS column repeat of 9999.
            static const char *const tokens[] = {"<", ">", "\"", "&", "/", "=", "r=\"XFD1048576\"", "t=\"s\"",
                                                 "<v>99999999</v>", "table:number-columns-repeated=\"9999\""};
            data.insert(at, tokens[random.bounded(10)]);
        }
        }
    }
    return data;
}

// Checks what any import must leave behind, whatever it made of the damaged file.
void ExpectReadOrReported(const QString &file, const std::string &what)
{
    TAppState state;
    const TImportResult r = ImportGradeSheet(state, file);
    // A read sheet must stay consistent: each pupil holds exactly one exam result per exam name
    // and one mark per subject.
    if (r.Imported()) {
        for (const TPupil &p : state.Pupils) {
            EXPECT_EQ(p.DPA.size(), state.DpaNames.size()) << what;
            EXPECT_EQ(p.Marks.size(), state.SubjectNames.count()) << what;
        }
    } else {
        // A refusal must end with an error message, and the fresh state must stay without pupils;
        // ASSERT stops before indexing an empty message list.
        ASSERT_FALSE(r.Messages.isEmpty()) << what;
        EXPECT_EQ(r.Messages.last().Kind, TImportMessage::Error) << what;
        EXPECT_TRUE(state.Pupils.isEmpty()) << what;
    }
}

} // namespace

TEST(DamagedFiles, DamagedPartsOfZipPackages)
{
    QTemporaryDir dir;
    // Fixed seeds make every run damage the same bytes, so a failing round and part repeat and can
    // be traced from the message.
    QRandomGenerator random(20240601);
    const char *sources[] = {"lo-grade-sheet.xlsx", "gnumeric-grade-sheet.xlsx", "lo-grade-sheet.ods",
                             "gnumeric-grade-sheet.ods"};
    for (const char *source : sources) {
        const testwb::Parts parts = Unzip(QStringLiteral(BLANKER_TEST_DATA_DIR "/import/") + QString::fromUtf8(source));
        ASSERT_FALSE(parts.isEmpty()) << source;
        for (int round = 0; round < 150; ++round) {
            testwb::Parts damaged = parts;
            // Only one part is damaged per round, so the others stay readable and the damage
            // reaches that part's own parser.
            const int which = int(random.bounded(quint32(damaged.size())));
            damaged[which].second = Damage(damaged[which].second, random);
            // Files are named by round alone, so each source overwrites the previous source's
            // files of the same round.
            const QString file = dir.filePath(QStringLiteral("damaged-%1").arg(round));
            ASSERT_TRUE(testwb::WriteZip(file, damaged));
            ExpectReadOrReported(file, std::string(source) + " part " + damaged[which].first.toStdString() + " round "
                                           + std::to_string(round));
        }
    }
}

TEST(DamagedFiles, DamagedBytesOfWholeFiles)
{
    QTemporaryDir dir;
    QRandomGenerator random(7);
    const char *sources[] = {"lo-grade-sheet.xls", "gnumeric-grade-sheet.xls", "lo-second-sheet-active.xls",
                             "lo-long-texts.xls", "lo-grade-sheet.xlsx"};
    for (const char *source : sources) {
        const QByteArray original = ReadFile(QStringLiteral(BLANKER_TEST_DATA_DIR "/import/") + QString::fromUtf8(source));
        ASSERT_FALSE(original.isEmpty()) << source;
        for (int round = 0; round < 150; ++round) {
            QByteArray damaged = original;
            // Keep the signature most of the time so that the reader goes in.
            const QByteArray head = damaged.left(8);
            damaged = Damage(damaged, random);
            // Rounds 0, 4, 8 and so on keep the damaged head, so format detection sees damage too;
            // the other three in four get the first eight bytes back.
            if (round % 4 != 0)
                damaged.replace(0, 8, head);
            const QString file = dir.filePath(QStringLiteral("damaged-%1").arg(round));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(damaged);
            f.close();
            ExpectReadOrReported(file, std::string(source) + " round " + std::to_string(round));
        }
    }
}
