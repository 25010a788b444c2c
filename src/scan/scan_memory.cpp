#include "scan/scan_memory.h"

#include "text/ini_document.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace blanker {

namespace {
// A section per layout and spread; the layout's name is hashed, since a file
// name may hold what a section header cannot.
QString Section(const QString &layoutKey, TPart part)
{
    const QByteArray hash = QCryptographicHash::hash(layoutKey.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return (part == pBack ? QStringLiteral("back ") : QStringLiteral("title ")) + QString::fromLatin1(hash);
}
} // namespace

QString ScanLayoutKey(const TAppState &state)
{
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
    t.Dpi = ini.readFloat(s, QStringLiteral("Dpi"), 300);
    if (t.Dpi < 50 || t.Dpi > 2400)
        t.Dpi = 300;
    TScanPlacement &p = t.Placement;
    p.AngleDeg = std::clamp(ini.readFloat(s, QStringLiteral("Angle"), 0), -45.0, 45.0);
    p.CornerX = ini.readFloat(s, QStringLiteral("CornerX"), 0);
    p.CornerY = ini.readFloat(s, QStringLiteral("CornerY"), 0);
    p.ShiftXMm = std::clamp(ini.readFloat(s, QStringLiteral("ShiftX"), 0), -50.0, 50.0);
    p.ShiftYMm = std::clamp(ini.readFloat(s, QStringLiteral("ShiftY"), 0), -50.0, 50.0);
    p.EdgesFound = ini.readBool(s, QStringLiteral("EdgesFound"), false);
    t.Opacity = std::clamp(ini.readInteger(s, QStringLiteral("Opacity"), 80), 0, 100);
    t.BlankToo = ini.readBool(s, QStringLiteral("BlankToo"), true);
    *out = t;
    return true;
}

bool TScanMemory::Write(const QString &layoutKey, TPart part, const TScanSettings &t, QString *error)
{
    TIniDocument ini(FFileName);
    const QString s = Section(layoutKey, part);
    ini.eraseSection(s);
    if (!t.File.isEmpty()) {
        ini.writeString(s, QStringLiteral("Layout"), layoutKey);
        ini.writeString(s, QStringLiteral("File"), t.File);
        ini.writeFloat(s, QStringLiteral("Dpi"), t.Dpi);
        ini.writeFloat(s, QStringLiteral("Angle"), t.Placement.AngleDeg);
        ini.writeFloat(s, QStringLiteral("CornerX"), t.Placement.CornerX);
        ini.writeFloat(s, QStringLiteral("CornerY"), t.Placement.CornerY);
        ini.writeFloat(s, QStringLiteral("ShiftX"), t.Placement.ShiftXMm);
        ini.writeFloat(s, QStringLiteral("ShiftY"), t.Placement.ShiftYMm);
        ini.writeBool(s, QStringLiteral("EdgesFound"), t.Placement.EdgesFound);
        ini.writeInteger(s, QStringLiteral("Opacity"), t.Opacity);
        ini.writeBool(s, QStringLiteral("BlankToo"), t.BlankToo);
    }
    return ini.save(error);
}

} // namespace blanker
