/*
 * Wraps the settings text in libsodium's secretbox. EncipherSettings lays out a fixed magic
 * header, a fresh random nonce and the authenticated cipher text. DecipherSettings checks the size
 * and header and then opens the cipher text with the same built-in key. Both call ensureSodium
 * first, which initialises the library once per process and throws when that failed.
 */
#include "settings/settings_cipher.h"

#include <sodium.h>

#include <stdexcept>

namespace blanker {

namespace {
constexpr char kMagic[] = "BLANKER-SETTINGS-1\n";
// sizeof counts the terminating zero, which is not part of the header written to the file.
constexpr qsizetype kMagicSize = sizeof(kMagic) - 1;

// The program's own key: it keeps the settings from casual reading, which is
// all it is for.
constexpr unsigned char kKey[crypto_secretbox_KEYBYTES] = {
    0x5b, 0x1a, 0x7e, 0xc3, 0x42, 0x99, 0x0d, 0xe8, 0x31, 0x6f, 0xa4, 0x17, 0xbc, 0x58, 0x23, 0xf1,
    0x0a, 0x8d, 0x64, 0x3e, 0xd2, 0x77, 0x19, 0xc5, 0xe0, 0x4b, 0x92, 0x2f, 0x86, 0x3d, 0xfa, 0x61,
};

void ensureSodium()
{
    // The static local runs sodium_init only on the first call; its result is kept, so a failed
    // start throws on every later call too. sodium_init returns 1 when already initialised, hence
    // the >= 0 test.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QByteArray EncipherSettings(const QByteArray &plain)
{
    ensureSodium();
    // Layout: magic, then nonce, then the MAC followed by the cipher text, which is as long as the
    // plain text; e.g. an empty `plain` gives just the header, nonce and MAC bytes.
    QByteArray out(kMagicSize + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    std::copy(kMagic, kMagic + kMagicSize, p);
    unsigned char *nonce = p + kMagicSize;
    // A fresh nonce on each call, so saving the same settings twice gives different bytes; it is
    // stored in the clear for DecipherSettings to read back.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, kKey);
    return out;
}

std::optional<QByteArray> DecipherSettings(const QByteArray &data)
{
    ensureSodium();
    const qsizetype header = kMagicSize + crypto_secretbox_NONCEBYTES;
    // Shorter data cannot hold even an empty message; this test also keeps cipherSize - MACBYTES
    // below from going negative.
    if (data.size() < header + qsizetype(crypto_secretbox_MACBYTES) || !data.startsWith(kMagic))
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const unsigned char *nonce = p + kMagicSize;
    const qsizetype cipherSize = data.size() - header;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    // A nonzero result means authentication failed: any changed or missing byte, or data
    // enciphered with another key, gives nullopt.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), p + header,
                                   static_cast<unsigned long long>(cipherSize), nonce, kKey) != 0)
        return std::nullopt;
    return plain;
}

} // namespace blanker
