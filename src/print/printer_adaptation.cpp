#include "print/printer_adaptation.h"

#include "text/locale_format.h"

#include <QPainter>

namespace blanker {

TCorrection CalcCorrection(double xFact1, double xFact2, double yFact1, double yFact2)
{
    TCorrection c;
    c.Xcorr = float(((kMark1Mm - xFact1) + (kMark2Mm - xFact2)) / 2.0);
    c.Ycorr = float(((kMark1Mm - yFact1) + (kMark2Mm - yFact2)) / 2.0);
    return c;
}

TCorrection CalcCorrection(TPrintOptions &options)
{
    const TCorrection c = CalcCorrection(options.XFact1, options.XFact2, options.YFact1, options.YFact2);
    options.Xcorr = c.Xcorr;
    options.Ycorr = c.Ycorr;
    return c;
}

void ZeroCorrection(TPrintOptions &options)
{
    options.XFact1 = kMark1Mm;
    options.XFact2 = kMark2Mm;
    options.YFact1 = kMark1Mm;
    options.YFact2 = kMark2Mm;
    CalcCorrection(options);
}

QString XcorrCaption(float xcorr)
{
    return QStringLiteral("Корекція по горизонталі: %1 мм").arg(TLocaleFormat::current().FormatFixed(double(xcorr), 4, 1));
}

QString YcorrCaption(float ycorr)
{
    return QStringLiteral("Корекція по вертикалі: %1 мм").arg(TLocaleFormat::current().FormatFixed(double(ycorr), 4, 1));
}

QStringList TestSheetInstruction()
{
    return {QStringLiteral("Виміряйте в міліметрах"), QStringLiteral("відстані до центрів міток"),
            QStringLiteral("від лівого та від верхнього країв паперу")};
}

namespace {

void DrawMark(TPagePainter &painter, int centre, const QString &label)
{
    painter.HLineMm(centre - 10, 20, centre);
    painter.VLineMm(centre, centre - 10, centre + 10);
    painter.TextOutMm(centre - 5, label, centre - 5);
}

} // namespace

void DrawTestSheet(TPagePainter &painter, const TDtkFont &fontOthers)
{
    QPainter &canvas = painter.Canvas();
    const QFont saved = canvas.font();
    const QColor savedColor = painter.FontColor();
    painter.SetCanvasFont(fontOthers);
    const double d = fontOthers.dYmm();

    DrawMark(painter, int(kMark1Mm), QStringLiteral("1"));
    DrawMark(painter, int(kMark2Mm), QStringLiteral("2"));
    const QStringList lines = TestSheetInstruction();
    for (int i = 0; i < lines.size(); ++i)
        painter.TextOutMm(60, lines[i], 60 + i * d);

    canvas.setFont(saved);
    painter.SetFontColor(savedColor);
}

} // namespace blanker
