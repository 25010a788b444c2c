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
// its model says and shows its hint and cursor.
class TLineControl : public QWidget {
    Q_OBJECT
public:
    TLineControl(TImgLine *line, QWidget *parent);
    TImgLine *line() const { return FLine; }
    // Places and repaints the control from the model.
    void Sync();

Q_SIGNALS:
    void pressed(TImgLine *line);
    void menuRequested(TImgLine *line, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TImgLine *FLine;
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

    const QImage &BlankImage() const { return FBlank; }
    const QImage &DataImage() const { return FData; }

Q_SIGNALS:
    // A click on the page (not on a line), or a press on a line.
    void pageClicked();
    void linePressed(TImgLine *line);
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
};

} // namespace blanker
