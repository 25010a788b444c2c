#pragma once
// "Адреса оновлень": the address of an institution's own update mirror, kept
// in the settings. Empty means no site: the program is then updated with the
// system's updates and never asks the network. An address that is not an
// http or https address with a host is named in red and cannot be kept. When
// BLANKER_UPDATE_SITE is set, the window says that it wins over this address.
// Below it, the institution's support contact (any text: an e-mail address or
// a phone), shown in About; empty shows none.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace blanker {

class TUpdateSiteDialog : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateSiteDialog(const QString &address, QWidget *parent = nullptr,
                               const QString &supportContact = QString());

    QString address() const;
    QString supportContact() const;

    QLineEdit *edAddress = nullptr;
    QLineEdit *edSupport = nullptr;
    QLabel *lblProblem = nullptr;
    QLabel *lblEnvironment = nullptr;
    QPushButton *btnOK = nullptr;

private:
    void Validate();
};

} // namespace blanker
