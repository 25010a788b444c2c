/*
 * Builds the marks ribbon page and keeps its controls and two floating panels in step with
 * FState.Marks. Each control writes its option at once, then refreshes what depends on it: the
 * visible controls, the ECTS example, and the sheet through RedrawMarksIfLoaded. Changing the
 * scale or switching ECTS on first goes through ConfirmScaleForGroup, and the widget is rolled
 * back if the user refuses. The panels share the same options object, hold drafts opened by
 * checkable actions, and change the options only through the OK handlers here. ShowMarkOptions
 * pushes the options back into every control.
 */
#include "marks/ui/marks_tab.h"

#include "check/group_check.h"
#include "marks/mark_text.h"
#include "marks/ui/ects_scale_panel.h"
#include "marks/ui/mark_names_panel.h"
#include "window/icons.h"
#include "window/radio_group.h"
#include "window/ribbon.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace blanker {

namespace {
// For example, "Використовувати\r\nшкалу ECTS" becomes two lines joined by a single "\n".
QString Shown(const char *text)
{
    // Captions are kept with the line breaks they are shown with.
    return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

TMarksTab::TMarksTab(TWindowServices &services)
    : TWindowPart(services)
{
}

TRibbonPage *TMarksTab::createPage()
{
    // Both panels get this reference, so they read and write the very options the tab shows.
    TMarkOptions &m = FState.Marks;
    auto *page = new TRibbonPage(QStringLiteral("tshMarks"));

    page->addGroup(QStringLiteral("Оцінки"));
    rgMarkSystem = new TRadioGroup(QStringLiteral("rgMarkSystem"), QStringLiteral("Шкала оцінювання"),
                                   {QStringLiteral("5 балів"), QStringLiteral("12 балів")});
    page->addWidget(rgMarkSystem);
    rgMark12View = new TRadioGroup(QStringLiteral("rgMark12View"), QStringLiteral("Вигляд"),
                                   {QStringLiteral("Дванадцять"), QStringLiteral("12 (Дванадцять)")});
    page->addWidget(rgMark12View);
    auto *names = FWindow.makeAction(QStringLiteral("acMark5Names"), QStringLiteral("Розшифровка оцінок..."),
                             QStringLiteral("<b>Вибір варіантів розшифровки оцінок</b>(тільки для 5-бальної шкали)<p>"));
    // Checkable, so its checked state opens and closes the panel, as acMark5NamesExecute reads it.
    names->setCheckable(true);
    names->setIconText(QStringLiteral("Розшифровка\nоцінок..."));
    names->setIcon(CommandIcon(QString(), QStringLiteral("5"), QColor(0x2e, 0x8b, 0x57)));
    btnMarkNames = page->addButton(names);
    btnMarkNames->setObjectName(QStringLiteral("btnMarkNames"));

    page->addGroup(QStringLiteral("ECTS"));
    cbUseECTS = new QCheckBox(Shown("Використовувати\r\nшкалу ECTS"));
    cbUseECTS->setObjectName(QStringLiteral("cbUseECTS"));
    cbUseECTS->setAccessibleName(QStringLiteral("Використовувати шкалу ECTS"));
    cbUseECTS->setToolTip(QStringLiteral("<b>Використовувати шкалу ECTS</b><p>Використання 100-бальної шкали<br>"
                                         "замість традиційної 5-бальної"));
    page->addWidget(cbUseECTS);
    auto *scale = FWindow.makeAction(QStringLiteral("acEctsScale"), QStringLiteral("Налаштування шкали ECTS..."),
                             QStringLiteral("<b>Налаштування шкали ECTS</b><p>Переведення 100-бальної шкали<br>в шкалу "
                                            "\"A, B, C, D, E, FX, F\""));
    scale->setCheckable(true);
    // Disabled until UpdateMarkControlsEnabled sees ECTS switched on.
    scale->setEnabled(false);
    scale->setIconText(QStringLiteral("Налаштування\nшкали ECTS..."));
    scale->setIcon(CommandIcon(QString(), QStringLiteral("A"), QColor(0x2f, 0x6f, 0xb7)));
    btnEctsScale = page->addButton(scale);
    cbCreditsWithHours = new QCheckBox(Shown("Друкувати кредити\r\nЄКТС разом \r\nз навчальним часом"));
    cbCreditsWithHours->setObjectName(QStringLiteral("cbCreditsWithHours"));
    cbCreditsWithHours->setAccessibleName(QStringLiteral("Друкувати кредити ЄКТС разом з навчальним часом"));
    cbCreditsWithHours->setToolTip(Shown("<b>Друкувати кредити ЄКТС разом з навчальним часом</b>\r\n<p><p>Наприклад: "
                                         "45 / 1,5.\r\n<p>Де 45 — години, а 1,5 — кредити ЄКТС"));
    page->addWidget(cbCreditsWithHours);

    auto *order = new QWidget;
    order->setObjectName(QStringLiteral("EctsOrderGroup"));
    auto *grid = new QGridLayout(order);
    grid->setContentsMargins(6, 0, 0, 0);
    grid->setVerticalSpacing(2);
    auto *orderCaption = new QLabel(QStringLiteral("Налаштування послідовності"), order);
    orderCaption->setObjectName(QStringLiteral("lblEctsOrder"));
    grid->addWidget(orderCaption, 0, 0, 1, 5);
    static const char *const slotNames[3] = {"Перший", "Другий", "Третій"};
    for (int slot = 0; slot < 3; ++slot) {
        auto *combo = new QComboBox(order);
        combo->setObjectName(QStringLiteral("cbEctsOrder%1").arg(slot + 1));
        // The item index is stored as is in EctsOrder. Index 0, the blank item, makes
        // GetEctsMarkText skip that slot unless it is the first.
        combo->addItems({QStringLiteral(" "), QStringLiteral("A"), QStringLiteral("Відмінно"), QStringLiteral("100")});
        combo->setAccessibleName(QString::fromUtf8(slotNames[slot]) + QStringLiteral(" елемент оцінки ECTS"));
        cbEctsOrder[slot] = combo;
        grid->addWidget(combo, 1, slot * 2);
        if (slot < 2)
            grid->addWidget(new QLabel(QStringLiteral("/"), order), 1, slot * 2 + 1);
        // Any change, from the drop-down or by the arrow keys, shows at once.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, slot](int item) {
            // Written before cbEctsOrderChange, which builds the example from the options.
            FState.Marks.EctsOrder[slot] = item;
            cbEctsOrderChange();
        });
        // activated is emitted only for a user's choice, not for setCurrentIndex in
        // ShowMarkOptions, so loading options does not move the focus.
        connect(combo, &QComboBox::activated, this, &TMarksTab::cbEctsOrder1CloseUp);
    }
    lblEctsExample = new QLabel(order);
    lblEctsExample->setObjectName(QStringLiteral("lblEctsExample"));
    lblEctsExample->setAccessibleName(QStringLiteral("Приклад оцінки ECTS"));
    grid->addWidget(lblEctsExample, 2, 0, 1, 5);
    page->addWidget(order);
    page->finish();

