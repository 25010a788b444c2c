// The user manual built into the program and its window "Довідка": every
// chapter there, links and pictures that resolve, F1 on every tab and in the
// secondary windows, the search, back and forward; all from the resources,
// offscreen, without a network.
#include "app/ui/main_window.h"
#include "help/ui/help_window.h"
#include "shareddata/ui/shared_data_commands.h"
#include "shareddata/ui/shared_data_window.h"
#include "update/ui/update_commands.h"

#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace blanker;
using namespace blanker::test;

namespace {

// The chapters the manual must have, with their titles.
struct TRequired {
    // The chapter's name: the base name of its page under :/manual and of its Markdown source
    // under docs/manual.
    const char *name;
    const char *title;
};
// Every required chapter, with the title HelpChapters must give it; the order here is not compared
// with the contents.
const TRequired kChapters[] = {
    {"index", "Посібник користувача Бланкера"},
    {"first-start", "Перший запуск"},
    {"first-group", "Перша група від порожнього шаблону до архіву"},
    {"import", "Оціночна відомість та імпорт групи"},
    {"shared-data", "Спільні дані"},
    {"school-name", "Назва закладу освіти"},
    {"marks", "Оцінки та їх розшифровка"},
    {"preview", "Попередній перегляд"},
    {"layout", "Макет: лінії макета"},
    {"structure", "Структура бланка"},
    {"fonts", "Шрифти"},
    {"scan", "Скан бланка й підгонка ліній"},
    {"check", "Перевірка групи"},
    {"printing", "Друк"},
    {"journal", "Журнал друку"},
    {"group-list", "Кілька груп"},
    {"pdf", "Збереження у PDF"},
    {"command-line", "Командний рядок"},
    {"files", "Файли й теки"},
    {"backup", "Резервна копія й перенесення на інший комп’ютер"},
    {"troubleshooting", "Якщо щось не так"},
    {"updates", "Оновлення та відомості про програму"},
    {"glossary", "Словничок"},
};

// A linear search of HelpChapters; an empty string for a name not there, which never equals a
// required title.
QString TitleOf(const QString &name)
{
    for (const THelpChapter &c : HelpChapters())
        if (c.Name == name)
            return c.Title;
    return {};
}

} // namespace

// The contents list, taken from HelpChapters in order, must start with index and hold each
// required chapter with non-empty HTML and its exact title.
TEST(Manual, EveryChapterIsThereWithItsTitleAndInTheContents)
{
    QStringList listed;
    for (const THelpChapter &c : HelpChapters())
        listed.append(c.Name);
    ASSERT_FALSE(listed.isEmpty()) << "no manual among the resources";
    EXPECT_EQ(listed.first(), QStringLiteral("index"));
    for (const TRequired &c : kChapters) {
        EXPECT_FALSE(HelpPageHtml(QLatin1String(c.name)).isEmpty()) << c.name;
        EXPECT_TRUE(listed.contains(QLatin1String(c.name))) << c.name << " is not in the contents";
        EXPECT_EQ(TitleOf(QLatin1String(c.name)), QString::fromUtf8(c.title)) << c.name;
    }
    // Every page of the manual can be reached from the contents, once.
    const QStringList pages = QDir(QStringLiteral(":/manual")).entryList({QStringLiteral("*.html")}, QDir::Files);
    // Each HTML page in the resources is listed exactly once, and equal sizes then rule out listed
    // names without a page.
    for (const QString &page : pages)
        EXPECT_EQ(listed.count(QFileInfo(page).completeBaseName()), 1) << page.toStdString();
    EXPECT_EQ(listed.size(), pages.size());
    // The source of every page is a chapter in Markdown.
    for (const QString &name : listed)
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(BLANKER_SOURCE_DIR "/docs/manual/%1.md").arg(name)))
            << name.toStdString();
}

