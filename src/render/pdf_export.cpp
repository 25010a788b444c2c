#include "render/pdf_export.h"

#include "app/app_state.h"
#include "render/print_fonts.h"
#include "render/spread_renderer.h"
#include "shareddata/shared_data.h"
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

namespace blanker {

namespace {

// Restores the drawing state's target when the job ends, however it ends.
struct TPrinterTarget {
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
        if (!ok1 || !ok2 || from < 1 || to < from || to > count)
            return false;
        for (int i = from; i <= to; ++i)
            indexes->append(i - 1);
    }
    return true;
}

bool WriteSupplementPdf(TAppState &state, const TSharedData &shared, const TPdfJob &job, QStringList *warnings,
                        QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QSaveFile file(job.FileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Не вдалося створити файл «%1»: %2.")
                        .arg(job.FileName, WriteFailureReason(job.FileName, errno, 0)));

    const int pagesPerGraduate = (job.Title ? 1 : 0) + (job.Back ? 1 : 0);
    const int total = int(job.Graduates.size()) * pagesPerGraduate;
    QSet<QString> seen;
    {
        QPdfWriter writer(&file);
        writer.setResolution(job.Dpi > 0 ? job.Dpi : 600);
        writer.setCreator(QStringLiteral("Бланкер"));
        writer.setTitle(QStringLiteral("Додатки до дипломів"));
        // Portrait 209 x 297 turned to landscape: 297 x 209 mm, no margins.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(209, 297), QPageSize::Millimeter, QString(),
                                                   QPageSize::ExactMatch),
                                         QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        TPrinterTarget restore(state.Draw);
        state.Draw.DrawTarget = TDrawTarget::Printer;
        state.Draw.SetPrinter(writer.resolution(), writer.resolution(), 0, 0);
        state.Draw.Xcorr = 0;
        state.Draw.Ycorr = 0;
        state.Draw.PrintingWithBlank = job.WithBlank;

        QPainter painter;
        if (total > 0 && !painter.begin(&writer))
            return fail(QStringLiteral("Не вдалося почати запис PDF у файл «%1».").arg(job.FileName));
        TSpreadRenderer renderer(state, shared);
        const int savedPupil = state.PupilIndex;
        const TPart savedPage = state.CurrentPage;
        int done = 0;
        for (const int g : job.Graduates) {
            state.PupilIndex = g;
            for (const TPart page : {pTitul, pBack}) {
                if ((page == pTitul && !job.Title) || (page == pBack && !job.Back))
                    continue;
                if (done > 0 && !writer.newPage()) {
                    painter.end();
                    state.PupilIndex = savedPupil;
                    state.CurrentPage = savedPage;
                    return fail(QStringLiteral("Не вдалося додати сторінку до PDF."));
                }
                state.CurrentPage = page;
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                for (const QString &w : renderer.DrawData(painter))
                    if (!seen.contains(w)) {
                        seen.insert(w);
                        if (warnings)
                            warnings->append(w);
                    }
                if (job.WithBlank)
                    renderer.DrawBlank(painter);
                ++done;
                if (job.Progress)
                    job.Progress(done, total);
            }
        }
        state.PupilIndex = savedPupil;
        state.CurrentPage = savedPage;
        if (total > 0 && !painter.end() && file.error() == QFileDevice::NoError)
            return fail(QStringLiteral("Не вдалося завершити запис PDF."));
    }
    if (total == 0)
        return fail(QStringLiteral("Немає сторінок для запису."));
    // What is still buffered is written here, where a full disk shows,
    // before the new file takes the old one's place.
    // A write that failed on the way (a full disk, a file-size limit) is
    // remembered by the file; its error number is long gone, so the reason
    // is told from the state of the disk.
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const int errorNumber = errno;
        const qint64 written = file.size();
        file.cancelWriting();
        return fail(QStringLiteral("Не вдалося записати файл «%1»: %2.")
                        .arg(job.FileName, WriteFailureReason(job.FileName, errorNumber, written)));
    }
    errno = 0;
    if (!file.commit())
        return fail(QStringLiteral("Не вдалося записати файл «%1»: %2.")
                        .arg(job.FileName, WriteFailureReason(job.FileName, errno, 0)));
    return true;
}

} // namespace blanker
