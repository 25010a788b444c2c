#include "window/message_box.h"

#include "text/text_utils.h"
#include "version.h"

#include <QAbstractButton>

namespace blanker {

QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           const QMap<QMessageBox::StandardButton, QString> &captions,
                                           QMessageBox::StandardButton defaultButton)
{
    // The technical detail of a failure stays under "Докладніше".
    auto [shown, technical] = SplitDetail(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(u'\r', u'\n');
    // A long list (what did not fit, graduate by graduate) would push the
    // buttons off the screen: its start is shown, the whole under "details".
    const QStringList lines = shown.split(u'\n');
    constexpr qsizetype kShownChars = 1200; // about half a 768 pixel screen of wrapped text
    qsizetype kept = 0, chars = 0;
    while (kept < lines.size() && chars + lines[kept].size() <= kShownChars)
        chars += lines[kept++].size();
    QString details;
    if (kept < lines.size() && lines.size() > 1) {
        details = shown;
        shown = lines.mid(0, std::max<qsizetype>(kept, 1)).join(u'\n')
            + QStringLiteral("\n…\n(ще рядків: %1; увесь список — у деталях)").arg(lines.size() - std::max<qsizetype>(kept, 1));
    }
    if (!technical.isEmpty())
        details = details.isEmpty() ? technical : details + QStringLiteral("\n\n") + technical;
    QMessageBox box(icon, QStringLiteral(BLANKER_PRODUCT_NAME), shown, buttons, parent);
    if (!details.isEmpty())
        box.setDetailedText(details);
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        if (QAbstractButton *b = box.button(it.key())) {
            b->setText(it.value());
            b->setAccessibleName(it.value());
        }
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace blanker
