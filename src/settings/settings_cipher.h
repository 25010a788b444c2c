#pragma once
// The settings file rests on disk only enciphered: the plain INI text lives in
// memory only. Authenticated encryption (libsodium secretbox) with a key built
// into the program keeps the settings from casual reading and tells a damaged
// or foreign file from a good one.

#include <QByteArray>
#include <optional>

namespace blanker {

QByteArray EncipherSettings(const QByteArray &plain);
// The plain text, or nothing when `data` is not a settings file of this
// program or has been damaged.
std::optional<QByteArray> DecipherSettings(const QByteArray &data);

} // namespace blanker
