#include "render/spread_renderer.h"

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
const QColor kBlankGrey(0xC0, 0xC0, 0xC0);

// Used and unused columns of a part.
bool IsUsed(const TFieldPos *field)
{
    return field && field->Used();
}

int Pieces(const QString &caption)
{
    return int(CountParts(caption, u'~'));
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QImage DrawBackBlankSample(TAppState &state, const TSharedData &shared, int colCount, int widthPx)
{
    TStructureOptions &o = state.Structure->Options;
    const int keptCount = std::exchange(o.MarksColCount, colCount);
    const bool keptWithBlank = std::exchange(state.Draw.PrintingWithBlank, true);
    TDrawState mini(state.Draw.ScreenDpi);
    mini.PrintingWithBlank = true;
    mini.ScaleFromSize(int(state.PageWidthMm > 0 ? state.PageWidthMm : 297), widthPx);
    QImage image(widthPx, int(std::lround(209 * mini.ScaleY)), QImage::Format_RGB32);
    image.fill(Qt::white);
    TSpreadRenderer renderer(state, shared);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0x40, 0x40, 0x40));
        TPagePainter p(painter, mini);
        renderer.DrawBackBlank(p);
    }
    // Drawing decides which lines the back spread shows: decide again with
    // the options in force.
    o.MarksColCount = keptCount;
    state.Draw.PrintingWithBlank = false;
    {
        QImage scratch(8, 8, QImage::Format_RGB32);
        QPainter painter(&scratch);
        TPagePainter p(painter, mini);
        renderer.DrawBackBlank(p);
    }
    state.Draw.PrintingWithBlank = keptWithBlank;
    return image;
}

TSpreadRenderer::TSpreadRenderer(TAppState &state, const TSharedData &shared)
    : FState(state)
    , FShared(shared)
    , FLines(*state.Lines)
    , FStructure(*state.Structure)
{
    FLines.CreateLayoutLines();
}

double TSpreadRenderer::RowStep(double top, double bottom, int rows)
{
    return rows > 1 ? (bottom - top) / double(rows - 1) : 0.0;
}

QDate TSpreadRenderer::DateFromSerial(double serial)
{
    // An empty birthday cell is day 0 (30 December 1899): no date at all.
    if (!(serial >= 1.0) || !std::isfinite(serial))
        return QDate();
    return blanker::DateFromSerial(serial);
}

QString TSpreadRenderer::LongDate(const QDate &date) const
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1 %2 %3 року")
        .arg(TwoDigits(date.day()), FState.MonthNames.value(date.month()), QString::number(date.year()));
}

QString TSpreadRenderer::ShortDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString TSpreadRenderer::SharedText(const QString &controlName) const
{
    SharedRead.insert(controlName);
    const TSharedControl *c = FShared.Control(controlName);
    return c ? c->Text : QString();
}

QDate TSpreadRenderer::SharedDate(const QString &controlName) const
{
    SharedRead.insert(controlName);
    const TSharedControl *c = FShared.Control(controlName);
    return c ? c->Date : QDate();
}

QStringList TSpreadRenderer::MemoLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.remove(u'\r');
    return t.split(u'\n');
}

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

QString TSpreadRenderer::SubjectValue(const QString &name)
{
    // The value of the first subject of that name, as the list gives it,
    // found once per name rather than by a walk down the list per subject.
    const TStringList &list = FState.SubjectNames;
    if (FSubjectIndexOf.isEmpty() && list.count() > 0)
        for (qsizetype i = list.count() - 1; i >= 0; --i)
            if (list[i].contains(u'=')) // an entry without one has no name to find
                FSubjectIndexOf.insert(list.nameAt(i).toCaseFolded(), i);
    const auto it = FSubjectIndexOf.constFind(name.toCaseFolded());
    return it == FSubjectIndexOf.constEnd() ? list.value(name) : list.valueAt(*it);
}

QString TSpreadRenderer::SharedCaption(const QString &controlName) const
{
    const TSharedControl *c = FShared.Control(controlName);
    return c ? QString(c->DesignCaption).replace(u'\n', u' ').simplified() : controlName;
}

void TSpreadRenderer::InkField(TPagePainter &p, const QString &field, const QString &caption, bool shared,
                               double left, double right)
{
    p.SetInkField(field, caption, shared);
    p.SetInkCell(left, right);
}

void TSpreadRenderer::SharedField(TPagePainter &p, const QString &controlName, double left, double right)
{
    InkField(p, controlName, SharedCaption(controlName), true, left, right);
}

QString TSpreadRenderer::ColumnCaption(const TFieldPos *f)
{
    return QString(f->Caption()).replace(u'~', u' ').simplified();
}

void TSpreadRenderer::NoteArea(TPagePainter &p, const QString &key, double x, double y, double width, int rows,
                               double step)
{
    const double h = p.TextHeightMm();
    Areas.insert(key, QRectF(x, y - h, std::max(width, 10.0), h + std::max(rows - 1, 0) * step));
}

