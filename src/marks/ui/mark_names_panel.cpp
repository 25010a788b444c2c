/*
 * Builds the floating names panel: seven line edits for the 5-point names, the view radio group, a
 * live example of the mark 4, and OK and Cancel buttons relayed as signals. LoadFromOptions fills
 * the edits from MarkNames, every keystroke rebuilds the example from the draft in Names(), and
 * ApplyToOptions writes the draft back. The view, by contrast, is written to the options as soon
 * as it changes.
 */
#include "marks/ui/mark_names_panel.h"

#include "help/ui/help_window.h"
#include "window/radio_group.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace blanker {

TMarkNamesPanel::TMarkNamesPanel(TMarkOptions &options, QWidget *parent)
    : QFrame(parent)
    , FOptions(options)
{
    setObjectName(QStringLiteral("MarkNamesPanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Розшифровувати оцінки, як"), this);
    title->setObjectName(QStringLiteral("lblMarkNamesTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);

    // Rows follow the order of TMark5NameField, so FEdits[f] holds field f and lines up with the
    // arrays used by Mark5NamesOf and MarkNamesFrom.
    const struct {
        const char *name;
        const char *caption;
        QLineEdit **edit;
    } rows[Mark5NameFieldCount] = {
        {"edMarkNames5", "5", &edMarkNames5},
        {"edMarkNames4", "4", &edMarkNames4},
        {"edMarkNames3", "3", &edMarkNames3},
        {"edMarkNames2", "2", &edMarkNames2},
        {"edMarkNamesPassed", "зар", &edMarkNamesPassed},
        {"edMarkNamesNotPassed", "нз", &edMarkNamesNotPassed},
        {"edMarkNamesFreed", "зв", &edMarkNamesFreed},
    };
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    for (int f = 0; f < Mark5NameFieldCount; ++f) {
        const QString caption = QString::fromUtf8(rows[f].caption);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(rows[f].name));
        edit->setAccessibleName(QStringLiteral("Оцінка ") + caption);
        edit->setMinimumWidth(180);
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        grid->addWidget(label, f, 0);
        grid->addWidget(edit, f, 1);
        *rows[f].edit = edit;
        FEdits[f] = edit;
        connect(edit, &QLineEdit::textChanged, this, &TMarkNamesPanel::UpdateExample);
    }
    v->addLayout(grid);

    rgMark5View = new TRadioGroup(QStringLiteral("rgMark5View"), QStringLiteral("Вигляд"),
                                  {QStringLiteral("Відмінно"), QStringLiteral("5 (Відмінно)")}, 2, this);
    connect(rgMark5View, &TRadioGroup::itemChanged, this, [this](int item) {
        // Written before UpdateExample, which reads the view from the options rather than from the
        // radio group.
        FOptions.Mark5View = item;
        UpdateExample();
    });
    v->addWidget(rgMark5View);

    lblMark5Example = new QLabel(this);
    lblMark5Example->setObjectName(QStringLiteral("lblMark5Example"));
    lblMark5Example->setAccessibleName(QStringLiteral("Приклад розшифровки"));
    v->addWidget(lblMark5Example);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NewHelpButton(this));
    buttons->addStretch(1);
    btnMarkNamesOK = new QPushButton(QStringLiteral("OK"), this);
    btnMarkNamesOK->setObjectName(QStringLiteral("btnMarkNamesOK"));
    btnMarkNamesOK->setAccessibleName(QStringLiteral("OK"));
    btnCancelMarkNames = new QPushButton(QStringLiteral("Скасувати"), this);
    btnCancelMarkNames->setObjectName(QStringLiteral("btnCancelMarkNames"));
    btnCancelMarkNames->setAccessibleName(QStringLiteral("Скасувати"));
    buttons->addWidget(btnMarkNamesOK);
    buttons->addWidget(btnCancelMarkNames);
    v->addLayout(buttons);
    connect(btnMarkNamesOK, &QPushButton::clicked, this, &TMarkNamesPanel::okClicked);
    connect(btnCancelMarkNames, &QPushButton::clicked, this, &TMarkNamesPanel::cancelClicked);

    LoadFromOptions();
    // Sized after loading, so the panel fits the loaded texts.
    adjustSize();
    hide();
}

void TMarkNamesPanel::LoadFromOptions()
{
    const TMark5Names names = Mark5NamesOf(FOptions.MarkNames);
    for (int f = 0; f < Mark5NameFieldCount; ++f) {
        // Blocked so that loading seven texts builds one example at the end instead of one per
        // edit.
        const QSignalBlocker block(FEdits[f]);
        FEdits[f]->setText(names[f]);
    }
    {
        // Blocked so that setting the view does not run the handler that writes it back to the
        // options.
        const QSignalBlocker block(rgMark5View);
        rgMark5View->SetItemIndex(FOptions.Mark5View);
    }
    UpdateExample();
}

TMark5Names TMarkNamesPanel::Names() const
{
    TMark5Names names;
    for (int f = 0; f < Mark5NameFieldCount; ++f)
        names[f] = FEdits[f]->text();
    return names;
}

void TMarkNamesPanel::ApplyToOptions()
{
    // Replaces MarkNames as a whole with the ten entries MarkNamesFrom builds; no other entry in
    // the list is kept.
    FOptions.MarkNames = MarkNamesFrom(Names());
}

void TMarkNamesPanel::UpdateExample()
{
    lblMark5Example->setText(Mark5ExampleText(Names(), FOptions.Mark5View));
}

} // namespace blanker
