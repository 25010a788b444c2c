#include "scan/scan_fit.h"

#include "layout/img_line.h"
#include "layout/line_set.h"
#include "render/spread_renderer.h"
#include "text/locale_format.h"

#include <QElapsedTimer>
#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace blanker {

namespace {

// How far a line is looked for from where the layout has it.
constexpr double kReachMm = 6.0;
// A rule found closer than this to its line leaves the line where it is.
constexpr double kInPlaceMm = 0.15;
// Ink runs shorter than these are letters, not rules.
constexpr double kHorizontalRunMm = 2.0;
constexpr double kVerticalRunMm = 4.0;

struct TSavedDrawing {
    TAppState &State;
    TPart Page;
    bool WithBlank;
    explicit TSavedDrawing(TAppState &state)
        : State(state)
        , Page(state.CurrentPage)
        , WithBlank(state.Draw.PrintingWithBlank)
    {
    }
    ~TSavedDrawing()
    {
        State.CurrentPage = Page;
        State.Draw.PrintingWithBlank = WithBlank;
    }
};

QList<TRule> Record(TSpreadRenderer &renderer, const TDrawState &draw, TPart part)
{
    QImage canvas(4, 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    QList<TRule> rules;
    {
        TPagePainter p(painter, draw);
        p.SetMeasureOnly(true);
        p.SetRuleRecord(&rules);
        if (part == pTitul)
            renderer.DrawTitulBlank(p);
        else
            renderer.DrawBackBlank(p);
    }
    return rules;
}

bool SameRules(const QList<TRule> &a, const QList<TRule> &b)
{
    return a.size() == b.size();
}

// One rule of the blank and how it follows the parameters.
struct TModelRule {
    TRule Base;
    bool Horizontal = false;
    std::vector<double> AY;  // per Y parameter: how the rule's Y follows it
    std::vector<double> AX1; // per X parameter: the first end's X
    std::vector<double> AX2; // the second end's X
    double Weight = 1;
};

// Prefix sums of each row (or column) of an 8-bit image, for the mean ink
// along a segment in constant time.
class TRunSums {
public:
    TRunSums() = default;
    TRunSums(const cv::Mat &m, bool rows)
        : FLines(rows ? m.rows : m.cols)
        , FLen(rows ? m.cols : m.rows)
        , FSums(size_t(FLines) * size_t(FLen + 1), 0)
    {
        if (rows) {
            for (int y = 0; y < m.rows; ++y) {
                const uchar *row = m.ptr<uchar>(y);
                quint32 *s = &FSums[size_t(y) * size_t(FLen + 1)];
                for (int x = 0; x < m.cols; ++x)
                    s[x + 1] = s[x] + row[x];
            }
        } else {
            std::vector<quint32> acc(size_t(m.cols), 0);
            for (int y = 0; y < m.rows; ++y) {
                const uchar *row = m.ptr<uchar>(y);
                for (int x = 0; x < m.cols; ++x) {
                    acc[size_t(x)] += row[x];
                    FSums[size_t(x) * size_t(FLen + 1) + size_t(y) + 1] = acc[size_t(x)];
                }
            }
        }
    }
    // The mean along line `line` from `a` to `b` (pixels, clipped); 0 off the image.
    double Mean(int line, int a, int b) const
    {
        if (line < 0 || line >= FLines)
            return 0;
        if (a > b)
            std::swap(a, b);
        const int len = b - a;
        a = std::clamp(a, 0, FLen);
        b = std::clamp(b, 0, FLen);
        if (len <= 0)
            return 0;
        const quint32 *s = &FSums[size_t(line) * size_t(FLen + 1)];
        return double(s[b] - s[a]) / double(len);
    }

private:
    int FLines = 0;
    int FLen = 0;
    std::vector<quint32> FSums;
};

class TFitter {
public:
    TFitter(const QImage &sheet, double dpi);

    std::vector<TModelRule> Rules;
    int YParams = 0;
    int XParams = 0;

    // Offsets in pixels.
    std::vector<int> DY, DX;

    void FitY();
    void FitX();
    // Mean ink along the rule at its fitted place (0..255).
    double RuleInk(int r) const;
    double InkThreshold() const { return FThreshold; }
    double K() const { return FK; }

private:
    double RuleY(int r) const;
    double RuleX1(int r) const;
    double RuleX2(int r) const;
    double HScore(int r, double y) const;
    double XScore(int r, double x1, double x2, double y) const;

    double FK = 0; // pixels per millimetre
    cv::Mat FH, FV;
    TRunSums FHRows, FVCols;
    double FThreshold = 0;
};

TFitter::TFitter(const QImage &sheet, double dpi)
    : FK(dpi / 25.4)
{
    const cv::Mat gray(sheet.height(), sheet.width(), CV_8UC1, const_cast<uchar *>(sheet.constBits()),
                       size_t(sheet.bytesPerLine()));
    cv::Mat ink;
    cv::GaussianBlur(gray, ink, cv::Size(3, 3), 0);
    cv::bitwise_not(ink, ink);
    // The paper's own tone is no ink.
    cv::Mat small;
    cv::resize(ink, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    std::vector<uchar> values(small.begin<uchar>(), small.end<uchar>());
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    const double paper = values.empty() ? 0 : values[values.size() / 2];
    cv::subtract(ink, cv::Scalar(paper + 8), ink);
    const int hRun = std::max(3, int(std::lround(kHorizontalRunMm * FK)));
    const int vRun = std::max(3, int(std::lround(kVerticalRunMm * FK)));
    cv::morphologyEx(ink, FH, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(hRun, 1)));
    cv::morphologyEx(ink, FV, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, vRun)));
    FHRows = TRunSums(FH, true);
    FVCols = TRunSums(FV, false);
    // The ink of the rules: the darkest few pixels of the horizontal runs.
    std::array<qint64, 256> hist{};
    for (int y = 0; y < FH.rows; y += 2) {
        const uchar *row = FH.ptr<uchar>(y);
        for (int x = 0; x < FH.cols; x += 2)
            ++hist[row[x]];
    }
    qint64 total = 0;
    for (qint64 h : hist)
        total += h;
    qint64 acc = 0;
    int level = 255;
    for (int v = 255; v >= 0; --v) {
        acc += hist[size_t(v)];
        if (acc >= total / 300) {
            level = v;
            break;
        }
    }
    FThreshold = std::max(12.0, 0.3 * level);
}

