#include "check/group_check.h"

#include "import/grade_sheet_import.h"
#include "marks/mark_text.h"
#include "render/spread_renderer.h"
#include "shareddata/shared_data.h"
#include "text/text_utils.h"

#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>

namespace blanker {

namespace {

// Whole years from `from` to `to`.
int YearsBetween(const QDate &from, const QDate &to)
{
    int years = to.year() - from.year();
    if (to.month() < from.month() || (to.month() == from.month() && to.day() < from.day()))
        --years;
    return years;
}

class TChecker {
public:
    TChecker(TAppState &state, const TSharedData &shared)
        : FState(state)
        , FShared(shared)
    {
    }

    TGroupCheck Run()
    {
        CheckGroupData();
        for (int i = 0; i < FState.Pupils.size(); ++i)
            CheckPupilData(i);
        CheckRepeated(QStringLiteral("номер диплома"), QStringLiteral("Number"), [](const TPupil &p) {
            return p.Number.trimmed().isEmpty() ? QString() : p.Seria.trimmed() + u' ' + p.Number.trimmed();
        });
        CheckRepeated(QStringLiteral("реєстраційний номер"), QStringLiteral("RegNum"),
                      [](const TPupil &p) { return p.RegNum.trimmed(); });
        DryRun();

        TGroupCheck result;
        result.Problems = FProblems;
        std::stable_sort(result.Problems.begin(), result.Problems.end(),
                         [](const TCheckProblem &a, const TCheckProblem &b) {
                             if (a.Pupil != b.Pupil)
                                 return a.Pupil < b.Pupil;
                             return a.Level == TCheckLevel::Error && b.Level != TCheckLevel::Error;
                         });
        for (const TCheckProblem &p : std::as_const(result.Problems))
            ++(p.Level == TCheckLevel::Error ? result.Errors : result.Warnings);
        return result;
    }

private:
    // `place` names where the drawing puts the field (a key of the
    // renderer's Areas); the dry run finds the spot.
    void Add(TCheckLevel level, int pupil, TPart spread, const QString &field, const QString &text,
             const QString &place = QString(), int mm = 0, int rows = 0, const QRectF &area = QRectF())
    {
        FProblems.append({level, pupil, spread, field, text, mm, rows, area});
        FPlaces.append(place);
    }

    // Gives the problems of `pupil` on `spread` the spots of their fields as
    // the renderer has just drawn them.
    void Locate(const QHash<QString, QRectF> &areas, int pupil, TPart spread)
    {
        for (int k = 0; k < FProblems.size(); ++k) {
            TCheckProblem &p = FProblems[k];
            if (p.Pupil == pupil && p.Spread == spread && p.Area.isEmpty() && !FPlaces.at(k).isEmpty())
                p.Area = areas.value(FPlaces.at(k));
        }
    }

    QDate SharedDate(const char *name) const
    {
        const TSharedControl *c = FShared.Control(QString::fromLatin1(name));
        return c && c->DateSet ? c->Date : QDate();
    }

    void CheckGroupData()
    {
        if (FState.SchoolName.trimmed().isEmpty())
            Add(TCheckLevel::Warning, -1, pTitul, QStringLiteral("назва закладу"),
                QStringLiteral("назва навчального закладу порожня"), QStringLiteral("InstPos"));
        const QDate entry = SharedDate("dtpEntryDate"), exit = SharedDate("dtpExitDate");
        const QDate vote = SharedDate("dtpVoteDate"), issue = SharedDate("dtpDate");
        const struct {
            QDate early, late;
            const char *field, *text, *place;
        } orders[] = {
            {entry, exit, "Дата вступу", "дата вступу пізніша за дату випуску", "dtpEntryDate"},
            {vote, issue, "Дата рішення комісії", "дата рішення комісії пізніша за дату видачі", "dtpVoteDate"},
            {exit, issue, "Дата видачі", "дата видачі раніша за дату випуску", "dtpDate"},
        };
        for (const auto &o : orders)
            if (o.early.isValid() && o.late.isValid() && o.early > o.late)
                Add(TCheckLevel::Warning, -1, pTitul, QString::fromUtf8(o.field), QString::fromUtf8(o.text),
                    QString::fromLatin1(o.place));
    }

