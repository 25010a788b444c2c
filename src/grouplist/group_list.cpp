/*
 * Checks a batch of grade sheets without the window and keeps their results in a list. TGroupList
 * holds one entry per sheet and skips duplicate paths. FindSharedBlanks compares blank numbers
 * across checked groups and adds each repeat to that entry's errors. File stamps built from the
 * size and modification time of the sheet, its own .shd file or the default shared file let Stale
 * tell when an entry must be checked again. TGroupSession owns one state: Prepare loads the
 * settings and layout first, then Check loads each sheet with its shared data, runs the same check
 * as the window and records the counts.
 */
#include "grouplist/group_list.h"

#include "import/grade_sheet_import.h"
#include "journal/journal_check.h"
#include "journal/print_journal.h"
#include "layout/layout_files.h"
#include "settings/settings_store.h"
#include "text/text_encoding.h"
#include "text/text_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace blanker {

// Builds a comma-joined status. For example, a checked group with 10 graduates and 7 titles
// printed gives "перевірено, надруковано титули (7 з 10)".
QString GroupStateText(const TGroupEntry &entry)
{
    QStringList parts;
    switch (entry.State) {
    case TGroupState::Waiting:
        parts << QStringLiteral("очікує перевірки");
        break;
    case TGroupState::Checked:
        parts << QStringLiteral("перевірено");
        break;
    case TGroupState::Failed:
        parts << QStringLiteral("помилка");
        break;
    }
    const int n = entry.Graduates;
    const int titles = entry.TitlesPrinted, backs = entry.BacksPrinted;
    // ofAll is empty when every graduate was sent or the graduate count is unknown (0 or less).
    const auto ofAll = [n](int sent) { return sent == n || n <= 0 ? QString() : QStringLiteral(" (%1 з %2)").arg(sent).arg(n); };
    // The short word appears only when both counts are equal and cover the whole group. For
    // example, titles 10 and backs 8 of 10 lists both counts.
    if (titles > 0 && backs > 0)
        parts << (titles == backs && ofAll(titles).isEmpty()
                      ? QStringLiteral("надруковано")
                      : QStringLiteral("надруковано (титулів %1, зворотів %2)").arg(titles).arg(backs));
    else if (titles > 0)
        parts << QStringLiteral("надруковано титули") + ofAll(titles);
    else if (backs > 0)
        parts << QStringLiteral("надруковано звороти") + ofAll(backs);
    if (entry.SavedPdf)
        parts << QStringLiteral("збережено у PDF");
    return parts.join(QStringLiteral(", "));
}

// Each file gives "size:msecs" or "-" when it is missing, joined with '|'. Any change in size,
// time or existence changes the stamp.
QString FilesStamp(const QStringList &files)
{
    QStringList stamps;
    for (const QString &file : files) {
        const QFileInfo info(file);
        stamps << (info.exists() ? QStringLiteral("%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())
                                 : QStringLiteral("-"));
    }
    return stamps.join(u'|');
}

QString GroupFilesStamp(const QString &sheet, const QString &defaultShared)
{
    const QFileInfo info(sheet);
    // The group's own shared file sits next to the sheet with the same base name and the .shd
    // suffix. The default file counts only when that own file is absent; otherwise its slot is an
    // empty path, which stamps as "-".
    const QString own = info.dir().filePath(info.completeBaseName() + QStringLiteral(".shd"));
    return FilesStamp({sheet, own, QFileInfo(own).isFile() ? QString() : defaultShared});
}

// Returns the indices of the entries actually appended. A repeat within the same call is caught
// too, because FEntries grows as the loop runs.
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
        // completeBaseName drops only the last suffix, so "a.b.xlsx" becomes "a.b".
        entry.Name = info.completeBaseName();
        FEntries.append(entry);
        added.append(int(FEntries.size()) - 1);
    }
    return added;
}

