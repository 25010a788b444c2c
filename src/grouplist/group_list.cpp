#include "grouplist/group_list.h"

#include "import/grade_sheet_import.h"
#include "layout/layout_files.h"
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace blanker {

QString GroupStateName(TGroupState state)
{
    switch (state) {
    case TGroupState::Waiting:
        return QStringLiteral("очікує перевірки");
    case TGroupState::Checked:
        return QStringLiteral("перевірено");
    case TGroupState::Printed:
        return QStringLiteral("надруковано");
    case TGroupState::SavedPdf:
        return QStringLiteral("збережено у PDF");
    case TGroupState::Failed:
        return QStringLiteral("помилка");
    }
    return QString();
}

QList<int> TGroupList::Add(const QStringList &sheets)
{
    QList<int> added;
    for (const QString &sheet : sheets) {
        const QFileInfo info(sheet);
        const QString path = info.absoluteFilePath();
        bool known = false;
        for (const TGroupEntry &e : std::as_const(FEntries))
            known = known || QFileInfo(e.Sheet) == info || e.Sheet == path;
        if (known)
            continue;
        TGroupEntry entry;
        entry.Sheet = path;
        entry.Name = info.completeBaseName();
        FEntries.append(entry);
        added.append(int(FEntries.size()) - 1);
    }
    return added;
}

void TGroupList::Remove(int row)
{
    if (row >= 0 && row < FEntries.size())
        FEntries.removeAt(row);
}

QStringList TGroupList::Sheets() const
{
    QStringList sheets;
    for (const TGroupEntry &e : FEntries)
        sheets << e.Sheet;
    return sheets;
}

QList<int> TGroupList::RowsWithErrors() const
{
    QList<int> rows;
    for (int i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Errors > 0 || FEntries[i].State == TGroupState::Failed)
            rows << i;
    return rows;
}

int TGroupList::TotalGraduates() const
{
    int n = 0;
    for (const TGroupEntry &e : FEntries)
        n += e.Graduates;
    return n;
}

bool IsGradeSheetName(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    if (name.startsWith(QLatin1String("~$")) || name.startsWith(QLatin1String(".~lock")))
        return false;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm") || suffix == QLatin1String("xls")
        || suffix == QLatin1String("ods") || suffix == QLatin1String("xltx");
}

QStringList GradeSheetsInFolder(const QString &folder)
{
    QStringList sheets;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (IsGradeSheetName(info.fileName()))
            sheets << info.absoluteFilePath();
    return sheets;
}

namespace {
const QByteArray kListHeader = "# Бланкер: список груп (оціночні відомості, по одній у рядку)";
} // namespace

bool SaveGroupListFile(const QString &fileName, const QStringList &sheets, QString *error)
{
    const QDir base = QFileInfo(fileName).absoluteDir();
    QByteArray bytes = kListHeader + '\n';
    for (const QString &sheet : sheets) {
        const QString relative = base.relativeFilePath(sheet);
        // Sheets under the list's folder are kept relative, so the folder may move.
        const QString path = relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)
            ? QFileInfo(sheet).absoluteFilePath()
            : relative;
        bytes += path.toUtf8() + '\n';
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("Не вдалося записати список груп «%1»: %2")
                     .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    return true;
}

bool LoadGroupListFile(const QString &fileName, QStringList *sheets, QString *error)
{
    sheets->clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Не вдалося відкрити список груп «%1»: %2")
                     .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    // A list is a few lines of paths; anything large or binary is not one.
    const QByteArray bytes = file.read(1 << 20);
    const QString text = QString::fromUtf8(bytes);
    if (!file.atEnd() || bytes.contains('\0') || text.contains(QChar::ReplacementCharacter)) {
        *error = QStringLiteral("Файл «%1» не є списком груп: очікувалися шляхи до оціночних відомостей, по одному в "
                                "рядку.")
                     .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    const QDir base = QFileInfo(fileName).absoluteDir();
    QStringList paths;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (!IsGradeSheetName(line)) {
            *error = QStringLiteral("Файл «%1» не є списком груп: рядок «%2» — не оціночна відомість.")
                         .arg(QDir::toNativeSeparators(fileName), line.left(80));
            return false;
        }
        paths << QDir::cleanPath(base.absoluteFilePath(line));
    }
    *sheets = paths;
    return true;
}

TGroupSession::TGroupSession(const TFolders &folders)
    : FState(folders)
    , FShared(FState)
{
}

bool TGroupSession::Prepare(QString *error)
{
    // The user's settings as the window loads them: the default shared data,
    // the layout, the mark options, the institution name.
    TSettingsStore store(FState);
    store.OpenSharedData = [this] { FShared.OpenSharedData(QString()); };
    QString layoutError;
    bool layoutLoaded = false;
    store.InitLayout = [&] { layoutLoaded = FState.Layout->InitLayout(&layoutError); };
    store.LoadSettings(false);
    if (!FState.Lines->Created())
        layoutLoaded = FState.Layout->InitLayout(&layoutError);
    QCoreApplication::processEvents();
    if (!layoutLoaded) {
        *error = layoutError.isEmpty() ? QStringLiteral("Макет не завантажено.") : layoutError;
        return false;
    }
    FSettingsMarks = FState.Marks;
    FPrepared = true;
    return true;
}

bool TGroupSession::Load(const QString &sheet, QString *sharedUsed, QStringList *messages, QString *error)
{
    // Each sheet applies its own mark system: every group starts from the settings'.
    FState.Marks = FSettingsMarks;
    const QString own = TSharedData::GroupFileFor(sheet);
    QString message;
    if (!FShared.OpenSharedData(own, &message)) {
        *error = message;
        return false;
    }
    if (!message.isEmpty())
        messages->append(message);
    *sharedUsed = own.isEmpty() ? FShared.DefaultFileName() : own;
    QString importError;
    TImportCallbacks callbacks;
    callbacks.Message = [&](const TImportMessage &m) {
        if (m.Kind == TImportMessage::Error)
            importError = m.Text;
        else
            messages->append(m.Text);
    };
    if (!QFileInfo::exists(sheet)) {
        *error = QStringLiteral("Файл «%1» не знайдено.").arg(QDir::toNativeSeparators(sheet));
        return false;
    }
    if (!ImportGradeSheet(FState, sheet, callbacks).Imported()) {
        *error = importError.isEmpty() ? QStringLiteral("Відомість не прочитано.") : importError;
        return false;
    }
    if (FState.Pupils.isEmpty()) {
        *error = QStringLiteral("У відомості немає жодного випускника.");
        return false;
    }
    return true;
}

void TGroupSession::Check(TGroupEntry &entry, const QMarginsF &unprintable)
{
    QStringList messages;
    QString error, sharedUsed;
    entry.Errors = entry.Warnings = entry.Graduates = 0;
    entry.Message.clear();
    const bool loaded = Load(entry.Sheet, &sharedUsed, &messages, &error);
    entry.SharedFile = sharedUsed;
    entry.OwnShared = !sharedUsed.isEmpty() && sharedUsed == TSharedData::GroupFileFor(entry.Sheet);
    if (!loaded) {
        entry.State = TGroupState::Failed;
        entry.Message = error;
        return;
    }
    entry.Graduates = int(FState.Pupils.size());
    const TGroupCheck check = CheckGroup(FState, FShared, unprintable);
    entry.Errors = check.Errors;
    entry.Warnings = check.Warnings;
    entry.Message = messages.join(u'\n');
    entry.State = TGroupState::Checked;
}

} // namespace blanker
