#include "help/help_manual.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace blanker {

namespace {

const QString kRoot = QStringLiteral(":/manual/");

QString PlainText(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

QString TitleOf(const QString &html)
{
    static const QRegularExpression heading(QStringLiteral("<h1>(.*?)</h1>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = heading.match(html);
    return m.hasMatch() ? PlainText(m.captured(1)).simplified() : QString();
}

// Each chapter's paragraphs once, for the search, as the page shown holds
// them and as QTextDocument::find looks through them: one paragraph at a
// time, a no-break space read as a space.
const QHash<QString, QStringList> &ChapterParagraphs()
{
    static const QHash<QString, QStringList> paragraphs = [] {
        QHash<QString, QStringList> all;
        for (const THelpChapter &c : HelpChapters()) {
            QTextDocument page;
            page.setHtml(HelpPageHtml(c.Name));
            QStringList texts;
            for (QTextBlock b = page.begin(); b.isValid(); b = b.next())
                texts << b.text().replace(QChar::Nbsp, u' ');
            all.insert(c.Name, texts);
        }
        return all;
    }();
    return paragraphs;
}

// How often FindInHelpPage would mark `query` in the paragraphs: never two
// marks over the same letters.
int CountMarks(const QStringList &paragraphs, const QString &query)
{
    int count = 0;
    for (const QString &text : paragraphs)
        for (qsizetype at = text.indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(query, at + query.size(), Qt::CaseInsensitive))
            ++count;
    return count;
}

} // namespace

QString HelpPageHtml(const QString &name)
{
    QFile file(kRoot + name + QStringLiteral(".html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString HelpPageTitle(const QString &name)
{
    return TitleOf(HelpPageHtml(name));
}

QList<THelpChapter> HelpChapters()
{
    static const QList<THelpChapter> chapters = [] {
        QList<THelpChapter> list;
        const QString index = HelpPageHtml(QStringLiteral("index"));
        if (index.isEmpty())
            return list;
        list.append({QStringLiteral("index"), TitleOf(index), 0});
        // The contents are the first page's links to other pages, as deep as
        // their lists are nested.
        static const QRegularExpression token(QStringLiteral("<(/?)ul>|<a href=\"([a-z0-9-]+)\\.html\">"));
        int depth = 0;
        for (auto it = token.globalMatch(index); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(2).isEmpty()) {
                depth += m.captured(1).isEmpty() ? 1 : -1;
                continue;
            }
            const QString name = m.captured(2);
            const bool seen = std::any_of(list.cbegin(), list.cend(), [&](const THelpChapter &c) { return c.Name == name; });
            if (!seen && depth > 0)
                list.append({name, TitleOf(HelpPageHtml(name)), depth});
        }
        return list;
    }();
    return chapters;
}

QList<THelpHit> SearchHelp(const QString &query)
{
    QList<THelpHit> hits;
    if (query.isEmpty())
        return hits;
    for (const THelpChapter &c : HelpChapters()) {
        const int count = CountMarks(ChapterParagraphs().value(c.Name), query);
        if (count > 0)
            hits.append({c, c.Title.contains(query, Qt::CaseInsensitive), count});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const THelpHit &a, const THelpHit &b) {
        return a.InTitle != b.InTitle ? a.InTitle : a.Count > b.Count;
    });
    return hits;
}

QList<QTextCursor> FindInHelpPage(const QTextDocument &page, const QString &query)
{
    QList<QTextCursor> found;
    if (query.isEmpty())
        return found;
    for (QTextCursor c = page.find(query); !c.isNull(); c = page.find(query, c))
        found.append(c);
    return found;
}

} // namespace blanker
