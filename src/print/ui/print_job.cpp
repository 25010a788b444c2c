#include "print/ui/print_job.h"

#include "print/cups_job.h"
#ifdef Q_OS_WIN
#include "journal/print_journal.h"
#endif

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
#include <QTemporaryDir>
#include <exception>
#include <optional>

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

// The options Qt's own CUPS printing gives a job: the paper, the sides,
// the orientation and the options the print engine carries. One copy: a
// numbered blank is printed once.
TCupsOptions CupsOptionsOf(QPrinter &printer)
{
    TCupsOptions options;
    auto add = [&](const QByteArray &name, const QByteArray &value) { options.append(qMakePair(name, value)); };
    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toLocal8Bit());
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    if (landscape)
        add("landscape", "");
    if (printer.printEngine()) {
        const QStringList extra = printer.printEngine()->property(kCupsOptions).toStringList();
        for (qsizetype i = 0; i + 1 < extra.size(); i += 2)
            add(extra[i].toLocal8Bit(), extra[i + 1].toLocal8Bit());
    }
    return options;
}

// Points a native printer at a file for the length of a job.
class TSpoolGuard {
public:
    TSpoolGuard(QPrinter &printer, const QString &file)
        : FPrinter(printer)
    {
        FPrinter.setOutputFileName(file);
    }
    ~TSpoolGuard() { Release(); }
    void Release()
    {
        if (!FReleased)
            FPrinter.setOutputFileName(QString());
        FReleased = true;
    }
    TSpoolGuard(const TSpoolGuard &) = delete;
    TSpoolGuard &operator=(const TSpoolGuard &) = delete;

private:
    QPrinter &FPrinter;
    bool FReleased = false;
};

// `why` is a sentence of its own.
QString NothingPrinted(const QString &printer, const QString &why)
{
    return QStringLiteral("Нічого не надруковано (надіслано на принтер «%1» аркушів: 0). %2").arg(printer, why);
}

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

QString CorrectionPrinterName(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()
        ? printer.printerName()
        : QString();
}

TPrintResult RunPrintJob(QPrinter &printer, TDrawState &state, const TPrintOptions &options, bool withBlank,
                         int pages, const TDrawPage &drawPage, const std::function<bool()> &stopRequested,
                         const std::function<void(int)> &progress, const TJobHandOver *handOver)
{
    return RunPrintJob(printer, state, options.CorrectionFor(CorrectionPrinterName(printer)), withBlank, pages,
                       drawPage, stopRequested, progress, handOver);
}

