/*
 * Implements the manual window and what opens it. THelp, parented to the main window, catches F1
 * in other windows through an application-wide event filter, maps the focused widget or the ribbon
 * tab to a chapter through HelpChapterFor, and creates one THelpWindow on first use or re-parents
 * it above a modal window. THelpWindow shows pages from the resources through THelpBrowser, which
 * gives oversized pictures a width as each page is read; a change of the view's width restarts a
 * timer that reloads the page. Search fills the found list from SearchHelp, and MarkFound
 * highlights FindInHelpPage's words after each page shown, search and reload.
 */
#include "help/ui/help_window.h"

#include "text/word_search.h"
#include "window/icons.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace blanker {

namespace {

// "printing" becomes "qrc:/manual/printing.html"; PageName turns it back.
QUrl PageUrl(const QString &name)
{
    return QUrl(QStringLiteral("qrc:/manual/") + name + QStringLiteral(".html"));
}

// Only the last segment of the path is kept, so a fragment or query of the URL is dropped:
// "qrc:/manual/pdf.html#export" gives "pdf".
QString PageName(const QUrl &url)
{
    QString name = url.path().section(u'/', -1);
    if (name.endsWith(QLatin1String(".html")))
        name.chop(5);
    return name;
}

} // namespace

// The walk starts at `focus` and goes up through its parents, so a named panel inside a named
// dialog wins over the dialog. A null `focus` goes straight to the tab table, and an unknown or
// empty tab gives "index".
QString HelpChapterFor(const QWidget *focus, const QString &currentTab)
{
    static const QHash<QString, QString> windows = {
        {QStringLiteral("SharedDataF"), QStringLiteral("shared-data")},
        {QStringLiteral("StructureF"), QStringLiteral("structure")},
        {QStringLiteral("SchoolNamePanel"), QStringLiteral("school-name")},
        {QStringLiteral("MarkNamesPanel"), QStringLiteral("marks")},
        {QStringLiteral("EctsScalePanel"), QStringLiteral("marks")},
        {QStringLiteral("FontDlg"), QStringLiteral("fonts")},
        {QStringLiteral("AdaptToPrinterPanel"), QStringLiteral("printing")},
        {QStringLiteral("PdfExportPanel"), QStringLiteral("pdf")},
        {QStringLiteral("GroupCheckPanel"), QStringLiteral("check")},
        {QStringLiteral("PrintJournalWindow"), QStringLiteral("journal")},
        {QStringLiteral("GroupListWindow"), QStringLiteral("group-list")},
        {QStringLiteral("ScanFitReport"), QStringLiteral("scan")},
        {QStringLiteral("AboutBox"), QStringLiteral("updates")},
        {QStringLiteral("UpdateSiteDialog"), QStringLiteral("updates")},
    };
    static const QHash<QString, QString> tabs = {
        {QStringLiteral("tshData"), QStringLiteral("import")},
        {QStringLiteral("tshMarks"), QStringLiteral("marks")},
        {QStringLiteral("tshView"), QStringLiteral("preview")},
        {QStringLiteral("tshMaket"), QStringLiteral("layout")},
        {QStringLiteral("tshPrint"), QStringLiteral("printing")},
        {QStringLiteral("tshHelp"), QStringLiteral("updates")},
    };
    for (const QWidget *w = focus; w; w = w->parentWidget()) {
        const auto found = windows.constFind(w->objectName());
        if (found != windows.cend())
            return *found;
    }
    return tabs.value(currentTab, QStringLiteral("index"));
}

