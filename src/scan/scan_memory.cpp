/*
 * Stores and restores a spread's scan settings in an INI file, one section per layout key and
 * spread. Read takes a section only when its stored Layout equals the key, clamps every number it
 * reads and falls back to defaults for missing keys. Write erases the section and writes it again
 * whole, or leaves it erased when File is empty. Corners go through WorkScale both ways, so the
 * file holds them in the file's own pixels while TScanSettings holds them in working pixels.
 */
#include "scan/scan_memory.h"

#include "scan/scan_reader.h"
#include "text/ini_document.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <cmath>

namespace blanker {

namespace {
// A section per layout and spread; the layout's name is hashed, since a file
// name may hold what a section header cannot.
QString Section(const QString &layoutKey, TPart part)
{
    // Only the first 16 hex digits (8 bytes) of the SHA-1 are kept, so two keys could share a
    // section name; Read guards this by comparing the stored Layout with the full key.
    const QByteArray hash = QCryptographicHash::hash(layoutKey.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return (part == pBack ? QStringLiteral("back ") : QStringLiteral("title ")) + QString::fromLatin1(hash);
}

// Pixels of the working image per pixel of the file.
double WorkScale(double fileDpi)
{
    // Pixels of the working image per pixel of the file: 1 when the file is at or below
    // kScanWorkDpi, otherwise kScanWorkDpi / fileDpi, so a file at twice the working resolution
    // gives 0.5.
    return std::min(fileDpi, kScanWorkDpi) / fileDpi;
}

// ScanCorner and any value not listed fall through to "corner", which Read maps back to ScanCorner
// because it is neither "rules" nor "edges".
const char *PlacedByName(TPlacedBy by)
{
    switch (by) {
    case TPlacedBy::PaperEdges:
        return "edges";
    case TPlacedBy::BlankRules:
        return "rules";
    case TPlacedBy::ScanCorner:
        break;
    }
    return "corner";
}
} // namespace

QString ScanLayoutKey(const TAppState &state)
{
    // The absolute path, so one layout opened through different relative paths shares one section.
    if (!state.LastMaketFileName.isEmpty())
        return QFileInfo(state.LastMaketFileName).absoluteFilePath();
    return state.b3PartsMode ? QStringLiteral("default-3") : QStringLiteral("default-2");
}

TScanMemory::TScanMemory(const QString &fileName)
    : FFileName(fileName)
{
}

bool TScanMemory::Read(const QString &layoutKey, TPart part, TScanSettings *out) const
{
    const TIniDocument ini(FFileName);
    const QString s = Section(layoutKey, part);
    if (!ini.sectionExists(s) || ini.readString(s, QStringLiteral("Layout"), QString()) != layoutKey)
        return false;
    TScanSettings t;
    t.File = ini.readString(s, QStringLiteral("File"), QString());
    if (t.File.isEmpty())
        return false;
    // A missing or out-of-range resolution falls back to 300 rather than failing, and the scale
    // below is taken from it.
    t.Dpi = ini.readFloat(s, QStringLiteral("Dpi"), 300);
    if (!IsScanDpi(t.Dpi))
        t.Dpi = 300;
    TScanPlacement &p = t.Placement;
    // Reads a number, clamps it to [lo, hi], and turns NaN or infinity into 0.
    auto finite = [&](const char *key, double lo, double hi) {
        const double v = ini.readFloat(s, QLatin1String(key), 0);
        return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0;
    };
    const double scale = WorkScale(t.Dpi);
    p.AngleDeg = finite("Angle", -45, 45);
    // Stored in file pixels and scaled back to working pixels: with scale 0.5, a stored CornerX of
    // 400 becomes 200.
    p.CornerX = finite("CornerX", -1e6, 1e6) * scale;
    p.CornerY = finite("CornerY", -1e6, 1e6) * scale;
    p.ShiftXMm = finite("ShiftX", -50, 50);
    p.ShiftYMm = finite("ShiftY", -50, 50);
    const QString by = ini.readString(s, QStringLiteral("PlacedBy"), QString());
    if (by == QLatin1String("rules"))
        p.PlacedBy = TPlacedBy::BlankRules;
    else if (by == QLatin1String("edges") || (by.isEmpty() && ini.readBool(s, QStringLiteral("EdgesFound"), false)))
        p.PlacedBy = TPlacedBy::PaperEdges;
    else
        p.PlacedBy = TPlacedBy::ScanCorner;
    // When Doubtful is absent, only a placement by the scan's corner counts as doubtful.
    p.Doubtful = ini.readBool(s, QStringLiteral("Doubtful"), p.PlacedBy == TPlacedBy::ScanCorner);
    t.Opacity = std::clamp(ini.readInteger(s, QStringLiteral("Opacity"), 80), 0, 100);
    t.BlankToo = ini.readBool(s, QStringLiteral("BlankToo"), true);
    *out = t;
    return true;
}

bool TScanMemory::Write(const QString &layoutKey, TPart part, const TScanSettings &t, QString *error)
{
    TIniDocument ini(FFileName);
    const QString s = Section(layoutKey, part);
    // Erased first so no key of an earlier write is left behind; with an empty File nothing is
    // written back, which forgets the spread.
    ini.eraseSection(s);
    if (!t.File.isEmpty()) {
        // The same 300 fallback as Read, so a corner written here reads back at the same scale.
        const double scale = WorkScale(IsScanDpi(t.Dpi) ? t.Dpi : 300);
        ini.writeString(s, QStringLiteral("Layout"), layoutKey);
        ini.writeString(s, QStringLiteral("File"), t.File);
        ini.writeFloat(s, QStringLiteral("Dpi"), t.Dpi);
        ini.writeFloat(s, QStringLiteral("Angle"), t.Placement.AngleDeg);
        // The inverse of Read's multiplication: working pixels divided by the scale give file
        // pixels.
        ini.writeFloat(s, QStringLiteral("CornerX"), t.Placement.CornerX / scale);
        ini.writeFloat(s, QStringLiteral("CornerY"), t.Placement.CornerY / scale);
        ini.writeFloat(s, QStringLiteral("ShiftX"), t.Placement.ShiftXMm);
        ini.writeFloat(s, QStringLiteral("ShiftY"), t.Placement.ShiftYMm);
        ini.writeString(s, QStringLiteral("PlacedBy"), QLatin1String(PlacedByName(t.Placement.PlacedBy)));
        ini.writeBool(s, QStringLiteral("Doubtful"), t.Placement.Doubtful);
        ini.writeInteger(s, QStringLiteral("Opacity"), t.Opacity);
        ini.writeBool(s, QStringLiteral("BlankToo"), t.BlankToo);
    }
    return ini.save(error);
}

} // namespace blanker
