// The grey blank: the parts of the title spread, the marks table of the
// back spread, the rows ruled from the lines.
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

// Renders a sample of the back blank with `colCount` mark columns into an image `widthPx` wide,
// scaled from the page width (297 mm when unset) and 209 mm tall. The column count and the
// blank-printing flag are swapped in for the drawing and restored afterwards.
QImage DrawBackBlankSample(TAppState &state, const TSharedData &shared, int colCount, int widthPx)
{
    TStructureOptions &o = state.Structure->Options;
    // std::exchange stores the new value and returns the old one, which is put back below.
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
    // The second pass runs with the options restored and with printing with the blank off.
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


// Moves `pos` down one step and rules a line, n times; with n of 0 or less nothing is ruled. A
// negative step rules upward, and `pos` is left on the last ruled line.
void TSpreadRenderer::RuleRows(TPagePainter &p, TLinePos &pos, int n, double step)
{
    for (int k = 0; k < n; ++k) {
        pos.Y += step;
        p.HLineOnLineMm(pos);
    }
}

// Draws each "~" piece of the caption on its own row and returns the number of rows drawn. It
// stops at the first empty piece, so "Тип~закладу" takes 2 rows and "a~~b" takes only 1.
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

// Rules one part of the title spread and returns through `step` the row height, which is the
// distance from the first to the bottom line divided by the part's line count.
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
        // A caption of k pieces needs k - 1 extra rows before its lines, e.g. 3 pieces move the
        // ruling down two steps.
        if (pieces > 1)
            pos.Y += (pieces - 1) * step;
        // At least one line; the last used column ends on the bottom line.
        const int n = std::max(1, i == lastUsed ? f->RowCount() - 1 : f->RowCount());
        RuleRows(p, pos, n, step);
        // The caption is written 0.5 mm below the line of the row where the column begins.
        DrawCaptionRows(p, f->Caption(), first->X(), first->Y() + row * step + 0.5, step);
        // `row` counts the rows taken so far: the caption's pieces plus the column's remaining
        // rows.
        row += pieces + f->RowCount() - 1;
    }
}

