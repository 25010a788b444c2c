/*
 * Maps the program's settings between TAppState and an INI document held in memory, stored on disk
 * only enciphered as common.dat in the user's data folder. ReadSettingsIni and WriteSettingsIni
 * carry the fields section by section. Printer corrections and window placement go through helpers
 * that the narrower updates share. TSettingsStore loads the file, migrating an older one and
 * putting a damaged one aside, then calls the OpenSharedData and InitLayout hooks.
 * UpdateSettingsFile changes a few keys of the file as it stands, while SaveSettings rebuilds the
 * whole file from the state.
 */
#include "settings/settings_store.h"

#include "settings/folders.h"
#include "settings/settings_cipher.h"
#include "text/text_encoding.h"
#include "text/text_utils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace blanker {

namespace {
const QString kShared = QStringLiteral("SharedData");
const QString kSettings = QStringLiteral("Settings");
const QString kMarks = QStringLiteral("MarksAsStrings");
const QString kEcts = QStringLiteral("ECTS");
const QString kMaket = QStringLiteral("Maket");
// The revision of the default mark words the settings were written with:
// 1 spells "Не зараховано" apart; a file without the key predates it.
const QString kMarkWordsRevisionKey = QStringLiteral("MarkWordsRevision");
// Stamped by every WriteSettingsIni; ReadSettingsIni converts the old word only in files stamped
// below this number or not at all.
constexpr int kMarkWordsRevision = 1;

// The five print fonts in the order they are stored.
const char *const kFontSections[5] = {"FontSeriaNumb", "FontFIO", "FontSchool", "FontSubjMark", "FontOthers"};

// An item index of a two-item radio group; anything else selects nothing.
int radioItem(int value)
{
    // e.g. 0 and 1 are kept, while 2 or -5 become -1.
    return value == 0 || value == 1 ? value : -1;
}
} // namespace

namespace {

// A correction's six values in `section`.
TPrinterCorrection ReadCorrection(const TIniDocument &ini, const QString &section)
{
    TPrinterCorrection c;
    // The offsets default to 0, while each factor falls back to the value a new TPrinterCorrection
    // has, so a missing key leaves that field at its default.
    c.Xcorr = float(ini.readFloat(section, QStringLiteral("Xcorr"), 0));
    c.Ycorr = float(ini.readFloat(section, QStringLiteral("Ycorr"), 0));
    c.XFact1 = ini.readFloat(section, QStringLiteral("XFact1"), c.XFact1);
    c.XFact2 = ini.readFloat(section, QStringLiteral("XFact2"), c.XFact2);
    c.YFact1 = ini.readFloat(section, QStringLiteral("YFact1"), c.YFact1);
    c.YFact2 = ini.readFloat(section, QStringLiteral("YFact2"), c.YFact2);
    return c;
}

void WriteCorrection(TIniDocument &ini, const QString &section, const TPrinterCorrection &c)
{
    ini.writeFloat(section, QStringLiteral("Xcorr"), c.Xcorr);
    ini.writeFloat(section, QStringLiteral("Ycorr"), c.Ycorr);
    ini.writeFloat(section, QStringLiteral("XFact1"), c.XFact1);
    ini.writeFloat(section, QStringLiteral("XFact2"), c.XFact2);
    ini.writeFloat(section, QStringLiteral("YFact1"), c.YFact1);
    ini.writeFloat(section, QStringLiteral("YFact2"), c.YFact2);
}

QString PrinterSection(int n)
{
    // e.g. 3 gives "Printer3". The readers stop at the first missing number, so sections must run
    // from 1 without gaps.
    return QStringLiteral("Printer%1").arg(n);
}

} // namespace

void ReadPrinterCorrections(const TIniDocument &ini, TPrintOptions &print)
{
    print.Printer = ini.readString(kSettings, QStringLiteral("Printer"), QString());
    print.Corrections.clear();
    print.UnassignedCorrection.reset();
    // A gap in the numbering hides every later section. A blank name is skipped, and a name seen
    // twice keeps the first section's values.
    for (int n = 1; ini.sectionExists(PrinterSection(n)); ++n) {
        const QString name = ini.readString(PrinterSection(n), QStringLiteral("Name"), QString());
        if (!name.isEmpty() && !print.Corrections.contains(name))
            print.Corrections.insert(name, ReadCorrection(ini, PrinterSection(n)));
    }
    // Settings of the time one correction served every printer: it waits
    // for the printer it was measured on (kept there until then, beside the
    // corrections printers got since). A correction of nothing is none.
    if (ini.valueExists(kMaket, QStringLiteral("Xcorr"))) {
        const TPrinterCorrection old = ReadCorrection(ini, kMaket);
        // A correction equal to a default-built one changes nothing, so it is dropped rather than
        // kept waiting for a printer.
        if (old != TPrinterCorrection())
            print.UnassignedCorrection = old;
    }
}