double TFitter::RuleY(int r) const
{
    const TModelRule &m = Rules[size_t(r)];
    double y = m.Base.Y1 * FK;
    for (int p = 0; p < YParams; ++p)
        if (m.AY[size_t(p)] != 0)
            y += m.AY[size_t(p)] * DY[size_t(p)];
    return y;
}

double TFitter::RuleX1(int r) const
{
    const TModelRule &m = Rules[size_t(r)];
    double x = m.Base.X1 * FK;
    for (int q = 0; q < XParams; ++q)
        x += m.AX1[size_t(q)] * DX[size_t(q)];
    return x;
}

double TFitter::RuleX2(int r) const
{
    const TModelRule &m = Rules[size_t(r)];
    double x = m.Base.X2 * FK;
    for (int q = 0; q < XParams; ++q)
        x += m.AX2[size_t(q)] * DX[size_t(q)];
    return x;
}

double TFitter::HScore(int r, double y) const
{
    const TModelRule &m = Rules[size_t(r)];
    return m.Weight * FHRows.Mean(int(std::lround(y)), int(std::lround(RuleX1(r))), int(std::lround(RuleX2(r))));
}

double TFitter::RuleInk(int r) const
{
    const TModelRule &m = Rules[size_t(r)];
    if (m.Horizontal)
        return FHRows.Mean(int(std::lround(RuleY(r))), int(std::lround(RuleX1(r))), int(std::lround(RuleX2(r))));
    const int x = int(std::lround(RuleX1(r)));
    const double y1 = m.Base.Y1 * FK, y2 = m.Base.Y2 * FK; // a vertical line's Y is not fitted
    const int margin = int(std::lround(1.5 * FK));
    return FVCols.Mean(x, int(std::lround(std::min(y1, y2))) + margin, int(std::lround(std::max(y1, y2))) - margin);
}

