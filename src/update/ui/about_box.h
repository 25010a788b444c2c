#pragma once
// The About window: the program's icon and name, its version, the licence
// of the program and of the libraries it works with, where the user manual
// and the user's settings lie and, when they are set, the institution's
// support contact (an e-mail address as a link, anything else as text) and
// the update site. Links open through the caller's OpenUrl, so a browser that
// cannot start is reported the same way everywhere; the paths can be
// selected and copied.

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

namespace blanker {

struct TAboutPlaces {
    QString ManualFile;  // the HTML manual's first page
    QString UserDataDir; // the user folder with the settings
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // `site` empty: the program is updated with the system and has no site.
    // `supportContact` empty: no support line.
    TAboutBox(const QUrl &site, const QString &supportContact, const TAboutPlaces &places,
              std::function<void(const QUrl &)> openUrl, QWidget *parent = nullptr);

    // The libraries named in the window, with their licences.
    static QStringList LibraryLicences();

    QLabel *lblVersion = nullptr;
    QLabel *lblLicences = nullptr;
    QLabel *lblManual = nullptr;
    QLabel *lblSettings = nullptr;
    QLabel *lblSite = nullptr;
    QLabel *lblSupport = nullptr;
    QPushButton *btnOK = nullptr;
};

} // namespace blanker