QVariant THelpBrowser::loadResource(int type, const QUrl &name)
{
    // Only HTML pages are rewritten; pictures and other resources come back as the base class
    // loaded them.
    QVariant resource = QTextBrowser::loadResource(type, name);
    if (type != QTextDocument::HtmlResource)
        return resource;
    // A picture wider than the view gets the view's width; the page is read
    // again whenever the view's width changes.
    QString html = resource.userType() == QMetaType::QString ? resource.toString()
                                                             : QString::fromUtf8(resource.toByteArray());
    // Example: a viewport 700 px wide with a document margin of 4 gives 700 - 8 - 8 = 684.
    const int room = viewport()->width() - int(2 * document()->documentMargin()) - 8;
    static const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]+)\""));
    QString fitted;
    qsizetype from = 0;
    // Each match copies the HTML up to the closing quote of the src value, then the width
    // attribute is added right after it: `<img src="a.png">` becomes `<img src="a.png"
    // width="684">`.
    for (auto it = picture.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        fitted += QStringView(html).mid(from, m.capturedEnd() - from);
        from = m.capturedEnd();
        // The src is resolved against the page's URL and read from the resources by prefixing ':'
        // to its path; a picture that cannot be read gives width -1 and is left alone.
        const QUrl url = name.resolved(QUrl(m.captured(1)));
        const int width = QImageReader(QLatin1Char(':') + url.path()).size().width();
        // Below 200 px of room no width is forced at all.
        if (room >= 200 && width > room)
            fitted += QStringLiteral(" width=\"%1\"").arg(room);
    }
    // The HTML after the last picture, or all of it when there is none.
    fitted += QStringView(html).mid(from);
    return fitted;
}

