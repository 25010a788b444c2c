// The update description and its signature as a site could send them: the
// input is cut at NUL bytes into the description, the signature and a public
// key. Parsing, the version rules and the Ed25519 check take any bytes, and
// an answer that offers a download always names a safe one.

#include "fuzz_support.h"
#include "update/update_description.h"

#include <cstdlib>

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> pieces = fuzz::Pieces(data, size, 3);
    const QByteArray description = pieces.value(0);
    const QByteArray signature = pieces.value(1);
    const QByteArray key = pieces.value(2);

    const TUpdateDescription parsed = ParseUpdateDescription(description);
    const QString current = QStringLiteral("6.3.1.0");
    const TUpdateCheckResult result = EvaluateDescription(parsed, current);
    if (result.Status == TCheckStatus::Available
        && (result.Sha256.size() != 32 || !IsPlainFileName(result.SetupFileName)
            || CompareVersions(parsed.LastVersion, current) != 1))
        std::abort();
    // Comparing is symmetric whatever the texts are.
    const auto there = CompareVersions(parsed.LastVersion, parsed.Importance);
    const auto back = CompareVersions(parsed.Importance, parsed.LastVersion);
    if (there.has_value() != back.has_value() || (there && *there != -*back))
        std::abort();
    // A signature is 64 bytes and a key 32: nothing else ever verifies.
    if (VerifyDescriptionSignature(description, signature, key) && (signature.size() != 64 || key.size() != 32))
        std::abort();
    return 0;
}
