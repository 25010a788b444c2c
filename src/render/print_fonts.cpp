#include "render/print_fonts.h"

#include <QFontInfo>

namespace blanker {

QFont TDtkFont::ToQFont() const
{
    QFont f(Name);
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
}

QString ResolvedFamily(const QFont &font)
{
    return QFontInfo(font).family();
}

QString PrintFontWarning(const TDtkFont &font)
{
    static const struct {
        const char *family;
        const char *twin;
    } twins[] = {
        {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
    };
    const QString got = ResolvedFamily(font.ToQFont());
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

} // namespace blanker
