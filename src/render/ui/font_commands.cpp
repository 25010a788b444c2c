/*
 * Builds the print-font menu and the Z-style menu and carries out their commands; each command
 * that changes the state ends by redrawing through FWindow.DrawData. A fonts-menu item passes its
 * tag to ChooseFont. ChooseFont opens TPrintFontDialog on the font that FState.FontByTag gives and
 * hands the chosen font to ApplyChosenFont on Apply and again on OK. Tag -1 goes straight to
 * ApplyChosenFont to restore the defaults. The Z menu's four exclusive items map their index to
 * FState.ZView, and ShowZView sets the checked item back from that value.
 */
#include "render/ui/font_commands.h"

#include "render/print_fonts.h"
#include "render/ui/font_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QStyle>

namespace blanker {

TFontCommands::TFontCommands(TWindowServices &services)
    : TWindowPart(services)
{
    FWindow.makeAction(QStringLiteral("acFonts"), QStringLiteral("Шрифти..."),
                       QStringLiteral("<b>Налаштування шрифтів...</b><p><p>Крім бажаного зовнішнього вигляду,<br>"
                                      "це допомагає, якщо, наприклад,<br>дуже довга назва закладу освіти<br>"
                                      "не вміщується на бланк."),
                       {}, QStringLiteral("preferences-desktop-font"));
    auto *z = FWindow.makeAction(QStringLiteral("acZView"), QStringLiteral("Варіанти\nнаписання Z"));
    z->setToolTip(QStringLiteral("<b>Вибір варіантів літери Z</b><p>Як буде виглядати літера Z на незаповнених рядках"));
    // The theme's icon is used where the desktop has one, and the style's standard icon otherwise.
    z->setIcon(QIcon::fromTheme(QStringLiteral("format-text-strikethrough"),
                                QApplication::style()->standardIcon(QStyle::SP_DialogResetButton)));
    FFontsMenu = createFontsMenu();
    FZViewMenu = createZViewMenu();
}

QMenu *TFontCommands::createFontsMenu()
{
    auto *menu = new QMenu(window());
    menu->setObjectName(QStringLiteral("FontsMenu"));
    // Pairs of tag and caption in menu order: a null caption becomes a separator, and tag -1 is
    // the restore-all item.
    const std::pair<int, const char *> items[] = {
        {2, "Прізвище, ім’я та по батькові..."}, {3, "Назва закладу освіти..."},
        {1, "Серія та номер диплома..."}, {4, "Дисципліни та оцінки..."}, {0, nullptr},
        {5, "Решта надписів..."}, {0, nullptr}, {-1, "Відновити всі типові шрифти"},
    };
    for (const auto &[tag, caption] : items) {
        if (!caption) {
            menu->addSeparator();
            continue;
        }
        QAction *item = menu->addAction(QString::fromUtf8(caption));
        item->setData(tag);
        // The tag is captured by value, so each item acts on its own font.
        connect(item, &QAction::triggered, this, [this, tag] {
            if (tag == -1)
                ApplyChosenFont(-1);
            else
                ChooseFont(tag);
        });
    }
    return menu;
}

QMenu *TFontCommands::createZViewMenu()
{
    auto *menu = new QMenu(window());
    menu->setObjectName(QStringLiteral("ZViewMenu"));
    // The group makes the four items exclusive, so checking one unchecks the rest.
    auto *group = new QActionGroup(menu);
    const char *const captions[4] = {"Без Z", "Одна велика Z", "Одна велика Z з поперечною рисою",
                                     "Друкована Z у кожному порожньому рядку"};
    const char *const names[4] = {"Z1", "mBigZ", "mBigZCrossed", "mPrintedZ"};
    // The item's index is the ZView value it sets; item 0 starts checked until ShowZView reads the
    // state.
    for (int tag = 0; tag < 4; ++tag) {
        QAction *item = menu->addAction(QString::fromUtf8(captions[tag]));
        item->setObjectName(QLatin1String(names[tag]));
        item->setCheckable(true);
        item->setChecked(tag == 0);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, tag] { mBigZClick(tag); });
        FZViewItems.append(item);
    }
    return menu;
}

void TFontCommands::ShowZView()
{
    // Only the item whose index equals FState.ZView is checked, and the group unchecks the others;
    // a ZView outside 0..3 leaves the menu as it was.
    for (int tag = 0; tag < FZViewItems.size(); ++tag)
        if (tag == FState.ZView)
            FZViewItems[tag]->setChecked(true);
}

void TFontCommands::ChooseFont(int tag)
{
    const TDtkFont *font = FState.FontByTag(tag);
    // A tag that FontByTag does not know opens no dialog.
    if (!font)
        return;
    // The dialog lives on the stack until this method returns, and the by-reference capture in the
    // Apply handler below relies on that.
    TPrintFontDialog dialog(window());
    // The chooser lists the installed families: a font that stands in for
    // another (Liberation Serif for Times New Roman) is the one to show.
    QFont shown = font->ToQFont();
    // The chooser lists installed families, so it is shown the family that actually stands in for
    // the stored one.
    shown.setFamily(ResolvedFamily(shown));
    dialog.setCurrentFont(shown);
    // Apply takes the font at once while the dialog stays open; OK takes it once more on closing,
    // and Cancel keeps what Apply already took.
    connect(&dialog, &TPrintFontDialog::applied, this, [&] { ApplyChosenFont(tag, dialog.currentFont()); });
    if (dialog.exec() == QDialog::Accepted)
        ApplyChosenFont(tag, dialog.currentFont());
}

void TFontCommands::ApplyChosenFont(int tag, const QFont &font)
{
    if (TDtkFont *target = FState.FontByTag(tag)) {
        // The family that stands in for the font's own keeps the font's name:
        // OK without a change changes nothing.
        if (font.family().compare(ResolvedFamily(target->ToQFont()), Qt::CaseInsensitive) != 0)
            target->Name = font.family();
        // A font without a positive integer point size falls back to its fractional size, rounded.
        target->Size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
        target->Bold = font.bold();
        target->Italic = font.italic();
    } else if (tag == -1) {
        // The defaults are restored only on Yes, but the redraw below runs after either answer.
        if (Ask(QMessageBox::Question,
                QStringLiteral("Повернути всім шрифтам типові налаштування?"),
                QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
            FState.RestoreDefaultFonts();
    } else {
        // A tag that is neither known nor -1 changes nothing and skips the redraw.
        return;
    }
    FWindow.DrawData();
}

void TFontCommands::mBigZClick(int zView)
{
    // Stored as an 8-bit value; the Z menu only passes 0 to 3.
    FState.ZView = quint8(zView);
    FWindow.DrawData();
}

} // namespace blanker