void WritePrinterCorrections(TIniDocument &ini, const TPrintOptions &print)
{
    // Every numbered section and the old single correction's keys are removed first. Fewer
    // printers than before then leave no stale sections, and Maket holds a correction only when
    // UnassignedCorrection is written below.
    for (int n = 1; ini.sectionExists(PrinterSection(n)); ++n)
        ini.eraseSection(PrinterSection(n));
    for (const char *key : {"Xcorr", "Ycorr", "XFact1", "XFact2", "YFact1", "YFact2"})
        ini.deleteKey(kMaket, QLatin1String(key));
    ini.writeString(kSettings, QStringLiteral("Printer"), print.Printer);
    // Numbering restarts at 1 and skips empty names, so the sections come out gapless; e.g. the
    // names "", "A", "B" give Printer1=A and Printer2=B.
    int n = 0;
    for (auto it = print.Corrections.cbegin(); it != print.Corrections.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        const QString section = PrinterSection(++n);
        ini.writeString(section, QStringLiteral("Name"), it.key());
        WriteCorrection(ini, section, it.value());
    }
    if (print.UnassignedCorrection)
        WriteCorrection(ini, kMaket, *print.UnassignedCorrection);
}

void ReadWindowPlacement(const TIniDocument &ini, TAppState &state)
{
    const QRect rect(ini.readInteger(kSettings, QStringLiteral("WindowLeft"), 0),
                     ini.readInteger(kSettings, QStringLiteral("WindowTop"), 0),
                     ini.readInteger(kSettings, QStringLiteral("WindowWidth"), 0),
                     ini.readInteger(kSettings, QStringLiteral("WindowHeight"), 0));
    // A size no window could have is no placement at all.
    const bool sane = rect.width() >= 200 && rect.height() >= 150 && rect.width() <= 20000 && rect.height() <= 20000;
    // e.g. a stored 1280×800 is kept, while 100×800 or missing keys (width 0) give an empty QRect.
    // WriteSettingsIni then writes no keys for it, because that rect is not valid.
    state.WindowRect = sane ? rect : QRect();
    // With no stored value the window opens maximised.
    state.WindowMaximized = ini.readBool(kSettings, QStringLiteral("WindowMaximized"), true);
    auto readRect = [&ini](const QString &name) {
        const QRect r(ini.readInteger(kSettings, name + QStringLiteral("Left"), 0),
                      ini.readInteger(kSettings, name + QStringLiteral("Top"), 0),
                      ini.readInteger(kSettings, name + QStringLiteral("Width"), 0),
                      ini.readInteger(kSettings, name + QStringLiteral("Height"), 0));
        // The other windows may be smaller than the main one: the lower bound is 100 on each side.
        return r.width() >= 100 && r.height() >= 100 && r.width() <= 20000 && r.height() <= 20000 ? r : QRect();
    };
    state.SharedDataWindowRect = readRect(QStringLiteral("SharedDataWindow"));
    state.StructureWindowRect = readRect(QStringLiteral("StructureWindow"));
    const int list = ini.readInteger(kSettings, QStringLiteral("PupilListWidth"), 0);
    // 0 means no stored width; e.g. 60 or 5000 become 0.
    state.PupilListWidth = list >= 80 && list <= 4000 ? list : 0;
}

