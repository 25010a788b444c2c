/*
 * Builds the two lists of tips for the right panel, one for the start and one for after an import,
 * both ending with the same layout tip, and joins a list into one text.
 */
#include "help/tips.h"

namespace blanker {

namespace {
QString LayoutTip()
{
    // The "\r" inside the tip breaks it into two lines in the text that TipsText builds.
    return QStringLiteral("Якщо ваш бланк відрізняється від того, що показано на попередньому перегляді,\r"
                          "скористайтеся на вкладці «Макет» кнопкою «Структура бланка».");
}
} // namespace

QStringList StartTips()
{
    return {QStringLiteral("Персональну інформацію щодо кожного випускника необхідно спочатку внести до оціночної "
                           "відомості, використовуючи наданий шаблон (змінювати шаблон не варто!), а потім "
                           "імпортувати її до програми."),
            LayoutTip()};
}

QStringList ImportTips()
{
    return {QStringLiteral("Попередній перегляд у центрі вікна показує майбутній додаток вибраного в списку випускника."),
            QStringLiteral("На принтер іде по одному розвороту додатка.\rПісля друку поточного випускника виділення "
                           "переходить до наступного (це вимикає «Автоперехід після друку» на вкладці «Друк»)."),
            LayoutTip()};
}

QString TipsText(const QStringList &tips)
{
    QString text;
    // Every tip, the last one too, is followed by "\r\r", so tips are parted by an empty line; an
    // empty list gives an empty text.
    for (const QString &t : tips)
        text += t + QStringLiteral("\r\r");
    return text;
}

} // namespace blanker
