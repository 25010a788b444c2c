/*
 * Tests the update logic that needs no server. It covers version comparison, parsing and judging
 * the update description, Ed25519 signature checks through libsodium, URLs built from the site
 * root, how the root is chosen from the environment and the settings, and the download meter's
 * speed and time-left text. Descriptions pass through ParseUpdateDescription into
 * EvaluateDescription against the current version 6.3.1.0. TDownloadMeter is fed cumulative byte
 * counts and elapsed seconds.
 */
#include "text/locale_format.h"
#include "update/download_meter.h"
#include "update/update_description.h"
#include "update/update_site.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <optional>

using namespace blanker;

TEST(UpdateVersions, CompareNumberByNumber)
{
    struct Case {
        const char *a;
        const char *b;
        // 1 means a is newer, 0 equal, -1 older; nullopt means either side is not a version.
        std::optional<int> expected;
    };
    // Parts compare as numbers. Missing trailing parts count as zero and an extra nonzero part is
    // newer. Leading zeros and surrounding spaces are ignored, and a part too long for a 64-bit
    // integer still counts as greater. An empty part, letters, a trailing dot, a minus sign or a
    // comma give nullopt.
    const Case cases[] = {
        {"6.3.1.0", "6.3.1.0", 0},
        {"6.10.0.0", "6.3.1.0", 1}, // compared as text this would be older
        {"6.3.10.0", "6.3.1.0", 1},
        {"6.3.2.0", "6.3.1.0", 1},
        {"6.3.1.1", "6.3.1.0", 1},
        {"7.0.0.0", "6.3.1.0", 1},
        {"6.3.0.9", "6.3.1.0", -1},
        {"5.99.99.99", "6.3.1.0", -1},
        {"6.3.1", "6.3.1.0", 0},
        {"6.3.1.0.1", "6.3.1.0", 1},
        {"06.03.01.00", "6.3.1.0", 0},
        {" 6.3.2.0 ", "6.3.1.0", 1},
        {"99999999999999999999999.0", "6.3.1.0", 1},
        {"", "6.3.1.0", std::nullopt},
        {"6.3.x.0", "6.3.1.0", std::nullopt},
        {"6..1.0", "6.3.1.0", std::nullopt},
        {"6.3.1.0.", "6.3.1.0", std::nullopt},
        {"-7.0", "6.3.1.0", std::nullopt},
        {"6.3.1.0", "6,3", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected)
            << "\"" << c.a << "\" against \"" << c.b << "\"";
}

TEST(UpdateDescription, ParsesTheBlankerSectionAndDecides)
{
    // 64 hex digits, 32 bytes once decoded.
    const QByteArray hash(64, 'a');
    struct Case {
        const char *what;
        const char *text;
        TCheckStatus status;
        bool critical;
    };
    // Every case gets the same valid digest line, so the digest is never why a case fails.
    const QByteArray sha = "SHA256=" + hash + "\n";
    // Section and key names match in any case, but only the exact value Critical makes an update
    // critical. A missing installer name or a non-version LastVersion gives NoUpdate. An installer
    // name with any path part gives Failed.
    const Case cases[] = {
        {"newer, critical", "[Blanker]\nLastVersion=6.10.0.0\nImportance=Critical\nSetupFileName=b.deb\n",
         TCheckStatus::Available, true},
        {"newer, recommended", "[blanker]\nlastversion=6.3.2.0\nSetupFileName=b.deb\n", TCheckStatus::Available, false},
        {"critical in lower case is only recommended", "[Blanker]\nLastVersion=6.3.1.1\nImportance=critical\nSetupFileName=b.deb\n",
         TCheckStatus::Available, false},
        {"same version", "[Blanker]\nLastVersion=6.3.1.0\nImportance=Critical\nSetupFileName=b.deb\n",
         TCheckStatus::NoUpdate, false},
        {"older version", "[Blanker]\nLastVersion=6.2.9.0\nSetupFileName=b.deb\n", TCheckStatus::NoUpdate, false},
        {"no installer named", "[Blanker]\nLastVersion=7.0.0.0\n", TCheckStatus::NoUpdate, false},
        {"not a version", "[Blanker]\nLastVersion=нова\nSetupFileName=b.deb\n", TCheckStatus::NoUpdate, false},
        {"another section", "[Other]\nLastVersion=7.0.0.0\nSetupFileName=b.deb\n", TCheckStatus::NoUpdate, false},
        {"installer outside its folder", "[Blanker]\nLastVersion=7.0.0.0\nSetupFileName=../b.deb\n",
         TCheckStatus::Failed, false},
        {"installer in a subfolder", "[Blanker]\nLastVersion=7.0.0.0\nSetupFileName=x/b.deb\n", TCheckStatus::Failed,
         false},
    };
    for (const Case &c : cases) {
        const TUpdateCheckResult r
            = EvaluateDescription(ParseUpdateDescription(QByteArray(c.text) + sha), QStringLiteral("6.3.1.0"));
        EXPECT_EQ(r.Status, c.status) << c.what;
        EXPECT_EQ(r.Critical(), c.critical) << c.what;
        if (c.status == TCheckStatus::Available) {
            EXPECT_EQ(r.SetupFileName, QStringLiteral("b.deb")) << c.what;
            EXPECT_EQ(r.Sha256, QByteArray::fromHex(hash)) << c.what;
        }
    }
    // A newer version without a usable digest cannot be downloaded safely.
    for (const QByteArray &digest : {QByteArray(), QByteArray(63, 'a'), QByteArray(64, 'g'), QByteArray(66, 'a')}) {
        const QByteArray text = "[Blanker]\nLastVersion=7.0.0.0\nSetupFileName=b.deb\nSHA256=" + digest + "\n";
        const TUpdateCheckResult r = EvaluateDescription(ParseUpdateDescription(text), QStringLiteral("6.3.1.0"));
        EXPECT_EQ(r.Status, TCheckStatus::Failed) << "digest \"" << digest.toStdString() << "\"";
        EXPECT_FALSE(r.Error.isEmpty());
    }
}

TEST(UpdateDescription, SignatureMustBeByTheKeyAndOverTheWholeFile)
{
    // sodium_init returns 0, or 1 if already initialized, and a negative value on failure.
    ASSERT_GE(sodium_init(), 0);
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(sk.data()));
    QByteArray otherPk(crypto_sign_PUBLICKEYBYTES, '\0'), otherSk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(otherPk.data()),
                        reinterpret_cast<unsigned char *>(otherSk.data()));
    const QByteArray text = "[Blanker]\nLastVersion=7.0.0.0\n";
    QByteArray sig(crypto_sign_BYTES, '\0');
    // A detached signature over exactly these bytes, made with the first secret key.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(text.constData()), text.size(),
                         reinterpret_cast<const unsigned char *>(sk.constData()));

    EXPECT_TRUE(VerifyDescriptionSignature(text, sig, pk));
    EXPECT_FALSE(VerifyDescriptionSignature(text, sig, otherPk));
    EXPECT_FALSE(VerifyDescriptionSignature(text + "Importance=Critical\n", sig, pk));
    QByteArray damaged = sig;
    // Flips the top bit of the first byte.
    damaged[0] = char(damaged[0] ^ 0x80);
    EXPECT_FALSE(VerifyDescriptionSignature(text, damaged, pk));
    // One byte short of crypto_sign_BYTES, which is 64.
    EXPECT_FALSE(VerifyDescriptionSignature(text, sig.left(63), pk));
    // Hex text is twice the length, 128 bytes, so it is refused.
    EXPECT_FALSE(VerifyDescriptionSignature(text, sig.toHex(), pk));
    EXPECT_FALSE(VerifyDescriptionSignature(text, sig, QByteArray()));
    // The key built into the program is a real Ed25519 public key.
    EXPECT_EQ(BuiltInUpdatePublicKey().size(), crypto_sign_PUBLICKEYBYTES);
}

