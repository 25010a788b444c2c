#include "help/tips.h"

namespace blanker {

namespace {
QString LayoutTip()
{
    return QStringLiteral("Якщо Ваш бланк відрізняється від того, що показано на попередньому перегляді,\r"
                          "використовуйте на вкладці \"Макет\" кнопку \"Структура бланка\".");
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
    return {QStringLiteral("Попередній перегляд у центрі вікна показує майбутній додаток виділеного в списку випускника."),
            QStringLiteral("Виведення на принтер здійснюється по одному додатку.\rПісля відправлення на друк поточного "
                           "додатку виділення автоматично переходить до наступного (це можна відключити)."),
            LayoutTip()};
}

QString TipsText(const QStringList &tips)
{
    QString text;
    for (const QString &t : tips)
        text += t + QStringLiteral("\r\r");
    return text;
}

} // namespace blanker
