// The data of the back spread: the columns of subjects and marks, what is
// left off, the Z of the empty rows; and which columns print at all.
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

// ------------------------------------------------ where columns print

QStringList TSpreadRenderer::ColumnsNotPrinted() const
{
    // Mirrors the drawing of the title spread above: the shared data and the
    // graduate's data of each part.
    auto is = [](const TFieldPos *f, std::initializer_list<const char *> names) {
        // Returns true as soon as the field's name equals one of the listed names; a name matching
        // none of them, or an empty list, gives false.
        for (const char *name : names)
            if (f->Name() == QLatin1String(name))
                return true;
        return false;
    };
    // Tells whether anything is drawn for the column at `index` of `part`, where part 0 is the
    // left list, 1 the centre list and 2 the right list, as built below.
    auto printed = [&](const TFieldPos *f, int part, int index) {
        switch (part) {
        case 0:
            // On the left part only these seven columns count as printed; any other used column
            // there is reported.
            return is(f, {"QWorkPos", "GosPos", "AtestationInfoPos", "GivedStupinPos", "PostPos", "CityPos",
                          "GiveDatePos"});
        case 1:
            // In the centre part these four columns always count; the other rows count only when
            // the shared data holds a memo under the column's name.
            if (is(f, {"EntryConditionsPos", "PrevDocPos", "AllInstsPos", "AllStudyTimesPos"}))
                return true;
            // The first row always carries the institution type.
            return index == 0 ? f->Name() == QLatin1String("InstTypePos") : FShared.FindDataMemo(f->Name()) != nullptr;
        default:
            // The first two rows always carry the graduate's name, whichever
            // columns stand there.
            if (index < 2 || is(f, {"SurnamePos", "NamePos"}))
                return is(f, {"SurnamePos", "NamePos"});
            // Further rows count when they are one of the three named columns or when the shared
            // data has a memo, edit or date edit under the column's name.
            return is(f, {"InstPos", "BirthdayPos", "PrevDocPos"}) || FShared.FindDataMemo(f->Name())
                || FShared.FindDataEdit(f->Name()) || FShared.FindDataDateEdit(f->Name());
        }
    };
    // One Ukrainian label for each part, indexed by the same `part` as `lists`.
    static const char *const partNames[3] = {"ліва частина", "середня частина", "права частина"};
    QStringList lines;
    const TPosList *lists[3] = {&FStructure.LeftFields, &FStructure.CenterFields, &FStructure.RightFields};
    for (int part = 0; part < 3; ++part)
        for (int i = 0; i < lists[part]->Count(); ++i) {
            const TFieldPos *f = lists[part]->GetItem(i);
            // Unused columns and printed columns are skipped, so the list names only columns that
            // are used yet receive no data.
            if (!IsUsed(f) || printed(f, part, i))
                continue;
            QString caption = f->Caption();
            // The caption's "~" row breaks become blanks and runs of white space collapse, so
            // "Умови~ вступу" reads "Умови вступу"; an empty caption falls back to the column's
            // name.
            caption.replace(u'~', u' ');
            caption = caption.simplified();
            // Each entry reads «caption» (part), e.g. «Умови вступу» (середня частина).
            lines.append(QStringLiteral("«%1» (%2)")
                             .arg(caption.isEmpty() ? f->Name() : caption, QString::fromUtf8(partNames[part])));
        }
    return lines;
}

// ------------------------------------------------------- back spread data

bool TSpreadRenderer::TotalsRowKept() const
{
    // Whether the right column gives up its last row to the totals line; the credit total needs a
    // two-part blank with the five-column table, matching where DrawBackData writes it.
    const TStructureOptions &o = FStructure.Options;
    // The hour total, the credit total (two-part blank) or the word.
    const bool creditTotal = o.ShowCreditSum && !FState.b3PartsMode && o.MarksColCount == 5;
    return o.ShowHourSum || creditTotal || (o.ShowCreditSum && o.PrintSumWord);
}

