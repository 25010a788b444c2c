// The Windows build (build/windows/blanker/, made by scripts/windows) run
// under Wine beside the Linux build of the same source: the commands give the
// same answers, the PDFs the same words in the same places, the installer
// installs silently and its uninstaller leaves the user's files, and the
// window starts and shows a group.
//
// Without the Windows build the tests are skipped, saying why, unless
// BLANKER_WINDOWS_REQUIRED is set (CI sets it: .ci/run builds it first).
// Wine runs in the prefix build/windows/wine (BLANKER_WINEPREFIX), the window
// in build/windows/wine-window; scripts/windows prepares both, so no test
// waits for Wine's first start.

#include "journal/print_journal.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "scan/scan_fit.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"

#include "blanker_run.h"
#include "cups_pdf_queue.h"
#include "pdf_words.h"
#include "postgres_server.h"
#include "printed_pdf.h"
#include "synthetic_scan.h"
#include "test_files.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>

namespace {

QString Env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QString WindowsFolder()
{
    return Env("BLANKER_WINDOWS_DIR", QStringLiteral(BLANKER_SOURCE_DIR "/build/windows/blanker"));
}

QString WinePrefix()
{
    return Env("BLANKER_WINEPREFIX", QStringLiteral(BLANKER_SOURCE_DIR "/build/windows/wine"));
}

// A path of this machine as Windows programs under Wine see it (drive Z: is /).
QString WinePath(const QString &path)
{
    return QStringLiteral("Z:") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).replace(u'/', u'\\');
}

struct TWineRun {
    int status = -1; // -1: crashed or did not end in time
    QByteArray out;
    QString err;
    QString Text() const { return QString::fromUtf8(out); }
};

// Runs a program of the Windows folder (or any Windows program) under Wine,
// without a display unless `display` is given, with the user folder
// `userDir` (a path of this machine; none when empty).
TWineRun Wine(const QString &program, const QStringList &args, const QString &userDir = {},
              const QString &display = {}, int timeoutMs = 300000)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("WINEPREFIX"), WinePrefix());
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    if (!userDir.isEmpty())
        env.insert(QStringLiteral("BLANKER_USER_DIR"), WinePath(userDir));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("wine"), QStringList{program} + args);
    TWineRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString Exe(const QString &name = QStringLiteral("blanker.exe"))
{
    return QDir(WindowsFolder()).filePath(name);
}

class WindowsBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        const bool required = !qEnvironmentVariableIsEmpty("BLANKER_WINDOWS_REQUIRED");
        QString missing;
        if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
            missing = QStringLiteral("wine is not installed (./scripts/windows installs it)");
        else if (!QFileInfo::exists(Exe()))
            missing = QStringLiteral("no Windows build in %1 (./scripts/windows makes it)").arg(WindowsFolder());
        else if (!QFileInfo::exists(WinePrefix() + QStringLiteral("/system.reg"))
                 || !QFileInfo::exists(WinePrefix() + QStringLiteral("-window/system.reg")))
            missing = QStringLiteral("the Wine prefixes %1 and %1-window are not prepared (./scripts/windows prepares them)")
                          .arg(WinePrefix());
        if (!missing.isEmpty()) {
            if (required)
                FAIL() << missing.toStdString();
            GTEST_SKIP() << missing.toStdString();
        }
        ASSERT_TRUE(FTmp.isValid());
        FUser = FTmp.filePath(QStringLiteral("user"));
        QDir().mkpath(FUser);
    }

    QString Tmp(const QString &name) const { return FTmp.filePath(name); }
    QString Sample(const QString &name) const { return QStringLiteral(BLANKER_BIN_DIR "/sample/") + name; }

    QTemporaryDir FTmp;
    QString FUser;
};

