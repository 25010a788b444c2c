/*
 * A 200 ms timer polls the application's active modal widget. `Check` keeps the one it saw last,
 * and when it was first seen, in a single shared TWatch. Once that same widget has stayed visible
 * and unmarked past the limit, it adds a gtest failure and dismisses the window.
 */
#include "modal_watchdog.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>

namespace blanker::testing {

namespace {

const char *const kAnswered = "blankerAnsweredByTest";

// `Seen` is a QPointer, so a window deleted between ticks reads as null and is never mistaken for
// the current one.
struct TWatch {
    int LimitMs = 15000;
    QPointer<QWidget> Seen;
    QElapsedTimer Since;
};

TWatch &Watch()
{
    static TWatch watch;
    return watch;
}

QString Describe(QWidget *window)
{
    QString text = QStringLiteral("«%1» (%2)").arg(window->windowTitle(), QLatin1String(window->metaObject()->className()));
    if (auto *box = qobject_cast<QMessageBox *>(window))
        text += QStringLiteral(": ") + box->text();
    return text;
}

void Check()
{
    TWatch &w = Watch();
    QWidget *modal = QApplication::activeModalWidget();
    // A hidden window or one marked by AnsweredByTest clears the record, so its time never counts.
    if (!modal || !modal->isVisible() || modal->property(kAnswered).toBool()) {
        w.Seen = nullptr;
        return;
    }
    // A different modal window restarts the clock, so the limit is measured from the first tick
    // that saw it, up to 200 ms late.
    if (modal != w.Seen) {
        w.Seen = modal;
        w.Since.start();
        return;
    }
    if (w.Since.elapsed() < w.LimitMs)
        return;
    w.Seen = nullptr;
    const QString what = Describe(modal);
    std::fprintf(stderr, "A modal window waits for a person: %s\n", what.toUtf8().constData());
    ADD_FAILURE() << "a modal window nobody answers stayed open " << w.LimitMs / 1000 << " s: "
                  << what.toStdString();
    // A dialog is rejected first so that its exec() returns Rejected to the waiting code; close()
    // covers other widgets and dialogs that stay visible.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    if (modal->isVisible())
        modal->close();
}

} // namespace

void StartModalWatchdog(int limitMs)
{
    Watch().LimitMs = limitMs;
    // The timer is parented to qApp and runs until the application is destroyed.
    auto *timer = new QTimer(qApp);
    timer->setInterval(200);
    QObject::connect(timer, &QTimer::timeout, timer, &Check);
    timer->start();
}

int ModalWatchdogLimit()
{
    return Watch().LimitMs;
}

void SetModalWatchdogLimit(int limitMs)
{
    Watch().LimitMs = limitMs;
}

void AnsweredByTest(QWidget *window)
{
    window->setProperty(kAnswered, true);
}

} // namespace blanker::testing