THelpWindow::THelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Довідка — Бланкер"));
    setAccessibleName(QStringLiteral("Довідка"));
    auto *v = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    // Makes a button in the bar; the shortcut and its native text in the tooltip are added only
    // when `keys` is not empty, which leaves the contents button without one.
    const auto button = [this, bar](const QString &name, const QString &caption, const QString &theme,
                                    const QString &glyph, const QKeySequence &keys) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setAccessibleName(caption);
        b->setToolTip(keys.isEmpty() ? caption
                                     : QStringLiteral("%1 (%2)").arg(caption, keys.toString(QKeySequence::NativeText)));
        b->setIcon(CommandIcon(theme, glyph, QColor(0x2f, 0x6f, 0xb7)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (!keys.isEmpty())
            b->setShortcut(keys);
        bar->addWidget(b);
        return b;
    };
    btnBack = button(QStringLiteral("btnBack"), QStringLiteral("Назад"), QStringLiteral("go-previous"),
                     QStringLiteral("←"), QKeySequence(QKeySequence::Back));
    btnForward = button(QStringLiteral("btnForward"), QStringLiteral("Вперед"), QStringLiteral("go-next"),
                        QStringLiteral("→"), QKeySequence(QKeySequence::Forward));
    btnContents = button(QStringLiteral("btnContents"), QStringLiteral("Зміст"), QStringLiteral("go-home"),
                         QStringLiteral("☰"), {});
    bar->addSpacing(12);
    auto *searchLabel = new QLabel(QStringLiteral("Пошук:"), this);
    bar->addWidget(searchLabel);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setAccessibleName(QStringLiteral("Пошук у довідці"));
    edSearch->setPlaceholderText(QStringLiteral("слово чи кілька слів, наприклад «зіпсований аркуш»"));
    edSearch->setClearButtonEnabled(true);
    searchLabel->setBuddy(edSearch);
    bar->addWidget(edSearch, 1);
    v->addLayout(bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitHelp"));
    split->setChildrenCollapsible(false);
    auto *left = new QWidget(split);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    tvContents = new QTreeWidget(left);
    tvContents->setObjectName(QStringLiteral("tvContents"));
    tvContents->setAccessibleName(QStringLiteral("Зміст"));
    tvContents->setHeaderHidden(true);
    tvContents->setRootIsDecorated(true);
    lbFound = new QListWidget(left);
    lbFound->setObjectName(QStringLiteral("lbFound"));
    lbFound->setAccessibleName(QStringLiteral("Знайдені розділи"));
    lbFound->hide();
    lv->addWidget(tvContents);
    lv->addWidget(lbFound);
    tbPage = new THelpBrowser(split);
    tbPage->setObjectName(QStringLiteral("tbPage"));
    tbPage->setAccessibleName(QStringLiteral("Сторінка довідки"));
    // The browser follows no link itself: every click goes to LinkClicked, which chooses between a
    // chapter and the desktop.
    tbPage->setOpenLinks(false);
    tbPage->document()->setDefaultStyleSheet(
        QStringLiteral("h1 { font-size: x-large; } h2 { font-size: large; } "
                       "code, pre { background-color: #f2f2f2; } "
                       "th, td { padding: 3px; } p.contents { margin-top: 18px; }"));
    split->addWidget(left);
    split->addWidget(tbPage);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 740});
    v->addWidget(split, 1);

    // The contents tree, nested as the first page's lists.
    QList<QTreeWidgetItem *> parents;
    // `parents` holds the last item added on each level. Depth 0 and 1 both land at the top level,
    // and only items deeper than 0 are pushed, so the first page never gets children. Example:
    // index(0), printing(1), pdf(2), fonts(1) puts pdf under printing and fonts back at the top
    // level.
    for (const THelpChapter &c : HelpChapters()) {
        const int level = std::max(0, c.Depth - 1);
        while (parents.size() > level)
            parents.removeLast();
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(tvContents) : new QTreeWidgetItem(parents.last());
        item->setText(0, c.Title);
        item->setData(0, Qt::UserRole, c.Name);
        item->setToolTip(0, c.Title);
        if (c.Depth > 0)
            parents.append(item);
    }
    tvContents->expandAll();

    connect(tvContents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            ShowChapter(item->data(0, Qt::UserRole).toString());
    });
    // The "nothing found" row has no chapter name and is ignored.
    connect(lbFound, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item && !item->data(Qt::UserRole).toString().isEmpty())
            ShowChapter(item->data(Qt::UserRole).toString());
    });
    connect(edSearch, &QLineEdit::textChanged, this, &THelpWindow::Search);
    // Enter opens the first hit and moves the keyboard to the page; with only the "nothing found"
    // row, whose data is null, it does nothing.
    connect(edSearch, &QLineEdit::returnPressed, this, [this] {
        if (lbFound->isVisible() && lbFound->count() > 0 && !lbFound->item(0)->data(Qt::UserRole).isNull()) {
            lbFound->setCurrentRow(0);
            tbPage->setFocus();
        }
    });
    connect(tbPage, &QTextBrowser::anchorClicked, this, &THelpWindow::LinkClicked);
    // sourceChanged comes for setSource, back and forward alike, so PageShown keeps the tree,
    // title and marks in step with every page.
    connect(tbPage, &QTextBrowser::sourceChanged, this, &THelpWindow::PageShown);
    connect(tbPage, &QTextBrowser::backwardAvailable, btnBack, &QWidget::setEnabled);
    connect(tbPage, &QTextBrowser::forwardAvailable, btnForward, &QWidget::setEnabled);
    connect(btnBack, &QToolButton::clicked, tbPage, &QTextBrowser::backward);
    connect(btnForward, &QToolButton::clicked, tbPage, &QTextBrowser::forward);
    connect(btnContents, &QToolButton::clicked, this, [this] { ShowChapter(QStringLiteral("index")); });
    // Both stay off until the browser reports some history.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);

    // Pictures are fitted to the page's width again after its width changed.
    FRefit = new QTimer(this);
    // Single-shot, restarted on each width change, so dragging the splitter or the window edge
    // leads to one reload 150 ms after the last change.
    FRefit->setSingleShot(true);
    FRefit->setInterval(150);
    connect(FRefit, &QTimer::timeout, this, [this] {
        if (tbPage->source().isEmpty())
            return;
        const int value = tbPage->verticalScrollBar()->value();
        tbPage->setExtraSelections({}); // they point into the page read before
        // reload reads the page through loadResource again with the new width; the scroll position
        // is kept across it, and MarkFound then adds the marks again.
        tbPage->reload();
        tbPage->verticalScrollBar()->setValue(value);
        MarkFound();
    });
    // The viewport is watched because its width is what loadResource measures.
    tbPage->viewport()->installEventFilter(this);

    const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // At most 1000 x 720, and at most nine tenths of the screen of the parent (or of the primary
    // screen).
    resize(std::min(1000, screen.width() * 9 / 10), std::min(720, screen.height() * 9 / 10));
}