// One column per table part in drawing order: left, centre (only on the three-part blank), right.
// All of them end at the right column's last line, and FillSubjectColumn fills them in this order.
QList<TSpreadRenderer::TColumn> TSpreadRenderer::BackColumns() const
{
    const TLineSet &L = FLines;
    const TStructureOptions &o = FStructure.Options;
    const bool three = FState.b3PartsMode;
    const double bottom = L.RightLastLine->Y();
    QList<TColumn> columns;
    // TextX is 1 mm inside the line's start and RightX is its end. The step divides the height
    // from top to the shared bottom over `rows`. The right column offers one row fewer when
    // TotalsRowKept holds, e.g. 20 rows offer 19 subjects' rows.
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
    // The right column takes X and length from its last line; its top comes from the centre part's
    // first line on the three-part blank and from its own first line otherwise.
    add(L.RightLastLine, three ? static_cast<const TImgLine *>(L.CenterFirstLine) : L.RightFirstLine,
        o.RightSubjCount, true, L.RightVertLines);
    return columns;
}

// Draws a Z over the empty rows: the top edge, then the diagonal from the top right corner down to
// the bottom left, then the bottom edge. It is 70 mm wide on the three-part blank and 124 mm on
// the two-part one.
void TSpreadRenderer::DrawBigZ(TPagePainter &p, int left, double top, double bottom)
{
    QPainter &c = p.Canvas();
    QPen pen = c.pen();
    const qreal oldWidth = pen.widthF();
    pen.setWidth(2);
    pen.setColor(p.FontColor());
    c.setPen(pen);
    // `left` is in whole millimetres, so `right` is as well.
    const int right = left + (FState.b3PartsMode ? 70 : 124);
    p.LineMm(left, right, top, top);
    p.LineMm(right, left, top, bottom);
    p.LineMm(left, right, bottom, bottom);
    // ZView 2 adds a horizontal stroke halfway between top and bottom.
    if (FState.ZView == 2) {
        const double m = (top + bottom) / 2;
        p.LineMm(left, right, m, m);
    }
    // Only the pen width is put back; the colour set above stays on the canvas.
    pen.setWidthF(oldWidth);
    c.setPen(pen);
}

// Records a text running past `right` by more than kCellSlackMm. The record is made both when
// drawing and when only measuring, so the warnings do not depend on the target.
void TSpreadRenderer::CheckFit(TPagePainter &m, bool draw, const QString &text, double x, int right, double y,
                               const char *what)
{
    // A blank or white-space-only text never overflows.
    if (text.trimmed().isEmpty())
        return;
    // The same measure as the box the text leaves in the record (of a text
    // far wider than the sheet, the part that reaches it).
    const double width = MeasuredWidthMm(m.MeasureFont(), m.OnSheet(int(std::floor(x)), text));
    // Worked case: x = 100, measured width 32.6 and right = 130 give an overflow of 2.6 mm, which
    // is rounded half to even to 3 in the record.
    const double over = x + width - right;
    if (over <= kCellSlackMm)
        return;
    const double heightMm = m.TextHeightMm();
    // The record keeps the shortened text, the column label, the overflow in whole millimetres (at
    // least 1) and a box whose bottom edge is the baseline y.
    WideCells.append({Elided(text), QString::fromUtf8(what), std::max(1, RoundHalfEven(over)),
                      QRectF(x, y - heightMm, width, heightMm)});
    const TDrawState &d = m.State();
    // On the screen preview the overflowing text is also framed, and only when it is actually
    // drawn.
    if (!draw || d.DrawTarget != TDrawTarget::Screen)
        return;
    // Only the preview shows the frame; paper never does.
    QPainter &c = m.Canvas();
    const QPen pen = c.pen();
    const QBrush brush = c.brush();
    c.setPen(QPen(QColor(0xd0, 0x10, 0x20), 1));
    c.setBrush(Qt::NoBrush);
    const int h = m.TextHeight(text);
    // The frame is in device pixels, from the text's height above the baseline to one pixel below
    // it, one pixel wider than the text on each side.
    c.drawRect(QRect(QPoint(d.PxX(x) - 1, d.PxY(y) - h), QPoint(d.PxX(x) + m.TextWidth(text) + 1, d.PxY(y) + 1)));
    // Pen and brush are restored so later texts and lines are drawn as before.
    c.setPen(pen);
    c.setBrush(brush);
}