// The words of two PDFs side by side: the same words on the same pages, each
// within `tolerance` millimetres on every edge. Empty when they agree, else
// the first differences.
QString ComparePdfWords(const QString &expectedPdf, const QString &actualPdf, double tolerance)
{
    bool ok1 = false, ok2 = false;
    const auto expected = pdfwords::Words(expectedPdf, &ok1);
    const auto actual = pdfwords::Words(actualPdf, &ok2);
    if (!ok1 || !ok2)
        return QStringLiteral("pdftotext could not read the PDFs");
    if (expected.empty())
        return QStringLiteral("the Linux PDF has no words");
    QStringList faults;
    if (expected.size() != actual.size())
        faults << QStringLiteral("%1 words on Linux, %2 on Windows").arg(expected.size()).arg(actual.size());
    double worst = 0;
    for (size_t i = 0; i < std::min(expected.size(), actual.size()) && faults.size() < 10; ++i) {
        const auto &e = expected[i];
        const auto &a = actual[i];
        const double off = std::max({std::abs(e.Left - a.Left), std::abs(e.Top - a.Top), std::abs(e.Right - a.Right),
                                     std::abs(e.Bottom - a.Bottom)});
        worst = std::max(worst, off);
        if (e.Page != a.Page || e.Text != a.Text || off > tolerance)
            faults << QStringLiteral("page %1 word %2: «%3» at %4,%5 mm on Linux, «%6» on page %7 at %8,%9 mm")
                          .arg(e.Page)
                          .arg(i)
                          .arg(e.Text)
                          .arg(e.Left, 0, 'f', 2)
                          .arg(e.Top, 0, 'f', 2)
                          .arg(a.Text)
                          .arg(a.Page)
                          .arg(a.Left, 0, 'f', 2)
                          .arg(a.Top, 0, 'f', 2);
    }
    return faults.join(u'\n');
}

TEST_F(WindowsBuild, VersionFromTheWindowAndTheConsoleProgram)
{
    const blanker::test::TBlankerRun linux = blanker::test::RunBlanker({QStringLiteral("--version")}, FUser);
    ASSERT_EQ(linux.status, 0);
    for (const QString &exe : {QStringLiteral("blanker.exe"), QStringLiteral("blanker.com")}) {
        const TWineRun r = Wine(Exe(exe), {QStringLiteral("--version")}, FUser);
        EXPECT_EQ(r.status, 0) << exe.toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.Text().trimmed(), linux.Text().trimmed()) << exe.toStdString();
        // What Explorer shows of the file: the program's icon (a group of
        // sizes) and, in its properties, the name and the version.
        QProcess res;
        res.start(QStringLiteral("wrestool"), {QStringLiteral("-l"), Exe(exe)});
        ASSERT_TRUE(res.waitForFinished(30000)) << "wrestool (icoutils) did not run";
        const QString list = QString::fromUtf8(res.readAllStandardOutput());
        EXPECT_TRUE(list.contains(QLatin1String("type=group_icon"))) << exe.toStdString() << ": " << list.toStdString();
        EXPECT_GE(list.count(QLatin1String("[type=icon ")), 4) << exe.toStdString();
        res.start(QStringLiteral("wrestool"),
                  {QStringLiteral("-x"), QStringLiteral("--raw"), QStringLiteral("--type=16"), Exe(exe)});
        ASSERT_TRUE(res.waitForFinished(30000));
        const QByteArray raw = res.readAllStandardOutput();
        const QString info = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
        EXPECT_TRUE(info.contains(QStringLiteral("Бланкер"))) << exe.toStdString();
        const QString version = linux.Text().trimmed().section(u' ', -1);
        EXPECT_TRUE(info.contains(version)) << exe.toStdString() << ": no " << version.toStdString();
    }
}

