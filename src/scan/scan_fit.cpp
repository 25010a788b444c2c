#include "scan/scan_fit.h"

#include "layout/img_line.h"
#include "layout/line_set.h"
#include "render/spread_renderer.h"
#include "scan/rule_ink.h"
#include "scan/scan_reader.h"
#include "text/locale_format.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace blanker {

namespace {

// How far a line is looked for from where the layout has it.
constexpr double kReachMm = 6.0;
// A rule found closer than this to its line leaves the line where it is:
// less than a printer's placement varies.
constexpr double kInPlaceMm = 0.2;
// What a millimetre away from the layout costs, in rules' worth of ink: ties
// go to the nearer place.
constexpr double kPenaltyPerMm = 0.02;
// A line's own rule shows when it has at least this share of a printed
// rule's ink where the fit puts it; its ends, this share of a sharp end.
constexpr double kOwnInk = 0.5;
constexpr double kOwnEnds = 0.4;
// A second place at least kApartMm away that gains this share of what the
// best one gains makes a move ambiguous.
constexpr double kAmbiguous = 0.75;
constexpr double kApartMm = 1.0;
// The rows a line shares with others must show at least this share.
constexpr double kRowsShown = 0.5;
// Of two places of the sheet the rules met about as well, the one where the
// fitted lines show this much more of the rules' weight is the sheet's.
constexpr double kRivalMargin = 0.03;
// A move across is taken to whole millimetres when it is this close to one.
constexpr double kWholeMm = 0.3;
// Lines found off alike, at least this share of them, tell the placement's
// own error.
constexpr double kCommonShare = 0.35;
// The fit is doubtful when fewer of the spread's lines than this share are
// found, or when at least kAlike of those found moved alike.
constexpr double kFewFound = 0.6;
constexpr double kAlike = 0.8;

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
    TSavedDrawing(const TSavedDrawing &) = delete;
    TSavedDrawing &operator=(const TSavedDrawing &) = delete;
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

// One rule of the blank and how it follows the lines.
struct TModelRule {
    TRule Base; // millimetres, with every line where it is
    bool Across = false;
    bool Down = false;
    double Weight = 0;            // by its length; 0: too short to tell anything
    std::vector<double> AY1, AY2; // per Y parameter: how the rule's ends' Y follow it
    std::vector<double> AX1, AX2; // per X parameter
};

class TFitter {
public:
    TFitter(const TRuleInk &ink, std::vector<TModelRule> rules, int yParams, int xParams);

    // Offsets of the parameters, in pixels.
    std::vector<int> DY, DX;
    // Parameters left at 0: their line was not found.
    std::vector<char> YFrozen, XFrozen;

    void FitY();
    void FitX();
    // Whether a parameter's place is borne out: its own rule shows there,
    // no second place nearly as good, its shared rules show too.
    bool YHolds(int p, int own) const;
    bool XHolds(int p, int own) const;
    // The share of the rules' weight that shows where the fit puts them.
    double Explained() const;
    double K() const { return FK; }

private:
    double Y1(int r) const;
    double Y2(int r) const;
    double X1(int r) const;
    double X2(int r) const;
    // Evidence of a rule at the given place, 0..1 of a printed rule.
    double AcrossInk(double y, double x1, double x2) const;
    double AcrossEnds(double y, double x1, double x2) const;
    double DownInk(double x, double y1, double y2) const;
    double DownEnds(double x, double y1, double y2) const;
    // What the rule says about Y (or X) with parameter p moved by `delta` from where it is.
    double YEvidence(int r, int p, int delta) const;
    double XEvidence(int r, int p, int delta) const;
    // The same with several parameters moved together.
    double YEvidence(int r, const std::vector<int> &params, int delta) const;
    double XEvidence(int r, const std::vector<int> &params, int delta) const;
    // How a parameter's rules fare with it at each offset within reach.
    std::vector<double> YProfile(int p) const;
    std::vector<double> XProfile(int p) const;
    bool Holds(const std::vector<double> &profile, int at, bool moved) const;

    void Fit(bool y);

