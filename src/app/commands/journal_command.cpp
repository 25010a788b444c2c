/*
 * Runs the journal command. It parses the filter and output options and loads the settings to find
 * where the journal is kept. Then it either moves this computer's journal to a server or reports
 * on the records that pass the filter. A report opens the journal read-only and prints its totals,
 * plus a warning about unsettled sheets, on stderr. It then writes the records to an .xlsx or .csv
 * file, or as a padded table on stdout. Usage errors and bad dates exit with 2; failures to open,
 * read or write exit with 1.
 */
#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "journal/print_journal.h"
#include "settings/folders.h"
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace blanker {

namespace {

const QString kJournalUsage = QStringLiteral(
    "Використання: blanker journal [--from ДАТА] [--to ДАТА] [--group ГРУПА] [--graduate ТЕКСТ] [--unsettled]\n"
    "              [--xlsx ФАЙЛ.xlsx | --csv ФАЙЛ.csv]\n"
    "       blanker journal --export-to-server [--journal postgresql://…]\n"
    "ДАТА: РРРР-ММ-ДД або ДД.ММ.РРРР.\n");

// Only the group, the graduate and the two dates count here; --unsettled is checked on its own
// where --export-to-server refuses filters.
bool FilterNeeded(const TJournalFilter &filter)
{
    return !filter.Group.isEmpty() || !filter.Graduate.isEmpty() || filter.From.isValid() || filter.To.isValid();
}

QDate ParseDate(const QString &text)
{
    // The formats are tried in order and the first valid date wins. The last format accepts a day
    // and month without leading zeros, which the dd.MM form refuses. Spaces around the text are
    // ignored.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy")}) {
        const QDate d = QDate::fromString(text.trimmed(), format);
        if (d.isValid())
            return d;
    }
    return {};
}

// The columns of the table: the texts of a record under them.
const QStringList &TableHeads()
{
    // Eight heads, one for each cell that TableRow returns; both lists must keep the same count
    // and order.
    static const QStringList heads = {QStringLiteral("Дата і час"), QStringLiteral("Група"), QStringLiteral("Випускник"),
                                      QStringLiteral("Серія і номер"), QStringLiteral("Розворот"), QStringLiteral("Принтер"),
                                      QStringLiteral("Завдання"), QStringLiteral("Стан")};
    return heads;
}

QStringList TableRow(const TJournalRecord &r, TJournalRowTexts &texts)
{
    // Of the row texts, indexes 3 and 4 share one cell, and 5 and 7 are not shown.
    const QStringList t = texts(r);
    // For a printed, unspoiled sheet the state cell stays empty. A spoiled sheet with another
    // status reads "<status name>, зіпсовано: <reason>".
    QString state = r.Spoiled ? QStringLiteral("зіпсовано: %1").arg(r.SpoiledReason) : QString();
    if (r.Status != TSheetStatus::Printed)
        state = SheetStatusName(r.Status) + (state.isEmpty() ? QString() : QStringLiteral(", ") + state);
    // trimmed() drops the joining space when the series or the number is empty.
    return {t[0], t[1], t[2], QStringLiteral("%1 %2").arg(t[3], t[4]).trimmed(), t[6], t[8], t[9], state};
}

// The records as a table with padded columns, newest first, written as
// they are read: a first reading measures the columns, a second prints.
bool PrintTable(const TPrintJournal &journal, const TJournalFilter &filter, QString *error)
{
    const QStringList &heads = TableHeads();
    QList<qsizetype> widths;
    for (const QString &h : heads)
        widths.append(h.size());
    TJournalRowTexts measuring;
    if (!journal.Read(
            filter,
            [&](const TJournalRecord &r) {
                const QStringList row = TableRow(r, measuring);
                // The last column is never padded, so its width is not measured.
                for (qsizetype c = 0; c + 1 < row.size(); ++c)
                    widths[c] = std::max(widths[c], row[c].size());
                return true;
            },
            error))
        return false;
    QString out;
    auto line = [&](const QStringList &cells) {
        QString l;
        for (qsizetype c = 0; c < cells.size(); ++c)
            l += c + 1 < cells.size() ? cells[c].leftJustified(widths[c] + 2, u' ') : cells[c];
        out += l.trimmed() + u'\n';
        // The buffer is flushed once it passes 65536 characters, so a long journal is never held
        // whole in memory.
        if (out.size() > (1 << 16)) {
            PrintOut(out);
            out.clear();
        }
    };
    line(heads);
    TJournalRowTexts printing;
    const bool read = journal.Read(
        filter,
        [&](const TJournalRecord &r) {
            line(TableRow(r, printing));
            return true;
        },
        error);
    // Flushed even when the second reading fails, so the rows built before the failure are still
    // printed.
    PrintOut(out);
    return read;
}

// Moves this computer's journal onto the server the journal's location names.
int MoveToServer(const QString &location, const QString &localPath)
{
    // A location that names no server gets exit status 2, like the option errors of
    // RunJournalCommand.
    if (!IsServerLocation(location)) {
        PrintErr(QStringLiteral("Журнал не перенесено: сервер журналу не вказано. Назвіть його: blanker journal "
                                "--export-to-server --journal postgresql://користувач@сервер:5432/база (або в "
                                "налаштуваннях, або в змінній BLANKER_JOURNAL).\n"));
        return 2;
    }
    TPrintJournal local(localPath);
    if (!local.OpenReadOnly()) {
        PrintErr(local.Error() + u'\n');
        return 1;
    }
    // A local journal that has not been started is not an error: there is nothing to move, and the
    // status is 0.
    if (!local.Exists()) {
        PrintErr(QStringLiteral("Журнал цього комп’ютера ще не розпочато: переносити нічого.\n"));
        return 0;
    }
    TPrintJournal server(location);
    if (!server.Open()) {
        PrintErr(server.Error() + u'\n');
        return 1;
    }
    TJournalMoveResult moved;
    QString error;
    const bool ok = server.MoveFrom(local, &moved, &error);
    // The counts are printed even when the move failed, because part of the journal may already be
    // on the server.
    QString summary = QStringLiteral("На сервер %1 перенесено завдань друку: %2 (аркушів: %3)")
                          .arg(JournalPlace(location))
                          .arg(moved.Jobs)
                          .arg(moved.Sheets);
    if (moved.Already > 0)
        summary += QStringLiteral("; уже були на сервері: %1").arg(moved.Already);
    PrintErr(summary + QStringLiteral(".\n"));
    if (!moved.Clashes.isEmpty()) {
        PrintErr(QStringLiteral("Не перенесено завдань: %1 — їхні бланки на сервері вже записано з іншого місця. "
                                "Вони залишилися в журналі цього комп’ютера:\n")
                     .arg(moved.Clashes.size()));
        for (const QString &clash : std::as_const(moved.Clashes))
            PrintErr(QStringLiteral("  %1\n").arg(clash));
    }
    if (!ok) {
        PrintErr(error + QStringLiteral(" Те, що вже перенесено, залишається на сервері; повторний запуск перенесе "
                                        "решту.\n"));
        return 1;
    }
    // The status is 0 only when the move succeeded and no job clashed; clashing jobs stay in the
    // local journal and give 1.
    return moved.Clashes.isEmpty() ? 0 : 1;
}

} // namespace

