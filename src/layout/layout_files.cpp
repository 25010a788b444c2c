/*
 * Moves a layout between files and the line set and structure in memory. Line positions are kept
 * in an INI document: a free line has its own section with X and Y, an X-linked line a key in
 * OnlyY, and Y-linked and vertical lines a key in OnlyX. TLayoutDocument opens a layout either as
 * a .blm5/.str pair named like the given file or as a .mkt package whose two members are unpacked
 * to a temporary folder. It saves only as a package. It also tracks the window title, the modified
 * and loaded flags, the restore-default option and the parts slider, emitting StateChanged when
 * these change and RedrawPreviewRequested when the preview must follow.
 */
#include "layout/layout_files.h"

#include "layout/layout_package.h"
#include "text/ini_document.h"
#include "text/text_encoding.h"
#include "version.h"

#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace blanker {

namespace {
// Section names for lines that store only one coordinate; LooksLikeLinePositions matches them
// ignoring letter case.
const QString kOnlyX = QStringLiteral("OnlyX");
const QString kOnlyY = QStringLiteral("OnlyY");

QString BadFormat()
{
    return QStringLiteral("Неправильний формат файлу");
}

// A null error pointer means the caller does not want the text.
void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The file name with its last extension replaced.
QString WithExtension(const QString &fileName, const QString &ext)
{
    // Example: "plans/a.mkt" with ".blm5" gives "plans/a.blm5", "x.tar.mkt" gives "x.tar.blm5",
    // and "a" gives "a.blm5". The folder is kept only when the name holds a slash, so a bare name
    // stays bare.
    const QFileInfo fi(fileName);
    const QString name = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
    const QString dir = fileName.contains(u'/') ? fi.path() + u'/' : QString();
    return dir + name + ext;
}

bool HasExactSuffix(const QString &fileName, const QString &suffix)
{
    // Letter case counts: "a.MKT" is not taken as a package.
    return QFileInfo(fileName).suffix() == suffix;
}

// A structure file that is there must be readable and hold some section.
bool StructureFileReadable(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return true; // the default structure takes its place
    const TIniDocument ini(fileName);
    // A file that fails to load or holds no section is refused.
    return ini.loadError().isEmpty() && !ini.sections().isEmpty();
}
} // namespace

// ------------------------------------------------------------ line positions

void ReadLinePositions(TLineSet &lines, const TIniDocument &ini)
{
    for (TImgLineList *list : {&lines.TitulLines, &lines.BackLines, &lines.HiddenLines}) {
        // The loop runs over a snapshot of the list, so it sees the lines as they were when it
        // began even if the list changes while the lines are updated.
        const TImgLineList order = *list;
        for (TImgLine *line : order) {
            switch (line->Kind()) {
            case TImgLine::kXLinked:
                // Each missing key defaults to 20.
                line->SetY(ini.readFloat(kOnlyY, line->Name(), 20.0));
                break;
            case TImgLine::kYLinked:
            case TImgLine::kVertical:
                line->SetX(ini.readInteger(kOnlyX, line->Name(), 20));
                break;
            case TImgLine::kFree:
                line->SetX(ini.readInteger(line->Name(), QStringLiteral("X"), 20));
                line->SetY(ini.readFloat(line->Name(), QStringLiteral("Y"), 20.0));
                // A free line is placed at once, and its linked lines in the same list are updated
                // from it, so they follow the position just read.
                line->ReScale();
                lines.UpdateLinkedLines(line, *list);
                break;
            }
        }
    }
    // Vertical lines are placed in a second pass, after every line they span between has its final
    // Y, whatever the order of the lists.
    for (const TImgLineList *list : {&lines.TitulLines, &lines.BackLines, &lines.HiddenLines})
        for (TImgLine *line : *list)
            if (line->Kind() == TImgLine::kVertical)
                static_cast<TVertImgLine *>(line)->RePos();
    // Runs last, after every position has been set.
    lines.UpdateCenters();
}