    connect(rgMarkSystem, &TRadioGroup::itemChanged, this, [this](int item) {
        TMarkOptions wanted = FState.Marks;
        wanted.MarkSystem = item;
        // Works on a copy so the check sees the wanted scale while the state still holds the
        // current one.
        if (!ConfirmScaleForGroup(wanted)) {
            // Blocked so that putting the old item back does not run this handler again and ask a
            // second time.
            const QSignalBlocker block(rgMarkSystem);
            rgMarkSystem->SetItemIndex(FState.Marks.MarkSystem);
            return;
        }
        FState.Marks.MarkSystem = item;
        rgMarkSystemChange();
    });
    connect(rgMark12View, &TRadioGroup::itemChanged, this, [this](int item) {
        FState.Marks.Mark12View = item;
        // Goes through rgMarkSystemChange for the redraw, which also closes the names panel.
        rgMarkSystemChange();
    });
    connect(cbUseECTS, &QCheckBox::toggled, this, [this](bool on) {
        TMarkOptions wanted = FState.Marks;
        wanted.UseECTS = on;
        if (!ConfirmScaleForGroup(wanted)) {
            const QSignalBlocker block(cbUseECTS);
            cbUseECTS->setChecked(FState.Marks.UseECTS);
            return;
        }
        FState.Marks.UseECTS = on;
        cbUseECTSClick();
    });
    connect(cbCreditsWithHours, &QCheckBox::toggled, this, [this](bool on) {
        FState.Marks.CreditsWithHours = on;
        // Only refreshes enabled states and redraws the sheet; no confirmation is asked for this
        // option.
        cbUseECTSClick();
    });
    connect(names, &QAction::triggered, this, &TMarksTab::acMark5NamesExecute);
    connect(scale, &QAction::triggered, this, &TMarksTab::acEctsScaleExecute);

