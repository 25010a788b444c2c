/*
 * Splits each entry at its first "=" on demand, without storing names separately. nameAt and
 * valueAt index FItems directly, so the caller keeps i below count(). indexOfName skips entries
 * without "=", so an entry of bare text can be read by index but is never found by name.
 */
#include "text/string_list.h"

namespace blanker {

QString TStringList::nameAt(qsizetype i) const
{
    const QString &s = FItems[i];
    const qsizetype eq = s.indexOf(u'=');
    return eq < 0 ? s : s.left(eq);
}

QString TStringList::valueAt(qsizetype i) const
{
    const QString &s = FItems[i];
    const qsizetype eq = s.indexOf(u'=');
    return eq < 0 ? QString() : s.mid(eq + 1);
}

qsizetype TStringList::indexOfName(const QString &name) const
{
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        const QString &s = FItems[i];
        const qsizetype eq = s.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(s).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::value(const QString &name) const
{
    const qsizetype i = indexOfName(name);
    return i < 0 ? QString() : valueAt(i);
}

} // namespace blanker
