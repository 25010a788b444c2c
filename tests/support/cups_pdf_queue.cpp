/*
 * Gives tests PDF print queues on a private CUPS scheduler owned by the test process.
 * IsolateFromSystemPrinters points CUPS_SERVER at the private socket and must run before the first
 * queue is made. Each TCupsPdfQueue then acquires the shared scheduler (started for the first
 * holder, stopped when the holder count falls to zero), writes its own cups-pdf settings file and
 * adds itself with lpadmin. WaitForPdfs polls lpstat and the output folder until the jobs end and
 * the PDFs appear, ordered by job number. Folders and settings of dead test processes are cleared
 * at the next scheduler start, and a failed test's files are kept.
 */
#include "cups_pdf_queue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>

#include <sys/prctl.h>

namespace blanker::testing {

namespace {

const char *const kCupsConfDir = "/etc/cups";
const char *const kPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Started is false when the program could not launch; ExitCode stays -1 when it did not start, ran
// past its time or crashed; Output holds stdout and stderr together, or a message saying why there
// is none.
struct TRunResult {
    bool Started = false;
    int ExitCode = -1;
    QString Output;
};

// Runs a tool to its end and collects everything it wrote; on timeout the process is killed and
// Output carries the reason instead of the tool's text.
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
    // Tries PATH first, then fixed system folders, so tools kept in an sbin folder outside a
    // user's PATH are still found; an empty result means not found.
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

// The private scheduler's folder: settings, spool, logs and socket. Under
// the temporary folder, which every user may pass through (the filters run
// as lp and read the spool), with a path short enough for a socket.
QString PrivateRoot()
{
    QString tmp = QDir::tempPath();
    // A long temporary path falls back to /tmp so that the socket path below stays within the
    // length a Unix socket address allows.
    if (tmp.size() > 60)
        tmp = QStringLiteral("/tmp");
    // The process id in the folder name lets parallel test processes each have their own scheduler
    // and lets RemoveLeftovers tell which folders belong to dead processes.
    return QStringLiteral("%1/blanker-cups-%2").arg(tmp).arg(QCoreApplication::applicationPid());
}

QString SchedulerLog()
{
    return TailOf(PrivateRoot() + QStringLiteral("/log/error_log"));
}

// On hosts that confine cups-pdf with AppArmor it may read only its main
// settings and write only under the spool and home folders.
QString AppArmorHint()
{
    QFile profiles(QStringLiteral("/sys/kernel/security/apparmor/profiles"));
    if (!profiles.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromLocal8Bit(profiles.readAll());
    // Empty unless cups-pdf's profile is listed in enforce mode, so the hint is added to error
    // messages only where it applies.
    if (!text.contains(QStringLiteral("/usr/lib/cups/backend/cups-pdf (enforce)")))
        return QString();
    return QStringLiteral("\nAppArmor confines cups-pdf here (enforce mode), which keeps it from reading the queue's "
                          "settings and writing into the build tree; put it in complain mode for the tests: "
                          "aa-complain /usr/lib/cups/backend/cups-pdf");
}

QString BuildRoot()
{
    // The folder above the program's bin folder; every queue's PDFs go under its cups-pdf
    // subfolder.
    return QDir::cleanPath(QStringLiteral(BLANKER_BIN_DIR "/.."));
}

bool ProcessGone(qint64 pid)
{
    // True only for another process that no longer exists: signal 0 sends nothing, and ESRCH means
    // no such process, while a process that merely may not be signalled counts as alive.
    return pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// What test processes killed midway left: their schedulers' folders and
// their queues' cups-pdf settings.
void RemoveLeftovers()
{
    const QRegularExpression root(QStringLiteral("^blanker-cups-(\\d+)$"));
    // Scans the folder that holds PrivateRoot, so leftovers are found wherever the temporary
    // folder is.
    const QDir tmp(QFileInfo(PrivateRoot()).path());
    for (const QString &name : tmp.entryList({QStringLiteral("blanker-cups-*")}, QDir::Dirs)) {
        const auto m = root.match(name);
        // Only folders whose process id is dead are removed, which leaves the schedulers of test
        // processes still running alone.
        if (m.hasMatch() && ProcessGone(m.captured(1).toLongLong()))
            QDir(tmp.filePath(name)).removeRecursively();
    }
    // Matches the names TCupsPdfQueue writes: cups-pdf-BlankerA_4321_2.conf captures 4321 as the
    // owning process.
    const QRegularExpression conf(QStringLiteral("^cups-pdf-Blanker\\w*_(\\d+)_\\d+\\.conf$"));
    const QDir etc{QLatin1String(kCupsConfDir)};
    for (const QString &name : etc.entryList({QStringLiteral("cups-pdf-Blanker*.conf")}, QDir::Files)) {
        const auto m = conf.match(name);
        if (m.hasMatch() && ProcessGone(m.captured(1).toLongLong()))
            QFile::remove(etc.filePath(name));
    }
}

bool WriteFile(const QString &path, const QString &text, QString *error)
{
    QFile f(path);
    // The file is truncated first; error is written only on failure, so callers may pass one
    // string through several calls.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// The process's own cupsd: started for the first queue, stopped after the
// last (so that a test case that makes its queue anew gets a fresh one).
class TPrivateScheduler {
public:
    // A running scheduler is shared and gains one holder; otherwise a new one is started, and if
    // that fails Stop clears the half-started process but keeps the folder and its log.
    bool Acquire(QString *error)
    {
        // Checks the process as well as the count, so a scheduler that has died is started again
        // instead of being shared.
        if (FUsers > 0 && FProcess && FProcess->state() == QProcess::Running) {
            ++FUsers;
            return true;
        }
        if (!Start(error)) {
            Stop(false);
            return false;
        }
        FUsers = 1;
        return true;
    }
    void Release()
    {
        // Ignores a release with no holders; the last release removes the folder only if the
        // current test has not failed.
        if (FUsers > 0 && --FUsers == 0)
            Stop(!::testing::Test::HasFailure());
    }

private:
    bool Start(QString *error)
    {
        const QString cupsd = FindTool(QStringLiteral("cupsd"));
        if (cupsd.isEmpty() || FindTool(QStringLiteral("lpstat")).isEmpty()
            || FindTool(QStringLiteral("lpadmin")).isEmpty()) {
            *error = QStringLiteral("cupsd, lpstat or lpadmin not found: install the packages cups and "
                                    "printer-driver-cups-pdf (./scripts/test does)");
            return false;
        }
        // Refuses to start unless CUPS_SERVER already names this socket, since lpstat and lpadmin
        // would otherwise talk to the system's scheduler.
        if (qgetenv("CUPS_SERVER") != PrivateCupsSocket().toLocal8Bit()) {
            *error = QStringLiteral("CUPS_SERVER does not name this process's private scheduler: the test main must "
                                    "call IsolateFromSystemPrinters() before anything asks for printers");
            return false;
        }
        // Clears dead processes' leftovers and any earlier folder of this process, so every start
        // begins with empty spool, state and logs.
        RemoveLeftovers();
        const QString root = PrivateRoot();
        QDir(root).removeRecursively();
        // Creates the root and every subfolder the settings below name, before cupsd needs them.
        for (const char *sub : {"spool/tmp", "cache", "state", "log", "ppd", "ssl"})
            if (!QDir().mkpath(root + u'/' + QLatin1String(sub))) {
                *error = QStringLiteral("cannot create %1/%2").arg(root, QLatin1String(sub));
                return false;
            }
        // The filters run as lp and find the spool through this folder.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                        | QFileDevice::ExeOther);
        // Only the socket, no network, no browsing, no web pages; whoever
        // reaches the socket may do anything (it is this process's).
        const QString conf = QStringLiteral("LogLevel warn\n"
                                            "MaxLogSize 0\n"
                                            "Listen %1\n"
                                            "Browsing No\n"
                                            "BrowseLocalProtocols none\n"
                                            "DefaultAuthType None\n"
                                            "WebInterface No\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                            "<Policy default>\n"
                                            "  JobPrivateAccess all\n  JobPrivateValues none\n"
                                            "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                                            "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                            "</Policy>\n")
                                 .arg(PrivateCupsSocket());
        // Puts every file cupsd reads or writes under the private root, so it touches none of the
        // system scheduler's files.
        const QString files = QStringLiteral("ServerRoot %1\n"
                                             "RequestRoot %1/spool\n"
                                             "TempDir %1/spool/tmp\n"
                                             "CacheDir %1/cache\n"
                                             "StateDir %1/state\n"
                                             "ServerKeychain %1/ssl\n"
                                             "ErrorLog %1/log/error_log\n"
                                             "AccessLog %1/log/access_log\n"
                                             "PageLog %1/log/page_log\n"
                                             "Printcap %1/printcap\n"
                                             "User lp\nGroup lp\nSystemGroup root\nFileDevice No\n")
                                  .arg(root);
        if (!WriteFile(root + QStringLiteral("/cupsd.conf"), conf, error)
            || !WriteFile(root + QStringLiteral("/cups-files.conf"), files, error))
            return false;

        // A new QProcess for each start, so no state of a stopped scheduler carries over.
        FProcess = std::make_unique<QProcess>();
        FProcess->setProcessChannelMode(QProcess::MergedChannels);
        // Gone with the test process, however it ends.
        FProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // -f keeps cupsd in the foreground so that QProcess owns it and can stop it; -c and -s
        // name the two settings files just written.
        FProcess->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                                QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        if (!FProcess->waitForStarted(10000)) {
            *error = QStringLiteral("cannot run %1: %2").arg(cupsd, FProcess->errorString());
            return false;
        }
        QElapsedTimer wait;
        wait.start();
        // Polls lpstat -r every 100 ms for up to 30 s until the scheduler answers on the socket;
        // if cupsd exits meanwhile its output and log are reported at once.
        while (wait.elapsed() < 30000) {
            if (FProcess->state() != QProcess::Running) {
                *error = QStringLiteral("cupsd ended at once (exit code %1): %2\n%3")
                             .arg(FProcess->exitCode())
                             .arg(QString::fromLocal8Bit(FProcess->readAll()).trimmed(), SchedulerLog());
                return false;
            }
            const TRunResult r = Run(FindTool(QStringLiteral("lpstat")), {QStringLiteral("-r")}, 10000);
            if (r.ExitCode == 0 && r.Output.contains(QStringLiteral("scheduler is running")))
                return true;
            QThread::msleep(100);
        }
        *error = QStringLiteral("cupsd did not answer on %1 in 30 s\n%2").arg(PrivateCupsSocket(), SchedulerLog());
        return false;
    }

    void Stop(bool removeFolder)
    {
        // Zeroes the count first so the next Acquire starts afresh; terminate gets 10 s before
        // kill.
        FUsers = 0;
        if (FProcess) {
            FProcess->terminate();
            if (!FProcess->waitForFinished(10000)) {
                FProcess->kill();
                FProcess->waitForFinished(5000);
            }
            FProcess.reset();
        }
        // The settings and the log of a failed test stay for a look (until
        // the next run clears what dead processes left).
        if (removeFolder)
            QDir(PrivateRoot()).removeRecursively();
    }

    std::unique_ptr<QProcess> FProcess;
    int FUsers = 0;
};

TPrivateScheduler &Scheduler()
{
    // Function-local static: one scheduler per test process, made on first use and shared by every
    // queue.
    static TPrivateScheduler scheduler;
    return scheduler;
}

} // namespace

QString PrivateCupsSocket()
{
    return PrivateRoot() + QStringLiteral("/cups.sock");
}

void IsolateFromSystemPrinters()
{
    // Set in this process's environment, so every tool started later by Run inherits it; PRINTER
    // and LPDEST are removed so no system default destination is picked.
    qputenv("CUPS_SERVER", PrivateCupsSocket().toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}

TCupsPdfQueue::TCupsPdfQueue(const QString &prefix)
{
    static int counter = 0;
    // Prefix, process id and a per-process counter: prefix BlankerA in process 4321 gives
    // BlankerA_4321_1, then BlankerA_4321_2, so names never repeat within a run and leftovers
    // point back to their process.
    FName = QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
    FOutputDir = BuildRoot() + QStringLiteral("/cups-pdf/") + FName;
    FConfFile = QStringLiteral("%1/cups-pdf-%2.conf").arg(QLatin1String(kCupsConfDir), FName);

    QString error;
    // Failures go into FError instead of being thrown; the constructor stops at the first one, and
    // the destructor undoes only what FHoldsScheduler and FAdded say was done.
    if (!Scheduler().Acquire(&error)) {
        FError = error;
        return;
    }
    // Set right after acquiring, so the destructor releases the scheduler even when a later step
    // fails.
    FHoldsScheduler = true;
    if (!QFileInfo::exists(QLatin1String(kPdfPpd)) || !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
        FError = QStringLiteral("cups-pdf is not installed: install printer-driver-cups-pdf (./scripts/test does)");
        return;
    }
    // PDFs left by an earlier queue of the same name are removed, so WaitForPdfs counts only new
    // ones.
    QDir(FOutputDir).removeRecursively();
    if (!QDir().mkpath(FOutputDir)) {
        FError = QStringLiteral("cannot create %1").arg(FOutputDir);
        return;
    }
    // cups-pdf reads the settings of a queue "cups-pdf:/NAME" from
    // cups-pdf-NAME.conf beside its main settings: the output folder, and
    // every file named with its job number so that nothing is overwritten.
    if (!WriteFile(FConfFile, QStringLiteral("Out %1\nLabel 2\nGrp root\nLog %1\nLogType 3\n").arg(FOutputDir), &error)) {
        // The settings file goes into the system's cups settings folder, which needs root.
        FError = error + QStringLiteral(": the CUPS print tests need root");
        return;
    }

    // pdftocairo keeps the texts of the page searchable on their way through
    // PostScript.
    const TRunResult add = Run(FindTool(QStringLiteral("lpadmin")),
                               {QStringLiteral("-p"), FName, QStringLiteral("-E"), QStringLiteral("-v"),
                                QStringLiteral("cups-pdf:/") + FName, QStringLiteral("-P"), QLatin1String(kPdfPpd),
                                QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo"),
                                QStringLiteral("-o"), QStringLiteral("printer-error-policy=abort-job")});
    // -E enables the queue and makes it accept jobs; abort-job ends a failing job instead of
    // stopping the queue, so later jobs still run.
    if (add.ExitCode != 0) {
        FError = QStringLiteral("lpadmin could not add %1: %2\n%3").arg(FName, add.Output, SchedulerLog());
        return;
    }
    // Set only after lpadmin succeeded, so the destructor deletes only a queue that exists.
    FAdded = true;
    const TRunResult check = Run(FindTool(QStringLiteral("lpstat")), {QStringLiteral("-p"), FName});
    // The queue counts as ready only when lpstat reports it as enabled.
    if (check.ExitCode != 0 || !check.Output.contains(QStringLiteral("enabled"))) {
        FError = QStringLiteral("queue %1 is not ready: %2").arg(FName, check.Output);
        return;
    }
}

TCupsPdfQueue::~TCupsPdfQueue()
{
    // Deletes the queue, then its settings file; the output folder goes only when the queue was
    // added and the test has not failed.
    if (FAdded)
        Run(FindTool(QStringLiteral("lpadmin")), {QStringLiteral("-x"), FName});
    QFile::remove(FConfFile);
    // The PDFs of a failed test stay for a look.
    if (FAdded && !::testing::Test::HasFailure())
        QDir(FOutputDir).removeRecursively();
    if (FHoldsScheduler)
        Scheduler().Release();
}

QStringList TCupsPdfQueue::WaitForPdfs(int count, QString *error, int timeoutMs) const
{
    const QString lpstat = FindTool(QStringLiteral("lpstat"));
    QElapsedTimer timer;
    timer.start();
    QFileInfoList pdfs;
    // Time when the queue was first seen idle with too few PDFs; -1 while jobs are pending.
    qint64 idleSince = -1;
    for (;;) {
        const TRunResult pending = Run(lpstat, {QStringLiteral("-o"), FName}, 10000);
        // Idle means lpstat -o ran and listed no pending job for this queue.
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
            // Jobs pending again restart the 5 s grace period from scratch.
            idleSince = -1;
        }
        // The overall limit is checked every round, so it still ends the wait when the grace
        // period has not run out.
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
    // Orders by job number as an integer, so job_10 follows job_9 instead of coming before it as
    // in name order; a name without that ending counts as job 0. On error the PDFs found so far
    // are still returned.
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
    // Matches this queue's job lines whose size column is 0, the queue name escaped for the
    // pattern: "BlankerA_4321_1-12  root  0  ..." captures 12.
    const QRegularExpression line(QStringLiteral("^%1-(\\d+)\\s+\\S+\\s+0\\s").arg(QRegularExpression::escape(FName)));
    for (const QString &l : pending.Output.split(u'\n', Qt::SkipEmptyParts)) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        // cancel takes the job as QUEUE-N; its result is not checked, and the number is reported
        // as cancelled either way.
        Run(FindTool(QStringLiteral("cancel")), {FName + u'-' + m.captured(1)});
        cancelled << m.captured(1).toInt();
    }
    return cancelled;
}

int TCupsPdfQueue::JobOfPdf(const QString &path)
{
    // The job number in a file path, or 0 when the path does not end in job_N.pdf.
    return QRegularExpression(QStringLiteral("job_(\\d+)\\.pdf$")).match(path).captured(1).toInt();
}

QString TCupsPdfQueue::WaitForPdf(QString *error, int timeoutMs) const
{
    const QStringList pdfs = WaitForPdfs(1, error, timeoutMs);
    // More than one PDF is reported only when the wait itself succeeded, so an earlier message is
    // not overwritten; the PDF with the lowest job number is still returned.
    if (pdfs.size() > 1 && error->isEmpty())
        *error = QStringLiteral("queue %1 wrote %2 PDFs, one expected").arg(FName).arg(pdfs.size());
    return pdfs.isEmpty() ? QString() : pdfs.first();
}

} // namespace blanker::testing