// How well a rule's ends stand at x1 and x2: ink just inside each end, none
// just outside, on the rule's row and the rows beside it.
double TFitter::XScore(int r, double x1, double x2, double y) const
{
    const TModelRule &m = Rules[size_t(r)];
    if (!m.Horizontal) {
        const int x = int(std::lround(x1));
        const double y1 = m.Base.Y1 * FK, y2 = m.Base.Y2 * FK;
        const int margin = int(std::lround(1.5 * FK));
        return m.Weight * FVCols.Mean(x, int(std::lround(std::min(y1, y2))) + margin,
                                      int(std::lround(std::max(y1, y2))) - margin);
    }
    if (x1 > x2)
        std::swap(x1, x2);
    const int a = int(std::lround(x1)), b = int(std::lround(x2));
    const int e = std::max(2, std::min(int(std::lround(3 * FK)), (b - a) / 2));
    const int row = int(std::lround(y));
    double s = 0;
    for (int d = -1; d <= 1; ++d) {
        s += FHRows.Mean(row + d, a, a + e) - FHRows.Mean(row + d, a - e, a);
        s += FHRows.Mean(row + d, b - e, b) - FHRows.Mean(row + d, b, b + e);
    }
    return m.Weight * s;
}

void TFitter::FitY()
{
    const int reach = int(std::lround(kReachMm * FK));
    const double penalty = 0.02; // per pixel away from the layout: ties go to the nearer place
    // Which rules each Y parameter moves.
    std::vector<std::vector<int>> moves(static_cast<size_t>(YParams));
    for (int r = 0; r < int(Rules.size()); ++r)
        if (Rules[size_t(r)].Horizontal)
            for (int p = 0; p < YParams; ++p)
                if (Rules[size_t(r)].AY[size_t(p)] != 0)
                    moves[size_t(p)].push_back(r);
    // Groups moved as one: the whole spread, lines sharing rules, each line.
    std::vector<std::vector<int>> groups;
    {
        std::vector<int> all;
        for (int p = 0; p < YParams; ++p)
            all.push_back(p);
        groups.push_back(all);
        std::set<std::pair<int, int>> pairs;
        for (const TModelRule &m : Rules) {
            std::vector<int> ps;
            for (int p = 0; p < YParams; ++p)
                if (m.Horizontal && m.AY[size_t(p)] != 0)
                    ps.push_back(p);
            for (size_t i = 0; i < ps.size(); ++i)
                for (size_t j = i + 1; j < ps.size(); ++j)
                    pairs.insert({ps[i], ps[j]});
        }
        for (const auto &pr : pairs)
            groups.push_back({pr.first, pr.second});
        for (int p = 0; p < YParams; ++p)
            groups.push_back({p});
    }
    // The rules each group moves, and how far each rule goes per pixel.
    struct TGroup {
        std::vector<int> Params;
        std::vector<int> Rules;
        std::vector<double> Slope;
    };
    std::vector<TGroup> prepared;
    for (const std::vector<int> &g : groups) {
        TGroup t;
        t.Params = g;
        for (int p : g)
            t.Rules.insert(t.Rules.end(), moves[size_t(p)].begin(), moves[size_t(p)].end());
        std::sort(t.Rules.begin(), t.Rules.end());
        t.Rules.erase(std::unique(t.Rules.begin(), t.Rules.end()), t.Rules.end());
        for (int r : t.Rules) {
            double a = 0;
            for (int p : g)
                a += Rules[size_t(r)].AY[size_t(p)];
            t.Slope.push_back(a);
        }
        if (!t.Rules.empty())
            prepared.push_back(std::move(t));
    }
    // The best move of a group from where the lines are now, and its gain.
    auto bestMove = [&](const TGroup &g, int *bestDelta) {
        std::vector<double> y0(g.Rules.size());
        for (size_t i = 0; i < g.Rules.size(); ++i)
            y0[i] = RuleY(g.Rules[i]);
        auto value = [&](int delta) {
            double s = 0;
            for (size_t i = 0; i < g.Rules.size(); ++i)
                s += HScore(g.Rules[i], y0[i] + g.Slope[i] * delta);
            for (int p : g.Params)
                s -= penalty * std::abs(DY[size_t(p)] + delta);
            return s;
        };
        const double now = value(0);
        double best = now;
        *bestDelta = 0;
        int lo = -reach, hi = reach;
        for (int p : g.Params) { // no line further than the reach from the layout
            lo = std::max(lo, -reach - DY[size_t(p)]);
            hi = std::min(hi, reach - DY[size_t(p)]);
        }
        for (int delta = lo; delta <= hi; ++delta) {
            if (delta == 0)
                continue;
            const double v = value(delta);
            if (v > best + 1e-9) {
                best = v;
                *bestDelta = delta;
            }
        }
        return best - now;
    };
    // Greedy: the move that gains most first, so that a part whose rows
    // line up one row off does not win over the line that truly moved.
    std::vector<double> gain(prepared.size());
    std::vector<int> delta(prepared.size());
    std::vector<char> stale(prepared.size(), 1);
    for (int step = 0; step < 400; ++step) {
        for (size_t i = 0; i < prepared.size(); ++i)
            if (stale[i]) {
                gain[i] = bestMove(prepared[i], &delta[i]);
                stale[i] = 0;
            }
        const size_t top = size_t(std::max_element(gain.begin(), gain.end()) - gain.begin());
        if (gain.empty() || gain[top] <= 1e-9 || delta[top] == 0)
            break;
        for (int p : prepared[top].Params)
            DY[size_t(p)] += delta[top];
        // Groups that share a rule with the moved one look again.
        std::vector<char> touched(Rules.size(), 0);
        for (int r : prepared[top].Rules)
            touched[size_t(r)] = 1;
        for (size_t i = 0; i < prepared.size(); ++i)
            for (int r : prepared[i].Rules)
                if (touched[size_t(r)]) {
                    stale[i] = 1;
                    break;
                }
        // A penalty depends on the parameters too.
        for (size_t i = 0; i < prepared.size(); ++i)
            for (int p : prepared[i].Params)
                if (std::find(prepared[top].Params.begin(), prepared[top].Params.end(), p)
                    != prepared[top].Params.end())
                    stale[i] = 1;
    }
}