void ReadSettingsIni(const TIniDocument &ini, TAppState &state, bool partial)
{
    // Line breaks of the institution name are stored as "~".
    state.SchoolName = ReplaceAllText(ini.readString(kShared, QStringLiteral("sSchoolName"), QString()),
                                      QStringLiteral("~"), QStringLiteral("\n"));
    // Everything above the `partial` return is read in both kinds of load.
    state.Update.AutoCheckUpdate = ini.readBool(kSettings, QStringLiteral("AutoCheckUpdate"), true);
    state.Update.Site = ini.readString(kSettings, QStringLiteral("UpdateSite"), QString()).trimmed();
    state.Update.SupportContact = ini.readString(kSettings, QStringLiteral("SupportContact"), QString()).trimmed();
    // Read by the commands too, which take the settings in part.
    state.Print.Journal = ini.readString(kSettings, QStringLiteral("Journal"), QString()).trimmed();
    // A partial load stops here. LoadSettings still calls OpenSharedData afterwards but skips
    // InitLayout.
    if (partial)
        return;

    // Fonts: the defaults (the fonts' own, which "restore all fonts" brings
    // back too) apply key by key, so a missing section gives a bold italic
    // Times New Roman of 11 points (12 for the name).
    state.RestoreDefaultFonts();
    for (int i = 0; i < 5; ++i) {
        const QString section = QLatin1String(kFontSections[i]);
        // Tags 1 to 5 follow the order of kFontSections.
        TDtkFont *font = state.FontByTag(i + 1);
        font->Name = ini.readString(section, QStringLiteral("Name"), font->Name);
        font->Size = ini.readInteger(section, QStringLiteral("Size"), font->Size);
        font->Bold = ini.readBool(section, QStringLiteral("Bold"), font->Bold);
        font->Italic = ini.readBool(section, QStringLiteral("Italic"), font->Italic);
    }

    ReadWindowPlacement(ini, state);
    // Empty entries and repeats are skipped and the order kept; e.g. RecentSheet1=a,
    // RecentSheet2=a, RecentSheet3=b give [a, b].
    state.RecentSheets.clear();
    for (int i = 1; i <= TAppState::kRecentSheets; ++i)
        if (const QString path = ini.readString(kSettings, QStringLiteral("RecentSheet%1").arg(i), QString());
            !path.isEmpty() && !state.RecentSheets.contains(path))
            state.RecentSheets.append(path);
    state.OpenLastSheetAtStart = ini.readBool(kSettings, QStringLiteral("OpenLastSheetAtStart"), true);
    state.GroupPdfFolder = ini.readString(kSettings, QStringLiteral("GroupPdfFolder"), QString());
    state.Print.AutoNext = ini.readBool(kSettings, QStringLiteral("AutoNext"), true);
    state.Print.PrintWithBlank = ini.readBool(kSettings, QStringLiteral("PrintWithBlank"), false);
    state.Print.ReverseOrder = ini.readBool(kSettings, QStringLiteral("ReverseOrder"), false);
    const int z = ini.readInteger(kSettings, QStringLiteral("ZView"), 0);
    // Values outside 0..3 fall back to 0.
    state.ZView = quint8(z >= 0 && z <= 3 ? z : 0);

    // Without the section, MarkNames keeps whatever the state already holds.
    if (ini.sectionExists(kMarks)) {
        // Settings written before the words were revised hold the old default
        // "Незараховано" (one word, misspelt) whether or not the user ever
        // touched it: it becomes the new default. A word the user chose
        // otherwise stays, and from the revision on so does every word.
        const bool beforeRevision = ini.readInteger(kSettings, kMarkWordsRevisionKey, 0) < kMarkWordsRevision;
        TStringList names;
        // The keys are only the numbers written by WriteSettingsIni; the entries replace MarkNames
        // whole, in the order `keys` returns them.
        for (const QString &key : ini.keys(kMarks)) {
            QString entry = ini.readString(kMarks, key, QString());
            // e.g. "нз.=Незараховано" becomes "нз.=Не зараховано": `section` keeps the text before
            // the first '='. Only these two exact entries change.
            if (beforeRevision && (entry == u"нз=Незараховано" || entry == u"нз.=Незараховано"))
                entry = entry.section(u'=', 0, 0) + QStringLiteral("=Не зараховано");
            names.add(entry);
        }
        state.Marks.MarkNames = names;
    }

    TMarkOptions &m = state.Marks;
    m.UseECTS = ini.readBool(kEcts, QStringLiteral("UseECTS"), false);
    m.CreditsWithHours = ini.readBool(kEcts, QStringLiteral("CreditsWithHours"), false);
    const auto defaults = TMarkOptions::DefaultEctsRanges();
    // A missing bound takes that grade's default range value.
    for (int g = gA; g < EctsGradeCount; ++g) {
        const auto grade = TEctsGrade(g);
        m.EctsRanges[g].min = ini.readInteger(kEcts, TMarkOptions::RangeKey(grade, false), defaults[g].min);
        m.EctsRanges[g].max = ini.readInteger(kEcts, TMarkOptions::RangeKey(grade, true), defaults[g].max);
    }
    for (int slot = 0; slot < 3; ++slot) {
        const int item = ini.readInteger(kEcts, QStringLiteral("EctsOrder%1").arg(slot + 1), slot + 1);
        // A missing slot defaults to slot + 1, giving 1, 2, 3; a stored value outside 0..3 becomes
        // -1.
        m.EctsOrder[slot] = item >= 0 && item <= 3 ? item : -1;
    }

    // The parts mode itself comes with the structure; here it only picks the
    // default layout.
    state.DefaultMaketThreeParts = ini.readBool(kMaket, QStringLiteral("b3PartsMode"), true);
    state.LastMaketFileName = ini.readString(kMaket, QStringLiteral("LastMaketFileName"), QString());
    // This also reads the printer name from Settings and replaces every stored correction in
    // state.Print.
    ReadPrinterCorrections(ini, state.Print);

    // A missing key reads as 0, the group's first item.
    m.Mark5View = radioItem(ini.readInteger(kSettings, QStringLiteral("MarkView"), 0));
    m.Mark12View = radioItem(ini.readInteger(kSettings, QStringLiteral("Mark12View"), 0));
    m.MarkSystem = radioItem(ini.readInteger(kSettings, QStringLiteral("MarkSystem"), 0));
}

