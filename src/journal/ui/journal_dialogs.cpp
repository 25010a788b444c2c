/*
 * Builds the journal window's two modal questions, a spoil reason and the settlement of an
 * unconfirmed sheet, from shared parts: a label naming the sheets, an editable reason box, renamed
 * OK and Cancel buttons, and a minimum width fitted to the title. Each question runs its dialog
 * with exec() and turns the chosen controls into an answer, or none when cancelled. The widgets
 * are made without parents and are owned by the dialog once its layout takes them, so they go with
 * it when the function returns.
 */
#include "journal/ui/journal_dialogs.h"

#include "check/group_check.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace blanker {

namespace {

// The sheets a dialog is about: a few named, the rest counted.
QLabel *SheetsLabel(const QList<TJournalRecord> &sheets)
{
    // At most eight sheets are named, one per line; with 11 sheets the label lists 8 and ends with
    // "… і ще 3".
    constexpr int kNamed = 8;
    QStringList lines;
    for (const TJournalRecord &r : sheets.mid(0, kNamed))
        lines << QStringLiteral("• ") + SheetLine(r);
    if (sheets.size() > kNamed)
        lines << QStringLiteral("… і ще %1").arg(sheets.size() - kNamed);
    // One sheet gets the singular heading, several get their count in it.
    auto *label = new QLabel((sheets.size() == 1 ? QStringLiteral("Аркуш:\n") : QStringLiteral("Аркуші (%1):\n").arg(sheets.size()))
                             + lines.join(u'\n'));
    label->setObjectName(QStringLiteral("lblSheets"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QComboBox *ReasonBox(const QStringList &offered)
{
    auto *reason = new QComboBox;
    reason->setObjectName(QStringLiteral("cbReason"));
    reason->setAccessibleName(QStringLiteral("Причина"));
    // Editable, so a reason not among those offered can be typed.
    reason->setEditable(true);
    reason->addItems(offered);
    return reason;
}

QDialogButtonBox *Buttons(QDialog &dialog, const QString &ok)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(ok);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Скасувати"));
    // Accept and reject close the dialog and decide what exec() returns.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

// Wide enough for its title in any window manager's frame.
void FitTitle(QDialog &dialog)
{
    // Twice the title's width plus 160, never under 420 pixels: a title 150 pixels wide gives 460.
    dialog.setMinimumWidth(std::max(420, dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) * 2 + 160));
}

} // namespace

QString SheetLine(const TJournalRecord &r)
{
    // Trimming drops the space left when series or number is empty; with both empty the line says
    // "без номера".
    const QString blank = QStringLiteral("%1 %2").arg(r.Sheet.Seria, r.Sheet.Number).trimmed();
    return QStringLiteral("%1 — %2, %3 (%4, принтер «%5»)")
        .arg(r.Sheet.Graduate, blank.isEmpty() ? QStringLiteral("без номера") : blank, SpreadName(r.Sheet.Spread),
             r.PrintedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")), r.Printer);
}

std::optional<QString> AskSpoilReason(QWidget *parent, const QList<TJournalRecord> &sheets, const QStringList &offered)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SpoilDialog"));
    dialog.setWindowTitle(QStringLiteral("Зіпсований аркуш"));
    auto *label = new QLabel(QStringLiteral("Причина (виберіть або введіть):"));
    QComboBox *reason = ReasonBox(offered);
    label->setBuddy(reason);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(SheetsLabel(sheets));
    layout->addWidget(label);
    layout->addWidget(reason);
    layout->addWidget(Buttons(dialog, QStringLiteral("Позначити")));
    FitTitle(dialog);
    // A blank or whitespace-only reason counts as cancelling, so no spoil mark goes in without a
    // reason.
    if (dialog.exec() != QDialog::Accepted || reason->currentText().trimmed().isEmpty())
        return std::nullopt;
    return reason->currentText().trimmed();
}

std::optional<TSettleAnswer> AskSettlement(QWidget *parent, const QList<TJournalRecord> &sheets,
                                           const QStringList &offered)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SettleDialog"));
    dialog.setWindowTitle(QStringLiteral("Стан аркуша"));
    auto *intro = new QLabel(QStringLiteral("Друк перервано, перш ніж система друку підтвердила завдання, тож невідомо, "
                                            "чи надруковано ці аркуші. Перевірте бланки та вкажіть, що з ними сталося."));
    intro->setWordWrap(true);
    auto *printed = new QRadioButton(QStringLiteral("&Надруковано правильно"));
    printed->setObjectName(QStringLiteral("rbPrinted"));
    auto *spoiled = new QRadioButton(QStringLiteral("&Зіпсовано, причина:"));
    spoiled->setObjectName(QStringLiteral("rbSpoiled"));
    auto *notPrinted = new QRadioButton(QStringLiteral("Н&е надруковано: бланк лишився чистим"));
    notPrinted->setObjectName(QStringLiteral("rbNotPrinted"));
    for (QRadioButton *b : {printed, spoiled, notPrinted})
        b->setAccessibleName(QString(b->text()).remove(u'&').remove(u':'));
    QComboBox *reason = ReasonBox(offered);
    // The reason box is usable only while the spoiled choice is checked, following that button's
    // toggles.
    reason->setEnabled(false);
    QObject::connect(spoiled, &QRadioButton::toggled, reason, &QWidget::setEnabled);
    QDialogButtonBox *buttons = Buttons(dialog, QStringLiteral("Встановити"));
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // No choice is checked at first, so OK waits for one; the spoiled choice also needs a
    // non-empty reason, and update re-checks this on every toggle and every edit of the reason.
    ok->setEnabled(false);
    auto update = [=] {
        ok->setEnabled(printed->isChecked() || notPrinted->isChecked()
                       || (spoiled->isChecked() && !reason->currentText().trimmed().isEmpty()));
    };
    for (QRadioButton *b : {printed, spoiled, notPrinted})
        QObject::connect(b, &QRadioButton::toggled, &dialog, update);
    QObject::connect(reason, &QComboBox::currentTextChanged, &dialog, update);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(intro);
    layout->addWidget(SheetsLabel(sheets));
    layout->addWidget(printed);
    layout->addWidget(spoiled);
    layout->addWidget(reason);
    layout->addWidget(notPrinted);
    layout->addWidget(buttons);
    FitTitle(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    TSettleAnswer answer;
    if (spoiled->isChecked()) {
        answer.How = TSettlement::Spoiled;
        answer.Reason = reason->currentText().trimmed();
    } else if (notPrinted->isChecked()) {
        answer.How = TSettlement::NotPrinted;
    } else if (!printed->isChecked()) {
        return std::nullopt;
    }
    return answer;
}

} // namespace blanker
