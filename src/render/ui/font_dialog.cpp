#include "render/ui/font_dialog.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace blanker {

TPrintFontDialog::TPrintFontDialog(QWidget *parent)
    : QDialog(parent)
    , FChooser(new QFontDialog(this))
{
    setObjectName(QStringLiteral("FontDlg"));
    setWindowTitle(QStringLiteral("Шрифт"));
    // Only scalable fonts: they print at any size.
    FChooser->setOptions(QFontDialog::NoButtons | QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);
    FChooser->setWindowFlags(Qt::Widget);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Apply)->setText(QStringLiteral("Застосувати"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &TPrintFontDialog::applied);
    auto *v = new QVBoxLayout(this);
    v->addWidget(FChooser);
    v->addWidget(buttons);
}

void TPrintFontDialog::setCurrentFont(const QFont &font)
{
    FChooser->setCurrentFont(font);
}

QFont TPrintFontDialog::currentFont() const
{
    return FChooser->currentFont();
}

} // namespace blanker