    void CheckPupilData(int i)
    {
        const TPupil &p = FState.Pupils.at(i);
        const struct {
            const QString &value;
            const char *field, *place;
        } required[] = {{p.Seria, "серія", "Seria"}, {p.Number, "номер", "Number"},
                        {p.RegNum, "реєстраційний номер", "RegNum"}};
        for (const auto &r : required)
            if (r.value.trimmed().isEmpty())
                Add(TCheckLevel::Error, i, pTitul, QString::fromUtf8(r.field), QStringLiteral("порожнє поле"),
                    QString::fromLatin1(r.place));
        const QDate birthday = TSpreadRenderer::DateFromSerial(p.Birthday);
        if (!birthday.isValid()) {
            Add(TCheckLevel::Error, i, pTitul, QStringLiteral("дата народження"),
                QStringLiteral("немає дати народження або її не вдалося прочитати"), QStringLiteral("BirthdayPos"));
        } else if (const QDate exit = SharedDate("dtpExitDate"); exit.isValid()) {
            const int age = YearsBetween(birthday, exit);
            if (age < 15 || age > 80)
                Add(TCheckLevel::Warning, i, pTitul, QStringLiteral("дата народження"),
                    QStringLiteral("на дату випуску випускникові %1 р.: перевірте дату народження").arg(age),
                    QStringLiteral("BirthdayPos"));
        }
        if (p.FIO.split(u' ', Qt::SkipEmptyParts).size() < 3)
            Add(TCheckLevel::Warning, i, pTitul, QStringLiteral("прізвище, ім'я, по батькові"),
                QStringLiteral("менше трьох слів: чи не пропущено по батькові?"), QStringLiteral("FIO"));
        const int count = int(std::min<qsizetype>(FState.SubjectNames.count(), p.Marks.size()));
        for (int s = 0; s < count; ++s) {
            const QString &mark = p.Marks.at(s);
            if (!MarkIsWorded(FState.Marks, mark))
                Add(TCheckLevel::Error, i, pBack,
                    QStringLiteral("оцінка: %1").arg(QString(FState.SubjectNames.nameAt(s)).replace(u'*', u' ')),
                    QStringLiteral("оцінку «%1» не можна записати словами в обраній системі оцінювання").arg(mark),
                    QStringLiteral("subject:%1").arg(s));
        }
        for (int s = 0; s < p.DPA.size() && s < FState.DpaNames.size(); ++s)
            if (!MarkIsWorded(FState.Marks, p.DPA.at(s)))
                Add(TCheckLevel::Error, i, pTitul,
                    QStringLiteral("атестація: %1").arg(QString(FState.DpaNames.at(s)).replace(u'*', u' ')),
                    QStringLiteral("оцінку «%1» не можна записати словами в обраній системі оцінювання")
                        .arg(p.DPA.at(s)),
                    QStringLiteral("GosPos"));
    }

    void CheckRepeated(const QString &field, const QString &place,
                       const std::function<QString(const TPupil &)> &key)
    {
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
                QStringLiteral("«%1» також у рядку %2").arg(k.trimmed(), others.join(QStringLiteral(", "))), place);
        }
    }

    // Both spreads of every graduate drawn as for a PDF, onto nothing.
    void DryRun()
    {
        const TDrawState savedDraw = FState.Draw;
        const int savedPupil = FState.PupilIndex;
        const TPart savedPage = FState.CurrentPage;
        FState.Draw.DrawTarget = TDrawTarget::Printer;
        FState.Draw.SetPrinter(600, 600, 0, 0);
        FState.Draw.Xcorr = 0;
        FState.Draw.Ycorr = 0;
        FState.Draw.PrintingWithBlank = false;

        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter painter(&scratch);
        TSpreadRenderer renderer(FState, FShared);
        renderer.MeasureOnly = true;
        renderer.SharedRead.clear();
        // Subjects with a mark but no hours or credits: once per subject, with
        // the number of graduates.
        QList<QPair<QString, QString>> missingOrder;
        QHash<QPair<QString, QString>, int> missing;
        QHash<QString, QRectF> groupAreas;
        for (int i = 0; i < FState.Pupils.size(); ++i) {
            FState.PupilIndex = i;
            FState.CurrentPage = pTitul;
            renderer.DrawData(painter);
            for (const TSpreadRenderer::TRowsOverflow &o : std::as_const(renderer.RowsOverflows))
                Add(TCheckLevel::Error, i, pTitul, o.Field,
                    QStringLiteral("текст займає %1 рядк., а графа має %2").arg(o.Used).arg(o.Rows), o.Name, 0,
                    o.Used - o.Rows);
            Locate(renderer.Areas, i, pTitul);
            if (i == 0) // the shared texts stand where they stand for everyone
                groupAreas = renderer.Areas;
            FState.CurrentPage = pBack;
            renderer.DrawData(painter);
            for (const QString &s : std::as_const(renderer.LeftOffSubjects))
                Add(TCheckLevel::Error, i, pBack, QStringLiteral("дисципліна: %1").arg(s),
                    QStringLiteral("не вміщається на звороті додатка"), QStringLiteral("LeftOff"));
            QSet<QString> named; // the same mark in many rows is named once
            for (const TSpreadRenderer::TWideText &w : std::as_const(renderer.WideCells)) {
                const QString key = w.What + u'\n' + w.Text;
                if (named.contains(key))
                    continue;
                named.insert(key);
                Add(TCheckLevel::Error, i, pBack, w.What,
                    QStringLiteral("«%1» ширше за свою графу на %2 мм").arg(w.Text).arg(w.Mm), QString(), w.Mm, 0,
                    w.Area);
            }
            Locate(renderer.Areas, i, pBack);
            for (const auto &m : std::as_const(renderer.MissingHours)) {
                if (!missing.contains(m))
                    missingOrder.append(m);
                ++missing[m];
            }
        }
        for (const auto &m : std::as_const(missingOrder))
            Add(TCheckLevel::Error, -1, pBack, QStringLiteral("%1: %2").arg(m.second, m.first),
                QStringLiteral("у заголовку відомості порожні %1 дисципліни «%2», а оцінку з неї мають випускники "
                               "(%3)")
                    .arg(m.second, m.first)
                    .arg(missing.value(m)));

        // Shared data the drawing read: empty texts and dates nobody set.
        for (const TSharedControl &c : FShared.Controls()) {
            if (!renderer.SharedRead.contains(c.Name))
                continue;
            const QString caption = QString(c.DesignCaption).replace(u'\n', u' ');
            if (c.Kind != TSharedKind::Date && c.Text.trimmed().isEmpty())
                Add(TCheckLevel::Warning, -1, pTitul, caption,
                    QStringLiteral("спільні дані: поле порожнє, а макет його друкує"), c.Name);
            else if (c.Kind == TSharedKind::Date && !c.DateSet)
                Add(TCheckLevel::Warning, -1, pTitul, caption,
                    QStringLiteral("дату не задано у спільних даних: буде надруковано сьогоднішню (%1)")
                        .arg(TSpreadRenderer::ShortDate(c.Date)),
                    c.Name);
        }
        Locate(groupAreas, -1, pTitul);
        for (const QString &column : renderer.ColumnsNotPrinted())
            Add(TCheckLevel::Warning, -1, pTitul, column,
                QStringLiteral("графа стоїть там, де нічого не друкує"));

        painter.end();
        FState.Draw = savedDraw;
        FState.PupilIndex = savedPupil;
        FState.CurrentPage = savedPage;
    }