int RunJournalCommand(const QStringList &args)
{
    TJournalFilter filter;
    QString xlsx, csv;
    bool toServer = false;
    // The flag options take no value. Every other option needs one after it, and the index skips
    // that value at the end of the loop.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args[i];
        if (option == QLatin1String("--unsettled")) {
            filter.UnsettledOnly = true;
            continue;
        }
        if (option == QLatin1String("--export-to-server")) {
            toServer = true;
            continue;
        }
        const bool hasValue = i + 1 < args.size();
        QString value = hasValue ? args[i + 1] : QString();
        auto date = [&](QDate *to) {
            *to = ParseDate(value);
            if (!to->isValid()) {
                PrintErr(QStringLiteral("Неправильна дата «%1»: потрібно РРРР-ММ-ДД або ДД.ММ.РРРР.\n").arg(value));
                return false;
            }
            return true;
        };
        // This is checked before the option is known, so any option left as the last argument,
        // known or not, gets the usage text.
        if (!hasValue) {
            PrintErr(kJournalUsage);
            return 2;
        }
        if (option == QLatin1String("--from")) {
            if (!date(&filter.From))
                return 2;
        } else if (option == QLatin1String("--to")) {
            if (!date(&filter.To))
                return 2;
        } else if (option == QLatin1String("--group")) {
            filter.Group = value;
        } else if (option == QLatin1String("--graduate")) {
            filter.Graduate = value;
        } else if (option == QLatin1String("--xlsx")) {
            xlsx = value;
        } else if (option == QLatin1String("--csv")) {
            csv = value;
        } else {
            PrintErr(kJournalUsage);
            return 2;
        }
        ++i;
    }
    // The two file options exclude each other, and a move to the server takes no filter, no file
    // and no --unsettled.
    if ((!xlsx.isEmpty() && !csv.isEmpty())
        || (toServer && (!xlsx.isEmpty() || !csv.isEmpty() || filter.UnsettledOnly || FilterNeeded(filter)))) {
        PrintErr(kJournalUsage);
        return 2;
    }
    // A range with only one end is allowed; only a start later than the end is refused.
    if (filter.From.isValid() && filter.To.isValid() && filter.From > filter.To) {
        PrintErr(QStringLiteral("Початкова дата %1 пізніша за кінцеву %2.\n")
                     .arg(filter.From.toString(QStringLiteral("dd.MM.yyyy")), filter.To.toString(QStringLiteral("dd.MM.yyyy"))));
        return 2;
    }
    // The file is of the format its option names: a name that asks for the
    // other one is refused, a name without an extension gets it.
    QString target = xlsx.isEmpty() ? csv : xlsx;
    const QString format = xlsx.isEmpty() ? QStringLiteral("csv") : QStringLiteral("xlsx");
    if (!target.isEmpty()) {
        const QString named = ExportFormatOf(target);
        // The suggested name keeps the text up to the extension and puts the option's format after
        // it: "--xlsx out.csv" suggests "out.xlsx".
        if (!named.isEmpty() && named != format) {
            PrintErr(QStringLiteral("Файл «%1» має розширення .%2, а --%3 записує файл .%3. Назвіть файл «%4» або "
                                    "візьміть --%2.\n")
                         .arg(QDir::toNativeSeparators(target), named, format,
                              QDir::toNativeSeparators(target.left(target.size() - named.size()) + format)));
            return 2;
        }
        if (named.isEmpty()) {
            // For example "--csv report" writes "report.csv" and says so on stderr.
            target += u'.' + format;
            PrintErr(QStringLiteral("Файл буде названо «%1».\n").arg(QDir::toNativeSeparators(target)));
        }
    }

    // The folders and the database driver need an application object; the
    // journal needs no display.
    int argc = 1;
    char name[] = "blanker";
    char *argv[] = {name, nullptr};
    // The application object is created only when none exists. It is declared after argc and argv,
    // so it is destroyed before them, and Qt needs both to stay valid while it lives.
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    TAppState state(TFolders::Compute());
    TSettingsStore(state).LoadSettings(true);
    const QString location = JournalLocation(state);
    // The source of the move is always the journal at this computer's default path, whatever
    // location the settings name.
    if (toServer)
        return MoveToServer(location, TPrintJournal::DefaultPath(state.Folders));
    // Read only: another copy may be printing into it this very moment.
    TPrintJournal journal(location);
    if (!journal.OpenReadOnly()) {
        PrintErr(journal.Error() + u'\n');
        return 1;
    }
    // A journal that has not been started is reported, but the run still goes on to the totals.
    if (!journal.Exists())
        PrintErr(journal.IsServer()
                     ? QStringLiteral("Журнал друку на сервері %1 ще не розпочато: нічого не друкувалося.\n")
                           .arg(JournalPlace(location))
                     : QStringLiteral("Журнал друку ще не розпочато: на цьому комп’ютері нічого не друкувалося.\n"));
    TJournalTotals totals;
    QString error;
    if (!journal.Totals(filter, &totals, &error)) {
        PrintErr(error + u'\n');
        return 1;
    }
    QString summary = QStringLiteral("Аркушів: %1, зіпсовано: %2").arg(totals.Sheets).arg(totals.Spoiled);
    if (totals.Unsettled > 0)
        summary += QStringLiteral(", невідомо, чи надруковано: %1").arg(totals.Unsettled);
    if (totals.NotPrinted > 0)
        summary += QStringLiteral(", записів «не надруковано»: %1").arg(totals.NotPrinted);
    summary += QStringLiteral(" (%1).\n").arg(JournalFilterCaption(filter));
    // The second count ignores the user's filter, so the warning covers unsettled sheets anywhere
    // in the journal. If that count fails, only the warning is dropped.
    if (!filter.UnsettledOnly) {
        TJournalFilter unsettled;
        unsettled.UnsettledOnly = true;
        TJournalTotals open;
        if (journal.Totals(unsettled, &open, nullptr) && open.Unsettled > 0)
            PrintErr(QStringLiteral("У журналі є аркуші, про які невідомо, чи їх надруковано: %1 (друк перервано). "
                                    "Перевірте їх (blanker journal --unsettled) і встановіть їхній стан у вікні "
                                    "«Журнал друку».\n")
                         .arg(open.Unsettled));
    }
    if (!target.isEmpty()) {
        TExportResult done;
        // The file gets the records of the same filter that the totals used.
        const bool ok = format == QLatin1String("csv")
            ? ExportJournalCsv(RecordsOf(journal, filter), target, &error, &done)
            : ExportJournalXlsx(RecordsOf(journal, filter), JournalFilterCaption(filter), target, &error, &done);
        if (!ok) {
            PrintErr(error + u'\n');
            return 1;
        }
        PrintErr(QStringLiteral("Записано «%1». ").arg(QDir::toNativeSeparators(target)) + summary);
        // Cut cells make the exit status 1, even though the file was written.
        if (!done.Cut.isEmpty()) {
            PrintErr(QStringLiteral("Текст %1 клітинок задовгий для Excel (найбільше %2 символів) і його обрізано:\n")
                         .arg(done.Cut.size())
                         .arg(kCellTextLimit));
            for (const QString &cut : std::as_const(done.Cut))
                PrintErr(QStringLiteral("  %1\n").arg(cut));
            return 1;
        }
        return 0;
    }
    // Without a file, the table goes to stdout and the summary follows it there after a blank
    // line; with a file, the summary went to stderr.
    if (!PrintTable(journal, filter, &error)) {
        PrintErr(error + u'\n');
        return 1;
    }
    PrintOut(u'\n' + summary);
    return 0;
}

} // namespace blanker