// dump and check answer as on Linux, field for field (the sheet's path aside).
TEST_F(WindowsBuild, DumpAndCheckAnswerAsOnLinux)
{
    const QString sheet = Sample(QStringLiteral("sample-5.xlsx"));
    const QString shared = Sample(QStringLiteral("sample.shd"));
    const QString layout = QStringLiteral(BLANKER_BIN_DIR "/default.mkt");
    const struct {
        const char *what;
        QStringList linuxArgs;
        QStringList windowsArgs;
        int status;
    } cases[] = {
        {"dump", {QStringLiteral("dump"), sheet}, {QStringLiteral("dump"), WinePath(sheet)}, 0},
        {"check",
         {QStringLiteral("check"), sheet, QStringLiteral("--json"), QStringLiteral("--layout"), layout,
          QStringLiteral("--shared"), shared},
         {QStringLiteral("check"), WinePath(sheet), QStringLiteral("--json"), QStringLiteral("--layout"),
          WinePath(layout), QStringLiteral("--shared"), WinePath(shared)},
         1},
    };
    for (const auto &c : cases) {
        const auto linux = blanker::test::RunBlanker(c.linuxArgs, FUser);
        const TWineRun windows = Wine(Exe(), c.windowsArgs, FUser);
        ASSERT_EQ(linux.status, c.status) << c.what << ": " << linux.err.toStdString();
        ASSERT_EQ(windows.status, c.status) << c.what << ": " << windows.err.toStdString();
        QJsonParseError e1{}, e2{};
        QJsonDocument l = QJsonDocument::fromJson(linux.out, &e1);
        QJsonDocument w = QJsonDocument::fromJson(windows.out, &e2);
        ASSERT_EQ(e1.error, QJsonParseError::NoError) << c.what;
        ASSERT_EQ(e2.error, QJsonParseError::NoError) << c.what << ": " << windows.Text().left(400).toStdString();
        EXPECT_FALSE(l.isEmpty()) << c.what;
        EXPECT_EQ(w.toJson().toStdString(), l.toJson().toStdString()) << c.what;
    }
}

// The PDF of a group from the Windows build, placed as the Linux build
// places it: every word on the same page within 0.1 mm. A file name with
// Cyrillic letters, given with a drive letter, is read and written.
TEST_F(WindowsBuild, PdfWordsWithinATenthOfAMillimetreOfLinux)
{
    for (const char *sample : {"sample-5", "sample-100"}) {
        SCOPED_TRACE(sample);
        const QString sheet = Tmp(QStringLiteral("Група %1.xlsx").arg(QLatin1String(sample)));
        ASSERT_TRUE(QFile::copy(Sample(QLatin1String(sample) + QStringLiteral(".xlsx")), sheet));
        const QString shared = Sample(QStringLiteral("sample.shd"));
        const QString linuxPdf = Tmp(QStringLiteral("linux.pdf"));
        const QString windowsPdf = Tmp(QStringLiteral("Додатки %1.pdf").arg(QLatin1String(sample)));
        QFile::remove(linuxPdf);
        const auto linux = blanker::test::RunBlanker(
            {QStringLiteral("pdf"), sheet, QStringLiteral("-o"), linuxPdf, QStringLiteral("--shared"), shared}, FUser);
        ASSERT_EQ(linux.status, 0) << linux.err.toStdString();
        const TWineRun windows = Wine(Exe(QStringLiteral("blanker.com")),
                                      {QStringLiteral("pdf"), WinePath(sheet), QStringLiteral("-o"),
                                       WinePath(windowsPdf), QStringLiteral("--shared"), WinePath(shared)},
                                      FUser);
        ASSERT_EQ(windows.status, 0) << windows.err.toStdString();
        ASSERT_TRUE(QFileInfo::exists(windowsPdf));
        // The summary the console program writes, as on Linux.
        EXPECT_EQ(windows.err.trimmed().split(u'\n').last(), linux.err.trimmed().split(u'\n').last());
        const QString faults = ComparePdfWords(linuxPdf, windowsPdf, 0.1);
        EXPECT_TRUE(faults.isEmpty()) << faults.toStdString();
    }
}

// A grey scan as a TIFF of one strip holding a whole JPEG stream
// (compression 7, as scanners save JPEG TIFFs), its resolution in the tags.
// Qt writes TIFF only uncompressed or LZW.
QByteArray JpegTiff(const QImage &grey)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(grey))
        return {};
    if (jpeg.size() % 2)
        jpeg.append('\0'); // the next value starts on a word
    QByteArray tiff("II*\0", 4);
    auto u16 = [&](quint32 v) {
        tiff.append(char(v & 0xff));
        tiff.append(char((v >> 8) & 0xff));
    };
    auto u32 = [&](quint32 v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    const quint32 strip = 8, resolution = strip + quint32(jpeg.size()), directory = resolution + 8;
    u32(directory);
    tiff += jpeg;
    u32(quint32(std::lround(grey.dotsPerMeterX() * 0.0254)));
    u32(1);
    enum : quint16 { kShort = 3, kLong = 4, kRational = 5 };
    const struct {
        quint16 tag, type;
        quint32 value;
    } entries[] = {
        {256, kLong, quint32(grey.width())}, {257, kLong, quint32(grey.height())},
        {258, kShort, 8},                    {259, kShort, 7},                    // 8 bits, JPEG
        {262, kShort, 1},                    {273, kLong, strip},                 // black is 0
        {277, kShort, 1},                    {278, kLong, quint32(grey.height())}, // one strip
        {279, kLong, quint32(jpeg.size())},  {282, kRational, resolution},
        {283, kRational, resolution},        {296, kShort, 2},                    // dots per inch
    };
    u16(std::size(entries));
    for (const auto &e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(1);
        if (e.type == kShort) {
            u16(e.value);
            u16(0);
        } else {
            u32(e.value);
        }
    }
    u32(0);
    return tiff;
}

