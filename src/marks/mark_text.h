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

// Whether the mark options in force have a wording for `mark`: a name of
// the 5-point list, a word of the 12-point list, or points that fall into an
// ECTS range (with or without a credit word). Under ECTS a credit word
// without points ("зар", "нз", "зв") has no wording: it would print as
// typed. An empty mark and "." (no mark printed) count as worded; anything
// else would be printed as typed.
bool MarkIsWorded(const TMarkOptions &options, const QString &mark);

// The example under the ECTS order lists: "Приклад: " + the wording of 100.
QString EctsExampleText(const TMarkOptions &options);

} // namespace blanker
