#pragma once
// A message box of the program: the product name as its caption, the
// program's line breaks, and a long list (what did not fit, graduate by
// graduate) cut to its start, whole under "Докладніше", so the buttons stay
// on the screen. The technical detail of a message (WithDetail) is shown
// only there too.

#include <QMap>
#include <QMessageBox>

namespace blanker {

// `captions` names buttons in words of the question ("Продовжити") in place
// of the standard ones; `defaultButton` is the one Enter presses.
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           const QMap<QMessageBox::StandardButton, QString> &captions = {},
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

} // namespace blanker
