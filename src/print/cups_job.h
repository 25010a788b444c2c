#pragma once
// A document handed to a CUPS queue as a print job of its own, in two steps,
// so that the job's number is known before a page of it reaches the queue:
// Create() asks the scheduler for an empty job and takes the number the
// scheduler gives it (never one guessed from a list of jobs), Send() hands
// over the document, and Cancel() withdraws a job whose document did not go.
// A job created but never sent prints nothing; the scheduler drops it after
// its own timeout.
//
// Without CUPS (a build for another system) Available() is false and every
// step fails; the print job then goes through the platform's own printing.
// Errors are said in Ukrainian: the scheduler's own words are English.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace blanker {

// The options of a job, as name and value ("media", "iso_a4_210x297mm").
using TCupsOptions = QList<QPair<QByteArray, QByteArray>>;

class TCupsJob {
public:
    // Whether this build talks to CUPS.
    static bool Available();

    // A job on `queue` (a printer's name; an instance after "/" is left
    // out, as CUPS wants the queue) titled `title`.
    TCupsJob(const QString &queue, const QString &title, TCupsOptions options);
    ~TCupsJob();
    TCupsJob(const TCupsJob &) = delete;
    TCupsJob &operator=(const TCupsJob &) = delete;

    // Asks for the job; false with the reason in Ukrainian.
    bool Create(QString *error);
    // The scheduler's number of the job; 0 before Create().
    qint64 Number() const { return FNumber; }
    // Hands the PDF `file` over as the job's only document; false with the
    // reason (the job may then be cancelled).
    bool Send(const QString &file, QString *error);
    // Withdraws the job; true when the scheduler confirms it will not print.
    bool Cancel();

private:
    QByteArray FQueue;
    QByteArray FTitle;
    TCupsOptions FOptions;
    qint64 FNumber = 0;
};

} // namespace blanker
