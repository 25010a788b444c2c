#pragma once
// Driving the main window in tests: starting it, and running one of its
// modal windows with a step done while it is shown.

#include "app/ui/main_window.h"
#include "modal_watchdog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QAction>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace blanker::test {

inline void ProcessEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Shows the window and waits until its start has run; false after 10 s.
inline bool ShowStarted(TMainF &window)
{
    window.show();
    QElapsedTimer t;
    t.start();
    while (!window.isStarted() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window.isStarted();
}

// Shows the window and imports the sample group through the import command
// (its file dialog answered); true when the group is there.
inline bool StartWithSample(TMainF &window)
{
    if (!ShowStarted(window))
        return false;
    window.FileDialogHook = [](bool, const QString &) {
        return QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx");
    };
    window.action(QStringLiteral("acImportFromExcel"))->trigger();
    window.FileDialogHook = nullptr;
    return !window.state().Pupils.isEmpty();
}

// Triggers `command`, which shows `dialog` modally; once it is shown runs
// `step`, then clicks the button `closeButton` (when given) if the dialog is
// still open, and rejects it if even that left it open, so that a failed step
// never hangs the test. Returns the dialog's result, -1 when it never showed.
inline int RunModal(TMainF &window, QDialog &dialog, const char *command, const std::function<void()> &step,
                    const char *closeButton)
{
    blanker::testing::AnsweredByTest(&dialog);
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isVisible() || ran)
            return;
        ran = true;
        poll.stop();
        ProcessEvents();
        step();
        ProcessEvents();
        if (dialog.isVisible() && closeButton)
            dialog.findChild<QPushButton *>(QLatin1String(closeButton))->click();
        if (dialog.isVisible())
            dialog.reject();
    });
    poll.start();
    int result = -1;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&result](int r) { result = r; }, Qt::SingleShotConnection);
    window.action(QLatin1String(command))->trigger();
    ProcessEvents();
    return ran ? result : -1;
}

} // namespace blanker::test
