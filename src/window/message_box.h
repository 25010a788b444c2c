#pragma once
// A message box of the program: the product name as its caption, the
// program's line breaks, and a long list (what did not fit, graduate by
// graduate) cut to its start, whole under "details", so the buttons stay on
// the screen.

#include <QMessageBox>

namespace blanker {

QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                           QMessageBox::StandardButtons buttons);

} // namespace blanker