void WriteLinePositions(const TLineSet &lines, TIniDocument &ini)
{
    for (const TImgLineList *list : {&lines.TitulLines, &lines.BackLines, &lines.HiddenLines})
        for (const TImgLine *line : *list) {
            switch (line->Kind()) {
            case TImgLine::kXLinked:
                // Written through the virtual getters, mirroring ReadLinePositions: each kind
                // writes only the coordinate it owns, under the same section and key names.
                ini.writeFloat(kOnlyY, line->Name(), line->Y());
                break;
            case TImgLine::kYLinked:
            case TImgLine::kVertical:
                ini.writeInteger(kOnlyX, line->Name(), line->X());
                break;
            case TImgLine::kFree:
                ini.writeInteger(line->Name(), QStringLiteral("X"), line->X());
                ini.writeFloat(line->Name(), QStringLiteral("Y"), line->Y());
                break;
            }
        }
}

bool LooksLikeLinePositions(const TLineSet &lines, const TIniDocument &ini)
{
    // Returns true at the first section that is OnlyX, OnlyY or the name of a known line. A
    // document with no such section, including an empty one, is refused.
    for (const QString &section : ini.sections())
        if (section.compare(kOnlyX, Qt::CaseInsensitive) == 0 || section.compare(kOnlyY, Qt::CaseInsensitive) == 0
            || lines.Find(section))
            return true;
    return false;
}

bool LoadLinePositions(TLineSet &lines, const QString &fileName, QString *error)
{
    const TIniDocument ini(fileName);
    // A file that exists must look like positions. When the file is missing and the document
    // reports no load error, reading goes ahead and every line takes the default of 20.
    if (!ini.loadError().isEmpty() || (QFileInfo(fileName).isFile() && !LooksLikeLinePositions(lines, ini))) {
        SetError(error, BadFormat());
        return false;
    }
    ReadLinePositions(lines, ini);
    return true;
}

bool SaveLinePositions(const TLineSet &lines, const QString &fileName, QString *error)
{
    // The existing file is read first, the positions are written into that document, and then it
    // is saved.
    TIniDocument ini(fileName);
    if (!ini.loadError().isEmpty()) {
        SetError(error, ini.loadError());
        return false;
    }
    WriteLinePositions(lines, ini);
    return ini.save(error);
}

// ---------------------------------------------------------- TLayoutDocument

TLayoutDocument::TLayoutDocument(TAppState &state, TLineSet &lines, TStructureModel &structure, QObject *parent)
    : QObject(parent)
    , FState(state)
    , FLines(lines)
    , FStructure(structure)
    , FPartsSlider(state.b3PartsMode)
{
    // The structure posts its parts mode after it was read (message 3044)
    // and every effective change of a column (message 3041).
    connect(&FStructure, &TStructureModel::PartsCountChanged, this, &TLayoutDocument::PartsCountChanged);
    connect(&FStructure, &TStructureNotifier::BlankStructureChanged, this,
            &TLayoutDocument::RedrawPreviewRequested);
    // The title shows the default layout name until a layout is opened.
    FWindowTitle = LayoutTitle(DefaultLayoutName());
}

QString TLayoutDocument::LayoutTitle(const QString &name)
{
    return QStringLiteral("%1 %2 — макет «%3»")
        .arg(QStringLiteral(BLANKER_PRODUCT_NAME), QStringLiteral(BLANKER_VERSION), name);
}

bool TLayoutDocument::StructureRestoreEnabled() const
{
    // Restoring is offered only when a layout is remembered and it is not the default package
    // itself.
    return !FState.LastMaketFileName.isEmpty() && !SamePath(FState.LastMaketFileName, FState.DefaultMaket());
}

QString TLayoutDocument::StructureCaption() const
{
    const QString name = StructureRestoreEnabled() ? QFileInfo(FState.LastMaketFileName).completeBaseName()
                                                   : DefaultLayoutName();
    return QStringLiteral("Структура бланка — макет «%1»").arg(name);
}

QString TLayoutDocument::DefaultLayoutName()
{
    return QStringLiteral("Типовий");
}

void TLayoutDocument::SetTitle(const QString &name)
{
    FWindowTitle = LayoutTitle(name);
    emit StateChanged();
}

void TLayoutDocument::SetModified(bool value)
{
    if (value == FModified)
        return;
    FModified = value;
    emit StateChanged();
}

void TLayoutDocument::SetRestoreDefaultEnabled(bool value)
{
    if (value == FRestoreDefaultEnabled)
        return;
    FRestoreDefaultEnabled = value;
    emit StateChanged();
}