// A TIFF scan of the title, LZW and JPEG inside (as scanners save them, 300
// dpi in the tags), with one line printed lower: the Windows build reads it
// through Qt's TIFF plugin and the libtiff and libjpeg beside it and fits the
// layout as the Linux build does, line for line. Without the plugin or
// libtiff's JPEG the scan would not be read at all.
TEST_F(WindowsBuild, TiffScanFitsTheLayoutAsOnLinux)
{
    QImage scan;
    {
        blanker::TAppState state(blanker::test::FoldersIn(FTmp));
        blanker::TSharedData shared(state);
        state.Lines->CreateLayoutLines();
        QString error;
        ASSERT_TRUE(state.Layout->OpenLayoutFile(state.Folders.ExeDir + QStringLiteral("default.mkt"), true, &error))
            << error.toStdString();
        QCoreApplication::processEvents();
        blanker::BlankRules(state, shared, blanker::pTitul); // the vertical lines hung as the blank hangs them
        blanker::TImgLine *line = state.Lines->Find(QStringLiteral("SurnameLine"));
        ASSERT_NE(line, nullptr);
        const QList<blanker::TLineMove> moves{
            {line, line->StoredX(), line->StoredY(), line->StoredX(), line->StoredY() + 1.4}};
        blanker::ApplyLineMoves(*state.Lines, moves);
        blanker::test::TScanRecipe recipe;
        recipe.AngleDeg = 0.6;
        recipe.Lid = blanker::test::TLid::Dark;
        recipe.Blur = 1;
        recipe.Noise = 10;
        scan = blanker::test::MakeScan(state, shared, recipe).convertToFormat(QImage::Format_Grayscale8);
        blanker::ApplyLineMoves(*state.Lines, moves, true);
    }
    const QString lzw = Tmp(QStringLiteral("скан титулу.tif"));
    QImageWriter writer(lzw, "tiff");
    writer.setCompression(1);
    ASSERT_TRUE(writer.write(scan)) << writer.errorString().toStdString();
    const QString jpeg = Tmp(QStringLiteral("скан JPEG.tiff"));
    blanker::test::WriteAll(jpeg, JpegTiff(scan));

    for (const QString &scanFile : {lzw, jpeg}) {
        SCOPED_TRACE(scanFile.toStdString());
        const QString linuxLayout = Tmp(QStringLiteral("linux.mkt"));
        const QString windowsLayout = Tmp(QStringLiteral("Підігнаний.mkt"));
        QFile::remove(windowsLayout);
        const auto linux = blanker::test::RunBlanker(
            {QStringLiteral("fit-layout"), scanFile, QStringLiteral("-o"), linuxLayout}, FUser);
        ASSERT_EQ(linux.status, 0) << linux.err.toStdString() << linux.Text().toStdString();
        ASSERT_TRUE(linux.Text().contains(QStringLiteral("(SurnameLine): Y"))) << linux.Text().toStdString();
        const TWineRun windows = Wine(Exe(QStringLiteral("blanker.com")),
                                      {QStringLiteral("fit-layout"), WinePath(scanFile), QStringLiteral("-o"),
                                       WinePath(windowsLayout)},
                                      FUser);
        ASSERT_EQ(windows.status, 0) << windows.err.toStdString() << windows.Text().toStdString();
        EXPECT_TRUE(QFileInfo::exists(windowsLayout));
        // The console program ends its lines as Windows does.
        EXPECT_EQ(windows.Text().remove(u'\r').toStdString(), linux.Text().toStdString());
    }
}

