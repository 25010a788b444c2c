/*
 * Builds, owns and keeps in order the layout lines of the blank. Make creates each line with the
 * shared drawing state `FState.Draw` and stores it in FLines, which owns it; the named members and
 * the three spread lists hold only raw pointers to the same objects. CreateLayoutLines builds the
 * lines once, in their three-part places. SetLinePage and SetPartsMode then move lines between a
 * spread's list and HiddenLines, and SetPartsMode also swaps line lengths between 80 and 134.
 * UpdateLinkedLines carries a moved line's X, Y or vertical span over to the lines that hang on
 * it.
 */
#include "layout/line_set.h"

#include "render/page_painter.h"

namespace blanker {

// No line exists until CreateLayoutLines runs, so Created() is false and every named member is
// null up to then.
TLineSet::TLineSet(TAppState &state, QObject *parent)
    : QObject(parent)
    , FState(state)
{
}

// This is the same Draw state Make hands to every line, so a zoom change made here reaches every
// line through ReScaleAll.
const TDrawState &TLineSet::Scale() const
{
    return FState.Draw;
}

TLineSet::~TLineSet()
{
    // The lists hold plain pointers into FLines; empty them first.
    TitulLines.clear();
    BackLines.clear();
    HiddenLines.clear();
}

template <class T, class... Args>
T *TLineSet::Make(Args &&...args)
{
    // The drawing state always comes first, then the caller's arguments. The pointer returned
    // stays valid while the set lives, because the vector holds unique_ptrs and growing it moves
    // only the pointers.
    auto line = std::make_unique<T>(FState.Draw, std::forward<Args>(args)...);
    T *raw = line.get();
    FLines.push_back(std::move(line));
    return raw;
}

void TLineSet::CreateLayoutLines()
{
    // FLines is non-empty after a first run, so a second call returns here instead of making
    // duplicate lines.
    if (Created())
        return;
    const QString none;
    SeriaLine = Make<TImgLine>(QStringLiteral("SeriaLine"), pTitul, 16, QStringLiteral("Серія диплома"), none);
    // A linked line takes the line it follows as a constructor argument, so that line must already
    // exist: SeriaLine is made before NumberLine, and DayLine before MonthLine and YearLine.
    NumberLine = Make<TYLnkImgLine>(QStringLiteral("NumberLine"), pTitul, SeriaLine, 19,
                                    QStringLiteral("Номер диплома"), QStringLiteral("№ "));
    SurnameLine = Make<TImgLine>(QStringLiteral("SurnameLine"), pTitul, 80, QStringLiteral("Прізвище"),
                                 QStringLiteral("Прізвище "));
    LowerRightLine = Make<TXLnkImgLine>(QStringLiteral("LowerRightLine"), pTitul, SurnameLine, 80,
                                        QStringLiteral("Остання лінія правої частини"), none);
    DiplomNameLine = Make<TXLnkImgLine>(QStringLiteral("DiplomNameLine"), pTitul, SurnameLine, 80,
                                        QStringLiteral("Назва диплома"), none);
    InstTypeLine = Make<TImgLine>(QStringLiteral("InstTypeLine"), pTitul, 80, QStringLiteral("Тип закладу освіти"),
                                  QStringLiteral("Тип закладу освіти "));
    LowerCenterLine = Make<TXLnkImgLine>(QStringLiteral("LowerCenterLine"), pTitul, InstTypeLine, 80,
                                         QStringLiteral("Остання лінія додаткової інформації"), none);
    QWorkFirstLine = Make<TImgLine>(QStringLiteral("QWorkFirstLine"), pTitul, 80,
                                    QStringLiteral("Перша лінія кваліфікаційної роботи"), none);
    QWorkLastLine = Make<TXLnkImgLine>(QStringLiteral("QWorkLastLine"), pTitul, QWorkFirstLine, 80,
                                       QStringLiteral("Остання лінія кваліфікаційної роботи"), none);
    GosFirstLine = Make<TImgLine>(QStringLiteral("GosFirstLine"), pTitul, 80,
                                  QStringLiteral("Перша лінія державних іспитів"), none);
    GosLastLine = Make<TXLnkImgLine>(QStringLiteral("GosLastLine"), pTitul, GosFirstLine, 80,
                                     QStringLiteral("Остання лінія державних іспитів"), none);
    // A vertical line names a top and a bottom line; UpdateLinkedLines re-positions it whenever
    // either of them moves.
    GosVertLine = Make<TVertImgLine>(QStringLiteral("GosVertLine"), pTitul, GosFirstLine, GosLastLine, 10.0);
    GosVertLine->SetConstHint(QStringLiteral("Межа графи оцінки державних іспитів"));
    AttestationInfoFirstLine = Make<TImgLine>(QStringLiteral("AttestationInfoFirstLine"), pTitul, 80,
                                              QStringLiteral("Перша лінія інформації про атестацію"),
                                              QStringLiteral("Інформація про атестацію здобувача"));
    AttestationInfoLastLine = Make<TXLnkImgLine>(QStringLiteral("AttestationInfoLastLine"), pTitul,
                                                 AttestationInfoFirstLine, 80,
                                                 QStringLiteral("Остання лінія інформації про атестацію"), none);
    VoteDayLine = Make<TImgLine>(QStringLiteral("VoteDayLine"), pTitul, 4, QStringLiteral("Дата рішення комісії"), none);
    VoteMonthLine = Make<TYLnkImgLine>(QStringLiteral("VoteMonthLine"), pTitul, VoteDayLine, 14,
                                       QStringLiteral("Дата рішення комісії"), none);
    VoteYearLine = Make<TYLnkImgLine>(QStringLiteral("VoteYearLine"), pTitul, VoteDayLine, 4,
                                      QStringLiteral("Дата рішення комісії"), none);
    QualLastLine = Make<TImgLine>(QStringLiteral("QualLastLine"), pTitul, 80,
                                  QStringLiteral("Остання лінія присвоєної кваліфікації (ступеня)"), none);
    GolovaLine = Make<TImgLine>(QStringLiteral("GolovaLine"), pTitul, 30, QStringLiteral("Голова комісії"), none);
    PostLine = Make<TImgLine>(QStringLiteral("PostLine"), pTitul, 30, QStringLiteral("Посада керівника"), none);
    DirectorLine = Make<TImgLine>(QStringLiteral("DirectorLine"), pTitul, 30, QStringLiteral("Директор"), none);
    CityLine = Make<TImgLine>(QStringLiteral("CityLine"), pTitul, 40, QStringLiteral("Місто"), none);
    DayLine = Make<TImgLine>(QStringLiteral("DayLine"), pTitul, 6, QStringLiteral("Дата видачі"), none);
    MonthLine = Make<TYLnkImgLine>(QStringLiteral("MonthLine"), pTitul, DayLine, 14, QStringLiteral("Дата видачі"), none);
    YearLine = Make<TYLnkImgLine>(QStringLiteral("YearLine"), pTitul, DayLine, 8, QStringLiteral("Дата видачі"), none);
    RegNumLine = Make<TImgLine>(QStringLiteral("RegNumLine"), pTitul, 15, QStringLiteral("Реєстраційний номер"), none);
    // These two start hidden and are shown only by SetPartsMode(false), together with
    // RightFirstLine.
    FullDateLine = Make<TImgLine>(QStringLiteral("FullDateLine"), pNone, 45, QStringLiteral("Дата видачі"), none);
    LongRegNumLine = Make<TYLnkImgLine>(QStringLiteral("LongRegNumLine"), pNone, FullDateLine, 45,
                                        QStringLiteral("Реєстраційний номер"), none);
    LeftFirstLine = Make<TImgLine>(QStringLiteral("LeftFirstLine"), pBack, 80,
                                   QStringLiteral("Перша лінія лівої частини"), none);
    CenterFirstLine = Make<TImgLine>(QStringLiteral("CenterFirstLine"), pBack, 89,
                                     QStringLiteral("Перша лінія середньої частини"), none);
    RightLastLine = Make<TImgLine>(QStringLiteral("RightLastLine"), pBack, 80,
                                   QStringLiteral("Остання лінія правої частини"), none);
    RightFirstLine = Make<TXLnkImgLine>(QStringLiteral("RightFirstLine"), pNone, RightLastLine, 134,
                                        QStringLiteral("Перша лінія правої частини"), none);

    // The name is built as side plus number plus "VertLine", for example "Left3VertLine". Every
    // vertical of the marks table has RightLastLine as its bottom line.
    auto vert = [&](const char *side, int n, TPart part, TImgLine *top, double flange) {
        return Make<TVertImgLine>(QStringLiteral("%1%2VertLine").arg(QLatin1String(side)).arg(n), part, top,
                                  RightLastLine, flange);
    };
    // Columns 1 and 2 start on the back spread and columns 3 to 6 start hidden. Index 0 of each
    // array stays null.
    LeftVertLines[1] = vert("Left", 1, pBack, LeftFirstLine, 14);
    LeftVertLines[2] = vert("Left", 2, pBack, LeftFirstLine, 14);
    CenterVertLines[1] = vert("Center", 1, pBack, CenterFirstLine, 7.5);
    CenterVertLines[2] = vert("Center", 2, pBack, CenterFirstLine, 7.5);
    // The right-hand verticals hang from CenterFirstLine here; in two-part mode SetPartsMode moves
    // columns 3 to 6 onto RightFirstLine.
    RightVertLines[1] = vert("Right", 1, pBack, CenterFirstLine, 7.5);
    RightVertLines[2] = vert("Right", 2, pBack, CenterFirstLine, 7.5);
    for (int n = 3; n <= 6; ++n)
        LeftVertLines[n] = vert("Left", n, pNone, LeftFirstLine, 14);
    for (int n = 3; n <= 6; ++n)
        CenterVertLines[n] = vert("Center", n, pNone, CenterFirstLine, 7.5);
    for (int n = 3; n <= 6; ++n)
        RightVertLines[n] = vert("Right", n, pNone, CenterFirstLine, 7.5);

    // The lists are rebuilt from each line's Part, so every line ends up in exactly one list, in
    // creation order.
    TitulLines.clear();
    BackLines.clear();
    HiddenLines.clear();
    for (const auto &line : FLines)
        ListOf(line->Part()).append(line.get());
}

// The result is a copy of the pointers, so the caller can reorder or shrink it without touching
// the set.
TImgLineList TLineSet::All() const
{
    TImgLineList all;
    all.reserve(qsizetype(FLines.size()));
    for (const auto &line : FLines)
        all.append(line.get());
    return all;
}

// This is a linear search over creation order, and the first match wins. Letter case is ignored,
// so "seriaLine" finds SeriaLine.
TImgLine *TLineSet::Find(const QString &name) const
{
    for (const auto &line : FLines)
        if (line->Name().compare(name, Qt::CaseInsensitive) == 0)
            return line.get();
    return nullptr;
}

// Only pTitul and pBack have lists of their own; pNone, and any value the switch does not list,
// falls through to HiddenLines.
TImgLineList &TLineSet::ListOf(TPart part)
{
    switch (part) {
    case pTitul:
        return TitulLines;
    case pBack:
        return BackLines;
    case pNone:
        break;
    }
    return HiddenLines;
}

void TLineSet::SetLinePage(TImgLine *line, bool show, TPart page)
{
    // pNone is refused because there is no visible list to show the line on. The call does not
    // check that `page` is the line's own spread.
    if (!line || page == pNone)
        return;
    TImgLineList &pageList = ListOf(page);
    if (show) {
        line->SetPart(page);
        // The contains checks keep a line from being listed twice when the same call is repeated.
        if (!pageList.contains(line))
            pageList.append(line);
        HiddenLines.removeAll(line);
        // The line is rescaled on showing so its picture matches the current zoom, which may have
        // changed while the line was hidden.
        line->ReScale();
    } else {
        line->SetPart(pNone);
        pageList.removeAll(line);
        if (!HiddenLines.contains(line))
            HiddenLines.append(line);
    }
}

bool TLineSet::b3PartsMode() const
{
    return FState.b3PartsMode;
}

// The state's b3PartsMode and DefaultMaketThreeParts are written even when no lines exist yet, and
// the signal is still emitted in that case.
bool TLineSet::SetPartsMode(bool b3Parts)
{
    if (b3Parts == FState.b3PartsMode)
        return false;
    FState.b3PartsMode = b3Parts;
    FState.DefaultMaketThreeParts = b3Parts;
    // For example, switching to three parts sets oldLength to 134 and newLength to 80, so every
    // line now 134 long becomes 80 long. Switching to two parts turns lines of 80 into 134.
    int oldLength = 80;
    int newLength = 134;
    if (Created()) {
        // These six title lines are shown only in three-part mode; in two-part mode FullDateLine
        // and LongRegNumLine appear in their place.
        const QList<TImgLine *> titulThree = {SeriaLine, NumberLine, DayLine, MonthLine, YearLine, RegNumLine};
        if (b3Parts) {
            for (TImgLine *line : titulThree)
                SetLinePage(line, true, pTitul);
            SetLinePage(CenterFirstLine, true, pBack);
            SetLinePage(RightFirstLine, false, pBack);
            SetLinePage(FullDateLine, false, pTitul);
            SetLinePage(LongRegNumLine, false, pTitul);
            for (int n = 3; n <= 6; ++n)
                RightVertLines[n]->SetAssocTopIL(CenterFirstLine);
            oldLength = 134;
            newLength = 80;
        } else {
            for (TImgLine *line : titulThree)
                SetLinePage(line, false, pTitul);
            SetLinePage(CenterFirstLine, false, pBack);
            SetLinePage(RightFirstLine, true, pBack);
            SetLinePage(FullDateLine, true, pTitul);
            SetLinePage(LongRegNumLine, true, pTitul);
            for (int n = 3; n <= 6; ++n)
                RightVertLines[n]->SetAssocTopIL(RightFirstLine);
        }
        // All three lists are scanned, so hidden lines are resized too and come back at the right
        // length when shown. Only an exact match with oldLength changes, so CenterFirstLine at 89
        // keeps its length.
        for (TImgLineList *list : {&TitulLines, &BackLines, &HiddenLines})
            for (TImgLine *line : std::as_const(*list))
                if (line->Length() == oldLength) {
                    line->SetLength(newLength);
                    line->ReScale();
                }
        // The centres were taken from the lines before they changed length.
        UpdateCenters();
    }
    // The signal goes out after the lists, lengths and centres are already in place, so handlers
    // see the new layout.
    emit PartsModeChanged(b3Parts);
    return true;
}

void TLineSet::PrintLines(const TImgLineList &list, TPagePainter &painter) const
{
    // Lines print in list order.
    for (const TImgLine *line : list)
        line->Print(painter); // a vertical line prints its own way
}

void TLineSet::UpdateLinkedLines(TImgLine *line, const TImgLineList &list)
{
    // A null line has nothing to propagate.
    if (!line)
        return;
    // Each kind checks its own link. An X-linked line takes the moved line's X, a Y-linked line
    // takes its Y (only when withYLinked is set), and a vertical line re-positions when the moved
    // line is its top or its bottom. Any other kind of line is left alone. The static_casts rely
    // on Kind() matching the line's class.
    auto follow = [line](TImgLine *other, bool withYLinked) {
        if (other->Kind() == TImgLine::kXLinked) {
            if (static_cast<TXLnkImgLine *>(other)->AssocIL() == line)
                other->SetX(line->X());
        } else if (other->Kind() == TImgLine::kYLinked) {
            if (withYLinked && static_cast<TYLnkImgLine *>(other)->AssocIL() == line)
                other->SetY(line->Y());
        } else if (other->Kind() == TImgLine::kVertical) {
            auto *vertical = static_cast<TVertImgLine *>(other);
            if (vertical->AssocTopIL() == line || vertical->AssocBottomIL() == line)
                vertical->RePos();
        }
    };
    const TImgLineList copy = list; // the list may be one of ours
    for (TImgLine *other : copy)
        follow(other, true);
    // A hidden Y-linked line needs nothing: it reads its Y when shown again.
    for (TImgLine *other : std::as_const(HiddenLines))
        follow(other, false);
}

void TLineSet::ReScaleAll()
{
    // This goes over FLines rather than the lists, so hidden lines are rescaled as well.
    for (const auto &line : FLines)
        line->ReScale();
}

void TLineSet::UpdateCenters()
{
    // Before creation SurnameLine and QWorkFirstLine are null, so nothing is computed.
    if (!Created())
        return;
    // Each centre is the line's X plus half its length. For example, X 25 and length 80 give 25 +
    // 40 = 65.
    FState.Draw.SurnameCenterX = SurnameLine->X() + RoundHalfEven(SurnameLine->Length() / 2.0);
    FState.Draw.QWorkCenterX = QWorkFirstLine->X() + RoundHalfEven(QWorkFirstLine->Length() / 2.0);
}

} // namespace blanker