bool TLayoutDocument::SamePath(const QString &a, const QString &b) const
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Both sides are made absolute and cleaned, so "a/../b.mkt" and "b.mkt" in the current folder
    // match. The comparison keeps letter case, and an empty path never matches.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

bool TLayoutDocument::OpenLayoutFile(const QString &fileName, bool bSwitchSlider, QString *error, bool inMemory)
{
    // Any name without the exact mkt suffix is treated as a pair of files named like it, with
    // .blm5 and .str.
    if (!HasExactSuffix(fileName, QStringLiteral("mkt"))) {
        const QString positions = WithExtension(fileName, QStringLiteral(".blm5"));
        const QString structure = WithExtension(fileName, QStringLiteral(".str"));
        // Both are checked before either is applied, so a broken member
        // changes nothing of the layout in use.
        const TIniDocument positionsIni(positions);
        if (!positionsIni.loadError().isEmpty()
            || (QFileInfo(positions).isFile() && !LooksLikeLinePositions(FLines, positionsIni))
            || !StructureFileReadable(structure)) {
            SetError(error, BadFormat());
            return false;
        }
        ReadLinePositions(FLines, positionsIni);
        // The line positions are applied before the structure is read.
        if (!FStructure.LoadFieldPos(structure, bSwitchSlider, error))
            return false;
        SetLoaded(true);
        return true;
    }

    QList<TPackageMember> members;
    if (!ReadLayoutPackage(fileName, &members, error))
        return false;
    const TPackageMember *positions = nullptr;
    const TPackageMember *structure = nullptr;
    // Member names are matched by suffix ignoring letter case; when several share a suffix, the
    // last one is used.
    for (const TPackageMember &member : std::as_const(members)) {
        const QString lower = member.Name.toLower();
        if (lower.endsWith(QLatin1String(".blm5")))
            positions = &member;
        else if (lower.endsWith(QLatin1String(".str")))
            structure = &member;
    }
    if (!positions || !structure) {
        // When both members are missing, the message names the positions file.
        SetError(error, QStringLiteral("%1: в архіві немає файлу %2.")
                            .arg(BadFormat(), !positions ? QStringLiteral("розташування ліній (.blm5)")
                                                         : QStringLiteral("структури (.str)")));
        return false;
    }

    // Members are unpacked into a private folder of their own, removed with
    // everything in it when this returns; nothing else in TempDir is touched.
    // Only when the folder cannot take them (a full disk) and `inMemory`
    // allows it are they read from memory instead.
    QString positionsName = fileName + u'/' + positions->Name;
    // These names inside the package path only label the documents when they are read from memory;
    // a successful unpack replaces both with the unpacked files.
    QString structureName = fileName + u'/' + structure->Name;
    // The parent folder is made first, so QTemporaryDir has an existing folder to create its own
    // in.
    QDir().mkpath(FState.Folders.TempDir);
    // QTemporaryDir replaces the XXXXXX with a unique part and removes the folder when this object
    // goes out of scope.
    QTemporaryDir unpacked(FState.Folders.TempDir + QStringLiteral("mkt-XXXXXX"));
    QString unpackError;
    QStringList files;
    if (!unpacked.isValid()) {
        unpackError = QStringLiteral("Не вдалося створити тимчасову папку в %1: %2.")
                          .arg(QDir::toNativeSeparators(FState.Folders.TempDir),
                               WriteFailureReason(FState.Folders.TempDir + QStringLiteral("mkt"), errno, 4096));
    } else if (WriteLayoutMembers(fileName, members, unpacked.path(), &files, &unpackError)) {
        positionsName = unpacked.filePath(positions->Name);
        structureName = unpacked.filePath(structure->Name);
    }
    // Without inMemory, any unpack failure ends here with its own reason rather than the format
    // message.
    if (!unpackError.isEmpty() && !inMemory) {
        SetError(error, unpackError);
        return false;
    }
    const bool fromFiles = unpackError.isEmpty();
    // Both documents are read while the temporary folder still exists; it is removed only on
    // return.
    const TIniDocument positionsIni =
        fromFiles ? TIniDocument(positionsName) : TIniDocument::fromBytes(positions->Data, positionsName);
    const TIniDocument structureIni =
        fromFiles ? TIniDocument(structureName) : TIniDocument::fromBytes(structure->Data, structureName);
    // Unlike the file pair, both members must be present and sound: the positions must look like
    // positions, and the structure must hold a section.
    if (!positionsIni.loadError().isEmpty() || !LooksLikeLinePositions(FLines, positionsIni)
        || !structureIni.loadError().isEmpty() || structureIni.sections().isEmpty()) {
        SetError(error, BadFormat());
        return false;
    }
    ReadLinePositions(FLines, positionsIni);
    FStructure.ApplyStructure(structureIni, structureName, bSwitchSlider);
    SetLoaded(true);
    return true;
}