TEST(Manual, EveryLinkAndPictureResolves)
{
    // Captures the attribute name and its double-quoted value; single-quoted or unquoted
    // attributes are not seen.
    static const QRegularExpression reference(QStringLiteral("(href|src)=\"([^\"]*)\""));
    int links = 0, pictures = 0;
    QStringList shown;
    for (const THelpChapter &c : HelpChapters()) {
        const QString html = HelpPageHtml(c.Name);
        for (auto it = reference.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QUrl url(m.captured(2));
            const QString where = c.Name + QStringLiteral(": ") + m.captured(2);
            // A reference with a scheme leaves the manual and is only checked to be https or
            // mailto.
            if (!url.scheme().isEmpty()) {
                EXPECT_TRUE(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("mailto"))
                    << where.toStdString();
                continue;
            }
            EXPECT_FALSE(url.hasFragment()) << where.toStdString() << ": the pages have no anchors";
            const QString path = url.path();
            EXPECT_FALSE(path.endsWith(QLatin1String(".md"))) << where.toStdString() << ": a link to the source";
            // A relative reference must resolve against :/manual/ to a file that exists.
            EXPECT_TRUE(QFileInfo::exists(QStringLiteral(":/manual/") + path)) << where.toStdString();
            // A picture must also be in the source tree and decode as an image; an href counts as
            // a link only when it names an .html page.
            if (m.captured(1) == QLatin1String("src")) {
                ++pictures;
                shown.append(path);
                EXPECT_TRUE(QFileInfo::exists(QStringLiteral(BLANKER_SOURCE_DIR "/docs/manual/") + path))
                    << where.toStdString();
                EXPECT_FALSE(QImage(QStringLiteral(":/manual/") + path).isNull()) << where.toStdString();
            } else if (path.endsWith(QLatin1String(".html"))) {
                ++links;
            }
        }
    }
    // Lower bounds, so that a regular expression matching nothing could not pass the test.
    EXPECT_GT(links, 20);
    EXPECT_GT(pictures, 10);
    // No picture is kept that no chapter shows.
    for (const QString &file : QDir(QStringLiteral(BLANKER_SOURCE_DIR "/docs/manual/pictures")).entryList(QDir::Files))
        EXPECT_TRUE(shown.contains(QStringLiteral("pictures/") + file)) << file.toStdString();
}

// HelpChapterFor goes first by the focused widget and its parents' object names, then by the tab
// in front. The widgets here are never shown, so only their names and parentage count.
TEST(Manual, ChapterOfTheFocusIsTheWindowsOrElseTheTabs)
{
    QWidget main;
    main.setObjectName(QStringLiteral("MainF"));
    auto *panel = new QWidget(&main);
    panel->setObjectName(QStringLiteral("AdaptToPrinterPanel"));
    auto *edit = new QLineEdit(panel);
    auto *list = new QWidget(&main);
    QWidget dialog;
    dialog.setObjectName(QStringLiteral("SharedDataF"));
    auto *memo = new QPlainTextEdit(&dialog);
    QWidget journal, groups, font;
    journal.setObjectName(QStringLiteral("PrintJournalWindow"));
    groups.setObjectName(QStringLiteral("GroupListWindow"));
    font.setObjectName(QStringLiteral("FontDlg"));
    auto *records = new QWidget(&journal);
    auto *table = new QWidget(&groups);
    struct Case {
        const QWidget *focus;
        const char *tab;
        const char *chapter;
    };
    // edit sits in AdaptToPrinterPanel inside MainF, while list sits directly in MainF, so the tab
    // decides for it; font is its own focus widget.
    const Case cases[] = {
        {edit, "tshData", "printing"},      // a panel wins over the tab
        {list, "tshData", "import"},        // else the tab in front
        {list, "tshMaket", "layout"},
        {memo, "tshPrint", "shared-data"},  // a window of its own
        {records, "tshData", "journal"},    // the print journal
        {table, "tshData", "group-list"},   // several groups
        {&font, "tshData", "fonts"},
        {nullptr, "tshView", "preview"},    // nothing has the focus
        {list, "tshUnknown", "index"},      // a tab without a chapter: the first page
    };
    for (const Case &c : cases)
        EXPECT_EQ(HelpChapterFor(c.focus, QLatin1String(c.tab)), QLatin1String(c.chapter)) << c.chapter;
}

namespace {

// Each test runs against a started main window over a fresh temporary folder, and URLs the program
// opens are recorded instead of being passed to the desktop.
class HelpWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnswerWith(Window, Messages);
        // Every URL the program asks to open lands in Opened and counts as opened.
        Window.updates()->OpenUrlHook = [this](const QUrl &url) {
            Opened.append(url);
            return true;
        };
        // A fatal failure here skips the test body.
        ASSERT_TRUE(ShowStarted(Window));
    }
    void TearDown() override
    {
        // A test that opens an outside link on purpose must therefore clear Opened before it ends,
        // as LinksContentsBackAndForward does.
        EXPECT_TRUE(Opened.isEmpty()) << "the manual went outside the program";
    }
    THelpWindow *Help() const { return Window.updates()->help()->window(); }
    QTabWidget *Tabs() const { return Window.findChild<QTabWidget *>(QStringLiteral("sPageControl1")); }

    // Declared in the order they are built: State takes its folders from Dir and Window takes
    // State, and members are initialised in declaration order.
    QTemporaryDir Dir;
    TAppState State{FoldersIn(Dir)};
    TMainF Window{State};
    QStringList Messages;
    QList<QUrl> Opened;
};

} // namespace

