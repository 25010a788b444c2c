/*
 * Prepares fonts for printing and measuring: it builds a QFont from a stored font description with
 * kerning, shaping and hinting off, and warns when the system substitutes another family. It also
 * registers fonts shipped in a "fonts" folder beside the executable. A table pairs three families
 * with twin families: a twin standing in for its family draws no warning, and UseBundledFonts maps
 * a missing family to its twin when the twin is installed.
 */
#include "render/print_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>

namespace blanker {

QFont TDtkFont::ToQFont() const
{
    QFont f(Name);
    // A size of zero or below becomes 1 point.
    f.setPointSize(Size > 0 ? Size : 1);
    f.setBold(Bold);
    f.setItalic(Italic);
    PrepareDrawingFont(f);
    return f;
}

void PrepareDrawingFont(QFont &font)
{
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    font.setHintingPreference(QFont::PreferNoHinting);
}

QString ResolvedFamily(const QFont &font)
{
    return QFontInfo(font).family();
}

namespace {
const struct {
    const char *family;
    const char *twin;
} kTwins[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
};
} // namespace

QString PrintFontWarning(const TDtkFont &font)
{
    const auto &twins = kTwins;
    const QString got = ResolvedFamily(font.ToQFont());
    // Family names are compared without regard to case.
    if (got.compare(font.Name, Qt::CaseInsensitive) == 0)
        return QString();
    for (const auto &t : twins)
        if (font.Name.compare(QLatin1String(t.family), Qt::CaseInsensitive) == 0
            && got.compare(QLatin1String(t.twin), Qt::CaseInsensitive) == 0)
            return QString();
    return QStringLiteral("Шрифт «%1» не встановлено: замість нього використано «%2». "
                          "Ширина літер інша, тож тексти можуть не вміститися у відведені місця.")
        .arg(font.Name, got);
}

// Substitutions are added only for families still missing after the bundled files are registered;
// without a "fonts" folder, nothing changes.
void UseBundledFonts(const QString &executableDir)
{
    const QDir folder(QDir(executableDir).filePath(QStringLiteral("fonts")));
    if (!folder.exists())
        return;
    for (const QString &name : folder.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files))
        QFontDatabase::addApplicationFont(folder.filePath(name));
    for (const auto &t : kTwins)
        if (!QFontDatabase::hasFamily(QLatin1String(t.family)) && QFontDatabase::hasFamily(QLatin1String(t.twin)))
            QFont::insertSubstitution(QLatin1String(t.family), QLatin1String(t.twin));
}

} // namespace blanker
