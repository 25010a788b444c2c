/*
 * Derives a printer's correction from distances measured on its test sheet, writes the captions
 * that show a correction, and draws and saves the test sheet. Each axis's correction is the mean
 * gap between the two marks' nominal positions and the measured ones, and CorrectionWithMeasures
 * inverts this so stored measures and correction agree. DrawTestSheet paints the marks and
 * instructions through a TPagePainter and restores the painter's font, pen and colour afterwards.
 * WriteTestSheetPdf renders that sheet into a landscape A4 PDF through QSaveFile, so the target
 * file is replaced only on commit.
 */
#include "print/printer_adaptation.h"

#include "text/locale_format.h"
#include "text/text_encoding.h"

#include <QDate>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cerrno>
#include <cmath>

namespace blanker {

TCorrection CalcCorrection(double xFact1, double xFact2, double yFact1, double yFact2)
{
    TCorrection c;
    // This is the mean of the two marks' shortfalls. If the measures fall 1.0 and 0.6 mm short of
    // the marks, Xcorr is (1.0 + 0.6) / 2 = 0.8.
    c.Xcorr = float(((kMark1Mm - xFact1) + (kMark2Mm - xFact2)) / 2.0);
    c.Ycorr = float(((kMark1Mm - yFact1) + (kMark2Mm - yFact2)) / 2.0);
    return c;
}

TCorrection CalcCorrection(TPrinterCorrection &correction)
{
    // The result is written back into the record, so its correction matches its measures.
    const TCorrection c = CalcCorrection(correction.XFact1, correction.XFact2, correction.YFact1, correction.YFact2);
    correction.Xcorr = c.Xcorr;
    correction.Ycorr = c.Ycorr;
    return c;
}

void ZeroCorrection(TPrinterCorrection &correction)
{
    // Measures equal to the marks' own positions give a correction of zero on both axes.
    correction.XFact1 = kMark1Mm;
    correction.XFact2 = kMark2Mm;
    correction.YFact1 = kMark1Mm;
    correction.YFact2 = kMark2Mm;
    CalcCorrection(correction);
}

TPrinterCorrection CorrectionWithMeasures(double xcorr, double ycorr)
{
    TPrinterCorrection c;
    // Each measure sits xcorr below its mark, so CalcCorrection on these measures gives xcorr
    // back, up to float rounding.
    c.XFact1 = kMark1Mm - xcorr;
    c.XFact2 = kMark2Mm - xcorr;
    c.YFact1 = kMark1Mm - ycorr;
    c.YFact2 = kMark2Mm - ycorr;
    c.Xcorr = float(xcorr);
    c.Ycorr = float(ycorr);
    return c;
}

QString XcorrCaption(float xcorr)
{
    return QStringLiteral("Корекція по горизонталі: %1 мм").arg(TLocaleFormat::current().FormatFixed(double(xcorr), 4, 1));
}

QString YcorrCaption(float ycorr)
{
    return QStringLiteral("Корекція по вертикалі: %1 мм").arg(TLocaleFormat::current().FormatFixed(double(ycorr), 4, 1));
}

namespace {

// "−1,5", "+0,5", "0,0": one decimal with its sign.
QString SignedMm(float value)
{
    // The value is rounded to one decimal before its sign is tested. For example, −1.46 becomes
    // −1.5, and −0.04 becomes zero and shows with no sign.
    const double v = std::round(double(value) * 10) / 10;
    const QString digits = TLocaleFormat::current().FormatFixed(std::abs(v), 0, 1);
    return v < 0 ? QStringLiteral("−") + digits : v > 0 ? QStringLiteral("+") + digits : digits;
}

} // namespace

QString PrinterCorrectionCaption(const TPrintOptions &options, const QString &printer)
{
    // An empty printer name stands for output to a file.
    if (printer.isEmpty())
        return QStringLiteral("файл: без корекції");
    // Checked first, so a printer without an entry reads "без корекції" rather than showing a zero
    // correction.
    if (!options.HasCorrection(printer))
        return QStringLiteral("«%1»: без корекції").arg(printer);
    const TCorrection c = options.CorrectionFor(printer);
    return QStringLiteral("«%1»: корекція %2 / %3 мм").arg(printer, SignedMm(c.Xcorr), SignedMm(c.Ycorr));
}

bool AssignUnassignedCorrection(TPrintOptions &options, const QString &printerInUse)
{
    // Nothing is done without a pending correction, or for an empty name (a file).
    if (!options.UnassignedCorrection || printerInUse.isEmpty())
        return false;
    // A correction the printer already has is kept. The pending one is dropped either way and true
    // is returned.
    if (!options.Corrections.contains(printerInUse))
        options.Corrections.insert(printerInUse, *options.UnassignedCorrection);
    options.UnassignedCorrection.reset();
    return true;
}

QStringList TestSheetInstruction()
{
    return {QStringLiteral("Виміряйте в міліметрах"), QStringLiteral("відстані до центрів міток"),
            QStringLiteral("від лівого та від верхнього країв паперу")};
}

namespace {

void DrawMark(TPagePainter &painter, const QPointF &centre, const QString &label)
{
    // The centre and the arm are truncated to whole millimetres before drawing.
    const int x = int(centre.x()), y = int(centre.y());
    const int arm = int(kTestMarkArmMm);
    painter.HLineMm(x - arm, 2 * arm, y);
    painter.VLineMm(x, y - arm, y + arm);
    painter.TextOutMm(x - 5, label, y - 5);
}

} // namespace

void DrawTestSheet(TPagePainter &painter, const TDtkFont &fontOthers, const QString &printer)
{
    QPainter &canvas = painter.Canvas();
    // The caller's font, pen and colour are saved. The pen is restored right after the marks, and
    // the font and colour are restored at the end.
    const QFont saved = canvas.font();
    const QPen savedPen = canvas.pen();
    const QColor savedColor = painter.FontColor();
    painter.SetCanvasFont(fontOthers);
    const double d = fontOthers.dYmm();

    // Strokes as wide as a ruler and a scan both see well, ending where
    // they are meant to (no caps past their ends).
    const TDrawState &state = painter.State();
    // For a printer, millimetres are turned into inches and then into dots, so a 0.3 mm pen at 600
    // dpi would be about 7 dots. On screen the value is multiplied by ScaleX. Either way the pen
    // is at least 1 pixel wide.
    const double penPx = state.DrawTarget == TDrawTarget::Printer ? kTestMarkPenMm / 25.4 * state.PrinterDpiX
                                                                  : kTestMarkPenMm * double(state.ScaleX);
    canvas.setPen(QPen(Qt::black, std::max(1.0, penPx), Qt::SolidLine, Qt::FlatCap));
    // Marks are labelled 1, 2, … in the order of kTestMarks.
    for (int i = 0; i < kTestMarkCount; ++i)
        DrawMark(painter, kTestMarks[i], QString::number(i + 1));
    canvas.setPen(savedPen);

    QStringList lines = TestSheetInstruction();
    lines << QString()
          << QStringLiteral("Або відскануйте аркуш повністю, з відкритою кришкою")
          << QStringLiteral("чи накривши його темним аркушем, і відкрийте скан")
          << QStringLiteral("кнопкою «Зі скану...» або командою blanker calibrate.");
    // Rows step down by the font's line height from 60 mm. The empty line draws nothing but keeps
    // its row as a gap.
    for (int i = 0; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            painter.TextOutMm(60, lines[i], 60 + i * d);
    // Without a printer name the footer starts straight at "надруковано".
    const QString who = printer.isEmpty() ? QString() : QStringLiteral("Принтер «%1», ").arg(printer);
    painter.TextOutMm(60, who + QStringLiteral("надруковано %1 без корекції.")
                                  .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
                      185);

    canvas.setFont(saved);
    painter.SetFontColor(savedColor);
}

bool WriteTestSheetPdf(const QString &fileName, const TDtkFont &fontOthers, QString *error)
{
    auto fail = [&](int errorNumber) {
        if (error)
            *error = QStringLiteral("Не вдалося записати файл «%1»: %2.")
                         .arg(fileName, WriteFailureReason(fileName, errorNumber, 0));
        return false;
    };
    QSaveFile file(fileName);
    // errno is cleared before each step, so a stale value from an earlier call is never reported.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(errno);
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Бланкер"));
        pdf.setTitle(QStringLiteral("Тестова розмітка"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
        QPainter canvas;
        // If painting cannot start, the temporary file is discarded and no OS error is given.
        if (!canvas.begin(&pdf)) {
            file.cancelWriting();
            return fail(0);
        }
        TDrawState state;
        state.DrawTarget = TDrawTarget::Printer;
        // The state takes the writer's resolution, so DrawTestSheet sizes its pen for 600 dpi.
        state.SetPrinter(pdf.resolution(), pdf.resolution(), 0, 0);
        canvas.setPen(QPen(Qt::black, 1));
        TPagePainter painter(canvas, state);
        // No printer is named, so the footer leaves the printer out.
        DrawTestSheet(painter, fontOthers);
        // The inner scope ends the painter and the writer before the flush, so the whole PDF has
        // been written to the file.
        canvas.end();
    }
    errno = 0;
    // A failed flush discards the temporary file and keeps the errno from that failure.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const int errorNumber = errno;
        file.cancelWriting();
        return fail(errorNumber);
    }
    errno = 0;
    // Only here does the new file take the place of any existing one.
    if (!file.commit())
        return fail(errno);
    return true;
}

} // namespace blanker
