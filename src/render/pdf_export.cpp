/*
 * Writes supplement pages into one PDF through a QSaveFile. Open creates the temporary file and a
 * writer with a landscape 297 × 209 mm page. AddGroup switches the drawing state to the printer
 * mapping at the writer's resolution, draws each page with TSpreadRenderer, and then restores the
 * state. Commit ends the painter and replaces the target file. Pages and reported warnings are
 * counted per document, so several AddGroup calls continue one file. WriteSupplementPdf chains the
 * three calls for a single group.
 */
#include "render/pdf_export.h"

#include "render/print_fonts.h"
#include "render/spread_renderer.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/text_encoding.h"
#include "text/text_utils.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>
#include <QScopeGuard>

#include <algorithm>

namespace blanker {

namespace {

// Restores the drawing state's target when the job ends, however it ends.
struct TPrinterTarget {
    // The whole state is copied, but only the eight printer-mapping fields are put back; anything
    // else changed during the job stays changed.
    TDrawState &Draw;
    TDrawState Saved;
    explicit TPrinterTarget(TDrawState &draw)
        : Draw(draw)
        , Saved(draw)
    {
    }
    ~TPrinterTarget()
    {
        Draw.DrawTarget = Saved.DrawTarget;
        Draw.PrintingWithBlank = Saved.PrintingWithBlank;
        Draw.PrinterDpiX = Saved.PrinterDpiX;
        Draw.PrinterDpiY = Saved.PrinterDpiY;
        Draw.OffsetX = Saved.OffsetX;
        Draw.OffsetY = Saved.OffsetY;
        Draw.Xcorr = Saved.Xcorr;
        Draw.Ycorr = Saved.Ycorr;
    }
};

} // namespace

// Each comma-separated item is either a number or "a-b". A dash at position 0 is not a range, so
// "-3" goes to StrToIntStrict whole. Example: "2-4, 7" with count 8 gives {1, 2, 3, 6}, and "1,1"
// gives {0, 0}, since duplicates are kept. On failure, `indexes` may still hold the items parsed
// before the bad one.
bool ParseGraduateList(const QString &text, int count, QList<int> *indexes)
{
    indexes->clear();
    if (text.trimmed().isEmpty())
        return false;
    for (const QString &raw : text.split(u',')) {
        const QString item = raw.trimmed();
        bool ok1 = false, ok2 = false;
        int from = 0, to = 0;
        const qsizetype dash = item.indexOf(u'-');
        if (dash > 0) {
            from = StrToIntStrict(item.left(dash), &ok1);
            to = StrToIntStrict(item.mid(dash + 1), &ok2);
        } else {
            from = to = StrToIntStrict(item, &ok1);
            ok2 = ok1;
        }
        // Numbers below 1 or above count, and ranges that run backwards such as "5-3", are
        // refused.
        if (!ok1 || !ok2 || from < 1 || to < from || to > count)
            return false;
        for (int i = from; i <= to; ++i)
            indexes->append(i - 1);
    }
    return true;
}

// For graduates {0, 1} with both spreads: Interleaved gives (0,title), (0,back), (1,title),
// (1,back), while SpreadsFirst gives (0,title), (1,title), (0,back), (1,back). Reverse acts on the
// graduates first, so it applies to both orders. With neither spread chosen, the list is empty.
QList<TPdfPage> PdfPageOrder(const TPdfJob &job)
{
    QList<int> graduates = job.Graduates;
    if (job.Reverse)
        std::reverse(graduates.begin(), graduates.end());
    QList<TPart> spreads;
    if (job.Title)
        spreads << pTitul;
    if (job.Back)
        spreads << pBack;
    QList<TPdfPage> pages;
    if (job.Order == TPdfOrder::SpreadsFirst) {
        for (const TPart spread : std::as_const(spreads))
            for (const int g : std::as_const(graduates))
                pages.append({g, spread});
    } else {
        for (const int g : std::as_const(graduates))
            for (const TPart spread : std::as_const(spreads))
                pages.append({g, spread});
    }
    return pages;
}

QString PdfNameForSheet(const QString &sheetPath)
{
    return QFileInfo(sheetPath).completeBaseName() + QStringLiteral(" — додатки.pdf");
}

// A resolution of zero or below falls back to 600 dpi.
TSupplementPdf::TSupplementPdf(const QString &fileName, int dpi)
    : FFileName(fileName)
    , FDpi(dpi > 0 ? dpi : 600)
    , FFile(fileName)
{
}

// The painter ends before the writer it paints on is destroyed. A file still open here (Commit
// never ran) has its temporary file discarded.
TSupplementPdf::~TSupplementPdf()
{
    if (FPainter && FPainter->isActive())
        FPainter->end();
    FPainter.reset();
    FWriter.reset();
    if (FFile.isOpen())
        FFile.cancelWriting();
}

// errno is cleared so that the reason reported comes from this open.
bool TSupplementPdf::Open(QString *error)
{
    errno = 0;
    if (!FFile.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Не вдалося створити файл «%1»: %2.")
                         .arg(FFileName, WriteFailureReason(FFileName, errno, 0));
        return false;
    }
    FWriter = std::make_unique<QPdfWriter>(&FFile);
    FWriter->setResolution(FDpi);
    FWriter->setCreator(QStringLiteral("Бланкер"));
    FWriter->setTitle(QStringLiteral("Додатки до дипломів"));
    // Portrait 209 x 297 turned to landscape: 297 x 209 mm, no margins.
    FWriter->setPageLayout(QPageLayout(QPageSize(QSizeF(209, 297), QPageSize::Millimeter, QString(),
                                                 QPageSize::ExactMatch),
                                       QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // The painter is not begun here; begin on the writer happens at the first page AddGroup draws.
    FPainter = std::make_unique<QPainter>();
    return true;
}

bool TSupplementPdf::AddGroup(TAppState &state, const TSharedData &shared, const TPdfJob &job, QStringList *warnings,
                              QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!FWriter)
        return fail(QStringLiteral("Файл «%1» не відкрито для запису.").arg(FFileName));
    const QList<TPdfPage> pages = PdfPageOrder(job);
    // Declared before the state is changed, so every return below restores the mapping.
    TPrinterTarget restore(state.Draw);
    state.Draw.DrawTarget = TDrawTarget::Printer;
    state.Draw.SetPrinter(FWriter->resolution(), FWriter->resolution(), 0, 0);
    state.Draw.Xcorr = 0;
    state.Draw.Ycorr = 0;
    state.Draw.PrintingWithBlank = job.WithBlank;

    TSpreadRenderer renderer(state, shared);
    const int savedPupil = state.PupilIndex;
    const TPart savedPage = state.CurrentPage;
    // The shown graduate and spread are restored on every return, including a stop or a failure.
    auto restoreShown = qScopeGuard([&] {
        state.PupilIndex = savedPupil;
        state.CurrentPage = savedPage;
    });
    QPainter &painter = *FPainter;
    int done = 0;
    for (const TPdfPage &page : pages) {
        // FPages counts over the whole document, so only its very first page begins the painter;
        // every later page, in this group or a later one, calls newPage.
        if (FPages == 0) {
            if (!painter.begin(FWriter.get()))
                return fail(QStringLiteral("Не вдалося почати запис PDF у файл «%1».").arg(FFileName));
        } else if (!FWriter->newPage()) {
            return fail(QStringLiteral("Не вдалося додати сторінку до PDF."));
        }
        state.PupilIndex = page.Graduate;
        state.CurrentPage = page.Spread;
        // Each page starts with a black pen one unit wide and no brush.
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // FSeen lives as long as the document, so a warning reported for one group is not repeated
        // for later groups.
        for (const QString &w : renderer.DrawData(painter))
            if (!FSeen.contains(w)) {
                FSeen.insert(w);
                if (warnings)
                    warnings->append(w);
            }
        // The blank is drawn after the data, on the same page.
        if (job.WithBlank)
            renderer.DrawBlank(painter);
        ++FPages;
        ++done;
        if (job.Progress)
            job.Progress(done, int(pages.size()));
        // The stop is checked after each finished page. The false result stops Commit from being
        // called through WriteSupplementPdf, and the destructor then discards the temporary file.
        if (job.StopRequested && job.StopRequested())
            return fail(QStringLiteral("Збереження PDF зупинено; файл «%1» не записано.").arg(FFileName));
    }
    return true;
}

bool TSupplementPdf::Commit(QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!FWriter)
        return fail(QStringLiteral("Файл «%1» не відкрито для запису.").arg(FFileName));
    // An end that fails while the file itself holds an error is not reported here; the flush check
    // below reports it with a reason.
    if (FPainter->isActive() && !FPainter->end() && FFile.error() == QFileDevice::NoError)
        return fail(QStringLiteral("Не вдалося завершити запис PDF."));
    FWriter.reset();
    // A document with no pages leaves no file behind.
    if (FPages == 0) {
        FFile.cancelWriting();
        return fail(QStringLiteral("Немає сторінок для запису."));
    }
    // What is still buffered is written here, where a full disk shows,
    // before the new file takes the old one's place.
    // A write that failed on the way (a full disk, a file-size limit) is
    // remembered by the file; its error number is long gone, so the reason
    // is told from the state of the disk.
    errno = 0;
    if (!FFile.flush() || FFile.error() != QFileDevice::NoError) {
        // errno is read immediately, before other calls can overwrite it; the file's current size
        // goes to WriteFailureReason as well.
        const int errorNumber = errno;
        const qint64 written = FFile.size();
        FFile.cancelWriting();
        return fail(QStringLiteral("Не вдалося записати файл «%1»: %2.")
                        .arg(FFileName, WriteFailureReason(FFileName, errorNumber, written)));
    }
    errno = 0;
    // commit is what replaces any old file with the new one.
    if (!FFile.commit())
        return fail(QStringLiteral("Не вдалося записати файл «%1»: %2.")
                        .arg(FFileName, WriteFailureReason(FFileName, errno, 0)));
    return true;
}

bool WriteSupplementPdf(TAppState &state, const TSharedData &shared, const TPdfJob &job, QStringList *warnings,
                        QString *error)
{
    TSupplementPdf pdf(job.FileName, job.Dpi);
    return pdf.Open(error) && pdf.AddGroup(state, shared, job, warnings, error) && pdf.Commit(error);
}

} // namespace blanker
