/*
 * Front end for the commands that run without a window. It holds the command table and help text,
 * finds the command named by the first argument, and moves --journal into the environment. It also
 * decides whether a display exists and filters Qt's messages. Every output helper passes text
 * through `TerminalText` and writes UTF-8, flushing after each write.
 */
#include "app/commands/cli.h"

#include "app/commands/commands.h"
#include "settings/folders.h"
#include "text/text_utils.h"
#include "version.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace blanker {

QString TerminalText(const QString &text)
{
    // The program's own line breaks (CR, CR LF, LF) end lines; any other
    // control a text could bring along (C1 controls such as CSI, a line or
    // paragraph separator, a bidirectional override, a lone surrogate) is
    // made harmless by PrintableText, line by line.
    QString out = text;
    // CR LF is replaced before a lone CR, so that "a\r\nb" becomes "a\nb" with one break rather
    // than two; a lone "\r" then becomes "\n".
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\r', u'\n');
    QStringList lines = out.split(u'\n');
    for (QString &line : lines) {
        // Splitting at tabs keeps them out of `PrintableText`, which would otherwise replace them
        // as control characters.
        QStringList cells = line.split(u'\t'); // tabs of the program's own tables stay
        for (QString &cell : cells)
            cell = PrintableText(cell);
        line = cells.join(u'\t');
    }
    return lines.join(u'\n');
}

namespace {
// Flushed after every write so that stdout, stderr and progress lines appear in the order they
// were written.
void Write(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}
} // namespace

void PrintOut(const QString &text)
{
    Write(stdout, TerminalText(text));
}

void PrintErr(const QString &text)
{
    Write(stderr, TerminalText(text));
}

void PrintProgress(const QString &text)
{
    // The CR is added after `TerminalText`, which would turn it into a line break. Left as a CR,
    // it returns the cursor so that the next progress line overwrites this one.
    Write(stderr, u'\r' + TerminalText(text));
}

QString VersionText()
{
    // The product-name and version macros are joined as adjacent string literals at compile time.
    return QStringLiteral(BLANKER_PRODUCT_NAME " " BLANKER_VERSION_FULL);
}

const QList<TCliCommand> &CliCommands()
{
    // Built once, on the first call. `FindCliCommand` returns pointers into this static list,
    // which stay valid for the rest of the program.
    static const QList<TCliCommand> commands = {
        {"--version", "", "показати версію програми",
         [](const QStringList &) {
             PrintOut(VersionText() + u'\n');
             return 0;
         },
         false},
        {"--help", "", "показати цю довідку",
         [](const QStringList &) {
             PrintOut(HelpText());
             return 0;
         },
         false},
        {"dump", "ВІДОМІСТЬ", "вивести прочитане з оціночної відомості як JSON", RunDumpCommand, false},
        {"pdf", "ВІДОМІСТЬ... -o ФАЙЛ.pdf|ТЕКА/",
         "записати додатки групи у PDF; кількох груп — у теку, по файлу на групу, або з --merge в один файл "
         "(також --spread title|back|both, --order interleaved|spreads: розвороти випускника разом або "
         "спершу всі титули, --reverse: з останнього випускника, --with-blank, --layout МАКЕТ, "
         "--shared ФАЙЛ.shd, --school ТЕКСТ, --graduates 1,3-5 для однієї відомості, "
         "--force: записати поверх файлу, що не є PDF)",
         RunPdfCommand, true},
        {"print", "ВІДОМІСТЬ [--printer ПРИНТЕР]",
         "надрукувати розворот усієї групи одним завданням і записати аркуші до журналу друку "
         "(--spread title|back|both, типово title; з both після титулів питає в терміналі, чи перевернуто стос, "
         "--no-pause: не чекати; --reprint: надрукувати й аркуші, надруковані раніше; також --reverse, "
         "--with-blank, --layout МАКЕТ, --shared ФАЙЛ.shd, --school ТЕКСТ, --graduates 1,3-5)",
         RunPrintCommand, true},
        {"check", "ВІДОМІСТЬ [--json]",
         "перевірити всю групу перед друком: помилки й попередження (також --layout МАКЕТ, --shared ФАЙЛ.shd, "
         "--school ТЕКСТ); код 0 — помилок немає, 1 — є помилки, 2 — файл не прочитано",
         RunCheckCommand, true},
        {"fit-layout", "СКАН -o ВИХІД.mkt",
         "підігнати лінії макета до скану порожнього бланка (також --layout МАКЕТ.mkt, --spread title|back, "
         "--dpi N, --force); виводить, як знайдено аркуш, переміщені й не знайдені лінії; код 0 — підігнано, "
         "1 — не знайдено жодної лінії, 2 — скан чи макет не прочитано, 3 — підгонка сумнівна (макет записано "
         "лише з --force)",
         RunFitLayoutCommand, true},
        {"calibrate", "СКАН [--printer ПРИНТЕР] [--save]",
         "прочитати корекцію принтера зі скану тестової розмітки (також --dpi N, --json); з --save — зберегти її "
         "для принтера (без --printer — типового); --test-sheet ФАЙЛ.pdf записує тестову розмітку; код 0 — "
         "корекцію знайдено, 1 — мітки не знайдено або аркуш надруковано з масштабом чи поворотом, 2 — скан не "
         "прочитано",
         RunCalibrateCommand, true},
        {"journal", "[--from ДАТА] [--to ДАТА] [--group ГРУПА]",
         "показати журнал друку бланків або записати його у файл (також --graduate ТЕКСТ, --xlsx ФАЙЛ.xlsx "
         "або --csv ФАЙЛ.csv); --export-to-server переносить журнал цього комп’ютера на сервер журналу",
         RunJournalCommand, false},
    };
    return commands;
}

