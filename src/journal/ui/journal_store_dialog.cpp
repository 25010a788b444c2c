/*
 * Lets the user keep the print journal on this computer (an empty location) or on a PostgreSQL
 * server named by an address, and makes sure a server can be reached before the choice is taken.
 * The constructor builds the widgets, ticks the radio button that matches `current` and links the
 * radio buttons and the address field to UpdateControls and to clearing the result. Location()
 * turns what was typed into the setting's value. TestConnection() opens a temporary TPrintJournal
 * there and writes the outcome into lblResult. accept() runs the same test again for a server and
 * leaves the dialog open when it fails.
 */
#include "journal/ui/journal_store_dialog.h"

#include "journal/print_journal.h"
#include "text/text_utils.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace blanker {

TJournalStoreDialog::TJournalStoreDialog(const QString &current, const QString &override, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JournalStoreDialog"));
    setWindowTitle(QStringLiteral("Де зберігається журнал друку"));
    rbLocal = new QRadioButton(QStringLiteral("На цьому комп’ютері"));
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    rbLocal->setAccessibleName(rbLocal->text());
    rbServer = new QRadioButton(QStringLiteral("На сервері PostgreSQL закладу освіти (спільний для всіх деканатів)"));
    rbServer->setObjectName(QStringLiteral("rbServer"));
    rbServer->setAccessibleName(QStringLiteral("На сервері PostgreSQL"));
    edAddress = new QLineEdit;
    edAddress->setObjectName(QStringLiteral("edAddress"));
    edAddress->setAccessibleName(QStringLiteral("Адреса сервера журналу"));
    edAddress->setPlaceholderText(QStringLiteral("postgresql://користувач@сервер:5432/база?sslmode=verify-full"));
    // The field is as wide as the whole placeholder plus a 24-pixel margin, so the example address
    // is not cut off.
    edAddress->setMinimumWidth(edAddress->fontMetrics().horizontalAdvance(edAddress->placeholderText()) + 24);
    auto *hint = new QLabel(QStringLiteral("Пароль програма не зберігає: запишіть його у файл ~/.pgpass "
                                           "(рядок «сервер:5432:база:користувач:пароль», доступ лише для себе) або "
                                           "у файл служби PostgreSQL."));
    hint->setWordWrap(true);
    btnTest = new QPushButton(QStringLiteral("Перевірити з’єднання"));
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setAccessibleName(btnTest->text());
    // Without this the test button could become the default button when it has focus; this way
    // Enter goes to Save, whose accept() tests the server anyway.
    btnTest->setAutoDefault(false);
    lblResult = new QLabel;
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    // The result text can be selected so an error message can be copied.
    lblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Зберегти"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("Зберегти"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Скасувати"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    // The note appears only when an environment variable or command-line option picks the journal
    // for this run; it shows that place through JournalPlace.
    if (!override.isEmpty()) {
        auto *note = new QLabel(QStringLiteral("Зараз журнал вибрано змінною BLANKER_JOURNAL або параметром --journal: "
                                               "«%1». Вибране тут діятиме, коли програму запустять без них.")
                                    .arg(JournalPlace(override)));
        note->setObjectName(QStringLiteral("lblOverride"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(rbLocal);
    layout->addWidget(rbServer);
    layout->addWidget(edAddress);
    layout->addWidget(hint);
    layout->addWidget(btnTest, 0, Qt::AlignLeft);
    layout->addWidget(lblResult);
    layout->addStretch();
    layout->addWidget(buttons);

    // Only a server location is copied into the field; a local setting (empty) leaves the field
    // blank.
    const bool server = IsServerLocation(current);
    (server ? rbServer : rbLocal)->setChecked(true);
    if (server)
        edAddress->setText(current);
    connect(rbServer, &QRadioButton::toggled, this, &TJournalStoreDialog::UpdateControls);
    // Any edit clears the last result, so an old "connected" message never stands next to a
    // different address.
    connect(edAddress, &QLineEdit::textChanged, lblResult, &QLabel::clear);
    connect(btnTest, &QPushButton::clicked, this, [this] { TestConnection(); });
    // Called once here because `toggled` fires only on a change, not for the button ticked above.
    UpdateControls();
}

void TJournalStoreDialog::UpdateControls()
{
    edAddress->setEnabled(rbServer->isChecked());
    btnTest->setEnabled(rbServer->isChecked());
    lblResult->clear();
}

QString TJournalStoreDialog::Location() const
{
    // For this computer the setting is the empty string.
    if (!rbServer->isChecked())
        return QString();
    // An empty field with the server ticked also returns empty; TestConnection then asks for an
    // address, so accept() cannot save it.
    QString address = edAddress->text().trimmed();
    // "сервер:5432/база" typed without the scheme is a server all the same.
    if (!address.isEmpty() && !IsServerLocation(address))
        address.prepend(QStringLiteral("postgresql://"));
    return address;
}

bool TJournalStoreDialog::TestConnection()
{
    const QString location = Location();
    if (location.isEmpty()) {
        lblResult->setText(QStringLiteral("Вкажіть адресу сервера журналу."));
        return false;
    }
    // Open blocks the UI thread, so a wait cursor is shown; it is restored whatever the result,
    // before any text changes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A local journal object used only for the test; it is destroyed when the method returns.
    TPrintJournal journal(location);
    const bool ok = journal.Open();
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // The label gets the short text and its tooltip gets the detail.
        const auto [text, detail] = SplitDetail(journal.Error());
        lblResult->setText(text);
        lblResult->setToolTip(detail);
        return false;
    }
    // Clears a tooltip left over from an earlier failed test.
    lblResult->setToolTip(QString());
    lblResult->setText(QStringLiteral("З’єднання встановлено: журнал друку на сервері %1 готовий (записів: %2).")
                           .arg(JournalPlace(location))
                           .arg(journal.Totals().Sheets));
    return true;
}

void TJournalStoreDialog::accept()
{
    // A server is taken only when its journal can be written.
    if (rbServer->isChecked() && !TestConnection())
        return;
    // The local choice needs no test.
    QDialog::accept();
}

} // namespace blanker