// Each tab in turn is brought forward, the focus is put on the pupil list and F1 is pressed there.
// The manual must then be visible on the tab's chapter, with the window title and the page both
// starting with that chapter's title.
TEST_F(HelpWindow, F1OnEveryTabOpensItsChapter)
{
    const std::pair<const char *, const char *> tabs[] = {
        {"tshData", "Оціночна відомість та імпорт групи"},
        {"tshMarks", "Оцінки та їх розшифровка"},
        {"tshView", "Попередній перегляд"},
        {"tshMaket", "Макет: лінії макета"},
        {"tshPrint", "Друк"},
        {"tshHelp", "Оновлення та відомості про програму"},
    };
    // The table must cover every tab, so a new tab without an entry fails here.
    EXPECT_EQ(Tabs()->count(), int(std::size(tabs)));
    auto *pupils = Window.findChild<QWidget *>(QStringLiteral("lbPupils"));
    for (const auto &[tab, title] : tabs) {
        Tabs()->setCurrentWidget(Window.findChild<QWidget *>(QLatin1String(tab)));
        // Activated before the focus is set, so the focus and the key press go to the main window.
        Window.activateWindow();
        pupils->setFocus();
        QTest::keyClick(pupils, Qt::Key_F1);
        ASSERT_NE(Help(), nullptr) << tab;
        EXPECT_TRUE(Help()->isVisible()) << tab;
        EXPECT_EQ(TitleOf(Help()->currentChapter()), QString::fromUtf8(title)) << tab;
        EXPECT_TRUE(Help()->windowTitle().startsWith(QString::fromUtf8(title) + QStringLiteral(" — Довідка")))
            << Help()->windowTitle().toStdString();
        // The page shown is the chapter, its heading first.
        EXPECT_TRUE(Help()->tbPage->toPlainText().startsWith(QString::fromUtf8(title))) << tab;
    }
    // The question mark over the tips is the same command.
    Tabs()->setCurrentWidget(Window.findChild<QWidget *>(QStringLiteral("tshMarks")));
    // The small button carries acHelp itself, so its click must open the marks chapter that the
    // tab gives.
    auto *small = Window.findChild<QToolButton *>(QStringLiteral("btnHelpSmall"));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->defaultAction(), Window.action(QStringLiteral("acHelp")));
    pupils->setFocus();
    small->click();
    EXPECT_EQ(Help()->currentChapter(), QStringLiteral("marks"));
    // Nothing may have landed in Messages during the whole test.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

TEST_F(HelpWindow, F1InAPanelOrAModalWindowOpensItsChapterAboveIt)
{
    // The floating panel of the institution name.
    Window.action(QStringLiteral("acSchoolName"))->trigger();
    auto *school = Window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"));
    ASSERT_NE(school, nullptr);
    // Waits up to 5 s for the panel to become visible before focusing its field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return school->isVisible(); }, 5000));
    school->setFocus();
    QTest::keyClick(school, Qt::Key_F1);
    ASSERT_NE(Help(), nullptr);
    EXPECT_EQ(Help()->currentChapter(), QStringLiteral("school-name"));
    // Triggering the same command again closes the panel.
    Window.action(QStringLiteral("acSchoolName"))->trigger();

    // The shared-data window is modal: the manual opens over it, as its own
    // window, so that it can be read and searched while the window is open.
    TSharedDataF *shared = Window.sharedDataCommands()->sharedDataWindow();
    ASSERT_NE(shared, nullptr);
    QString chapter;
    QWidget *owner = nullptr;
    // The lambda runs while the shared-data window is open; chapter and owner are copied out so
    // they can be checked after it has closed.
    RunModal(Window, *shared, "acSharedData", [&] {
        QWidget *focus = shared->focusWidget() ? shared->focusWidget() : shared;
        QTest::keyClick(focus, Qt::Key_F1);
        if (Help()) {
            chapter = Help()->currentChapter();
            owner = Help()->parentWidget();
        }
    }, "btnSharedDataCancel");
    EXPECT_EQ(chapter, QStringLiteral("shared-data"));
    // The manual was re-parented to the modal window rather than kept under the main window.
    EXPECT_EQ(owner, shared);
    // Back in the main window the manual is the main window's again.
    Window.action(QStringLiteral("acHelp"))->trigger();
    // acHelp from the main window takes the manual back under it.
    EXPECT_EQ(Help()->parentWidget(), &Window);
}

