/*
 * Builds the state object's layout parts and answers small lookups on it. The constructor makes
 * the line set, the structure model, the layout document and the line editor in that order, each
 * taking references to the state and to the parts made before it; the destructor releases them in
 * reverse.
 */
#include "state/app_state.h"

#include <QFileInfo>

#include "layout/layout_files.h"
#include "layout/line_editor.h"
#include "layout/line_set.h"
#include "layout/structure.h"

namespace blanker {

TAppState::TAppState(const TFolders &folders, QObject *parent)
    : QObject(parent)
    , Folders(folders)
    , MonthNames(DefaultMonthNames())
{
    // Order matters: the layout is given references to Lines and Structure, and the editor to
    // Lines and Layout, so those must already exist.
    Lines = std::make_unique<TLineSet>(*this);
    Structure = std::make_unique<TStructureModel>(*this);
    Layout = std::make_unique<TLayoutDocument>(*this, *Lines, *Structure);
    Editor = std::make_unique<TLineEditor>(*this, *Lines, *Layout);
}

TAppState::~TAppState()
{
    // Released in the body, so each part goes before the parts it holds references to, and before
    // the state's other members and bases.
    Editor.reset();
    Layout.reset();
    Structure.reset();
    Lines.reset();
}

QStringList TAppState::DefaultMonthNames()
{
    return {QStringLiteral(" "), QStringLiteral("січня"), QStringLiteral("лютого"),
            QStringLiteral("березня"), QStringLiteral("квітня"), QStringLiteral("травня"),
            QStringLiteral("червня"), QStringLiteral("липня"), QStringLiteral("серпня"),
            QStringLiteral("вересня"), QStringLiteral("жовтня"), QStringLiteral("листопада"),
            QStringLiteral("грудня")};
}

QString TAppState::DefaultMaket() const
{
    return Folders.ExeDir + (DefaultMaketThreeParts ? QStringLiteral("default.mkt") : QStringLiteral("default2p.mkt"));
}

TDtkFont *TAppState::FontByTag(int tag)
{
    // The non-const overload reuses the const switch; casting the result back is sound because
    // this object is non-const here.
    return const_cast<TDtkFont *>(std::as_const(*this).FontByTag(tag));
}

const TDtkFont *TAppState::FontByTag(int tag) const
{
    switch (tag) {
    case 1: return &FontSeriaNumb;
    case 2: return &FontFIO;
    case 3: return &FontSchool;
    case 4: return &FontSubjMark;
    case 5: return &FontOthers;
    default: return nullptr;
    }
}

void TAppState::RestoreDefaultFonts()
{
    FontSeriaNumb = TFontSeriaNumb();
    FontFIO = TFontFIO();
    FontSchool = TFontSchool();
    FontSubjMark = TFontSubjMark();
    FontOthers = TFontOthers();
}

void TAppState::NoteRecentSheet(const QString &path)
{
    // Absolute paths make two spellings of one relative path a single entry; a path already listed
    // moves to the front, and a sixth distinct path pushes the oldest one off.
    const QString full = QFileInfo(path).absoluteFilePath();
    RecentSheets.removeAll(full);
    RecentSheets.prepend(full);
    while (RecentSheets.size() > kRecentSheets)
        RecentSheets.removeLast();
}

} // namespace blanker