void TFitter::FitX()
{
    const int reach = int(std::lround(kReachMm * FK));
    const double penalty = 0.02;
    std::vector<std::vector<int>> moves(static_cast<size_t>(XParams));
    for (int r = 0; r < int(Rules.size()); ++r)
        for (int q = 0; q < XParams; ++q)
            if (Rules[size_t(r)].AX1[size_t(q)] != 0 || Rules[size_t(r)].AX2[size_t(q)] != 0)
                moves[size_t(q)].push_back(r);
    for (int round = 0; round < 3; ++round) {
        bool improved = false;
        for (int q = 0; q < XParams; ++q) {
            const std::vector<int> &rules = moves[size_t(q)];
            if (rules.empty())
                continue;
            std::vector<double> x1(rules.size()), x2(rules.size()), y(rules.size());
            for (size_t i = 0; i < rules.size(); ++i) {
                x1[i] = RuleX1(rules[i]);
                x2[i] = RuleX2(rules[i]);
                y[i] = Rules[size_t(rules[i])].Horizontal ? RuleY(rules[i]) : 0;
            }
            auto value = [&](int delta) {
                double s = 0;
                for (size_t i = 0; i < rules.size(); ++i) {
                    const TModelRule &m = Rules[size_t(rules[i])];
                    s += XScore(rules[i], x1[i] + m.AX1[size_t(q)] * delta, x2[i] + m.AX2[size_t(q)] * delta, y[i]);
                }
                return s - penalty * std::abs(DX[size_t(q)] + delta);
            };
            const double now = value(0);
            double best = now;
            int bestDelta = 0;
            for (int delta = -reach - DX[size_t(q)]; delta <= reach - DX[size_t(q)]; ++delta) {
                if (delta == 0)
                    continue;
                const double v = value(delta);
                if (v > best + 1e-9) {
                    best = v;
                    bestDelta = delta;
                }
            }
            if (bestDelta != 0) {
                DX[size_t(q)] += bestDelta;
                improved = true;
            }
        }
        if (!improved)
            break;
    }
}

