/*
 * Reads the common options of the group commands into a TGroupArgs, then builds the state that a
 * grade sheet is drawn from. PrepareSession runs once per run and loads the settings, the layout,
 * a named shared-data file and the institution name. Then, for each sheet, UseGroupSharedData
 * switches to the sheet's own shared data when the option is "auto", and ImportGroup imports the
 * sheet and picks the graduate indexes. Each preparing step returns -1 to mean "go on" and
 * otherwise an exit status, so a caller returns any status >= 0.
 */
#include "app/commands/group_command.h"

#include "app/commands/cli.h"
#include "import/grade_sheet_import.h"
#include "layout/layout_files.h"
#include "render/pdf_export.h"
#include "settings/settings_store.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/text_utils.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace blanker {

bool ParseGroupArgs(const QStringList &args, TGroupArgs *out,
                    const std::function<bool(const QString &option, const TTakeValue &value)> &extra)
{
    // The index is shared with the value lambda, which moves it past an option's value, so that
    // value is never read again as a sheet or an option.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // When the option is the last argument, nothing is consumed and false is returned: "a.xlsx
        // --layout" ends in a usage error.
        const TTakeValue value = [&](QString *to) {
            if (i + 1 >= args.size())
                return false;
            *to = args.at(++i);
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--spread"))
            ok = value(&out->Spread);
        else if (a == QLatin1String("--with-blank"))
            out->WithBlank = true;
        else if (a == QLatin1String("--reverse"))
            out->Reverse = true;
        else if (a == QLatin1String("--layout"))
            ok = value(&out->Layout);
        else if (a == QLatin1String("--shared"))
            ok = out->HasShared = value(&out->SharedFile);
        else if (a == QLatin1String("--school"))
            ok = out->HasSchool = value(&out->School);
        else if (a == QLatin1String("--graduates"))
            ok = out->HasGraduates = value(&out->Graduates);
        else if (a.startsWith(u'-'))
            ok = extra(a, value);
        else
            out->Sheets.append(a);
        if (!ok)
            return false;
    }
    // Each group takes its own shared data (as the window does), or the
    // default, unless one file is named: one sheet as several.
    if (out->SharedFile.isEmpty())
        out->SharedFile = QStringLiteral("auto");
    // No sheet at all is a usage error, even when every option parsed.
    return !out->Sheets.isEmpty();
}

int PrepareSession(TAppState &state, TSharedData &shared, const TGroupArgs &args)
{
    TSettingsStore store(state);
    // With a named file this hook does nothing; that file is opened below, after the layout, where
    // a failure ends the run.
    store.OpenSharedData = [&] {
        if (args.SharedFile.isEmpty() || args.SharedFile == QLatin1String("auto")) {
            QString message;
            shared.OpenSharedData(QString(), &message);
            if (!message.isEmpty())
                PrintErr(message + u'\n');
        }
    };
    QString layoutError;
    bool layoutLoaded = false;
    // The flag is set only if the store runs this hook.
    store.InitLayout = [&] { layoutLoaded = state.Layout->InitLayout(&layoutError); };
    const QString settingsMessage = store.LoadSettings(false);
    if (!settingsMessage.isEmpty())
        PrintErr(settingsMessage + u'\n');
    if (!state.Lines->Created()) // no settings hook ran: open the default layout
        layoutLoaded = state.Layout->InitLayout(&layoutError);
    QCoreApplication::processEvents();
    if (!layoutError.isEmpty())
        PrintErr(layoutError + u'\n');
    // Pages from a layout that did not load would put every field at one
    // default spot: nothing is produced from them.
    if (!layoutLoaded && args.Layout.isEmpty()) {
        PrintErr(QStringLiteral("Макет не завантажено, тому нічого не створено.\n"));
        return 1;
    }

    if (!args.SharedFile.isEmpty() && args.SharedFile != QLatin1String("auto")) {
        QString message;
        if (!shared.OpenSharedData(args.SharedFile, &message)) {
            PrintErr(message + u'\n');
            return 1;
        }
        if (!message.isEmpty())
            PrintErr(message + u'\n');
    }
    if (!args.Layout.isEmpty()) {
        QString message;
        if (state.Layout->OpenBlank(args.Layout, &message) != TLayoutDocument::kOpened) {
            PrintErr(QStringLiteral("%1: %2\n").arg(args.Layout, message));
            return 1;
        }
        QCoreApplication::processEvents(); // the parts mode of the structure read
    }
    if (args.HasSchool)
        state.SchoolName = ReplaceAllText(args.School, QStringLiteral("~"), QStringLiteral("\n"));
    return -1;
}

int ImportGroup(TAppState &state, const QString &sheet, const TGroupArgs &args, QList<int> *pupils,
                const QString &messagePrefix)
{
    TImportCallbacks callbacks;
    callbacks.Message = [&](const TImportMessage &m) { PrintErr(messagePrefix + m.Text + u'\n'); };
    // Cleared first, so a failed import never leaves the previous sheet's graduates in the list.
    pupils->clear();
    if (!ImportGradeSheet(state, sheet, callbacks).Imported())
        return 1;

    if (args.HasGraduates) {
        if (!ParseGraduateList(args.Graduates, int(state.Pupils.size()), pupils)) {
            PrintErr(QStringLiteral("Неправильний список випускників «%1»: у відомості їх %2, нумерація з 1.\n")
                         .arg(args.Graduates)
                         .arg(state.Pupils.size()));
            return 2;
        }
    } else {
        // Without --graduates every pupil is drawn: a sheet of 3 pupils gives the indexes 0, 1 and
        // 2.
        for (int i = 0; i < state.Pupils.size(); ++i)
            pupils->append(i);
    }
    if (pupils->isEmpty()) {
        PrintErr(messagePrefix + QStringLiteral("У відомості немає жодного випускника.\n"));
        return 1;
    }
    return -1;
}

QString UseGroupSharedData(TSharedData &shared, const TGroupArgs &args, const QString &sheet, bool *failed)
{
    *failed = false;
    const QString sheetName = QFileInfo(sheet).fileName();
    QString used = args.SharedFile.isEmpty() ? shared.DefaultFileName() : args.SharedFile;
    if (args.SharedFile == QLatin1String("auto")) {
        // The name may be empty. It is then passed on as PrepareSession passes an empty name for
        // the default, and the default file's name is reported.
        const QString own = TSharedData::GroupFileFor(sheet);
        QString message;
        if (!shared.OpenSharedData(own, &message)) {
            PrintErr(sheetName + QStringLiteral(": ") + message + u'\n');
            *failed = true;
            return QString();
        }
        if (!message.isEmpty())
            PrintErr(sheetName + QStringLiteral(": ") + message + u'\n');
        used = own.isEmpty() ? shared.DefaultFileName() : own;
    }
    PrintErr(QStringLiteral("%1: спільні дані %2\n").arg(sheetName, QFileInfo(used).fileName()));
    return used;
}

int PrepareGroup(TAppState &state, TSharedData &shared, const TGroupArgs &args, QList<int> *pupils)
{
    if (const int status = PrepareSession(state, shared, args); status >= 0)
        return status;
    bool failed = false;
    // The returned name is not needed here, since it has already been printed. value(0) yields an
    // empty name on an empty list, though parsing guarantees one sheet.
    UseGroupSharedData(shared, args, args.Sheets.value(0), &failed);
    if (failed)
        return 1;
    return ImportGroup(state, args.Sheets.value(0), args, pupils);
}

} // namespace blanker
