/*
 * Drives a started main window through the "Оцінювання" ribbon tab and checks that its controls,
 * the mark-names and ECTS-scale panels, the application state and the preview agree. Each test
 * gets a fresh fixture: a temporary user folder, a TAppState over it, and a TMainF whose message
 * boxes are answered and recorded in messages. The tests act as a user would, by clicking,
 * triggering actions and picking from drop-downs. They then read back state.Marks, GetMarkText
 * results and the preview's data image, and compare images taken before and after a change to tell
 * whether the marks were redrawn. The last test starts a second window over the same folders to
 * see the options come back.
 */
#include "app/ui/main_window.h"
#include "import/ui/import_commands.h"
#include "marks/mark_text.h"
#include "marks/ui/ects_scale_panel.h"
#include "marks/ui/mark_names_panel.h"
#include "marks/ui/marks_tab.h"
#include "preview/ui/preview.h"
#include "preview/ui/preview_panel.h"
#include "render/pdf_export.h"
#include "window/radio_group.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include "pdf_words.h"
#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

namespace {
// BLANKER_BIN_DIR is a string literal fixed at build time and joined to "/sample/" by literal
// concatenation, so only the file name is appended at run time.
QString Sample(const char *name)
{
    return QStringLiteral(BLANKER_BIN_DIR "/sample/") + QLatin1String(name);
}

// A started main window over a fresh user folder, with the controls of the
// "Оцінювання" tab at hand; message boxes are answered with OK and recorded.
class MarkSettingsWindowTest : public ::testing::Test {
protected:
    // Answering is installed before ShowStarted so that any box raised while the window starts is
    // answered with OK and lands in messages instead of blocking the test.
    MarkSettingsWindowTest()
    {
        AnswerWith(*window, messages);
        EXPECT_TRUE(ShowStarted(*window));
    }