    // Parented to the top window so the panels float over the page.
    MarkNamesPanel = new TMarkNamesPanel(m, window());
    connect(MarkNamesPanel, &TMarkNamesPanel::okClicked, this, &TMarksTab::btnMarkNamesOKClick);
    connect(MarkNamesPanel, &TMarkNamesPanel::cancelClicked, this, &TMarksTab::btnCancelMarkNamesClick);
    EctsScalePanel = new TEctsScalePanel(m, window());
    connect(EctsScalePanel, &TEctsScalePanel::okClicked, this, &TMarksTab::btnEctsOKClick);
    connect(EctsScalePanel, &TEctsScalePanel::cancelClicked, this, &TMarksTab::btnEctsCancelClick);
    // The window receives each panel together with its cancel handler.
    FWindow.ManagePanel(MarkNamesPanel, [this] { btnCancelMarkNamesClick(); });
    FWindow.ManagePanel(EctsScalePanel, [this] { btnEctsCancelClick(); });

    ShowMarkOptions();
    return page;
}

void TMarksTab::ShowMarkOptions()
{
    const TMarkOptions &m = FState.Marks;
    // Compared before the radio group is reset below; a scale that differs from the one shown
    // closes the names panel.
    const bool scaleChanged = rgMarkSystem->ItemIndex() != m.MarkSystem;
    {
        // Blocked so that showing the options writes nothing back, asks nothing and redraws
        // nothing.
        const QSignalBlocker b1(rgMarkSystem), b2(rgMark12View), b3(cbUseECTS), b4(cbCreditsWithHours);
        rgMarkSystem->SetItemIndex(m.MarkSystem);
        rgMark12View->SetItemIndex(m.Mark12View);
        cbUseECTS->setChecked(m.UseECTS);
        cbCreditsWithHours->setChecked(m.CreditsWithHours);
    }
    for (int slot = 0; slot < 3; ++slot) {
        const QSignalBlocker block(cbEctsOrder[slot]);
        cbEctsOrder[slot]->setCurrentIndex(m.EctsOrder[slot]);
    }
    // An open panel keeps the draft being typed.
    if (!MarkNamesPanel->isVisible())
        MarkNamesPanel->LoadFromOptions();
    ShowMarkSystem(scaleChanged);
    UpdateMarkControlsEnabled();
    UpdateEctsExample();
}

void TMarksTab::ShowMarkSystem(bool closeNamesPanel)
{
    if (closeNamesPanel) {
        action(QStringLiteral("acMark5Names"))->setChecked(false);
        MarkNamesPanel->hide();
    }
    // The names panel is for the 5-point scale, the 12-point view for the 12-point one.
    const bool twelve = FState.Marks.MarkSystem == 1;
    rgMark12View->setVisible(twelve);
    action(QStringLiteral("acMark5Names"))->setVisible(!twelve);
    btnMarkNames->setVisible(!twelve);
}

void TMarksTab::UpdateMarkControlsEnabled()
{
    // Under ECTS the scale radio group is disabled, since GetMarkText prints the ECTS wording
    // whatever MarkSystem holds.
    const bool ects = cbUseECTS->isChecked();
    rgMarkSystem->setEnabled(!ects);
    action(QStringLiteral("acEctsScale"))->setEnabled(ects);
    for (QComboBox *combo : cbEctsOrder)
        combo->setEnabled(ects);
    lblEctsExample->setEnabled(ects);
}

void TMarksTab::UpdateEctsExample()
{
    lblEctsExample->setText(EctsExampleText(FState.Marks));
}

