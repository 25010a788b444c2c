/*
 * Wraps a QFontDialog as a plain child widget of TPrintFontDialog, above a row with a help button
 * and OK, Apply and Cancel. OK and Cancel close the dialog. Apply only emits applied, so the
 * caller reads currentFont while the dialog stays open. A plain Escape pressed in the chooser is
 * caught by eventFilter and cancels the whole dialog.
 */
#include "render/ui/font_dialog.h"

#include "help/ui/help_window.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    // Qt::Widget makes the chooser a child widget laid out inside this dialog instead of a window
    // of its own.
    FChooser->setWindowFlags(Qt::Widget);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Apply)->setText(QStringLiteral("Застосувати"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Apply is wired to the signal only, not to accept, which is what keeps the dialog open.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &TPrintFontDialog::applied);
    auto *v = new QVBoxLayout(this);
    v->addWidget(FChooser);
    auto *row = new QHBoxLayout;
    row->addWidget(NewHelpButton(this));
    row->addWidget(buttons, 1);
    v->addLayout(row);
    // The chooser is a dialog of its own: Escape would close it inside this
    // one and leave an empty window. It closes this one, as Cancel does.
    FChooser->installEventFilter(this);
}

bool TPrintFontDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FChooser && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Escape without modifiers is taken; it rejects this dialog and returning true keeps
        // the chooser from seeing it.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            reject();
            return true;
        }
    }
    // Every other event goes on to the chooser as usual.
    return QDialog::eventFilter(watched, event);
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