    // A missing child records a non-fatal failure that names the control, and then returns null.
    template <typename T> T *Find(const char *name) const
    {
        T *w = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TRadioGroup *rgMarkSystem() const { return Find<TRadioGroup>("rgMarkSystem"); }
    TRadioGroup *rgMark12View() const { return Find<TRadioGroup>("rgMark12View"); }
    QCheckBox *cbUseECTS() const { return Find<QCheckBox>("cbUseECTS"); }
    QCheckBox *cbCreditsWithHours() const { return Find<QCheckBox>("cbCreditsWithHours"); }
    // The three order lists are named cbEctsOrder1 to cbEctsOrder3, so n runs from 1 to 3.
    QComboBox *Order(int n) const { return Find<QComboBox>(QStringLiteral("cbEctsOrder%1").arg(n).toLatin1().constData()); }
    QLabel *lblEctsExample() const { return Find<QLabel>("lblEctsExample"); }
    QAction *acMark5Names() const { return window->action(QStringLiteral("acMark5Names")); }
    QAction *acEctsScale() const { return window->action(QStringLiteral("acEctsScale")); }
    TMarkNamesPanel *namesPanel() const { return window->marksTab()->markNamesPanel(); }
    TEctsScalePanel *scalePanel() const { return window->marksTab()->ectsScalePanel(); }
    // The preview panel's data layer as an image; tests compare it across a change to see whether
    // the marks on the shown page were drawn anew.
    QImage Data() const { return window->preview()->panel()->DataImage(); }
    // The y of the ribbon's bottom edge in window coordinates; both panels are expected to open
    // with their top on this line.
    int RibbonBottom() const
    {
        auto *tabs = Find<QTabWidget>("sPageControl1");
        return tabs->mapTo(window.get(), QPoint(0, tabs->height())).y();
    }
    // Maps to window coordinates so that controls under different parents can still be put in
    // left-to-right order.
    int LeftOf(QWidget *w) const { return w->mapTo(window.get(), QPoint(0, 0)).x(); }
    // The user picks an item of an order list from its drop-down.
    void Choose(int n, int item) const
    {
        Order(n)->setCurrentIndex(item);
        // setCurrentIndex alone does not emit activated, which Qt emits only for a user's pick, so
        // it is emitted by hand; the order-list test relies on this to tell a drop-down pick from
        // a key change.
        Q_EMIT Order(n)->activated(item);
    }

    // Members are built in declaration order: state is made from dir and window from state, and
    // they are destroyed in reverse, so the window goes first.
    QTemporaryDir dir;
    TAppState state{FoldersIn(dir)};
    std::unique_ptr<TMainF> window = std::make_unique<TMainF>(state);
    QStringList messages;
};
} // namespace

// Checks the tab's captions, the left-to-right order of its controls, and the state it starts in
// before anything is imported or clicked.
TEST_F(MarkSettingsWindowTest, TabHoldsItsControlsInOrderWithTheirStartState)
{
    auto *tab = Find<QWidget>("tshMarks");
    auto *tabs = Find<QTabWidget>("sPageControl1");
    EXPECT_EQ(tabs->tabText(tabs->indexOf(tab)), QStringLiteral("Оцінювання"));
    tabs->setCurrentWidget(tab);

    // Left to right, rgMark12View taking the names button's place only on the 12-point scale.
    auto *btnMarkNames = Find<QToolButton>("btnMarkNames");
    auto *btnEctsScale = Find<QToolButton>("btnEctsScale");
    EXPECT_EQ(btnMarkNames->defaultAction(), acMark5Names());
    EXPECT_EQ(btnEctsScale->defaultAction(), acEctsScale());
    // The expected left-to-right order; the loop below checks each neighbouring pair, so one
    // control out of place fails at that pair.
    const QList<QWidget *> order{rgMarkSystem(), btnMarkNames, cbUseECTS(), btnEctsScale, cbCreditsWithHours(),
                                 Order(1), Order(2), Order(3)};
    for (qsizetype i = 1; i < order.size(); ++i)
        EXPECT_LT(LeftOf(order[i - 1]), LeftOf(order[i])) << order[i]->objectName().toStdString();

    EXPECT_EQ(rgMarkSystem()->title(), QStringLiteral("Шкала оцінювання"));
    EXPECT_EQ(rgMarkSystem()->Item(0)->text(), QStringLiteral("5 балів"));
    EXPECT_EQ(rgMarkSystem()->Item(1)->text(), QStringLiteral("12 балів"));
    EXPECT_EQ(rgMark12View()->Item(1)->text(), QStringLiteral("12 (Дванадцять)"));
    EXPECT_EQ(acMark5Names()->text(), QStringLiteral("Розшифровка оцінок..."));
    EXPECT_EQ(acEctsScale()->text(), QStringLiteral("Налаштування шкали ECTS..."));
    EXPECT_EQ(cbUseECTS()->text(), QStringLiteral("Використовувати\nшкалу ECTS"));
    EXPECT_EQ(cbCreditsWithHours()->text(), QStringLiteral("Друкувати кредити\nЄКТС разом \nз навчальним часом"));
    for (int n = 1; n <= 3; ++n) {
        // Asserted, because item 2 is read next and a shorter list would make that read invalid.
        ASSERT_EQ(Order(n)->count(), 4);
        EXPECT_EQ(Order(n)->itemText(0), QStringLiteral(" "));
        EXPECT_EQ(Order(n)->itemText(2), QStringLiteral("Відмінно"));
        // List n starts on item n, giving the default order 1, 2, 3: letter, word, number, which
        // yields the example "A/Відмінно/100"; item 0 is the blank entry that adds nothing.
        EXPECT_EQ(Order(n)->currentIndex(), n);
    }

    EXPECT_EQ(rgMarkSystem()->ItemIndex(), 0);
    EXPECT_TRUE(rgMarkSystem()->isEnabled());
    EXPECT_TRUE(rgMark12View()->isHidden());
    EXPECT_FALSE(btnMarkNames->isHidden());
    EXPECT_FALSE(cbUseECTS()->isChecked());
    EXPECT_FALSE(acEctsScale()->isEnabled());
    EXPECT_FALSE(btnEctsScale->isEnabled());
    EXPECT_FALSE(Order(1)->isEnabled());
    EXPECT_FALSE(lblEctsExample()->isEnabled());
    EXPECT_EQ(lblEctsExample()->text(), QStringLiteral("Приклад: A/Відмінно/100"));
    EXPECT_FALSE(namesPanel()->isVisible());
    EXPECT_FALSE(scalePanel()->isVisible());

    // The 12-point view stands between the scale and ECTS.
    rgMarkSystem()->Item(1)->click();
    // Showing rgMark12View relayouts the ribbon through posted events; flushing them first lets
    // the positions below reflect the new layout.
    QCoreApplication::sendPostedEvents(); // lay the ribbon out anew
    EXPECT_LT(LeftOf(rgMarkSystem()), LeftOf(rgMark12View()));
    EXPECT_LT(LeftOf(rgMark12View()), LeftOf(cbUseECTS()));
}

// Opens both panels, then walks every control in the tab and in each panel and requires a
// non-blank accessible name.
TEST_F(MarkSettingsWindowTest, EveryControlOfTheTabAndThePanelsHasAnAccessibleName)
{
    // Switching ECTS on comes before the scale action, because that action is disabled while ECTS
    // is off and triggering it then would not open the panel.
    window->action(QStringLiteral("acMark5Names"))->trigger();
    cbUseECTS()->click();
    acEctsScale()->trigger();
    for (QWidget *top : {Find<QWidget>("tshMarks"), static_cast<QWidget *>(namesPanel()),
                         static_cast<QWidget *>(scalePanel())}) {
        int checked = 0;
        for (QWidget *w : top->findChildren<QWidget *>()) {
            // Counted as controls are buttons, line edits, spin boxes, combo boxes, group boxes,
            // and any widget whose name starts with "lbl".
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                                 || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
                                 || qobject_cast<QGroupBox *>(w) || w->objectName().startsWith(QLatin1String("lbl"));
            if (!control || qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget()))
                continue; // the edit inside a spin edit is the spin edit's own
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
                << top->objectName().toStdString() << ": " << w->metaObject()->className() << " "
                << w->objectName().toStdString();
            ++checked;
        }
        // Requiring more than five checks per container keeps an empty or wrongly rooted search
        // from passing.
        EXPECT_GT(checked, 5) << top->objectName().toStdString();
    }
}

