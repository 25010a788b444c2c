/*
 * Holds the three lists of columns and the options, and moves them to and from structure files. On
 * load, LoadFieldPos picks the file, reads it into a TIniDocument and passes it to ApplyStructure.
 * ApplyStructure refills the model through ReadStructure, emits StructureLoaded and then queues
 * PartsCountChanged. On save, SaveFieldPos reads the existing file, overlays WriteStructure and
 * emits StructureSaved after a successful save. The setters keep linked options consistent, and
 * MoveField keeps each list's order numbers contiguous.
 */
#include "layout/structure.h"

#include "text/ini_document.h"

#include <QFileInfo>

namespace blanker {

namespace {
// These two section names hold options, not columns, so ReadStructure skips them.
const QString kMisc = QStringLiteral("Misc");
const QString kPartTypes = QStringLiteral("PartTypes");

bool IsOptionSection(const QString &name)
{
    return name.compare(kMisc, Qt::CaseInsensitive) == 0 || name.compare(kPartTypes, Qt::CaseInsensitive) == 0;
}
} // namespace

TStructureModel::TStructureModel(TAppState &state, QObject *parent)
    : TStructureNotifier(parent)
    , FState(state)
{
}

TPosList &TStructureModel::ListOfPart(int part)
{
    // Part 0 gives the left list and part 2 the right list; any other value, such as -1 or 5,
    // gives CenterFields. Callers that need a range check make it themselves.
    return part == 0 ? LeftFields : part == 2 ? RightFields : CenterFields;
}

TFieldPos *TStructureModel::FindField(const QString &name) const
{
    // The lists are searched left, then centre, then right, and the first match is returned.
    for (const TPosList *list : {&LeftFields, &CenterFields, &RightFields})
        if (TFieldPos *field = list->Find(name))
            return field;
    return nullptr;
}

QString TStructureModel::DefaultStrFile() const
{
    // No separator is added between ExeDir and the file name.
    return FState.Folders.ExeDir + QStringLiteral("default.str");
}

bool TStructureModel::LoadFieldPos(const QString &fileName, bool bSwitchSlider, QString *error)
{
    QString name = fileName;
    // A path that is not a regular file, such as a folder or a missing file, falls back to the
    // default file.
    if (name.isEmpty() || !QFileInfo(name).isFile())
        name = DefaultStrFile();
    const TIniDocument ini(name);
    // A file that is there but gives nothing a structure file holds is not
    // taken for an empty structure: the columns in use stay.
    if (!ini.loadError().isEmpty() || (QFileInfo(name).isFile() && ini.sections().isEmpty())) {
        if (error)
            *error = QStringLiteral("Неправильний формат файлу");
        return false;
    }
    // `error` is left untouched on success.
    ApplyStructure(ini, name, bSwitchSlider);
    return true;
}

void TStructureModel::ApplyStructure(const TIniDocument &ini, const QString &name, bool bSwitchSlider)
{
    ReadStructure(ini);
    FFileName = name;
    emit StructureLoaded();
    // The value is captured now, so a later load made before the queued call runs cannot change
    // what this call reports.
    const bool threeParts = FLoadedThreeParts;
    // The queued connection delivers PartsCountChanged only after this call and the
    // StructureLoaded handlers have returned.
    QMetaObject::invokeMethod(
        this, [this, threeParts, bSwitchSlider] { emit PartsCountChanged(threeParts, bSwitchSlider); },
        Qt::QueuedConnection);
}

void TStructureModel::ReadStructure(const TIniDocument &ini)
{
    // The old columns are dropped first, so a file replaces the structure instead of merging into
    // it.
    LeftFields.Clear();
    CenterFields.Clear();
    RightFields.Clear();
    for (const QString &section : ini.sections()) {
        if (IsOptionSection(section))
            continue;
        // Each remaining section becomes one column that reads its own keys. A column whose part
        // is outside 0 to 2 is freed with its unique_ptr.
        auto field = std::make_unique<TFieldPos>(section, &ini, this);
        const int part = field->Part();
        if (part < 0 || part > 2)
            continue; // a column of no part is dropped
        ListOfPart(part).Add(std::move(field));
    }
    LeftFields.Sort();
    CenterFields.Sort();
    RightFields.Sort();

    // The part types of older files are read and have no effect.
    (void)ini.readInteger(kPartTypes, QStringLiteral("LeftType"), 0);
    (void)ini.readInteger(kPartTypes, QStringLiteral("CenterType"), 0);
    (void)ini.readInteger(kPartTypes, QStringLiteral("RightType"), 0);

    // `d` supplies the default for every missing key. `o` is filled completely and then assigned
    // in one step. The parts mode is kept in FLoadedThreeParts, and FState is not touched here.
    const TStructureOptions d;
    TStructureOptions o;
    FLoadedThreeParts = ini.readBool(kMisc, QStringLiteral("b3PartsMode"), true);
    o.MarksColCount = ini.readInteger(kMisc, QStringLiteral("MarksColCount"), d.MarksColCount);
    o.ShowHourSum = ini.readBool(kMisc, QStringLiteral("ShowHourSum"), d.ShowHourSum);
    o.ShowCreditSum = ini.readBool(kMisc, QStringLiteral("ShowCreditSum"), d.ShowCreditSum);
    o.PrintSumWord = ini.readBool(kMisc, QStringLiteral("PrintSumWord"), d.PrintSumWord);
    o.LeftSubjCount = ini.readInteger(kMisc, QStringLiteral("LeftSubjCount"), d.LeftSubjCount);
    o.CenterSubjCount = ini.readInteger(kMisc, QStringLiteral("CenterSubjCount"), d.CenterSubjCount);
    o.RightSubjCount = ini.readInteger(kMisc, QStringLiteral("RightSubjCount"), d.RightSubjCount);
    o.bShowRegNumWords = ini.readBool(kMisc, QStringLiteral("bShowRegNumWords"), d.bShowRegNumWords);
    o.SeparateDiplomName = ini.readBool(kMisc, QStringLiteral("SeparateDiplomName"), d.SeparateDiplomName);
    o.StupinNearVote = ini.readBool(kMisc, QStringLiteral("StupinNearVote"), d.StupinNearVote);
    o.AttInfoWithLines = ini.readBool(kMisc, QStringLiteral("AttInfoWithLines"), d.AttInfoWithLines);
    Options = o;
}

void TStructureModel::WriteStructure(TIniDocument &ini) const
{
    for (const TPosList *list : {&LeftFields, &CenterFields, &RightFields})
        for (int i = 0; i < list->Count(); ++i)
            list->GetItem(i)->Save(ini);
    const TStructureOptions &o = Options;
    // The current mode from FState is written, not the one last read.
    ini.writeBool(kMisc, QStringLiteral("b3PartsMode"), FState.b3PartsMode);
    ini.writeInteger(kMisc, QStringLiteral("MarksColCount"), o.MarksColCount);
    ini.writeBool(kMisc, QStringLiteral("ShowHourSum"), o.ShowHourSum);
    ini.writeBool(kMisc, QStringLiteral("ShowCreditSum"), o.ShowCreditSum);
    ini.writeBool(kMisc, QStringLiteral("PrintSumWord"), o.PrintSumWord);
    ini.writeInteger(kMisc, QStringLiteral("LeftSubjCount"), o.LeftSubjCount);
    ini.writeInteger(kMisc, QStringLiteral("CenterSubjCount"), o.CenterSubjCount);
    ini.writeInteger(kMisc, QStringLiteral("RightSubjCount"), o.RightSubjCount);
    ini.writeBool(kMisc, QStringLiteral("bShowRegNumWords"), o.bShowRegNumWords);
    ini.writeBool(kMisc, QStringLiteral("SeparateDiplomName"), o.SeparateDiplomName);
    ini.writeBool(kMisc, QStringLiteral("StupinNearVote"), o.StupinNearVote);
    ini.writeBool(kMisc, QStringLiteral("AttInfoWithLines"), o.AttInfoWithLines);
}

bool TStructureModel::SaveFieldPos(const QString &fileName, QString *error)
{
    // The existing file is read first so that keys this model does not write are kept.
    TIniDocument ini(fileName);
    if (!ini.loadError().isEmpty()) {
        // Rewriting a file that could not be read would lose its other keys.
        if (error)
            *error = ini.loadError();
        return false;
    }
    WriteStructure(ini);
    if (!ini.save(error))
        return false;
    // FFileName changes and StructureSaved is emitted only after the save succeeded.
    FFileName = fileName;
    emit StructureSaved();
    return true;
}

void TStructureModel::SetShowHourSum(bool value)
{
    Options.ShowHourSum = value;
    // Switching the hour total off also clears PrintSumWord; switching it on leaves PrintSumWord
    // as it is.
    if (!Options.ShowHourSum)
        Options.PrintSumWord = false;
}

void TStructureModel::SetShowCreditSum(bool value)
{
    Options.ShowCreditSum = value;
    if (!Options.ShowHourSum)
        Options.PrintSumWord = false;
}

} // namespace blanker

