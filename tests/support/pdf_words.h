#pragma once
// Words of a PDF page with their boxes in millimetres, read with
// `pdftotext -bbox` (poppler-utils), and the text rows they form.

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace pdfwords {

constexpr double kMmPerPt = 25.4 / 72.0;

struct TWord {
    QString Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Page = 0;
};

inline QString Run(const QString &program, const QStringList &args, bool *ok)
{
    QProcess proc;
    proc.start(program, args);
    *ok = proc.waitForFinished(60000) && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
    return QString::fromUtf8(proc.readAllStandardOutput());
}

// Every word of every page (pages from 1).
inline std::vector<TWord> Words(const QString &pdf, bool *ok)
{
    const QString html = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, ok);
    std::vector<TWord> words;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    int page = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"));
        words.push_back({text, m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt,
                         m.captured(3).toDouble() * kMmPerPt, m.captured(4).toDouble() * kMmPerPt, page});
    }
    return words;
}

// The words of one page whose text is `text`.
inline std::vector<TWord> Find(const std::vector<TWord> &words, int page, const QString &text)
{
    std::vector<TWord> found;
    for (const TWord &w : words)
        if (w.Page == page && w.Text == text)
            found.push_back(w);
    return found;
}

// The text rows of a page: words with the same bottom (within 0.2 mm) and
// left of each other joined by blanks, from the top down, each row from `x0`
// to `x1` only.
inline QStringList Rows(const std::vector<TWord> &words, int page, double x0 = -1, double x1 = 1e9)
{
    std::vector<TWord> ws;
    for (const TWord &w : words)
        if (w.Page == page && w.Left >= x0 - 0.01 && w.Left < x1)
            ws.push_back(w);
    std::sort(ws.begin(), ws.end(), [](const TWord &a, const TWord &b) {
        if (std::abs(a.Bottom - b.Bottom) > 0.2)
            return a.Bottom < b.Bottom;
        return a.Left < b.Left;
    });
    QStringList rows;
    double bottom = -100;
    for (const TWord &w : ws) {
        if (std::abs(w.Bottom - bottom) > 0.2) {
            rows << w.Text;
            bottom = w.Bottom;
        } else {
            rows.last() += u' ' + w.Text;
        }
    }
    return rows;
}

} // namespace pdfwords