TEST_F(MarkSettingsWindowTest, EctsDecidesWhichControlsAreEnabled)
{
    // Switching a 5-point sheet to ECTS asks first, as the question test shows, so the answer is
    // changed to Yes here.
    AnswerWith(*window, messages, QMessageBox::Yes); // a 5-point sheet under ECTS all the same
    window->imports()->ImportSheet(Sample("sample-5.xlsx"));
    ASSERT_EQ(state.Pupils.size(), 25);
    // The back page is shown because that is where the marks are printed, so a change of scale
    // shows up in Data().
    window->preview()->ShowPage(pBack);
    const QImage fivePoint = Data();

    cbUseECTS()->click();
    EXPECT_TRUE(state.Marks.UseECTS);
    EXPECT_FALSE(rgMarkSystem()->isEnabled());
    EXPECT_TRUE(acEctsScale()->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("btnEctsScale")->isEnabled());
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(Order(n)->isEnabled()) << n;
    EXPECT_TRUE(lblEctsExample()->isEnabled());
    // The marks of the sheet are redrawn at once on the other scale.
    EXPECT_NE(Data(), fivePoint);

    cbUseECTS()->click();
    EXPECT_FALSE(state.Marks.UseECTS);
    EXPECT_TRUE(rgMarkSystem()->isEnabled());
    EXPECT_FALSE(acEctsScale()->isEnabled());
    EXPECT_FALSE(Order(2)->isEnabled());
    EXPECT_FALSE(lblEctsExample()->isEnabled());
    // Switching ECTS off restores exactly the 5-point image, so the redraw depends only on the
    // current options.
    EXPECT_EQ(Data(), fivePoint);
}

TEST_F(MarkSettingsWindowTest, TwelvePointScaleShowsItsViewAndClosesTheNamesPanel)
{
    AnswerWith(*window, messages, QMessageBox::Yes); // a 5-point sheet on the 12-point scale all the same
    window->imports()->ImportSheet(Sample("sample-5.xlsx"));
    window->preview()->ShowPage(pBack);
    const QImage words5 = Data();
    Find<QToolButton>("btnMarkNames")->click();
    ASSERT_TRUE(namesPanel()->isVisible());
    // The edit is typed but not confirmed with OK.
    namesPanel()->edMarkNames4->setText(QStringLiteral("не підтверджено"));

    rgMarkSystem()->Item(1)->click();
    EXPECT_EQ(state.Marks.MarkSystem, 1);
    EXPECT_FALSE(namesPanel()->isVisible());
    EXPECT_FALSE(acMark5Names()->isChecked());
    EXPECT_FALSE(acMark5Names()->isVisible());
    EXPECT_TRUE(Find<QToolButton>("btnMarkNames")->isHidden());
    EXPECT_FALSE(rgMark12View()->isHidden());
    // The names panel was closed by the scale switch, not by OK, so the stored word for "4" keeps
    // its old value.
    EXPECT_EQ(state.MarkNames().value(QStringLiteral("4")), QStringLiteral("Добре")); // closed unconfirmed
    const QImage words12 = Data();
    EXPECT_NE(words12, words5);

    rgMark12View()->Item(1)->click();
    EXPECT_EQ(state.Marks.Mark12View, 1);
    // View 1 on 12 points appends the number word in parentheses and keeps the mark's own dot:
    // "7." gives "7. (Сім)".
    EXPECT_EQ(GetMarkText(state.Marks, QStringLiteral("7.")), QStringLiteral("7. (Сім)"));
    EXPECT_NE(Data(), words12);

    rgMarkSystem()->Item(0)->click();
    EXPECT_EQ(state.Marks.MarkSystem, 0);
    EXPECT_TRUE(rgMark12View()->isHidden());
    EXPECT_TRUE(acMark5Names()->isVisible());
    EXPECT_FALSE(Find<QToolButton>("btnMarkNames")->isHidden());
    // Back on 5 points the image equals the first one, so neither the 12-point view nor the closed
    // panel left anything behind.
    EXPECT_EQ(Data(), words5);
}

