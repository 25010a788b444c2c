/*
 * Checks a group of graduates before output and reports each problem as an error or a warning,
 * tied to a graduate or to the whole group (-1) and to a spread. TChecker::Run first checks the
 * data itself: dates in the shared data, required fields, birthdays, names, marks that have no
 * worded form, repeated diploma and registration numbers, and the mark scale. It then draws both
 * spreads of every graduate in measure-only mode and judges where the renderer's ink landed.
 * Problems carry a place name in a parallel list, and Locate turns it into a spot once the
 * renderer has drawn that spread. The free functions merge, sort, count, filter and format the
 * results as a text table or as JSON.
 */
#include "check/group_check.h"

#include "import/grade_sheet_import.h"
#include "marks/mark_text.h"
#include "render/page_painter.h"
#include "render/spread_renderer.h"
#include "shareddata/shared_data.h"
#include "text/text_utils.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <cmath>

namespace blanker {

namespace {

// Whole years from `from` to `to`.
int YearsBetween(const QDate &from, const QDate &to)
{
    // Drops one year when the anniversary has not been reached yet. For example, from 2005-06-10
    // to 2023-06-09 gives 18 - 1 = 17.
    int years = to.year() - from.year();
    if (to.month() < from.month() || (to.month() == from.month() && to.day() < from.day()))
        --years;
    return years;
}

// Word boxes of a text (the text's box cut where its blanks are) that reach
// into `within`. Each word and each run of blanks is measured once, from the
// left: advances add up, so a long text costs its length, not its square.
QList<QRectF> WordBoxes(const TInk &ink, const QRectF &within)
{
    QList<QRectF> boxes;
    const QString &t = ink.Text;
    // Font metrics are in measure units; this factor turns each advance into millimetres on the
    // sheet.
    const double mmPerUnit = MeasureUnitsToMm(1.0);
    const QFontMetricsF fm(ink.MeasureFont);
    double advance = 0; // up to `k`
    qsizetype k = 0;
    const qsizetype n = t.size();
    while (k < n) {
        const qsizetype start = k;
        // Splits the text into alternating runs of non-blanks and blanks. "ab  cd" gives "ab", "
        // " and "cd", and the box of "cd" starts after the widths of the first two runs.
        const bool blank = t.at(k).isSpace();
        while (k < n && t.at(k).isSpace() == blank)
            ++k;
        const double width = fm.horizontalAdvance(t.mid(start, k - start));
        if (!blank) {
            const QRectF box(ink.Box.left() + advance * mmPerUnit, ink.Box.top(), width * mmPerUnit,
                             ink.Box.height());
            // Keeps only words that touch `within` horizontally; meeting at an edge counts.
            if (box.right() >= within.left() && box.left() <= within.right())
                boxes.append(box);
        }
        advance += width;
        // Stops once the pen has passed the right side of `within`, because no later word can
        // reach back into it.
        if (ink.Box.left() + advance * mmPerUnit > within.right())
            break; // the rest lies past what it could cross
    }
    return boxes;
}

// How far two boxes of ink cross across, when they cross by more than the
// slack across and by more than 40 % of the lower one's height; 0 otherwise.
double Crossing(const QRectF &a, const QRectF &b)
{
    // Both overlaps are negative when the boxes are apart. For example, a = x 0..10, y 0..4 and b
    // = x 8..20, y 2..6 give across 2 and down 2. The lower box is b, with height 4, so 2 > 1.6,
    // and 2 is returned if kInkSlackMm is under 2.
    const double across = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double down = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    const double lowerHeight = a.bottom() >= b.bottom() ? a.height() : b.height();
    return across > kInkSlackMm && down > 0.4 * lowerHeight ? across : 0.0;
}

// Two texts put ink on each other on the sheet: some word of one crosses
// some word of the other (the boxes of whole texts may meet where one has a
// blank). Words past the sheet's edge leave no ink and are not looked at.
double InkOnInk(const TInk &a, const TInk &b, const QRectF &sheet)
{
    // A cheap test on whole boxes comes first, so words are measured only for pairs that might
    // cross.
    if (Crossing(a.Box, b.Box) <= 0)
        return 0;
    // Restricts the word search to the strip both texts share on the sheet; QRectF's & gives an
    // empty rectangle when they do not meet.
    const QRectF common = a.Box & b.Box & sheet;
    if (common.width() <= 0)
        return 0;
    double most = 0;
    // Compares every word of one text with every word of the other and keeps the deepest crossing.
    const QList<QRectF> wa = WordBoxes(a, common), wb = WordBoxes(b, common);
    for (const QRectF &x : wa)
        for (const QRectF &y : wb)
            most = std::max(most, Crossing(x, y));
    return most;
}

int WholeMm(double mm)
{
    return std::max(1, RoundHalfEven(mm));
}

// Holds the state by reference and changes its drawing settings, graduate and page during DryRun,
// restoring them at the end. FProblems and FPlaces grow in step, so index k in one matches index k
// in the other.
class TChecker {
public:
    TChecker(TAppState &state, const TSharedData &shared, const QMarginsF &unprintable)
        : FState(state)
        , FShared(shared)
        , FUnprintable(unprintable)
    {
    }

