#pragma once
// The About window: the program's icon and name, its version, and links to
// the program's site and to the support address. Links open through the
// caller's OpenUrl, so a browser that cannot start is reported the same way
// as for the help command.

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

namespace blanker {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(const QUrl &site, const QString &supportEmail, std::function<void(const QUrl &)> openUrl,
              QWidget *parent = nullptr);

    QLabel *lblVersion = nullptr;
    QLabel *lblSite = nullptr;
    QLabel *lblSupport = nullptr;
    QPushButton *btnOK = nullptr;
};

} // namespace blanker
