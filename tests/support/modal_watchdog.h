#pragma once
// No test waits for a person: a modal window that stays up, unanswered, for
// longer than the limit fails the running test, naming the window's title
// (and a message box's text), and is closed so that the test goes on to its
// end instead of running into ctest's timeout. The test main starts it.
//
// A test that drives a modal window step by step for longer (RunModal of
// window_run.h) marks it with AnsweredByTest(); a mark lasts as long as the
// window.

#include <QWidget>

namespace blanker::testing {

// Starts watching; `limitMs` is how long a modal window may stay unanswered.
void StartModalWatchdog(int limitMs = 15000);
// The limit now in force (tests of the watchdog shorten it for a while).
int ModalWatchdogLimit();
void SetModalWatchdogLimit(int limitMs);
// The test answers this window itself, however long it takes.
void AnsweredByTest(QWidget *window);

} // namespace blanker::testing
