// An INI file of the program (settings, structure, line positions, shared
// data) read, queried, changed and written back as text.

#include "fuzz_support.h"
#include "text/ini_document.h"

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TIniDocument ini(fuzz::WriteInput(data, size, QStringLiteral("file.ini")));
    const QStringList sections = ini.sections();
    for (const QString &section : sections.first(std::min<qsizetype>(sections.size(), 16)))
        for (const QString &key : ini.keys(section)) {
            (void)ini.readString(section, key, QString());
            (void)ini.readFloat(section, key, 0);
            (void)ini.readInteger(section, key, 0);
        }
    ini.writeString(QStringLiteral("Прізвище"), QStringLiteral("Caption"), QStringLiteral(" з пробілами "));
    ini.writeFloat(QStringLiteral("OnlyY"), QStringLiteral("Line"), 12.5);
    if (!sections.isEmpty())
        ini.deleteKey(sections.first(), QStringLiteral("X"));
    TIniDocument again;
    again.setText(ini.text());
    return 0;
}
