#pragma once
// A one-line label of the status bar that never widens the window: where its
// text has no room it ends in "…" and the whole text is in its tip, so no
// text is cut mid-word without a sign. It asks for the width of its whole
// text and takes what the bar can give. A clickable one (a saved file to
// open) is underlined like a link, shows the hand, takes the keyboard focus
// and answers Enter and Space as a click does. A label of less weight gives
// way to others: while one of them has a text, it takes no room at all (and
// comes back when they are empty), so passing words are read whole.

#include <QLabel>

namespace blanker {

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    // The whole text (plain text); the tip names it when it is cut.
    void setFullText(const QString &text);
    QString fullText() const { return FText; }
    // The tip shown besides the whole text (when cut, it comes first).
    void setExtraTip(const QString &tip);
    // Underlined and answering clicks.
    void setClickable(bool clickable);
    // Whether the text is shown whole now.
    bool isWhole() const;
    // Takes no room while `other` (shown) has a text.
    void giveWayTo(const TElidedLabel *other);
    bool isGivingWay() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();
    void fullTextChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Refit();

    QString FText;
    QString FExtraTip;
    bool FClickable = false;
    QList<const TElidedLabel *> FGiveWayTo;
};

} // namespace blanker