// Draws the fixed texts and ruled rows of the title blank. It also decides, column by column,
// which lines stand on the title page; the line set is printed only after those decisions.
void TSpreadRenderer::DrawTitulBlank(TPagePainter &p)
{
    TLineSet &L = FLines;
    const TStructureOptions &o = FStructure.Options;
    const bool three = FState.b3PartsMode;

    // The diploma name line stands on the title page only when the diploma name is separate.
    L.SetLinePage(L.DiplomNameLine, o.SeparateDiplomName, pTitul);
    p.SetCanvasFontSize(9, true);
    const TLinePos surname = LinePos(*L.SurnameLine);
    // The headings are centred over the surname line, 10 mm and 5 mm above the diploma name line.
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
    // These record whether a PostPos column exists and is used; together they decide whether the
    // blank writes the head's post itself.
    bool postPresent = false, postUsed = false;
    const TPosList &left = FStructure.LeftFields;
    for (int i = 0; i < left.Count(); ++i) {
        TFieldPos *f = left.GetItem(i);
        const QString &name = f->Name();
        const bool used = f->Used();
        const int rows = f->RowCount();
        if (name == QLatin1String("QWorkPos")) {
            // The column's first and last lines stand on the page only when it is used.
            L.SetLinePage(L.QWorkFirstLine, used, pTitul);
            L.SetLinePage(L.QWorkLastLine, used, pTitul);
            if (!used)
                continue;
            L.QWorkFirstLine->SetText(f->Caption());
            s = RowStep(L.QWorkFirstLine->Y(), L.QWorkLastLine->Y(), rows);
            TLinePos pos = LinePos(*L.QWorkFirstLine);
            // The first and last lines close the column, so rows - 2 lines are ruled between them;
            // 5 rows give 3 lines.
            RuleRows(p, pos, rows - 2, s);
        } else if (name == QLatin1String("GosPos")) {
            L.SetLinePage(L.GosFirstLine, used, pTitul);
            L.SetLinePage(L.GosLastLine, used, pTitul);
            L.SetLinePage(L.GosVertLine, used, pTitul);
            if (!used)
                continue;
            s = RowStep(L.GosFirstLine->Y(), L.GosLastLine->Y(), rows);
            // The vertical line's flange reaches up over the two heading rows less 0.5 mm. The
            // caption sits two rows above, and the column titles one row above.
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
            // The last line is shown only when the information is written on lines.
            L.SetLinePage(L.AttestationInfoLastLine, used && o.AttInfoWithLines, pTitul);
            if (!used)
                continue;
            if (o.AttInfoWithLines) {
                s = RowStep(L.AttestationInfoFirstLine->Y(), L.AttestationInfoLastLine->Y(), rows);
                TLinePos pos = LinePos(*L.AttestationInfoFirstLine);
                RuleRows(p, pos, rows - 2, s);
                // On the three-part blank the caption is the line's own text; on the two-part
                // blank it is centred one row above the line.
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
            // With one year digit the line is 8 mm long; otherwise it is 4 mm and the century
            // digits precede it, e.g. a vote in 2024 prints "20".
            if (FState.VoteYearDigits == 1) {
                L.VoteYearLine->SetLength(8);
            } else {
                L.VoteYearLine->SetLength(4);
                const QDate vote = SharedDate(QStringLiteral("dtpVoteDate"));
                if (vote.isValid())
                    p.TextOutMm(L.VoteYearLine->X() - 4, QString::number(vote.year() / 100), vy);
            }
            // The line is rescaled after its length changes.
            L.VoteYearLine->ReScale();
            // The next text starts 1 mm past the end of the year line.
            const int e = L.VoteYearLine->X() + L.VoteYearLine->Length() + 1;
            const double qy = L.QualLastLine->Y();
            // Rows are ruled upward from the qualification's last line, using a negative step.
            if (o.StupinNearVote) {
                s = RowStep(vy, qy, rows);
                TLinePos pos = LinePos(*L.QualLastLine);
                RuleRows(p, pos, rows - 1, -s);
                // With StupinNearVote the caption follows "р. " on the vote row; otherwise it goes
                // on the row below.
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
            // The caption's last piece lands on the post line, and its earlier pieces go on the
            // rows above it, using the step left in `s` by the columns before.
            DrawCaptionRows(p, f->Caption(), L.QWorkFirstLine->X(), L.PostLine->Y() - (pieces - 1) * s + 0.5, s);
        } else if (name == QLatin1String("CityPos")) {
            L.SetLinePage(L.CityLine, used, pTitul);
            if (used)
                L.CityLine->SetText(f->Caption());
        } else if (name == QLatin1String("GiveDatePos")) {
            L.SetLinePage(L.DayLine, used, pTitul);
            L.SetLinePage(L.MonthLine, used, pTitul);
            L.SetLinePage(L.YearLine, used, pTitul);
            // The date lines' page is set on both blanks; the "20" and the "р." are drawn only on
            // the three-part blank.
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
            // "р." follows the year unless YearWord is set.
            if (!FState.YearWord)
                p.TextOutMm(L.YearLine->X() + L.YearLine->Length() + 1, QStringLiteral("р."), dy);
        }
    }

    // Printed after the loop, so the line set reflects the visibility just decided.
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

// Draws the back blank: the visible column lines, the headings, the column numbers and the ruled
// rows of each part. It also writes "ВСЬОГО" when the data does not.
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
        // `t` is the number row, one step above the first subject line; the column titles sit 5 to
        // 6 mm and 3 mm above it.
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
        // These lines close the number row at t and t - 3, and the heading at t - 9.5.
        p.HLineMm(f.X, f.Length, t);
        p.HLineMm(f.X, f.Length, t - 3);
        p.HLineMm(f.X, f.Length, t - 9.5);
        TLinePos pos = f;
        // The first line is the first subject row, so one line fewer than the row count is ruled.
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
        // Unlike BackColumns, here the two-part blank's top also comes from the centre part's
        // first line, unless the five-column table is used.
        const TImgLine *top = (three || !five) ? static_cast<TImgLine *>(L.CenterFirstLine)
                                               : static_cast<TImgLine *>(L.RightFirstLine);
        const int n = o.RightSubjCount;
        const double s = RowStep(top->Y(), l.Y, n);
        numbers(L.RightVertLines, l.X, l.X + l.Length, top->Y() - s);
        // Closes the number row 3 mm above the top row, then rules from n rows up down to one row
        // above the last line.
        p.HLineMm(l.X, l.Length, l.Y - n * s - 3);
        for (int k = n; k >= 1; --k)
            p.HLineMm(l.X, l.Length, l.Y - k * s);
    }

    // "ВСЬОГО" on the blank, unless the data writes it.
    const TPupil *pupil = FState.SelectedPupil();
    // Measures without drawing to get the shown graduate's hour total.
    if (pupil)
        LayBackSubjects(nullptr, *pupil); // the totals of the graduate shown
    // "ВСЬОГО" is written when the hour sum is shown but the data does not print the word, and
    // either there are no graduates or the shown graduate has hours.
    if (o.ShowHourSum && !o.PrintSumWord && (FState.Pupils.isEmpty() || TotalHours >= 1)) {
        p.SetCanvasFontSize(8, true);
        p.TextOutMm(L.RightLastLine->X() + 4, QStringLiteral("ВСЬОГО"), L.RightLastLine->Y() - 1);
    }
}

} // namespace blanker