// Without BLANKER_USER_DIR the user folder is %APPDATA%\Blanker.
TEST_F(WindowsBuild, UserFolderUnderAppData)
{
    const TWineRun where = Wine(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("echo %APPDATA%")});
    ASSERT_EQ(where.status, 0);
    const QString appData = QString::fromLocal8Bit(where.out).trimmed();
    ASSERT_TRUE(appData.contains(QLatin1String(":\\"))) << appData.toStdString();
    const QString unixAppData = WinePrefix() + QStringLiteral("/drive_c/")
        + QString(appData.mid(3)).replace(u'\\', u'/');
    // Whatever an earlier run left in the prefix goes first: the folder must
    // be made by this run.
    ASSERT_TRUE(QDir(unixAppData + QStringLiteral("/Blanker")).removeRecursively());
    const TWineRun journal = Wine(Exe(QStringLiteral("blanker.com")), {QStringLiteral("journal")});
    EXPECT_EQ(journal.status, 0) << journal.err.toStdString();
    EXPECT_TRUE(journal.err.contains(QStringLiteral("Журнал друку ще не розпочато"))) << journal.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(unixAppData + QStringLiteral("/Blanker/Temp"))) << unixAppData.toStdString();
}

// The print journal on a PostgreSQL server of the test's own, read by the
// Windows build through the folder's Qt driver, libpq and OpenSSL (TLS is
// what libpq asks for first): `journal --journal` lists what the Linux build
// lists, the sheets of both offices, and a server that is not there is said in
// Ukrainian.
TEST_F(WindowsBuild, JournalOnAPostgreSqlServerAsOnLinux)
{
    blanker::testing::TPostgresServer server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    QString error;
    ASSERT_TRUE(server.CreateDatabase(QStringLiteral("windows"), &error)) << error.toStdString();
    const QString location = server.Uri(QStringLiteral("windows"));
    {
        blanker::TPrintJournal journal(location);
        ASSERT_TRUE(journal.Open()) << journal.Error().toStdString();
        for (const auto &[office, number] : {std::pair{QStringLiteral("деканат-А"), QStringLiteral("000001")},
                                             std::pair{QStringLiteral("деканат-Б"), QStringLiteral("000002")}}) {
            blanker::TJournalJob job;
            job.PrintedAt = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
            job.Printer = QStringLiteral("Canon");
            job.SheetFile = QStringLiteral("/home/registrar/КН-41.xlsx");
            job.Group = QStringLiteral("КН-41");
            job.Layout = QStringLiteral("default.mkt");
            job.PrintedBy = QStringLiteral("registrar");
            job.Computer = office;
            job.Sheets.append({QStringLiteral("Бойко Іван"), QStringLiteral("В24"), number, QStringLiteral("1/") + number,
                               blanker::pTitul});
            ASSERT_TRUE(journal.RecordJob(job, &error)) << error.toStdString();
        }
    }
    const QStringList args = {QStringLiteral("journal"), QStringLiteral("--journal"), location};
    const auto linux = blanker::test::RunBlanker(args, FUser);
    ASSERT_EQ(linux.status, 0) << linux.err.toStdString();
    ASSERT_TRUE(linux.Text().contains(QStringLiteral("В24 000001")) && linux.Text().contains(QStringLiteral("В24 000002")))
        << linux.Text().toStdString();

    // libpq under Wine reads the password file by its Windows path.
    const QByteArray passFile = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", WinePath(server.PassFile()).toUtf8());
    const TWineRun windows = Wine(Exe(QStringLiteral("blanker.com")), args, FUser);
    const TWineRun nowhere = Wine(Exe(QStringLiteral("blanker.com")),
                                  {QStringLiteral("journal"), QStringLiteral("--journal"),
                                   QStringLiteral("postgresql://blanker@127.0.0.1:%1/windows").arg(server.Port() + 1)},
                                  FUser);
    qputenv("PGPASSFILE", passFile);
    ASSERT_EQ(windows.status, 0) << windows.err.toStdString();
    EXPECT_EQ(windows.Text().remove(u'\r').toStdString(), linux.Text().toStdString());
    EXPECT_NE(nowhere.status, 0);
    EXPECT_TRUE(nowhere.err.contains(QStringLiteral("недоступний"))) << nowhere.err.toStdString();
    EXPECT_FALSE(nowhere.err.contains(QLatin1String("QPSQL"))) << nowhere.err.toStdString();
}

