/*
 * Builds the application state that owns the line set, the structure model and the layout
 * document, each made with a reference back to this state, and releases them in the reverse order.
 * It also supplies the default month names, the path of the default layout file and the selected
 * pupil. `ClearImport` empties what an import filled and drops the selection.
 */
#include "app/app_state.h"

#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "layout/structure.h"

namespace blanker {

TAppState::TAppState(const TFolders &folders, QObject *parent)
    : QObject(parent)
    , Folders(folders)
    , MonthNames(DefaultMonthNames())
{
    // The order matters: the layout document takes references to `*Lines` and `*Structure`, so
    // both must exist before it is made.
    Lines = std::make_unique<TLineSet>(*this);
    Structure = std::make_unique<TStructureModel>(*this);
    Layout = std::make_unique<TLayoutDocument>(*this, *Lines, *Structure);
}

TAppState::~TAppState()
{
    // The layout goes first because it holds references to the lines and the structure; resetting
    // them before it would leave those references dangling while it is destroyed.
    Layout.reset();
    Structure.reset();
    Lines.reset();
}

QStringList TAppState::DefaultMonthNames()
{
    // Index 0 is a placeholder, so a month number from 1 to 12 indexes its name directly; for
    // example, 3 gives the third name in the list.
    return {QStringLiteral(" "), QStringLiteral("січня"), QStringLiteral("лютого"),
            QStringLiteral("березня"), QStringLiteral("квітня"), QStringLiteral("травня"),
            QStringLiteral("червня"), QStringLiteral("липня"), QStringLiteral("серпня"),
            QStringLiteral("вересня"), QStringLiteral("жовтня"), QStringLiteral("листопада"),
            QStringLiteral("грудня")};
}

QString TAppState::DefaultMaket() const
{
    // `ExeDir` is joined to the file name with no separator added here. `b3PartsMode` true picks
    // default.mkt and false picks default2p.mkt.
    return Folders.ExeDir + (b3PartsMode ? QStringLiteral("default.mkt") : QStringLiteral("default2p.mkt"));
}

const TPupil *TAppState::SelectedPupil() const
{
    // Any index outside `Pupils`, including the -1 set by `ClearImport`, gives nullptr. The
    // pointer is into `Pupils` and holds only while that list is unchanged.
    if (PupilIndex < 0 || PupilIndex >= Pupils.size())
        return nullptr;
    return &Pupils[PupilIndex];
}

void TAppState::ClearImport()
{
    Pupils.clear();
    PupilIndex = -1;
    SubjectNames.clear();
    DpaNames.clear();
}

} // namespace blanker