void TMarksTab::RedrawMarksIfLoaded()
{
    // With no pupils loaded, nothing drawn needs updating.
    if (FState.Pupils.isEmpty())
        return;
    FWindow.DrawData();
    // Another scale or wording may word a mark that could not be, or not.
    FWindow.ScheduleGroupRecount();
}

bool TMarksTab::ConfirmScaleForGroup(const TMarkOptions &wanted)
{
    // Only a change into the mismatch asks; leaving it, or a change within
    // it, goes ahead.
    const QString now = FivePointUnderScale(FState.Marks);
    const QString then = FivePointUnderScale(wanted);
    // FivePointUnderScale gives a non-empty text for a mismatch. The question is asked only when
    // the wanted options have such a text, the current ones have none, and MarksAreFivePoint holds
    // for the state.
    if (then.isEmpty() || !now.isEmpty() || !MarksAreFivePoint(FState))
        return true;
    QString text = then;
    text[0] = text[0].toUpper();
    // Returns true only on Yes; any other answer keeps the current scale.
    return Ask(QMessageBox::Question, text + QStringLiteral("\n\nЗмінити шкалу все одно?"),
               QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void TMarksTab::rgMarkSystemChange()
{
    // Closes the names panel whenever the scale or the 12-point view changes.
    ShowMarkSystem(true);
    RedrawMarksIfLoaded();
}

void TMarksTab::cbUseECTSClick()
{
    UpdateMarkControlsEnabled();
    RedrawMarksIfLoaded();
}

void TMarksTab::cbEctsOrderChange()
{
    UpdateEctsExample();
    RedrawMarksIfLoaded();
}

void TMarksTab::cbEctsOrder1CloseUp()
{
    // A choice made, the keys go back to the graduate list.
    FWindow.FocusPupilList();
}

void TMarksTab::acMark5NamesExecute()
{
    // A checkable action has already flipped its checked state when triggered fires, so that state
    // tells whether to open or close the panel.
    const bool shown = action(QStringLiteral("acMark5Names"))->isChecked();
    if (shown) {
        // Reloaded on each opening, so a draft left by Cancel is dropped.
        MarkNamesPanel->LoadFromOptions();
        MarkNamesPanel->move(FWindow.PanelPlace(btnMarkNames));
        MarkNamesPanel->raise();
    }
    MarkNamesPanel->setVisible(shown);
    if (shown)
        MarkNamesPanel->edMarkNames5->setFocus();
}

void TMarksTab::btnMarkNamesOKClick()
{
    // The view chosen in the panel is already in the options; only the names are written here.
    MarkNamesPanel->ApplyToOptions();
    action(QStringLiteral("acMark5Names"))->setChecked(false);
    MarkNamesPanel->hide();
    // The names also word the ECTS marks.
    UpdateEctsExample();
    RedrawMarksIfLoaded();
}

void TMarksTab::btnCancelMarkNamesClick()
{
    // Only hides the panel; Mark5View changes made while it was open stay in the options.
    action(QStringLiteral("acMark5Names"))->setChecked(false);
    MarkNamesPanel->hide();
}

void TMarksTab::acEctsScaleExecute()
{
    const bool shown = action(QStringLiteral("acEctsScale"))->isChecked();
    if (shown) {
        // Loads fresh ranges so a cancelled draft does not reappear.
        EctsScalePanel->LoadFromOptions();
        EctsScalePanel->move(FWindow.PanelPlace(btnEctsScale));
        EctsScalePanel->raise();
    }
    EctsScalePanel->setVisible(shown);
    if (shown)
        EctsScalePanel->Edit(gA, false)->setFocus();
}

void TMarksTab::btnEctsOKClick()
{
    action(QStringLiteral("acEctsScale"))->setChecked(false);
    EctsScalePanel->hide();
    // The ranges change only here; Cancel leaves the options as they were.
    EctsScalePanel->ApplyToOptions();
    UpdateEctsExample();
    RedrawMarksIfLoaded();
}

void TMarksTab::btnEctsCancelClick()
{
    action(QStringLiteral("acEctsScale"))->setChecked(false);
    EctsScalePanel->hide();
}

} // namespace blanker
