#include "cups_pdf_queue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>

namespace blanker::testing {

namespace {

const char *const kCupsConfDir = "/etc/cups";
const char *const kPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

struct TRunResult {
    bool Started = false;
    int ExitCode = -1;
    QString Output;
};

TRunResult Run(const QString &program, const QStringList &args, int timeoutMs = 30000)
{
    TRunResult r;
    QProcess proc;
    proc.setProcessChannelMode(QProcess::MergedChannels);
    // The tools answer in English whatever the desktop's language.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    proc.setProcessEnvironment(env);
    proc.start(program, args);
    r.Started = proc.waitForStarted(10000);
    if (!r.Started) {
        r.Output = QStringLiteral("cannot run %1: %2").arg(program, proc.errorString());
        return r;
    }
    if (!proc.waitForFinished(timeoutMs)) {
        proc.kill();
        proc.waitForFinished(2000);
        r.Output = QStringLiteral("%1 did not finish in %2 ms").arg(program).arg(timeoutMs);
        return r;
    }
    r.ExitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    r.Output = QString::fromLocal8Bit(proc.readAll());
    return r;
}

QString FindTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                     QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/sbin")});
    return path;
}

QString TailOf(const QString &file, int lines = 25)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(%1 cannot be read)").arg(file);
    const QStringList all = QString::fromLocal8Bit(f.readAll()).split(u'\n');
    return QStringLiteral("--- %1 ---\n%2").arg(file, all.mid(qMax(0, all.size() - lines)).join(u'\n'));
}

QString SchedulerLog()
{
    return TailOf(QStringLiteral("/var/log/cups/error_log"));
}

// On hosts that confine cups-pdf with AppArmor it may read only its main
// settings and write only under the spool and home folders.
QString AppArmorHint()
{
    QFile profiles(QStringLiteral("/sys/kernel/security/apparmor/profiles"));
    if (!profiles.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromLocal8Bit(profiles.readAll());
    if (!text.contains(QStringLiteral("/usr/lib/cups/backend/cups-pdf (enforce)")))
        return QString();
    return QStringLiteral("\nAppArmor confines cups-pdf here (enforce mode), which keeps it from reading the queue's "
                          "settings and writing into the build tree; put it in complain mode for the tests: "
                          "aa-complain /usr/lib/cups/backend/cups-pdf");
}

QString BuildRoot()
{
    return QDir::cleanPath(QStringLiteral(BLANKER_BIN_DIR "/.."));
}

// Queues of earlier runs whose process is gone (a test killed midway).
void RemoveStaleQueues(const QString &prefix)
{
    const TRunResult list = Run(FindTool(QStringLiteral("lpstat")), {QStringLiteral("-e")});
    if (list.ExitCode != 0)
        return;
    const QRegularExpression re(QStringLiteral("^%1_(\\d+)_\\d+$").arg(QRegularExpression::escape(prefix)));
    for (const QString &line : list.Output.split(u'\n', Qt::SkipEmptyParts)) {
        const auto m = re.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == QCoreApplication::applicationPid() || ::kill(pid_t(pid), 0) == 0)
            continue;
        Run(FindTool(QStringLiteral("lpadmin")), {QStringLiteral("-x"), line.trimmed()});
        QFile::remove(QStringLiteral("%1/cups-pdf-%2.conf").arg(QLatin1String(kCupsConfDir), line.trimmed()));
    }
}

} // namespace

bool TCupsPdfQueue::SchedulerRunning()
{
    const QString lpstat = FindTool(QStringLiteral("lpstat"));
    if (lpstat.isEmpty())
        return false;
    const TRunResult r = Run(lpstat, {QStringLiteral("-r")}, 10000);
    return r.ExitCode == 0 && r.Output.contains(QStringLiteral("scheduler is running"));
}