bool HasOwnY(const TImgLine *line)
{
    return line->Kind() == TImgLine::kFree || line->Kind() == TImgLine::kXLinked;
}

bool HasOwnX(const TImgLine *line)
{
    return line->Kind() != TImgLine::kXLinked;
}

// The rule a line prints itself: its own segment.
int OwnRule(const QList<TRule> &rules, const TImgLine *line)
{
    for (int r = 0; r < rules.size(); ++r) {
        const TRule &t = rules[r];
        if (line->Kind() == TImgLine::kVertical) {
            const auto *v = static_cast<const TVertImgLine *>(line);
            if (t.X1 == line->X() && t.X2 == line->X() && std::abs(t.Y1 - v->Y()) < 1e-6
                && std::abs(t.Y2 - v->YBottom()) < 1e-6)
                return r;
        } else if (t.X1 == line->X() && t.X2 == line->X() + line->Length() && std::abs(t.Y1 - line->Y()) < 1e-6
                   && std::abs(t.Y2 - line->Y()) < 1e-6) {
            return r;
        }
    }
    return -1;
}

} // namespace

QList<TRule> BlankRules(TAppState &state, const TSharedData &shared, TPart part)
{
    TSavedDrawing saved(state);
    state.CurrentPage = part;
    state.Draw.PrintingWithBlank = true;
    TSpreadRenderer renderer(state, shared);
    return Record(renderer, state.Draw, part);
}

TScanFit FitLinesToSheet(TAppState &state, const TSharedData &shared, TPart part, const QImage &sheet, double dpi)
{
    QElapsedTimer timer;
    timer.start();
    TScanFit result;
    TLineSet &L = *state.Lines;
    if (part != pTitul && part != pBack)
        return result;
    TSavedDrawing saved(state);
    state.CurrentPage = part;
    state.Draw.PrintingWithBlank = true;
    TSpreadRenderer renderer(state, shared);
    const QList<TRule> base = Record(renderer, state.Draw, part);
    const TImgLineList lines = L.ListOf(part);

    std::vector<TImgLine *> yLines, xLines;
    for (TImgLine *line : lines) {
        if (HasOwnY(line))
            yLines.push_back(line);
        if (HasOwnX(line))
            xLines.push_back(line);
    }
    TFitter fit(sheet, dpi);
    fit.YParams = int(yLines.size());
    fit.XParams = int(xLines.size());
    fit.DY.assign(yLines.size(), 0);
    fit.DX.assign(xLines.size(), 0);
    for (const TRule &r : base) {
        TModelRule m;
        m.Base = r;
        m.Horizontal = r.Y1 == r.Y2 && r.X2 != r.X1;
        const bool vertical = r.X1 == r.X2 && r.Y1 != r.Y2;
        const double len = m.Horizontal ? std::abs(r.X2 - r.X1) : std::abs(r.Y2 - r.Y1);
        m.Weight = std::min(len, 40.0) / 40.0;
        if ((!m.Horizontal && !vertical) || (vertical && len < 8))
            m.Weight = 0;
        m.AY.assign(yLines.size(), 0);
        m.AX1.assign(xLines.size(), 0);
        m.AX2.assign(xLines.size(), 0);
        fit.Rules.push_back(m);
    }
    // What a millimetre of each line does to the rules.
    const double k = dpi / 25.4;
    for (size_t p = 0; p < yLines.size(); ++p) {
        TImgLine *line = yLines[p];
        const double y = line->StoredY();
        line->SetY(y + 1);
        L.UpdateLinkedLines(line, lines);
        const QList<TRule> moved = Record(renderer, state.Draw, part);
        line->SetY(y);
        L.UpdateLinkedLines(line, lines);
        if (!SameRules(base, moved))
            continue;
        for (int r = 0; r < base.size(); ++r) {
            const double d = moved[r].Y1 - base[r].Y1;
            if (std::abs(d) > 1e-9 && fit.Rules[size_t(r)].Horizontal)
                fit.Rules[size_t(r)].AY[p] = d;
        }
    }
    for (size_t q = 0; q < xLines.size(); ++q) {
        TImgLine *line = xLines[q];
        const int x = line->StoredX();
        line->SetX(x + 1);
        L.UpdateLinkedLines(line, lines);
        const QList<TRule> moved = Record(renderer, state.Draw, part);
        line->SetX(x);
        L.UpdateLinkedLines(line, lines);
        if (!SameRules(base, moved))
            continue;
        for (int r = 0; r < base.size(); ++r) {
            fit.Rules[size_t(r)].AX1[q] = moved[r].X1 - base[r].X1;
            fit.Rules[size_t(r)].AX2[q] = moved[r].X2 - base[r].X2;
        }
    }
    Record(renderer, state.Draw, part); // the lines' texts and lengths as they were

    fit.FitY();
    fit.FitX();

    // Lines whose own rule shows no ink where the fit put them stay.
    QList<TImgLine *> found;
    for (TImgLine *line : lines) {
        const int own = OwnRule(base, line);
        if (own < 0 || fit.Rules[size_t(own)].Weight == 0 || fit.RuleInk(own) < fit.InkThreshold()) {
            result.NotFound.append(line);
            const auto yi = std::find(yLines.begin(), yLines.end(), line);
            if (yi != yLines.end())
                fit.DY[size_t(yi - yLines.begin())] = 0;
            const auto xi = std::find(xLines.begin(), xLines.end(), line);
            if (xi != xLines.end())
                fit.DX[size_t(xi - xLines.begin())] = 0;
        } else {
            found.append(line);
        }
    }
    result.Found = found;
    for (TImgLine *line : found) {
        TLineMove m{line, line->StoredX(), line->StoredY(), line->StoredX(), line->StoredY()};
        const auto yi = std::find(yLines.begin(), yLines.end(), line);
        if (yi != yLines.end()) {
            // Less than a printer's placement varies counts as in place.
            const double raw = fit.DY[size_t(yi - yLines.begin())] / k;
            const double dy = std::abs(raw) < kInPlaceMm ? 0.0 : std::round(raw * 10) / 10;
            if (dy != 0)
                m.NewY = std::round((m.OldY + dy) * 10000) / 10000;
        }
        const auto xi = std::find(xLines.begin(), xLines.end(), line);
        if (xi != xLines.end())
            m.NewX = m.OldX + int(std::lround(fit.DX[size_t(xi - xLines.begin())] / k));
        if (m.NewX != m.OldX || m.NewY != m.OldY)
            result.Moved.append(m);
    }
    result.Seconds = double(timer.nsecsElapsed()) / 1e9;
    return result;
}

