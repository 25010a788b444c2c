/*
 * Builds the About dialog once, in its constructor: an icon column beside a column of labels, then
 * an OK button. Two local helpers add the labels. One makes selectable rich-text blocks (a bold
 * caption over a body) for the licences, the manual and the settings folder. The other makes link
 * labels whose clicks go to the caller's openUrl. Every label the header exposes is created
 * whatever the arguments, so none stays null; labels with nothing to show are hidden instead. The
 * dialog's size is fixed to its content.
 */
#include "update/ui/about_box.h"

#include "version.h"
#include "window/icons.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace blanker {

// Static, so the same list can be read without building the window; Qt's entry carries the version
// of the Qt library the program runs with.
QStringList TAboutBox::LibraryLicences()
{
    return {
        QStringLiteral("Qt %1 — GNU LGPL 3.0").arg(QString::fromLatin1(qVersion())),
        QStringLiteral("minizip (частина zlib) — ліцензія zlib"),
        QStringLiteral("zlib — ліцензія zlib"),
        QStringLiteral("libsodium — ліцензія ISC"),
        QStringLiteral("шрифти Liberation — SIL Open Font License 1.1"),
    };
}

TAboutBox::TAboutBox(const QUrl &site, const QString &supportContact, const TAboutPlaces &places,
                     std::function<void(const QUrl &)> openUrl, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Про програму"));
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(CommandIcon(QStringLiteral("blanker"), QStringLiteral("Б"), QColor(0x2f, 0x6f, 0xb7)).pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(QStringLiteral(BLANKER_PRODUCT_NAME), this);
    name->setObjectName(QStringLiteral("lblProductName"));
    QFont big = name->font();
    big.setBold(true);
    // The product name is shown at 2.2 times the label's default point size, e.g. 9 pt becomes
    // 19.8 pt.
    big.setPointSizeF(big.pointSizeF() * 2.2);
    name->setFont(big);
    texts->addWidget(name);
    texts->addWidget(new QLabel(QStringLiteral("Заповнення та друк додатків до дипломів"), this));
    lblVersion = new QLabel(QStringLiteral("Версія " BLANKER_VERSION_FULL), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    texts->addWidget(lblVersion);
    texts->addSpacing(8);

    // The caption is HTML-escaped here, but the body is inserted as it is, so each caller escapes
    // its own parts and may keep deliberate tags such as <br> and <i>.
    const auto text = [this, texts](const QString &objectName, const QString &caption, const QString &body) {
        auto *label = new QLabel(this);
        label->setObjectName(objectName);
        label->setTextFormat(Qt::RichText);
        label->setText(QStringLiteral("<b>%1</b><br>%2").arg(caption.toHtmlEscaped(), body));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAccessibleName(caption);
        label->setAccessibleDescription(QLabel(body).text());
        texts->addWidget(label);
        return label;
    };
    QStringList libraries;
    // Each library line is escaped because the joined list goes into a rich-text body.
    for (const QString &l : LibraryLicences())
        libraries.append(l.toHtmlEscaped());
    lblLicences = text(QStringLiteral("lblLicences"), QStringLiteral("Ліцензії"),
                       QStringLiteral("Бланкер: усі права застережено; програма поширюється серед закладів освіти на "
                                      "умовах, погоджених з ними.<br>Програма працює з бібліотеками, встановленими "
                                      "в системі:<br>%1<br>Повні тексти ліцензій лежать у /usr/share/doc/<i>пакет</i>"
                                      "/copyright.")
                           .arg(libraries.join(QStringLiteral("<br>"))));
    // Paths are escaped because a folder name may hold "&" or "<", which rich text would otherwise
    // read as markup.
    lblManual = text(QStringLiteral("lblManual"), QStringLiteral("Посібник користувача"),
                     QStringLiteral("%1<br>(у програмі його відкриває клавіша F1)")
                         .arg(QDir::toNativeSeparators(places.ManualFile).toHtmlEscaped()));
    lblSettings = text(QStringLiteral("lblSettings"), QStringLiteral("Налаштування, спільні дані й макети"),
                       QStringLiteral("%1 (налаштування — файл common.dat)")
                           .arg(QDir::toNativeSeparators(places.UserDataDir).toHtmlEscaped()));
    texts->addSpacing(8);

    // The URL is fully encoded and then HTML-escaped, so it fits inside the quoted href.
    // linkActivated hands that href back as a QUrl to openUrl instead of letting the label open
    // it. TextBrowserInteraction lets the link be reached and activated from the keyboard as well
    // as the mouse.
    const auto link = [this, texts, openUrl](const QString &objectName, const QString &caption, const QUrl &url,
                                               const QString &shown) {
        auto *label = new QLabel(this);
        label->setObjectName(objectName);
        label->setText(QStringLiteral("%1 <a href=\"%2\">%3</a>")
                           .arg(caption, url.toString(QUrl::FullyEncoded).toHtmlEscaped(), shown.toHtmlEscaped()));
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        label->setAccessibleName(caption + QLatin1Char(' ') + shown);
        connect(label, &QLabel::linkActivated, this, [openUrl](const QString &href) { openUrl(QUrl(href)); });
        texts->addWidget(label);
        return label;
    };
    lblSite = link(QStringLiteral("lblSite"), QStringLiteral("Сайт оновлень:"), site,
                   site.toDisplayString(QUrl::RemoveUserInfo));
    // The label is created even for an empty site and only hidden, so lblSite is never null.
    lblSite->setVisible(!site.isEmpty());
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (email.match(supportContact).hasMatch()) {
        QUrl mail;
        mail.setScheme(QStringLiteral("mailto"));
        mail.setPath(supportContact);
        lblSupport = link(QStringLiteral("lblSupport"), QStringLiteral("Підтримка:"), mail, supportContact);
    } else {
        lblSupport = new QLabel(QStringLiteral("Підтримка: %1").arg(supportContact), this);
        lblSupport->setObjectName(QStringLiteral("lblSupport"));
        // PlainText keeps a free-text contact from being read as HTML, since it is shown
        // unescaped.
        lblSupport->setTextFormat(Qt::PlainText);
        lblSupport->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lblSupport->setAccessibleName(lblSupport->text());
        texts->addWidget(lblSupport);
    }
    // Both branches assign lblSupport, so it is hidden here rather than left unmade when the
    // contact is empty.
    lblSupport->setVisible(!supportContact.isEmpty());
    top->addLayout(texts, 1);
    v->addLayout(top);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(btnOK);
    v->addLayout(buttons);
    setMinimumWidth(460);
    // The size is fixed to the content's natural size, widened to at least 460 px. For example, a
    // hint of 420×310 becomes 460×310, and one of 500×310 stays as it is.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

} // namespace blanker