// Only -h and -v are aliases, and names must match exactly, with no prefixes. Empty arguments, or
// a first word that is no command, give nullptr.
const TCliCommand *FindCliCommand(const QStringList &args)
{
    if (args.isEmpty())
        return nullptr;
    QString first = args.first();
    if (first == QLatin1String("-h"))
        first = QStringLiteral("--help");
    if (first == QLatin1String("-v"))
        first = QStringLiteral("--version");
    for (const TCliCommand &c : CliCommands())
        if (first == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString HelpText()
{
    QString text = VersionText() + QStringLiteral(" — заповнення та друк додатків до дипломів\n\n"
                                                  "Використання:\n");
    auto line = [&](const QString &left, const QString &summary) {
        // The left column is padded to 34 characters. `leftJustified` does not truncate by
        // default, so a longer usage pushes its summary further right.
        text += QStringLiteral("  ") + left.leftJustified(34, u' ') + u' ' + summary + u'\n';
    };
    line(QStringLiteral("blanker [ВІДОМІСТЬ]"), QStringLiteral("відкрити вікно програми (і імпортувати відомість)"));
    for (const TCliCommand &c : CliCommands()) {
        QString left = QStringLiteral("blanker ") + QString::fromUtf8(c.name);
        // An empty usage string adds nothing after the command name.
        if (*c.usage)
            left += u' ' + QString::fromUtf8(c.usage);
        line(left, QString::fromUtf8(c.summary));
    }
    text += QStringLiteral("\nКожна команда (і вікно) бере --journal АДРЕСА: журнал друку на сервері PostgreSQL\n"
                           "(postgresql://користувач@сервер:5432/база; пароль — у ~/.pgpass) замість журналу цього\n"
                           "комп’ютера; так само змінна середовища BLANKER_JOURNAL.\n");
    text += QStringLiteral("\nПосібник користувача: %1\n(у вікні програми його відкриває клавіша F1).\n")
                .arg(ManualIndexFile(ExecutableDir()));
    return text;
}

bool TakeJournalOption(QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        // "--journal=" is 10 characters long, so `mid(10)` is the value; for example,
        // "--journal=x" gives "x".
        if (args[i].startsWith(QLatin1String("--journal="))) {
            value = args[i].mid(10);
            args.removeAt(i);
        } else if (args[i] == QLatin1String("--journal")) {
            // A missing or blank value after --journal is refused before anything is removed from
            // `args`.
            if (i + 1 >= args.size() || args[i + 1].trimmed().isEmpty()) {
                PrintErr(QStringLiteral("Після --journal потрібна адреса журналу: postgresql://користувач@сервер:5432/база "
                                        "або шлях до файлу журналу.\n"));
                return false;
            }
            value = args[i + 1];
            args.remove(i, 2);
        } else {
            continue;
        }
        // Every part of the program (and a command it starts) finds the
        // journal in the one place.
        qputenv("BLANKER_JOURNAL", value.trimmed().toLocal8Bit());
        // The removal shifted the next argument into index i, so the loop looks at i again. When
        // --journal appears more than once, the last one sets the variable.
        --i;
    }
    return true;
}

QString UnknownCommandText(const QString &word)
{
    // A word that starts with '-' looks like an option, so the note that no such file exists is
    // left out.
    const QString what = word.startsWith(u'-') ? QStringLiteral("Невідома команда: «%1».").arg(word)
                                               : QStringLiteral("Невідома команда: «%1» (і файлу з такою назвою немає).")
                                                     .arg(word);
    return what + QStringLiteral("\n\n") + HelpText();
}

bool DisplayAvailable()
{
#ifdef Q_OS_WIN
    // Windows always has its desktop; only X11 and Wayland name theirs.
    return true;
#endif
    // Counts as available when any of the three variables is set; whether that display can
    // actually be reached is not tested here.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString NoDisplayText()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    // A missing DISPLAY, or a forced platform, gives the general no-display text. Otherwise the
    // message names the DISPLAY value as unreachable.
    const QString why = display.isEmpty() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        ? QStringLiteral("Вікно програми не відкрити: немає дисплея (так буває під час роботи через SSH або в "
                         "текстовій консолі).")
        : QStringLiteral("Вікно програми не відкрити: дисплей «%1» недоступний.").arg(display);
    return why + QStringLiteral("\nБез вікна працюють команди, їх перелік дає blanker --help.\n");
}

namespace {
// Installed as Qt's message handler; it receives every message Qt logs.
void FilterQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        // Qt gives up when no platform plugin starts: no display to show on.
        if (message.contains(QLatin1String("platform plugin"))) {
            PrintErr(NoDisplayText());
            // `_Exit` ends the process at once with status 2, without running exit handlers and
            // before Qt can abort.
            std::_Exit(2);
        }
        PrintErr(QStringLiteral("Бланкер зупинився через внутрішню помилку бібліотеки Qt.\nДокладніше: %1\n").arg(message));
        return; // Qt aborts
    }
    // The variable is read once, on the first non-fatal message; unless it is non-zero, every such
    // message is dropped.
    static const bool shown = qEnvironmentVariableIntValue("BLANKER_QT_MESSAGES") != 0;
    if (shown)
        PrintErr(message + u'\n');
}
} // namespace

void InstallQtMessageFilter()
{
    qInstallMessageHandler(FilterQtMessage);
}

} // namespace blanker
