#pragma once
// A real print queue for tests, on a CUPS scheduler of the test's own: every
// test process talks to its own cupsd (its settings, spool and logs in a
// folder of its own under the temporary folder, listening on a local socket
// there), never to the machine's scheduler, its queues or its default
// printer. The test main points CUPS_SERVER at that socket before anything
// asks for printers (IsolateFromSystemPrinters), so a test that makes no
// queue sees no printer at all, whatever the machine has; the scheduler is
// started with the first queue and stopped with the last, and the queues
// and their folders go with it. Child processes (the program's commands,
// lpstat, lpadmin) inherit the same CUPS_SERVER.
//
// Each queue is backed by cups-pdf, whose PDFs are written into a folder of
// the build tree: printing to it goes through the same path as printing to a
// paper printer, the program's QPrinter, the CUPS filters and a backend.
// cups-pdf reads a queue's settings only from /etc/cups, so the one file
// "cups-pdf-NAME.conf" of each queue (a name no other program uses) is
// written there and removed with the queue. Anything that keeps the queue
// from working is reported as a test failure with the reason; nothing is
// skipped. Needs root (cupsd runs the backend as root), as the test scripts
// run in CI.

#include <QString>
#include <QStringList>

namespace blanker::testing {

// Points this process's CUPS clients (and its children's) at the private
// scheduler's socket, where nothing listens until a queue is made, and drops
// PRINTER and LPDEST, which would name a default printer. Called by the test
// main before the application starts.
void IsolateFromSystemPrinters();
// The socket of this process's private scheduler.
QString PrivateCupsSocket();

class TCupsPdfQueue {
public:
    // Starts the private scheduler when needed and adds a new queue whose
    // name begins with `prefix`. When anything fails, Ok() is false and
    // Error() says why (with the scheduler's log where it helps).
    explicit TCupsPdfQueue(const QString &prefix = QStringLiteral("BlankerTest"));
    ~TCupsPdfQueue(); // removes the queue, its settings and (the last one) the scheduler

    TCupsPdfQueue(const TCupsPdfQueue &) = delete;
    TCupsPdfQueue &operator=(const TCupsPdfQueue &) = delete;

    bool Ok() const { return FError.isEmpty(); }
    QString Error() const { return FError; }
    QString Name() const { return FName; }
    QString OutputDir() const { return FOutputDir; }

    // Waits until the queue holds no unfinished job and `count` PDFs are in
    // the output folder, complete; returns their paths in the order written.
    // On a timeout or a failed job returns what there is and sets `error`.
    QStringList WaitForPdfs(int count, QString *error, int timeoutMs = 120000) const;
    // The one PDF of the queue, or an empty string with `error` set.
    QString WaitForPdf(QString *error, int timeoutMs = 120000) const;
    // Cancels the queue's jobs that have no document (a program killed
    // after it made its job and before it sent the pages leaves one, which
    // the scheduler would keep for a quarter of an hour); their numbers.
    QList<int> CancelEmptyJobs() const;
    // The queue's job number of a PDF it wrote; 0 for another file.
    static int JobOfPdf(const QString &path);

private:
    QString FName;
    QString FOutputDir;
    QString FConfFile;
    QString FError;
    bool FAdded = false;
    bool FHoldsScheduler = false;
};

} // namespace blanker::testing
