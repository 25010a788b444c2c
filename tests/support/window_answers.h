#pragma once
// Message boxes of the main window answered in tests: every text is recorded
// and the question gets `answer`.

#include "app/ui/main_window.h"

#include <QList>
#include <QStringList>

namespace blanker::test {

inline void AnswerWith(TMainF &window, QStringList &texts, QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    window.AskHook = [&texts, answer](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons) {
        texts.append(text);
        return answer;
    };
}

// Records every text; the questions get the `answers` in turn, then OK.
inline void AnswerFrom(TMainF &window, QStringList &texts, QList<QMessageBox::StandardButton> &answers)
{
    window.AskHook = [&texts, &answers](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons) {
        texts.append(text);
        return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
    };
}

// Keeps only the last text shown.
inline void RecordLastMessage(TMainF &window, QString &last)
{
    window.AskHook = [&last](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons) {
        last = text;
        return QMessageBox::Ok;
    };
}

} // namespace blanker::test