    TGroupCheck Run()
    {
        // The data checks run before DryRun so that DryRun's Locate calls can give their problems
        // a spot on the sheet.
        CheckGroupData();
        for (int i = 0; i < FState.Pupils.size(); ++i)
            CheckPupilData(i);
        // A pupil without a number gets an empty key and is left out of the comparison; the
        // missing number is already reported as an empty field.
        CheckRepeated(QStringLiteral("номер диплома"), QStringLiteral("Number"), [](const TPupil &p) {
            return p.Number.trimmed().isEmpty() ? QString() : p.Seria.trimmed() + u' ' + p.Number.trimmed();
        });
        CheckRepeated(QStringLiteral("реєстраційний номер"), QStringLiteral("RegNum"),
                      [](const TPupil &p) { return p.RegNum.trimmed(); });
        CheckScale();
        DryRun();

        TGroupCheck result;
        AddCheckProblems(result, FProblems);
        return result;
    }

private:
    // `place` names where the drawing puts the field (a key of the
    // renderer's Areas); the dry run finds the spot.
    void Add(TCheckLevel level, int pupil, TPart spread, const QString &field, const QString &text,
             const QString &place = QString(), int mm = 0, int rows = 0, const QRectF &area = QRectF())
    {
        // The field name is shortened with Elided(…, 160). The place is appended with every
        // problem, even an empty one, so the two lists keep the same indices.
        FProblems.append({level, pupil, spread, Elided(field, 160), text, mm, rows, area});
        FPlaces.append(place);
    }

    // Gives the problems of `pupil` on `spread` the spots of their fields as
    // the renderer has just drawn them.
    void Locate(const QHash<QString, QRectF> &areas, int pupil, TPart spread)
    {
        // Fills only problems of this pupil and spread that still have no area and do have a
        // place. Areas set directly by JudgeInk are never overwritten. A place the renderer did
        // not report gives an empty rect, so a later call can still fill it.
        for (int k = 0; k < FProblems.size(); ++k) {
            TCheckProblem &p = FProblems[k];
            if (p.Pupil == pupil && p.Spread == spread && p.Area.isEmpty() && !FPlaces.at(k).isEmpty())
                p.Area = areas.value(FPlaces.at(k));
        }
    }

    // A shared field named as its window names it, on one line.
    QString SharedCaption(const QString &name) const
    {
        // Newlines in the caption become spaces and runs of whitespace collapse, so the name fits
        // on one line of a report.
        return FShared.ShownCaption(name, *FState.Structure).replace(u'\n', u' ').simplified();
    }

    QDate SharedDate(const char *name) const
    {
        // Gives an invalid date both for an absent control and for a date never set, which makes
        // the order checks below skip it.
        const TSharedControl *c = FShared.Control(QString::fromLatin1(name));
        return c && c->DateSet ? c->Date : QDate();
    }

    void CheckGroupData()
    {
        if (FState.SchoolName.trimmed().isEmpty())
            Add(TCheckLevel::Warning, -1, pTitul, QStringLiteral("назва закладу освіти"),
                QStringLiteral("назва закладу освіти порожня"), QStringLiteral("InstPos"));
        const QDate entry = SharedDate("dtpEntryDate"), exit = SharedDate("dtpExitDate");
        const QDate vote = SharedDate("dtpVoteDate"), issue = SharedDate("dtpDate");
        // Each named by the field the warning stands on, the other one in the text.
        const struct {
            QDate early, late;
            const char *field, *other;
            bool lateIsField;
        } orders[] = {
            {entry, exit, "dtpEntryDate", "dtpExitDate", false},
            {vote, issue, "dtpVoteDate", "dtpDate", false},
            {exit, issue, "dtpDate", "dtpExitDate", true},
        };
        // A rule is checked only when both of its dates are set.
        for (const auto &o : orders)
            if (o.early.isValid() && o.late.isValid() && o.early > o.late)
                Add(TCheckLevel::Warning, -1, pTitul, SharedCaption(QLatin1String(o.field)),
                    (o.lateIsField ? QStringLiteral("раніша, ніж «%1»") : QStringLiteral("пізніша, ніж «%1»"))
                        .arg(SharedCaption(QLatin1String(o.other))),
                    QLatin1String(o.field));
    }