TEST_F(MarkSettingsWindowTest, AnotherScaleForAFivePointGroupIsAskedAboutFirst)
{
    window->imports()->ImportSheet(Sample("sample-5.xlsx"));
    ASSERT_EQ(state.Pupils.size(), 25);
    window->preview()->ShowPage(pBack);
    const QImage fivePoint = Data();
    // Each case holds a trace label, the user action that picks another scale, and a fragment that
    // the question must contain.
    struct TCase {
        const char *what;
        std::function<void()> choose;
        QString prints;
    } cases[] = {
        {"ECTS", [&] { cbUseECTS()->click(); }, QStringLiteral("«5» буде надруковано як «F/Незадовільно/5»")},
        {"12 points", [&] { rgMarkSystem()->Item(1)->click(); }, QStringLiteral("12-бальна шкала: «5» буде надруковано як")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // No: the scale, the control and the preview stay.
        messages.clear();
        // No comes first: the choice must be rolled back both in the state and in the control the
        // user clicked.
        AnswerWith(*window, messages, QMessageBox::No);
        c.choose();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.prints)) << messages[0].toStdString();
        EXPECT_FALSE(state.Marks.UseECTS);
        EXPECT_EQ(state.Marks.MarkSystem, 0);
        EXPECT_FALSE(cbUseECTS()->isChecked());
        EXPECT_EQ(rgMarkSystem()->ItemIndex(), 0);
        EXPECT_EQ(Data(), fivePoint);
        // Yes: taken.
        AnswerWith(*window, messages, QMessageBox::Yes);
        c.choose();
        // Only the field that belongs to the case changes, so either one being set is enough.
        EXPECT_TRUE(state.Marks.UseECTS || state.Marks.MarkSystem == 1);
        EXPECT_NE(Data(), fivePoint);
        // Back to five points without a question.
        messages.clear();
        // Whichever scale was taken is undone; going back to 5 points must raise no question.
        if (state.Marks.UseECTS)
            cbUseECTS()->click();
        else
            rgMarkSystem()->Item(0)->click();
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(Data(), fivePoint);
    }
    // A 100-point sheet goes on ECTS without a word.
    window->imports()->ImportSheet(Sample("sample-100.xlsx"));
    messages.clear();
    // Importing a 100-point sheet may already switch ECTS on, as the import test shows, so it is
    // cleared first. The next click then really turns it on and could raise the question.
    if (state.Marks.UseECTS)
        cbUseECTS()->click();
    cbUseECTS()->click();
    EXPECT_TRUE(state.Marks.UseECTS);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(MarkSettingsWindowTest, NamesPanelFillsFromTheMarkNamesAndOkWritesBothKeys)
{
    // Keys with and without the dot worded differently: the panel shows the plain key.
    state.MarkNames() = TStringList{QStringLiteral("зар.=З крапкою"), QStringLiteral("ЗАР=Залік"),
                                    QStringLiteral("5=Відмінно"), QStringLiteral("4=Добре"), QStringLiteral("3=Задов."),
                                    QStringLiteral("2=Незадов."), QStringLiteral("нз=Незалік"), QStringLiteral("зв.=Зв.")};
    window->imports()->ImportSheet(Sample("sample-5.xlsx"));
    window->preview()->ShowPage(pBack);
    const QImage before = Data();

    Find<QToolButton>("btnMarkNames")->click();
    TMarkNamesPanel *p = namesPanel();
    EXPECT_TRUE(acMark5Names()->isChecked());
    ASSERT_TRUE(p->isVisible());
    // The panel opens 4 pixels right of its button's left edge, with its top on the ribbon's
    // bottom.
    EXPECT_EQ(p->pos(), QPoint(LeftOf(Find<QToolButton>("btnMarkNames")) + 4, RibbonBottom()));
    const QList<std::pair<QLineEdit *, const char *>> shown{
        {p->edMarkNames5, "Відмінно"}, {p->edMarkNames4, "Добре"}, {p->edMarkNames3, "Задов."},
        {p->edMarkNames2, "Незадов."}, {p->edMarkNamesPassed, "Залік"}, {p->edMarkNamesNotPassed, "Незалік"},
        {p->edMarkNamesFreed, ""}};
    for (const auto &[edit, text] : shown)
        EXPECT_EQ(edit->text(), QString::fromUtf8(text)) << edit->objectName().toStdString();
    // The example always words the mark 4, so it tracks the edMarkNames4 edit.
    EXPECT_EQ(p->lblMark5Example->text(), QStringLiteral("4 → Добре"));

    // The example follows the edits and the view as they change.
    p->edMarkNames4->setText(QStringLiteral("Непогано"));
    EXPECT_EQ(p->lblMark5Example->text(), QStringLiteral("4 → Непогано"));
    p->rgMark5View->Item(1)->click();
    EXPECT_EQ(p->lblMark5Example->text(), QStringLiteral("4 (Непогано)"));
    EXPECT_EQ(state.Marks.Mark5View, 1); // an option at once, no OK needed
    p->rgMark5View->Item(0)->click();
    p->edMarkNamesPassed->setText(QStringLiteral("Зараховано"));
    p->edMarkNamesNotPassed->setText(QString());
    p->edMarkNamesFreed->setText(QStringLiteral("Звільнено"));
    // Names are applied only on OK, so the preview must not have changed yet, though the view was
    // flipped and then flipped back.
    EXPECT_EQ(Data(), before); // nothing drawn before OK

    p->btnMarkNamesOK->click();
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(acMark5Names()->isChecked());
    // OK writes each word mark under both its plain and its dotted key in lower case and drops the
    // old "ЗАР" and "зар." entries. An emptied edit still writes both keys with empty values, as
    // "нз=" and "нз.=" show.
    EXPECT_EQ(state.MarkNames().items(),
              (QStringList{QStringLiteral("2=Незадов."), QStringLiteral("3=Задов."), QStringLiteral("4=Непогано"),
                           QStringLiteral("5=Відмінно"), QStringLiteral("зар=Зараховано"), QStringLiteral("зар.=Зараховано"),
                           QStringLiteral("нз="), QStringLiteral("нз.="), QStringLiteral("зв=Звільнено"),
                           QStringLiteral("зв.=Звільнено")}));
    const struct {
        const char *mark;
        const char *printed;
    } cases[] = {{"4", "Непогано"}, {"зар.", "Зараховано"}, {"ЗАР", "Зараховано"}, {"зв.", "Звільнено"},
                 {"нз", "нз"}, {"нз.", "нз."}};
    // An empty name makes the mark print as typed, so "нз" gives "нз". "ЗАР" finds "зар" whatever
    // its case.
    for (const auto &c : cases)
        EXPECT_EQ(GetMarkText(state.Marks, QString::fromUtf8(c.mark)), QString::fromUtf8(c.printed)) << c.mark;
    EXPECT_NE(Data(), before);
}