// For each floating panel, its opening command is triggered on its tab, and the "?" in the panel
// must switch the manual to the panel's chapter.
TEST_F(HelpWindow, TheQuestionMarkOfEveryPanelOpensItsChapter)
{
    // The floating panels: opened by their command, the "?" in them clicked.
    struct Case {
        const char *tab;
        const char *command;
        const char *panel;
        const char *chapter;
    };
    const Case cases[] = {
        {"tshData", "acSchoolName", "SchoolNamePanel", "school-name"},
        {"tshMarks", "acMark5Names", "MarkNamesPanel", "marks"},
        {"tshMarks", "acEctsScale", "EctsScalePanel", "marks"},
        {"tshPrint", "acAdaptToPrinter", "AdaptToPrinterPanel", "printing"},
    };
    for (const Case &c : cases) {
        // The tab's chapter first, so that a "?" that opened it would be seen.
        Tabs()->setCurrentWidget(Window.findChild<QWidget *>(QStringLiteral("tshView")));
        // preview is the chapter of none of the panels, so a "?" that did nothing would leave it
        // there and fail the check.
        Window.updates()->help()->ShowChapter(QStringLiteral("preview"));
        Tabs()->setCurrentWidget(Window.findChild<QWidget *>(QLatin1String(c.tab)));
        QAction *open = Window.action(QLatin1String(c.command));
        ASSERT_NE(open, nullptr) << c.command;
        // A disabled or hidden command is enabled by checking cbUseECTS; the assertion after it
        // fails for any command that stays disabled.
        if (!open->isEnabled() || !open->isVisible()) {
            // The ECTS panel needs the 100-point scale.
            auto *ects = Window.findChild<QCheckBox *>(QStringLiteral("cbUseECTS"));
            ASSERT_NE(ects, nullptr);
            ects->setChecked(true);
        }
        ASSERT_TRUE(open->isEnabled()) << c.command;
        open->trigger();
        auto *panel = Window.findChild<QWidget *>(QLatin1String(c.panel));
        ASSERT_NE(panel, nullptr) << c.panel;
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 5000)) << c.panel;
        auto *question = panel->findChild<QToolButton *>(QStringLiteral("btnPanelHelp"));
        ASSERT_NE(question, nullptr) << c.panel;
        EXPECT_EQ(question->accessibleName(), QStringLiteral("Довідка")) << c.panel;
        // The "?" takes no focus, so clicking it leaves the focus in the panel's fields.
        EXPECT_EQ(question->focusPolicy(), Qt::NoFocus) << c.panel;
        question->click();
        EXPECT_EQ(Help()->currentChapter(), QLatin1String(c.chapter)) << c.panel;
        // A panel still open is closed, so the next case starts with none shown.
        if (panel->isVisible())
            open->trigger(); // closes it again
    }
    // A modal window: its "?" opens the manual above it.
    TSharedDataF *shared = Window.sharedDataCommands()->sharedDataWindow();
    QString chapter;
    RunModal(Window, *shared, "acSharedData", [&] {
        // If the modal window has no "?", nothing is clicked and the chapter stays on printing
        // from the last panel case, so the check below fails.
        if (auto *question = shared->findChild<QToolButton *>(QStringLiteral("btnPanelHelp")))
            question->click();
        chapter = Help()->currentChapter();
    }, "btnSharedDataCancel");
    EXPECT_EQ(chapter, QStringLiteral("shared-data"));
}

