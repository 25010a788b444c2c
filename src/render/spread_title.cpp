// The data of the title spread: the shared texts of the group and each
// graduate's own.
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

// Pairs pupil.DPA[i] with FState.DpaNames[i] by index. An entry missing either its name or a mark
// text is skipped and takes no row, so the exams after it move up. A '*' in a name breaks it onto
// a new row, and the mark stands on the name's last row.
void TSpreadRenderer::DrawStateExams(TPagePainter &p, const TPupil &pupil, const TLinePos &pos, double step)
{
    double y = pos.Y;
    // The mark column starts just right of the Gos vertical line, the same x where the name's ink
    // field ends and the mark's begins.
    const int markX = FLines.GosVertLine->X() + 3;
    for (int i = 0; i < pupil.DPA.size(); ++i) {
        // value() gives an empty name when DPA holds more entries than DpaNames, and the check
        // below skips that entry.
        QString name = FState.DpaNames.value(i);
        const QString raw = pupil.DPA.at(i);
        // An empty raw mark is not looked up at all; either way, an empty mark text skips the
        // entry.
        const QString mark = raw.isEmpty() ? QString() : GetMarkText(FState.Marks, raw);
        if (name.isEmpty() || mark.isEmpty())
            continue;
        // The ink-field captions show the name on one line, with its row breaks turned into
        // spaces.
        const QString caption = QString(name).replace(u'*', u' ');
        InkField(p, QStringLiteral("GosPos"), QStringLiteral("атестація: %1").arg(caption), false, pos.X,
                 FLines.GosVertLine->X());
        qsizetype star;
        // Example: "Історія*України" writes "Історія" at y, moves y one step and leaves "України"
        // for the last row, where the mark goes too; the exam then takes two steps in all.
        while ((star = name.indexOf(u'*')) >= 0) {
            p.TextOutMm(pos.X + 1, name.left(star), y);
            name.remove(0, star + 1);
            y += step;
        }
        p.TextOutMm(pos.X + 1, name, y);
        InkField(p, QStringLiteral("GosPos"), QStringLiteral("оцінка атестації: %1").arg(caption), false,
                 FLines.GosVertLine->X(), pos.X + pos.Length);
        p.TextOutMm(markX, mark, y);
        // The next exam starts one row below this one's last row.
        y += step;
    }
}