    void CheckPupilData(int i)
    {
        const TPupil &p = FState.Pupils.at(i);
        // The entries refer to the pupil's own strings and live only inside this call.
        const struct {
            const QString &value;
            const char *field, *place;
        } required[] = {{p.Seria, "серія", "Seria"}, {p.Number, "номер", "Number"},
                        {p.RegNum, "реєстраційний номер", "RegNum"}};
        for (const auto &r : required)
            if (r.value.trimmed().isEmpty())
                Add(TCheckLevel::Error, i, pTitul, QString::fromUtf8(r.field), QStringLiteral("порожнє поле"),
                    QString::fromLatin1(r.place));
        // A birthday that cannot be read is an error; the age check needs a valid birthday and a
        // set exit date.
        const QDate birthday = TSpreadRenderer::DateFromSerial(p.Birthday);
        if (!birthday.isValid()) {
            Add(TCheckLevel::Error, i, pTitul, QStringLiteral("дата народження"),
                QStringLiteral("немає дати народження або її не вдалося прочитати"), QStringLiteral("BirthdayPos"));
        } else if (const QDate exit = SharedDate("dtpExitDate"); exit.isValid()) {
            const int age = YearsBetween(birthday, exit);
            // For example, a birthday of 2010-09-01 with an exit date of 2024-06-30 gives age 13,
            // which is below 15, so a warning is raised.
            if (age < 15 || age > 80)
                Add(TCheckLevel::Warning, i, pTitul, QStringLiteral("дата народження"),
                    QStringLiteral("на дату в полі «%1» випускникові %2 р.: перевірте дату народження")
                        .arg(SharedCaption(QStringLiteral("dtpExitDate")))
                        .arg(age),
                    QStringLiteral("BirthdayPos"));
        }
        // Counts the words split on spaces, skipping empty parts, so double spaces do not add
        // words.
        if (p.FIO.split(u' ', Qt::SkipEmptyParts).size() < 3)
            Add(TCheckLevel::Warning, i, pTitul, QStringLiteral("прізвище, ім’я, по батькові"),
                QStringLiteral("менше трьох слів: чи не пропущено по батькові?"), QStringLiteral("FIO"));
        // Only subjects that have both a name and a mark are checked; extra entries in either list
        // are ignored.
        const int count = int(std::min<qsizetype>(FState.SubjectNames.count(), p.Marks.size()));
        for (int s = 0; s < count; ++s) {
            const QString &mark = p.Marks.at(s);
            // Each subject's mark is reported on the back, with the place "subject:<index>" so its
            // own row can be located.
            if (!MarkIsWorded(FState.Marks, mark))
                Add(TCheckLevel::Error, i, pBack,
                    QStringLiteral("оцінка: %1").arg(QString(FState.SubjectNames.nameAt(s)).replace(u'*', u' ')),
                    RawMarkText(mark), QStringLiteral("subject:%1").arg(s));
        }
        // Every state-attestation mark shares the single place GosPos on the title.
        for (int s = 0; s < p.DPA.size() && s < FState.DpaNames.size(); ++s)
            if (!MarkIsWorded(FState.Marks, p.DPA.at(s)))
                Add(TCheckLevel::Error, i, pTitul,
                    QStringLiteral("атестація: %1").arg(QString(FState.DpaNames.at(s)).replace(u'*', u' ')),
                    RawMarkText(p.DPA.at(s)), QStringLiteral("GosPos"));
    }

    QString RawMarkText(const QString &mark) const
    {
        // The message shows both the raw mark and the text GetMarkText would print for it.
        return QStringLiteral("оцінку «%1» не можна записати словами у вибраній шкалі оцінювання: буде "
                              "надруковано «%2»")
            .arg(mark, GetMarkText(FState.Marks, mark));
    }

