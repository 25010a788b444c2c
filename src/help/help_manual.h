#pragma once
// The user manual as the program holds it: HTML pages made from
// docs/manual/*.md at build time and built into the program under
// ":/manual/" (the window "Довідка" shows them). The contents follow the
// list of links of the first page (index.html), nested as its lists are.
//
// The search looks for the text as typed (any case) in every chapter (read
// once), exactly as FindInHelpPage marks it on the page shown, so that a
// chapter found is a chapter with marks; chapters with the text in their
// title come first, then by how often it occurs.

#include <QList>
#include <QString>
#include <QTextCursor>

class QTextDocument;

namespace blanker {

struct THelpChapter {
    QString Name;  // the page without ".html": "printing"
    QString Title; // its first heading
    int Depth = 0; // 0 for the manual's first page, 1 for its chapters, 2 below
};

// The manual's pages in the order of its contents, the first page first.
QList<THelpChapter> HelpChapters();
// The page's HTML from the resources; empty when there is none.
QString HelpPageHtml(const QString &name);
// The page's first heading as plain text; empty when it has none.
QString HelpPageTitle(const QString &name);

struct THelpHit {
    THelpChapter Chapter;
    bool InTitle = false;
    int Count = 0; // how often the text occurs in the chapter
};
// The chapters that hold `query` (as given; the window passes it with its
// spaces simplified), best first; none for an empty query.
QList<THelpHit> SearchHelp(const QString &query);
// Every occurrence of `query` (any case) in a page shown as `page`.
QList<QTextCursor> FindInHelpPage(const QTextDocument &page, const QString &query);

} // namespace blanker
