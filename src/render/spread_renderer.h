#pragma once
// The two spreads of the supplement on one page: the blank (fixed
// inscriptions, column captions, ruled rows) and the data of the selected
// graduate, drawn in millimetres through the application's drawing state, so
// the same code paints the preview image, the printer's page and a PDF page.
//
// Neither call clears the page: the caller fills the preview image with white
// before drawing (the blank first, then the data), and a print job draws the
// data first and then, when the blank is printed too, the blank over it.
//
// The blank also decides which layout lines the spread shows (from the
// structure of the title spread and the options of the back spread), gives
// some of them their captions and lengths, and re-hangs GosVertLine's top.

#include "render/page_painter.h"
#include "state/app_state.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace blanker {

class TSharedData;
class TFieldPos;
class TPosList;
class TLineSet;
class TImgLine;
class TVertImgLine;
class TStructureModel;

// A small picture of the back spread's blank with `colCount` (3 or 5) mark
// columns, ruled lines included, `widthPx` wide: the structure dialog shows
// the two tables of marks with it. The state is left as it was.
QImage DrawBackBlankSample(TAppState &state, const TSharedData &shared, int colCount, int widthPx);

// A frame around `area` (millimetres) on the preview, to point at a field;
// drawn only on the screen, never on paper.
void DrawFieldFrame(QPainter &painter, const TDrawState &draw, const QRectF &area);

class TSpreadRenderer {
public:
    TSpreadRenderer(TAppState &state, const TSharedData &shared);

    // The blank of state.CurrentPage (grey on screen; on paper with the layout
    // lines' captions when state.Draw.PrintingWithBlank), at state.Draw's mapping.
    // Also decides which layout lines the spread shows, as the blank drawing does.
    void DrawBlank(QPainter &painter);
    // The selected graduate's (state.PupilIndex) data of state.CurrentPage; with no
    // graduate, whatever the spread shows without one. Returns Ukrainian warnings
    // (subjects left off the back spread, and the like); never silently drops data.
    QStringList DrawData(QPainter &painter);

    // The pieces, for the preview of one spread and for the tests.
    void DrawTitulBlank(TPagePainter &p);
    void DrawBackBlank(TPagePainter &p);
    QStringList DrawTitulData(TPagePainter &p);
    void DrawSharedTitulData(TPagePainter &p);
    QStringList DrawBackData(TPagePainter &p);

    // Word-wrapped text: the first row at x + shift within length - shift, the
    // following rows at x within length, `step` apart; "*" forces a line
    // break. A word wider than a whole row is written alone on its row,
    // overflowing it. Returns the rows used (an empty first row included).
    // Time goes with the rows written, not with the text: rows stop a little
    // below the sheet's bottom edge (at most kMaxWrapRows), and `cut` tells
    // that text was left over there.
    int WrapText(TPagePainter &p, const QString &text, int x, int shift, int length, double y, double step,
                 bool *cut = nullptr);
    static constexpr int kMaxWrapRows = 200;
    // The lines of a memo one per row: line 0 at x + shift, the others at x.
    void DrawMemoRows(TPagePainter &p, const QStringList &lines, int x, int shift, double y, double step);
    // The state-attestation table of `pupil` from GosFirstLine down.
    void DrawStateExams(TPagePainter &p, const TPupil &pupil, const TLinePos &pos, double step);
    // The pieces of a "~"-caption one per row from y down, stopping at the
    // first empty piece; returns the number written.
    int DrawCaptionRows(TPagePainter &p, const QString &caption, int x, double y, double step);
    // The large Z over the empty rows of a column of the back spread.
    void DrawBigZ(TPagePainter &p, int left, double top, double bottom);

    // The used columns of the title spread that print nothing where they
    // stand: a column drawn on its own lines of the left part moved to
    // another part, a column of the name or of the institution type's row
    // taken by another, a graduate's or shared text in a part that does not
    // draw it. One Ukrainian line each, naming the column and its part.
    QStringList ColumnsNotPrinted() const;

    // Date forms of the title spread; an invalid (empty) date gives "".
    QString LongDate(const QDate &date) const;                   // "01 вересня 2018 року"
    static QString ShortDate(const QDate &date);                 // "01.09.2018"
    static QDate DateFromSerial(double serial);                  // 0: invalid (no birthday)

    // DrawData only measures and paints nothing: what it reports is what the
    // same drawing on paper would report.
    bool MeasureOnly = false;