void TGroupList::Remove(int row)
{
    // A row outside the list is ignored.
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

// A failed entry counts as having errors even when its Errors is 0.
QList<int> TGroupList::RowsWithErrors() const
{
    QList<int> rows;
    for (int i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Errors > 0 || FEntries[i].State == TGroupState::Failed)
            rows << i;
    return rows;
}

void TGroupList::FindSharedBlanks()
{
    // Where each blank is: the rows and graduates that carry it.
    QHash<QString, QList<QPair<int, QString>>> holders;
    for (int row = 0; row < FEntries.size(); ++row) {
        TGroupEntry &e = FEntries[row];
        // Removing the previous pass's count before clearing lets this run again without counting
        // the same repeats twice.
        e.Errors -= int(e.SharedBlanks.size());
        e.SharedBlanks.clear();
        // Failed and waiting entries contribute no blanks, but their old shared-blank list is
        // still cleared.
        if (e.State == TGroupState::Failed || e.State == TGroupState::Waiting)
            continue;
        for (const auto &[blank, graduate] : std::as_const(e.Blanks))
            holders[blank].append({row, graduate});
    }
    for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
        // Each holder gets one message naming every other holder. For example, "AB 123" in rows 0
        // and 2 gives each of the two rows one message and one extra error. Other holders in the
        // same row are skipped, so only repeats across groups count here.
        for (const auto &[row, graduate] : it.value()) {
            QStringList others;
            for (const auto &[otherRow, otherGraduate] : it.value())
                if (otherRow != row)
                    others << QStringLiteral("%1 (%2)").arg(FEntries[otherRow].Name, otherGraduate);
            if (others.isEmpty())
                continue;
            FEntries[row].SharedBlanks << QStringLiteral("бланк %1 (%2) є й у групі %3")
                                              .arg(it.key(), graduate, others.join(QStringLiteral(", ")));
        }
    }
    for (TGroupEntry &e : FEntries) {
        // Sorted so the order does not depend on the hash's iteration order.
        e.SharedBlanks.sort();
        e.Errors += int(e.SharedBlanks.size());
    }
}

int TGroupList::TotalGraduates() const
{
    int n = 0;
    for (const TGroupEntry &e : FEntries)
        n += e.Graduates;
    return n;
}

// Rejects lock and temporary files from office programs (names starting with "~$" or ".~lock"). It
// accepts only the listed spreadsheet suffixes, in any letter case.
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
    // Only regular files are listed, sorted by name ignoring case.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (IsGradeSheetName(info.fileName()))
            sheets << info.absoluteFilePath();
    return sheets;
}

namespace {
// Written as the first line; the loader skips it as a '#' comment.
const QByteArray kListHeader = "# Бланкер: список груп (оціночні відомості, по одній у рядку)";
} // namespace

// error is written on failure without a null check, so callers must pass a valid pointer.
bool SaveGroupListFile(const QString &fileName, const QStringList &sheets, QString *error)
{
    const QDir base = QFileInfo(fileName).absoluteDir();
    QByteArray bytes = kListHeader + '\n';
    for (const QString &sheet : sheets) {
        // A line break in a path would split it across two list lines, so the whole save is
        // refused.
        if (sheet.contains(u'\n') || sheet.contains(u'\r')) {
            *error = QStringLiteral("Не вдалося записати список груп «%1»: шлях до відомості «%2» містить розрив рядка.")
                         .arg(QDir::toNativeSeparators(fileName), sheet.simplified());
            return false;
        }
        // For example, with the list in /g, /g/a/x.xlsx becomes "a/x.xlsx", while /h/y.xlsx gives
        // "../h/y.xlsx" and is stored absolute. A path on another drive comes back absolute and is
        // also stored absolute.
        const QString relative = base.relativeFilePath(sheet);
        // Sheets under the list's folder are kept relative, so the folder may move.
        QString path = relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)
            ? QFileInfo(sheet).absoluteFilePath()
            : relative;
        // A name that begins or ends with a blank, or that would read as a
        // comment or as quoted, goes in quotes.
        if (path.front().isSpace() || path.back().isSpace() || path.startsWith(u'#') || path.startsWith(u'"'))
            path = u'"' + path + u'"';
        bytes += path.toUtf8() + '\n';
    }
    QString why;
    if (!WriteFileAtomically(fileName, bytes, &why)) {
        *error = QStringLiteral("Не вдалося записати список груп. %1").arg(why);
        return false;
    }
    return true;
}

