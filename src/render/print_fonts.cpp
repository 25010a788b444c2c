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

} // namespace blanker
