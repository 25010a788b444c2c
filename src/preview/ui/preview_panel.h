#pragma once
// The white page of the preview: the grey blank image under the transparent
// data image, and the layout lines of the shown spread above both. The
// drawing itself is done by the caller's callbacks onto the two images.

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace blanker {

class TImgLine;

// The on-screen control of one layout line: paints the line's picture where
// its model says and shows its hint and cursor. It takes the keyboard focus
// (a click or Tab), is named for screen readers after the line, and passes
// the mouse, in page pixels, and the arrow keys on to the line editor. An
// arrow acts once, on its release, with the modifiers held when it went
// down; a held key's repeats are swallowed, so the scroll box does not
// scroll under the line. Tab and Shift+Tab go round the shown lines,
// Ctrl+Tab and Ctrl+Shift+Tab leave them. The focus landing on a line by
// any other way (a panel closing, the focus chain moving on) chooses
// nothing.
class TLineControl : public QWidget {
    Q_OBJECT
public:
    TLineControl(TImgLine *line, QWidget *parent);
    TImgLine *line() const { return FLine; }
    // Places and repaints the control from the model.
    void Sync();

Q_SIGNALS:
    void pressed(TImgLine *line, Qt::MouseButton button, const QPoint &pagePos);
    void dragged(TImgLine *line, const QPoint &pagePos);
    void released(TImgLine *line);
    void arrowReleased(TImgLine *line, int key, Qt::KeyboardModifiers modifiers);
    void focused(TImgLine *line);
    void menuRequested(TImgLine *line, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TImgLine *FLine;
    int FPressedArrow = 0; // the arrow down, with the modifiers it went down with
    Qt::KeyboardModifiers FPressModifiers;
};

class TPreviewPanel : public QWidget {
    Q_OBJECT
public:
    using TDrawer = std::function<void(QPainter &)>;

    TPreviewPanel(QScrollArea *scrollBox, QWidget *parent = nullptr);

    // The page size in pixels; both images follow it.
    void SetPageSize(const QSize &size);
    // Clears the blank image to white and lets `draw` paint the blank on it.
    void RedrawBlank(const TDrawer &draw);
    // Clears the data image to transparent and lets `draw` paint the data.
    void RedrawData(const TDrawer &draw);
    void SetBlankVisible(bool visible);
    bool BlankVisible() const { return FBlankVisible; }

    // The line controls: one per model line, shown when `visible` says so.
    void SetLines(const QList<TImgLine *> &lines);
    void ShowLines(const std::function<bool(const TImgLine *)> &visible);
    void SyncLines();
    TLineControl *Control(const TImgLine *line) const { return FControls.value(line); }
    // Tab and Shift+Tab: the next or previous shown line, round the page,
    // top to bottom and left to right.
    TLineControl *NextShownControl(const TLineControl *from, bool forward) const;
    // Whether the keyboard focus was on the page or one of its lines just
    // before the latest focus change.
    bool FocusWasOnPage() const { return FFocusWasOnPage; }

    const QImage &BlankImage() const { return FBlank; }
    const QImage &DataImage() const { return FData; }

Q_SIGNALS:
    // A click on the page (not on a line).
    void pageClicked();
    // The mouse and the keys on a line (positions in page pixels).
    void linePressed(TImgLine *line, Qt::MouseButton button, const QPoint &pagePos);
    void lineDragged(TImgLine *line, const QPoint &pagePos);
    void lineReleased(TImgLine *line);
    void lineArrowReleased(TImgLine *line, int key, Qt::KeyboardModifiers modifiers);
    void lineFocused(TImgLine *line);
    void lineMenuRequested(TImgLine *line, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QScrollArea *FScrollBox;
    QImage FBlank;
    QImage FData;
    bool FBlankVisible = true;
    bool FPanning = false;
    bool FMoved = false;
    QPoint FPanStart;
    QHash<const TImgLine *, TLineControl *> FControls;
    QList<TLineControl *> FOrder; // creation order
    bool FFocusWasOnPage = false;
};

} // namespace blanker