TEST_F(MarkSettingsWindowTest, NamesPanelCancelKeepsTheNamesButNotTheView)
{
    // A copy of the names, so the comparison after Cancel is against the list as it stood before.
    const TStringList names = state.MarkNames();
    acMark5Names()->trigger();
    namesPanel()->edMarkNamesPassed->setText(QString());
    namesPanel()->rgMark5View->Item(1)->click();
    namesPanel()->btnCancelMarkNames->click();
    EXPECT_FALSE(namesPanel()->isVisible());
    EXPECT_FALSE(acMark5Names()->isChecked());
    EXPECT_EQ(state.MarkNames(), names);
    // The view radio applies at once, so Cancel does not undo it, unlike the names.
    EXPECT_EQ(state.Marks.Mark5View, 1);
    EXPECT_EQ(GetMarkText(state.Marks, QStringLiteral("5")), QStringLiteral("5 (Відмінно)"));

    // Reopened, the panel shows the stored names again; unchecking the action closes it too.
    acMark5Names()->trigger();
    EXPECT_EQ(namesPanel()->edMarkNamesPassed->text(), QStringLiteral("Зараховано"));
    EXPECT_EQ(namesPanel()->rgMark5View->ItemIndex(), 1);
    // The action is checkable; triggering it while the panel is open unchecks it and closes the
    // panel.
    acMark5Names()->trigger();
    EXPECT_FALSE(namesPanel()->isVisible());

    // OK with "зар" emptied: a credit mark is printed as typed.
    acMark5Names()->trigger();
    namesPanel()->edMarkNamesPassed->setText(QString());
    namesPanel()->btnMarkNamesOK->click();
    EXPECT_EQ(GetMarkText(state.Marks, QStringLiteral("зар")), QStringLiteral("зар"));
}

