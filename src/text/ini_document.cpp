/*
 * Reads, edits and writes an INI text while keeping every line it does not touch. Loading goes
 * from a file or from given bytes through loadBytes, which refuses oversized or binary input and
 * decodes the rest, to setText, which splits the text into sections of lines; the first section
 * has no header and holds whatever precedes the first header. Lookups find sections and keys by
 * case-insensitive name and take the first match. text() rebuilds the file from each line's raw
 * form, so a write changes only the raw text of the line it sets.
 */
#include "text/ini_document.h"

#include "text/locale_format.h"
#include "text/text_encoding.h"
#include "text/text_utils.h"

#include <QFile>
#include <QFileInfo>

namespace blanker {

namespace {
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Text files of the program never hold a NUL byte, except as the high bytes
// of UTF-16, which always starts with its byte-order mark.
bool LooksBinary(const QByteArray &bytes)
{
    // Checked first because in UTF-16 every Latin character has a zero byte, which the NUL test
    // below would otherwise refuse.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    return bytes.contains('\0');
}

QString ReadFailureReason(const QString &fileName, QFileDevice::FileError error)
{
    // A folder is named as such; otherwise a permission error or an unreadable file gets the
    // permission message, and anything else is reported as a disk read error.
    if (QFileInfo(fileName).isDir())
        return QStringLiteral("це тека, а не файл");
    if (error == QFileDevice::PermissionsError || !QFileInfo(fileName).isReadable())
        return QStringLiteral("немає дозволу на читання");
    return QStringLiteral("помилка читання диска");
}
} // namespace

TIniDocument::TIniDocument(const QString &fileName)
    : FFileName(fileName)
{
    QFile file(fileName);
    // A missing file is not an error: the document is empty and loadError stays empty.
    if (!file.exists()) {
        setText(QString());
        return;
    }
    // Every failure leaves the document empty and puts the message in loadError.
    const auto refuse = [&](const QString &message) {
        FLoadError = message;
        setText(QString());
    };
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("Не вдалося прочитати файл %1: %2.")
                   .arg(fileName, ReadFailureReason(fileName, file.error())));
        return;
    }
    // The size the file system gives may be wrong (a device, a pipe): no
    // more than one byte past the limit is ever read.
    const QByteArray bytes = file.read(kMaxIniFileSize + 1);
    // A read that stops with an error counts as a failure, not as a shorter document.
    if (file.error() != QFileDevice::NoError) {
        refuse(QStringLiteral("Не вдалося прочитати файл %1: %2.")
                   .arg(fileName, ReadFailureReason(fileName, file.error())));
        return;
    }
    // Up to kMaxIniFileSize + 1 bytes arrive here, which lets loadBytes recognise an over-limit
    // file by its size alone.
    loadBytes(bytes);
}

TIniDocument TIniDocument::fromBytes(const QByteArray &bytes, const QString &fileName)
{
    TIniDocument doc;
    // The name is set before loading so that refusal and warning messages can name it.
    doc.FFileName = fileName;
    doc.loadBytes(bytes);
    return doc;
}

void TIniDocument::loadBytes(const QByteArray &bytes)
{
    const QString &fileName = FFileName;
    const auto refuse = [&](const QString &message) {
        FLoadError = message;
        setText(QString());
    };
    // With the 4 MB limit, 4194305 bytes are refused, and the message shows the limit as 4 by
    // integer division in megabytes.
    if (bytes.size() > kMaxIniFileSize) {
        refuse(QStringLiteral("Файл %1 завеликий: файли налаштувань, макетів і спільних даних "
                              "бувають не більші за %2 МБ.")
                   .arg(fileName)
                   .arg(kMaxIniFileSize / (1024 * 1024)));
        return;
    }
    if (LooksBinary(bytes)) {
        // A picture or an archive chosen by mistake would read as an empty
        // document and then be saved over with defaults.
        refuse(QStringLiteral("Файл %1 не є текстовим файлом (містить двійкові дані).").arg(fileName));
        return;
    }
    QList<int> replaced;
    setText(DecodeText(bytes, &replaced));
    // The decoded text is kept despite replacements; only a warning is recorded.
    if (!replaced.isEmpty()) {
        QStringList lines;
        // At most the first five reported positions are listed, followed by an ellipsis when there
        // are more; seven positions give five numbers and "…".
        for (const int line : std::as_const(replaced).first(std::min<qsizetype>(replaced.size(), 5)))
            lines.append(QString::number(line));
        if (replaced.size() > 5)
            lines.append(QStringLiteral("…"));
        FLoadWarning = QStringLiteral("У файлі %1 є байти, що не є текстом UTF-8 (%2 %3); їх замінено знаком «\uFFFD». "
                                      "Перевірте ці рядки.")
                           .arg(fileName, replaced.size() == 1 ? QStringLiteral("рядок") : QStringLiteral("рядки"),
                                lines.join(QStringLiteral(", ")));
    }
}

