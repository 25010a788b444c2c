// A text typed into the search of the manual: the chapters found are
// chapters of the manual, each found as often as its page, shown, has marks,
// and every mark is one whole word that the query finds.

#include "help/help_manual.h"
#include "fuzz_support.h"

#include <QTextDocument>
#include <cstdlib>
#include <map>
#include <memory>

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The pages as the window shows them, made once (and gone before the
    // application at exit).
    static const std::map<QString, std::unique_ptr<QTextDocument>> pages = [] {
        std::map<QString, std::unique_ptr<QTextDocument>> p;
        for (const THelpChapter &c : HelpChapters()) {
            auto page = std::make_unique<QTextDocument>();
            page->setHtml(HelpPageHtml(c.Name));
            p.emplace(c.Name, std::move(page));
        }
        if (p.size() < 5)
            std::abort(); // the manual is not in the program
        return p;
    }();
    // Taken as UTF-16, so that lone surrogates and every control reach it.
    const TWordQuery query(QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2)));
    const QList<THelpHit> hits = SearchHelp(query);
    if (query.isEmpty() && !hits.isEmpty())
        std::abort();
    for (const THelpHit &hit : hits) {
        const auto page = pages.find(hit.Chapter.Name);
        if (page == pages.end() || hit.Count <= 0)
            std::abort();
        const QList<QTextCursor> marks = FindInHelpPage(*page->second, query);
        if (marks.size() != hit.Count)
            std::abort();
        for (const QTextCursor &mark : marks)
            if (mark.selectedText().isEmpty() || query.Find(mark.selectedText()).size() != 1)
                std::abort();
    }
    return 0;
}