void TLayoutDocument::SetLoaded(bool value)
{
    if (FLoaded == value)
        return;
    FLoaded = value;
    emit StateChanged();
}

QString TLayoutDocument::SaveLayoutPackage(const QString &fileName, QString *error)
{
    QString target = fileName;
    if (!HasExactSuffix(target, QStringLiteral("mkt")))
        target = WithExtension(target, QStringLiteral(".mkt"));
    // Example: "plans/a.txt" becomes "plans/a.mkt", with members a.blm5 and a.str.
    const QString base = QFileInfo(target).completeBaseName();

    TIniDocument positions;
    WriteLinePositions(FLines, positions);
    TIniDocument structure;
    FStructure.WriteStructure(structure);
    const QList<TPackageMember> members = {
        {base + QStringLiteral(".blm5"), positions.toUtf8()},
        {base + QStringLiteral(".str"), structure.toUtf8()},
    };
    if (!WriteLayoutPackage(target, members, error))
        return QString();
    // An empty result means failure; callers test for it instead of a flag.
    return target;
}

bool TLayoutDocument::SaveLayoutAs(const QString &chosenName, QString *error)
{
    const QString written = SaveLayoutPackage(chosenName, error);
    if (written.isEmpty())
        return false;
    FState.LastMaketFileName = written;
    // FModified is cleared directly; SetTitle then emits the one StateChanged for both.
    FModified = false;
    SetTitle(QFileInfo(written).completeBaseName());
    return true;
}

TLayoutDocument::TSaveOutcome TLayoutDocument::SaveBlankSettings(QString *error)
{
    // kNeedsName tells the caller a name must be chosen, as SaveLayoutAs does.
    if (FState.LastMaketFileName.isEmpty())
        return kNeedsName;
    const QString written = SaveLayoutPackage(FState.LastMaketFileName, error);
    if (written.isEmpty())
        return kSaveFailed;
    // The remembered name becomes the package actually written. It differs from the old name when
    // that name lacked the mkt suffix, for example after opening a .str file.
    FState.LastMaketFileName = written;
    SetModified(false);
    return kSaved;
}

TLayoutDocument::TOpenOutcome TLayoutDocument::OpenBlank(const QString &fileName, QString *message)
{
    const QString suffix = QFileInfo(fileName).suffix(); // compared exactly, letter case included
    bool ok = false;
    QString error;
    // Each suffix goes to its own reader. Only a .mkt opens both lines and structure, and here it
    // may not fall back to memory.
    if (suffix == QLatin1String("mkt"))
        ok = OpenLayoutFile(fileName, true, &error);
    else if (suffix == QLatin1String("blm5"))
        ok = LoadLinePositions(FLines, fileName, &error);
    else if (suffix == QLatin1String("str"))
        ok = FStructure.LoadFieldPos(fileName, true, &error);
    else {
        SetError(message, QStringLiteral("Формат файлу не підтримується"));
        return kUnsupported;
    }
    if (!ok) {
        // A sound package that could not be unpacked (no space, no
        // permission) says why rather than blaming the file.
        SetError(message, error.isEmpty() ? BadFormat() : error);
        return kBadFormat;
    }
    // The preview is redrawn before the name is chosen. Opening the default package forgets the
    // remembered name and turns restore off; any other file becomes the remembered layout.
    emit RedrawPreviewRequested();
    QString name;
    if (SamePath(fileName, FState.DefaultMaket())) {
        FState.LastMaketFileName.clear();
        name = DefaultLayoutName();
        FRestoreDefaultEnabled = false;
    } else {
        FState.LastMaketFileName = fileName;
        name = QFileInfo(fileName).completeBaseName();
        FRestoreDefaultEnabled = true;
    }
    SetTitle(name);
    return kOpened;
}

