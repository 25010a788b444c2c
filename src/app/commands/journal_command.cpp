#include "app/commands/commands.h"

#include "app/commands/cli.h"
#include "journal/print_journal.h"
#include "settings/folders.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace blanker {

namespace {

const QString kJournalUsage = QStringLiteral(
    "Використання: blanker journal [--from ДАТА] [--to ДАТА] [--group ГРУПА] [--graduate ТЕКСТ]\n"
    "              [--xlsx ФАЙЛ.xlsx | --csv ФАЙЛ.csv]\n"
    "ДАТА: РРРР-ММ-ДД або ДД.ММ.РРРР.\n");

QDate ParseDate(const QString &text)
{
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy")}) {
        const QDate d = QDate::fromString(text.trimmed(), format);
        if (d.isValid())
            return d;
    }
    return {};
}

// The records as a table with padded columns, newest first.
QString JournalTable(const QList<TJournalRecord> &records)
{
    const QStringList heads = {QStringLiteral("Дата і час"), QStringLiteral("Група"), QStringLiteral("Випускник"),
                               QStringLiteral("Серія і номер"), QStringLiteral("Розворот"), QStringLiteral("Принтер"),
                               QStringLiteral("Завдання"), QStringLiteral("Зіпсовано")};
    QList<QStringList> rows;
    rows.reserve(records.size());
    for (const TJournalRecord &r : records) {
        const QStringList t = JournalRowTexts(r);
        rows.append({t[0], t[1], t[2], QStringLiteral("%1 %2").arg(t[3], t[4]).trimmed(), t[6], t[8], t[9],
                     r.Spoiled ? r.SpoiledReason : QString()});
    }
    QList<qsizetype> widths;
    for (qsizetype c = 0; c + 1 < heads.size(); ++c) {
        qsizetype w = heads[c].size();
        for (const QStringList &row : std::as_const(rows))
            w = std::max(w, row[c].size());
        widths.append(w);
    }
    QString out;
    auto line = [&](const QStringList &cells) {
        QString l;
        for (qsizetype c = 0; c < cells.size(); ++c)
            l += c + 1 < cells.size() ? cells[c].leftJustified(widths[c] + 2, u' ') : cells[c];
        out += l.trimmed() + u'\n';
    };
    line(heads);
    for (const QStringList &row : std::as_const(rows))
        line(row);
    return out;
}

} // namespace

int RunJournalCommand(const QStringList &args)
{
    TJournalFilter filter;
    QString xlsx, csv;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args[i];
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
    if ((!xlsx.isEmpty() && !csv.isEmpty())) {
        PrintErr(kJournalUsage);
        return 2;
    }
    if (filter.From.isValid() && filter.To.isValid() && filter.From > filter.To) {
        PrintErr(QStringLiteral("Початкова дата %1 пізніша за кінцеву %2.\n")
                     .arg(filter.From.toString(QStringLiteral("dd.MM.yyyy")), filter.To.toString(QStringLiteral("dd.MM.yyyy"))));
        return 2;
    }

    // The folders and the database driver need an application object; the
    // journal needs no display.
    int argc = 1;
    char name[] = "blanker";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    TPrintJournal journal(TPrintJournal::DefaultPath(TFolders::Compute()));
    const bool open = journal.Open();
    if (!journal.Notice().isEmpty())
        PrintErr(journal.Notice() + u'\n');
    if (!open) {
        PrintErr(journal.Error() + u'\n');
        return 1;
    }
    const QList<TJournalRecord> records = journal.Records(filter);
    const TJournalTotals totals = journal.Totals(filter);
    const QString summary = QStringLiteral("Аркушів: %1, зіпсовано: %2 (%3).\n")
                                .arg(totals.Sheets)
                                .arg(totals.Spoiled)
                                .arg(JournalFilterCaption(filter));
    QString error;
    if (!xlsx.isEmpty() || !csv.isEmpty()) {
        const bool ok = xlsx.isEmpty() ? ExportJournalCsv(records, csv, &error)
                                       : ExportJournalXlsx(records, JournalFilterCaption(filter), xlsx, &error);
        if (!ok) {
            PrintErr(error + u'\n');
            return 1;
        }
        PrintErr(QStringLiteral("Записано «%1». ").arg(QDir::toNativeSeparators(xlsx.isEmpty() ? csv : xlsx)) + summary);
        return 0;
    }
    PrintOut(JournalTable(records) + u'\n' + summary);
    return 0;
}

} // namespace blanker