void DrawFieldFrame(QPainter &painter, const TDrawState &draw, const QRectF &area)
{
    if (area.isEmpty() || draw.DrawTarget != TDrawTarget::Screen)
        return; // paper never gets it
    painter.save();
    QPen pen(QColor(0x10, 0x60, 0xe0), 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(QColor(0x10, 0x60, 0xe0, 0x20));
    const QRect r(QPoint(draw.PxX(area.left() - 1), draw.PxY(area.top() - 1)),
                  QPoint(draw.PxX(area.right() + 1), draw.PxY(area.bottom() + 1)));
    painter.drawRect(r);
    painter.restore();
}

// ------------------------------------------------------------------ entry

void TSpreadRenderer::DrawBlank(QPainter &painter)
{
    painter.save();
    const bool onScreen = FState.Draw.DrawTarget == TDrawTarget::Screen && !FState.Draw.PrintingWithBlank;
    QPen pen = painter.pen();
    if (onScreen) {
        pen.setColor(kBlankGrey);
        QFont f(QStringLiteral("Times New Roman"));
        PrepareDrawingFont(f);
        painter.setFont(f);
    } else {
        pen.setColor(Qt::black);
    }
    painter.setPen(pen);
    TPagePainter p(painter, FState.Draw);
    p.SetFontColor(pen.color());
    if (FState.CurrentPage == pTitul)
        DrawTitulBlank(p);
    else if (FState.CurrentPage == pBack)
        DrawBackBlank(p);
    painter.restore();
}

QStringList TSpreadRenderer::DrawData(QPainter &painter)
{
    painter.save();
    TPagePainter p(painter, FState.Draw);
    p.SetMeasureOnly(MeasureOnly);
    Areas.clear();
    Ink.clear();
    p.SetInkRecord(&Ink);
    QStringList warnings;
    if (FState.CurrentPage == pTitul)
        warnings = DrawTitulData(p);
    else if (FState.CurrentPage == pBack)
        warnings = DrawBackData(p);
    // The blank printed after the data keeps the typeface of the data.
    const QFont last = painter.font();
    painter.restore();
    if (FState.Draw.DrawTarget == TDrawTarget::Printer)
        painter.setFont(last);
    return warnings;
}

// ------------------------------------------------------------- the blank

void TSpreadRenderer::RuleRows(TPagePainter &p, TLinePos &pos, int n, double step)
{
    for (int k = 0; k < n; ++k) {
        pos.Y += step;
        p.HLineOnLineMm(pos);
    }
}

int TSpreadRenderer::DrawCaptionRows(TPagePainter &p, const QString &caption, int x, double y, double step)
{
    if (caption.isEmpty())
        return 0;
    int n = 0;
    for (const QString &piece : caption.split(u'~')) {
        if (piece.isEmpty())
            break;
        p.TextOutMm(x, piece, y + n * step);
        ++n;
    }
    return n;
}

void TSpreadRenderer::DrawPartBlank(TPagePainter &p, TImgLine *first, TImgLine *bottom, const TPosList &fields,
                                    double &step)
{
    step = RowStep(first->Y(), bottom->Y(), fields.LineCount());
    TFieldPos *col0 = fields.GetItem(0);
    if (!col0)
        return;
    TLinePos pos = LinePos(*first);
    // The first column, used or not: its caption is the first line's own.
    RuleRows(p, pos, col0->RowCount() - 1, step);
    first->SetText(col0->Caption());
    int row = col0->RowCount();
    const int lastUsed = fields.GetLastUsedIndex();
    for (int i = 1; i < fields.Count(); ++i) {
        const TFieldPos *f = fields.GetItem(i);
        if (!IsUsed(f))
            continue;
        const int pieces = Pieces(f->Caption());
        if (pieces > 1)
            pos.Y += (pieces - 1) * step;
        // At least one line; the last used column ends on the bottom line.
        const int n = std::max(1, i == lastUsed ? f->RowCount() - 1 : f->RowCount());
        RuleRows(p, pos, n, step);
        DrawCaptionRows(p, f->Caption(), first->X(), first->Y() + row * step + 0.5, step);
        row += pieces + f->RowCount() - 1;
    }
}

void TSpreadRenderer::DrawTitulBlank(TPagePainter &p)
{
    TLineSet &L = FLines;
    const TStructureOptions &o = FStructure.Options;
    const bool three = FState.b3PartsMode;

    L.SetLinePage(L.DiplomNameLine, o.SeparateDiplomName, pTitul);
    p.SetCanvasFontSize(9, true);
    const TLinePos surname = LinePos(*L.SurnameLine);
    p.TextCenterOnLineMm(surname, QStringLiteral("Додаток"), L.DiplomNameLine->Y() - 10);
    p.TextCenterOnLineMm(surname,
                         o.SeparateDiplomName ? QStringLiteral("до диплома")
                                              : QStringLiteral("до диплома про вищу освіту"),
                         L.DiplomNameLine->Y() - 5);
    if (!three) {
        p.SetCanvasFontSize(8, true);
        p.TextOutMm(L.LongRegNumLine->X() - 5, QStringLiteral("№"), L.FullDateLine->Y());
    }
    p.SetCanvasFontSize(8, false);
    p.TextCenterOnLineMm(surname, QStringLiteral("(без диплома не дійсний)"),
                         (three ? L.NumberLine->Y() : L.LongRegNumLine->Y()) + 4);

    // Right part, then the centre part.
    double s = 0;
    DrawPartBlank(p, L.SurnameLine, L.LowerRightLine, FStructure.RightFields, s);
    s = RowStep(L.InstTypeLine->Y(), L.LowerCenterLine->Y(), FStructure.CenterFields.LineCount());
    p.SetCanvasFontSize(9, true);
    p.TextCenterOnLineMm(LinePos(*L.InstTypeLine), QStringLiteral("ДОДАТКОВА ІНФОРМАЦІЯ"), L.InstTypeLine->Y() - s);
    p.SetCanvasFontSize(8, false);
    DrawPartBlank(p, L.InstTypeLine, L.LowerCenterLine, FStructure.CenterFields, s);

    // Left part.
    p.SetCanvasFontSize(8, false);
    bool postPresent = false, postUsed = false;
    const TPosList &left = FStructure.LeftFields;
    for (int i = 0; i < left.Count(); ++i) {
        TFieldPos *f = left.GetItem(i);
        const QString &name = f->Name();
        const bool used = f->Used();
        const int rows = f->RowCount();
        if (name == QLatin1String("QWorkPos")) {
            L.SetLinePage(L.QWorkFirstLine, used, pTitul);
            L.SetLinePage(L.QWorkLastLine, used, pTitul);
            if (!used)
                continue;
            L.QWorkFirstLine->SetText(f->Caption());
            s = RowStep(L.QWorkFirstLine->Y(), L.QWorkLastLine->Y(), rows);
            TLinePos pos = LinePos(*L.QWorkFirstLine);
            RuleRows(p, pos, rows - 2, s);
        } else if (name == QLatin1String("GosPos")) {
            L.SetLinePage(L.GosFirstLine, used, pTitul);
            L.SetLinePage(L.GosLastLine, used, pTitul);
            L.SetLinePage(L.GosVertLine, used, pTitul);
            if (!used)
                continue;
            s = RowStep(L.GosFirstLine->Y(), L.GosLastLine->Y(), rows);
            L.GosVertLine->SetTopFlange(2 * s - 0.5);
            L.GosVertLine->RePos();
            const TLinePos g = LinePos(*L.GosFirstLine);
            const int vx = L.GosVertLine->X();
            p.TextOutMm(g.X, f->Caption(), g.Y - 2 * s - 1);
            p.TextCenterAtMm((g.X + vx) / 2 + 1, QStringLiteral("Назва дисципліни (курсу)"), g.Y - s - 1);
            p.TextCenterAtMm((g.X + g.Length + vx) / 2 + 1, QStringLiteral("Оцінка"), g.Y - s - 1);
            p.HLineMm(g.X, g.Length, g.Y - s);
            p.HLineMm(g.X, g.Length, g.Y - 2 * s);
            TLinePos pos = g;
            RuleRows(p, pos, rows - 2, s);
        } else if (name == QLatin1String("AtestationInfoPos")) {
            L.SetLinePage(L.AttestationInfoFirstLine, used, pTitul);
            L.SetLinePage(L.AttestationInfoLastLine, used && o.AttInfoWithLines, pTitul);
            if (!used)
                continue;
            if (o.AttInfoWithLines) {
                s = RowStep(L.AttestationInfoFirstLine->Y(), L.AttestationInfoLastLine->Y(), rows);
                TLinePos pos = LinePos(*L.AttestationInfoFirstLine);
                RuleRows(p, pos, rows - 2, s);
                if (three) {
                    L.AttestationInfoFirstLine->SetText(f->Caption());
                } else {
                    L.AttestationInfoFirstLine->SetText(QString());
                    p.TextCenterOnLineMm(LinePos(*L.AttestationInfoFirstLine), f->Caption(),
                                         L.AttestationInfoFirstLine->Y() - s);
                }
            } else {
                L.SetLinePage(L.AttestationInfoFirstLine, false, pTitul);
                p.TextCenterOnLineMm(LinePos(*L.GosFirstLine), f->Caption(), L.GosFirstLine->Y() - 3 * s - 1);
            }
        } else if (name == QLatin1String("GivedStupinPos")) {
            for (TImgLine *line : {static_cast<TImgLine *>(L.QualLastLine), static_cast<TImgLine *>(L.VoteDayLine),
                                   static_cast<TImgLine *>(L.VoteMonthLine),
                                   static_cast<TImgLine *>(L.VoteYearLine)})
                L.SetLinePage(line, used, pTitul);
            if (!used)
                continue;
            p.SetCanvasFontSize(8, false);
            const double vy = L.VoteDayLine->Y();
            if (three)
                p.TextCenterLeftMm(QStringLiteral("Рішенням екзаменаційної комісії"), vy - 5);
            else // the two-part blank has the phrase on the row above "від"
                p.TextOutMm(L.QualLastLine->X(), QStringLiteral("Рішенням екзаменаційної комісії"), vy - 5);
            p.TextOutMm(L.QualLastLine->X(), QStringLiteral("від"), vy);
            if (FState.VoteYearDigits == 1) {
                L.VoteYearLine->SetLength(8);
            } else {
                L.VoteYearLine->SetLength(4);
                const QDate vote = SharedDate(QStringLiteral("dtpVoteDate"));
                if (vote.isValid())
                    p.TextOutMm(L.VoteYearLine->X() - 4, QString::number(vote.year() / 100), vy);
            }
            L.VoteYearLine->ReScale();
            const int e = L.VoteYearLine->X() + L.VoteYearLine->Length() + 1;
            const double qy = L.QualLastLine->Y();
            if (o.StupinNearVote) {
                s = RowStep(vy, qy, rows);
                TLinePos pos = LinePos(*L.QualLastLine);
                RuleRows(p, pos, rows - 1, -s);
                p.TextOutMm(e, QStringLiteral("р. ") + f->Caption(), vy);
            } else {
                s = rows > 0 ? (qy - vy) / rows : 0.0;
                TLinePos pos = LinePos(*L.QualLastLine);
                RuleRows(p, pos, rows - 1, -s);
                p.TextOutMm(e, QStringLiteral("р."), vy);
                p.TextOutMm(L.QualLastLine->X(), f->Caption(), vy + s + 1);
            }
        } else if (name == QLatin1String("PostPos")) {
            postPresent = true;
            postUsed = used;
            L.SetLinePage(L.PostLine, used, pTitul);
            if (!used)
                continue;
            const int pieces = Pieces(f->Caption());
            DrawCaptionRows(p, f->Caption(), L.QWorkFirstLine->X(), L.PostLine->Y() - (pieces - 1) * s + 0.5, s);
        } else if (name == QLatin1String("CityPos")) {
            L.SetLinePage(L.CityLine, used, pTitul);
            if (used)
                L.CityLine->SetText(f->Caption());
        } else if (name == QLatin1String("GiveDatePos")) {
            L.SetLinePage(L.DayLine, used, pTitul);
            L.SetLinePage(L.MonthLine, used, pTitul);
            L.SetLinePage(L.YearLine, used, pTitul);
            if (!used || !three)
                continue;
            const double dy = L.DayLine->Y();
            if (FState.DateYearDigits == 1) {
                L.YearLine->SetLength(8);
            } else {
                L.YearLine->SetLength(4);
                p.TextOutMm(L.YearLine->X() - 4, QStringLiteral("20"), dy);
            }
            L.YearLine->ReScale();
            if (!FState.YearWord)
                p.TextOutMm(L.YearLine->X() + L.YearLine->Length() + 1, QStringLiteral("р."), dy);
        }
    }

    if (FState.Draw.PrintingWithBlank)
        L.PrintLines(L.TitulLines, p);

    const int qx = L.QWorkFirstLine->X();
    p.TextOutMm(qx, QStringLiteral("Голова"), L.GolovaLine->Y() - 3);
    p.TextOutMm(qx, QStringLiteral("екзаменаційної комісії"), L.GolovaLine->Y());
    // Without a column for the head's post the blank names it itself.
    if (!postPresent || !postUsed)
        p.TextOutMm(qx, QStringLiteral("Ректор (Директор)"), L.DirectorLine->Y());
    if (three && o.bShowRegNumWords)
        p.TextOutMm(qx, QStringLiteral("Реєстраційний номер"), L.RegNumLine->Y());
    p.SetCanvasFontSize(8, false);
}

void TSpreadRenderer::DrawBackBlank(TPagePainter &p)
{
    TLineSet &L = FLines;
    const TStructureOptions &o = FStructure.Options;
    const bool three = FState.b3PartsMode;
    const bool five = o.MarksColCount == 5;

    // The centre column of the table exists only on the three-part blank:
    // on the two-part one its lines would stand inside the right column.
    for (int n = 1; n <= 2; ++n) {
        L.SetLinePage(L.LeftVertLines[n], !five, pBack);
        L.SetLinePage(L.CenterVertLines[n], !five && three, pBack);
        L.SetLinePage(L.RightVertLines[n], !five, pBack);
    }
    for (int n = 3; n <= 6; ++n) {
        L.SetLinePage(L.LeftVertLines[n], five, pBack);
        L.SetLinePage(L.RightVertLines[n], five, pBack);
        L.SetLinePage(L.CenterVertLines[n], five && three, pBack);
    }
    if (FState.Draw.PrintingWithBlank)
        L.PrintLines(L.BackLines, p);

    // Column numbers: 1..3 or 1..5 at T.
    auto numbers = [&](TVertImgLine *const *v, int fx, int r, double t) {
        if (!five) {
            const int v1 = v[1]->X(), v2 = v[2]->X();
            p.TextCenterAtMm((fx + v1) / 2, QStringLiteral("1"), t);
            p.TextCenterAtMm((v1 + v2) / 2 + 1, QStringLiteral("2"), t);
            p.TextCenterAtMm((r + v2) / 2, QStringLiteral("3"), t);
        } else {
            const int v3 = v[3]->X(), v4 = v[4]->X(), v5 = v[5]->X(), v6 = v[6]->X();
            p.TextCenterAtMm((fx + v3) / 2, QStringLiteral("1"), t);
            p.TextCenterAtMm((v3 + v4) / 2 + 1, QStringLiteral("2"), t);
            p.TextCenterAtMm((v4 + v5) / 2 + 1, QStringLiteral("3"), t);
            p.TextCenterAtMm((v5 + v6) / 2 + 1, QStringLiteral("4"), t);
            p.TextCenterAtMm((r + v6) / 2, QStringLiteral("5"), t);
        }
    };

    // Left column with the headings.
    {
        const TLinePos f = LinePos(*L.LeftFirstLine);
        const double s = RowStep(f.Y, L.RightLastLine->Y(), o.LeftSubjCount);
        const double t = f.Y - s;
        const int r = f.X + f.Length;
        p.SetCanvasFontSize(8, false);
        p.TextCenterOnLineMm(f,
                             five ? QStringLiteral("Програма навчання складається з таких навчальних компонентів:")
                                  : QStringLiteral("Програма навчання складається з наступних дисциплін (курсів):"),
                             t - 10);
        p.SetCanvasFontSize(7, false);
        TVertImgLine *const *v = L.LeftVertLines;
        if (!five) {
            const int v1 = v[1]->X(), v2 = v[2]->X();
            p.TextCenterAtMm((f.X + v1) / 2, QStringLiteral("Назва дисципліни (курсу)"), t - 5);
            p.TextCenterAtMm((v1 + v2) / 2 + 1, QStringLiteral("Навчальний"), t - 6);
            p.TextCenterAtMm((v1 + v2) / 2 + 1, QStringLiteral("час"), t - 3);
            p.TextCenterAtMm((r + v2) / 2, QStringLiteral("Оцінка"), t - 5);
        } else {
            const int v3 = v[3]->X(), v4 = v[4]->X(), v5 = v[5]->X(), v6 = v[6]->X();
            p.TextCenterAtMm((f.X + v3) / 2, QStringLiteral("Назва дисципліни"), t - 6);
            p.TextCenterAtMm((f.X + v3) / 2, QStringLiteral("(курсова робота, практика)"), t - 3);
            p.TextCenterAtMm((v3 + v4) / 2 + 1, QStringLiteral("Навчальний"), t - 6);
            p.TextCenterAtMm((v3 + v4) / 2 + 1, QStringLiteral("час"), t - 3);
            p.TextCenterAtMm((v4 + v5) / 2 + 1, QStringLiteral("Кредити"), t - 6);
            p.TextCenterAtMm((v4 + v5) / 2 + 1, QStringLiteral("ЄКТС"), t - 3);
            p.TextCenterAtMm((v5 + v6) / 2 + 1, QStringLiteral("Бали"), t - 5);
            p.TextCenterAtMm((r + v6) / 2 + 1, QStringLiteral("Оцінки"), t - 5);
        }
        numbers(v, f.X, r, t);
        p.HLineMm(f.X, f.Length, t);
        p.HLineMm(f.X, f.Length, t - 3);
        p.HLineMm(f.X, f.Length, t - 9.5);
        TLinePos pos = f;
        RuleRows(p, pos, o.LeftSubjCount - 1, s);
    }
    // Centre column.
    if (three) {
        const TLinePos f = LinePos(*L.CenterFirstLine);
        const double s = RowStep(f.Y, L.RightLastLine->Y(), o.CenterSubjCount);
        const double t = f.Y - s;
        numbers(L.CenterVertLines, f.X, f.X + f.Length, t);
        p.HLineMm(f.X, f.Length, t);
        p.HLineMm(f.X, f.Length, t - 3);
        TLinePos pos = f;
        RuleRows(p, pos, o.CenterSubjCount - 1, s);
    }
    // Right column, ruled upwards from its last line.
    {
        const TLinePos l = LinePos(*L.RightLastLine);
        const TImgLine *top = (three || !five) ? static_cast<TImgLine *>(L.CenterFirstLine)
                                               : static_cast<TImgLine *>(L.RightFirstLine);
        const int n = o.RightSubjCount;
        const double s = RowStep(top->Y(), l.Y, n);
        numbers(L.RightVertLines, l.X, l.X + l.Length, top->Y() - s);
        p.HLineMm(l.X, l.Length, l.Y - n * s - 3);
        for (int k = n; k >= 1; --k)
            p.HLineMm(l.X, l.Length, l.Y - k * s);
    }

    // "ВСЬОГО" on the blank, unless the data writes it.
    const TPupil *pupil = FState.SelectedPupil();
    if (pupil)
        LayBackSubjects(nullptr, *pupil); // the totals of the graduate shown
    if (o.ShowHourSum && !o.PrintSumWord && (FState.Pupils.isEmpty() || TotalHours >= 1)) {
        p.SetCanvasFontSize(8, true);
        p.TextOutMm(L.RightLastLine->X() + 4, QStringLiteral("ВСЬОГО"), L.RightLastLine->Y() - 1);
    }
}

// ------------------------------------------------------ title spread data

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

double TSpreadRenderer::WordAdvance(TPagePainter &p, const QString &word)
{
    return CachedMeasure(FAdvanceCaches, p, word, kCachedTextChars, [&] { return p.MeasureAdvance(word); });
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

void TSpreadRenderer::DrawStateExams(TPagePainter &p, const TPupil &pupil, const TLinePos &pos, double step)
{
    double y = pos.Y;
    const int markX = FLines.GosVertLine->X() + 3;
    for (int i = 0; i < pupil.DPA.size(); ++i) {
        QString name = FState.DpaNames.value(i);
        const QString raw = pupil.DPA.at(i);
        const QString mark = raw.isEmpty() ? QString() : GetMarkText(FState.Marks, raw);
        if (name.isEmpty() || mark.isEmpty())
            continue;
        const QString caption = QString(name).replace(u'*', u' ');
        InkField(p, QStringLiteral("GosPos"), QStringLiteral("атестація: %1").arg(caption), false, pos.X,
                 FLines.GosVertLine->X());
        qsizetype star;
        while ((star = name.indexOf(u'*')) >= 0) {
            p.TextOutMm(pos.X + 1, name.left(star), y);
            name.remove(0, star + 1);
            y += step;
        }
        p.TextOutMm(pos.X + 1, name, y);
        InkField(p, QStringLiteral("GosPos"), QStringLiteral("оцінка атестації: %1").arg(caption), false,
                 FLines.GosVertLine->X(), pos.X + pos.Length);
        p.TextOutMm(markX, mark, y);
        y += step;
    }
}

void TSpreadRenderer::DrawSharedTitulData(TPagePainter &p)
{
    TLineSet &L = FLines;
    const TStructureOptions &o = FStructure.Options;
    const TDrawState &d = FState.Draw;

    if (o.SeparateDiplomName) {
        p.SetCanvasFont(FState.FontOthers);
        SharedField(p, QStringLiteral("mmDiplomName"), L.DiplomNameLine->X(),
                    L.DiplomNameLine->X() + L.DiplomNameLine->Length());
        p.TextCenterAtMm(d.SurnameCenterX, MemoLines(SharedText(QStringLiteral("mmDiplomName"))).join(u' '),
                         L.DiplomNameLine->Y());
        NoteArea(p, QStringLiteral("mmDiplomName"), L.DiplomNameLine->X(), L.DiplomNameLine->Y(),
                 L.DiplomNameLine->Length());
    }
    p.SetCanvasFont(FState.FontOthers);

    // Right part.
    {
        const TPosList &fields = FStructure.RightFields;
        const double step = RowStep(L.SurnameLine->Y(), L.LowerRightLine->Y(), fields.LineCount());
        const int x = L.SurnameLine->X(), length = L.SurnameLine->Length();
        double y = L.SurnameLine->Y();
        for (int i = 0; i < fields.Count(); ++i) {
            const TFieldPos *f = fields.GetItem(i);
            if (!IsUsed(f))
                continue;
            const int pieces = Pieces(f->Caption());
            if (pieces > 1)
                y += (pieces - 1) * step;
            const int shift = f->FirstLineShift();
            const TSharedControl *shown = FShared.FindDataMemo(f->Name());
            if (!shown)
                shown = FShared.FindDataEdit(f->Name());
            if (!shown)
                shown = FShared.FindDataDateEdit(f->Name());
            if (shown) {
                SharedRead.insert(shown->Name);
                SharedField(p, shown->Name, x, x + length);
            }
            if ((shown = FShared.FindDataMemo(f->Name())))
                DrawMemoRows(p, MemoLines(shown->Text), x, shift, y, step);
            else if ((shown = FShared.FindDataEdit(f->Name())))
                p.TextOutMm(x + shift, shown->Text, y);
            else if ((shown = FShared.FindDataDateEdit(f->Name())))
                p.TextOutMm(x + shift, FState.InOutDateLength == 1 ? ShortDate(shown->Date) : LongDate(shown->Date),
                            y);
            const int areaShift = f->RowCount() > 1 ? 0 : shift;
            if (shown)
                NoteArea(p, shown->Name, x + areaShift, y, length - areaShift, f->RowCount(), step);
            if (f->Name() == QLatin1String("InstPos")) {
                InkField(p, f->Name(), QStringLiteral("назва закладу"), true, x, x + length);
                p.SetCanvasFont(FState.FontSchool);
                DrawMemoRows(p, MemoLines(FState.SchoolName), x, shift, y, step);
                NoteArea(p, f->Name(), x + areaShift, y, length - areaShift, f->RowCount(), step);
                p.SetCanvasFont(FState.FontOthers);
            }
            y += f->RowCount() * step;
        }
    }
    // Centre part: the institution type always on its first row.
    {
        const TPosList &fields = FStructure.CenterFields;
        const double step = RowStep(L.InstTypeLine->Y(), L.LowerCenterLine->Y(), fields.LineCount());
        const int x = L.InstTypeLine->X(), length = L.InstTypeLine->Length();
        const TFieldPos *col0 = fields.GetItem(0);
        SharedField(p, QStringLiteral("mmInstType"), x, x + length);
        DrawMemoRows(p, MemoLines(SharedText(QStringLiteral("mmInstType"))), x, col0 ? col0->FirstLineShift() : 0,
                     L.InstTypeLine->Y(), step);
        NoteArea(p, QStringLiteral("mmInstType"), x, L.InstTypeLine->Y(), length, col0 ? col0->RowCount() : 1, step);
        double y = L.InstTypeLine->Y() + (col0 ? col0->RowCount() : 1) * step;
        for (int i = 1; i < fields.Count(); ++i) {
            const TFieldPos *f = fields.GetItem(i);
            if (!IsUsed(f))
                continue;
            const int pieces = Pieces(f->Caption());
            if (pieces > 1)
                y += (pieces - 1) * step;
            if (const TSharedControl *c = FShared.FindDataMemo(f->Name())) {
                SharedRead.insert(c->Name);
                SharedField(p, c->Name, x, x + length);
                DrawMemoRows(p, MemoLines(c->Text), x, f->FirstLineShift(), y, step);
                NoteArea(p, c->Name, x, y, length, f->RowCount(), step);
            }
            y += f->RowCount() * step;
        }
    }
    // Left part.
    const TPosList &left = FStructure.LeftFields;
    for (int i = 0; i < left.Count(); ++i) {
        const TFieldPos *f = left.GetItem(i);
        if (!IsUsed(f))
            continue;
        const QString &name = f->Name();
        if (name == QLatin1String("GivedStupinPos")) {
            const QDate vote = SharedDate(QStringLiteral("dtpVoteDate"));
            if (vote.isValid()) {
                SharedField(p, QStringLiteral("dtpVoteDate"), L.VoteDayLine->X(),
                            L.VoteDayLine->X() + L.VoteDayLine->Length());
                p.TextCenterOnLineMm(LinePos(*L.VoteDayLine), TwoDigits(vote.day()), L.VoteDayLine->Y());
                SharedField(p, QStringLiteral("dtpVoteDate"), L.VoteMonthLine->X(),
                            L.VoteMonthLine->X() + L.VoteMonthLine->Length());
                p.TextCenterOnLineMm(LinePos(*L.VoteMonthLine), FState.MonthNames.value(vote.month()),
                                     L.VoteMonthLine->Y());
                SharedField(p, QStringLiteral("dtpVoteDate"), L.VoteYearLine->X(),
                            L.VoteYearLine->X() + L.VoteYearLine->Length());
                p.TextOutMm(L.VoteYearLine->X(),
                            FState.VoteYearDigits == 1 ? QString::number(vote.year()) : TwoDigits(vote.year() % 100),
                            L.VoteYearLine->Y());
            }
            NoteArea(p, QStringLiteral("dtpVoteDate"), L.VoteDayLine->X(), L.VoteDayLine->Y(),
                     L.VoteYearLine->X() + L.VoteYearLine->Length() - L.VoteDayLine->X());
            const QStringList qual = MemoLines(SharedText(QStringLiteral("mmQualification")));
            const double vy = L.VoteDayLine->Y(), qy = L.QualLastLine->Y();
            SharedField(p, QStringLiteral("mmQualification"), L.QualLastLine->X(),
                        L.QualLastLine->X() + L.QualLastLine->Length());
            if (o.StupinNearVote) {
                const double step = RowStep(vy, qy, f->RowCount());
                DrawMemoRows(p, qual, L.QualLastLine->X(), f->FirstLineShift(), vy, step);
                NoteArea(p, QStringLiteral("mmQualification"), L.QualLastLine->X(), vy, L.QualLastLine->Length(),
                         f->RowCount(), step);
            } else {
                const double step = f->RowCount() > 0 ? (qy - vy) / f->RowCount() : 0.0;
                DrawMemoRows(p, qual, L.QualLastLine->X(), f->FirstLineShift(), vy + step, step);
                NoteArea(p, QStringLiteral("mmQualification"), L.QualLastLine->X(), vy + step,
                         L.QualLastLine->Length(), f->RowCount(), step);
            }
        } else if (name == QLatin1String("PostPos")) {
            SharedField(p, QStringLiteral("edPost"), L.PostLine->X(), L.PostLine->X() + L.PostLine->Length());
            p.TextOutMm(L.PostLine->X(), SharedText(QStringLiteral("edPost")), L.PostLine->Y());
            NoteArea(p, QStringLiteral("edPost"), L.PostLine->X(), L.PostLine->Y(), L.PostLine->Length());
        } else if (name == QLatin1String("CityPos")) {
            SharedField(p, QStringLiteral("edCity"), L.CityLine->X(), L.CityLine->X() + L.CityLine->Length());
            p.TextOutMm(L.CityLine->X(), SharedText(QStringLiteral("edCity")), L.CityLine->Y());
            NoteArea(p, QStringLiteral("edCity"), L.CityLine->X(), L.CityLine->Y(), L.CityLine->Length());
        } else if (name == QLatin1String("GiveDatePos") && FState.b3PartsMode) {
            const QDate date = SharedDate(QStringLiteral("dtpDate"));
            if (date.isValid()) {
                SharedField(p, QStringLiteral("dtpDate"), L.DayLine->X(), L.DayLine->X() + L.DayLine->Length());
                p.TextCenterOnLineMm(LinePos(*L.DayLine), TwoDigits(date.day()), L.DayLine->Y());
                SharedField(p, QStringLiteral("dtpDate"), L.MonthLine->X(), L.MonthLine->X() + L.MonthLine->Length());
                p.TextCenterOnLineMm(LinePos(*L.MonthLine), FState.MonthNames.value(date.month()), L.MonthLine->Y());
                SharedField(p, QStringLiteral("dtpDate"), L.YearLine->X(), L.YearLine->X() + L.YearLine->Length());
                QString year = FState.DateYearDigits == 1 ? QString::number(date.year()) : TwoDigits(date.year() % 100);
                if (FState.YearWord)
                    year += QStringLiteral(" року");
                p.TextOutMm(L.YearLine->X(), year, L.YearLine->Y());
            }
            NoteArea(p, QStringLiteral("dtpDate"), L.DayLine->X(), L.DayLine->Y(),
                     L.YearLine->X() + L.YearLine->Length() - L.DayLine->X());
        }
    }
    SharedField(p, QStringLiteral("edGolova"), L.GolovaLine->X(), L.GolovaLine->X() + L.GolovaLine->Length());
    p.TextOutMm(L.GolovaLine->X(), SharedText(QStringLiteral("edGolova")), L.GolovaLine->Y());
    NoteArea(p, QStringLiteral("edGolova"), L.GolovaLine->X(), L.GolovaLine->Y(), L.GolovaLine->Length());
    SharedField(p, QStringLiteral("edDirector"), L.DirectorLine->X(),
                L.DirectorLine->X() + L.DirectorLine->Length());
    p.TextOutMm(L.DirectorLine->X(), SharedText(QStringLiteral("edDirector")), L.DirectorLine->Y());
    NoteArea(p, QStringLiteral("edDirector"), L.DirectorLine->X(), L.DirectorLine->Y(), L.DirectorLine->Length());
    if (!FState.b3PartsMode) {
        SharedField(p, QStringLiteral("dtpDate"), L.FullDateLine->X(), L.FullDateLine->X() + L.FullDateLine->Length());
        p.TextCenterOnLineMm(LinePos(*L.FullDateLine), LongDate(SharedDate(QStringLiteral("dtpDate"))),
                             L.FullDateLine->Y());
        NoteArea(p, QStringLiteral("dtpDate"), L.FullDateLine->X(), L.FullDateLine->Y(), L.FullDateLine->Length());
    }
}

QStringList TSpreadRenderer::DrawTitulData(TPagePainter &p)
{
    QStringList warnings;
    RowsOverflows.clear();
    DrawSharedTitulData(p);
    const TPupil *pupil = FState.SelectedPupil();
    if (!pupil)
        return warnings;
    const TPupil &g = *pupil;
    TLineSet &L = FLines;
    const bool three = FState.b3PartsMode;

    p.SetCanvasFont(FState.FontSeriaNumb);
    auto lineField = [&](const char *field, const char *caption, const TImgLine *line) {
        InkField(p, QLatin1String(field), QString::fromUtf8(caption), false, line->X(), line->X() + line->Length());
    };
    if (three) {
        lineField("Seria", "серія", L.SeriaLine);
        p.TextOutMm(L.SeriaLine->X() + 1, g.Seria, L.SeriaLine->Y());
        lineField("Number", "номер", L.NumberLine);
        p.TextOutMm(L.NumberLine->X() + 5, g.Number, L.NumberLine->Y());
        lineField("RegNum", "реєстраційний номер", L.RegNumLine);
        p.TextOutMm(L.RegNumLine->X(), g.RegNum, L.RegNumLine->Y());
        NoteArea(p, QStringLiteral("Seria"), L.SeriaLine->X(), L.SeriaLine->Y(), L.SeriaLine->Length());
        NoteArea(p, QStringLiteral("Number"), L.NumberLine->X(), L.NumberLine->Y(), L.NumberLine->Length());
        NoteArea(p, QStringLiteral("RegNum"), L.RegNumLine->X(), L.RegNumLine->Y(), L.RegNumLine->Length());
    } else {
        lineField("RegNum", "реєстраційний номер", L.LongRegNumLine);
        p.TextOutMm(L.LongRegNumLine->X() + 5, g.RegNum, L.LongRegNumLine->Y());
        NoteArea(p, QStringLiteral("RegNum"), L.LongRegNumLine->X(), L.LongRegNumLine->Y(),
                 L.LongRegNumLine->Length());
    }

    // Where a column's text stands (all its rows, or all the text took); a
    // text that needs more rows than its column has runs into the next
    // column: say so.
    // `more`: the text went on past the rows written (past the sheet's edge).
    auto column = [&](const TFieldPos *f, int used, int x, int length, double y, double step, bool more = false) {
        if (!f)
            return;
        // A column of one row starts after its caption; a longer one is
        // framed whole, as its later rows start at x.
        const int rows = std::max(used, f->RowCount());
        const int shift = rows > 1 ? 0 : f->FirstLineShift();
        NoteArea(p, f->Name(), x + shift, y, length - shift, rows, step);
        if (used <= f->RowCount() && !more)
            return;
        RowsOverflows.append(
            {QString(f->Caption()).replace(u'~', u' ').simplified(), f->Name(), used, f->RowCount(), more});
        warnings << QStringLiteral("%1: текст графи «%2» зайняв %3%4 рядк. замість %5 і може накластися на "
                                   "наступну графу.")
                        .arg(PrintableText(Elided(g.FIO)), QString(f->Caption()).replace(u'~', u' '),
                             more ? QStringLiteral("понад ") : QString())
                        .arg(used)
                        .arg(f->RowCount());
    };

    // Right part: the first two columns take the name, whatever they are.
    {
        const TPosList &fields = FStructure.RightFields;
        const double step = RowStep(L.SurnameLine->Y(), L.LowerRightLine->Y(), fields.LineCount());
        const int x = L.SurnameLine->X(), length = L.SurnameLine->Length();
        double y = L.SurnameLine->Y();
        const TFieldPos *c0 = fields.GetItem(0), *c1 = fields.GetItem(1);
        const qsizetype blank = g.FIO.indexOf(u' ');
        const QString surname = blank < 0 ? g.FIO : g.FIO.left(blank);
        const QString rest = blank < 0 ? QString() : g.FIO.mid(blank + 1);
        p.SetCanvasFont(FState.FontFIO);
        InkField(p, QStringLiteral("FIO"), QStringLiteral("прізвище, ім'я, по батькові"), false, x, x + length);
        p.TextOutMm(x + (c0 ? c0->FirstLineShift() : 0), surname, y);
        const double nameTop = y;
        y += (c0 ? c0->RowCount() : 1) * step;
        bool cut = false;
        const int restRows = WrapText(p, rest, x, c1 ? c1->FirstLineShift() : 0, length, y, step, &cut);
        column(c1, restRows, x, length, y, step, cut);
        NoteArea(p, QStringLiteral("FIO"), x, nameTop, length,
                 (c0 ? c0->RowCount() : 1) + std::max(restRows, c1 ? c1->RowCount() : 1), step);
        y += (c1 ? c1->RowCount() : 1) * step;

        p.SetCanvasFont(FState.FontOthers);
        for (int i = 2; i < fields.Count(); ++i) {
            const TFieldPos *f = fields.GetItem(i);
            if (!IsUsed(f))
                continue;
            const int pieces = Pieces(f->Caption());
            if (pieces > 1)
                y += (pieces - 1) * step;
            InkField(p, f->Name(), ColumnCaption(f), false, x, x + length);
            if (f->Name() == QLatin1String("BirthdayPos")) {
                p.TextOutMm(x + f->FirstLineShift(), LongDate(DateFromSerial(g.Birthday)), y);
                column(f, 1, x, length, y, step);
            } else if (f->Name() == QLatin1String("PrevDocPos")) {
                bool cut = false;
                const int used = WrapText(p, g.PrevDoc, x, f->FirstLineShift(), length, y, step, &cut);
                column(f, used, x, length, y, step, cut);
            }
            y += f->RowCount() * step;
        }
    }
    // Centre part.
    {
        const TPosList &fields = FStructure.CenterFields;
        const double step = RowStep(L.InstTypeLine->Y(), L.LowerCenterLine->Y(), fields.LineCount());
        const int x = L.InstTypeLine->X(), length = L.InstTypeLine->Length();
        double y = L.InstTypeLine->Y();
        for (int i = 0; i < fields.Count(); ++i) {
            const TFieldPos *f = fields.GetItem(i);
            if (!IsUsed(f))
                continue;
            QString text;
            if (f->Name() == QLatin1String("EntryConditionsPos"))
                text = g.EntryConditions;
            else if (f->Name() == QLatin1String("PrevDocPos"))
                text = g.PrevDoc;
            else if (f->Name() == QLatin1String("AllInstsPos"))
                text = g.AllInsts;
            else if (f->Name() == QLatin1String("AllStudyTimesPos"))
                text = g.AllStudyTimes;
            const int pieces = Pieces(f->Caption());
            if (pieces > 1)
                y += (pieces - 1) * step;
            InkField(p, f->Name(), ColumnCaption(f), false, x, x + length);
            bool cut = false;
            const int used = text.isEmpty() ? 0 : WrapText(p, text, x, f->FirstLineShift(), length, y, step, &cut);
            column(f, used, x, length, y, step, cut);
            y += f->RowCount() * step;
        }
    }
    // Left part.
    const TPosList &left = FStructure.LeftFields;
    for (int i = 0; i < left.Count(); ++i) {
        const TFieldPos *f = left.GetItem(i);
        if (!IsUsed(f))
            continue;
        const QString &name = f->Name();
        if (name == QLatin1String("QWorkPos")) {
            const double step = RowStep(L.QWorkFirstLine->Y(), L.QWorkLastLine->Y(), f->RowCount());
            InkField(p, f->Name(), ColumnCaption(f), false, L.QWorkFirstLine->X(),
                     L.QWorkFirstLine->X() + L.QWorkFirstLine->Length());
            bool cut = false;
            const int used = WrapText(p, g.DiplomWork, L.QWorkFirstLine->X(), f->FirstLineShift(),
                                      L.QWorkFirstLine->Length(), L.QWorkFirstLine->Y(), step, &cut);
            column(f, used, L.QWorkFirstLine->X(), L.QWorkFirstLine->Length(), L.QWorkFirstLine->Y(), step, cut);
        } else if (name == QLatin1String("GosPos")) {
            const double step = RowStep(L.GosFirstLine->Y(), L.GosLastLine->Y(), f->RowCount());
            DrawStateExams(p, g, LinePos(*L.GosFirstLine), step);
            column(f, 0, L.GosFirstLine->X(), L.GosFirstLine->Length(), L.GosFirstLine->Y(), step);
        } else if (name == QLatin1String("AtestationInfoPos") && FStructure.Options.AttInfoWithLines) {
            const double step =
                RowStep(L.AttestationInfoFirstLine->Y(), L.AttestationInfoLastLine->Y(), f->RowCount());
            InkField(p, f->Name(), ColumnCaption(f), false, L.AttestationInfoFirstLine->X(),
                     L.AttestationInfoFirstLine->X() + L.AttestationInfoFirstLine->Length());
            bool cut = false;
            const int used = WrapText(p, g.AttestationInfo, L.AttestationInfoFirstLine->X(), f->FirstLineShift(),
                                      L.AttestationInfoFirstLine->Length(), L.AttestationInfoFirstLine->Y(), step,
                                      &cut);
            column(f, used, L.AttestationInfoFirstLine->X(), L.AttestationInfoFirstLine->Length(),
                   L.AttestationInfoFirstLine->Y(), step, cut);
        }
    }
    return warnings;
}

// ------------------------------------------------ where columns print

QStringList TSpreadRenderer::ColumnsNotPrinted() const
{
    // Mirrors the drawing of the title spread above: the shared data and the
    // graduate's data of each part.
    auto is = [](const TFieldPos *f, std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (f->Name() == QLatin1String(name))
                return true;
        return false;
    };
    auto printed = [&](const TFieldPos *f, int part, int index) {
        switch (part) {
        case 0:
            return is(f, {"QWorkPos", "GosPos", "AtestationInfoPos", "GivedStupinPos", "PostPos", "CityPos",
                          "GiveDatePos"});
        case 1:
            if (is(f, {"EntryConditionsPos", "PrevDocPos", "AllInstsPos", "AllStudyTimesPos"}))
                return true;
            // The first row always carries the institution type.
            return index == 0 ? f->Name() == QLatin1String("InstTypePos") : FShared.FindDataMemo(f->Name()) != nullptr;
        default:
            // The first two rows always carry the graduate's name, whichever
            // columns stand there.
            if (index < 2 || is(f, {"SurnamePos", "NamePos"}))
                return is(f, {"SurnamePos", "NamePos"});
            return is(f, {"InstPos", "BirthdayPos", "PrevDocPos"}) || FShared.FindDataMemo(f->Name())
                || FShared.FindDataEdit(f->Name()) || FShared.FindDataDateEdit(f->Name());
        }
    };
    static const char *const partNames[3] = {"ліва частина", "середня частина", "права частина"};
    QStringList lines;
    const TPosList *lists[3] = {&FStructure.LeftFields, &FStructure.CenterFields, &FStructure.RightFields};
    for (int part = 0; part < 3; ++part)
        for (int i = 0; i < lists[part]->Count(); ++i) {
            const TFieldPos *f = lists[part]->GetItem(i);
            if (!IsUsed(f) || printed(f, part, i))
                continue;
            QString caption = f->Caption();
            caption.replace(u'~', u' ');
            caption = caption.simplified();
            lines.append(QStringLiteral("«%1» (%2)")
                             .arg(caption.isEmpty() ? f->Name() : caption, QString::fromUtf8(partNames[part])));
        }
    return lines;
}

// ------------------------------------------------------- back spread data

bool TSpreadRenderer::TotalsRowKept() const
{
    const TStructureOptions &o = FStructure.Options;
    // The hour total, the credit total (two-part blank) or the word.
    const bool creditTotal = o.ShowCreditSum && !FState.b3PartsMode && o.MarksColCount == 5;
    return o.ShowHourSum || creditTotal || (o.ShowCreditSum && o.PrintSumWord);
}

QList<TSpreadRenderer::TColumn> TSpreadRenderer::BackColumns() const
{
    const TLineSet &L = FLines;
    const TStructureOptions &o = FStructure.Options;
    const bool three = FState.b3PartsMode;
    const double bottom = L.RightLastLine->Y();
    QList<TColumn> columns;
    auto add = [&](const TImgLine *textLine, const TImgLine *top, int rows, bool right, TVertImgLine *const *vert) {
        TColumn c;
        c.TextX = textLine->X() + 1;
        c.RightX = textLine->X() + textLine->Length();
        c.TopY = top->Y();
        c.Rows = rows;
        c.Offered = right && TotalsRowKept() ? rows - 1 : rows;
        c.Step = RowStep(c.TopY, bottom, rows);
        c.Right = right;
        c.Vert = vert;
        columns << c;
    };
    add(L.LeftFirstLine, L.LeftFirstLine, o.LeftSubjCount, false, L.LeftVertLines);
    if (three)
        add(L.CenterFirstLine, L.CenterFirstLine, o.CenterSubjCount, false, L.CenterVertLines);
    add(L.RightLastLine, three ? static_cast<const TImgLine *>(L.CenterFirstLine) : L.RightFirstLine,
        o.RightSubjCount, true, L.RightVertLines);
    return columns;
}

void TSpreadRenderer::DrawBigZ(TPagePainter &p, int left, double top, double bottom)
{
    QPainter &c = p.Canvas();
    QPen pen = c.pen();
    const qreal oldWidth = pen.widthF();
    pen.setWidth(2);
    pen.setColor(p.FontColor());
    c.setPen(pen);
    const int right = left + (FState.b3PartsMode ? 70 : 124);
    p.LineMm(left, right, top, top);
    p.LineMm(right, left, top, bottom);
    p.LineMm(left, right, bottom, bottom);
    if (FState.ZView == 2) {
        const double m = (top + bottom) / 2;
        p.LineMm(left, right, m, m);
    }
    pen.setWidthF(oldWidth);
    c.setPen(pen);
}

void TSpreadRenderer::CheckFit(TPagePainter &m, bool draw, const QString &text, double x, int right, double y,
                               const char *what)
{
    if (text.trimmed().isEmpty())
        return;
    // The same measure as the box the text leaves in the record (of a text
    // far wider than the sheet, the part that reaches it).
    const double width = MeasuredWidthMm(m.MeasureFont(), m.OnSheet(int(std::floor(x)), text));
    const double over = x + width - right;
    if (over <= kCellSlackMm)
        return;
    const double heightMm = m.TextHeightMm();
    WideCells.append({Elided(text), QString::fromUtf8(what), std::max(1, RoundHalfEven(over)),
                      QRectF(x, y - heightMm, width, heightMm)});
    const TDrawState &d = m.State();
    if (!draw || d.DrawTarget != TDrawTarget::Screen)
        return;
    // Only the preview shows the frame; paper never does.
    QPainter &c = m.Canvas();
    const QPen pen = c.pen();
    const QBrush brush = c.brush();
    c.setPen(QPen(QColor(0xd0, 0x10, 0x20), 1));
    c.setBrush(Qt::NoBrush);
    const int h = m.TextHeight(text);
    c.drawRect(QRect(QPoint(d.PxX(x) - 1, d.PxY(y) - h), QPoint(d.PxX(x) + m.TextWidth(text) + 1, d.PxY(y) + 1)));
    c.setPen(pen);
    c.setBrush(brush);
}

int TSpreadRenderer::FillSubjectColumn(TPagePainter &m, bool draw, const TPupil &pupil, int first, const TColumn &col)
{
    if (pupil.Marks.isEmpty())
        return 0;
    const bool five = FStructure.Options.MarksColCount == 5;
    const TLocaleFormat &fmt = TLocaleFormat::current();
    auto Y = [&](int r) { return col.TopY + r * col.Step; };
    auto vx = [&](int n) { return col.Vert[n]->X() + 3; };
    // The cells of a row: the name up to the first line of the table, then
    // hours (and credits and the mark's digits), then the mark in words.
    const int nameRight = col.Vert[five ? 3 : 1]->X();
    const int n = col.Offered;
    int r = 0, i = first;
    const int count = int(std::min<qsizetype>(FState.SubjectNames.count(), pupil.Marks.size()));
    while (r < n && i < count) {
        QString name = FState.SubjectNames.nameAt(i);
        const QString value = SubjectValue(name);
        const QString hoursText = TextBefore(u'~', value);
        const QString creditsText = TextAfter(u'~', value);
        const int hours = StrToIntDef(hoursText, 0);
        const double credits = fmt.StrToFloatDef(creditsText, 0.0);
        QString mark = pupil.Marks.at(i);
        if (!mark.isEmpty() && mark != QLatin1String("."))
            mark = GetMarkText(FState.Marks, mark);
        ++i;
        if (name.isEmpty() || mark.isEmpty())
            continue;
        const int subject = i - 1, firstRow = r;
        if (mark != QLatin1String(".")) {
            const QString subject = QString(name).replace(u'*', u' ');
            if (hoursText.isEmpty())
                MissingHours.append({subject, QStringLiteral("години")});
            if (creditsText.isEmpty() && (five || FState.Marks.CreditsWithHours))
                MissingHours.append({subject, QStringLiteral("кредити")});
        }
        // Rows of the name: "*" breaks it; a piece wider than its cell is
        // wrapped at blanks while rows are left.
        const QString shownName = QString(name).replace(u'*', u' ');
        InkField(m, QStringLiteral("subject:%1").arg(subject), QStringLiteral("дисципліна: %1").arg(shownName), false,
                 col.TextX - 1, nameRight);
        QStringList pieces = name.split(u'*');
        for (int k = 0; k < pieces.size(); ++k) {
            QString piece = pieces.at(k);
            const bool last = k + 1 == pieces.size();
            const int room = nameRight - col.TextX;
            bool normal = false; // blanks made single once the piece needs wrapping
            while (r + 1 < n) {
                // Measured word by word up to the first word that does not
                // fit: a name of any length costs the rows the column has.
                qsizetype firstEnd = 0;
                bool whole = false;
                qsizetype fit = FitWords(m, piece, room, &firstEnd, &whole);
                if (whole)
                    break;
                if (!normal) {
                    normal = true;
                    const QString joined = piece.split(u' ', Qt::SkipEmptyParts).join(u' ');
                    if (joined != piece) {
                        piece = joined;
                        fit = FitWords(m, piece, room, &firstEnd, &whole);
                        if (whole) // narrower with single blanks: still the last word to the next row
                            fit = std::max<qsizetype>(piece.lastIndexOf(u' '), 0);
                    }
                }
                const QString &joined = piece;
                QString row;
                if (fit > 0) {
                    row = joined.left(fit);
                    piece = joined.mid(fit + 1);
                } else {
                    // One word wider than the cell ("Об'єктно-орієнтоване"):
                    // broken after the last hyphen that fits, or kept whole.
                    const QString word = joined.left(firstEnd);
                    const qsizetype cut = HyphenBreak(m, word, room);
                    if (cut <= 0)
                        break;
                    row = word.left(cut + 1);
                    piece = word.mid(cut + 1) + joined.mid(firstEnd);
                }
                if (draw)
                    m.TextOutMm(col.TextX, row, Y(r));
                ++r;
            }
            if (last) {
                name = piece;
                break;
            }
            if (r + 1 >= n) { // no rows left: the rest goes on the last row
                name = pieces.mid(k).join(u' ');
                break;
            }
            if (draw)
                m.TextOutMm(col.TextX, piece, Y(r));
            CheckFit(m, draw, piece, col.TextX, nameRight, Y(r), "назва дисципліни");
            ++r;
        }
        if (draw)
            m.TextOutMm(col.TextX, name, Y(r));
        CheckFit(m, draw, name, col.TextX, nameRight, Y(r), "назва дисципліни");
        InkField(m, QStringLiteral("hours:%1").arg(subject), QStringLiteral("навчальний час: %1").arg(shownName),
                 false);
        if (hours != 0) {
            if (!five) {
                const QString h = FState.Marks.CreditsWithHours ? QStringLiteral("%1 / %2").arg(hoursText, creditsText)
                                                                : hoursText;
                const int c = (vx(1) + vx(2)) / 2 - 3;
                m.SetInkCell(col.Vert[1]->X(), col.Vert[2]->X());
                if (draw)
                    m.TextCenterAtMm(c, h, Y(r));
                const double w = MeasuredWidthMm(m.MeasureFont(), h);
                CheckFit(m, draw, h, std::max(c - w / 2, double(col.Vert[1]->X())), col.Vert[2]->X(), Y(r), "години");
            } else {
                const struct {
                    QString text;
                    int centre;
                    int left, right;
                    const char *what;
                } cells[] = {
                    {hoursText, (vx(3) + vx(4)) / 2 - 3, col.Vert[3]->X(), col.Vert[4]->X(), "години"},
                    {creditsText, (vx(4) + vx(5)) / 2 - 2, col.Vert[4]->X(), col.Vert[5]->X(), "кредити"},
                    {mark != QLatin1String(".") ? DigitsOnly(mark) : QString(), (vx(5) + vx(6)) / 2 - 2,
                     col.Vert[5]->X(), col.Vert[6]->X(), "оцінка в балах"},
                };
                for (const auto &cell : cells) {
                    if (cell.text.isEmpty())
                        continue;
                    m.SetInkCell(cell.left, cell.right);
                    if (draw)
                        m.TextCenterAtMm(cell.centre, cell.text, Y(r));
                    const double w = MeasuredWidthMm(m.MeasureFont(), cell.text);
                    CheckFit(m, draw, cell.text, std::max(cell.centre - w / 2, double(cell.left)), cell.right, Y(r),
                             cell.what);
                }
            }
        }
        if (mark != QLatin1String(".")) {
            const int x = five ? vx(6) : vx(2);
            InkField(m, QStringLiteral("mark:%1").arg(subject), QStringLiteral("оцінка: %1").arg(shownName), false,
                     col.Vert[five ? 6 : 2]->X(), col.RightX);
            if (draw)
                m.TextOutMm(x, mark, Y(r));
            CheckFit(m, draw, mark, x, col.RightX, Y(r), "оцінка");
        }
        NoteArea(m, QStringLiteral("subject:%1").arg(subject), col.TextX, Y(firstRow), col.RightX - col.TextX,
                 r - firstRow + 1, col.Step);
        TotalHours += hours;
        TotalCredits += credits;
        ++r;
    }
    if (draw && r < n && FState.ZView != 0) {
        if (FState.ZView == 3) {
            const int last = col.Right ? col.Rows - 1 : col.Rows; // the totals row stays free
            InkField(m, QStringLiteral("Z"), QStringLiteral("Z у порожніх рядках"), false);
            for (int k = r; k < last; ++k)
                m.TextOutMm(col.TextX + 20, QStringLiteral("Z"), Y(k));
        } else {
            const double bottom = FLines.RightLastLine->Y() - (col.Right ? 1.5 : 0.5) * col.Step;
            // The right column keeps its last row for the totals even when
            // subjects may take it.
            if (!(col.Right && r >= col.Rows - 1))
                DrawBigZ(m, col.TextX + 5, Y(r) - col.Step / 2, bottom);
        }
    }
    return i;
}

void TSpreadRenderer::LayBackSubjects(TPagePainter *p, const TPupil &pupil)
{
    TotalHours = 0;
    TotalCredits = 0;
    LeftOffSubjects.clear();
    WideCells.clear();
    MissingHours.clear();
    // Without a painter the texts are measured all the same: the same rows
    // are taken whether the spread is drawn or only counted.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter scratchPainter;
    std::optional<TPagePainter> measure;
    if (!p) {
        scratchPainter.begin(&scratch);
        measure.emplace(scratchPainter, FState.Draw);
        measure->SetCanvasFont(FState.FontSubjMark);
    }
    TPagePainter &m = p ? *p : *measure;
    int next = 0;
    const QList<TColumn> columns = BackColumns();
    for (const TColumn &c : columns)
        next = FillSubjectColumn(m, p != nullptr, pupil, next, c);
    if (pupil.Marks.isEmpty())
        return;
    const int count = int(std::min<qsizetype>(FState.SubjectNames.count(), pupil.Marks.size()));
    for (int i = next; i < count; ++i) {
        const QString name = FState.SubjectNames.nameAt(i);
        if (!name.isEmpty() && !pupil.Marks.at(i).isEmpty())
            LeftOffSubjects << QString(name).replace(u'*', u' ');
    }
    if (!LeftOffSubjects.isEmpty() && !columns.isEmpty()) {
        const TColumn &last = columns.last();
        NoteArea(m, QStringLiteral("LeftOff"), last.TextX, last.TopY, last.RightX - last.TextX, last.Rows, last.Step);
    }
}

QStringList TSpreadRenderer::DrawBackData(TPagePainter &p)
{
    p.SetCanvasFont(FState.FontSubjMark);
    const TPupil *pupil = FState.SelectedPupil();
    TotalHours = 0;
    TotalCredits = 0;
    LeftOffSubjects.clear();
    WideCells.clear();
    MissingHours.clear();
    if (!pupil)
        return {};
    LayBackSubjects(&p, *pupil);

    const TLineSet &L = FLines;
    const TStructureOptions &o = FStructure.Options;
    const bool three = FState.b3PartsMode;
    const double ly = L.RightLastLine->Y();
    // The totals go under the hours and credits columns of the table in
    // use: a line of the other table is off the spread and nobody can move it.
    const bool five = o.MarksColCount == 5;
    InkField(p, QStringLiteral("Totals"), QStringLiteral("разом"), false);
    if (o.ShowHourSum && TotalHours > 0)
        p.TextOutMm(five ? L.RightVertLines[3]->X() + 1 : L.RightVertLines[1]->X() + 3, QString::number(TotalHours),
                    ly);
    if (o.ShowCreditSum && TotalCredits > 0 && !three && five)
        p.TextOutMm(L.RightVertLines[4]->X() + 3, TLocaleFormat::current().FloatToStr(TotalCredits), ly);
    if ((o.ShowHourSum || o.ShowCreditSum) && o.PrintSumWord) {
        p.SetCanvasFontSize(8, true);
        p.TextOutMm(L.RightLastLine->X() + 4, QStringLiteral("ВСЬОГО"), ly);
    }

    QStringList warnings;
    if (!WideCells.isEmpty()) {
        QStringList once;
        for (const TWideText &w : std::as_const(WideCells))
            once << QStringLiteral("«%1» (%2, на %3 мм)").arg(PrintableText(Elided(w.Text)), w.What).arg(w.Mm);
        once.removeDuplicates(); // the same mark in many rows is named once
        warnings << QStringLiteral("%1: на звороті додатка не вміщаються у свої графи: %2. Вони надруковані як є; "
                                   "зменште шрифт або скоротіть текст.")
                        .arg(PrintableText(Elided(pupil->FIO)), once.join(QStringLiteral(", ")));
    }
    QStringList leftOff;
    for (const QString &subject : std::as_const(LeftOffSubjects))
        leftOff << PrintableText(Elided(subject));
    if (!LeftOffSubjects.isEmpty())
        warnings << QStringLiteral("%1: на звороті додатка не вмістилися дисципліни (%2): %3. Збільште кількість "
                                   "рядків у структурі бланка.")
                        .arg(PrintableText(Elided(pupil->FIO)))
                        .arg(LeftOffSubjects.size())
                        .arg(QStringLiteral("«") + leftOff.join(QStringLiteral("», «")) + QStringLiteral("»"));
    return warnings;
}

} // namespace blanker
