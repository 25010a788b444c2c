// The program's own saves (settings, shared data, layout package) meeting a
// full disk, a file-size limit and a kill -9: a save that cannot finish says
// so, the old file stays byte for byte, no temporary file is left, and a
// killed save leaves the old file or the new one, whole.

#include "layout/layout_files.h"
#include "layout/layout_package.h"
#include "settings/settings_cipher.h"
#include "settings/settings_store.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "full_disk.h"
#include "test_files.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace blanker;
using namespace blanker::test;

namespace {

// One save path of the program, run in the user folder `folder`; the state
// differs with `variant`, so that two saves give two different files.
struct TSaver {
    const char *what;
    QString file; // relative to the folder
    std::function<QString(const QString &folder, int variant)> save; // the error, empty on success
};

TFolders FoldersAt(const QString &folder)
{
    TFolders folders;
    folders.ExeDir = QStringLiteral(BLANKER_BIN_DIR "/");
    folders.UserDataDir = folder;
    folders.TempDir = folder + QStringLiteral("Temp/");
    return folders;
}

QList<TSaver> Savers()
{
    return {
        {"settings", QStringLiteral("common.dat"),
         [](const QString &folder, int variant) {
             TAppState state(FoldersAt(folder));
             state.SchoolName = QStringLiteral("Коледж №%1\n").arg(variant) + QString(600, u'ж');
             return TSettingsStore(state).SaveSettings();
         }},
        {"shared data", QStringLiteral("default.shd"),
         [](const QString &folder, int variant) {
             TAppState state(FoldersAt(folder));
             TSharedData shared(state);
             shared.SetText(QStringLiteral("edDirector"), QStringLiteral("Директор %1 ").arg(variant) + QString(600, u'д'));
             QString error;
             shared.SaveSharedData(QString(), &error);
             return error;
         }},
        {"layout package", QStringLiteral("mine.mkt"),
         [](const QString &folder, int variant) {
             TAppState state(FoldersAt(folder));
             state.Lines->CreateLayoutLines();
             state.Lines->SurnameLine->SetX(40 + variant);
             QString error;
             state.Layout->SaveLayoutPackage(folder + QStringLiteral("mine.mkt"), &error);
             return error;
         }},
    };
}

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Ignores SIGXFSZ and lowers the file-size limit while it lives.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit lower = FOld;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

void ExpectFailedCleanly(const TSaver &saver, const QString &folder, const QByteArray &old,
                         const QStringList &filesBefore, const QString &error, const char *reason)
{
    EXPECT_FALSE(error.isEmpty()) << saver.what << ": reported as saved";
    EXPECT_TRUE(error.contains(QString::fromUtf8(reason))) << saver.what << ": " << error.toStdString();
    EXPECT_TRUE(error.contains(saver.file)) << saver.what << ": " << error.toStdString();
    EXPECT_EQ(ReadAll(folder + saver.file), old) << saver.what;
    EXPECT_EQ(FilesIn(folder), filesBefore) << saver.what << ": a temporary file was left";
}

} // namespace

TEST(SaveFaults, OnAFullDiskEverySaveSaysSoAndKeepsTheOldFile)
{
    TFullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString() << " (the file-size limit test covers the same saves)";
    QTemporaryDir scratch;
    const QString scratchFolder = scratch.path() + u'/';
    for (const TSaver &saver : Savers()) {
        // A good old file, made by the same save where there is room.
        ASSERT_EQ(saver.save(scratchFolder, 1), QString()) << saver.what;
        const QByteArray old = ReadAll(scratchFolder + saver.file);
        ASSERT_TRUE(disk.put(saver.file, old)) << saver.what;
        const QStringList before = FilesIn(disk.path());
        ExpectFailedCleanly(saver, disk.path(), old, before, saver.save(disk.path(), 2), "недостатньо вільного місця");
    }
    // The settings kept are read at the next start as they are, not put aside.
    TAppState state(FoldersAt(disk.path()));
    EXPECT_EQ(TSettingsStore(state).LoadSettings(true), QString());
    EXPECT_TRUE(state.SchoolName.startsWith(QStringLiteral("Коледж №1")));
    EXPECT_FALSE(QFile::exists(disk.path() + QStringLiteral("common.dat.bad")));
}

TEST(SaveFaults, PastAFileSizeLimitEverySaveSaysSoAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    for (const TSaver &saver : Savers()) {
        ASSERT_EQ(saver.save(folder, 1), QString()) << saver.what;
        const QByteArray old = ReadAll(folder + saver.file);
        ASSERT_GT(old.size(), 512) << saver.what;
        const QStringList before = FilesIn(folder);
        QString error;
        {
            const TFileSizeLimit limit(256);
            error = saver.save(folder, 2);
        }
        ExpectFailedCleanly(saver, folder, old, before, error, "перевищено допустимий розмір файлу");
    }
}

TEST(SaveFaults, AKilledSaveLeavesTheOldFileOrTheNewOneWhole)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QTemporaryDir scratch;
    const QList<TSaver> savers = Savers();
    // What each file holds after a save of either variant, told apart by
    // what it reads as: the settings are enciphered afresh on every save and
    // the package's members carry the time.
    const auto content = [&](const TSaver &saver, const QString &at) -> QByteArray {
        const QByteArray bytes = ReadAll(at + saver.file);
        if (saver.file.endsWith(QLatin1String(".dat"))) {
            const auto plain = DecipherSettings(bytes);
            return plain ? *plain : QByteArray("(damaged)");
        }
        if (saver.file.endsWith(QLatin1String(".mkt"))) {
            QTemporaryDir unpack;
            QStringList files;
            if (!ExtractLayoutPackage(at + saver.file, unpack.path(), &files, nullptr))
                return QByteArray("(damaged)");
            QByteArray all;
            for (const QString &f : std::as_const(files))
                all += ReadAll(f);
            return all;
        }
        return bytes;
    };
    QList<QByteArray> expected[2];
    for (int variant = 0; variant < 2; ++variant)
        for (const TSaver &saver : savers) {
            const QString at = scratch.path() + QStringLiteral("/%1/").arg(variant);
            QDir().mkpath(at);
            ASSERT_EQ(saver.save(at, variant), QString()) << saver.what;
            expected[variant].append(content(saver, at));
        }
    for (const TSaver &saver : savers)
        ASSERT_EQ(saver.save(folder, 0), QString());

    QRandomGenerator random(20261213);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 1;; ++n)
                for (const TSaver &saver : savers)
                    saver.save(folder, n % 2);
        }
        usleep(useconds_t(1000 + random.bounded(30000)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        for (int i = 0; i < savers.size(); ++i) {
            const QByteArray now = content(savers[i], folder);
            EXPECT_TRUE(now == expected[0][i] || now == expected[1][i]) << savers[i].what << ", round " << round;
        }
    }
}
