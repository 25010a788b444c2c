#pragma once
// The fixed set of fifty named layout lines of the blank, one for every place
// where something is printed or a rule of the blank is drawn, kept in three
// lists by spread. The names are the keys of the layout files; the drawing
// code addresses the lines through the named members.

#include "layout/img_line.h"
#include "state/app_state.h"

#include <QList>
#include <QObject>
#include <memory>
#include <vector>

namespace blanker {
class TPagePainter;
}

namespace blanker {

using TImgLineList = QList<TImgLine *>;

class TLineSet : public QObject {
    Q_OBJECT
public:
    // The parts mode is read from and written to `state.b3PartsMode`.
    explicit TLineSet(TAppState &state, QObject *parent = nullptr);
    ~TLineSet() override;

    // The drawing state all lines place their pictures by (the state's Draw).
    const TDrawState &Scale() const;

    // Builds the fifty lines in their three-part places and fills the lists.
    // Runs once; later calls do nothing.
    void CreateLayoutLines();
    bool Created() const { return !FLines.empty(); }

    // Lines on the title spread, on the back spread, and on neither.
    TImgLineList TitulLines;
    TImgLineList BackLines;
    TImgLineList HiddenLines;

    // All lines in creation order.
    TImgLineList All() const;
    // The line of that name (compared ignoring letter case), or nullptr.
    TImgLine *Find(const QString &name) const;
    // The list of a spread: TitulLines, BackLines, or HiddenLines for pNone.
    TImgLineList &ListOf(TPart part);

    // Puts `line` on `page` (pTitul or pBack, the line's own spread) or takes
    // it off into HiddenLines.
    void SetLinePage(TImgLine *line, bool show, TPart page);
    // Switches the title spread between three and two parts. Returns false
    // (and changes nothing) when the mode is already the one asked for.
    bool SetPartsMode(bool b3Parts);
    bool b3PartsMode() const;
    // Prints every line of `list` through the page painter.
    void PrintLines(const TImgLineList &list, TPagePainter &painter) const;
    // Brings the lines linked to `line` after it moved: X-linked lines of
    // `list` take its X, Y-linked lines its Y, vertical lines hanging on it
    // are re-positioned; in HiddenLines the X-linked and vertical ones too.
    void UpdateLinkedLines(TImgLine *line, const TImgLineList &list);
    // ReScale of every line (after the zoom changed).
    void ReScaleAll();

    // The centres of SurnameLine and QWorkFirstLine into the drawing state
    // (SurnameCenterX, QWorkCenterX), computed when line positions are read.
    void UpdateCenters();

    TImgLine *SeriaLine = nullptr;
    TYLnkImgLine *NumberLine = nullptr;
    TImgLine *SurnameLine = nullptr;
    TXLnkImgLine *LowerRightLine = nullptr;
    TXLnkImgLine *DiplomNameLine = nullptr;
    TImgLine *InstTypeLine = nullptr;
    TXLnkImgLine *LowerCenterLine = nullptr;
    TImgLine *QWorkFirstLine = nullptr;
    TXLnkImgLine *QWorkLastLine = nullptr;
    TImgLine *GosFirstLine = nullptr;
    TXLnkImgLine *GosLastLine = nullptr;
    TVertImgLine *GosVertLine = nullptr;
    TImgLine *AttestationInfoFirstLine = nullptr;
    TXLnkImgLine *AttestationInfoLastLine = nullptr;
    TImgLine *VoteDayLine = nullptr;
    TYLnkImgLine *VoteMonthLine = nullptr;
    TYLnkImgLine *VoteYearLine = nullptr;
    TImgLine *QualLastLine = nullptr;
    TImgLine *GolovaLine = nullptr;
    TImgLine *PostLine = nullptr;
    TImgLine *DirectorLine = nullptr;
    TImgLine *CityLine = nullptr;
    TImgLine *DayLine = nullptr;
    TYLnkImgLine *MonthLine = nullptr;
    TYLnkImgLine *YearLine = nullptr;
    TImgLine *RegNumLine = nullptr;
    TImgLine *FullDateLine = nullptr;
    TYLnkImgLine *LongRegNumLine = nullptr;
    TImgLine *LeftFirstLine = nullptr;
    TImgLine *CenterFirstLine = nullptr;
    TImgLine *RightLastLine = nullptr;
    TXLnkImgLine *RightFirstLine = nullptr;
    // The vertical lines of the table of marks, index 1..6 (0 unused).
    TVertImgLine *LeftVertLines[7] = {};
    TVertImgLine *CenterVertLines[7] = {};
    TVertImgLine *RightVertLines[7] = {};

signals:
    // The parts mode changed (after the lines were moved and resized).
    void PartsModeChanged(bool b3Parts);

private:
    template <class T, class... Args>
    T *Make(Args &&...args);

    TAppState &FState;
    std::vector<std::unique_ptr<TImgLine>> FLines; // creation order
};

} // namespace blanker