    // Marks of a 5-point sheet under the 12-point or the 100-point scale:
    // every 5 would print as a 12-point "five" or as an F.
    void CheckScale()
    {
        // Warns only when both conditions hold: the chosen scale makes FivePointUnderScale return
        // a text, and every whole-number mark of the group lies from 2 to 5.
        const QString text = FivePointUnderScale(FState.Marks);
        if (!text.isEmpty() && MarksAreFivePoint(FState))
            Add(TCheckLevel::Warning, -1, pBack, QStringLiteral("шкала оцінювання"),
                text + QStringLiteral(" Чи не 5-бальна це відомість?"));
    }

    void CheckRepeated(const QString &field, const QString &place,
                       const std::function<QString(const TPupil &)> &key)
    {
        // The first pass groups pupil indices by key. The second pass reports each member of a
        // group of two or more, listing the sheet rows of the others. Pupils 3 and 7 sharing a key
        // give two errors, each naming the other's row.
        QHash<QString, QList<int>> seen;
        for (int i = 0; i < FState.Pupils.size(); ++i)
            if (const QString k = key(FState.Pupils.at(i)); !k.isEmpty())
                seen[k].append(i);
        for (int i = 0; i < FState.Pupils.size(); ++i) {
            const QString k = key(FState.Pupils.at(i));
            const QList<int> rows = k.isEmpty() ? QList<int>() : seen.value(k);
            if (rows.size() < 2)
                continue;
            QStringList others;
            for (const int other : rows)
                if (other != i)
                    others << QString::number(SheetRowOfPupil(other));
            Add(TCheckLevel::Error, i, pTitul, field,
                QStringLiteral("«%1» також у рядку %2").arg(Elided(k.trimmed()), others.join(QStringLiteral(", "))), place);
        }
    }

