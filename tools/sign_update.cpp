// Signs the update description "last_versions.ini" that the program fetches
// from its site. The program checks the detached Ed25519 signature in
// "last_versions.ini.sig" against the public key built into it
// (BLANKER_UPDATE_PUBLIC_KEY in CMake); a description that does not verify is
// ignored. The secret key never enters the repository: keep it offline.
//
//   sign_update keygen SECRET_KEY_FILE     new key pair; prints the public key
//   sign_update sign SECRET_KEY_FILE FILE  writes FILE.sig next to FILE
//   sign_update verify PUBLIC_KEY_HEX FILE checks FILE.sig
#include <sodium.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the file's bytes whole. An empty file gives an empty vector and success. Only a file that
// cannot be opened or a stream error returns false.
bool ReadFile(const std::string &path, Bytes &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The state is checked after close(), so an error in the final flush is reported as well.
bool WriteFile(const std::string &path, const unsigned char *data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

// sodium_bin2hex writes lowercase digits plus a terminating NUL, hence the extra byte, which
// resize then drops; a 32-byte public key gives 64 characters.
std::string Hex(const unsigned char *data, size_t size)
{
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.resize(size * 2);
    return hex;
}

int Usage()
{
    std::fprintf(stderr, "Використання:\n"
                         "  sign_update keygen ФАЙЛ_СЕКРЕТНОГО_КЛЮЧА\n"
                         "  sign_update sign ФАЙЛ_СЕКРЕТНОГО_КЛЮЧА last_versions.ini\n"
                         "  sign_update verify ВІДКРИТИЙ_КЛЮЧ_HEX last_versions.ini\n");
    // Exit code 2 marks wrong usage, while the commands return 1 when they fail.
    return 2;
}

int Keygen(const std::string &secretFile)
{
    struct stat st {};
    // Any existing path, whether a file or not, stops keygen, so a key already in use is never
    // replaced.
    if (stat(secretFile.c_str(), &st) == 0) {
        std::fprintf(stderr, "Файл %s уже існує; ключ не перезаписано.\n", secretFile.c_str());
        return 1;
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const mode_t old = umask(077); // the secret key is readable by its owner only
    const bool written = WriteFile(secretFile, sk, sizeof sk);
    // The old mask is restored at once, so only the key file gets the narrow permissions.
    umask(old);
    // The secret key is wiped from the stack whether or not the write succeeded.
    sodium_memzero(sk, sizeof sk);
    if (!written) {
        std::fprintf(stderr, "Не вдалося записати %s.\n", secretFile.c_str());
        return 1;
    }
    // The public key alone goes to stdout and the hint to stderr, so stdout can be captured
    // straight into the build setting.
    std::printf("%s\n", Hex(pk, sizeof pk).c_str());
    std::fprintf(stderr, "Відкритий ключ (вище) задайте при збиранні: -DBLANKER_UPDATE_PUBLIC_KEY=...\n");
    return 0;
}

int Sign(const std::string &secretFile, const std::string &description)
{
    Bytes sk, text;
    // An Ed25519 secret key in libsodium holds both the seed and the public key. The size check
    // rejects hex text or a cut-off file, and the public key can be taken from it further down.
    if (!ReadFile(secretFile, sk) || sk.size() != crypto_sign_SECRETKEYBYTES) {
        std::fprintf(stderr, "%s не є секретним ключем (%zu байт замість %u).\n", secretFile.c_str(), sk.size(),
                     unsigned(crypto_sign_SECRETKEYBYTES));
        return 1;
    }
    if (!ReadFile(description, text)) {
        std::fprintf(stderr, "Не вдалося прочитати %s.\n", description.c_str());
        return 1;
    }
    unsigned char sig[crypto_sign_BYTES];
    // The signature covers the file's exact bytes, so any later change, even to line endings,
    // makes the check fail.
    crypto_sign_detached(sig, nullptr, text.data(), text.size(), sk.data());
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    // The printed public key lets the signer compare it with the one built into the program before
    // publishing.
    crypto_sign_ed25519_sk_to_pk(pk, sk.data());
    sodium_memzero(sk.data(), sk.size());
    const std::string sigFile = description + ".sig";
    if (!WriteFile(sigFile, sig, sizeof sig)) {
        std::fprintf(stderr, "Не вдалося записати %s.\n", sigFile.c_str());
        return 1;
    }
    std::printf("%s підписано ключем %s\n", sigFile.c_str(), Hex(pk, sizeof pk).c_str());
    return 0;
}

int Verify(const std::string &publicHex, const std::string &description)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    size_t length = 0;
    // The length check rejects hex that decodes to fewer than 32 bytes; longer input makes
    // sodium_hex2bin itself fail.
    if (sodium_hex2bin(pk, sizeof pk, publicHex.c_str(), publicHex.size(), nullptr, &length, nullptr) != 0
        || length != sizeof pk) {
        std::fprintf(stderr, "Відкритий ключ має бути 64 шістнадцятковими цифрами.\n");
        return 1;
    }
    Bytes text, sig;
    if (!ReadFile(description, text) || !ReadFile(description + ".sig", sig)) {
        std::fprintf(stderr, "Не вдалося прочитати %s або %s.sig.\n", description.c_str(), description.c_str());
        return 1;
    }
    // A .sig of the wrong size is rejected before the check, because the check reads exactly
    // crypto_sign_BYTES bytes from it.
    if (sig.size() != crypto_sign_BYTES
        || crypto_sign_verify_detached(sig.data(), text.data(), text.size(), pk) != 0) {
        std::fprintf(stderr, "Підпис НЕ відповідає файлу.\n");
        return 1;
    }
    std::printf("Підпис правильний.\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // libsodium must be initialised before any other call, including the key generation behind
    // keygen.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "Не вдалося ініціалізувати libsodium.\n");
        return 1;
    }
    // Each command needs its exact argument count, and anything else falls through to the usage
    // text.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "keygen")
        return Keygen(args[1]);
    if (args.size() == 3 && args[0] == "sign")
        return Sign(args[1], args[2]);
    if (args.size() == 3 && args[0] == "verify")
        return Verify(args[1], args[2]);
    return Usage();
}
