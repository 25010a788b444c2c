#pragma once
// The program run as a user runs it from a terminal: no display, a user
// folder of its own, its exit status and what it wrote.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace blanker::test {

struct TBlankerRun {
    int status = -1; // the exit status; -1 when it crashed or did not end in time
    QByteArray out;
    QString err;
    QString Text() const { return QString::fromUtf8(out); }
};

// Runs `blanker args...` with BLANKER_USER_DIR set to `userDir` (unless it is
// empty) and no display; `prepare` may change the process (its environment,
// a step in the child) before it starts.
inline TBlankerRun RunBlanker(const QStringList &args, const QString &userDir,
                              const std::function<void(QProcess &)> &prepare = {}, int timeoutMs = 180000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name)); // the commands need no display
    if (!userDir.isEmpty())
        env.insert(QStringLiteral("BLANKER_USER_DIR"), userDir);
    p.setProcessEnvironment(env);
    if (prepare)
        prepare(p);
    p.start(QStringLiteral(BLANKER_BIN_DIR "/blanker"), args);
    TBlankerRun r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace blanker::test
