#include "print/ui/print_job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <QRect>
#include <exception>

namespace blanker {

namespace {

// The print engine's property that carries extra job options to CUPS (the
// same key the print dialog uses for its own options): a list of name and
// value pairs.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A user-defined paper reaches CUPS as "media"; CUPS would then pick the
// nearest standard paper that holds it (A4 for 209 x 297) and the page would
// be placed on that instead. Naming the custom size as the page size keeps
// the paper the printer is told about exactly the blank's.
void SetCupsPageSize(QPrinter &printer, int widthMm, int lengthMm)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.printEngine())
        return;
    QStringList options = printer.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (options[i] == QLatin1String("PageSize") || options[i] == QLatin1String("PageRegion"))
            options.remove(i, 2);
        else
            i += 2;
    }
    options << QStringLiteral("PageSize") << QStringLiteral("Custom.%1x%2mm").arg(widthMm).arg(lengthMm);
    printer.printEngine()->setProperty(kCupsOptions, options);
}

// Restores the drawing state's target and blank flag when the job ends,
// however it ends.
class TTargetGuard {
public:
    explicit TTargetGuard(TDrawState &state)
        : FState(state)
        , FTarget(state.DrawTarget)
        , FBlank(state.PrintingWithBlank)
    {
    }
    ~TTargetGuard()
    {
        FState.DrawTarget = FTarget;
        FState.PrintingWithBlank = FBlank;
    }
    TTargetGuard(const TTargetGuard &) = delete;
    TTargetGuard &operator=(const TTargetGuard &) = delete;

private:
    TDrawState &FState;
    TDrawTarget FTarget;
    bool FBlank;
};

QString StoppedMessage(int printed, int pages)
{
    return QStringLiteral("Друк зупинено: надруковано аркушів %1 із %2, решту не надіслано.").arg(printed).arg(pages);
}

} // namespace

QString DeviceModeError()
{
    return QStringLiteral("Не вдалося налаштувати принтер: система друку не прийняла параметри сторінки.");
}

QString PrinterSetupMessage(TPrinterSetupFailure failure, const QString &printerName, int widthMm, int lengthMm)
{
    switch (failure) {
    case TPrinterSetupFailure::NoPrinterInstalled:
        return QStringLiteral("У системі не встановлено жодного принтера.\n"
                              "Встановіть принтер у налаштуваннях системи та повторіть друк.");
    case TPrinterSetupFailure::PaperRefused:
        return QStringLiteral("Принтер \"%1\" не може друкувати на аркуші %2 × %3 мм.\n"
                              "Виберіть інший принтер (\"Друк із вибором принтера...\").")
            .arg(printerName.isEmpty() ? QStringLiteral("PDF") : printerName)
            .arg(widthMm)
            .arg(lengthMm);
    case TPrinterSetupFailure::DeviceRefused:
        break;
    }
    return DeviceModeError();
}

bool SetupPrinterPage(QPrinter &printer, bool setPaper, QString *error, int widthMm, int lengthMm)
{
    auto fail = [&](TPrinterSetupFailure failure) {
        if (error)
            *error = PrinterSetupMessage(failure, printer.printerName(), widthMm, lengthMm);
        return false;
    };
    const bool anyPrinter = !QPrinterInfo::availablePrinterNames().isEmpty();
    // Without a single printer Qt falls back to PDF output with no file: that
    // is no printer, not a file the user chose.
    if (!anyPrinter && printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
        return fail(TPrinterSetupFailure::NoPrinterInstalled);
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid())
        return fail(anyPrinter ? TPrinterSetupFailure::DeviceRefused : TPrinterSetupFailure::NoPrinterInstalled);
    printer.setFullPage(true);
    if (setPaper) {
        // A paper must have an extent the printer could feed.
        bool ok = widthMm >= 10 && lengthMm >= 10 && widthMm <= 2000 && lengthMm <= 2000;
#ifdef Q_OS_WIN
        // A Windows printer driver prints on the forms it knows: a size of the
        // user's is refused or silently swapped (Wine's PostScript driver
        // takes Legal). The standard paper within a millimetre of the blank's
        // (A4 for 209 x 297) is asked for, and the printer correction takes
        // up the rest, as on any printer.
        constexpr auto kMatch = QPageSize::FuzzyMatch;
        constexpr double kToleranceMm = 1.05;
#else
        constexpr auto kMatch = QPageSize::ExactMatch;
        constexpr double kToleranceMm = 0.1;
#endif
        if (ok) {
            const QPageSize paper(QSizeF(widthMm, lengthMm), QPageSize::Millimeter, QString(), kMatch);
            ok = paper.isValid() && printer.setPageSize(paper);
        }
        if (ok) {
            // The printer may have swapped in a size of its own; it must be
            // the blank's, to the tenth of a millimetre (on Windows, the
            // standard paper's).
            const QSizeF got = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
            ok = qAbs(got.width() - widthMm) < kToleranceMm && qAbs(got.height() - lengthMm) < kToleranceMm;
        }
        if (!ok)
            return fail(TPrinterSetupFailure::PaperRefused);
    }
    if (!printer.setPageOrientation(QPageLayout::Landscape)
        || !printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter))
        return fail(TPrinterSetupFailure::DeviceRefused);
    if (setPaper)
        SetCupsPageSize(printer, widthMm, lengthMm);
    return true;
}

