/*
 * Reads the manual's HTML pages from Qt resources under :/manual/, builds the contents from the
 * index page's links, and searches the chapters' text. HelpChapters and ChapterDocuments each
 * build their result once in a function-local static, and the documents are built from the
 * chapters, so the first search parses every page. Hits are ranked with title matches first, then
 * by match count.
 */
#include "app/help_manual.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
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
    // The match is non-greedy and lets the dot match line breaks, so only the first h1 is taken
    // even when it spans lines; its markup is stripped and its spaces collapsed.
    static const QRegularExpression heading(QStringLiteral("<h1>(.*?)</h1>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = heading.match(html);
    return m.hasMatch() ? PlainText(m.captured(1)).simplified() : QString();
}

// Each chapter as a document once, for the search: the page shows the same
// text, so what the search counts is what the page marks.
const QHash<QString, QTextDocument *> &ChapterDocuments()
{
    static const QHash<QString, QTextDocument *> documents = [] {
        QHash<QString, QTextDocument *> d;
        for (const THelpChapter &c : HelpChapters()) {
            auto *document = new QTextDocument; // kept for the life of the program
            document->setHtml(HelpPageHtml(c.Name));
            d.insert(c.Name, document);
        }
        return d;
    }();
    return documents;
}

} // namespace

QString HelpPageHtml(const QString &name)
{
    QFile file(kRoot + name + QStringLiteral(".html"));
    // A missing page gives an empty string, which TitleOf turns into an empty title.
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
        // Without an index page, both the contents and every search come back empty.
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
        const QTextDocument *page = ChapterDocuments().value(c.Name);
        const int count = page ? int(FindInHelpPage(*page, query).size()) : 0;
        if (count > 0)
            hits.append({c, c.Title.contains(query, Qt::CaseInsensitive), count});
    }
    // stable_sort keeps the contents order among equal hits.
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
    // Each search starts from the previous cursor, so matches never overlap; a null cursor means
    // no further match and ends the loop.
    for (QTextCursor c = page.find(query); !c.isNull(); c = page.find(query, c))
        found.append(c);
    return found;
}

} // namespace blanker
