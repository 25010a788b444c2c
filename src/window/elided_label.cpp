/*
 * Keeps the whole text in FText and puts on the QLabel only what fits, recomputed by Refit after
 * every change of text, size, tip or clickability. The layout is offered the whole text's width as
 * the size hint and a few letters plus an ellipsis as the minimum. A label that gives way reports
 * zero width and shows nothing while any label it yields to is visible with text. Those labels'
 * fullTextChanged signals trigger a new size and fit.
 */
#include "window/elided_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace blanker {

TElidedLabel::TElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TElidedLabel::setFullText(const QString &text)
{
    // An unchanged text returns early, so fullTextChanged fires only on a real change and labels
    // giving way are not re-laid out for nothing.
    if (text == FText)
        return;
    FText = text;
    // The new size hint goes to the layout before refitting; the resize it leads to refits once
    // more.
    updateGeometry();
    Refit();
    emit fullTextChanged();
}

void TElidedLabel::giveWayTo(const TElidedLabel *other)
{
    FGiveWayTo.append(other);
    // The other label's text decides whether this one gives way, so this label's hint and shown
    // text must be recomputed.
    connect(other, &TElidedLabel::fullTextChanged, this, [this] {
        updateGeometry();
        Refit();
    });
}

bool TElidedLabel::isGivingWay() const
{
    return std::any_of(FGiveWayTo.cbegin(), FGiveWayTo.cend(),
                       [](const TElidedLabel *other) { return other->isVisible() && !other->fullText().isEmpty(); });
}

void TElidedLabel::setExtraTip(const QString &tip)
{
    FExtraTip = tip;
    Refit();
}

void TElidedLabel::setClickable(bool clickable)
{
    FClickable = clickable;
    QFont f = font();
    f.setUnderline(clickable);
    setFont(f);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    Refit();
}

bool TElidedLabel::isWhole() const
{
    // Also false while giving way with a non-empty text, since nothing is shown then.
    return text() == FText;
}

QSize TElidedLabel::sizeHint() const
{
    if (isGivingWay())
        return {0, QLabel::sizeHint().height()};
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    // Adds 2 pixels of slack beyond the text's width and the margins.
    return {fontMetrics().horizontalAdvance(FText) + margins + 2, QLabel::sizeHint().height()};
}

QSize TElidedLabel::minimumSizeHint() const
{
    if (isGivingWay())
        return {0, QLabel::minimumSizeHint().height()};
    // Room for a few letters and the "…", never the whole text.
    const int some = fontMetrics().horizontalAdvance(FText.left(4) + QChar(0x2026));
    // std::min keeps a short text such as "OK" from asking more for its minimum ("OK…") than for
    // its whole width.
    return {std::min(sizeHint().width(), some), QLabel::minimumSizeHint().height()};
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Refit();
}

void TElidedLabel::Refit()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = isGivingWay()                                   ? QString()
        : fontMetrics().horizontalAdvance(FText) <= room ? FText
                                                          : fontMetrics().elidedText(FText, Qt::ElideRight, std::max(0, room));
    if (shown != text())
        QLabel::setText(shown);
    // The tip names the whole text only when it is cut; the extra tip then follows on a new line.
    QString tip = shown == FText ? QString() : FText;
    if (!FExtraTip.isEmpty())
        tip = tip.isEmpty() ? FExtraTip : tip + u'\n' + FExtraTip;
    setToolTip(tip);
    // A screen reader reads the whole text.
    setAccessibleDescription(shown == FText ? QString() : FText);
}

void TElidedLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the label, so a press dragged off it does not count as a click.
    if (FClickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TElidedLabel::keyPressEvent(QKeyEvent *event)
{
    if (FClickable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace blanker
