#pragma once
// The user manual inside the program: the window "Довідка" and what opens it.
//
// The manual's pages are HTML made from docs/manual/*.md at build time and
// built into the program under ":/manual/"; no browser and no network are
// needed. The contents tree follows the list of links of the first page
// (index.html), nested as its lists are (help/help_manual.h). The search looks through the text
// of every chapter as it is typed, by words in any of their forms (all the
// words typed, anywhere in the chapter); a found chapter opens with the
// words marked. Escape closes the window (in a filled search field, it first
// empties it). Back and forward go over the pages seen; a link to another chapter
// opens it in the window, an outside link (http, mailto) goes to the desktop.
//
// F1 opens the chapter of what has the focus: a secondary window or panel
// (named by its object name) or else the main window's current ribbon tab.
// In a modal window, where the main window's F1 does not reach, THelp catches
// the key itself, and the manual opens above that window so that it can be
// used while the window is open.

#include "help/help_manual.h"

#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace blanker {

// The chapter that tells about `focus`: the first window or panel among it
// and its parents that has a chapter, else the chapter of the ribbon tab
// named `currentTab`, else the first page.
QString HelpChapterFor(const QWidget *focus, const QString &currentTab);

// The "?" of a window or panel: opens the chapter of the window or panel it
// sits in (as F1 there would), through the program's THelp. It takes no
// focus, so the keyboard stays where it was.
QToolButton *NewHelpButton(QWidget *parent);

// The page view: pictures wider than the view are shown scaled down to it
// (the page is given their width as it is read).
class THelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override;
};

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);

    void ShowChapter(const QString &name);
    QString currentChapter() const;
    // Searches as if `text` were typed into the search field.
    void Search(const QString &text);

    // Outside links; without it they go to QDesktopServices.
    std::function<bool(const QUrl &)> OpenUrlHook;

    QLineEdit *edSearch = nullptr;
    QTreeWidget *tvContents = nullptr;
    QListWidget *lbFound = nullptr;
    THelpBrowser *tbPage = nullptr;
    QToolButton *btnBack = nullptr;
    QToolButton *btnForward = nullptr;
    QToolButton *btnContents = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LinkClicked(const QUrl &url);
    void PageShown(const QUrl &url);
    void MarkFound();

    TWordQuery FQuery;
    QTimer *FRefit = nullptr;
};

// Opens the manual: F1 anywhere in the program and the help command.
class THelp : public QObject {
    Q_OBJECT
public:
    // `currentTab` names the main window's ribbon tab in front.
    THelp(QWidget *mainWindow, std::function<QString()> currentTab);

    // The chapter of what has the focus now.
    void ShowContext();
    // The chapter of `widget`'s window or panel (a "?" button).
    void ShowFor(const QWidget *widget);
    // The program's THelp, while there is one.
    static THelp *Instance() { return FInstance; }
    ~THelp() override;
    void ShowChapter(const QString &name);
    // The window, once it has been opened; null before.
    THelpWindow *window() const { return FWindow; }

    std::function<bool(const QUrl &)> OpenUrlHook;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *FMainWindow;
    std::function<QString()> FCurrentTab;
    QPointer<THelpWindow> FWindow;
    static inline THelp *FInstance = nullptr;
};

} // namespace blanker
