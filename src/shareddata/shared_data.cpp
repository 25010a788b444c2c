/*
 * Holds the group's shared values as a fixed list of named controls built from a table, converts
 * them to and from the text of a .shd INI file, and maps structure columns onto them by name. Each
 * control's name is both its key in [SharedData] and the handle callers pass to the getters and
 * setters, which find it by a case-insensitive linear search. Memo text is kept with "\n" breaks
 * in memory and "~" in the file; dates are read in several forms but written in one. The date
 * options live in FOptions and reach the application state only through ApplyDateOptions, which
 * loading also calls.
 */
#include "shareddata/shared_data.h"

#include "layout/structure.h"
#include "settings/folders.h"
#include "text/ini_document.h"
#include "text/locale_format.h"

#include <QDir>
#include <QFileInfo>

namespace blanker {

namespace {

// Section names of the .shd file; the loader and the saver must use the same pair, or saved values
// would not be found on the next load.
const QString kSharedData = QStringLiteral("SharedData");
const QString kDatesOptions = QStringLiteral("DatesOptions");

// One row of the control table. Its name is also the file key, so renaming an entry leaves the
// values already saved under the old name unread.
struct TControlDef {
    const char16_t *Name;
    TSharedKind Kind;
    const char16_t *Caption;
    const char16_t *Hint;
};

// Creation order: the order of loading and saving.
const TControlDef kControls[] = {
    {u"edDirector", TSharedKind::Edit, u"Директор", u"Ініціали та прізвище<br>\nдиректора (ректора)"},
    {u"mmInstType", TSharedKind::Memo, u"Тип закладу освіти", u""},
    {u"mmProgramRequirements", TSharedKind::Memo, u"Вимоги програми навчання", u""},
    {u"mmStudyLoad", TSharedKind::Memo, u"Навчальне навантаження", u""},
    {u"mmPractice", TSharedKind::Memo, u"Періоди практики", u""},
    {u"mmAcademicRights", TSharedKind::Memo, u"Академічні права", u""},
    {u"mmProfessionalRights", TSharedKind::Memo, u"Професійні права", u""},
    {u"mmDiplomName", TSharedKind::Memo, u"Назва диплома", u""},
    {u"mmStudyDirection", TSharedKind::Memo, u"Напрям підготовки/спеціальність", u""},
    {u"mmSpecialization", TSharedKind::Memo, u"Спеціалізація", u""},
    {u"mmProgramType", TSharedKind::Memo, u"Тип (вид) програми", u""},
    {u"edStudyPeriod", TSharedKind::Edit, u"Термін навчання", u""},
    {u"edStudyForm", TSharedKind::Edit, u"Форма навчання", u""},
    {u"mmExamSystem", TSharedKind::Memo, u"Система іспитів", u""},
    {u"mmMarkScale", TSharedKind::Memo, u"Шкала оцінок", u""},
    {u"mmQualification", TSharedKind::Memo, u"Присвоєно кваліфікацію (ступінь)", u""},
    {u"edGolova", TSharedKind::Edit, u"Голова комісії", u"Ініціали та прізвище<br>\nголови екзаменаційної комісії"},
    {u"edCity", TSharedKind::Edit, u"Місто\n(потрібно для деяких бланків)", u""},
    {u"edPost", TSharedKind::Edit, u"Посада керівника закладу освіти\n(потрібно для деяких бланків)", u""},
    {u"mmAdDocs", TSharedKind::Memo, u"Додаткові документи про освіту", u""},
    {u"dtpVoteDate", TSharedKind::Date, u"Дата рішення комісії", u""},
    {u"dtpExitDate", TSharedKind::Date, u"Дата випуску", u""},
    {u"dtpEntryDate", TSharedKind::Date, u"Дата вступу", u""},
    {u"dtpDate", TSharedKind::Date, u"Дата видачі", u""},
};

// An edit holds one line: a line break that reaches it some other way
// becomes a blank rather than a broken file line.
QString OneLine(QString text)
{
    // The pair is replaced first so that "a\r\nb" becomes "a b", with one blank, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// An option index read from the file; anything outside the control's items
// takes the default, as a radio group cannot show it.
int OptionIndex(const TIniDocument &ini, const QString &key, int def, int count, QStringList &bad)
{
    // An absent key is not reported and quietly takes the default; only a value that is present
    // but unusable goes into `bad`.
    if (!ini.valueExists(kDatesOptions, key))
        return def;
    // -1 lies below every range, so if it comes back as the fallback it is reported like any other
    // bad value. With count 2, a stored 5 is listed in `bad` and `def` is returned.
    const int v = ini.readInteger(kDatesOptions, key, -1);
    if (v < 0 || v >= count) {
        bad << key;
        return def;
    }
    return v;
}

} // namespace

TSharedData::TSharedData(TAppState &state, QObject *parent)
    : QObject(parent)
    , FState(state)
{
    // Date controls start on today's date with DateSet left false, so a date nobody set still
    // shows a usable value.
    const QDate today = QDate::currentDate();
    for (const TControlDef &d : kControls) {
        TSharedControl c;
        c.Name = QString::fromUtf16(d.Name);
        c.Kind = d.Kind;
        c.DesignCaption = QString::fromUtf16(d.Caption);
        c.Hint = QString::fromUtf16(d.Hint);
        if (c.Kind == TSharedKind::Date)
            c.Date = today;
        FControls.append(c);
    }
}

// completeBaseName drops only the last suffix: "a.b.xlsx" gives "a.b.shd" in the same folder.
// isFile means a folder of that name does not count.
QString TSharedData::GroupFileFor(const QString &sheetFile)
{
    if (sheetFile.isEmpty())
        return QString();
    const QFileInfo sheet(sheetFile);
    const QString own = sheet.dir().filePath(sheet.completeBaseName() + QStringLiteral(".shd"));
    return QFileInfo(own).isFile() ? own : QString();
}

QString TSharedData::DefaultFileName() const
{
    // No separator is added here, so the path is right only when UserDataDir already ends with
    // one.
    return FState.Folders.UserDataDir + QStringLiteral("default.shd");
}

const TSharedControl *TSharedData::Control(const QString &name) const
{
    // The returned pointer points into FControls, which only the constructor appends to, so it
    // stays valid for the object's life.
    for (const TSharedControl &c : FControls)
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

TSharedControl *TSharedData::FindControl(const QString &name)
{
    // Reuses the const lookup; the object is non-const here, so writing through the result changes
    // a modifiable control.
    return const_cast<TSharedControl *>(std::as_const(*this).Control(name));
}

const TSharedControl *TSharedData::FindByRule(const QString &prefix, TSharedKind kind, const QString &fieldName) const
{
    // A name of exactly "Pos" would leave an empty stem and match the bare prefix, so longer names
    // are required. "PostPos" loses its last three letters to "Post" and looks up "edPost"; the
    // kind check then keeps a control of another kind from being returned.
    if (fieldName.size() <= 3 || !fieldName.endsWith(QLatin1String("Pos"), Qt::CaseInsensitive))
        return nullptr;
    const TSharedControl *c = Control(prefix + fieldName.left(fieldName.size() - 3));
    return c && c->Kind == kind ? c : nullptr;
}

const TSharedControl *TSharedData::FindDataMemo(const QString &fieldName) const
{
    return FindByRule(QStringLiteral("mm"), TSharedKind::Memo, fieldName);
}

const TSharedControl *TSharedData::FindDataEdit(const QString &fieldName) const
{
    return FindByRule(QStringLiteral("ed"), TSharedKind::Edit, fieldName);
}

const TSharedControl *TSharedData::FindDataDateEdit(const QString &fieldName) const
{
    return FindByRule(QStringLiteral("dtp"), TSharedKind::Date, fieldName);
}

QString TSharedData::ShownCaption(const QString &name, const TStructureModel &structure) const
{
    const TSharedControl *control = Control(name);
    if (!control)
        return name;
    // Starts from the table caption; any structure column that this control fills and that has a
    // non-blank caption overrides it.
    QString caption = control->DesignCaption;
    // Right part first, then centre, then left: the last column named wins.
    for (const TPosList *list : {&structure.RightFields, &structure.CenterFields, &structure.LeftFields})
        for (int i = 0; i < list->Count(); ++i) {
            const TFieldPos *field = list->GetItem(i);
            const TSharedControl *fills = FindDataMemo(field->Name());
            if (!fills)
                fills = FindDataEdit(field->Name());
            if (!fills)
                fills = FindDataDateEdit(field->Name());
            // Controls are compared by pointer, so only a column this very control fills counts; a
            // blank caption is skipped so the design caption is not replaced by nothing.
            if (fills != control || field->Caption().trimmed().isEmpty())
                continue;
            caption = field->Caption();
            // Structure captions use "~" for a line break, the same mark as memo values in the
            // file.
            caption.replace(u'~', u'\n');
        }
    return caption;
}

QString TSharedData::Text(const QString &name) const
{
    const TSharedControl *c = Control(name);
    // Date controls have no text, so asking for one gives an empty string, the same as an unknown
    // name.
    return c && c->Kind != TSharedKind::Date ? c->Text : QString();
}

QStringList TSharedData::MemoLines(const QString &name) const
{
    const TSharedControl *c = Control(name);
    // An empty memo gives no lines rather than the single empty line that splitting "" would
    // produce.
    if (!c || c->Kind == TSharedKind::Date || c->Text.isEmpty())
        return {};
    return c->Text.split(u'\n');
}

QDate TSharedData::Date(const QString &name) const
{
    const TSharedControl *c = Control(name);
    // An invalid QDate tells the caller that the name is unknown or not a date control.
    return c && c->Kind == TSharedKind::Date ? c->Date : QDate();
}

bool TSharedData::SetText(const QString &name, const QString &text)
{
    TSharedControl *c = FindControl(name);
    if (!c || c->Kind == TSharedKind::Date)
        return false;
    QString v = text;
    if (c->Kind == TSharedKind::Memo)
        v = ValueToMemo(MemoToValue(v)); // one form of line break: "\n"
    else
        v = OneLine(v);
    // DataChanged is emitted only on a real change, so setting the same text again emits nothing.
    if (v != c->Text) {
        c->Text = v;
        emit DataChanged();
    }
    return true;
}

bool TSharedData::SetDate(const QString &name, const QDate &date)
{
    TSharedControl *c = FindControl(name);
    if (!c || c->Kind != TSharedKind::Date || !date.isValid())
        return false;
    // DateSet becomes true even when the date equals the one already shown (today's, for example);
    // only the signal depends on a change.
    c->DateSet = true;
    if (date != c->Date) {
        c->Date = date;
        emit DataChanged();
    }
    return true;
}

void TSharedData::SetOptions(const TDateOptions &options)
{
    // Options equal member by member (through the defaulted ==) change nothing and emit nothing.
    if (options == FOptions)
        return;
    FOptions = options;
    emit DataChanged();
}

void TSharedData::ApplyDateOptions()
{
    // Only here and at load do the options reach FState; SetOptions alone leaves the drawing on
    // the previous copies.
    FState.VoteYearDigits = FOptions.VoteYearDigits;
    FState.DateYearDigits = FOptions.DateYearDigits;
    FState.YearWord = FOptions.YearWord;
    FState.InOutDateLength = FOptions.InOutDateLength;
}

QString TSharedData::MemoToValue(const QString &text)
{
    QString v = text;
    // Replacing "\r\n" first keeps one break as one mark: "a\r\nb" gives "a~b", not "a~~b".
    v.replace(QLatin1String("\r\n"), QLatin1String("~"));
    v.replace(u'\r', u'~');
    v.replace(u'\n', u'~');
    return v;
}

QString TSharedData::ValueToMemo(const QString &value)
{
    QString v = value;
    v.replace(u'~', u'\n');
    return v;
}

QDate TSharedData::ParseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The form this program writes comes first, then the user's own short
    // form, then what files written on other desktops carry: ISO, or the
    // American month first (a first number over 12 can only be the day).
    QDate d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    if (d.isValid())
        return d;
    const TLocaleFormat &lf = TLocaleFormat::current();
    // The locale's short form can differ between machines, so it is tried only after the program's
    // own fixed form.
    d = lf.locale().toDate(t, lf.shortDateFormat());
    if (d.isValid())
        return d;
    // The order decides ambiguous text: "9/1/2018" is read month first as 1 September, while
    // "13/2/2018" fails M/d/yyyy (no month 13) and is then read as 13 February.
    for (const QString &fmt : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("M/d/yyyy"), QStringLiteral("d/M/yyyy")}) {
        d = QDate::fromString(t, fmt);
        if (d.isValid())
            return d;
    }
    return {};
}

bool TSharedData::OpenSharedData(const QString &fileName, QString *message)
{
    if (message)
        message->clear();
    // An empty name selects the default file; a missing default file is first handed to
    // MigrateUserFile, and reading then goes on from that name.
    const QString name = fileName.isEmpty() ? DefaultFileName() : fileName;
    if (fileName.isEmpty() && !QFileInfo::exists(name))
        MigrateUserFile(FState.Folders, QStringLiteral("default.shd"));
    if (!fileName.isEmpty() && !QFileInfo::exists(name)) {
        // Only the default set may be missing (the first start); a named file
        // that is not there must not empty the data.
        if (message)
            *message = QStringLiteral("Файл спільних даних %1 не знайдено.\nСпільні дані залишилися без змін.").arg(name);
        return false;
    }
    // Nothing in the controls is touched before this check, so a file that cannot be read leaves
    // the data as it was.
    const TIniDocument ini(name);
    if (!ini.loadError().isEmpty()) {
        if (message)
            *message = ini.loadError() + QStringLiteral("\nСпільні дані залишилися без змін.");
        return false;
    }

    QStringList bad;
    const QDate today = QDate::currentDate();
    for (TSharedControl &c : FControls) {
        // A key not in the file reads as empty, so a memo or edit missing from the file becomes
        // empty rather than keeping its previous text.
        const QString value = ini.readString(kSharedData, c.Name, QString());
        switch (c.Kind) {
        case TSharedKind::Memo:
            c.Text = ValueToMemo(value);
            break;
        case TSharedKind::Edit:
            c.Text = OneLine(value);
            break;
        case TSharedKind::Date: {
            // A key present but unreadable is listed with its text, as in dtpDate ("31.02.2018");
            // an absent key quietly gets today with DateSet false.
            const QDate d = ParseDate(value);
            if (!d.isValid() && ini.valueExists(kSharedData, c.Name))
                bad << QStringLiteral("%1 (\"%2\")").arg(c.Name, value);
            c.Date = d.isValid() ? d : today;
            c.DateSet = d.isValid();
            break;
        }
        }
    }

    TDateOptions o;
    // The defaults 0, 1, 0 and 0 match TDateOptions' own; cbYearWord is accepted as 0 or 1 and
    // turned into a bool.
    o.VoteYearDigits = OptionIndex(ini, QStringLiteral("rgVoteYearDigits"), 0, 2, bad);
    o.DateYearDigits = OptionIndex(ini, QStringLiteral("rgDateYearDigits"), 1, 2, bad);
    o.YearWord = OptionIndex(ini, QStringLiteral("cbYearWord"), 0, 2, bad) != 0;
    o.InOutDateLength = OptionIndex(ini, QStringLiteral("rgInOutDateLength"), 0, 2, bad);
    FOptions = o;
    // Applying at once lets a freshly loaded file drive the drawing without waiting for the
    // window's OK.
    ApplyDateOptions();

    if (message) {
        // The notice that the file holds no shared data takes precedence over the list of bad
        // values; a file with neither section cannot have any to list.
        const bool exists = QFileInfo::exists(name);
        if (exists && !ini.sectionExists(kSharedData) && !ini.sectionExists(kDatesOptions))
            *message = QStringLiteral("Файл %1 не містить спільних даних: усі поля отримали типові значення.")
                           .arg(QFileInfo(name).fileName());
        else if (!bad.isEmpty())
            *message = QStringLiteral("У файлі %1 не вдалося прочитати: %2.\nЦі поля отримали типові значення "
                                      "(дати — сьогоднішню дату); перевірте їх.")
                           .arg(QFileInfo(name).fileName(), bad.join(QStringLiteral(", ")));
        // A warning from the INI reader is put in front of any other message rather than replacing
        // it.
        if (!ini.loadWarning().isEmpty())
            *message = message->isEmpty() ? ini.loadWarning() : ini.loadWarning() + u'\n' + *message;
    }
    // Both signals fire on every successful load, even when the values read equal those held
    // before.
    emit Loaded();
    emit DataChanged();
    return true;
}

bool TSharedData::SaveSharedData(const QString &fileName, QString *error) const
{
    const QString name = fileName.isEmpty() ? DefaultFileName() : fileName;
    // The existing file is opened first so that its other sections and keys survive; only the keys
    // written below are replaced.
    TIniDocument ini(name);
    if (!ini.loadError().isEmpty()) {
        if (error)
            *error = ini.loadError() + QStringLiteral("\nСпільні дані не збережено, щоб не втратити вміст цього файлу.");
        return false;
    }
    for (const TSharedControl &c : FControls) {
        switch (c.Kind) {
        case TSharedKind::Memo:
            ini.writeString(kSharedData, c.Name, MemoToValue(c.Text));
            break;
        case TSharedKind::Edit:
            ini.writeString(kSharedData, c.Name, OneLine(c.Text));
            break;
        case TSharedKind::Date:
            // The Ukrainian desktop's short form on every system, so that a
            // file moved between systems keeps its dates.
            ini.writeString(kSharedData, c.Name, c.Date.toString(QStringLiteral("dd.MM.yyyy")));
            break;
        }
    }
    ini.writeInteger(kDatesOptions, QStringLiteral("rgVoteYearDigits"), FOptions.VoteYearDigits);
    ini.writeInteger(kDatesOptions, QStringLiteral("rgDateYearDigits"), FOptions.DateYearDigits);
    // Written as "1" or "0", the two values OptionIndex accepts for this key on the next load.
    ini.writeString(kDatesOptions, QStringLiteral("cbYearWord"), FOptions.YearWord ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeInteger(kDatesOptions, QStringLiteral("rgInOutDateLength"), FOptions.InOutDateLength);
    // The result and `error` are those of the INI document's save.
    return ini.save(error);
}

} // namespace blanker