void TIniDocument::setText(const QString &text)
{
    // The headerless first section always exists, so FSections.back() below is always valid and
    // lines before any header have somewhere to go.
    FSections.clear();
    FSections.push_back(Section{});
    QString all = text;
    // CRLF becomes LF before lone CRs are converted; the other order would turn each CRLF into two
    // line breaks.
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    all.replace(u'\r', u'\n');
    QStringList lines = all.split(u'\n');
    // A final newline leaves one empty string after the split; dropping it stops each
    // load-and-save round from adding a blank line, since text() ends every line with a newline.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString &raw : lines) {
        const QString t = raw.trimmed();
        // Any line that starts with "[" once trimmed is a header, even without a closing bracket:
        // "[ Main ] x" and "[Main" both name "Main".
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            Section s;
            // The untrimmed line is kept so that text() writes the header back unchanged.
            s.header = raw;
            s.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
            s.hasHeader = true;
            FSections.push_back(std::move(s));
            continue;
        }
        Line line;
        line.raw = raw;
        const qsizetype eq = raw.indexOf(u'=');
        // A key needs "=" after the first character, a line that is not a comment and a real
        // section; lines before any header, comments, "=x" and "  =x" (whose key trims to empty)
        // stay plain raw lines.
        if (eq > 0 && !t.startsWith(u';') && FSections.back().hasHeader) {
            line.key = raw.left(eq).trimmed();
            // The value keeps its spacing and its quotes; decodeValue trims and unquotes it only
            // when it is read.
            line.value = raw.mid(eq + 1);
            line.isKey = !line.key.isEmpty();
        }
        FSections.back().lines.push_back(std::move(line));
    }
}

QString TIniDocument::text() const
{
    QString out;
    for (const Section &s : FSections) {
        // The headerless first section writes no header line, so a document with no sections
        // rebuilds exactly to its own lines.
        if (s.hasHeader) {
            out += s.header;
            out += u'\n';
        }
        for (const Line &l : s.lines) {
            out += l.raw;
            out += u'\n';
        }
    }
    return out;
}

bool TIniDocument::save(QString *error) const
{
    // The rebuilt text is saved as UTF-8 without a BOM, even when the file was read in another
    // encoding.
    return WriteFileAtomically(FFileName, toUtf8(), error);
}

const TIniDocument::Section *TIniDocument::findSection(const QString &name) const
{
    // The first section of that name wins: when a header repeats, later copies are never reached
    // by name lookups, though eraseSection and deleteKey act on all of them.
    for (const Section &s : FSections)
        if (s.hasHeader && sameName(s.name, name))
            return &s;
    return nullptr;
}

TIniDocument::Section *TIniDocument::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const TIniDocument::Line *TIniDocument::findKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    // The first matching key wins, so a repeated key reads as its first occurrence.
    for (const Line &l : s->lines)
        if (l.isKey && sameName(l.key, key))
            return &l;
    return nullptr;
}

QStringList TIniDocument::sections() const
{
    QStringList names;
    for (const Section &s : FSections)
        if (s.hasHeader) {
            // Headers that repeat are listed once, in the spelling of their first appearance.
            bool seen = false;
            for (const QString &n : names)
                seen = seen || sameName(n, s.name);
            if (!seen)
                names.append(s.name);
        }
    return names;
}

QStringList TIniDocument::keys(const QString &section) const
{
    QStringList names;
    // Keys come only from the first section of that name, and repeated keys are listed each time
    // they occur.
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (l.isKey)
                names.append(l.key);
    return names;
}

bool TIniDocument::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool TIniDocument::valueExists(const QString &section, const QString &key) const
{
    return findKey(section, key) != nullptr;
}