    // Results of the last back-spread drawing (or dry run).
    int TotalHours = 0;
    double TotalCredits = 0;
    // Subjects of the selected graduate that did not fit the back spread.
    QStringList LeftOffSubjects;
    // Texts of the back spread wider than their cell of the table (a word of
    // a subject's name, a mark, hours or credits), with the cell and how far
    // they cross it. They are printed as they are; the preview frames them in
    // red.
    struct TWideText {
        QString Text;
        QString What; // "назва дисципліни", "оцінка", ...
        int Mm = 0;
        QRectF Area; // where the text stands, in millimetres
    };
    QList<TWideText> WideCells;
    // Subjects drawn with a mark whose hours (or credits, where the table
    // prints them) are empty in the sheet's header: "години" or "кредити".
    QList<QPair<QString, QString>> MissingHours;
    // Columns of the title spread whose text took more rows than they have
    // (the last title-spread drawing).
    struct TRowsOverflow {
        QString Field; // the column's caption
        QString Name;  // the column's name ("PrevDocPos"), a key of Areas
        int Used = 0;
        int Rows = 0;
        bool More = false; // the text went on past the Used rows (past the sheet's edge)
    };
    QList<TRowsOverflow> RowsOverflows;
    // Where the last drawing put the fields of its spread, in millimetres of
    // the page (left, top, width, height), empty fields included: the
    // graduate's by their column's name ("BirthdayPos", "PrevDocPos", ...) or
    // as "Seria", "Number", "RegNum", "FIO"; the shared texts by their
    // control's name ("edGolova", "dtpDate", ...); the back spread's
    // subjects as "subject:N" (N: the subject's index in the sheet) and, when
    // some did not fit, "LeftOff" (the last column, where they would go).
    // The check of a group points at a field by these; the preview frames it.
    QHash<QString, QRectF> Areas;
    // Every text the last DrawData put on its spread (or, measuring only,
    // would have put), with its box: what lands on paper.
    QList<TInk> Ink;
    // The names of the shared-data controls the drawings read since the
    // caller last emptied this set: what the layout actually prints.
    mutable QSet<QString> SharedRead;

    // The row pitch of a part: rows spread evenly from `top` to `bottom`.
    static double RowStep(double top, double bottom, int rows);

private:
    struct TColumn {
        int TextX = 0;
        int RightX = 0; // the column's right edge
        double TopY = 0;
        int Rows = 0;
        int Offered = 0; // rows subjects may take (the totals row kept free)
        double Step = 0;
        bool Right = false;
        const TVertImgLine *const *Vert = nullptr; // index 1..6
    };
    // Fills one column from subject `first`; returns the next subject. Texts
    // are measured with `m`; they are drawn only when `draw` (otherwise the
    // totals, the left-off subjects and the wide texts are still counted).
    int FillSubjectColumn(TPagePainter &m, bool draw, const TPupil &pupil, int first, const TColumn &column);
    // A text written at x (its bottom at y) that must end by `right`: noted
    // in WideCells when wider, and framed in red on the preview when drawn.
    void CheckFit(TPagePainter &m, bool draw, const QString &text, double x, int right, double y, const char *what);
    // Lays the subjects of `pupil` over the columns, drawing when p is set.
    void LayBackSubjects(TPagePainter *p, const TPupil &pupil);
    QList<TColumn> BackColumns() const;
    bool TotalsRowKept() const;

    int WrapPiece(TPagePainter &p, QStringView text, int x, int shift, int length, double y, double step,
                  int rowLimit, bool *cut);
    // The end of the longest run of whole words at the start of `text` (which
    // starts with a word) no wider than `room` millimetres; 0 when not even
    // the first word fits. `firstWordEnd` gets the end of the first word,
    // `whole` whether all of `text` fits as written.
    qsizetype FitWords(TPagePainter &p, QStringView text, int room, qsizetype *firstWordEnd, bool *whole);
    // The unrounded advance of a word in the painter's measuring font, remembered.
    double WordAdvance(TPagePainter &p, const QString &word);
    // Where a word wider than `room` millimetres breaks: the last hyphen
    // (not its last character) whose part up to it fits; -1 when none does.
    static qsizetype HyphenBreak(TPagePainter &p, const QString &word, int room);
    void DrawPartBlank(TPagePainter &p, TImgLine *first, TImgLine *bottom, const TPosList &fields, double &step);
    void RuleRows(TPagePainter &p, TLinePos &pos, int n, double step);
    QString SharedText(const QString &controlName) const;
    QString SharedCaption(const QString &controlName) const;
    static QString ColumnCaption(const TFieldPos *f);
    // Texts drawn from now on are `field` (named `caption`), kept to the
    // cell from `left` to `right` (millimetres; NaN: no line on that side).
    static void InkField(TPagePainter &p, const QString &field, const QString &caption, bool shared,
                         double left = std::numeric_limits<double>::quiet_NaN(),
                         double right = std::numeric_limits<double>::quiet_NaN());
    void SharedField(TPagePainter &p, const QString &controlName, double left, double right);
    QDate SharedDate(const QString &controlName) const;
    static QStringList MemoLines(const QString &text);
    int TextWidthMm(TPagePainter &p, const QString &text);
    // Notes in Areas a field of `rows` rows `step` apart whose first row's
    // text stands on `y`, from x, `width` wide (at least a few millimetres,
    // so that an empty field shows too).
    void NoteArea(TPagePainter &p, const QString &key, double x, double y, double width, int rows = 1,
                  double step = 0);

    TAppState &FState;
    const TSharedData &FShared;
    TLineSet &FLines;
    TStructureModel &FStructure;
    // Widths in whole millimetres of short texts already measured, per
    // measuring font: a group's graduates share their subjects' names and
    // marks, and most texts fit their row whole.
    QHash<QString, QHash<QString, int>> FWidthCaches;
    // The first index of each subject name (case folded) in the state's list.
    QHash<QString, qsizetype> FSubjectIndexOf;
    QString SubjectValue(const QString &name);
    QHash<QString, QHash<QString, double>> FAdvanceCaches; // words, unrounded, for the wrapping
    static constexpr qsizetype kCachedTextChars = 256;
};

} // namespace blanker
