#pragma once
// The user manual as the program holds it: HTML pages made from
// docs/manual/*.md at build time and built into the program under
// ":/manual/" (the window "Довідка" shows them). The contents follow the
// list of links of the first page (index.html), nested as its lists are.
//
// The search looks for the words typed, in any of their forms (TWordQuery),
// in every chapter (read once): a chapter holds the query when each word
// typed is found in it somewhere. It counts exactly what FindInHelpPage marks
// on the page shown, so that a chapter found is a chapter with marks;
// chapters with the words in their title come first, then by how many words
// were found.

#include "text/word_search.h"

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
// The chapters that hold `query`, best first; none for an empty query.
QList<THelpHit> SearchHelp(const TWordQuery &query);
// Every word of a page shown as `page` that a word of `query` finds.
QList<QTextCursor> FindInHelpPage(const QTextDocument &page, const TWordQuery &query);

} // namespace blanker