// Covers the gap and overlap note, the clamping of out-of-range values, Cancel, and OK applying
// new ranges to the data and the example.
TEST_F(MarkSettingsWindowTest, RangesPanelNotesGapsAndOverlapsAndOkAppliesThem)
{
    window->imports()->ImportSheet(Sample("sample-100.xlsx"));
    // Importing a 100-point sheet switches ECTS on by itself, which is what enables the scale
    // button.
    ASSERT_TRUE(cbUseECTS()->isChecked());
    window->preview()->ShowPage(pBack);
    const QImage before = Data();
    // The default ranges, indexed by TEctsGrade, to compare against after Cancel.
    const auto defaults = state.Marks.EctsRanges;

    Find<QToolButton>("btnEctsScale")->click();
    TEctsScalePanel *p = scalePanel();
    ASSERT_TRUE(p->isVisible());
    EXPECT_TRUE(acEctsScale()->isChecked());
    EXPECT_EQ(p->pos(), QPoint(LeftOf(Find<QToolButton>("btnEctsScale")) + 4, RibbonBottom()));
    for (int g = gA; g < EctsGradeCount; ++g) {
        EXPECT_EQ(p->Edit(TEctsGrade(g), false)->value(), defaults[g].min) << g;
        EXPECT_EQ(p->Edit(TEctsGrade(g), true)->value(), defaults[g].max) << g;
        // Edit names are "ed" plus the range key, for example "edFXmax" for the top of FX.
        EXPECT_EQ(p->Edit(TEctsGrade(g), true)->objectName(), QStringLiteral("ed") + TMarkOptions::RangeKey(TEctsGrade(g), true));
    }
    EXPECT_EQ(p->lblEctsNote->text(), QString());
    // The panel is as large as what it holds, with or without a note.
    EXPECT_GE(p->height(), p->minimumSizeHint().height());
    EXPECT_TRUE(p->btnEctsOK->geometry().bottom() < p->height()) << p->height();

    // The note follows every change; a value beyond 1..100 is held at the limit.
    p->Edit(gA, false)->setValue(95);
    // Raising A's bottom from 90 to 95 leaves 90 to 94 in no grade; the note says such marks print
    // as F.
    EXPECT_EQ(p->lblEctsNote->text(), QStringLiteral("Без діапазону: 90–94 — друкується F"));
    p->Edit(gB, true)->setValue(96);
    // With B's top at 96, the marks 95 and 96 fall in both A and B, and the note says A is
    // printed, so the higher grade wins.
    EXPECT_EQ(p->lblEctsNote->text(), QStringLiteral("Перетин A і B: 95–96 — друкується A"));
    p->Edit(gF, true)->setValue(40);
    EXPECT_GE(p->height(), p->minimumSizeHint().height());
    EXPECT_TRUE(p->btnEctsOK->geometry().bottom() < p->height()) << p->height();
    p->Edit(gF, true)->setValue(34);
    p->Edit(gB, true)->setValue(150);
    EXPECT_EQ(p->Edit(gB, true)->value(), 100);
    p->Edit(gB, true)->setValue(94);
    p->Edit(gF, false)->setValue(0);
    EXPECT_EQ(p->Edit(gF, false)->value(), 1);
    // A still starts at 95 but B now ends at 94, so the ranges meet with neither gap nor overlap,
    // and the note is empty although values differ from the defaults.
    EXPECT_EQ(p->lblEctsNote->text(), QString());
    EXPECT_EQ(state.Marks.EctsRanges, defaults); // nothing applied yet

    // Cancel leaves the ranges and the preview; reopening shows the stored ranges.
    p->btnEctsCancel->click();
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(acEctsScale()->isChecked());
    EXPECT_EQ(state.Marks.EctsRanges, defaults);
    EXPECT_EQ(Data(), before);
    acEctsScale()->trigger();
    // Reopening shows the stored 90, not the 95 typed before Cancel.
    EXPECT_EQ(p->Edit(gA, false)->value(), 90);

    // OK applies them, even with a gap, and the data and the example follow.
    p->Edit(gA, false)->setValue(95);
    p->Edit(gA, true)->setValue(99);
    p->btnEctsOK->click();
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(acEctsScale()->isChecked());
    EXPECT_EQ(state.Marks.EctsRanges[gA], (TEctsRange{95, 99}));
    EXPECT_EQ(state.Marks.EctsRanges[gB], defaults[gB]);
    // 92 lies in the gap between B and A's new bottom of 95, so it prints F even though a gap was
    // left.
    EXPECT_EQ(GetMarkText(state.Marks, QStringLiteral("92")), QStringLiteral("F/Незадовільно/92"));
    // The example words 100, which is above A's new top of 99, so it too prints as F.
    EXPECT_EQ(lblEctsExample()->text(), QStringLiteral("Приклад: F/Незадовільно/100"));
    EXPECT_NE(Data(), before);
}