bool TCupsPdfQueue::EnsureScheduler(QString *error)
{
    if (FindTool(QStringLiteral("lpstat")).isEmpty() || FindTool(QStringLiteral("lpadmin")).isEmpty()) {
        *error = QStringLiteral("lpstat/lpadmin not found: install the packages cups and printer-driver-cups-pdf "
                                "(./scripts/test does)");
        return false;
    }
    if (SchedulerRunning())
        return true;
    const QString cupsd = FindTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty()) {
        *error = QStringLiteral("cupsd not found: install the package cups (./scripts/test does)");
        return false;
    }
    // Without a service manager the socket folder may be missing.
    QDir().mkpath(QStringLiteral("/run/cups"));
    QDir().mkpath(QStringLiteral("/var/log/cups"));
    // cupsd puts itself in the background once it listens.
    const TRunResult started = Run(cupsd, {}, 30000);
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 30000) {
        if (SchedulerRunning())
            return true;
        QThread::msleep(200);
    }
    *error = QStringLiteral("cupsd did not start (exit code %1): %2\n%3")
                 .arg(started.ExitCode)
                 .arg(started.Output.trimmed(), SchedulerLog());
    return false;
}

TCupsPdfQueue::TCupsPdfQueue(const QString &prefix)
{
    static int counter = 0;
    FName = QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
    const QString root = BuildRoot() + QStringLiteral("/cups-pdf");
    FOutputDir = root + u'/' + FName;
    FConfFile = QStringLiteral("%1/cups-pdf-%2.conf").arg(QLatin1String(kCupsConfDir), FName);

    QDir().mkpath(root);
    // Test processes run side by side: one at a time starts the scheduler
    // and changes its queues.
    QLockFile lock(root + QStringLiteral("/.lock"));
    lock.setStaleLockTime(120000);
    if (!lock.tryLock(120000)) {
        FError = QStringLiteral("cannot lock %1/.lock").arg(root);
        return;
    }
    QString error;
    if (!EnsureScheduler(&error)) {
        FError = error;
        return;
    }
    if (!QFileInfo::exists(QLatin1String(kPdfPpd)) || !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
        FError = QStringLiteral("cups-pdf is not installed: install printer-driver-cups-pdf (./scripts/test does)");
        return;
    }
    RemoveStaleQueues(prefix);

    QDir(FOutputDir).removeRecursively();
    if (!QDir().mkpath(FOutputDir)) {
        FError = QStringLiteral("cannot create %1").arg(FOutputDir);
        return;
    }
    // cups-pdf reads the settings of a queue "cups-pdf:/NAME" from
    // cups-pdf-NAME.conf beside its main settings: the output folder, and
    // every file named with its job number so that nothing is overwritten.
    QFile conf(FConfFile);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FError = QStringLiteral("cannot write %1 (%2): the CUPS print tests need root").arg(FConfFile, conf.errorString());
        return;
    }
    conf.write(QStringLiteral("Out %1\nLabel 2\nGrp root\nLog %1\nLogType 3\n").arg(FOutputDir).toLocal8Bit());
    conf.close();

    // pdftocairo keeps the texts of the page searchable on their way through
    // PostScript.
    const TRunResult add = Run(FindTool(QStringLiteral("lpadmin")),
                               {QStringLiteral("-p"), FName, QStringLiteral("-E"), QStringLiteral("-v"),
                                QStringLiteral("cups-pdf:/") + FName, QStringLiteral("-P"), QLatin1String(kPdfPpd),
                                QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo"),
                                QStringLiteral("-o"), QStringLiteral("printer-error-policy=abort-job")});
    if (add.ExitCode != 0) {
        FError = QStringLiteral("lpadmin could not add %1: %2\n%3").arg(FName, add.Output, SchedulerLog());
        return;
    }
    FAdded = true;
    const TRunResult check = Run(FindTool(QStringLiteral("lpstat")), {QStringLiteral("-p"), FName});
    if (check.ExitCode != 0 || !check.Output.contains(QStringLiteral("enabled"))) {
        FError = QStringLiteral("queue %1 is not ready: %2").arg(FName, check.Output);
        return;
    }
}