TEST_F(HelpWindow, SearchFindsTheCalibrationAndMarksIt)
{
    Window.updates()->help()->ShowChapter(QStringLiteral("index"));
    THelpWindow *help = Help();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->tvContents->isVisible());
    EXPECT_FALSE(help->lbFound->isVisible());
    // Setting the text alone runs the search; the first hit must be printing, whose name is kept
    // in the item's UserRole.
    help->edSearch->setText(QStringLiteral("Калібрування")); // as typed: QTest types ASCII only
    EXPECT_TRUE(help->lbFound->isVisible());
    EXPECT_FALSE(help->tvContents->isVisible());
    ASSERT_GT(help->lbFound->count(), 0);
    EXPECT_EQ(help->lbFound->item(0)->data(Qt::UserRole).toString(), QStringLiteral("printing"))
        << help->lbFound->item(0)->text().toStdString();
    // Return in the field opens the first hit, and its page must carry extra selections, the first
    // of which is the word, compared in lower case.
    QTest::keyClick(help->edSearch, Qt::Key_Return);
    EXPECT_EQ(help->currentChapter(), QStringLiteral("printing"));
    const QList<QTextEdit::ExtraSelection> marks = help->tbPage->extraSelections();
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks.first().cursor.selectedText().toLower(), QStringLiteral("калібрування"));

    // Another form of a word finds what the form in the manual finds; several
    // words find the chapters that have them all.
    const struct {
        const char *typed;
        const char *first; // the chapter found first
    } forms[] = {
        {"помилки", "check"},        {"помилка", "check"},   {"журналу", "journal"},
        {"скан", "scan"},            {"зіпсований", "journal"}, {"зіпсований аркуш", "journal"},
        {"спільних даних", "shared-data"},
    };
    // Search is called directly; for each form, the first hit must be the chapter given.
    for (const auto &f : forms) {
        help->Search(QString::fromUtf8(f.typed));
        ASSERT_GT(help->lbFound->count(), 0) << f.typed;
        EXPECT_EQ(help->lbFound->item(0)->data(Qt::UserRole).toString(), QString::fromUtf8(f.first))
            << f.typed << ": " << help->lbFound->item(0)->text().toStdString();
    }
    // Two forms of one word must give the same chapters in the same order.
    help->Search(QStringLiteral("помилка"));
    QStringList forOne, forOther;
    for (int i = 0; i < help->lbFound->count(); ++i)
        forOne << help->lbFound->item(i)->data(Qt::UserRole).toString();
    help->Search(QStringLiteral("помилки"));
    for (int i = 0; i < help->lbFound->count(); ++i)
        forOther << help->lbFound->item(i)->data(Qt::UserRole).toString();
    EXPECT_EQ(forOne, forOther);
    // Every hit for two words must contain both in its HTML, the second by its stem каліб, so that
    // any form of it counts.
    help->Search(QStringLiteral("журнал калібрування"));
    for (int i = 0; i < help->lbFound->count(); ++i) {
        const QString name = help->lbFound->item(i)->data(Qt::UserRole).toString();
        const QString chapter = HelpPageHtml(name).toLower();
        EXPECT_TRUE(chapter.contains(QStringLiteral("журнал")) && chapter.contains(QStringLiteral("каліб"))) << name.toStdString();
    }

    // A word that is nowhere: said so, nothing to open.
    help->Search(QStringLiteral("абракадабра"));
    // A single item that cannot be selected or clicked says nothing was found, and the shown
    // chapter stays printing.
    ASSERT_EQ(help->lbFound->count(), 1);
    EXPECT_EQ(help->lbFound->item(0)->text(), QStringLiteral("Нічого не знайдено"));
    EXPECT_EQ(help->lbFound->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(help->currentChapter(), QStringLiteral("printing"));
    // An empty field brings the contents back and the marks go.
    help->Search(QString());
    EXPECT_TRUE(help->tvContents->isVisible());
    EXPECT_TRUE(help->tbPage->extraSelections().isEmpty());
}