TEST_F(MarkSettingsWindowTest, OrderListsSetThePiecesAndTheExample)
{
    window->imports()->ImportSheet(Sample("sample-100.xlsx"));
    window->preview()->ShowPage(pBack);
    const QImage defaultOrder = Data();
    const struct {
        int first, second, third;
        const char *example;
    } cases[] = {
        {2, 0, 3, "Приклад: Відмінно/100"},
        {0, 0, 3, "Приклад: 100"},
        {1, 0, 0, "Приклад: A"},
        {0, 0, 0, "Приклад: "},
        {3, 1, 2, "Приклад: 100/A/Відмінно"},
        {1, 2, 3, "Приклад: A/Відмінно/100"},
    };
    // The first two lists change through a drop-down pick and the third only through
    // setCurrentIndex, as arrow keys on a closed list would; both paths must update the state and
    // the example.
    for (const auto &c : cases) {
        // From the drop-down, or by the arrow keys on the closed list.
        Choose(1, c.first);
        Choose(2, c.second);
        Order(3)->setCurrentIndex(c.third);
        EXPECT_EQ(lblEctsExample()->text(), QString::fromUtf8(c.example)) << c.example;
        EXPECT_EQ(state.Marks.EctsOrder, (std::array<int, 3>{c.first, c.second, c.third})) << c.example;
        // Only the order 1, 2, 3 reproduces the default image; every other order must redraw.
        EXPECT_EQ(Data() == defaultOrder, c.first == 1 && c.second == 2 && c.third == 3) << c.example;
    }
    // A choice from the drop-down hands the keys back to the graduate list.
    EXPECT_EQ(window->focusWidget(), Find<QListWidget>("lbPupils"));
}

TEST_F(MarkSettingsWindowTest, ImportedSheetSetsTheMarkSystemAndTheControlsShowIt)
{
    // Starts on 12 points to show which import resets the scale and which keeps it.
    rgMarkSystem()->Item(1)->click();
    ASSERT_FALSE(rgMark12View()->isHidden());

    window->imports()->ImportSheet(Sample("sample-100.xlsx"));
    EXPECT_TRUE(state.Marks.UseECTS);
    EXPECT_TRUE(cbUseECTS()->isChecked());
    EXPECT_FALSE(rgMarkSystem()->isEnabled());
    EXPECT_TRUE(acEctsScale()->isEnabled());
    // The 100-point import switches ECTS on but keeps the 12-point choice, with the group
    // disabled.
    EXPECT_EQ(rgMarkSystem()->ItemIndex(), 1); // 100 leaves the scale alone

    // A 5-point import resets everything: ECTS off, 5-point scale, and the 5-point controls shown
    // again.
    window->imports()->ImportSheet(Sample("sample-5.xlsx"));
    EXPECT_FALSE(state.Marks.UseECTS);
    EXPECT_EQ(state.Marks.MarkSystem, 0);
    EXPECT_FALSE(cbUseECTS()->isChecked());
    EXPECT_EQ(rgMarkSystem()->ItemIndex(), 0);
    EXPECT_TRUE(rgMarkSystem()->isEnabled());
    EXPECT_TRUE(rgMark12View()->isHidden());
    EXPECT_TRUE(acMark5Names()->isVisible());
    EXPECT_FALSE(acEctsScale()->isEnabled());
}