TCupsPdfQueue::~TCupsPdfQueue()
{
    if (FAdded)
        Run(FindTool(QStringLiteral("lpadmin")), {QStringLiteral("-x"), FName});
    if (!FConfFile.isEmpty())
        QFile::remove(FConfFile);
    // The PDFs of a failed test stay for a look.
    if (FAdded && !::testing::Test::HasFailure())
        QDir(FOutputDir).removeRecursively();
}

QStringList TCupsPdfQueue::WaitForPdfs(int count, QString *error, int timeoutMs) const
{
    const QString lpstat = FindTool(QStringLiteral("lpstat"));
    QElapsedTimer timer;
    timer.start();
    QFileInfoList pdfs;
    qint64 idleSince = -1;
    for (;;) {
        const TRunResult pending = Run(lpstat, {QStringLiteral("-o"), FName}, 10000);
        const bool idle = pending.ExitCode == 0 && pending.Output.trimmed().isEmpty();
        pdfs = QDir(FOutputDir).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
        if (idle && pdfs.size() >= count)
            break;
        if (idle) {
            // Every job has ended but the files are short: give the backend a
            // moment, then report.
            if (idleSince < 0)
                idleSince = timer.elapsed();
            else if (timer.elapsed() - idleSince > 5000) {
                *error = QStringLiteral("queue %1 finished its jobs but wrote %2 PDF(s) of %3\n%4\n%5")
                             .arg(FName)
                             .arg(pdfs.size())
                             .arg(count)
                             .arg(TailOf(FOutputDir + QStringLiteral("/cups-pdf-") + FName + QStringLiteral("_log")),
                                  SchedulerLog() + AppArmorHint());
                break;
            }
        } else {
            idleSince = -1;
        }
        if (timer.elapsed() > timeoutMs) {
            *error = QStringLiteral("queue %1: no %2 PDF(s) after %3 ms; jobs: %4\n%5")
                         .arg(FName)
                         .arg(count)
                         .arg(timeoutMs)
                         .arg(pending.Output.trimmed(), SchedulerLog() + AppArmorHint());
            break;
        }
        QThread::msleep(200);
    }
    // cups-pdf names each file after its job: "...-job_N.pdf".
    const QRegularExpression job(QStringLiteral("job_(\\d+)\\.pdf$"));
    std::sort(pdfs.begin(), pdfs.end(), [&](const QFileInfo &a, const QFileInfo &b) {
        return job.match(a.fileName()).captured(1).toInt() < job.match(b.fileName()).captured(1).toInt();
    });
    QStringList paths;
    for (const QFileInfo &f : pdfs)
        paths.append(f.absoluteFilePath());
    return paths;
}

QList<int> TCupsPdfQueue::CancelEmptyJobs() const
{
    // "QUEUE-12  root  0  date": an unfinished job of no bytes has no document.
    QList<int> cancelled;
    const TRunResult pending = Run(FindTool(QStringLiteral("lpstat")), {QStringLiteral("-o"), FName}, 10000);
    const QRegularExpression line(QStringLiteral("^%1-(\\d+)\\s+\\S+\\s+0\\s").arg(QRegularExpression::escape(FName)));
    for (const QString &l : pending.Output.split(u'\n', Qt::SkipEmptyParts)) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        Run(FindTool(QStringLiteral("cancel")), {FName + u'-' + m.captured(1)});
        cancelled << m.captured(1).toInt();
    }
    return cancelled;
}

int TCupsPdfQueue::JobOfPdf(const QString &path)
{
    return QRegularExpression(QStringLiteral("job_(\\d+)\\.pdf$")).match(path).captured(1).toInt();
}

QString TCupsPdfQueue::WaitForPdf(QString *error, int timeoutMs) const
{
    const QStringList pdfs = WaitForPdfs(1, error, timeoutMs);
    if (pdfs.size() > 1 && error->isEmpty())
        *error = QStringLiteral("queue %1 wrote %2 PDFs, one expected").arg(FName).arg(pdfs.size());
    return pdfs.isEmpty() ? QString() : pdfs.first();
}

} // namespace blanker::testing
