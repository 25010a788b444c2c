// Measuring and wrapping texts: widths from the measuring font, kept per
// font; memo rows; words fitted to a row, broken at hyphens.
#include "render/spread_renderer.h"
#include "render/spread_shared.h"

#include "layout/line_set.h"
#include "layout/structure.h"
#include "marks/mark_text.h"
#include "shareddata/shared_data.h"
#include "text/locale_format.h"
#include "text/text_utils.h"

#include <QPainter>
#include <cmath>
#include <optional>
#include <utility>

namespace blanker {

namespace {
// A text's measure from the cache of the painter's measuring font, or
// measured and kept: names, marks and numbers come back again and again; a
// long text is measured once and would only fill the cache.
template <typename T, typename Measure>
T CachedMeasure(QHash<QString, QHash<QString, T>> &caches, const TPagePainter &p, const QString &text,
                qsizetype longest, Measure measure)
{
    const QString &key = p.MeasureFontKey();
    if (!caches.contains(key) && caches.size() >= 16)
        caches.clear();
    QHash<QString, T> &cache = caches[key];
    const auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return *it;
    const T value = measure();
    if (text.size() > longest)
        return value;
    if (cache.size() > 20000)
        cache.clear();
    cache.insert(text, value);
    return value;
}
} // namespace

int TSpreadRenderer::TextWidthMm(TPagePainter &p, const QString &text)
{
    // The same on every target: one cache per measuring font.
    return CachedMeasure(FWidthCaches, p, text, kCachedTextChars, [&] { return p.TextWidthMm(text); });
}


double TSpreadRenderer::WordAdvance(TPagePainter &p, const QString &word)
{
    return CachedMeasure(FAdvanceCaches, p, word, kCachedTextChars, [&] { return p.MeasureAdvance(word); });
}


void TSpreadRenderer::DrawMemoRows(TPagePainter &p, const QStringList &lines, int x, int shift, double y, double step)
{
    for (int i = 0; i < lines.size(); ++i)
        p.TextOutMm(i == 0 ? x + shift : x, lines.at(i), y + i * step);
}

int TSpreadRenderer::WrapText(TPagePainter &p, const QString &text, int x, int shift, int length, double y,
                              double step, bool *cut)
{
    // Rows are written down to the sheet's bottom edge and a little past it
    // (where the check sees them leave the sheet), never further: a text of
    // any length costs the rows a sheet has, and the rest is only counted as
    // left over. A step of nothing or less would never get there.
    const double bottom = FState.PageHeightMm > 0 ? FState.PageHeightMm : 209;
    int rowLimit = kMaxWrapRows;
    if (step > 0)
        rowLimit = std::clamp(int((bottom + 2 * step - y) / step), 1, kMaxWrapRows);
    bool leftOver = false;
    // "*" forces a line break, as in the names of subjects and exams: each
    // piece starts a row of its own at x.
    int rows = 0;
    qsizetype from = 0;
    for (bool firstPiece = true;; firstPiece = false) {
        const qsizetype star = text.indexOf(u'*', from);
        const qsizetype end = star < 0 ? text.size() : star;
        const int used = WrapPiece(p, QStringView(text).sliced(from, end - from), x, firstPiece ? shift : 0, length,
                                   y + rows * step, step, rowLimit - rows, &leftOver);
        // An empty piece between two breaks is an empty row.
        rows += (used == 0 && star >= 0) ? 1 : used;
        if (star < 0 || leftOver)
            break;
        if (rows >= rowLimit) {
            leftOver = true;
            break;
        }
        from = star + 1;
    }
    if (cut)
        *cut = leftOver;
    return rows;
}

qsizetype TSpreadRenderer::FitWords(TPagePainter &p, QStringView text, int room, qsizetype *firstWordEnd,
                                    bool *whole)
{
    *whole = false;
    *firstWordEnd = -1;
    // The usual short text fits whole, and is measured (and remembered) once.
    if (text.size() <= kCachedTextChars && TextWidthMm(p, text.toString()) <= room) {
        *whole = true;
        const qsizetype blank = text.indexOf(u' ');
        *firstWordEnd = blank < 0 ? text.size() : blank;
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == u' ')
            --end;
        return end;
    }
    // Word by word from the start, each measured once: widths only grow, so
    // the first word that does not fit ends the search.
    const double blank = WordAdvance(p, QStringLiteral(" "));
    const qsizetype n = text.size();
    double advance = 0;
    qsizetype fit = 0;
    for (qsizetype i = 0;;) {
        qsizetype j = text.indexOf(u' ', i);
        if (j < 0)
            j = n;
        advance += WordAdvance(p, text.sliced(i, j - i).toString());
        if (*firstWordEnd < 0)
            *firstWordEnd = j;
        if (TPagePainter::AdvanceToMm(advance) > room)
            return fit;
        fit = j;
        qsizetype k = j;
        while (k < n && text.at(k) == u' ')
            ++k;
        advance += double(k - j) * blank;
        if (k >= n) {
            // The whole text, its trailing blanks included, as it is written.
            *whole = TPagePainter::AdvanceToMm(advance) <= room;
            return fit;
        }
        i = k;
    }
}

qsizetype TSpreadRenderer::HyphenBreak(TPagePainter &p, const QString &word, int room)
{
    // Segments up to each hyphen measured once, from the start; the last
    // hyphen (not the word's last character) whose prefix fits wins.
    double advance = 0;
    qsizetype best = -1;
    for (qsizetype from = 0;;) {
        const qsizetype hyphen = word.indexOf(u'-', from);
        if (hyphen < 0 || hyphen >= word.size() - 1)
            return best;
        advance += p.MeasureAdvance(word.mid(from, hyphen + 1 - from));
        if (TPagePainter::AdvanceToMm(advance) > room)
            return best;
        best = hyphen;
        from = hyphen + 1;
    }
}

int TSpreadRenderer::WrapPiece(TPagePainter &p, QStringView text, int x, int shift, int length, double y,
                               double step, int rowLimit, bool *cut)
{
    // Rows begin at a word: blanks at the start of a row are not written.
    const qsizetype n = text.size();
    qsizetype at = 0;
    int rows = 0;
    bool first = true;
    while (true) {
        while (at < n && text.at(at) == u' ')
            ++at;
        if (at >= n)
            return rows;
        if (rows >= rowLimit) {
            *cut = true;
            return rows;
        }
        const int room = length - shift;
        const double rowY = y + rows * step;
        const QStringView rest = text.sliced(at);
        qsizetype firstWordEnd = 0;
        bool whole = false;
        const qsizetype fit = FitWords(p, rest, room, &firstWordEnd, &whole);
        if (whole) {
            p.TextOutMm(x + shift, rest.toString(), rowY);
            return rows + 1;
        }
        if (fit > 0) {
            p.TextOutMm(x + shift, rest.first(fit).toString().trimmed(), rowY);
            at += fit;
        } else if (first && shift > 0) {
            // Not even the first word fits after the indent: the first row
            // stays empty and the text starts on the next one.
        } else {
            // A word wider than the whole row goes on a row of its own.
            p.TextOutMm(x + shift, rest.first(firstWordEnd).toString(), rowY);
            at += firstWordEnd;
        }
        ++rows;
        first = false;
        shift = 0;
    }
}

} // namespace blanker