// Tests the page history through links, the contents tree and the pictures' width, and checks that
// outside links go to the desktop.
TEST_F(HelpWindow, LinksContentsBackAndForward)
{
    Window.updates()->help()->ShowChapter(QStringLiteral("index"));
    THelpWindow *help = Help();
    ASSERT_NE(help, nullptr);
    // Nothing was visited before index, so Back starts disabled.
    EXPECT_FALSE(help->btnBack->isEnabled());
    // A link of the contents page, as a click gives it.
    Q_EMIT help->tbPage->anchorClicked(QUrl(QStringLiteral("troubleshooting.html")));
    EXPECT_EQ(help->currentChapter(), QStringLiteral("troubleshooting"));
    // The contents tree follows the page shown.
    EXPECT_EQ(help->tvContents->currentItem()->text(0), QStringLiteral("Якщо щось не так"));
    // and one from there on.
    Q_EMIT help->tbPage->anchorClicked(QUrl(QStringLiteral("printing.html")));
    EXPECT_EQ(help->currentChapter(), QStringLiteral("printing"));
    EXPECT_TRUE(help->btnBack->isEnabled());
    // Back twice returns through troubleshooting to index; Forward then goes to troubleshooting
    // again.
    help->btnBack->click();
    EXPECT_EQ(help->currentChapter(), QStringLiteral("troubleshooting"));
    EXPECT_TRUE(help->btnForward->isEnabled());
    help->btnBack->click();
    EXPECT_EQ(help->currentChapter(), QStringLiteral("index"));
    help->btnForward->click();
    EXPECT_EQ(help->currentChapter(), QStringLiteral("troubleshooting"));
    // The contents tree opens what is chosen in it; nested chapters are
    // under their parent.
    QTreeWidgetItem *structure = nullptr;
    // Walks the whole tree, nested items included, for the item whose UserRole is structure.
    for (QTreeWidgetItemIterator it(help->tvContents); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("structure"))
            structure = *it;
    ASSERT_NE(structure, nullptr);
    ASSERT_NE(structure->parent(), nullptr);
    EXPECT_EQ(structure->parent()->data(0, Qt::UserRole).toString(), QStringLiteral("layout"));
    // Making the item current opens its chapter; btnContents then goes back to index.
    help->tvContents->setCurrentItem(structure);
    EXPECT_EQ(help->currentChapter(), QStringLiteral("structure"));
    help->btnContents->click();
    EXPECT_EQ(help->currentChapter(), QStringLiteral("index"));

    // Pictures come from the resources and fit the page's width, also after
    // the window has been made narrower.
    for (const int width : {1000, 640}) {
        help->resize(width, 600);
        // The wait lets the resize settle before the chapter is shown again.
        QTest::qWait(400);
        help->ShowChapter(QStringLiteral("printing"));
        const int room = help->tbPage->viewport()->width();
        int pictures = 0;
        for (QTextBlock block = help->tbPage->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                ++pictures;
                const QTextImageFormat image = format.toImageFormat();
                const QImage loaded = help->tbPage->document()
                                          ->resource(QTextDocument::ImageResource, QUrl(image.name()))
                                          .value<QImage>();
                EXPECT_FALSE(loaded.isNull()) << image.name().toStdString();
                // The width the page gives a picture, or its own width when the format sets none,
                // must be more than half the viewport and no wider than it.
                const double shown = image.width() > 0 ? image.width() : loaded.width();
                EXPECT_LE(shown, room) << image.name().toStdString() << " at " << width;
                EXPECT_GT(shown, room / 2) << image.name().toStdString() << " at " << width;
            }
        }
        // printing shows exactly two pictures at both widths.
        EXPECT_EQ(pictures, 2) << width;
    }

    // An outside link goes to the desktop, not into the window.
    Q_EMIT help->tbPage->anchorClicked(QUrl(QStringLiteral("https://www.debian.org/")));
    // The hook recorded the link and the page did not change; Opened is cleared so that TearDown
    // still passes.
    EXPECT_EQ(Opened, QList<QUrl>{QUrl(QStringLiteral("https://www.debian.org/"))});
    EXPECT_EQ(help->currentChapter(), QStringLiteral("printing"));
    Opened.clear();
}

TEST_F(HelpWindow, EscapeClosesTheManualAfterEmptyingTheSearch)
{
    Window.updates()->help()->ShowChapter(QStringLiteral("index"));
    THelpWindow *help = Help();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    help->edSearch->setFocus();
    help->Search(QStringLiteral("журнал"));
    // Escape in the search field first empties it with the manual still open; a second Escape
    // hides it.
    QTest::keyClick(help->edSearch, Qt::Key_Escape);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->edSearch->text().isEmpty());
    QTest::keyClick(help->edSearch, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());

    // From the page too, and F1 brings it back.
    Window.updates()->help()->ShowChapter(QStringLiteral("printing"));
    ASSERT_TRUE(help->isVisible());
    help->tbPage->setFocus();
    // On the page a single Escape hides the manual, and ShowChapter shows the same window again.
    QTest::keyClick(help->tbPage, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    Window.updates()->help()->ShowChapter(QStringLiteral("printing"));
    EXPECT_TRUE(help->isVisible());
}