bool TLayoutDocument::RestoreDefaultBlank(QString *error)
{
    // The default is read from memory when the user folder cannot take it
    // (a full disk): without a layout nothing could be printed.
    if (!OpenLayoutFile(FState.DefaultMaket(), true, error, true))
        return false; // the layout in use, and its name, stay
    // The default is not remembered: with an empty name, the next start opens the default again.
    FState.LastMaketFileName.clear();
    emit RedrawPreviewRequested();
    FRestoreDefaultEnabled = false;
    FModified = false;
    SetTitle(DefaultLayoutName());
    return true;
}

bool TLayoutDocument::InitLayout(QString *error)
{
    // The lines are created anew before any file is read, and the loaded flag stays cleared until
    // an open succeeds.
    FLines.CreateLayoutLines();
    SetLoaded(false);
    FPartsSlider = FState.b3PartsMode;
    const QString remembered = FState.LastMaketFileName;
    // A remembered name is tried only when that file exists; otherwise the default is opened.
    if (!remembered.isEmpty() && QFileInfo(remembered).isFile()) {
        QString firstError;
        if (OpenLayoutFile(remembered, true, &firstError)) {
            FRestoreDefaultEnabled = true;
            SetTitle(QFileInfo(remembered).completeBaseName());
            return true;
        }
        // A remembered layout that cannot be read leaves the default in use;
        // the name is kept, so the file is tried again at the next start.
        const bool defaultOpened = OpenLayoutFile(FState.DefaultMaket(), true);
        FRestoreDefaultEnabled = false;
        SetTitle(DefaultLayoutName());
        SetError(error, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(remembered), firstError));
        (void)defaultOpened;
        // False is returned even when the default opened, so the caller can show why the
        // remembered layout failed.
        return false;
    }
    FRestoreDefaultEnabled = false;
    SetTitle(DefaultLayoutName());
    return OpenLayoutFile(FState.DefaultMaket(), true, error);
}

void TLayoutDocument::SetPartsMode(bool b3Parts)
{
    // Nothing more happens when the line set reports no change of mode.
    if (!FLines.SetPartsMode(b3Parts))
        return;
    // When the default package is the remembered layout, a change of mode forgets it, clears
    // restore and modified, and shows the default name.
    if (!FState.LastMaketFileName.isEmpty() && SamePath(FState.LastMaketFileName, FState.DefaultMaket())) {
        FState.LastMaketFileName.clear();
        FRestoreDefaultEnabled = false;
        FModified = false;
        SetTitle(DefaultLayoutName());
    }
}

void TLayoutDocument::PartsCountChanged(bool threeParts, bool switchSlider)
{
    if (switchSlider && FPartsSlider != threeParts) {
        FPartsSlider = threeParts; // moved without the reaction of a user's move
        emit StateChanged();
    }
    // The lines follow the slider, not the structure's count, unless the slider was just moved to
    // that count; the preview is redrawn either way.
    SetPartsMode(FPartsSlider);
    emit RedrawPreviewRequested();
}

bool TLayoutDocument::PartsSliderChanged(bool threeParts, QString *error)
{
    const bool oldSlider = FPartsSlider;
    const QString oldName = FState.LastMaketFileName;
    FPartsSlider = threeParts;
    // Example: three parts opens default.mkt from the program folder, and two parts opens
    // default2p.mkt. False is passed as bSwitchSlider so that what is read does not move the
    // slider.
    FState.LastMaketFileName =
        FState.Folders.ExeDir + (threeParts ? QStringLiteral("default.mkt") : QStringLiteral("default2p.mkt"));
    if (!OpenLayoutFile(FState.LastMaketFileName, false, error)) {
        // Nothing was read: the slider and the layout in use stay as they were.
        FPartsSlider = oldSlider;
        FState.LastMaketFileName = oldName;
        emit StateChanged();
        return false;
    }
    emit StateChanged();
    return true;
}

void TLayoutDocument::ShowRegNumWordsClick()
{
    // The option is toggled and the layout marked modified; FModified is set directly, and the
    // StateChanged below reports it.
    FStructure.Options.bShowRegNumWords = !FStructure.Options.bShowRegNumWords;
    FModified = true;
    emit StateChanged();
    emit RedrawPreviewRequested();
}

} // namespace blanker
