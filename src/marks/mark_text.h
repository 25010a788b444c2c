#pragma once
// The printed wording of a mark as typed in the grade sheet ("5", "зар",
// "12.", "95", "зар 75") under the mark options in force. Pure functions.

#include "marks/mark_options.h"

#include <QString>

namespace blanker {

QString GetMarkText(const TMarkOptions &options, const QString &mark);
QString GetMark5Text(const TMarkOptions &options, const QString &mark);
QString GetMark12Text(const TMarkOptions &options, const QString &mark);
QString GetEctsMarkText(const TMarkOptions &options, const QString &mark);

// The example under the ECTS order lists: "Приклад: " + the wording of 100.
QString EctsExampleText(const TMarkOptions &options);

} // namespace blanker