void THelpWindow::ShowChapter(const QString &name)
{
    // A name with no page, such as a stale link, leaves the current page as it is.
    if (HelpPageHtml(name).isEmpty())
        return;
    // For the page already shown, only the marks are redone and the view scrolls to the first one,
    // e.g. when a new search picks the open chapter.
    if (currentChapter() == name && !tbPage->source().isEmpty()) {
        MarkFound();
        return;
    }
    tbPage->setSource(PageUrl(name));
}

QString THelpWindow::currentChapter() const
{
    // Empty while no page has been shown yet.
    return PageName(tbPage->source());
}

void THelpWindow::LinkClicked(const QUrl &link)
{
    // A relative link like "pdf.html" is resolved against the current page to
    // "qrc:/manual/pdf.html".
    const QUrl url = tbPage->source().resolved(link);
    if (url.scheme() == QLatin1String("qrc")) {
        ShowChapter(PageName(url));
        return;
    }
    // The hook is used when set, otherwise the desktop; a failure is shown with the link.
    const bool opened = OpenUrlHook ? OpenUrlHook(url) : QDesktopServices::openUrl(url);
    if (!opened)
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Не вдалося відкрити посилання %1: на цьому комп’ютері не налаштовано "
                                            "програми, яка його відкриває.")
                                 .arg(url.toDisplayString()));
}

void THelpWindow::PageShown(const QUrl &url)
{
    const QString name = PageName(url);
    // Selecting with the tree's signals blocked keeps currentItemChanged from calling ShowChapter
    // back; a page not in the tree leaves the selection as it was.
    for (QTreeWidgetItemIterator it(tvContents); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == name) {
            const QSignalBlocker block(tvContents);
            tvContents->setCurrentItem(*it);
            break;
        }
    }
    const QString title = HelpPageTitle(name);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Довідка — Бланкер")
                                   : QStringLiteral("%1 — Довідка — Бланкер").arg(title));
    MarkFound();
}

void THelpWindow::Search(const QString &text)
{
    // A call from outside puts the text into the field, whose textChanged calls here again with
    // equal text, so the work is done once.
    if (edSearch->text() != text) {
        edSearch->setText(text); // comes back here through textChanged
        return;
    }
    FQuery = TWordQuery(text);
    // Clearing and filling the list would otherwise change its current item and open chapters.
    const QSignalBlocker block(lbFound);
    lbFound->clear();
    lbFound->setVisible(!FQuery.isEmpty());
    // An empty query shows the contents tree again in place of the list.
    tvContents->setVisible(FQuery.isEmpty());
    if (FQuery.isEmpty()) {
        MarkFound();
        return;
    }
    const QList<THelpHit> hits = SearchHelp(FQuery);
    for (const THelpHit &h : hits) {
        // Shown as "Title (count)".
        auto *item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(h.Chapter.Title).arg(h.Count), lbFound);
        item->setData(Qt::UserRole, h.Chapter.Name);
        item->setToolTip(h.Chapter.Title);
    }
    if (hits.isEmpty()) {
        auto *none = new QListWidgetItem(QStringLiteral("Нічого не знайдено"), lbFound);
        // No flags, so the row cannot be selected or chosen.
        none->setFlags(Qt::NoItemFlags);
    }
    // Marks on the open page follow the new query too; an empty query clears them (the early
    // return above).
    MarkFound();
}

// Clears the marks when the query is empty and otherwise highlights every word FindInHelpPage
// returns.
void THelpWindow::MarkFound()
{
    QList<QTextEdit::ExtraSelection> marks;
    if (!FQuery.isEmpty()) {
        QTextCharFormat format;
        format.setBackground(QColor(0xff, 0xe5, 0x7a));
        for (const QTextCursor &c : FindInHelpPage(*tbPage->document(), FQuery))
            marks.append({c, format});
    }
    tbPage->setExtraSelections(marks);
    if (!marks.isEmpty()) {
        QTextCursor first = marks.first().cursor;
        first.clearSelection();
        tbPage->setTextCursor(first);
        tbPage->ensureCursorVisible();
        // The first mark a little below the top of the view, not at its bottom edge.
        QScrollBar *scroll = tbPage->verticalScrollBar();
        // Example: the mark's top at 500 px in a 600 px view with the bar at 1000 gives 1000 + 500
        // - 120 = 1380, so the mark sits 120 px below the top.
        scroll->setValue(scroll->value() + tbPage->cursorRect(first).top() - tbPage->viewport()->height() / 5);
    }
}

void THelpWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the manual; in the search field it first empties it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (edSearch->hasFocus() && !edSearch->text().isEmpty())
            edSearch->clear();
        else
            close();
        event->accept();
        return;
    }
    // Escape with a modifier and every other key go to the base class.
    QWidget::keyPressEvent(event);
}

bool THelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Height changes are ignored, since only the width decides the pictures' widths.
    if (watched == tbPage->viewport() && event->type() == QEvent::Resize
        && static_cast<QResizeEvent *>(event)->oldSize().width() != static_cast<QResizeEvent *>(event)->size().width())
        FRefit->start();
    return QWidget::eventFilter(watched, event);
}

QToolButton *NewHelpButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("btnPanelHelp"));
    b->setText(QStringLiteral("?"));
    b->setAccessibleName(QStringLiteral("Довідка"));
    b->setToolTip(QStringLiteral("Довідка (F1)"));
    b->setIcon(CommandIcon(QStringLiteral("help-contents"), QStringLiteral("?"), QColor(0x2f, 0x6f, 0xb7)));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Does nothing while no THelp exists; ShowFor starts from the button, so HelpChapterFor finds
    // the panel or window it sits in.
    QObject::connect(b, &QToolButton::clicked, b, [b] {
        if (THelp *help = THelp::Instance())
            help->ShowFor(b);
    });
    return b;
}

THelp::THelp(QWidget *mainWindow, std::function<QString()> currentTab)
    : QObject(mainWindow)
    , FMainWindow(mainWindow)
    , FCurrentTab(std::move(currentTab))
{
    // The filter on the application sees key presses for every widget; the newest THelp becomes
    // the instance.
    qApp->installEventFilter(this);
    FInstance = this;
}

THelp::~THelp()
{
    // Only the instance that is still current clears it.
    if (FInstance == this)
        FInstance = nullptr;
}

void THelp::ShowContext()
{
    const QWidget *focus = QApplication::focusWidget();
    // With no focused widget, the active modal window is used, if there is one.
    if (!focus)
        focus = QApplication::activeModalWidget();
    ShowFor(focus);
}

void THelp::ShowFor(const QWidget *widget)
{
    ShowChapter(HelpChapterFor(widget, FCurrentTab ? FCurrentTab() : QString()));
}

void THelp::ShowChapter(const QString &name)
{
    // Above a modal window the manual is that window's own, or it could not
    // be used until the window closes.
    QWidget *owner = QApplication::activeModalWidget();
    // Without a modal window, or when the modal window is the manual, the main window owns it.
    if (!owner || owner == FWindow)
        owner = FMainWindow;
    if (!FWindow) {
        FWindow = new THelpWindow(owner);
        // The hook reads THelp's own OpenUrlHook at each click, so setting it later still applies.
        FWindow->OpenUrlHook = [this](const QUrl &url) {
            return OpenUrlHook ? OpenUrlHook(url) : QDesktopServices::openUrl(url);
        };
    } else if (FWindow->parentWidget() != owner) {
        const QRect where = FWindow->geometry();
        // setParent hides the window; the geometry saved before is put back, and show below makes
        // it visible again.
        FWindow->setParent(owner, Qt::Window);
        FWindow->setGeometry(where);
    }
    FWindow->show(); // first: the page fits its pictures to the shown width
    FWindow->ShowChapter(name);
    FWindow->raise();
    FWindow->activateWindow();
}

bool THelp::eventFilter(QObject *watched, QEvent *event)
{
    // F1 in a window of the program other than the main window (whose own
    // command has the key) and the manual itself.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
        const QWidget *window = static_cast<QWidget *>(watched)->window();
        // Returning true keeps F1 from reaching the window itself.
        if (window != FMainWindow && window != FWindow) {
            ShowContext();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace blanker