    // Both spreads of every graduate drawn as for a PDF, onto nothing.
    void DryRun()
    {
        // Saves what the drawing is about to change; the same three values are restored after the
        // painter ends.
        const TDrawState savedDraw = FState.Draw;
        const int savedPupil = FState.PupilIndex;
        const TPart savedPage = FState.CurrentPage;
        // Draws as for the printer, with no position correction and without the blank, so the ink
        // record matches real output rather than the screen.
        FState.Draw.DrawTarget = TDrawTarget::Printer;
        FState.Draw.SetPrinter(600, 600, 0, 0);
        FState.Draw.Xcorr = 0;
        FState.Draw.Ycorr = 0;
        FState.Draw.PrintingWithBlank = false;

        // A 1×1 image serves as the paint device; with MeasureOnly set, the renderer records boxes
        // and areas instead of relying on pixels.
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter painter(&scratch);
        TSpreadRenderer renderer(FState, FShared);
        renderer.MeasureOnly = true;
        // Cleared once, before the loop, so it gathers the shared fields read for all graduates.
        renderer.SharedRead.clear();
        // Subjects with a mark but no hours or credits: once per subject, with
        // the number of graduates.
        QList<QPair<QString, QString>> missingOrder;
        // Counts graduates for each subject and kind of missing column. missingOrder keeps
        // first-seen order, because QHash iteration order is unspecified.
        QHash<QPair<QString, QString>, int> missing;
        QHash<QString, QRectF> groupAreas;
        for (int i = 0; i < FState.Pupils.size(); ++i) {
            FState.PupilIndex = i;
            FState.CurrentPage = pTitul;
            renderer.DrawData(painter);
            JudgeInk(renderer.Ink, i, pTitul);
            // The number of extra rows (Used − Rows) is stored as the problem's row overrun, next
            // to its place o.Name.
            for (const TSpreadRenderer::TRowsOverflow &o : std::as_const(renderer.RowsOverflows))
                Add(TCheckLevel::Error, i, pTitul, o.Field,
                    QStringLiteral("текст займає %1%2 рядк., а графа має %3")
                        .arg(o.More ? QStringLiteral("понад ") : QString())
                        .arg(o.Used)
                        .arg(o.Rows),
                    o.Name, 0,
                    o.Used - o.Rows);
            // Locate runs right after each spread is drawn, while renderer.Areas still holds that
            // graduate's spots.
            Locate(renderer.Areas, i, pTitul);
            // The title areas of graduate 0 are kept so group problems can be located after the
            // loop.
            if (i == 0) // the shared texts stand where they stand for everyone
                groupAreas = renderer.Areas;
            FState.CurrentPage = pBack;
            renderer.DrawData(painter);
            JudgeInk(renderer.Ink, i, pBack);
            for (const QString &s : std::as_const(renderer.LeftOffSubjects))
                Add(TCheckLevel::Error, i, pBack, QStringLiteral("дисципліна: %1").arg(s),
                    QStringLiteral("не вміщається на звороті додатка"), QStringLiteral("LeftOff"));
            Locate(renderer.Areas, i, pBack);
            for (const auto &m : std::as_const(renderer.MissingHours)) {
                if (!missing.contains(m))
                    missingOrder.append(m);
                ++missing[m];
            }
        }
        // One group error per subject and column, with the count of graduates who have a mark in
        // it.
        for (const auto &m : std::as_const(missingOrder))
            Add(TCheckLevel::Error, -1, pBack, QStringLiteral("%1: %2").arg(m.second, m.first),
                QStringLiteral("у заголовку відомості порожні %1 дисципліни «%2», а оцінку з неї мають випускники "
                               "(%3)")
                    .arg(m.second, Elided(m.first))
                    .arg(missing.value(m)));

        // Shared data the drawing read: empty texts and dates nobody set.
        for (const TSharedControl &c : FShared.Controls()) {
            // A shared field is judged only if some drawing actually read it; fields the layout
            // never prints are not reported.
            if (!renderer.SharedRead.contains(c.Name))
                continue;
            const QString caption = SharedCaption(c.Name);
            if (c.Kind != TSharedKind::Date && c.Text.trimmed().isEmpty())
                Add(TCheckLevel::Warning, -1, pTitul, caption,
                    QStringLiteral("спільні дані: поле порожнє, а макет його друкує"), c.Name);
            else if (c.Kind == TSharedKind::Date && !c.DateSet)
                Add(TCheckLevel::Warning, -1, pTitul, caption,
                    QStringLiteral("дату не задано у спільних даних: буде надруковано сьогоднішню (%1)")
                        .arg(TSpreadRenderer::ShortDate(c.Date)),
                    c.Name);
        }
        // Runs after every group problem has been added, including the date-order and empty-field
        // ones from CheckGroupData. They take their spots from graduate 0's title.
        Locate(groupAreas, -1, pTitul);
        for (const QString &column : renderer.ColumnsNotPrinted())
            Add(TCheckLevel::Warning, -1, pTitul, column,
                QStringLiteral("графа стоїть там, де нічого не друкує"));

        // The painter is ended before the saved state is restored.
        painter.end();
        FState.Draw = savedDraw;
        FState.PupilIndex = savedPupil;
        FState.CurrentPage = savedPage;
    }