TEST(UpdateSite, AddressesUnderTheRoot)
{
    struct Case {
        const char *root;
        const char *description;
        const char *download; // of "blanker 6.4#1.deb"
        bool refused; // as the "Адреса оновлень" window would say
    };
    // The download name is percent-encoded: a space becomes %20 and '#' becomes %23, so it is not
    // read as a fragment. A root with or without a trailing slash joins the same way. A non-web
    // scheme, a missing scheme or a query is refused and yields empty URLs. An empty root yields
    // no URLs and no problem.
    const Case cases[] = {
        {"https://example.org", "https://example.org/last_versions.ini",
         "https://example.org/downloads/blanker%206.4%231.deb", false},
        {"https://example.org/mirror/blanker/", "https://example.org/mirror/blanker/last_versions.ini",
         "https://example.org/mirror/blanker/downloads/blanker%206.4%231.deb", false},
        {"http://10.0.0.5:8080", "http://10.0.0.5:8080/last_versions.ini",
         "http://10.0.0.5:8080/downloads/blanker%206.4%231.deb", false},
        // Not a web address: nothing is fetched from anywhere else.
        {"ftp://example.org", "", "", true},
        {"example.org", "", "", true},
        {"https://example.org/?x=1", "", "", true},
        {"", "", "", false}, // no site: updated with the system
    };
    for (const Case &c : cases) {
        TUpdateConfig config;
        config.SiteRoot = QUrl(QString::fromUtf8(c.root));
        EXPECT_EQ(config.DescriptionUrl().toString(QUrl::FullyEncoded), QString::fromUtf8(c.description)) << c.root;
        // SignatureUrl is empty exactly when DescriptionUrl is.
        EXPECT_EQ(config.SignatureUrl().isEmpty(), QByteArray(c.description).isEmpty()) << c.root;
        EXPECT_EQ(config.DownloadUrl(QStringLiteral("blanker 6.4#1.deb")).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.download))
            << c.root;
        EXPECT_EQ(!UpdateSiteProblem(QString::fromUtf8(c.root)).isEmpty(), c.refused) << c.root;
    }
}