namespace blanker {

namespace {
const QString kDiplomNamePos = QStringLiteral("DiplomNamePos");

// The order numbers become the list indexes, so a list of three columns gets 0, 1, 2.
void Renumber(TPosList &list)
{
    for (int i = 0; i < list.Count(); ++i)
        list.GetItem(i)->SetOrder(i);
}
} // namespace

void TStructureModel::SetFieldUsed(TFieldPos *field, bool used)
{
    if (!field)
        return;
    field->SetUsed(used);
    // Only switching the column on clears the option; switching it off leaves SeparateDiplomName
    // as it is.
    if (used && field->Name().compare(kDiplomNamePos, Qt::CaseInsensitive) == 0)
        Options.SeparateDiplomName = false;
}

void TStructureModel::SetSeparateDiplomName(bool value)
{
    // The change is posted only when the value actually differs.
    if (value != Options.SeparateDiplomName)
        PostStructureChanged();
    Options.SeparateDiplomName = value;
    if (value)
        if (TFieldPos *column = FindField(kDiplomNamePos))
            column->SetUsed(false);
}

void TStructureModel::MoveField(TFieldPos *field, int part, int index)
{
    // A null field or a part outside 0 to 2 is ignored.
    if (!field || part < 0 || part > 2)
        return;
    TPosList &source = ListOfPart(field->Part());
    TPosList &target = ListOfPart(part);
    // If the field is not in the list of its own part, Extract yields nothing and the structure
    // stays unchanged.
    std::unique_ptr<TFieldPos> taken = source.Extract(field);
    if (!taken)
        return;
    target.Insert(index, std::move(taken));
    // At this point field->Part() is still the old part, so only a move within one list is posted
    // here.
    if (field->Part() == part)
        PostStructureChanged(); // the new order shows at once
    field->SetPart(part);
    // When source and target are the same list, it is simply renumbered twice.
    Renumber(source);
    Renumber(target);
    source.Sort();
    target.Sort();
}

} // namespace blanker
