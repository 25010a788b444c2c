#pragma once
// The state the main window owns for the whole run: the imported group's
// records (TGroupRecords), the dictionaries, the page state and the options
// that the drawing code reads. One object, owned by the
// application and handed to whatever needs it.

#include "group/group_records.h"
#include "marks/mark_options.h"
#include "print/print_options.h"
#include "render/draw_state.h"
#include "render/print_fonts.h"
#include "settings/folders.h"
#include "text/string_list.h"
#include "update/update_options.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace blanker {

class TImgLine;

class TLineSet;
class TStructureModel;
class TLayoutDocument;
class TLineEditor;

class TAppState : public QObject, public TGroupRecords {
    Q_OBJECT
public:
    explicit TAppState(const TFolders &folders = {}, QObject *parent = nullptr);
    ~TAppState() override;

    TFolders Folders;


    // Mark wording options with MarkNames and NumberWords.
    TMarkOptions Marks;
    TStringList &MarkNames() { return Marks.MarkNames; }
    const TStringList &NumberWords() const { return Marks.NumberWords; }
    // Genitive month names, index = month number; index 0 is a single space.
    QStringList MonthNames;

    // Page state.
    TPart CurrentPage = pTitul;
    int PageWidthMm = 297;
    int PageHeightMm = 209;
    int FitZoomPercent = 0;

    // Options read by the drawing code.
    QString SchoolName;
    quint8 ZView = 0;
    bool b3PartsMode = true;
    QString LastMaketFileName;
    int VoteYearDigits = 0;
    int DateYearDigits = 1;
    bool YearWord = false;
    int InOutDateLength = 0;

    // Where the user left the main window: its normal (not maximised)
    // geometry, empty until the first close, and whether it was maximised.
    QRect WindowRect;
    bool WindowMaximized = true;
    // The graduate list's width as the user dragged it, in pixels; 0: wide
    // enough for the names of the group imported.
    int PupilListWidth = 0;
    // Where the user left the shared-data and the blank-structure windows;
    // empty: beside the page.
    QRect SharedDataWindowRect;
    QRect StructureWindowRect;
    // The grade sheets imported last, newest first (at most five), and
    // whether the newest is imported again when the window starts.
    QStringList RecentSheets;
    bool OpenLastSheetAtStart = true;
    static constexpr int kRecentSheets = 5;
    void NoteRecentSheet(const QString &path);
    // The folder the list of several groups last saved its PDFs into.
    QString GroupPdfFolder;

    TPrintOptions Print;
    TUpdateOptions Update;

    // The blank layout: the fifty layout lines (created by InitLayout), the
    // structure of the title spread with its options, and the layout in use.
    std::unique_ptr<TLineSet> Lines;
    std::unique_ptr<TStructureModel> Structure;
    std::unique_ptr<TLayoutDocument> Layout;
    // Moving the lines: the active line, drags, keys, undo and redo.
    std::unique_ptr<TLineEditor> Editor;

    // The one mapping from millimetres to the preview, the printer or a PDF,
    // with the preview zoom and the printer correction; every drawing obeys it.
    TDrawState Draw;

    // The layout line selected for editing, or none.
    TImgLine *ActiveLine = nullptr;

    // Set by the wait panel's Stop button, read and cleared by long loops.
    bool StopRequested = false;

    // The five print fonts of the data.
    TFontSeriaNumb FontSeriaNumb;
    TFontFIO FontFIO;
    TFontSchool FontSchool;
    TFontSubjMark FontSubjMark;
    TFontOthers FontOthers;
    // The font of a fonts-menu tag: 1 FontSeriaNumb, 2 FontFIO, 3 FontSchool,
    // 4 FontSubjMark, 5 FontOthers; nullptr for any other tag.
    TDtkFont *FontByTag(int tag);
    const TDtkFont *FontByTag(int tag) const;
    // All five fonts back to their classes' defaults.
    void RestoreDefaultFonts();

    // The default layout: "default.mkt" (three-part title spread) or
    // "default2p.mkt" (two-part) in ExeDir. Chosen by the saved parts mode and
    // by switching the mode; it does not itself switch the mode.
    bool DefaultMaketThreeParts = true;
    QString DefaultMaket() const;

    static QStringList DefaultMonthNames();
};

} // namespace blanker
