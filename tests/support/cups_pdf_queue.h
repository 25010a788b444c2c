#pragma once
// A real print queue for tests: the CUPS scheduler (started here when it is
// not running) with a queue backed by cups-pdf, whose PDFs are written into a
// folder of the build tree. Printing to it goes through the same path as
// printing to a paper printer: the program's QPrinter, the CUPS filters and
// a backend. Anything that keeps the queue from working is reported as a test
// failure with the reason; nothing is skipped.
//
// Needs root (or write access to /etc/cups) to add the queue's cups-pdf
// settings; the test scripts run so in CI.

#include <QString>
#include <QStringList>

namespace blanker::testing {

class TCupsPdfQueue {
public:
    // Starts the scheduler when needed and adds a new queue whose name
    // begins with `prefix`. When anything fails, Ok() is false and Error()
    // says why (with the scheduler's log where it helps).
    explicit TCupsPdfQueue(const QString &prefix = QStringLiteral("BlankerTest"));
    ~TCupsPdfQueue(); // removes the queue and its folder's settings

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

    // Whether the scheduler answers.
    static bool SchedulerRunning();
    // Starts the scheduler unless it runs; false with the reason otherwise.
    static bool EnsureScheduler(QString *error);

private:
    QString FName;
    QString FOutputDir;
    QString FConfFile;
    QString FError;
    bool FAdded = false;
};

} // namespace blanker::testing
