// Every text the program shows is Ukrainian: the source's literals carry no
// Russian (letters Ukrainian does not use, Russian-only words), and the
// windows, panels and actions, walked once every one of them exists, show
// no English word that is not a name or a unit.

#include "app/ui/main_window.h"
#include "check/group_check.h"
#include "check/ui/group_check_commands.h"
#include "grouplist/ui/group_list_commands.h"
#include "update/ui/update_commands.h"
#include "window/translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

namespace {

// Words of another language in a text: letters Ukrainian has no use for,
// and Russian words a Ukrainian text never holds.
QStringList RussianIn(const QString &text)
{
    // Each forbidden letter is reported on its own, so a word holding two of them adds two
    // entries; the word pattern below catches Russian words spelled only with letters both
    // languages share.
    static const QRegularExpression letters(QStringLiteral("[ыэъёЫЭЪЁ]"));
    // The look-behind and look-ahead forbid a letter or either apostrophe next to the match, so a
    // listed word counts only when it stands whole, not inside a longer Ukrainian word. A stem
    // followed by \p{L}* takes any ending. The Unicode option makes \p{L} and case folding work on
    // Cyrillic.
    static const QRegularExpression words(
        QStringLiteral("(?<![\\p{L}'’])(и|что|это|нет|удалось|программ\\p{L}*|ошибк\\p{L}*|сохран\\p{L}*|изменени\\p{L}*|"
                       "скорост\\p{L}*|осталось|обновлени\\p{L}*|проверь\\p{L}*|наличи\\p{L}*|необходим\\p{L}*|"
                       "корректн\\p{L}*|выбер\\p{L}*|файла не)(?![\\p{L}'’])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Hits of the letters come first, then the words, with repeats kept; an empty list means the
    // text passed.
    QStringList found;
    for (auto it = letters.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    for (auto it = words.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

// Latin-only words that are names or units, as the program may show them.
bool AllowedLatin(const QString &word)
{
    // The list holds both spellings where the program shows both, such as "CSV" and "csv", because
    // the lookup below does not fold case.
    static const QStringList allowed = {
        // names of things and formats
        "ECTS", "PDF", "Ctrl", "Shift", "Alt", "Tab", "Esc", "Enter", "Home", "End", "PgUp", "PgDown", "MS", "Excel", "LibreOffice", "Calc", "OpenDocument", "xlsx", "xls", "ods", "CSV", "csv", "xltx", "shd", "mkt",
        "blm", "str", "dat", "png", "jpg", "PNG", "JPEG", "TIFF", "dpi", "CUPS", "Times", "New", "Roman", "Liberation", "Serif", "Sans", "Arial",
        "Courier", "DejaVu", "Linux", "Debian", "Qt", "SHA", "URL", "http", "https", "www", "KB", "MB", "OK",
        // the libraries and licences the About window names, the settings file
        "minizip", "zlib", "libsodium", "GNU", "LGPL", "ISC", "SIL", "Open", "Font", "License", "common",
        // the ECTS grades and mark codes
        "A", "B", "C", "D", "E", "F", "FX", "Z",
        // units and the version's letters
        "mm", "dpi", "pt", "px", "v"};
    // The match is exact and case-sensitive: "OK" passes, while "Ok" and "ok" are reported.
    return allowed.contains(word, Qt::CaseSensitive);
}

// Strips rich-text markup so that tag and entity names are not read as English words.
QString Plain(QString text)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entities(QStringLiteral("&[a-zA-Z#0-9]+;"));
    // Tags and entities become a space rather than nothing, so the words on either side stay
    // apart: "a<br>b" turns into "a b", not "ab".
    text.replace(tags, QStringLiteral(" "));
    text.replace(entities, QStringLiteral(" "));
    // A key's letter in a shortcut ("Ctrl+S") is a key, not a word.
    static const QRegularExpression keys(QStringLiteral("\\b(Ctrl|Shift|Alt)\\+[A-Z]\\b"));
    // The replacement keeps only the modifier: "Ctrl+S" becomes "Ctrl", which is allowed, and the
    // lone key letter is never checked.
    text.replace(keys, QStringLiteral("\\1"));
    return text;
}

QStringList LatinWordsIn(const QString &text)
{
    // The look-behind skips a run that follows a letter, digit, apostrophe, @, dot, slash,
    // underscore or hyphen, so file extensions, path pieces and address parts are left alone. The
    // look-ahead leaves out the dot, so a word that ends a sentence is still checked.
    static const QRegularExpression word(QStringLiteral("(?<![\\p{L}\\d'’@./_-])[A-Za-z]+(?![\\p{L}\\d'’@/_-])"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList found;
    // Markup is stripped here, so callers may pass raw rich text.
    for (auto it = word.globalMatch(Plain(text)); it.hasNext();) {
        const QString w = it.next().captured();
        // Each occurrence of a word that is not allowed is reported, repeats included.
        if (!AllowedLatin(w))
            found << w;
    }
    return found;
}

} // namespace

TEST(UiLanguage, SourceLiteralsCarryNoRussian)
{
    // Matches a double-quoted run on a single line in which escaped characters are allowed;
    // capture 1 is the text between the quotes.
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    // Only literals holding a letter from the Cyrillic block are checked and counted.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList faults;
    int scanned = 0;
    QDirIterator it(QStringLiteral(BLANKER_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        // The lines are split on \n; n + 1 gives the line number that the report shows.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        for (int n = 0; n < lines.size(); ++n) {
            const QString &line = lines[n];
            // Only whole-line comments are skipped; a comment that trails code on the same line is
            // still scanned.
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue; // a comment may quote what the program must not say
            for (auto m = literal.globalMatch(line); m.hasNext();) {
                const QString text = m.next().captured(1);
                if (!text.contains(cyrillic))
                    continue;
                // Counts the Cyrillic literals checked, not the files.
                ++scanned;
                if (const QStringList bad = RussianIn(text); !bad.isEmpty())
                    faults << QStringLiteral("%1:%2: %3 (%4)")
                                  .arg(QDir(QStringLiteral(BLANKER_SOURCE_DIR)).relativeFilePath(path))
                                  .arg(n + 1)
                                  .arg(text, bad.join(QStringLiteral(", ")));
            }
        }
    }
    // With a wrong source path no file is read and faults stays empty, so this lower bound is the
    // only check that fails in that case.
    EXPECT_GT(scanned, 500) << "the scan found the program's texts";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// One word for one thing, as the interface, the messages and the manual
// agree (shared/TERMS.md): the program's literals never use the words we do
// not say, and write the apostrophe as ’.
TEST(UiLanguage, SourceLiteralsSpeakTheHousesTerms)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    // The last alternative catches an ASCII apostrophe between two Cyrillic letters, which
    // enforces ’. With Unicode properties on, \b also finds word edges in Cyrillic text.
    static const QRegularExpression banned(
        QStringLiteral("за замовчуванням|навчальн\\p{L}* заклад|\\bВНЗ\\b|комірк|колонк|\\bневірн|\\bпуст\\p{L}*|"
                       "\\bскач\\p{L}*|дійсно бажаєте|титульн\\p{L}* сторінк|задн\\p{L}* сторінк|\\d-х\\b|клацн\\p{L}* по|"
                       "Немає що|саму останню|\\bВ мене|кредит\\p{L}* ECTS|рядк?\\p{L}* макета|Структура бланку|"
                       "\\p{Cyrillic}'\\p{Cyrillic}"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QStringList faults;
    QDirIterator it(QStringLiteral(BLANKER_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        for (int n = 0; n < lines.size(); ++n) {
            // Whole-line comments are skipped here for the same reason as in the test above.
            if (lines[n].trimmed().startsWith(QLatin1String("//")))
                continue;
            for (auto m = literal.globalMatch(lines[n]); m.hasNext();) {
                const QString text = m.next().captured(1);
                // Only the first banned term in each literal is reported, and the literal is cut
                // to 120 characters.
                if (const QRegularExpressionMatch b = banned.match(text); b.hasMatch())
                    faults << QStringLiteral("%1:%2: «%3» in %4")
                                  .arg(QDir(QStringLiteral(BLANKER_SOURCE_DIR)).relativeFilePath(path))
                                  .arg(n + 1)
                                  .arg(b.captured(), text.left(120));
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(UiLanguage, EveryWindowPanelAndActionSpeaksUkrainian)
{
    // Qt's own widgets speak Ukrainian through its translation, as in the program.
    ASSERT_TRUE(InstallUkrainianQtTranslation(*qApp));
    // Its folders give the program a fresh place to keep its files, and they are removed when dir
    // goes out of scope.
    QTemporaryDir dir;
    TAppState state(FoldersIn(dir));
    TMainF window(state);
    QStringList messages;
    // The list handed over here is read at the end of the test as the texts of the messages the
    // program showed.
    AnswerWith(window, messages);
    ASSERT_TRUE(StartWithSample(window));
    // The windows made on first use: the check's list, the list of several groups and About.
    window.groupCheck()->CheckWholeGroup(true);
    window.groupList()->groupListWindow();
    // The timer is armed before the call because the About window is modal: the call does not
    // return until the window closes. The timer fires inside that window's event loop and closes
    // it; armed after the call, it would never run.
    QTimer::singleShot(100, &window, [] {
        if (QWidget *about = QApplication::activeModalWidget())
            about->close();
    });
    window.updates()->btnShowAboutClick(); // modal, closed once shown; it stays made
    ProcessEvents();

    QStringList faults;
    int texts = 0;
    // A text that is empty or only whitespace is neither counted nor checked. Russian is looked
    // for in the plain text, so tag names cannot trigger it. Each fault names the object, the kind
    // of text and its first 120 characters.
    auto look = [&](const QObject *where, const QString &what, const QString &text) {
        if (text.trimmed().isEmpty())
            return;
        ++texts;
        QStringList bad = LatinWordsIn(text) + RussianIn(Plain(text));
        if (!bad.isEmpty())
            faults << QStringLiteral("%1 %2: «%3» (%4)")
                          .arg(where->objectName(), what, text.left(120), bad.join(QStringLiteral(", ")));
    };
    // findChildren searches recursively, so each top-level window brings every widget beneath it.
    QList<QWidget *> widgets;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        widgets << top;
        widgets << top->findChildren<QWidget *>();
    }
    for (QWidget *w : std::as_const(widgets)) {
        look(w, QStringLiteral("tooltip"), w->toolTip());
        look(w, QStringLiteral("accessible name"), w->accessibleName());
        look(w, QStringLiteral("description"), w->accessibleDescription());
        // Only a window's title is ever shown, so the titles of inner widgets are not checked.
        if (w->isWindow())
            look(w, QStringLiteral("title"), w->windowTitle());
        if (auto *l = qobject_cast<QLabel *>(w))
            look(w, QStringLiteral("label"), l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            look(w, QStringLiteral("button"), b->text());
        if (auto *g = qobject_cast<QGroupBox *>(w))
            look(w, QStringLiteral("group"), g->title());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            look(w, QStringLiteral("placeholder"), e->placeholderText());
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                look(w, QStringLiteral("tab"), t->tabText(i));
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                look(w, QStringLiteral("item"), c->itemText(i));
        if (auto *t = qobject_cast<QTreeWidget *>(w))
            for (int i = 0; i < t->columnCount(); ++i)
                look(w, QStringLiteral("column"), t->headerItem()->text(i));
    }
    // Actions come from every widget and also from the window's own children, so one action can be
    // seen several times.
    QList<QAction *> actions;
    for (QWidget *w : std::as_const(widgets))
        actions << w->actions();
    actions << window.findChildren<QAction *>();
    for (const QAction *a : std::as_const(actions)) {
        // Mnemonic ampersands are removed before the check: "O&K" would otherwise be read as "O"
        // and "K", neither of which is allowed, whereas "OK" is.
        look(a, QStringLiteral("action"), QString(a->text()).remove(u'&'));
        look(a, QStringLiteral("action tip"), a->toolTip());
        look(a, QStringLiteral("status tip"), a->statusTip());
    }
    for (const QString &m : std::as_const(messages))
        look(&window, QStringLiteral("message"), m);
    // A lower bound on the texts seen, so a walk that reached nothing cannot pass.
    EXPECT_GT(texts, 300) << "the walk reached the program's texts";
    // The same action seen through several widgets gives the same fault line; those lines collapse
    // into one.
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
