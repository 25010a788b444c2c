#pragma once
// The update description "last_versions.ini" that the site publishes, and the
// rules that turn it into an answer:
// - the file is trusted only with a valid detached Ed25519 signature (the
//   site's "last_versions.ini.sig", 64 raw bytes) made by the key built into
//   the program; a file that does not verify counts as a failed check;
// - section `Blanker`: `LastVersion` (dotted numbers), `Importance`
//   ("Critical" exactly for an update that must be installed), `SetupFileName`
//   (the installer under "/downloads/") and `SHA256` (hex digest of the
//   installer, checked before the download is written); missing keys read empty;
// - versions compare number by number, so 6.10.0.0 and 6.3.10.0 are both newer
//   than 6.3.1.0; a missing trailing part counts as 0;
// - a version that is not newer, or no installer name, means no update; a newer
//   version whose installer name is not a plain file name or whose digest is
//   missing cannot be downloaded safely and counts as a failed check.

#include <QByteArray>
#include <QString>

#include <optional>

namespace blanker {

struct TUpdateDescription {
    QString LastVersion;
    QString Importance;
    QString SetupFileName;
    QString Sha256Hex;
};

TUpdateDescription ParseUpdateDescription(const QByteArray &bytes);

// True when `signature` is the detached Ed25519 signature of `description`
// by `publicKey` (32 bytes).
bool VerifyDescriptionSignature(const QByteArray &description, const QByteArray &signature,
                                const QByteArray &publicKey);

// -1, 0 or 1 as `a` is older than, equal to or newer than `b`; nothing when
// either is not a dotted list of whole numbers.
std::optional<int> CompareVersions(const QString &a, const QString &b);

// A name that stays in one folder: no folder separators, not "." or "..",
// no control characters.
bool IsPlainFileName(const QString &name);

enum class TCheckStatus { Failed, NoUpdate, Available };

struct TUpdateCheckResult {
    TCheckStatus Status = TCheckStatus::Failed;
    QString Importance;
    QString SetupFileName;
    QByteArray Sha256; // 32 bytes when Available
    QString Error;     // why the check failed, for the curious; the window shows its own text
    bool LimitHit = false; // ended by a time limit: the window adds Error, which names it

    bool Critical() const { return Importance == QLatin1String("Critical"); }
};

// What the user is told when a check fails, with the reason the check gave.
QString CannotCheckText(const QString &reason);
// What a program without an update site says about its updates.
QString UpdatedWithSystemText(const QString &installedVersion);

// The answer a verified description gives for the program of `currentVersion`.
TUpdateCheckResult EvaluateDescription(const TUpdateDescription &description, const QString &currentVersion);

} // namespace blanker