    // The verdicts on where the ink of one spread lands, from its record
    // only: texts on each other, texts off the sheet or in the printer's
    // margin (errors), texts past the line closing their cell onto empty
    // paper (warnings). A fault of shared texts alone is the group's, named
    // once; the same fault of a graduate in many rows (one mark word) too.
    void JudgeInk(const QList<TInk> &ink, int pupil, TPart spread)
    {
        // `named` lasts for one spread of one graduate. FGroupNamed lasts for the whole run, so a
        // fault of shared texts is named once for the group. Keys start with the spread number, so
        // the same fault on the title and the back counts twice.
        QSet<QString> named;
        auto add = [&](TCheckLevel level, bool shared, const TInk &a, const QString &key, const QString &text,
                       int mm, const QRectF &area) {
            const int owner = shared ? -1 : pupil;
            const QString full = QString::number(int(spread)) + u'\n' + key;
            QSet<QString> &seen = shared ? FGroupNamed : named;
            if (seen.contains(full))
                return;
            seen.insert(full);
            // No place is given, because the area is passed directly from the ink boxes.
            Add(level, owner, spread, a.Caption, text, QString(), mm, 0, area);
        };
        // When the state has no positive page size, these fixed sizes in mm are used instead.
        const double width = FState.PageWidthMm > 0 ? FState.PageWidthMm : 297;
        const double height = FState.PageHeightMm > 0 ? FState.PageHeightMm : 209;
        const QRectF sheet(0, 0, width, height);
        // The printable area is the sheet minus the printer's unprintable margins.
        const QRectF printable = sheet.marginsRemoved(FUnprintable);
        QList<bool> crossed(ink.size(), false);
        // Only texts whose boxes share some height can cross: swept top to
        // bottom, each text meets the few that start above its bottom; the
        // pairs found are then named in the order the texts were drawn.
        QList<int> byTop(ink.size());
        // Indices are sorted by box top. The inner loop stops at the first text whose top is at or
        // below text i's bottom, because every later text starts lower still. Each pair is met
        // once, and it is stored with the smaller draw index first.
        std::iota(byTop.begin(), byTop.end(), 0);
        std::sort(byTop.begin(), byTop.end(),
                  [&ink](int a, int b) { return ink.at(a).Box.top() < ink.at(b).Box.top(); });
        QList<std::tuple<int, int, double>> pairs;
        for (qsizetype i = 0; i < byTop.size(); ++i)
            for (qsizetype j = i + 1; j < byTop.size() && ink.at(byTop[j]).Box.top() < ink.at(byTop[i]).Box.bottom(); ++j) {
                const int a = std::min(byTop[i], byTop[j]), b = std::max(byTop[i], byTop[j]);
                if (const double mm = InkOnInk(ink.at(a), ink.at(b), sheet); mm > 0)
                    pairs.append({a, b, mm});
            }
        // Sorting the tuples puts pairs in draw order, by first index and then second.
        std::sort(pairs.begin(), pairs.end());
        for (const auto &[a, b, mm] : pairs) {
            crossed[a] = crossed[b] = true;
            // Named in reading order: the upper text, then the one it meets.
            const bool aFirst = ink.at(a).Box.bottom() <= ink.at(b).Box.bottom();
            const TInk &x = aFirst ? ink.at(a) : ink.at(b);
            const TInk &y = aFirst ? ink.at(b) : ink.at(a);
            // One error for two fields, however many of their rows meet.
            const QString pair = x.Field < y.Field ? x.Field + u'\n' + y.Field : y.Field + u'\n' + x.Field;
            // The fault counts as the group's only when both texts are shared.
            add(TCheckLevel::Error, x.Shared && y.Shared, x, QStringLiteral("on\n") + pair,
                QStringLiteral("«%1» друкується поверх «%2» (%3) на %4 мм")
                    .arg(Elided(x.Text), Elided(y.Text), Elided(y.Caption))
                    .arg(WholeMm(mm)),
                WholeMm(mm), x.Box.united(y.Box));
        }
        for (int a = 0; a < ink.size(); ++a) {
            const TInk &t = ink.at(a);
            const QString kind = t.Field.section(u':', 0, 0);
            // Off-sheet overrun is the largest excess on any side. A box starting at x = -1.2
            // gives 1.2, reported as 1 mm.
            if (!sheet.contains(t.Box)) {
                const double out = std::max({sheet.left() - t.Box.left(), t.Box.right() - sheet.right(),
                                             sheet.top() - t.Box.top(), t.Box.bottom() - sheet.bottom()});
                add(TCheckLevel::Error, t.Shared, t, QStringLiteral("off\n%1\n%2").arg(t.Field, t.Text),
                    QStringLiteral("«%1» виходить за край аркуша на %2 мм").arg(Elided(t.Text)).arg(WholeMm(out)),
                    WholeMm(out), t.Box);
            } else if (!printable.contains(t.Box)) {
                // A box inside the sheet but outside the printable area is reported only when it
                // reaches in by more than kInkSlackMm.
                const double in = std::max({printable.left() - t.Box.left(), t.Box.right() - printable.right(),
                                            printable.top() - t.Box.top(), t.Box.bottom() - printable.bottom()});
                if (in > kInkSlackMm)
                    add(TCheckLevel::Error, t.Shared, t, QStringLiteral("margin\n%1\n%2").arg(t.Field, t.Text),
                        QStringLiteral("«%1» заходить на %2 мм у поле, де принтер не друкує").arg(Elided(t.Text)).arg(WholeMm(in)),
                        WholeMm(in), t.Box);
            }
            // A text already in a crossing skips only the cell check; the sheet and margin checks
            // above still run.
            if (crossed.at(a))
                continue; // already an error
            // A NaN cell side means there is no closing line on that side. The overrun is the
            // larger excess past either line, and it is negative when the text sits inside.
            const double over = std::max(std::isnan(t.CellRight) ? 0.0 : t.Box.right() - t.CellRight,
                                         std::isnan(t.CellLeft) ? 0.0 : t.CellLeft - t.Box.left());
            if (over > kCellSlackMm)
                add(TCheckLevel::Warning, t.Shared, t, QStringLiteral("cell\n%1\n%2").arg(kind, t.Text),
                    QStringLiteral("«%1» виходить за лінію своєї графи на %2 мм (на вільне місце)")
                        .arg(Elided(t.Text))
                        .arg(WholeMm(over)),
                    WholeMm(over), t.Box);
        }
    }