TPrintResult RunPrintJob(QPrinter &printer, TDrawState &state, const TPrintOptions &options, bool withBlank,
                         int pages, const TDrawPage &drawPage, const std::function<bool()> &stopRequested,
                         const std::function<void(int)> &progress)
{
    TPrintResult result;
    if (pages <= 0) {
        result.Error = QStringLiteral("Немає що друкувати.");
        return result;
    }
    TTargetGuard guard(state);
    printer.setDocName(QStringLiteral("Бланкер"));
    state.SetPrinter(printer);
    state.Xcorr = options.Xcorr;
    state.Ycorr = options.Ycorr;

    if (stopRequested && stopRequested()) {
        result.Stopped = true;
        result.Error = StoppedMessage(0, pages);
        return result;
    }
    QPainter canvas;
    if (!canvas.begin(&printer)) {
        result.Error = printer.printerName().isEmpty()
            ? QStringLiteral("Не вдалося розпочати друк: принтер не встановлено або він недоступний.")
            : QStringLiteral("Не вдалося розпочати друк на принтері «%1».").arg(printer.printerName());
        return result;
    }
    QFont font(QStringLiteral("Times New Roman"));
    PrepareDrawingFont(font);
    canvas.setFont(font);
    state.DrawTarget = TDrawTarget::Printer;
    state.PrintingWithBlank = withBlank;

    for (int i = 0; i < pages; ++i) {
        if (i > 0 && stopRequested && stopRequested()) {
            result.Stopped = true;
            break;
        }
        if (progress)
            progress(i);
        if (i > 0 && !printer.newPage()) {
            result.Error = QStringLiteral("Принтер не прийняв аркуш %1 із %2.").arg(i + 1).arg(pages);
            break;
        }
        canvas.save();
        try {
            TPagePainter painter(canvas, state);
            drawPage(painter, i);
        } catch (const std::exception &e) {
            result.Error = QStringLiteral("Під час друку аркуша %1 сталася помилка: %2")
                               .arg(i + 1)
                               .arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            result.Error = QStringLiteral("Під час друку аркуша %1 сталася невідома помилка.").arg(i + 1);
        }
        canvas.restore();
        if (!result.Error.isEmpty()) {
            // A sheet cannot be taken back from the job once begun: a half-drawn
            // one is covered white, so the printer leaves that blank untouched.
            canvas.resetTransform();
            canvas.fillRect(QRect(QPoint(-100000, -100000), QSize(200000, 200000)), Qt::white);
            result.Error += QStringLiteral("\nАркуш %1 залишено чистим; надруковано аркушів: %2 із %3.")
                                .arg(i + 1)
                                .arg(i)
                                .arg(pages);
            break;
        }
        result.PagesPrinted = i + 1;
    }
    if (result.Stopped)
        result.Error = StoppedMessage(result.PagesPrinted, pages);

    if (!canvas.end()) {
        result.Error = QStringLiteral("Принтер не прийняв завдання друку.");
        return result;
    }
    result.HandedOver = result.PagesPrinted > 0;
    // A job still being handed over: wait for it, keeping the window alive.
    QElapsedTimer wait;
    wait.start();
    while (printer.printerState() == QPrinter::Active && wait.elapsed() < 300000) {
        QThread::msleep(100);
        QCoreApplication::processEvents();
    }
    if (printer.printerState() == QPrinter::Error) {
        result.Error = QStringLiteral("Принтер повідомив про помилку друку.");
        return result;
    }
    result.Ok = result.Error.isEmpty();
    return result;
}

} // namespace blanker