void WriteSettingsIni(TIniDocument &ini, const TAppState &state)
{
    // "\r\n" is reduced to "\n" first, so a Windows line break becomes a single "~" and not "\r~";
    // e.g. "School\r\nNo. 5" is stored as "School~No. 5".
    QString school = state.SchoolName;
    school.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ini.writeString(kShared, QStringLiteral("sSchoolName"), ReplaceAllText(school, QStringLiteral("\n"), QStringLiteral("~")));

    for (int i = 0; i < 5; ++i) {
        const QString section = QLatin1String(kFontSections[i]);
        const TDtkFont *font = state.FontByTag(i + 1);
        ini.writeString(section, QStringLiteral("Name"), font->Name);
        ini.writeInteger(section, QStringLiteral("Size"), font->Size);
        ini.writeBool(section, QStringLiteral("Bold"), font->Bold);
        ini.writeBool(section, QStringLiteral("Italic"), font->Italic);
    }

    ini.writeBool(kSettings, QStringLiteral("AutoCheckUpdate"), state.Update.AutoCheckUpdate);
    ini.writeString(kSettings, QStringLiteral("UpdateSite"), state.Update.Site);
    ini.writeString(kSettings, QStringLiteral("SupportContact"), state.Update.SupportContact);
    // SaveSettings starts from an empty document, so an empty journal leaves no key, which reads
    // back as empty.
    if (!state.Print.Journal.isEmpty())
        ini.writeString(kSettings, QStringLiteral("Journal"), state.Print.Journal);
    // An empty rect writes no keys; they then read back as 0 and are rejected, so no placement is
    // restored.
    if (state.WindowRect.isValid()) {
        ini.writeInteger(kSettings, QStringLiteral("WindowLeft"), state.WindowRect.left());
        ini.writeInteger(kSettings, QStringLiteral("WindowTop"), state.WindowRect.top());
        ini.writeInteger(kSettings, QStringLiteral("WindowWidth"), state.WindowRect.width());
        ini.writeInteger(kSettings, QStringLiteral("WindowHeight"), state.WindowRect.height());
    }
    ini.writeBool(kSettings, QStringLiteral("WindowMaximized"), state.WindowMaximized);
    if (state.PupilListWidth > 0)
        ini.writeInteger(kSettings, QStringLiteral("PupilListWidth"), state.PupilListWidth);
    for (const auto &[name, r] : {std::pair{QStringLiteral("SharedDataWindow"), state.SharedDataWindowRect},
                                  std::pair{QStringLiteral("StructureWindow"), state.StructureWindowRect}})
        if (r.isValid()) {
            ini.writeInteger(kSettings, name + QStringLiteral("Left"), r.left());
            ini.writeInteger(kSettings, name + QStringLiteral("Top"), r.top());
            ini.writeInteger(kSettings, name + QStringLiteral("Width"), r.width());
            ini.writeInteger(kSettings, name + QStringLiteral("Height"), r.height());
        }
    // At most kRecentSheets entries, numbered from 1 in list order.
    for (int i = 0; i < state.RecentSheets.size() && i < TAppState::kRecentSheets; ++i)
        ini.writeString(kSettings, QStringLiteral("RecentSheet%1").arg(i + 1), state.RecentSheets[i]);
    ini.writeBool(kSettings, QStringLiteral("OpenLastSheetAtStart"), state.OpenLastSheetAtStart);
    ini.writeString(kSettings, QStringLiteral("GroupPdfFolder"), state.GroupPdfFolder);
    ini.writeBool(kSettings, QStringLiteral("AutoNext"), state.Print.AutoNext);
    ini.writeBool(kSettings, QStringLiteral("PrintWithBlank"), state.Print.PrintWithBlank);
    ini.writeBool(kSettings, QStringLiteral("ReverseOrder"), state.Print.ReverseOrder);
    ini.writeInteger(kSettings, QStringLiteral("ZView"), state.ZView);
    const TMarkOptions &m = state.Marks;
    ini.writeInteger(kSettings, QStringLiteral("MarkView"), m.Mark5View);
    ini.writeInteger(kSettings, QStringLiteral("Mark12View"), m.Mark12View);
    ini.writeInteger(kSettings, QStringLiteral("MarkSystem"), m.MarkSystem);

    // The words are stored under "1" to "n". The revision stamp that follows makes the next read
    // keep every word as it is.
    for (qsizetype i = 0; i < m.MarkNames.count(); ++i)
        ini.writeString(kMarks, QString::number(i + 1), m.MarkNames[i]);
    ini.writeInteger(kSettings, kMarkWordsRevisionKey, kMarkWordsRevision);

    ini.writeBool(kEcts, QStringLiteral("UseECTS"), m.UseECTS);
    ini.writeBool(kEcts, QStringLiteral("CreditsWithHours"), m.CreditsWithHours);
    for (int g = gA; g < EctsGradeCount; ++g) {
        ini.writeInteger(kEcts, TMarkOptions::RangeKey(TEctsGrade(g), false), m.EctsRanges[g].min);
        ini.writeInteger(kEcts, TMarkOptions::RangeKey(TEctsGrade(g), true), m.EctsRanges[g].max);
    }
    for (int slot = 0; slot < 3; ++slot)
        ini.writeInteger(kEcts, QStringLiteral("EctsOrder%1").arg(slot + 1), m.EctsOrder[slot]);

    // The mode in use is stored; ReadSettingsIni reads it back only as the default for choosing a
    // layout.
    ini.writeBool(kMaket, QStringLiteral("b3PartsMode"), state.b3PartsMode);
    ini.writeString(kMaket, QStringLiteral("LastMaketFileName"), state.LastMaketFileName);
    // In the fresh document of a full save there are no old sections to erase, so only the state's
    // corrections are written.
    WritePrinterCorrections(ini, state.Print);
}

