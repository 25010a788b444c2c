/*
 * Wraps the CUPS client calls for a job made in two steps. The constructor turns the queue, title
 * and options into byte arrays. Create asks cupsCreateJob for a job number and keeps it, Send
 * streams a PDF file into that job, and Cancel withdraws it, so both later steps depend on the
 * number Create stored. Scheduler failures become Ukrainian texts through StatusText. Without CUPS
 * compiled in, Create and Send fail with a fixed text and Cancel reports success.
 */
#include "print/cups_job.h"

#include <QFile>

#if BLANKER_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace blanker {

namespace {

QByteArray QueueOf(const QString &printer)
{
    // Keeps the text before the first '/': "Office/duplex" becomes "Office", and a name without
    // '/' is kept whole.
    return printer.section(u'/', 0, 0).toLocal8Bit();
}

#if BLANKER_HAVE_CUPS
// What the scheduler answered, in the user's words; its code for the rest.
QString StatusText(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("принтера немає в системі друку");
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral("немає дозволу друкувати на цьому принтері");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return QStringLiteral("принтер не приймає завдань");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("система друку недоступна");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("принтер не приймає документів PDF");
    case IPP_STATUS_ERROR_DEVICE:
        return QStringLiteral("принтер повідомив про помилку");
    case IPP_STATUS_ERROR_TIMEOUT:
        return QStringLiteral("система друку не відповіла вчасно");
    default:
        break;
    }
    // Any other status is shown in hex, padded to four digits: a status of 1024 reads "0400".
    return QStringLiteral("система друку відмовила (код IPP 0x%1)").arg(int(status), 4, 16, QLatin1Char('0'));
}
#endif

} // namespace

bool TCupsJob::Available()
{
    return BLANKER_HAVE_CUPS != 0;
}

TCupsJob::TCupsJob(const QString &queue, const QString &title, TCupsOptions options)
    : FQueue(QueueOf(queue))
    , FTitle(title.toUtf8())
    , FOptions(std::move(options))
{
}

TCupsJob::~TCupsJob() = default;

bool TCupsJob::Create(QString *error)
{
#if BLANKER_HAVE_CUPS
    QList<cups_option_t> options;
    options.reserve(FOptions.size());
    for (auto &option : FOptions) {
        cups_option_t o;
        // The entries borrow FOptions' byte arrays without copying, so FOptions must stay
        // unchanged until cupsCreateJob returns.
        o.name = option.first.data();
        o.value = option.second.data();
        options.append(o);
    }
    // An empty option list passes a null array rather than a pointer into an empty list.
    const int number = cupsCreateJob(CUPS_HTTP_DEFAULT, FQueue.constData(), FTitle.constData(), int(options.size()),
                                     options.isEmpty() ? nullptr : options.data());
    // A number of zero or less means no job was created. The reason comes from cupsLastError.
    if (number <= 0) {
        *error = StatusText(cupsLastError());
        return false;
    }
    FNumber = number;
    return true;
#else
    *error = QStringLiteral("ця збірка програми не працює із системою друку CUPS");
    return false;
#endif
}

bool TCupsJob::Send(const QString &file, QString *error)
{
#if BLANKER_HAVE_CUPS
    // Without a number from Create there is no job to send into.
    if (FNumber <= 0) {
        *error = QStringLiteral("завдання друку не створено");
        return false;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("не вдалося прочитати підготовлені аркуші");
        return false;
    }
    // The final 1 marks this as the job's last document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, FQueue.constData(), int(FNumber), FTitle.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        *error = StatusText(cupsLastError());
        return false;
    }
    bool written = true;
    while (written && !in.atEnd()) {
        // Reads 65536 bytes at a time. An empty read ends the loop, and a read error is checked
        // after the document is finished.
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty())
            break;
        written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(), size_t(chunk.size())) == HTTP_STATUS_CONTINUE;
    }
    // The document is closed even after a failed write: the scheduler's
    // answer says what became of it.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, FQueue.constData());
    // A failed write or a file read error is reported in preference to the scheduler's answer.
    if (!written || in.error() != QFile::NoError) {
        *error = QStringLiteral("аркуші не вдалося передати системі друку");
        return false;
    }
    // The successful IPP statuses end at IPP_STATUS_OK_CONFLICTING, so anything above it is a
    // refusal.
    if (finished > IPP_STATUS_OK_CONFLICTING) {
        *error = StatusText(finished);
        return false;
    }
    return true;
#else
    Q_UNUSED(file);
    *error = QStringLiteral("ця збірка програми не працює із системою друку CUPS");
    return false;
#endif
}

bool TCupsJob::Cancel()
{
#if BLANKER_HAVE_CUPS
    // Nothing was created, so there is nothing to withdraw.
    if (FNumber <= 0)
        return true;
    // The final 0 asks for a cancel rather than a purge of the job's files.
    return cupsCancelJob2(CUPS_HTTP_DEFAULT, FQueue.constData(), int(FNumber), 0) <= IPP_STATUS_OK_CONFLICTING;
#else
    return true;
#endif
}

} // namespace blanker