TPrintResult RunPrintJob(QPrinter &printer, TDrawState &state, const TCorrection &correction, bool withBlank,
                         int pages, const TDrawPage &drawPage, const std::function<bool()> &stopRequested,
                         const std::function<void(int)> &progress, const TJobHandOver *handOver)
{
    TPrintResult result;
    if (pages <= 0) {
        result.Error = QStringLiteral("Немає чого друкувати.");
        return result;
    }
    TTargetGuard guard(state);
    printer.setDocName(QStringLiteral("Бланкер"));
    state.SetPrinter(printer);
    state.Xcorr = correction.Xcorr;
    state.Ycorr = correction.Ycorr;

    if (stopRequested && stopRequested()) {
        result.Stopped = true;
        result.Error = StoppedMessage(0, pages);
        return result;
    }
    // A CUPS printer gets the job from the program itself: its pages are
    // drawn into a file, which goes to the queue once it is recorded.
    const QString printerName = printer.printerName();
    const bool spool = printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()
        && TCupsJob::Available();
    QTemporaryDir spoolDir;
    if (spool && !spoolDir.isValid()) {
        result.Error = NothingPrinted(printer.printerName(),
                                      QStringLiteral("Не вдалося створити тимчасовий файл для завдання друку."));
        return result;
    }
    const QString spoolFile = spool ? spoolDir.filePath(QStringLiteral("job.prn")) : QString();
    std::optional<TSpoolGuard> spooling;
    if (spool)
        spooling.emplace(printer, spoolFile);
    QPainter canvas;
    if (!canvas.begin(&printer)) {
        result.Error = printerName.isEmpty()
            ? QStringLiteral("Не вдалося розпочати друк: принтер не встановлено або він недоступний.")
            : QStringLiteral("Не вдалося розпочати друк на принтері «%1».").arg(printerName);
        return result;
    }
#ifdef Q_OS_WIN
    // The spooler made the job when the painter began: its number is read
    // now, while the job surely is on the printer's list.
    const qint64 spoolerJob = spool ? 0 : LastPrintJobNumber(printerName);
#endif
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
    const int drawn = result.PagesPrinted;
    auto refuse = [&](const QString &why) {
        result.PagesPrinted = 0;
        result.Error = NothingPrinted(printerName, why);
        return result;
    };

    if (!spool) {
        // The platform's printing hands the job over when the painter ends:
        // the sheets are recorded before that, and the job taken back when
        // they cannot be.
        QString why;
        if (handOver && drawn > 0 && handOver->Record && !handOver->Record(drawn, &why)) {
            printer.abort();
            canvas.end();
            return refuse(why);
        }
#ifdef Q_OS_WIN
        result.JobNumber = spoolerJob;
        if (handOver && drawn > 0 && spoolerJob > 0 && handOver->Numbered && !handOver->Numbered(spoolerJob, &why)) {
            printer.abort();
            canvas.end();
            if (handOver->Withdraw)
                handOver->Withdraw();
            return refuse(why);
        }
#endif
        if (!canvas.end()) {
            if (handOver && drawn > 0 && handOver->Withdraw)
                handOver->Withdraw();
            result.PagesPrinted = 0;
            result.Error = QStringLiteral("Принтер не прийняв завдання друку.");
            return result;
        }
        result.HandedOver = drawn > 0;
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
        if (handOver && result.HandedOver && handOver->Accepted && !handOver->Accepted(&why))
            result.Error = why;
        result.Ok = result.Error.isEmpty();
        return result;
    }

    const bool ended = canvas.end();
    spooling->Release();
    if (!ended) {
        result.PagesPrinted = 0;
        result.Error = QStringLiteral("Не вдалося підготувати аркуші для принтера «%1».").arg(printerName);
        return result;
    }
    if (drawn == 0)
        return result; // nothing drawn, nothing to send
    QString why;
    if (handOver && handOver->Record && !handOver->Record(drawn, &why))
        return refuse(why);
    auto withdraw = [&] {
        if (handOver && handOver->Withdraw)
            handOver->Withdraw();
    };
    TCupsJob job(printerName, printer.docName(), CupsOptionsOf(printer));
    if (!job.Create(&why)) {
        withdraw();
        return refuse(QStringLiteral("Система друку не прийняла завдання для принтера «%1»: %2.").arg(printerName, why));
    }
    result.JobNumber = job.Number();
    if (handOver && handOver->Numbered && !handOver->Numbered(job.Number(), &why)) {
        job.Cancel();
        withdraw();
        return refuse(why);
    }
    if (!job.Send(spoolFile, &why)) {
        const QString what = QStringLiteral("Система друку не прийняла аркуші для принтера «%1» (завдання %2): %3.")
                                 .arg(printerName)
                                 .arg(job.Number())
                                 .arg(why);
        if (job.Cancel()) {
            withdraw();
            return refuse(what + QStringLiteral(" Завдання скасовано."));
        }
        // The queue may print it yet: the sheets stay recorded, unconfirmed.
        result.PagesPrinted = drawn;
        result.HandedOver = true;
        result.Error = what
            + QStringLiteral(" Завдання не вдалося скасувати, тож невідомо, чи надрукує його принтер: аркуші (%1) "
                             "записано в журнал друку як «невідомо, чи надруковано».")
                  .arg(drawn);
        return result;
    }
    result.HandedOver = true;
    if (handOver && handOver->Accepted && !handOver->Accepted(&why))
        result.Error = (result.Error.isEmpty() ? QString() : result.Error + u'\n')
            + QStringLiteral("Надіслано на принтер «%1» аркушів: %2 (завдання %3), але не підтверджено в журналі друку: %4 "
                             "Установіть їхній стан у вікні «Журнал друку».")
                  .arg(printerName)
                  .arg(drawn)
                  .arg(job.Number())
                  .arg(why);
    result.Ok = result.Error.isEmpty();
    return result;
}

} // namespace blanker