// The output list is emptied first, so on failure the caller gets no paths.
bool LoadGroupListFile(const QString &fileName, QStringList *sheets, QString *error)
{
    sheets->clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = WithDetail(QStringLiteral("Не вдалося відкрити список груп «%1»: %2.")
                                .arg(QDir::toNativeSeparators(fileName), ReadFailureReason(fileName)),
                            file.errorString());
        return false;
    }
    // A list is a few lines of paths; anything large or binary is not one.
    const QByteArray bytes = file.read(1 << 20);
    const QString text = QString::fromUtf8(bytes);
    // A NUL byte or invalid UTF-8 (decoded as U+FFFD) marks the file as not a list.
    if (!file.atEnd() || bytes.contains('\0') || text.contains(QChar::ReplacementCharacter)) {
        *error = QStringLiteral("Файл «%1» не є списком груп: очікувалися шляхи до оціночних відомостей, по одному в "
                                "рядку.")
                     .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    const QDir base = QFileInfo(fileName).absoluteDir();
    QStringList paths;
    // Lines end with LF, CR LF or a CR alone.
    for (QString line : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Quotes are removed only when they close both ends, which matches what the save writes.
        // Trimming happens first, so blanks inside the quotes survive.
        if (line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"'))
            line = line.mid(1, line.size() - 2);
        // One line that is not a grade sheet fails the whole file; the message shows the first 80
        // characters of that line.
        if (!IsGradeSheetName(line)) {
            *error = QStringLiteral("Файл «%1» не є списком груп: рядок «%2» — не оціночна відомість.")
                         .arg(QDir::toNativeSeparators(fileName), line.left(80));
            return false;
        }
        // Relative lines are resolved against the list's own folder and then cleaned.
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

QString TGroupSession::SessionFilesStamp()
{
    return FilesStamp({TSettingsStore(FState).DatFile(), FState.LastMaketFileName});
}

// LoadSettings calls the two hooks, so the shared data and the layout are loaded as the window
// loads them. If the settings never created the layout lines, the layout is initialised directly.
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
    // The settings' mark options are kept so that Load can reset the marks before each sheet.
    FSettingsMarks = FState.Marks;
    FPreparedStamp = SessionFilesStamp();
    FPrepared = true;
    return true;
}

bool TGroupSession::Load(const QString &sheet, QString *sharedUsed, QStringList *messages, QString *error)
{
    // Each sheet applies its own mark system: every group starts from the settings'.
    FState.Marks = FSettingsMarks;
    // An empty result means the default shared file is used, and sharedUsed reports that file's
    // name.
    const QString own = TSharedData::GroupFileFor(sheet);
    QString message;
    // A shared-data failure stops the load before the sheet is read; a non-fatal message is kept.
    if (!FShared.OpenSharedData(own, &message)) {
        *error = message;
        return false;
    }
    if (!message.isEmpty())
        messages->append(message);
    *sharedUsed = own.isEmpty() ? FShared.DefaultFileName() : own;
    QString importError;
    TImportCallbacks callbacks;
    // Only the last import error is kept; other messages are collected in order.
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
    // A sheet that imports with no graduates counts as a failure.
    if (FState.Pupils.isEmpty()) {
        *error = QStringLiteral("У відомості немає жодного випускника.");
        return false;
    }
    return true;
}

bool TGroupSession::Stale(const TGroupEntry &entry) const
{
    // Compares the stamp saved by Check with the files as they are now.
    return entry.Stamp != GroupFilesStamp(entry.Sheet, FShared.DefaultFileName());
}

void TGroupSession::Check(TGroupEntry &entry, const QMarginsF &unprintable)
{
    // Taken before the files are read: a change while they are read is seen next time.
    entry.Stamp = GroupFilesStamp(entry.Sheet, FShared.DefaultFileName());
    QStringList messages;
    QString error, sharedUsed;
    // Counts are zeroed before loading, so a failed load leaves zeros and the load's error
    // message.
    entry.Errors = entry.Warnings = entry.Graduates = 0;
    entry.Message.clear();
    const bool loaded = Load(entry.Sheet, &sharedUsed, &messages, &error);
    entry.SharedFile = sharedUsed;
    // OwnShared is true only when the file used is the sheet's own .shd.
    entry.OwnShared = !sharedUsed.isEmpty() && sharedUsed == TSharedData::GroupFileFor(entry.Sheet);
    if (!loaded) {
        entry.State = TGroupState::Failed;
        entry.Message = error;
        return;
    }
    entry.Graduates = int(FState.Pupils.size());
    entry.Blanks.clear();
    entry.SharedBlanks.clear();
    // Only graduates with a number register a blank. The key is "series number", trimmed so that a
    // missing series leaves just the number.
    for (const TPupil &p : std::as_const(FState.Pupils))
        if (!p.Number.trimmed().isEmpty())
            entry.Blanks.append({QStringLiteral("%1 %2").arg(p.Seria.trimmed(), p.Number.trimmed()).trimmed(), p.FIO.trimmed()});
    // The same drawing check plus journal check that the window's RunCheck performs.
    TGroupCheck check = CheckGroup(FState, FShared, unprintable);
    CheckAgainstJournal(check, FState, JournalLocation(FState));
    entry.Errors = check.Errors;
    entry.Warnings = check.Warnings;
    entry.Message = messages.join(u'\n');
    entry.State = TGroupState::Checked;
}

} // namespace blanker
