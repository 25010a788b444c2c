/*
 * Builds the dialog for the update-site address and the institution's support contact. The
 * constructor lays out an address field, a red problem label, a note about the environment
 * variable, a contact field and OK/Cancel buttons. Validate runs on every edit of the address and
 * once at the end of construction, so OK is enabled only while UpdateSiteProblem finds nothing
 * wrong. After the dialog is accepted, the caller reads the results through address() and
 * supportContact().
 */
#include "update/ui/update_site_dialog.h"

#include "update/update_site.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace blanker {

TUpdateSiteDialog::TUpdateSiteDialog(const QString &address, QWidget *parent, const QString &supportContact)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateSiteDialog"));
    setWindowTitle(QStringLiteral("Адреса оновлень"));
    auto *v = new QVBoxLayout(this);
    auto *about = new QLabel(
        QStringLiteral("Зазвичай Бланкер оновлюється разом з оновленнями системи, і цю адресу залишають "
                       "порожньою.<br>Якщо ваша установа розміщує оновлення програми на власному сайті, "
                       "впишіть його адресу:"),
        this);
    about->setWordWrap(true);
    v->addWidget(about);
    edAddress = new QLineEdit(address, this);
    edAddress->setObjectName(QStringLiteral("edUpdateSite"));
    edAddress->setAccessibleName(QStringLiteral("Адреса оновлень"));
    edAddress->setPlaceholderText(QStringLiteral("https://сервер.установа.ua/blanker"));
    edAddress->setClearButtonEnabled(true);
    // Linking the label to the field as its buddy associates the explanatory text with the input
    // it describes.
    about->setBuddy(edAddress);
    v->addWidget(edAddress);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName(QStringLiteral("lblUpdateSiteProblem"));
    lblProblem->setWordWrap(true);
    lblProblem->setStyleSheet(QStringLiteral("color: #c00000"));
    v->addWidget(lblProblem);
    lblEnvironment = new QLabel(this);
    lblEnvironment->setObjectName(QStringLiteral("lblUpdateSiteEnvironment"));
    lblEnvironment->setWordWrap(true);
    // Plain text, so an address taken from the environment is shown exactly as written, even if it
    // contains characters that rich text would interpret.
    lblEnvironment->setTextFormat(Qt::PlainText);
    const QString fromEnvironment = UpdateSiteFromEnvironment();
    lblEnvironment->setText(QStringLiteral("Зараз діє адреса зі змінної середовища BLANKER_UPDATE_SITE: %1. Поки "
                                           "цю змінну задано, вона важливіша за адресу, вписану тут.")
                                .arg(fromEnvironment));
    // The text is filled in either way; the note is visible only when the environment variable
    // yields a non-empty address.
    lblEnvironment->setVisible(!fromEnvironment.isEmpty());
    v->addWidget(lblEnvironment);
    v->addSpacing(8);
    auto *support = new QLabel(QStringLiteral("Контакт служби підтримки вашої установи (необов’язково; його покаже "
                                              "вікно «Про програму»):"),
                               this);
    support->setWordWrap(true);
    v->addWidget(support);
    edSupport = new QLineEdit(supportContact, this);
    edSupport->setObjectName(QStringLiteral("edSupportContact"));
    edSupport->setAccessibleName(QStringLiteral("Контакт служби підтримки"));
    edSupport->setPlaceholderText(QStringLiteral("адреса електронної пошти або телефон"));
    edSupport->setClearButtonEnabled(true);
    support->setBuddy(edSupport);
    v->addWidget(edSupport);
    v->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // btnOK must be assigned before the Validate call below, because Validate enables or disables
    // it.
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Only Cancel gets a Ukrainian label here; OK keeps the label that QDialogButtonBox gives it.
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    connect(edAddress, &QLineEdit::textChanged, this, &TUpdateSiteDialog::Validate);
    // The initial call shows the state of the address passed in; without it, an invalid starting
    // address would leave OK enabled and no problem shown until the first edit.
    Validate();
    // Keeps the layout's preferred height and widens the dialog to at least 480 pixels.
    resize(sizeHint().expandedTo(QSize(480, 0)));
}

QString TUpdateSiteDialog::address() const
{
    // Spaces around the address are dropped. Validate, by contrast, checks the text exactly as
    // typed.
    return edAddress->text().trimmed();
}

QString TUpdateSiteDialog::supportContact() const
{
    // Trims the text and collapses inner whitespace to single spaces, so "  a   b " becomes "a b".
    return edSupport->text().simplified();
}

void TUpdateSiteDialog::Validate()
{
    // An empty problem text means the address is acceptable; any other text is shown in red and
    // blocks OK.
    const QString problem = UpdateSiteProblem(edAddress->text());
    lblProblem->setText(problem);
    lblProblem->setVisible(!problem.isEmpty());
    btnOK->setEnabled(problem.isEmpty());
}

} // namespace blanker
