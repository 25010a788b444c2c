#include "update/ui/about_box.h"

#include "app/ui/icons.h"
#include "version.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace blanker {

TAboutBox::TAboutBox(const QUrl &site, const QString &supportEmail, std::function<void(const QUrl &)> openUrl,
                     QWidget *parent)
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
    big.setPointSizeF(big.pointSizeF() * 2.2);
    name->setFont(big);
    texts->addWidget(name);
    lblVersion = new QLabel(QStringLiteral("Версія " BLANKER_VERSION_FULL), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    texts->addWidget(lblVersion);
    texts->addSpacing(8);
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
    lblSite = link(QStringLiteral("lblSite"), QStringLiteral("Сайт програми:"), site,
                   site.toDisplayString(QUrl::RemoveUserInfo));
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(supportEmail);
    lblSupport = link(QStringLiteral("lblSupport"), QStringLiteral("Підтримка:"), mail, supportEmail);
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
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

} // namespace blanker