void ApplyLineMoves(TLineSet &lines, const QList<TLineMove> &moves, bool back)
{
    auto apply = [&](const TLineMove &m) {
        m.Line->SetX(back ? m.OldX : m.NewX);
        m.Line->SetY(back ? m.OldY : m.NewY);
        m.Line->ReScale();
        const TPart part = m.Line->Part();
        lines.UpdateLinkedLines(m.Line, lines.ListOf(part));
    };
    if (back)
        for (auto it = moves.rbegin(); it != moves.rend(); ++it)
            apply(*it);
    else
        for (const TLineMove &m : moves)
            apply(m);
    lines.UpdateCenters();
}

QString FitLineName(const TImgLine *line)
{
    const QString human = line->AccessibleName();
    return human == line->Name() ? human : QStringLiteral("%1 (%2)").arg(human, line->Name());
}

QString LineMoveText(const TLineMove &m)
{
    const TLocaleFormat &f = TLocaleFormat::current();
    QStringList parts;
    if (m.NewX != m.OldX)
        parts << QStringLiteral("X %1 → %2 мм (%3%4)")
                     .arg(m.OldX)
                     .arg(m.NewX)
                     .arg(m.NewX > m.OldX ? QStringLiteral("+") : QString())
                     .arg(m.NewX - m.OldX);
    if (m.NewY != m.OldY)
        parts << QStringLiteral("Y %1 → %2 мм (%3%4)")
                     .arg(f.FormatFixed(m.OldY, 0, 1), f.FormatFixed(m.NewY, 0, 1),
                          m.NewY > m.OldY ? QStringLiteral("+") : QString(),
                          f.FormatFixed(m.NewY - m.OldY, 0, 1));
    return FitLineName(m.Line) + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

} // namespace blanker