// The installer installs silently for the current user; the installed
// program runs; the uninstaller takes the program away and leaves the
// user's folder as it was.
TEST_F(WindowsBuild, InstallerInstallsSilentlyAndUninstallerKeepsUserFiles)
{
    const QStringList setups = QDir(WindowsFolder() + QStringLiteral("/..")).entryList({QStringLiteral("Blanker-Setup-*.exe")});
    ASSERT_EQ(setups.size(), 1) << "no installer beside " << WindowsFolder().toStdString();
    const QString setup = QDir(WindowsFolder() + QStringLiteral("/..")).filePath(setups.first());
    const QString target = Tmp(QStringLiteral("Програми/Бланкер"));
    const TWineRun install = Wine(setup, {QStringLiteral("/S"), QStringLiteral("/CurrentUser"),
                                          QStringLiteral("/D=") + WinePath(target)});
    ASSERT_EQ(install.status, 0) << install.err.toStdString();
    for (const char *file : {"blanker.exe", "blanker.com", "Qt6Core.dll", "platforms/qwindows.dll", "fonts/LiberationSerif-Regular.ttf",
                             "manual/index.html", "default.mkt", "uninstall.exe", "licenses/qtbase", "licenses/libssl3.txt",
                             "licenses/libpq5.txt"})
        EXPECT_TRUE(QFileInfo::exists(target + u'/' + QLatin1String(file))) << file;
    const TWineRun version = Wine(target + QStringLiteral("/blanker.com"), {QStringLiteral("--version")}, FUser);
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.Text().startsWith(QStringLiteral("Бланкер "))) << version.Text().toStdString();
    const TWineRun pdf = Wine(target + QStringLiteral("/blanker.com"),
                              {QStringLiteral("pdf"), WinePath(Sample(QStringLiteral("sample-5.xlsx"))),
                               QStringLiteral("-o"), WinePath(Tmp(QStringLiteral("installed.pdf")))},
                              FUser);
    EXPECT_EQ(pdf.status, 0) << pdf.err.toStdString();

    QFile mine(FUser + QStringLiteral("/мій макет.mkt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("user's own");
    mine.close();
    const QStringList userFiles = QDir(FUser).entryList(QDir::Files | QDir::NoDotAndDotDot);
    const TWineRun uninstall = Wine(target + QStringLiteral("/uninstall.exe"), {QStringLiteral("/S"), QStringLiteral("/CurrentUser")});
    EXPECT_EQ(uninstall.status, 0);
    // The uninstaller copies itself away and ends before its copy is done.
    for (int i = 0; i < 60 && QFileInfo::exists(target); ++i)
        QThread::msleep(500);
    EXPECT_FALSE(QFileInfo::exists(target)) << QDir(target).entryList().join(u' ').toStdString();
    EXPECT_EQ(QDir(FUser).entryList(QDir::Files | QDir::NoDotAndDotDot), userFiles);
}

// A print from the Windows build goes through Wine's printing bridge to a
// CUPS queue and lands where `blanker pdf` puts the same spread; the journal
// records the sheet with the job number the Windows spooler gave.
TEST_F(WindowsBuild, PrintThroughWineLandsWhereThePdfPutsIt)
{
    blanker::testing::TCupsPdfQueue queue(QStringLiteral("BlankerWine"));
    ASSERT_TRUE(queue.Ok()) << queue.Error().toStdString();
    const QString sheet = Sample(QStringLiteral("sample-5.xlsx"));
    const QStringList common = {QStringLiteral("--spread"), QStringLiteral("title"), QStringLiteral("--graduates"),
                                QStringLiteral("2")};
    const TWineRun printed = Wine(Exe(QStringLiteral("blanker.com")),
                                  QStringList{QStringLiteral("print"), WinePath(sheet)} + common
                                      + QStringList{QStringLiteral("--printer"), queue.Name()},
                                  FUser);
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    const QString reference = Tmp(QStringLiteral("reference.pdf"));
    const auto pdf = blanker::test::RunBlanker(QStringList{QStringLiteral("pdf"), sheet} + common
                                                   + QStringList{QStringLiteral("-o"), reference},
                                               FUser);
    ASSERT_EQ(pdf.status, 0) << pdf.err.toStdString();

    QString error;
    const QString file = queue.WaitForPdf(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Wine's PostScript driver turns the landscape page by the PDF's /Rotate
    // (an A4 sheet, as Windows asks for the standard paper nearest the
    // blank's); pdftocairo writes the page as it is seen, landscape.
    const QString seen = Tmp(QStringLiteral("printed.pdf"));
    bool converted = false;
    pdfwords::Run(QStringLiteral("pdftocairo"), {QStringLiteral("-pdf"), file, seen}, &converted);
    ASSERT_TRUE(converted);
    const blanker::testing::TPrintedPdf sheets(seen), expected(reference);
    ASSERT_TRUE(sheets.Ok()) << sheets.Error().toStdString();
    ASSERT_EQ(sheets.PageCount(), 1);
    EXPECT_NEAR(sheets.Sheet(0).WidthMm, 297, 0.5);
    EXPECT_NEAR(sheets.Sheet(0).HeightMm, 210, 0.5);
    std::vector<blanker::testing::TPrintedWord> words;
    for (const auto &w : expected.Words())
        if (w.Page == 0)
            words.push_back(w);
    ASSERT_GE(words.size(), 10u);
    int inked = 0;
    for (size_t i = 0; i < words.size(); i += words.size() / 12) {
        const auto &r = words[i];
        double a[4], b[4];
        const bool inkR = expected.InkBox(0, r.Left - 0.3, r.Top, r.Right + 0.3, r.Bottom, a);
        const bool inkP = sheets.InkBox(0, r.Left - 0.3, r.Top, r.Right + 0.3, r.Bottom, b);
        ASSERT_EQ(inkR, inkP) << r.Text.toStdString();
        if (!inkR)
            continue;
        ++inked;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(b[k], a[k], 0.5) << r.Text.toStdString() << " edge " << k;
    }
    EXPECT_GE(inked, 8);

    const TWineRun journal = Wine(Exe(QStringLiteral("blanker.com")),
                                  {QStringLiteral("journal"), QStringLiteral("--csv"), WinePath(Tmp(QStringLiteral("j.csv")))},
                                  FUser);
    ASSERT_EQ(journal.status, 0) << journal.err.toStdString();
    QFile csv(Tmp(QStringLiteral("j.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString(); // the heading and the one sheet
    EXPECT_TRUE(lines[1].contains(queue.Name())) << lines[1].toStdString();
}

// An X display of its own (Xvfb), for the window.
class TXvfb {
public:
    TXvfb()
    {
        // A display number nobody holds, and the server's socket once it listens.
        for (int n = 90 + int(QCoreApplication::applicationPid() % 100); n < 400 && FDisplay.isEmpty(); ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
                || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            FServer.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                                   QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                                   QStringLiteral("tcp")});
            for (int i = 0; i < 100 && FServer.state() != QProcess::NotRunning; ++i) {
                if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    FDisplay = QStringLiteral(":%1").arg(n);
                    break;
                }
                FServer.waitForFinished(100);
            }
        }
    }
    ~TXvfb()
    {
        FServer.terminate();
        if (!FServer.waitForFinished(5000))
            FServer.kill();
    }
    QString Display() const { return FDisplay; }

private:
    QProcess FServer;
    QString FDisplay;
};

QByteArray RunX(const QString &display, const QString &program, const QStringList &args, int *status = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(30000);
    if (status)
        *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// The whole screen of an X display, from `xwd` (its 24-bit ZPixmap).
QImage Screenshot(const QString &display, const QString &file)
{
    RunX(display, QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"), file});
    QFile in(file);
    const QByteArray xwd = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    auto field = [&](int i) {
        const auto *p = reinterpret_cast<const uchar *>(xwd.constData()) + 4 * i;
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    };
    if (xwd.size() < 100)
        return {};
    const quint32 headerSize = field(0), width = field(4), height = field(5), bytesPerLine = field(12),
                  colours = field(19), byteOrder = field(7);
    const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
    // Pixels of 24 bits of colour, each in 4 bytes (xwd names either 24 or 32 bits per pixel).
    if (width == 0 || bytesPerLine < width * 4 || xwd.size() < start + qsizetype(bytesPerLine) * height)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(xwd.constData()) + start + qsizetype(y) * bytesPerLine;
        for (quint32 x = 0; x < width; ++x) {
            const uchar *px = row + 4 * x;
            image.setPixel(int(x), int(y), byteOrder == 0 ? qRgb(px[2], px[1], px[0]) : qRgb(px[1], px[2], px[3]));
        }
    }
    return image;
}

// The window starts under Wine on an X display with a group imported: a
// window named "Бланкер" shows, and its graduate list (the left column under
// the ribbon), empty without a group, holds the names. The picture is kept as
// build/windows/window-under-wine.png.
TEST_F(WindowsBuild, WindowStartsWithAGroupImported)
{
    TXvfb x;
    ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";
    // A sheet of this test's own: its path names the program's process.
    const QString sheet = Tmp(QStringLiteral("sample-5.xlsx"));
    ASSERT_TRUE(QFile::copy(Sample(QStringLiteral("sample-5.xlsx")), sheet));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), x.Display());
    // A prefix of the window's own: Wine's desktop process, shared by a
    // prefix's programs, keeps the display of the one that started it, and
    // the other tests run without one.
    env.insert(QStringLiteral("WINEPREFIX"), WinePrefix() + QStringLiteral("-window"));
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    env.insert(QStringLiteral("BLANKER_USER_DIR"), WinePath(FUser));
    QProcess program;
    program.setProcessEnvironment(env);
    // What Wine and the program say goes to a file: a pipe nobody reads
    // would fill and stop the program.
    const QString log = Tmp(QStringLiteral("window.log"));
    program.setStandardOutputFile(log);
    program.setStandardErrorFile(log, QIODevice::Append);
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QStringLiteral("wine"), {Exe(), WinePath(sheet)});
    ASSERT_TRUE(program.waitForStarted(10000));

    QString window;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 180000 && window.isEmpty() && program.state() == QProcess::Running) {
        QThread::msleep(1000);
        const QByteArray ids = RunX(x.Display(), QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Бланкер")});
        window = QString::fromLatin1(ids.split('\n').first().trimmed());
    }
    // The import and the first drawing of the page follow the window.
    QThread::msleep(8000);
    const QString geometry = QString::fromUtf8(RunX(x.Display(), QStringLiteral("xdotool"),
                                                    {QStringLiteral("getwindowgeometry"), window}));
    const QImage shot = Screenshot(x.Display(), Tmp(QStringLiteral("screen.xwd")));
    // The program runs as a process of Wine's own, not as the child started
    // here: it is ended by the sheet's path in its command line, before its
    // display goes (a program left on a display that is gone holds Wine's
    // other programs up).
    QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-KILL"), QStringLiteral("-f"), WinePath(sheet).replace(u'\\', QStringLiteral("\\\\"))});
    program.kill();
    program.waitForFinished(10000);
    QFile said(log);
    said.open(QIODevice::ReadOnly);
    ASSERT_FALSE(window.isEmpty()) << "no window named Бланкер within 3 minutes: " << said.readAll().right(2000).toStdString();
    ASSERT_FALSE(shot.isNull()) << "xwd gave no picture";
    shot.save(QStringLiteral(BLANKER_SOURCE_DIR "/build/windows/window-under-wine.png"));
    const QRegularExpressionMatch at = QRegularExpression(QStringLiteral(R"(Position: (\d+),(\d+))")).match(geometry);
    ASSERT_TRUE(at.hasMatch()) << geometry.toStdString();
    const int left = at.captured(1).toInt(), top = at.captured(2).toInt();
    // The names of the list: dark letters on white, in the left column.
    int dark = 0;
    for (int y = top + 200; y < top + 450 && y < shot.height(); ++y)
        for (int x0 = left + 4; x0 < left + 100 && x0 < shot.width(); ++x0)
            dark += qGray(shot.pixel(x0, y)) < 110 ? 1 : 0;
    EXPECT_GT(dark, 400) << "the graduate list looks empty";
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x0 = 0; x0 < shot.width(); x0 += 4)
            colours.insert(shot.pixel(x0, y));
    EXPECT_GT(colours.size(), 20);
}

} // namespace
