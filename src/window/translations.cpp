/*
 * Puts Qt's own Ukrainian strings, loaded from Qt's translations folder, behind a small translator
 * of its own that gives a few texts. Qt asks installed translators newest first, so TMissingTexts
 * is consulted before qtbase_uk, and an empty answer from it lets the lookup fall through.
 */
#include "window/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace blanker {

namespace {
// The few texts Debian's translation leaves in English, and the words of
// this program where Qt's differ from them.
class TMissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Nothing is loaded into it, so without this it would count as empty although translate
    // answers.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(sourceText, "OK") == 0
            && (qstrcmp(context, "QPlatformTheme") == 0 || qstrcmp(context, "QDialogButtonBox") == 0))
            return QStringLiteral("Гаразд");
        if (qstrcmp(context, "QMessageBox") == 0 && qstrcmp(sourceText, "Show Details...") == 0)
            return QStringLiteral("Докладніше…");
        if (qstrcmp(context, "QMessageBox") == 0 && qstrcmp(sourceText, "Hide Details...") == 0)
            return QStringLiteral("Сховати докладніше");
        return {};
    }
};
} // namespace

bool InstallUkrainianQtTranslation(QCoreApplication &app)
{
    // Parented to the application, which owns it; deleted at once when the file is not found.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_uk"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator)
        && QCoreApplication::installTranslator(new TMissingTexts(&app));
}

} // namespace blanker
