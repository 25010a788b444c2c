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

// How many words FindInHelpPage would mark in the paragraphs; 0 when some
// word of the query is found in none of them.
int CountMarks(const QStringList &paragraphs, const TWordQuery &query)
{
    if (query.Count(paragraphs.join(u'\n')) == 0)
        return 0;
    int count = 0;
    for (const QString &text : paragraphs)
        count += int(query.Find(text).size());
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

QList<THelpHit> SearchHelp(const TWordQuery &query)
{
    QList<THelpHit> hits;
    if (query.isEmpty())
        return hits;
    for (const THelpChapter &c : HelpChapters()) {
        const int count = CountMarks(ChapterParagraphs().value(c.Name), query);
        if (count > 0)
            hits.append({c, query.Count(c.Title) > 0, count});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const THelpHit &a, const THelpHit &b) {
        return a.InTitle != b.InTitle ? a.InTitle : a.Count > b.Count;
    });
    return hits;
}

QList<QTextCursor> FindInHelpPage(const QTextDocument &page, const TWordQuery &query)
{
    QList<QTextCursor> found;
    if (query.isEmpty())
        return found;
    // Block by block, a no-break space read as a space: a found word never spans two.
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next())
        for (const TWordMatch &m : query.Find(block.text().replace(QChar::Nbsp, u' '))) {
            QTextCursor c(block);
            c.setPosition(block.position() + int(m.Start));
            c.setPosition(block.position() + int(m.Start + m.Length), QTextCursor::KeepAnchor);
            found.append(c);
        }
    return found;
}

} // namespace blanker