TSettingsStore::TSettingsStore(TAppState &state)
    : FState(state)
{
}

QString TSettingsStore::DatFile() const
{
    // The one settings file, used by every read, update and save here.
    return FState.Folders.UserDataDir + QStringLiteral("common.dat");
}

QString TSettingsStore::LoadSettings(bool partial)
{
    const QString datFile = DatFile();
    // A file from an older installation is brought over only when the user's folder has none.
    if (!QFile::exists(datFile))
        MigrateUserFile(FState.Folders, QStringLiteral("common.dat"));

    // The plain text is deciphered in memory and never written to disk.
    TIniDocument ini;
    QString message;
    QFile file(datFile);
    // With no file at all, the empty document gives every default and no message.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            // The file is left in place and defaults are used; the text returned tells why.
            message = QStringLiteral("Не вдалося прочитати файл налаштувань %1: %2.\nПрограма працюватиме з типовими налаштуваннями.")
                          .arg(datFile, file.error() == QFileDevice::PermissionsError
                                            ? QStringLiteral("немає дозволу на читання")
                                            : QStringLiteral("помилка читання диска"));
        } else {
            // A file past the size of any settings file is not one: what is
            // read of it does not decipher, and it is put aside below.
            const QByteArray data = file.read(kMaxIniFileSize + 1024);
            file.close();
            // At most kMaxIniFileSize + 1024 bytes are read. A longer file is cut short, fails
            // authentication and is handled as damaged.
            if (const auto plain = DecipherSettings(data)) {
                ini.setText(DecodeText(*plain));
            } else {
                // Keep the damaged file for inspection and start afresh; the
                // user is told once, as the next save writes a good file.
                // An earlier damaged copy may be what the user needs: each
                // gets a name of its own (common.dat.bad, common.dat.1.bad,
                // ...), and keeps its date.
                const QDateTime changed = QFileInfo(datFile).lastModified();
                // e.g. with common.dat.bad and common.dat.1.bad present, the file becomes
                // common.dat.2.bad. The isSymLink test counts a link to a missing file as taken,
                // because `exists` follows links.
                QString bad = datFile + QStringLiteral(".bad");
                for (int n = 1; QFileInfo::exists(bad) || QFileInfo(bad).isSymLink(); ++n)
                    bad = datFile + QStringLiteral(".%1.bad").arg(n);
                QFile::rename(datFile, bad);
                message = QStringLiteral("Файл налаштувань %1 пошкоджено або створено іншою програмою.\n"
                                         "Його збережено як %2 (змінено %3), а програма працюватиме з типовими "
                                         "налаштуваннями.")
                              .arg(datFile, bad, changed.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
            }
        }
    }

    // Read even when the document is empty, so a missing, unreadable or damaged file yields the
    // defaults.
    ReadSettingsIni(ini, FState, partial);
    // The shared data opens in both kinds of load; the layout is set up only in a full one.
    if (OpenSharedData)
        OpenSharedData();
    if (!partial && InitLayout)
        InitLayout();
    return message;
}