// Draws the texts shared by the whole group. The right and centre columns come from shared
// controls named after their fields; the left part gives the vote and issue dates, post, city and
// qualification. The two signers follow for every layout. DrawTitulData calls this before any
// graduate's own data.
void TSpreadRenderer::DrawSharedTitulData(TPagePainter &p)
{
    TLineSet &L = FLines;
    const TStructureOptions &o = FStructure.Options;
    const TDrawState &d = FState.Draw;

    // With this option on, the diploma name's memo lines are joined by spaces into one line
    // centred at SurnameCenterX.
    if (o.SeparateDiplomName) {
        p.SetCanvasFont(FState.FontOthers);
        SharedField(p, QStringLiteral("mmDiplomName"), L.DiplomNameLine->X(),
                    L.DiplomNameLine->X() + L.DiplomNameLine->Length());
        p.TextCenterAtMm(d.SurnameCenterX, MemoLines(SharedText(QStringLiteral("mmDiplomName"))).join(u' '),
                         L.DiplomNameLine->Y());
        NoteArea(p, QStringLiteral("mmDiplomName"), L.DiplomNameLine->X(), L.DiplomNameLine->Y(),
                 L.DiplomNameLine->Length());
    }
    // Set again so that the rest starts in FontOthers whether or not the diploma name was drawn.
    p.SetCanvasFont(FState.FontOthers);

    // Right part.
    {
        const TPosList &fields = FStructure.RightFields;
        // One row step for the whole right column, from the surname line down to the lower right
        // line; DrawTitulData computes the same step, so both passes fall on the same rows.
        const double step = RowStep(L.SurnameLine->Y(), L.LowerRightLine->Y(), fields.LineCount());
        const int x = L.SurnameLine->X(), length = L.SurnameLine->Length();
        double y = L.SurnameLine->Y();
        for (int i = 0; i < fields.Count(); ++i) {
            const TFieldPos *f = fields.GetItem(i);
            // An unused field is skipped before y moves, so it takes no rows.
            if (!IsUsed(f))
                continue;
            // A caption in several pieces pushes the field's first row down: a caption of 3 pieces
            // starts the data two steps lower.
            const int pieces = Pieces(f->Caption());
            if (pieces > 1)
                y += (pieces - 1) * step;
            const int shift = f->FirstLineShift();
            // The first shared control named after the field wins, looked up as memo, then edit,
            // then date edit; the one found is recorded in SharedRead.
            const TSharedControl *shown = FShared.FindDataMemo(f->Name());
            if (!shown)
                shown = FShared.FindDataEdit(f->Name());
            if (!shown)
                shown = FShared.FindDataDateEdit(f->Name());
            if (shown) {
                SharedRead.insert(shown->Name);
                SharedField(p, shown->Name, x, x + length);
            }
            // The same lookups in the same order find the same control again, now to draw it by
            // its kind: a memo as rows, an edit as one line after the caption shift, and a date as
            // short when InOutDateLength is 1 and long otherwise.
            if ((shown = FShared.FindDataMemo(f->Name())))
                DrawMemoRows(p, MemoLines(shown->Text), x, shift, y, step);
            else if ((shown = FShared.FindDataEdit(f->Name())))
                p.TextOutMm(x + shift, shown->Text, y);
            else if ((shown = FShared.FindDataDateEdit(f->Name())))
                p.TextOutMm(x + shift, FState.InOutDateLength == 1 ? ShortDate(shown->Date) : LongDate(shown->Date),
                            y);
            // The note area of a field with several rows starts at x, as its later rows do; that
            // of a one-row field starts after the caption shift.
            const int areaShift = f->RowCount() > 1 ? 0 : shift;
            if (shown)
                NoteArea(p, shown->Name, x + areaShift, y, length - areaShift, f->RowCount(), step);
            // The institution's name comes from FState.SchoolName rather than from a shared
            // control, and is drawn in its own font.
            if (f->Name() == QLatin1String("InstPos")) {
                InkField(p, f->Name(), QStringLiteral("назва закладу"), true, x, x + length);
                p.SetCanvasFont(FState.FontSchool);
                DrawMemoRows(p, MemoLines(FState.SchoolName), x, shift, y, step);
                NoteArea(p, f->Name(), x + areaShift, y, length - areaShift, f->RowCount(), step);
                // Back to FontOthers, which the later fields are drawn in.
                p.SetCanvasFont(FState.FontOthers);
            }
            // y moves past every row the field owns, even when nothing was drawn in it.
            y += f->RowCount() * step;
        }
    }
    // Centre part: the institution type always on its first row.
    {
        const TPosList &fields = FStructure.CenterFields;
        const double step = RowStep(L.InstTypeLine->Y(), L.LowerCenterLine->Y(), fields.LineCount());
        const int x = L.InstTypeLine->X(), length = L.InstTypeLine->Length();
        // The first centre field only supplies the shift and row count of the institution type,
        // which is drawn whether or not that field is used; with no field there, the shift is 0
        // and the row count 1.
        const TFieldPos *col0 = fields.GetItem(0);
        SharedField(p, QStringLiteral("mmInstType"), x, x + length);
        DrawMemoRows(p, MemoLines(SharedText(QStringLiteral("mmInstType"))), x, col0 ? col0->FirstLineShift() : 0,
                     L.InstTypeLine->Y(), step);
        NoteArea(p, QStringLiteral("mmInstType"), x, L.InstTypeLine->Y(), length, col0 ? col0->RowCount() : 1, step);
        // The later centre fields start below the institution type's rows.
        double y = L.InstTypeLine->Y() + (col0 ? col0->RowCount() : 1) * step;
        for (int i = 1; i < fields.Count(); ++i) {
            const TFieldPos *f = fields.GetItem(i);
            if (!IsUsed(f))
                continue;
            const int pieces = Pieces(f->Caption());
            if (pieces > 1)
                y += (pieces - 1) * step;
            // Only memo controls fill the centre; a field without one still takes its rows.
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
            // The vote date is spread over its day, month and year lines only when it is valid;
            // the note area, from the day line's start to the year line's end, is set either way.
            const QDate vote = SharedDate(QStringLiteral("dtpVoteDate"));
            if (vote.isValid()) {
                SharedField(p, QStringLiteral("dtpVoteDate"), L.VoteDayLine->X(),
                            L.VoteDayLine->X() + L.VoteDayLine->Length());
                p.TextCenterOnLineMm(LinePos(*L.VoteDayLine), TwoDigits(vote.day()), L.VoteDayLine->Y());
                SharedField(p, QStringLiteral("dtpVoteDate"), L.VoteMonthLine->X(),
                            L.VoteMonthLine->X() + L.VoteMonthLine->Length());
                // value() gives an empty month name where MonthNames has no entry for that month.
                p.TextCenterOnLineMm(LinePos(*L.VoteMonthLine), FState.MonthNames.value(vote.month()),
                                     L.VoteMonthLine->Y());
                SharedField(p, QStringLiteral("dtpVoteDate"), L.VoteYearLine->X(),
                            L.VoteYearLine->X() + L.VoteYearLine->Length());
                // With VoteYearDigits 1 the whole year is written; otherwise TwoDigits of the year
                // modulo 100, e.g. of 24 for 2024.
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
            // Near the vote, the qualification rows start on the vote row and are spaced by
            // RowStep between the vote row and the last qualification line.
            if (o.StupinNearVote) {
                const double step = RowStep(vy, qy, f->RowCount());
                DrawMemoRows(p, qual, L.QualLastLine->X(), f->FirstLineShift(), vy, step);
                NoteArea(p, QStringLiteral("mmQualification"), L.QualLastLine->X(), vy, L.QualLastLine->Length(),
                         f->RowCount(), step);
            } else {
                // Otherwise the first row is one step below the vote row and the last lands on
                // QualLastLine: vote at 100, last line at 130 and 3 rows give step 10 and rows at
                // 110, 120 and 130. RowCount 0 gives step 0 instead of dividing by zero.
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
                // The year is formed as for the vote date, and YearWord then appends " року".
                QString year = FState.DateYearDigits == 1 ? QString::number(date.year()) : TwoDigits(date.year() % 100);
                if (FState.YearWord)
                    year += QStringLiteral(" року");
                p.TextOutMm(L.YearLine->X(), year, L.YearLine->Y());
            }
            NoteArea(p, QStringLiteral("dtpDate"), L.DayLine->X(), L.DayLine->Y(),
                     L.YearLine->X() + L.YearLine->Length() - L.DayLine->X());
        }
    }
    // The two signers' names are drawn in every layout.
    SharedField(p, QStringLiteral("edGolova"), L.GolovaLine->X(), L.GolovaLine->X() + L.GolovaLine->Length());
    p.TextOutMm(L.GolovaLine->X(), SharedText(QStringLiteral("edGolova")), L.GolovaLine->Y());
    NoteArea(p, QStringLiteral("edGolova"), L.GolovaLine->X(), L.GolovaLine->Y(), L.GolovaLine->Length());
    SharedField(p, QStringLiteral("edDirector"), L.DirectorLine->X(),
                L.DirectorLine->X() + L.DirectorLine->Length());
    p.TextOutMm(L.DirectorLine->X(), SharedText(QStringLiteral("edDirector")), L.DirectorLine->Y());
    NoteArea(p, QStringLiteral("edDirector"), L.DirectorLine->X(), L.DirectorLine->Y(), L.DirectorLine->Length());
    // Outside three-part mode the issue date is written as one long date, with no validity check
    // here.
    if (!FState.b3PartsMode) {
        SharedField(p, QStringLiteral("dtpDate"), L.FullDateLine->X(), L.FullDateLine->X() + L.FullDateLine->Length());
        p.TextCenterOnLineMm(LinePos(*L.FullDateLine), LongDate(SharedDate(QStringLiteral("dtpDate"))),
                             L.FullDateLine->Y());
        NoteArea(p, QStringLiteral("dtpDate"), L.FullDateLine->X(), L.FullDateLine->Y(), L.FullDateLine->Length());
    }
}

// Draws the title spread for the selected graduate and returns warnings about columns whose text
// ran over its rows; RowsOverflows collects the same cases. Without a selected graduate, only the
// shared data is drawn and the list comes back empty.
QStringList TSpreadRenderer::DrawTitulData(TPagePainter &p)
{
    QStringList warnings;
    // Cleared first so that overflows from an earlier drawing do not linger.
    RowsOverflows.clear();
    DrawSharedTitulData(p);
    const TPupil *pupil = FState.SelectedPupil();
    if (!pupil)
        return warnings;
    const TPupil &g = *pupil;
    TLineSet &L = FLines;
    const bool three = FState.b3PartsMode;

    p.SetCanvasFont(FState.FontSeriaNumb);
    // Ink field over a line's whole length; captions are given as UTF-8 literals.
    auto lineField = [&](const char *field, const char *caption, const TImgLine *line) {
        InkField(p, QLatin1String(field), QString::fromUtf8(caption), false, line->X(), line->X() + line->Length());
    };
    // Three-part blanks have separate series, number and registration-number lines, each text at
    // its own offset from the line's start; other blanks have only the registration number, on the
    // long line.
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
        // Nothing is reported while the text fits its rows and did not run past the sheet.
        if (used <= f->RowCount() && !more)
            return;
        // RowsOverflows keeps the caption with '~' turned into spaces and runs of whitespace
        // collapsed.
        RowsOverflows.append(
            {QString(f->Caption()).replace(u'~', u' ').simplified(), f->Name(), used, f->RowCount(), more});
        // The three-string arg fills %1 to %3, so the two later args fill %4 and %5: 3 rows used
        // where 2 exist reads "зайняв 3 рядк. замість 2", or "зайняв понад 3" when the text was
        // cut.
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
        // The name splits at its first space, so "A B C" gives the surname "A" and the rest "B C";
        // a name without a space is all surname, with an empty rest.
        const qsizetype blank = g.FIO.indexOf(u' ');
        const QString surname = blank < 0 ? g.FIO : g.FIO.left(blank);
        const QString rest = blank < 0 ? QString() : g.FIO.mid(blank + 1);
        p.SetCanvasFont(FState.FontFIO);
        InkField(p, QStringLiteral("FIO"), QStringLiteral("прізвище, ім’я, по батькові"), false, x, x + length);
        // The surname goes on the first column's first row after its caption shift, whether or not
        // that column is marked used.
        p.TextOutMm(x + (c0 ? c0->FirstLineShift() : 0), surname, y);
        const double nameTop = y;
        y += (c0 ? c0->RowCount() : 1) * step;
        bool cut = false;
        // The rest wraps from the second column's first row; rows beyond that column's count are
        // reported by column.
        const int restRows = WrapText(p, rest, x, c1 ? c1->FirstLineShift() : 0, length, y, step, &cut);
        column(c1, restRows, x, length, y, step, cut);
        // The FIO note area covers the first column's rows plus the greater of the rows the rest
        // used and the second column's own rows.
        NoteArea(p, QStringLiteral("FIO"), x, nameTop, length,
                 (c0 ? c0->RowCount() : 1) + std::max(restRows, c1 ? c1->RowCount() : 1), step);
        // Later columns start after the second column's own rows, not after the rows the rest
        // used.
        y += (c1 ? c1->RowCount() : 1) * step;

        p.SetCanvasFont(FState.FontOthers);
        // From the third column on, only the birthday and the previous document carry text; other
        // fields get their ink field and keep their rows.
        for (int i = 2; i < fields.Count(); ++i) {
            const TFieldPos *f = fields.GetItem(i);
            if (!IsUsed(f))
                continue;
            const int pieces = Pieces(f->Caption());
            if (pieces > 1)
                y += (pieces - 1) * step;
            InkField(p, f->Name(), ColumnCaption(f), false, x, x + length);
            if (f->Name() == QLatin1String("BirthdayPos")) {
                // The birthday is stored as a serial date and written as a long date on one row.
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
        // Unlike the shared pass, y starts on the institution type row and the loop includes the
        // first field.
        double y = L.InstTypeLine->Y();
        for (int i = 0; i < fields.Count(); ++i) {
            const TFieldPos *f = fields.GetItem(i);
            if (!IsUsed(f))
                continue;
            QString text;
            // Only these four fields carry a graduate's text; any other field gets an empty one.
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
            // An empty text is not wrapped and counts as 0 rows, so it never raises a warning.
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
        // The diploma work has its own first and last lines, and its rows are spaced between them
        // by the field's row count.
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
            // DrawStateExams writes the exams; the column gets 0 rows used, so it only sets the
            // note area and never reports an overflow.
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

} // namespace blanker
