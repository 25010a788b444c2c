#pragma once
// Moving the layout lines on the preview: the page's line controls feed the
// line editor; a completed move shows the "Макет" tab and redraws the page
// once; undo and redo; the active line's place in the status bar, live
// while it is dragged.

#include "window/window_services.h"

namespace blanker {

class TElidedLabel;
class TPreviewPanel;

class TLineEditing : public TWindowPart {
    Q_OBJECT
public:
    explicit TLineEditing(TWindowServices &services);

    // The page whose line controls are edited.
    void Attach(TPreviewPanel *page);
    TElidedLabel *statusLabel() const { return FStatus; }
    void ClearActiveLine();
    void ShowActiveLineStatus();

private:
    void undoStateChanged();

    TPreviewPanel *FPreview = nullptr;
    TElidedLabel *FStatus = nullptr;
};

} // namespace blanker