    // What a rule showed where it was looked at before: the search looks at
    // the same rows (or columns) many times. Kept for one place of the rule
    // the other way; another place starts afresh.
    struct TSeen {
        int Key1 = INT_MIN;
        int Key2 = INT_MIN;
        int Origin = 0;
        std::vector<float> Values;
    };
    double Remembered(std::vector<TSeen> &seen, int r, int key1, int key2, int at,
                      const std::function<double()> &measure) const;

    const TRuleInk &FInk;
    mutable std::vector<TSeen> FAcrossSeen, FEndsSeen, FDownSeen;
    std::vector<TModelRule> FRules;
    double FK = 0;
    double FLevel = 1;
    int FReach = 0;
    double FPenalty = 0; // per pixel
    int FYParams = 0, FXParams = 0;
};

TFitter::TFitter(const TRuleInk &ink, std::vector<TModelRule> rules, int yParams, int xParams)
    : DY(size_t(yParams), 0)
    , DX(size_t(xParams), 0)
    , YFrozen(size_t(yParams), 0)
    , XFrozen(size_t(xParams), 0)
    , FInk(ink)
    , FRules(std::move(rules))
    , FK(ink.K())
    , FLevel(ink.RuleLevel())
    , FReach(int(std::lround(kReachMm * ink.K())))
    , FPenalty(kPenaltyPerMm / ink.K())
    , FYParams(yParams)
    , FXParams(xParams)
{
    FAcrossSeen.resize(FRules.size());
    FEndsSeen.resize(FRules.size());
    FDownSeen.resize(FRules.size());
}

double TFitter::Remembered(std::vector<TSeen> &seen, int r, int key1, int key2, int at,
                           const std::function<double()> &measure) const
{
    TSeen &s = seen[size_t(r)];
    if (s.Key1 != key1 || s.Key2 != key2 || s.Values.empty()) {
        s.Key1 = key1;
        s.Key2 = key2;
        s.Origin = at - 3 * FReach;
        s.Values.assign(size_t(6 * FReach + 1), std::numeric_limits<float>::quiet_NaN());
    }
    const int i = at - s.Origin;
    if (i < 0 || i >= int(s.Values.size()))
        return measure();
    float &v = s.Values[size_t(i)];
    if (std::isnan(v))
        v = float(measure());
    return v;
}

double TFitter::Y1(int r) const
{
    const TModelRule &m = FRules[size_t(r)];
    double y = m.Base.Y1 * FK;
    for (int p = 0; p < FYParams; ++p)
        y += m.AY1[size_t(p)] * DY[size_t(p)];
    return y;
}

double TFitter::Y2(int r) const
{
    const TModelRule &m = FRules[size_t(r)];
    double y = m.Base.Y2 * FK;
    for (int p = 0; p < FYParams; ++p)
        y += m.AY2[size_t(p)] * DY[size_t(p)];
    return y;
}

double TFitter::X1(int r) const
{
    const TModelRule &m = FRules[size_t(r)];
    double x = m.Base.X1 * FK;
    for (int q = 0; q < FXParams; ++q)
        x += m.AX1[size_t(q)] * DX[size_t(q)];
    return x;
}

double TFitter::X2(int r) const
{
    const TModelRule &m = FRules[size_t(r)];
    double x = m.Base.X2 * FK;
    for (int q = 0; q < FXParams; ++q)
        x += m.AX2[size_t(q)] * DX[size_t(q)];
    return x;
}

int Px(double v)
{
    return int(std::lround(v));
}

double TFitter::AcrossInk(double y, double x1, double x2) const
{
    return std::min(1.0, FInk.Along(Px(y), Px(x1), Px(x2)) / FLevel);
}

double TFitter::AcrossEnds(double y, double x1, double x2) const
{
    return std::clamp(FInk.Ends(Px(y), Px(x1), Px(x2)) / FLevel, -0.5, 1.0);
}

double TFitter::DownInk(double x, double y1, double y2) const
{
    const double margin = 1.5 * FK; // where the rows cross it
    return std::min(1.0, FInk.Down(Px(x), Px(std::min(y1, y2) + margin), Px(std::max(y1, y2) - margin)) / FLevel);
}

double TFitter::DownEnds(double x, double y1, double y2) const
{
    return std::clamp(FInk.VerticalEnds(Px(x), Px(y1), Px(y2)) / FLevel, -0.5, 1.0);
}

// Y is told by a rule across (its ink) and by a rule down (its ends).
double TFitter::YEvidence(int r, const std::vector<int> &params, int delta) const
{
    const TModelRule &m = FRules[size_t(r)];
    double a1 = 0, a2 = 0;
    for (int p : params) {
        a1 += m.AY1[size_t(p)];
        a2 += m.AY2[size_t(p)];
    }
    const double y1 = Y1(r) + a1 * delta, y2 = Y2(r) + a2 * delta;
    if (m.Across) {
        const int x1 = Px(X1(r)), x2 = Px(X2(r)), row = Px(y1);
        return m.Weight * Remembered(FAcrossSeen, r, x1, x2, row, [&] { return AcrossInk(row, x1, x2); });
    }
    return m.Weight * DownEnds(X1(r), y1, y2);
}

double TFitter::YEvidence(int r, int p, int delta) const
{
    return YEvidence(r, std::vector<int>{p}, delta);
}

// X is told by a rule across (its ends) and by a rule down (its ink).
double TFitter::XEvidence(int r, const std::vector<int> &params, int delta) const
{
    const TModelRule &m = FRules[size_t(r)];
    double a1 = 0, a2 = 0;
    for (int q : params) {
        a1 += m.AX1[size_t(q)];
        a2 += m.AX2[size_t(q)];
    }
    const double x1 = X1(r) + a1 * delta, x2 = X2(r) + a2 * delta;
    if (m.Across) {
        const int row = Px(Y1(r)), left = Px(x1), right = Px(x2);
        return m.Weight * Remembered(FEndsSeen, r, row, right - left, left, [&] { return AcrossEnds(row, left, right); });
    }
    const int top = Px(Y1(r)), bottom = Px(Y2(r)), column = Px(x1);
    return m.Weight * Remembered(FDownSeen, r, top, bottom, column, [&] { return DownInk(column, top, bottom); });
}

double TFitter::XEvidence(int r, int p, int delta) const
{
    return XEvidence(r, std::vector<int>{p}, delta);
}

// Greedy: the move that gains most first, a group of parameters at a time
// (the whole spread, the lines that share rules, each line), so that a part
// whose rows line up one row off does not win over the line that truly moved.
void TFitter::Fit(bool y)
{
    const int params = y ? FYParams : FXParams;
    std::vector<int> &d = y ? DY : DX;
    const std::vector<char> &frozen = y ? YFrozen : XFrozen;
    auto slopes = [&](const TModelRule &m, int p) {
        return y ? std::abs(m.AY1[size_t(p)]) + std::abs(m.AY2[size_t(p)])
                 : std::abs(m.AX1[size_t(p)]) + std::abs(m.AX2[size_t(p)]);
    };
    std::vector<std::vector<int>> moves(static_cast<size_t>(params));
    for (int r = 0; r < int(FRules.size()); ++r)
        if (FRules[size_t(r)].Weight > 0)
            for (int p = 0; p < params; ++p)
                if (!frozen[size_t(p)] && slopes(FRules[size_t(r)], p) != 0)
                    moves[size_t(p)].push_back(r);
    std::vector<std::vector<int>> groups;
    {
        std::vector<int> all;
        for (int p = 0; p < params; ++p)
            if (!frozen[size_t(p)])
                all.push_back(p);
        groups.push_back(all);
        std::set<std::pair<int, int>> pairs;
        for (const TModelRule &m : FRules) {
            std::vector<int> ps;
            for (int p = 0; p < params; ++p)
                if (!frozen[size_t(p)] && m.Weight > 0 && slopes(m, p) != 0)
                    ps.push_back(p);
            for (size_t i = 0; i < ps.size(); ++i)
                for (size_t j = i + 1; j < ps.size(); ++j)
                    pairs.insert({ps[i], ps[j]});
        }
        for (const auto &pr : pairs)
            groups.push_back({pr.first, pr.second});
        for (int p = 0; p < params; ++p)
            if (!frozen[size_t(p)])
                groups.push_back({p});
    }
    struct TGroup {
        std::vector<int> Params;
        std::vector<int> Rules;
    };
    std::vector<TGroup> prepared;
    for (const std::vector<int> &g : groups) {
        TGroup t;
        t.Params = g;
        for (int p : g)
            t.Rules.insert(t.Rules.end(), moves[size_t(p)].begin(), moves[size_t(p)].end());
        std::sort(t.Rules.begin(), t.Rules.end());
        t.Rules.erase(std::unique(t.Rules.begin(), t.Rules.end()), t.Rules.end());
        if (!t.Rules.empty())
            prepared.push_back(std::move(t));
    }
    auto bestMove = [&](const TGroup &g, int *bestDelta) {
        auto value = [&](int delta) {
            double s = 0;
            for (int r : g.Rules)
                s += y ? YEvidence(r, g.Params, delta) : XEvidence(r, g.Params, delta);
            for (int p : g.Params)
                s -= FPenalty * std::abs(d[size_t(p)] + delta);
            return s;
        };
        const double now = value(0);
        double best = now;
        *bestDelta = 0;
        int lo = -FReach, hi = FReach;
        for (int p : g.Params) { // no line further than the reach from the layout
            lo = std::max(lo, -FReach - d[size_t(p)]);
            hi = std::min(hi, FReach - d[size_t(p)]);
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
    std::vector<double> gain(prepared.size());
    std::vector<int> delta(prepared.size());
    std::vector<char> stale(prepared.size(), 1);
    for (int step = 0; step < 400 && !prepared.empty(); ++step) {
        for (size_t i = 0; i < prepared.size(); ++i)
            if (stale[i]) {
                gain[i] = bestMove(prepared[i], &delta[i]);
                stale[i] = 0;
            }
        const size_t top = size_t(std::max_element(gain.begin(), gain.end()) - gain.begin());
        if (gain[top] <= 1e-9 || delta[top] == 0)
            break;
        for (int p : prepared[top].Params)
            d[size_t(p)] += delta[top];
        // Groups that share a rule or a parameter with the moved one look again.
        std::vector<char> touched(FRules.size(), 0);
        for (int r : prepared[top].Rules)
            touched[size_t(r)] = 1;
        for (size_t i = 0; i < prepared.size(); ++i) {
            for (int r : prepared[i].Rules)
                if (touched[size_t(r)]) {
                    stale[i] = 1;
                    break;
                }
            for (int p : prepared[i].Params)
                if (std::find(prepared[top].Params.begin(), prepared[top].Params.end(), p)
                    != prepared[top].Params.end())
                    stale[i] = 1;
        }
    }
}

void TFitter::FitY()
{
    Fit(true);
}

void TFitter::FitX()
{
    Fit(false);
}

std::vector<double> TFitter::YProfile(int p) const
{
    std::vector<double> profile(size_t(2 * FReach + 1), 0.0);
    for (int r = 0; r < int(FRules.size()); ++r) {
        const TModelRule &m = FRules[size_t(r)];
        if (m.Weight == 0 || (m.AY1[size_t(p)] == 0 && m.AY2[size_t(p)] == 0))
            continue;
        for (int t = -FReach; t <= FReach; ++t)
            profile[size_t(t + FReach)] += YEvidence(r, p, t - DY[size_t(p)]);
    }
    return profile;
}

std::vector<double> TFitter::XProfile(int p) const
{
    std::vector<double> profile(size_t(2 * FReach + 1), 0.0);
    for (int r = 0; r < int(FRules.size()); ++r) {
        const TModelRule &m = FRules[size_t(r)];
        if (m.Weight == 0 || (m.AX1[size_t(p)] == 0 && m.AX2[size_t(p)] == 0))
            continue;
        for (int t = -FReach; t <= FReach; ++t)
            profile[size_t(t + FReach)] += XEvidence(r, p, t - DX[size_t(p)]);
    }
    return profile;
}

// A place `at` (pixels from the layout) is borne out by `profile` when no
// other place at least kApartMm from it gains nearly as much over what the
// rules give at a typical place; a line that stays needs no such margin.
bool TFitter::Holds(const std::vector<double> &profile, int at, bool moved) const
{
    if (!moved)
        return true;
    std::vector<double> sorted = profile;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double base = sorted[sorted.size() / 2];
    const double best = profile[size_t(at + FReach)] - base;
    if (best <= 0)
        return false;
    const int apart = int(std::lround(kApartMm * FK));
    for (int t = -FReach; t <= FReach; ++t) {
        if (std::abs(t - at) < apart)
            continue;
        const double v = profile[size_t(t + FReach)];
        const bool peak = (t == -FReach || v >= profile[size_t(t + FReach - 1)])
                          && (t == FReach || v >= profile[size_t(t + FReach + 1)]);
        if (peak && v - base >= kAmbiguous * best)
            return false;
    }
    return true;
}

bool TFitter::YHolds(int p, int own) const
{
    const TModelRule &o = FRules[size_t(own)];
    if (!o.Across || o.Weight == 0 || AcrossInk(Y1(own), X1(own), X2(own)) < kOwnInk)
        return false;
    // The rows it shares with other lines show too.
    double shown = 0, all = 0;
    for (int r = 0; r < int(FRules.size()); ++r) {
        const TModelRule &m = FRules[size_t(r)];
        if (r == own || !m.Across || m.Weight == 0 || m.AY1[size_t(p)] == 0)
            continue;
        all += m.Weight;
        if (AcrossInk(Y1(r), X1(r), X2(r)) >= kOwnInk)
            shown += m.Weight;
    }
    if (all >= 1.5 && shown < kRowsShown * all)
        return false;
    const bool moved = std::abs(DY[size_t(p)]) >= kInPlaceMm * FK;
    return Holds(YProfile(p), DY[size_t(p)], moved);
}

bool TFitter::XHolds(int p, int own) const
{
    const TModelRule &o = FRules[size_t(own)];
    if (o.Weight == 0)
        return false;
    if (o.Across ? AcrossEnds(Y1(own), X1(own), X2(own)) < kOwnEnds : DownInk(X1(own), Y1(own), Y2(own)) < kOwnInk)
        return false;
    const bool moved = std::abs(DX[size_t(p)]) >= 0.5 * FK; // X is kept in whole millimetres
    return Holds(XProfile(p), DX[size_t(p)], moved);
}

double TFitter::Explained() const
{
    double shown = 0, all = 0;
    for (int r = 0; r < int(FRules.size()); ++r) {
        const TModelRule &m = FRules[size_t(r)];
        if (m.Weight == 0)
            continue;
        all += m.Weight;
        shown += m.Weight * (m.Across ? AcrossInk(Y1(r), X1(r), X2(r)) : DownInk(X1(r), Y1(r), Y2(r)));
    }
    return all > 0 ? shown / all : 0;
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

TScanFit FitLinesToSheet(TAppState &state, const TSharedData &shared, TPart part, const QImage &sheet, double dpi,
                         bool correctPlacement)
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
    std::vector<TModelRule> rules;
    for (const TRule &r : base) {
        TModelRule m;
        m.Base = r;
        m.Across = r.Y1 == r.Y2 && r.X2 != r.X1;
        m.Down = r.X1 == r.X2 && r.Y1 != r.Y2;
        const double len = m.Across ? std::abs(r.X2 - r.X1) : std::abs(r.Y2 - r.Y1);
        m.Weight = std::min(len, 40.0) / 40.0;
        if ((!m.Across && !m.Down) || (m.Down && len < 8) || (m.Across && len < 3))
            m.Weight = 0;
        m.AY1.assign(yLines.size(), 0);
        m.AY2.assign(yLines.size(), 0);
        m.AX1.assign(xLines.size(), 0);
        m.AX2.assign(xLines.size(), 0);
        rules.push_back(std::move(m));
    }
    // What a millimetre of each line does to the rules.
    for (size_t p = 0; p < yLines.size(); ++p) {
        TImgLine *line = yLines[p];
        const double y = line->StoredY();
        line->SetY(y + 1);
        L.UpdateLinkedLines(line, lines);
        const QList<TRule> moved = Record(renderer, state.Draw, part);
        line->SetY(y);
        L.UpdateLinkedLines(line, lines);
        if (moved.size() != base.size())
            continue;
        for (int r = 0; r < base.size(); ++r) {
            rules[size_t(r)].AY1[p] = moved[r].Y1 - base[r].Y1;
            rules[size_t(r)].AY2[p] = moved[r].Y2 - base[r].Y2;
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
        if (moved.size() != base.size())
            continue;
        for (int r = 0; r < base.size(); ++r) {
            rules[size_t(r)].AX1[q] = moved[r].X1 - base[r].X1;
            rules[size_t(r)].AX2[q] = moved[r].X2 - base[r].X2;
        }
    }
    Record(renderer, state.Draw, part); // the lines' texts and lengths as they were

    std::vector<int> ownY(yLines.size(), -1), ownX(xLines.size(), -1);
    for (size_t p = 0; p < yLines.size(); ++p)
        ownY[p] = OwnRule(base, yLines[p]);
    for (size_t q = 0; q < xLines.size(); ++q)
        ownX[q] = OwnRule(base, xLines[q]);

    const TRuleInk ink(sheet, dpi);
    TFitter fit(ink, std::move(rules), int(yLines.size()), int(xLines.size()));
    // A line without a rule of its own cannot be found.
    for (size_t p = 0; p < yLines.size(); ++p)
        if (ownY[p] < 0)
            fit.YFrozen[p] = 1;
    for (size_t q = 0; q < xLines.size(); ++q)
        if (ownX[q] < 0)
            fit.XFrozen[q] = 1;

    // Fitted, then each line's evidence weighed; a line that fails is left
    // where it is and the rest fitted again without it.
    auto yIndex = [&](const TImgLine *line) {
        const auto it = std::find(yLines.begin(), yLines.end(), line);
        return it == yLines.end() ? -1 : int(it - yLines.begin());
    };
    auto xIndex = [&](const TImgLine *line) {
        const auto it = std::find(xLines.begin(), xLines.end(), line);
        return it == xLines.end() ? -1 : int(it - xLines.begin());
    };
    QSet<const TImgLine *> lost;
    for (int round = 0; round < 12; ++round) {
        std::fill(fit.DY.begin(), fit.DY.end(), 0);
        std::fill(fit.DX.begin(), fit.DX.end(), 0);
        fit.FitY();
        fit.FitX();
        bool changed = false;
        for (TImgLine *line : lines) {
            if (lost.contains(line))
                continue;
            const int p = yIndex(line), q = xIndex(line);
            const bool yOk = p < 0 || (!fit.YFrozen[size_t(p)] && fit.YHolds(p, ownY[size_t(p)]));
            const bool xOk = q < 0 || (!fit.XFrozen[size_t(q)] && fit.XHolds(q, ownX[size_t(q)]));
            if (yOk && xOk)
                continue;
            lost.insert(line);
            if (p >= 0)
                fit.YFrozen[size_t(p)] = 1;
            if (q >= 0)
                fit.XFrozen[size_t(q)] = 1;
            changed = true;
        }
        if (!changed)
            break;
    }
    for (size_t p = 0; p < yLines.size(); ++p)
        if (fit.YFrozen[p])
            fit.DY[p] = 0;
    for (size_t q = 0; q < xLines.size(); ++q)
        if (fit.XFrozen[q])
            fit.DX[q] = 0;

    const double k = dpi / 25.4;
    // The placement's own error: most lines found off by the same little,
    // the sheet is that much off; taken out of the lines' moves.
    if (correctPlacement) {
        auto common = [&](const std::vector<int> &d, const std::vector<char> &frozen, double tolMm, double mostMm) {
            int best = 0, bestCount = 0, found = 0;
            for (size_t i = 0; i < d.size(); ++i) {
                if (frozen[i])
                    continue;
                ++found;
                int count = 0;
                for (size_t j = 0; j < d.size(); ++j)
                    count += !frozen[j] && std::abs(d[j] - d[i]) <= tolMm * k;
                if (count > bestCount || (count == bestCount && std::abs(d[i]) < std::abs(best))) {
                    bestCount = count;
                    best = d[i];
                }
            }
            if (bestCount < std::max(2.0, kCommonShare * found) || std::abs(best) > mostMm * k)
                return 0;
            // The middle of the lines near it.
            std::vector<int> near;
            for (size_t j = 0; j < d.size(); ++j)
                if (!frozen[j] && std::abs(d[j] - best) <= tolMm * k)
                    near.push_back(d[j]);
            std::nth_element(near.begin(), near.begin() + near.size() / 2, near.end());
            return near[near.size() / 2];
        };
        const int cy = common(fit.DY, fit.YFrozen, 0.15, 0.6), cx = common(fit.DX, fit.XFrozen, 0.3, 1.0);
        for (size_t p = 0; p < yLines.size(); ++p)
            if (!fit.YFrozen[p])
                fit.DY[p] -= cy;
        for (size_t q = 0; q < xLines.size(); ++q)
            if (!fit.XFrozen[q])
                fit.DX[q] -= cx;
        result.PlacementCorrectionMm = QPointF(cx / k, cy / k);
    }
    // A line found across between two whole millimetres cannot be put on
    // either: it stays.
    for (size_t q = 0; q < xLines.size(); ++q) {
        const double mm = fit.DX[q] / k;
        if (!fit.XFrozen[q] && std::abs(mm - std::round(mm)) > kWholeMm) {
            lost.insert(xLines[q]);
            fit.DX[q] = 0;
            const int p = yIndex(xLines[q]);
            if (p >= 0)
                fit.DY[size_t(p)] = 0;
        }
    }
    result.Explained = fit.Explained();
    for (TImgLine *line : lines) {
        if (lost.contains(line)) {
            result.NotFound.append(line);
            continue;
        }
        TLineMove m{line, line->StoredX(), line->StoredY(), line->StoredX(), line->StoredY()};
        const int p = yIndex(line), q = xIndex(line);
        if (p >= 0) {
            const double raw = fit.DY[size_t(p)] / k;
            const double dy = std::abs(raw) < kInPlaceMm ? 0.0 : std::round(raw * 10) / 10;
            if (dy != 0)
                m.NewY = std::round((m.OldY + dy) * 10000) / 10000;
        }
        if (q >= 0)
            m.NewX = m.OldX + int(std::lround(fit.DX[size_t(q)] / k));
        if (m.NewX != m.OldX || m.NewY != m.OldY)
            result.Moved.append(m);
        else
            result.InPlace.append(line);
    }
    result.Seconds = double(timer.nsecsElapsed()) / 1e9;
    return result;
}

TScanFit FitLinesToScan(TAppState &state, const TSharedData &shared, TPart part, const TScanImage &scan,
                        const TScanPlacement &placement)
{
    QElapsedTimer timer;
    timer.start();
    const QImage sheet = StraightenedSheet(scan.Gray, scan.Dpi, placement, scan.Dpi);
    // A sheet placed by its rules is placed to the fit's own measure; the
    // paper's edges are a measure of their own (and a hand shift the user's).
    const bool correct = placement.PlacedBy != TPlacedBy::PaperEdges && placement.ShiftXMm == 0
                         && placement.ShiftYMm == 0;
    TScanFit fit = FitLinesToSheet(state, shared, part, sheet, scan.Dpi, correct);
    fit.Placement = placement;
    if (!fit.PlacementCorrectionMm.isNull()) {
        const double k = scan.Dpi / 25.4, a = placement.AngleDeg * std::numbers::pi / 180;
        const QPointF c = fit.PlacementCorrectionMm * k;
        fit.Placement.CornerX += std::cos(a) * c.x() - std::sin(a) * c.y();
        fit.Placement.CornerY += std::sin(a) * c.x() + std::cos(a) * c.y();
    }
    const TLocaleFormat &f = TLocaleFormat::current();
    if (placement.PlacedBy == TPlacedBy::ScanCorner)
        fit.Doubts << QStringLiteral("аркуш на скані не знайдено ні за краями паперу, ні за лініями бланка");
    else if (placement.Doubtful)
        fit.Doubts << QStringLiteral("лінії бланка майже однаково збігаються зі сканом у кількох місцях, тож "
                                     "положення аркуша непевне");
    if (fit.Lines() > 0 && fit.Found() < kFewFound * double(fit.Lines()))
        fit.Doubts << QStringLiteral("знайдено лише %1 з %2 ліній").arg(fit.Found()).arg(fit.Lines());
    // Nearly all the lines moved alike, down or across: the sheet is placed
    // wrong, not the lines. Counted among the lines found that can move so.
    auto alike = [&](bool down) -> bool {
        QList<double> moves;
        for (const TLineMove &m : fit.Moved)
            if (down ? HasOwnY(m.Line) : HasOwnX(m.Line))
                moves << (down ? m.NewY - m.OldY : double(m.NewX - m.OldX));
        qsizetype able = 0;
        for (TImgLine *line : fit.InPlace)
            able += down ? HasOwnY(line) : HasOwnX(line);
        able += moves.size();
        double common = 0;
        qsizetype most = 0;
        for (const double a : moves) {
            qsizetype n = 0;
            for (const double b : moves)
                n += a != 0 && std::abs(a - b) <= 0.2;
            if (n > most) {
                most = n;
                common = a;
            }
        }
        if (able < 4 || most < kAlike * double(able))
            return false;
        fit.Doubts << QStringLiteral("%1 з %2 знайдених ліній зсунуто однаково (на %3 мм по %4), тож, найпевніше, не "
                                     "на місці скан, а не лінії")
                          .arg(most)
                          .arg(able)
                          .arg(f.FormatFixed(common, 0, down ? 1 : 0), down ? QStringLiteral("Y") : QStringLiteral("X"));
        return true;
    };
    // A sheet placed by its rules is placed by the lines' rules: when no line
    // found stays where it is, down or across, nothing on the scan tells the
    // sheet a little off from all the lines moved by that little more.
    auto unconfirmed = [&](bool down) {
        if (placement.PlacedBy != TPlacedBy::BlankRules)
            return;
        qsizetype able = 0, stayed = 0;
        for (TImgLine *line : fit.InPlace)
            if (down ? HasOwnY(line) : HasOwnX(line)) {
                ++able;
                ++stayed;
            }
        for (const TLineMove &m : fit.Moved)
            if (down ? HasOwnY(m.Line) : HasOwnX(m.Line)) {
                ++able;
                stayed += down ? m.NewY == m.OldY : m.NewX == m.OldX;
            }
        if (able < 2 || stayed > 0)
            return;
        fit.Doubts << QStringLiteral("аркуш знайдено за лініями бланка, а жодна зі знайдених ліній не лишилася на "
                                     "місці по %1, тож місце аркуша по %1 непевне: усі лінії могли зсунутися на "
                                     "частку міліметра разом")
                          .arg(down ? QStringLiteral("Y") : QStringLiteral("X"));
    };
    if (!alike(true))
        unconfirmed(true);
    if (!alike(false))
        unconfirmed(false);
    fit.Seconds = double(timer.nsecsElapsed()) / 1e9;
    return fit;
}

TScanPlacement PlaceBlank(TAppState &state, const TSharedData &shared, TPart part, const TScanImage &scan)
{
    TScanPlacement placement = FindScanPlacement(scan.Gray, scan.Dpi, BlankRules(state, shared, part));
    if (!placement.HasRival)
        return placement;
    TScanPlacement rival = placement;
    rival.CornerX = placement.RivalX;
    rival.CornerY = placement.RivalY;
    const double here = FitLinesToScan(state, shared, part, scan, placement).Explained;
    const double there = FitLinesToScan(state, shared, part, scan, rival).Explained;
    if (there > here)
        placement = rival;
    placement.Doubtful = std::abs(there - here) < kRivalMargin;
    placement.HasRival = false;
    return placement;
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

QString FitCountsText(const TScanFit &fit)
{
    return QStringLiteral("Переміщено ліній: %1, на місці: %2, не знайдено: %3 (з %4).")
        .arg(fit.Moved.size())
        .arg(fit.InPlace.size())
        .arg(fit.NotFound.size())
        .arg(fit.Lines());
}

} // namespace blanker