TEST(UpdateSite, EnvironmentReplacesTheBuiltInRoot)
{
    // Saved here and restored at the end, so later tests see the variable unchanged.
    const QByteArray saved = qgetenv("BLANKER_UPDATE_SITE");
    qputenv("BLANKER_UPDATE_SITE", "https://mirror.example.net/blanker");
    EXPECT_EQ(TUpdateConfig::Default().DescriptionUrl(),
              QUrl(QStringLiteral("https://mirror.example.net/blanker/last_versions.ini")));
    EXPECT_EQ(TUpdateConfig::Default(QStringLiteral("https://settings.example.net")).SiteRoot,
              QUrl(QStringLiteral("https://mirror.example.net/blanker")))
        << "the environment wins over the settings";
    qunsetenv("BLANKER_UPDATE_SITE");
    // Spaces around the settings value are trimmed before the root is used.
    EXPECT_EQ(TUpdateConfig::Default(QStringLiteral(" https://settings.example.net/b ")).DescriptionUrl(),
              QUrl(QStringLiteral("https://settings.example.net/b/last_versions.ini")));
    // The build has no site of its own: the program is updated with the system.
    const TUpdateConfig builtIn = TUpdateConfig::Default();
    EXPECT_FALSE(builtIn.HasSite());
    EXPECT_TRUE(builtIn.SiteRoot.isEmpty());
    // The default wait is 20000 ms.
    EXPECT_EQ(builtIn.TimeoutMs, 20000);
    EXPECT_EQ(builtIn.PublicKey, BuiltInUpdatePublicKey());
    EXPECT_TRUE(builtIn.CaCertificates.isEmpty());
    qputenv("BLANKER_UPDATE_SITE", saved);
}

TEST(DownloadMeter, RunningMeanOfSpeedAndTimeLeft)
{
    // The decimal commas in the expected texts come from the Ukrainian locale; the system locale
    // is restored at the end.
    TLocaleFormat::setCurrent(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    TDownloadMeter m;
    // 10 MiB to download, 10240 KB.
    m.Begin(10 * 1024 * 1024);
    EXPECT_EQ(m.DetailText(), QStringLiteral("Середня швидкість 0,0 КБ/с; "));
    m.Step(0, 0); // no time yet: the speed stays unknown
    EXPECT_EQ(m.AverageSpeed(), 0);
    EXPECT_EQ(m.SecondsLeft(), -1);
    m.Step(1024 * 1024, 1.0); // 1024 KB/s, halved with the previous 0
    EXPECT_DOUBLE_EQ(m.AverageSpeed(), 512);
    EXPECT_EQ(m.SecondsLeft(), 18); // 9 MB at 512 KB/s
    EXPECT_EQ(m.DetailText(), QStringLiteral("Середня швидкість 512,0 КБ/с; Залишилося  0: 0:18"));
    // Two MiB in 2 s is again 1024 KB/s. With 8192 KB left, 8192 / 768 ≈ 10.7, truncated to 10.
    m.Step(2 * 1024 * 1024, 2.0); // (1024 + 512) / 2
    EXPECT_DOUBLE_EQ(m.AverageSpeed(), 768);
    EXPECT_EQ(m.SecondsLeft(), 10);
    // Two MiB plus 10 bytes over 4000 s is about 0.512 KB/s, and (768 + 0.512) / 2 ≈ 384.26, shown
    // as 384,3. About 8192 KB left at that speed is about 21.3 s, hence 0:21.
    m.Step(2 * 1024 * 1024 + 10, 4000.0);
    EXPECT_EQ(m.DetailText(), QStringLiteral("Середня швидкість 384,3 КБ/с; Залишилося  0: 0:21"));

    // 10,863 KB in all.
    m.Begin((3 * 3600 + 63) * 1024); // KB: 3 h 1 min 3 s at 1 KB/s
    m.Step(2048, 1.0);                // 2 KB/s, halved: 1 KB/s; 2 KB done
    // 10,861 KB left at 1 KB/s is 10,861 s, which is 3 h 1 min 1 s.
    EXPECT_EQ(m.SecondsLeft(), 3 * 3600 + 61);
    // Each field of the time left is padded with spaces to two characters.
    EXPECT_EQ(m.DetailText(), QStringLiteral("Середня швидкість 1,0 КБ/с; Залишилося  3: 1: 1"));

    m.Begin(-1); // size not known: speed only
    m.Step(4096, 1.0);
    // 4 KB/s halved gives 2,0, and with the size unknown there is no time-left part.
    EXPECT_EQ(m.DetailText(), QStringLiteral("Середня швидкість 2,0 КБ/с; "));
    m.End();
    // End resets the running average to 0.
    EXPECT_EQ(m.AverageSpeed(), 0);
    TLocaleFormat::setCurrent(QLocale::system());
}