TEST_F(MarkSettingsWindowTest, CreditsWithHoursOnTheBackSpread)
{
    window->imports()->ImportSheet(Sample("sample-5.xlsx"));
    window->preview()->ShowPage(pBack);
    const QImage hoursOnly = Data();
    // Words of the back spread of the first graduate, as printed.
    auto backRows = [&] {
        TPdfJob job;
        job.FileName = dir.filePath(QStringLiteral("back.pdf"));
        job.Graduates = {0};
        job.Title = false;
        job.Dpi = 150;
        QStringList warnings;
        QString error;
        EXPECT_TRUE(WriteSupplementPdf(window->state(), window->sharedData(), job, &warnings, &error))
            << error.toStdString();
        bool ok = false;
        const auto words = pdfwords::Words(job.FileName, &ok);
        EXPECT_TRUE(ok);
        return pdfwords::Rows(words, 1).join(u'\n');
    };
    const QString before = backRows();
    // Without credits the row has only the hours, 90, before the mark.
    EXPECT_TRUE(before.contains(QStringLiteral("України 90 Задовільно"))) << before.toStdString();
    EXPECT_FALSE(before.contains(QStringLiteral(" / ")));

    cbCreditsWithHours()->click();
    EXPECT_TRUE(state.Marks.CreditsWithHours);
    EXPECT_NE(Data(), hoursOnly);
    const QString after = backRows();
    // Hours, a slash and the credits as the sheet writes them.
    EXPECT_TRUE(after.contains(QStringLiteral("України 90 / 3 Задовільно"))) << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("225 / 7.5"))) << after.toStdString();

    cbCreditsWithHours()->click();
    EXPECT_EQ(Data(), hoursOnly);
}

TEST_F(MarkSettingsWindowTest, OptionsSetInTheTabAreShownAfterARestart)
{
    // Every option of the tab is moved away from its default before the restart.
    rgMarkSystem()->Item(1)->click();
    rgMark12View()->Item(1)->click();
    cbUseECTS()->click();
    cbCreditsWithHours()->click();
    Choose(1, 3);
    Choose(2, 0);
    Choose(3, 1);
    acEctsScale()->trigger();
    scalePanel()->Edit(gA, false)->setValue(95);
    scalePanel()->btnEctsOK->click();
    // The close must succeed before the window is destroyed, so the options are saved as on a real
    // exit.
    ASSERT_TRUE(window->close());
    window.reset();

    // A new state over the same folders, so whatever comes back must have been read from what the
    // first window saved.
    TAppState again(state.Folders);
    TMainF second(again);
    AnswerWith(second, messages);
    ASSERT_TRUE(ShowStarted(second));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    auto find = [&](const char *name) { return second.findChild<QWidget *>(QLatin1String(name)); };
    EXPECT_EQ(static_cast<TRadioGroup *>(find("rgMarkSystem"))->ItemIndex(), 1);
    EXPECT_FALSE(find("rgMarkSystem")->isEnabled());
    EXPECT_FALSE(find("rgMark12View")->isHidden());
    EXPECT_EQ(static_cast<TRadioGroup *>(find("rgMark12View"))->ItemIndex(), 1);
    EXPECT_TRUE(static_cast<QCheckBox *>(find("cbUseECTS"))->isChecked());
    EXPECT_TRUE(static_cast<QCheckBox *>(find("cbCreditsWithHours"))->isChecked());
    EXPECT_EQ(static_cast<QComboBox *>(find("cbEctsOrder1"))->currentIndex(), 3);
    EXPECT_EQ(static_cast<QComboBox *>(find("cbEctsOrder2"))->currentIndex(), 0);
    EXPECT_EQ(static_cast<QComboBox *>(find("cbEctsOrder3"))->currentIndex(), 1);
    // Order 3, 0, 1 gives the number, nothing, then the letter, so the example reads "100/A".
    EXPECT_EQ(static_cast<QLabel *>(find("lblEctsExample"))->text(), QStringLiteral("Приклад: 100/A"));
    EXPECT_TRUE(second.action(QStringLiteral("acEctsScale"))->isEnabled());
    second.action(QStringLiteral("acEctsScale"))->trigger();
    EXPECT_EQ(second.marksTab()->ectsScalePanel()->Edit(gA, false)->value(), 95);
}