void TSettingsStore::LoadWindowPlacement()
{
    // Before the window is shown; a file that cannot be read is reported by
    // the full load that follows.
    QFile file(DatFile());
    // Any failure stays silent and leaves the placement as the state already holds it.
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (const auto plain = DecipherSettings(file.readAll())) {
        TIniDocument ini;
        ini.setText(DecodeText(*plain));
        // Only the placement is taken from the file; every other setting waits for LoadSettings.
        ReadWindowPlacement(ini, FState);
    }
}

QString TSettingsStore::UpdatePrinterSettings(const std::function<void(TPrintOptions &)> &change)
{
    // Works on the corrections as the file holds them, not on FState.Print, which this call leaves
    // unchanged; the file's other keys are kept.
    return UpdateSettingsFile([&](TIniDocument &ini) {
        TPrintOptions print;
        ReadPrinterCorrections(ini, print);
        change(print);
        WritePrinterCorrections(ini, print);
    });
}

QString TSettingsStore::UpdateJournalSetting(const QString &location)
{
    // The state changes first and keeps the new value even when the write below fails.
    FState.Print.Journal = location.trimmed();
    return UpdateSettingsFile([&](TIniDocument &ini) {
        // An empty location removes the key rather than storing an empty string.
        if (FState.Print.Journal.isEmpty())
            ini.deleteKey(kSettings, QStringLiteral("Journal"));
        else
            ini.writeString(kSettings, QStringLiteral("Journal"), FState.Print.Journal);
    });
}

QString TSettingsStore::UpdateSettingsFile(const std::function<void(TIniDocument &)> &change)
{
    const QString datFile = DatFile();
    TIniDocument ini;
    QFile file(datFile);
    // With no file, the change applies to an empty document, and the new file holds only what
    // `change` wrote.
    if (file.exists()) {
        // Unlike LoadSettings, this never renames or replaces an unreadable or damaged file; it
        // returns the reason and writes nothing.
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("Не вдалося прочитати файл налаштувань %1: %2.")
                .arg(datFile, file.error() == QFileDevice::PermissionsError ? QStringLiteral("немає дозволу на читання")
                                                                              : QStringLiteral("помилка читання диска"));
        const auto plain = DecipherSettings(file.read(kMaxIniFileSize + 1024));
        if (!plain)
            return QStringLiteral("Файл налаштувань %1 пошкоджено або створено іншою програмою; його не змінено. "
                                  "Відкрийте програму, щоб почати з типових налаштувань.")
                .arg(datFile);
        ini.setText(DecodeText(*plain));
    }
    change(ini);
    QString error;
    // The whole text is enciphered again with a new nonce. An empty string returned means the file
    // was written.
    if (!WriteFileAtomically(datFile, EncipherSettings(ini.toUtf8()), &error))
        return error;
    return QString();
}

QString TSettingsStore::SaveSettings()
{
    TIniDocument ini;
    WriteSettingsIni(ini, FState);
    // The shared data is saved first, whatever happens to the settings write below.
    if (SaveSharedData)
        SaveSharedData();
    QString error;
    // The file is replaced by a document built only from the state, so keys that WriteSettingsIni
    // does not write disappear from it, e.g. Journal when the journal is empty.
    if (!WriteFileAtomically(DatFile(), EncipherSettings(ini.toUtf8()), &error))
        return error;
    return QString();
}

} // namespace blanker
