/*
 * Runs the sign_update command-line tool as a separate process and checks that its keygen, sign
 * and verify commands agree with the program's own VerifyDescriptionSignature. A helper starts the
 * tool, waits for it and keeps its exit code and standard output. The single test makes a key,
 * signs a description, and expects tampered text, a wrong key file and missing arguments each to
 * give a nonzero exit code.
 */
#include "update/update_description.h"

#include "test_files.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace blanker;
using blanker::test::ReadAll;
using blanker::test::WriteAll;

namespace {
struct TRun {
    int ExitCode = -1;
    QByteArray Out;
};

// ExitCode stays -1 unless the tool finishes within 60 s and exits normally, so neither a hang nor
// a crash can pass an assertion expecting 0, 1 or 2.
TRun SignUpdate(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(BLANKER_BIN_DIR "/../tools/sign_update"), args);
    TRun r;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        r.ExitCode = p.exitCode();
    r.Out = p.readAllStandardOutput();
    return r;
}
} // namespace

// The signing tool and the program agree: what the tool signs, the program
// accepts with the printed public key, and nothing else.
TEST(SignUpdateTool, SignsWhatTheProgramVerifies)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("secret.key"));
    const QString ini = dir.filePath(QStringLiteral("last_versions.ini"));
    const TRun keygen = SignUpdate({QStringLiteral("keygen"), key});
    ASSERT_EQ(keygen.ExitCode, 0);
    // keygen prints the public key as hex; 64 hex digits are the 32 bytes that fromHex hands to
    // VerifyDescriptionSignature below.
    const QByteArray publicHex = keygen.Out.trimmed();
    ASSERT_EQ(publicHex.size(), 64);
    // Masking the group and other read bits must leave nothing set.
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(SignUpdate({QStringLiteral("keygen"), key}).ExitCode, 1) << "an existing key is never overwritten";

    const QByteArray text = "[Blanker]\r\nLastVersion=6.3.2.0\r\nSetupFileName=b.deb\r\n";
    WriteAll(ini, text);
    ASSERT_EQ(SignUpdate({QStringLiteral("sign"), key, ini}).ExitCode, 0);
    const QByteArray sig = ReadAll(ini + QStringLiteral(".sig"));
    EXPECT_TRUE(VerifyDescriptionSignature(text, sig, QByteArray::fromHex(publicHex)));
    EXPECT_EQ(SignUpdate({QStringLiteral("verify"), QString::fromLatin1(publicHex), ini}).ExitCode, 0);

    // The old .sig stays while one line is appended, so verify must now exit with 1.
    WriteAll(ini, text + "Importance=Critical\r\n");
    EXPECT_EQ(SignUpdate({QStringLiteral("verify"), QString::fromLatin1(publicHex), ini}).ExitCode, 1);
    EXPECT_EQ(SignUpdate({QStringLiteral("sign"), ini, ini}).ExitCode, 1) << "not a secret key";
    // No arguments at all gives 2, apart from the 1 of a failed command.
    EXPECT_EQ(SignUpdate({}).ExitCode, 2);
}