    TAppState &FState;
    const TSharedData &FShared;
    const QMarginsF FUnprintable;
    QSet<QString> FGroupNamed; // the group's ink faults already named
    QList<TCheckProblem> FProblems;
    QList<QString> FPlaces; // the place of each problem, by index
};

} // namespace

// Appends problems, then sorts by pupil, so group problems (-1) come first. Within a pupil, errors
// come before warnings; the stable sort keeps adding order otherwise. Totals are recounted over
// the whole list, so repeated calls stay consistent.
void AddCheckProblems(TGroupCheck &check, const QList<TCheckProblem> &more)
{
    check.Problems += more;
    std::stable_sort(check.Problems.begin(), check.Problems.end(), [](const TCheckProblem &a, const TCheckProblem &b) {
        if (a.Pupil != b.Pupil)
            return a.Pupil < b.Pupil;
        return a.Level == TCheckLevel::Error && b.Level != TCheckLevel::Error;
    });
    check.Errors = check.Warnings = 0;
    for (const TCheckProblem &p : std::as_const(check.Problems))
        ++(p.Level == TCheckLevel::Error ? check.Errors : check.Warnings);
}

TGroupCheck CheckGroup(TAppState &state, const TSharedData &shared, const QMarginsF &unprintable)
{
    return TChecker(state, shared, unprintable).Run();
}

bool MarksAreFivePoint(const TAppState &state)
{
    // Marks that are not whole numbers, such as words or empty cells, are skipped. Any whole
    // number outside 2..5 ends the scan with false. The result is true only if at least one whole
    // number was seen, so "5", "4" and a word give true, while "10" gives false.
    int numeric = 0;
    for (const TPupil &p : std::as_const(state.Pupils))
        for (const QStringList *marks : {&p.Marks, &p.DPA})
            for (const QString &mark : *marks) {
                bool whole = false;
                const int value = mark.trimmed().toInt(&whole);
                if (!whole)
                    continue;
                if (value < 2 || value > 5)
                    return false;
                ++numeric;
            }
    return numeric > 0;
}

QString FivePointUnderScale(const TMarkOptions &options)
{
    // Returns empty unless ECTS is on or MarkSystem is 1; when ECTS is on, its wording is used.
    if (!options.UseECTS && options.MarkSystem != 1)
        return QString();
    const QString scale =
        options.UseECTS ? QStringLiteral("100-бальна шкала ЄКТС") : QStringLiteral("12-бальна шкала");
    return QStringLiteral("усі оцінки групи від 2 до 5, а обрано %1: «5» буде надруковано як «%2».")
        .arg(scale, GetMarkText(options, QStringLiteral("5")));
}

// Returns errors only, never warnings: this pupil's and the group's, on this spread or on no
// particular spread (pNone).
QList<TCheckProblem> SheetErrors(const TGroupCheck &check, int pupil, TPart spread)
{
    QList<TCheckProblem> errors;
    for (const TCheckProblem &p : check.Problems)
        if (p.Level == TCheckLevel::Error && (p.Pupil == pupil || p.Pupil < 0)
            && (p.Spread == spread || p.Spread == pNone))
            errors.append(p);
    return errors;
}

QString CheckSummary(const TGroupCheck &check)
{
    if (check.Errors == 0 && check.Warnings == 0)
        return QStringLiteral("помилок і попереджень немає");
    // Plural picks one of the three given word forms for each count.
    return Plural(check.Errors, "помилка", "помилки", "помилок") + QStringLiteral(" і ")
        + Plural(check.Warnings, "попередження", "попередження", "попереджень");
}

QString ProblemOwner(const TAppState &state, int pupil)
{
    // A negative or out-of-range index is named as the group.
    if (pupil < 0 || pupil >= state.Pupils.size())
        return QStringLiteral("група");
    // A name is a few words; one as long as a cell would fill the list.
    const QString &name = state.Pupils.at(pupil).FIO;
    return QStringLiteral("рядок %1, %2")
        .arg(SheetRowOfPupil(pupil))
        .arg(Elided(name, 120));
}

QString SpreadName(TPart spread)
{
    switch (spread) {
    case pTitul: return QStringLiteral("титул");
    case pBack: return QStringLiteral("зворот");
    default: return QString();
    }
}

QString CheckTable(const TAppState &state, const TGroupCheck &check)
{
    QString out;
    if (check.Problems.isEmpty())
        return QStringLiteral("Перевірено випускників: %1. Помилок і попереджень немає.\n").arg(state.Pupils.size());
    // When there are no problems, only the one-line count comes back and no table is built.
    const QStringList heads = {QStringLiteral("Рівень"), QStringLiteral("Випускник"), QStringLiteral("Розворот"),
                               QStringLiteral("Поле"), QStringLiteral("Що не так")};
    QList<QStringList> rows;
    for (const TCheckProblem &p : check.Problems)
        // A name or a text of the sheet never breaks or colours a row.
        rows.append({p.Level == TCheckLevel::Error ? QStringLiteral("помилка") : QStringLiteral("попередження"),
                     PrintableText(ProblemOwner(state, p.Pupil)), SpreadName(p.Spread), PrintableText(p.Field),
                     PrintableText(p.Text)});
    QList<qsizetype> widths;
    // The width of each column except the last is its heading's length or its widest cell capped
    // at 40. Longer cells are not cut; they only push that row's alignment out.
    for (int c = 0; c + 1 < heads.size(); ++c) {
        qsizetype w = heads[c].size();
        for (const QStringList &r : std::as_const(rows))
            w = std::max(w, std::min<qsizetype>(r[c].size(), 40));
        widths.append(w);
    }
    auto line = [&](const QStringList &cells) {
        QString text;
        // Every cell but the last is padded with two spaces between columns; the last cell is
        // written as it is.
        for (int c = 0; c + 1 < cells.size(); ++c)
            text += cells[c].leftJustified(widths[c], u' ') + QStringLiteral("  ");
        out += text + cells.last() + u'\n';
    };
    line(heads);
    for (const QStringList &r : std::as_const(rows))
        line(r);
    out += QStringLiteral("\nПеревірено випускників: %1. Разом: %2.\n").arg(state.Pupils.size()).arg(CheckSummary(check));
    return out;
}

QByteArray CheckJson(const TAppState &state, const TGroupCheck &check)
{
    QJsonArray problems;
    for (const TCheckProblem &p : check.Problems) {
        // Group problems get a null row and graduate. Spread is null unless it is the title or the
        // back, and over_mm and over_rows are null when zero.
        const bool pupil = p.Pupil >= 0 && p.Pupil < state.Pupils.size();
        QJsonObject o;
        o.insert(QStringLiteral("level"), p.Level == TCheckLevel::Error ? QStringLiteral("error") : QStringLiteral("warning"));
        o.insert(QStringLiteral("row"), pupil ? QJsonValue(SheetRowOfPupil(p.Pupil)) : QJsonValue());
        // Strict parsers take no lone surrogate, even escaped.
        o.insert(QStringLiteral("graduate"),
                 pupil ? QJsonValue(WithoutLoneSurrogates(state.Pupils.at(p.Pupil).FIO)) : QJsonValue());
        o.insert(QStringLiteral("spread"), p.Spread == pTitul ? QJsonValue(QStringLiteral("title"))
                                           : p.Spread == pBack ? QJsonValue(QStringLiteral("back"))
                                                               : QJsonValue());
        o.insert(QStringLiteral("field"), WithoutLoneSurrogates(p.Field));
        o.insert(QStringLiteral("message"), WithoutLoneSurrogates(p.Text));
        o.insert(QStringLiteral("over_mm"), p.OverMm > 0 ? QJsonValue(p.OverMm) : QJsonValue());
        o.insert(QStringLiteral("over_rows"), p.OverRows > 0 ? QJsonValue(p.OverRows) : QJsonValue());
        problems.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("graduates"), int(state.Pupils.size()));
    root.insert(QStringLiteral("errors"), check.Errors);
    root.insert(QStringLiteral("warnings"), check.Warnings);
    root.insert(QStringLiteral("problems"), problems);
    // The JSON is written indented, with the group's totals beside the problem list.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace blanker