    TAppState &FState;
    const TSharedData &FShared;
    QList<TCheckProblem> FProblems;
    QList<QString> FPlaces; // the place of each problem, by index
};

} // namespace

TGroupCheck CheckGroup(TAppState &state, const TSharedData &shared)
{
    return TChecker(state, shared).Run();
}

QString CheckSummary(const TGroupCheck &check)
{
    if (check.Errors == 0 && check.Warnings == 0)
        return QStringLiteral("помилок і попереджень немає");
    return Plural(check.Errors, "помилка", "помилки", "помилок") + QStringLiteral(" і ")
        + Plural(check.Warnings, "попередження", "попередження", "попереджень");
}

QString ProblemOwner(const TAppState &state, int pupil)
{
    if (pupil < 0 || pupil >= state.Pupils.size())
        return QStringLiteral("група");
    return QStringLiteral("рядок %1, %2").arg(SheetRowOfPupil(pupil)).arg(state.Pupils.at(pupil).FIO);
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
    const QStringList heads = {QStringLiteral("Рівень"), QStringLiteral("Випускник"), QStringLiteral("Розворот"),
                               QStringLiteral("Поле"), QStringLiteral("Що не так")};
    QList<QStringList> rows;
    for (const TCheckProblem &p : check.Problems)
        rows.append({p.Level == TCheckLevel::Error ? QStringLiteral("помилка") : QStringLiteral("попередження"),
                     ProblemOwner(state, p.Pupil), SpreadName(p.Spread), p.Field, p.Text});
    QList<qsizetype> widths;
    for (int c = 0; c + 1 < heads.size(); ++c) {
        qsizetype w = heads[c].size();
        for (const QStringList &r : std::as_const(rows))
            w = std::max(w, std::min<qsizetype>(r[c].size(), 40));
        widths.append(w);
    }
    auto line = [&](const QStringList &cells) {
        QString text;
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
        const bool pupil = p.Pupil >= 0 && p.Pupil < state.Pupils.size();
        QJsonObject o;
        o.insert(QStringLiteral("level"), p.Level == TCheckLevel::Error ? QStringLiteral("error") : QStringLiteral("warning"));
        o.insert(QStringLiteral("row"), pupil ? QJsonValue(SheetRowOfPupil(p.Pupil)) : QJsonValue());
        o.insert(QStringLiteral("graduate"), pupil ? QJsonValue(state.Pupils.at(p.Pupil).FIO) : QJsonValue());
        o.insert(QStringLiteral("spread"), p.Spread == pTitul ? QJsonValue(QStringLiteral("title"))
                                           : p.Spread == pBack ? QJsonValue(QStringLiteral("back"))
                                                               : QJsonValue());
        o.insert(QStringLiteral("field"), p.Field);
        o.insert(QStringLiteral("message"), p.Text);
        o.insert(QStringLiteral("over_mm"), p.OverMm > 0 ? QJsonValue(p.OverMm) : QJsonValue());
        o.insert(QStringLiteral("over_rows"), p.OverRows > 0 ? QJsonValue(p.OverRows) : QJsonValue());
        problems.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("graduates"), int(state.Pupils.size()));
    root.insert(QStringLiteral("errors"), check.Errors);
    root.insert(QStringLiteral("warnings"), check.Warnings);
    root.insert(QStringLiteral("problems"), problems);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace blanker