QString TIniDocument::decodeValue(const QString &stored)
{
    QString v = stored.trimmed();
    // Only a matching pair is stripped: "\"a\"" gives a, while "\"a" and "\"a'" stay as they are,
    // and a lone quote stays because two characters are needed.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

QString TIniDocument::encodeValue(const QString &value)
{
    // A value never spans lines: line breaks take the "~" form used
    // throughout the program's files.
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String("~"));
    v.replace(u'\r', u'~');
    v.replace(u'\n', u'~');
    // Quotes are added when trimming or quote stripping on read would change the value: " x" is
    // written "\" x\"" and reads back as " x", and "\"q\"" gets another pair so it reads back with
    // its quotes.
    const bool needsQuotes = !v.isEmpty()
        && (v.front().isSpace() || v.back().isSpace()
            || (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()));
    return needsQuotes ? u'"' + v + u'"' : v;
}

QString TIniDocument::readString(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = findKey(section, key);
    return l ? decodeValue(l->value) : def;
}

int TIniDocument::readInteger(const QString &section, const QString &key, int def) const
{
    const Line *l = findKey(section, key);
    if (!l)
        return def;
    const QString v = decodeValue(l->value);
    bool ok = false;
    // When StrToIntStrict rejects the text, a "0x" or "$" prefix is read as hexadecimal: "$FF"
    // gives 255, and "0xFFFFFFFF" becomes -1 through the int cast.
    int n = StrToIntStrict(v, &ok);
    if (!ok && (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || v.startsWith(u'$'))) {
        const uint u = v.mid(v.startsWith(u'$') ? 1 : 2).toUInt(&ok, 16);
        n = int(u);
    }
    return ok ? n : def;
}

bool TIniDocument::readBool(const QString &section, const QString &key, bool def) const
{
    // Any non-zero integer is true, and text that is not an integer falls back to def, so "yes"
    // reads as def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double TIniDocument::readFloat(const QString &section, const QString &key, double def) const
{
    const Line *l = findKey(section, key);
    if (!l)
        return def;
    return TLocaleFormat::current().StrToFloatDef(decodeValue(l->value), def);
}

void TIniDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    // A default-constructed document has no sections; the headerless first one is added so
    // FSections starts the same way as a loaded document.
    if (FSections.empty())
        FSections.push_back(Section{});
    const QString stored = encodeValue(value);
    Section *s = findSection(section);
    if (!s) {
        Section fresh;
        fresh.name = section;
        fresh.header = u'[' + section + u']';
        fresh.hasHeader = true;
        FSections.push_back(std::move(fresh));
        // The pointer is taken after push_back because growing the vector would invalidate an
        // earlier one.
        s = &FSections.back();
    }
    for (Line &l : s->lines)
        if (l.isKey && sameName(l.key, key)) {
            l.value = stored;
            l.raw = l.key + u'=' + stored;
            return;
        }
    Line line;
    line.key = key;
    line.value = stored;
    line.raw = key + u'=' + stored;
    line.isKey = true;
    // Append after the section's last key, before trailing blank lines.
    auto at = s->lines.end();
    // With lines "a=1", "", ";c", "", the walk skips the last blank line and stops at ";c", so the
    // new key goes after the comment and before that final blank.
    while (at != s->lines.begin() && !(at - 1)->isKey && (at - 1)->raw.trimmed().isEmpty())
        --at;
    s->lines.insert(at, std::move(line));
}

void TIniDocument::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void TIniDocument::writeBool(const QString &section, const QString &key, bool value)
{
    // Written as "1" or "0" so that readBool reads them back through readInteger.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniDocument::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, TLocaleFormat::current().FloatToStr(value));
}

void TIniDocument::eraseSection(const QString &section)
{
    // Removes every section of that name, not only the first one that lookups find.
    std::erase_if(FSections, [&](const Section &s) { return s.hasHeader && sameName(s.name, section); });
}

void TIniDocument::deleteKey(const QString &section, const QString &key)
{
    // The key is deleted from every section of that name, and every occurrence within each section
    // goes.
    for (Section &s : FSections)
        if (s.hasHeader && sameName(s.name, section))
            std::erase_if(s.lines, [&](const Line &l) { return l.isKey && sameName(l.key, key); });
}

} // namespace blanker