// Places the subjects from index `first` into one column and returns the index of the first
// subject not walked, which is where the next column starts. With no marks it returns 0, so every
// column finds nothing to place.
int TSpreadRenderer::FillSubjectColumn(TPagePainter &m, bool draw, const TPupil &pupil, int first, const TColumn &col)
{
    if (pupil.Marks.isEmpty())
        return 0;
    const bool five = FStructure.Options.MarksColCount == 5;
    const TLocaleFormat &fmt = TLocaleFormat::current();
    // Y gives the baseline of row r; vx gives a point 3 mm right of vertical line n.
    auto Y = [&](int r) { return col.TopY + r * col.Step; };
    auto vx = [&](int n) { return col.Vert[n]->X() + 3; };
    // The cells of a row: the name up to the first line of the table, then
    // hours (and credits and the mark's digits), then the mark in words.
    const int nameRight = col.Vert[five ? 3 : 1]->X();
    const int n = col.Offered;
    int r = 0, i = first;
    // Only indexes present in both the subject names and the graduate's marks are walked.
    const int count = int(std::min<qsizetype>(FState.SubjectNames.count(), pupil.Marks.size()));
    // Stops when the offered rows are used up or the subjects run out; a subject that started
    // always finishes on row r, even past the offered rows.
    while (r < n && i < count) {
        QString name = FState.SubjectNames.nameAt(i);
        // The subject's value has the form "hours~credits", e.g. "120~4" gives 120 hours and 4
        // credits; a part that does not parse counts as 0.
        const QString value = SubjectValue(name);
        const QString hoursText = TextBefore(u'~', value);
        const QString creditsText = TextAfter(u'~', value);
        const int hours = StrToIntDef(hoursText, 0);
        const double credits = fmt.StrToFloatDef(creditsText, 0.0);
        QString mark = pupil.Marks.at(i);
        // "." keeps the subject without a mark; any other mark becomes its text through the marks
        // table.
        if (!mark.isEmpty() && mark != QLatin1String("."))
            mark = GetMarkText(FState.Marks, mark);
        // The index moves on before the check, so a subject with no name or no mark is passed over
        // without taking a row.
        ++i;
        if (name.isEmpty() || mark.isEmpty())
            continue;
        const int subject = i - 1, firstRow = r;
        // Missing hours or credits are reported only for subjects that print a mark. Credits are
        // wanted in the five-column table, or when credits print together with hours.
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
        // Each "*" in the name forces a new row, and each piece may still wrap on its own.
        QStringList pieces = name.split(u'*');
        for (int k = 0; k < pieces.size(); ++k) {
            QString piece = pieces.at(k);
            const bool last = k + 1 == pieces.size();
            const int room = nameRight - col.TextX;
            bool normal = false; // blanks made single once the piece needs wrapping
            // Keeps breaking rows off the piece while at least one row is left below the current
            // one; the final part of the piece stays in `piece`.
            while (r + 1 < n) {
                // Measured word by word up to the first word that does not
                // fit: a name of any length costs the rows the column has.
                qsizetype firstEnd = 0;
                bool whole = false;
                // As used here, `fit` is the length of the head placed on this row, `firstEnd` is
                // the end of the first word, and `whole` tells that the whole piece fits.
                qsizetype fit = FitWords(m, piece, room, &firstEnd, &whole);
                if (whole)
                    break;
                // The first time a piece needs wrapping, runs of blanks and blanks at the ends are
                // removed, and the piece is measured again if that changed it.
                if (!normal) {
                    normal = true;
                    const QString joined = piece.split(u' ', Qt::SkipEmptyParts).join(u' ');
                    if (joined != piece) {
                        piece = joined;
                        fit = FitWords(m, piece, room, &firstEnd, &whole);
                        // For example, "Вища  математика" is too wide with two blanks but fits
                        // with one: "Вища" stays on this row and "математика" goes to the next. A
                        // single word gives 0 and goes to the hyphen branch.
                        if (whole) // narrower with single blanks: still the last word to the next row
                            fit = std::max<qsizetype>(piece.lastIndexOf(u' '), 0);
                    }
                }
                const QString &joined = piece;
                QString row;
                if (fit > 0) {
                    // `mid(fit + 1)` drops the blank at the break.
                    row = joined.left(fit);
                    piece = joined.mid(fit + 1);
                } else {
                    // One word wider than the cell ("Об'єктно-орієнтоване"):
                    // broken after the last hyphen that fits, or kept whole.
                    const QString word = joined.left(firstEnd);
                    // The cut is taken as the index of the hyphen, which stays on this row:
                    // "Об'єктно-орієнтоване" becomes "Об'єктно-" and "орієнтоване" followed by the
                    // rest of the piece. Without a hyphen that fits, the word is drawn whole and
                    // CheckFit reports it.
                    const qsizetype cut = HyphenBreak(m, word, room);
                    if (cut <= 0)
                        break;
                    row = word.left(cut + 1);
                    piece = word.mid(cut + 1) + joined.mid(firstEnd);
                }
                // Rows are counted whether or not they are drawn, so measuring takes the same rows
                // as printing.
                if (draw)
                    m.TextOutMm(col.TextX, row, Y(r));
                ++r;
            }
            // The last piece becomes the name's final row, which is drawn after the loop on the
            // same row as the hours and the mark.
            if (last) {
                name = piece;
                break;
            }
            // With no row left below, this piece and the following pieces are joined by blanks
            // onto the final row, where CheckFit reports any overflow.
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
        // Zero or unparsable hours leave every number cell of the row empty, credits and mark
        // digits included.
        if (hours != 0) {
            if (!five) {
                const QString h = FState.Marks.CreditsWithHours ? QStringLiteral("%1 / %2").arg(hoursText, creditsText)
                                                                : hoursText;
                const int c = (vx(1) + vx(2)) / 2 - 3;
                m.SetInkCell(col.Vert[1]->X(), col.Vert[2]->X());
                if (draw)
                    m.TextCenterAtMm(c, h, Y(r));
                const double w = MeasuredWidthMm(m.MeasureFont(), h);
                // CheckFit gets the left edge of the centred text, but not less than the cell's
                // left line.
                CheckFit(m, draw, h, std::max(c - w / 2, double(col.Vert[1]->X())), col.Vert[2]->X(), Y(r), "години");
            } else {
                // In the five-column table, hours, credits and the mark's digits are each centred
                // in their own cell; credits and digits sit 1 mm right of the cell's midpoint.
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
                    // An empty cell, including the digits of a "." mark, draws and reports
                    // nothing.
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
            // The mark in words starts 3 mm right of the last inner line.
            const int x = five ? vx(6) : vx(2);
            InkField(m, QStringLiteral("mark:%1").arg(subject), QStringLiteral("оцінка: %1").arg(shownName), false,
                     col.Vert[five ? 6 : 2]->X(), col.RightX);
            if (draw)
                m.TextOutMm(x, mark, Y(r));
            CheckFit(m, draw, mark, x, col.RightX, Y(r), "оцінка");
        }
        // The subject's area covers every row it took, from its first row to row r.
        NoteArea(m, QStringLiteral("subject:%1").arg(subject), col.TextX, Y(firstRow), col.RightX - col.TextX,
                 r - firstRow + 1, col.Step);
        // The totals include every placed subject, in measuring passes as well as drawing passes.
        TotalHours += hours;
        TotalCredits += credits;
        ++r;
    }
    // Empty rows get a Z only when drawing, when ZView is not 0 and when offered rows remain.
    if (draw && r < n && FState.ZView != 0) {
        if (FState.ZView == 3) {
            // ZView 3 writes a letter Z 20 mm into each empty row; the right column stops before
            // its last row.
            const int last = col.Right ? col.Rows - 1 : col.Rows; // the totals row stays free
            InkField(m, QStringLiteral("Z"), QStringLiteral("Z у порожніх рядках"), false);
            for (int k = r; k < last; ++k)
                m.TextOutMm(col.TextX + 20, QStringLiteral("Z"), Y(k));
        } else {
            // The big Z runs from half a row above the first empty row down to half a row above
            // the last line, or one and a half rows above it in the right column.
            const double bottom = FLines.RightLastLine->Y() - (col.Right ? 1.5 : 0.5) * col.Step;
            // The right column keeps its last row for the totals even when
            // subjects may take it.
            if (!(col.Right && r >= col.Rows - 1))
                DrawBigZ(m, col.TextX + 5, Y(r) - col.Step / 2, bottom);
        }
    }
    return i;
}

// Places the graduate's subjects into the columns in order, each column continuing from the index
// where the previous one stopped. It sets the totals, the overflow records, the missing hours and
// the subjects that found no row.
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
        // Measuring uses the subjects' font, the same font DrawBackData sets before drawing.
        measure->SetCanvasFont(FState.FontSubjMark);
    }
    TPagePainter &m = p ? *p : *measure;
    int next = 0;
    const QList<TColumn> columns = BackColumns();
    for (const TColumn &c : columns)
        next = FillSubjectColumn(m, p != nullptr, pupil, next, c);
    // With no marks nothing is placed, so nothing is left off either.
    if (pupil.Marks.isEmpty())
        return;
    const int count = int(std::min<qsizetype>(FState.SubjectNames.count(), pupil.Marks.size()));
    // The subjects after the last one placed that have both a name and a mark are the ones left
    // off.
    for (int i = next; i < count; ++i) {
        const QString name = FState.SubjectNames.nameAt(i);
        if (!name.isEmpty() && !pupil.Marks.at(i).isEmpty())
            LeftOffSubjects << QString(name).replace(u'*', u' ');
    }
    // The left-off note covers the whole last column.
    if (!LeftOffSubjects.isEmpty() && !columns.isEmpty()) {
        const TColumn &last = columns.last();
        NoteArea(m, QStringLiteral("LeftOff"), last.TextX, last.TopY, last.RightX - last.TextX, last.Rows, last.Step);
    }
}

// Draws the back spread's data for the selected graduate and returns the Ukrainian warnings about
// texts that overflow and subjects left off.
QStringList TSpreadRenderer::DrawBackData(TPagePainter &p)
{
    p.SetCanvasFont(FState.FontSubjMark);
    const TPupil *pupil = FState.SelectedPupil();
    // Cleared before the graduate check, so without a selected graduate no totals or warnings from
    // an earlier graduate remain.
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
    // The totals are written on the baseline of the right column's last line, and only when
    // positive.
    InkField(p, QStringLiteral("Totals"), QStringLiteral("разом"), false);
    if (o.ShowHourSum && TotalHours > 0)
        p.TextOutMm(five ? L.RightVertLines[3]->X() + 1 : L.RightVertLines[1]->X() + 3, QString::number(TotalHours),
                    ly);
    // The credit total is written only on the two-part blank with the five-column table, the same
    // case TotalsRowKept reserves.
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
        // Only entries that match in text, column and millimetres collapse into one.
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
