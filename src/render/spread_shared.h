#pragma once
// Small helpers the spread renderer's files share.

#include "layout/field_pos.h"
#include "text/text_utils.h"

#include <QString>

namespace blanker {

// Used and unused columns of a part.
inline bool IsUsed(const TFieldPos *field)
{
    return field && field->Used();
}

inline int Pieces(const QString &caption)
{
    return int(CountParts(caption, u'~'));
}

inline QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace blanker
