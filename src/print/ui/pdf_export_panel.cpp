/*
 * Builds the modal dialog that picks what goes into the PDF: one of three radio choices, the
 * reverse-order box and a note on the blank. The owner calls Prepare to fill the captions for the
 * current group, runs exec, and on acceptance reads Choice and Reverse. OK accepts and Cancel
 * rejects through the button box, and a help button sits beside them. The dialog keeps its state
 * between uses, so the last radio choice stays checked unless Prepare moves it.
 */
#include "print/ui/pdf_export_panel.h"

#include "help/ui/help_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace blanker {

TPdfExportPanel::TPdfExportPanel(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PdfExportPanel"));
    setWindowTitle(QStringLiteral("Зберегти у PDF"));
    auto *layout = new QVBoxLayout(this);
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblPdfFile"));
    lblFile->setTextFormat(Qt::PlainText);
    lblFile->setWordWrap(true);
    layout->addWidget(lblFile);

    auto *what = new QGroupBox(QStringLiteral("Що зберегти"), this);
    what->setObjectName(QStringLiteral("gbPdfPages"));
    auto *whatLayout = new QVBoxLayout(what);
    // Each button gets only an object name here; its caption depends on the group and is set in
    // Prepare. Sharing the group box as parent makes the three buttons exclusive.
    auto radio = [&](const char *name) {
        auto *r = new QRadioButton(what);
        r->setObjectName(QLatin1String(name));
        whatLayout->addWidget(r);
        return r;
    };
    rbShownOfSelected = radio("rbShownOfSelected");
    rbShownOfGroup = radio("rbShownOfGroup");
    rbBothOfGroup = radio("rbBothOfGroup");
    rbBothOfGroup->setChecked(true);
    layout->addWidget(what);

    cbReverse = new QCheckBox(QStringLiteral("У зворотному порядку"), this);
    cbReverse->setObjectName(QStringLiteral("cbPdfReverse"));
    cbReverse->setAccessibleName(cbReverse->text());
    cbReverse->setToolTip(QStringLiteral("<b>У зворотному порядку</b><p>Останній випускник першим: для принтерів, що "
                                         "кладуть аркуші<br>лицем догори, щоб після перевертання стосу<br>звороти "
                                         "зустрілися зі своїми титулами"));
    layout->addWidget(cbReverse);
    lblBlank = new QLabel(this);
    lblBlank->setObjectName(QStringLiteral("lblPdfBlank"));
    lblBlank->setWordWrap(true);
    layout->addWidget(lblBlank);

    auto *buttons = new QDialogButtonBox(this);
    // As the default button, OK is what Enter presses.
    btnOK = buttons->addButton(QStringLiteral("Зберегти"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Скасувати"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnOK, btnCancel})
        b->setAccessibleName(b->text());
    buttons->addButton(NewHelpButton(this), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(440);
}

void TPdfExportPanel::Prepare(const QString &fileName, const QString &selected, int groupCount, const QString &whom,
                              TPart shown, bool reverse, bool withBlank)
{
    // Only the file name is shown; the tooltip carries the full path.
    lblFile->setText(QStringLiteral("Файл: %1").arg(QFileInfo(fileName).fileName()));
    lblFile->setToolTip(fileName);
    const QString spread = shown == pBack ? QStringLiteral("зворот") : QStringLiteral("титул");
    rbShownOfSelected->setText(QStringLiteral("Показаний розворот (%1) вибраного випускника: %2").arg(spread, selected));
    // Example: the title page shown and 30 graduates give "Показаний розворот (титул) всіх
    // випускників (30)".
    rbShownOfGroup->setText(QStringLiteral("Показаний розворот (%1) %2 (%3)").arg(spread, whom).arg(groupCount));
    rbBothOfGroup->setText(QStringLiteral("Обидва розвороти %1 (%2)").arg(whom).arg(groupCount));
    for (QRadioButton *r : {rbShownOfSelected, rbShownOfGroup, rbBothOfGroup})
        r->setAccessibleName(r->text());
    // Without a selected graduate the first choice is disabled, and if it was the checked one the
    // check moves to BothOfGroup, so Choice does not return it.
    rbShownOfSelected->setEnabled(!selected.isEmpty());
    if (selected.isEmpty() && rbShownOfSelected->isChecked())
        rbBothOfGroup->setChecked(true);
    cbReverse->setChecked(reverse);
    // The label only reports the "print with blank" option; it cannot be changed here.
    lblBlank->setText(withBlank ? QStringLiteral("Разом із лініями й надписами бланка (увімкнено «Друкувати разом із "
                                                 "бланком»).")
                                : QStringLiteral("Лише дані, без ліній бланка (вимкнено «Друкувати разом із бланком»)."));
    btnOK->setFocus();
}

// The first checked button wins; BothOfGroup is also the fallback.
TPdfExportChoice TPdfExportPanel::Choice() const
{
    if (rbShownOfSelected->isChecked())
        return TPdfExportChoice::ShownOfSelected;
    if (rbShownOfGroup->isChecked())
        return TPdfExportChoice::ShownOfGroup;
    return TPdfExportChoice::BothOfGroup;
}

bool TPdfExportPanel::Reverse() const
{
    return cbReverse->isChecked();
}

} // namespace blanker
