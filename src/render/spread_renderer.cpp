// The spread renderer: its state, the texts it takes from the state and the
// shared data, the record of where things land, and the two ways in (the
// blank and the data). The blank, the title spread, the back spread and the
// measuring and wrapping of texts are drawn in the files beside this one.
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

namespace {
const QColor kBlankGrey(0xC0, 0xC0, 0xC0);
} // namespace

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
    return FShared.ShownCaption(controlName, FStructure).replace(u'\n', u' ').simplified();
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
} // namespace blanker
