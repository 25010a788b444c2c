/*
 * Pulls XML from a QIODevice one chunk at a time into FBuf and hands out one tag at a time. FPos
 * marks the first byte not yet consumed. Fill appends chunks, and At/AtSlow read bytes relative to
 * FPos, so ParseTag and SkipUntil can look ahead without caring where a chunk ends. Parsed names
 * and attributes are stored as absolute offsets into FBuf. NextTag and TextThenTag call Compact
 * first, so the current tag's name and attributes can only be used until the next such call.
 * AppendXmlText decodes both text and attribute values.
 */
#include "import/xml_scanner.h"

#include <cstring>

namespace blanker {

namespace {
// The longest reference AppendXmlText decodes, "&" and ";" included.
constexpr qsizetype kMaxReference = 12;

bool IsNameEnd(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/' || c == '=';
}

bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Encodes a code point as UTF-8, turning 0, values past U+10FFFF and surrogate halves into U+FFFD.
// For example, 0xE9 takes the two-byte branch: 0xC0|3 gives 0xC3, then 0x80|0x29 gives 0xA9.
void AppendUtf8(QByteArray *out, uint code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out->append(char(code));
    } else if (code < 0x800) {
        out->append(char(0xC0 | (code >> 6)));
        out->append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->append(char(0xE0 | (code >> 12)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    } else {
        out->append(char(0xF0 | (code >> 18)));
        out->append(char(0x80 | ((code >> 12) & 0x3F)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    }
}
} // namespace

// Walks the bytes once. CR LF and a lone CR both become LF, and plain runs are copied whole. A '&'
// is decoded only if a ';' follows within kMaxReference bytes. A reference that is neither one of
// the five names nor a number toUInt accepts is copied as written. A '&' with no ';' close enough
// is copied alone, and the scan goes on after it.
void AppendXmlText(QByteArray *out, const char *data, qsizetype size)
{
    qsizetype i = 0;
    while (i < size) {
        const char c = data[i];
        if (c == '\r') {
            out->append('\n');
            i += (i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (c != '&') {
            // Copy a run of plain bytes at once.
            qsizetype j = i;
            while (j < size && data[j] != '&' && data[j] != '\r')
                ++j;
            out->append(data + i, j - i);
            i = j;
            continue;
        }
        // For "&amp;x" the window is min(6, 12) = 6 and finds the ';' at offset 4, so name is
        // "amp" and next points at 'x'.
        const size_t window = size_t(std::min<qsizetype>(size - i, kMaxReference));
        const char *semi = static_cast<const char *>(std::memchr(data + i, ';', window));
        if (!semi) {
            out->append(c);
            ++i;
            continue;
        }
        const QByteArray name(data + i + 1, semi - (data + i + 1));
        const qsizetype next = semi - data + 1;
        if (name == "amp")
            out->append('&');
        else if (name == "lt")
            out->append('<');
        else if (name == "gt")
            out->append('>');
        else if (name == "quot")
            out->append('"');
        else if (name == "apos")
            out->append('\'');
        else if (name.startsWith('#')) {
            bool ok = false;
            // "#x41" parses "41" in base 16 and "#65" parses "65" in base 10, and both give 0x41.
            // A value too large for uint makes ok false, so the reference stays as written.
            const uint code = name.startsWith("#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok)
                AppendUtf8(out, code);
            else
                out->append(data + i, next - i);
        } else {
            out->append(data + i, next - i); // unknown: kept as written
        }
        i = next;
    }
}

// A UTF-16 byte order mark makes the constructor read the whole device and convert it, so later
// parsing only ever sees UTF-8 with FPos at 0. A UTF-8 mark is just stepped over by setting FPos
// to 3. Any other start leaves the buffered bytes untouched.
TXmlScanner::TXmlScanner(QIODevice *device, qsizetype chunk)
    : FDevice(device)
    , FChunk(std::max<qsizetype>(chunk, 1))
{
    FAttrs.reserve(8);
    // Parts in UTF-16 are rare; they are turned into UTF-8 once.
    if (Fill(2) && ((uchar(FBuf[0]) == 0xFF && uchar(FBuf[1]) == 0xFE) || (uchar(FBuf[0]) == 0xFE && uchar(FBuf[1]) == 0xFF))) {
        while (!FEof)
            Fill(FBuf.size() + FChunk);
        const bool little = uchar(FBuf[0]) == 0xFF;
        QString text;
        // Two bytes per unit after the 2-byte mark; an odd trailing byte is dropped by the
        // division.
        text.resize((FBuf.size() - 2) / 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const uchar a = uchar(FBuf[2 + 2 * i]);
            const uchar b = uchar(FBuf[3 + 2 * i]);
            text[i] = QChar(char16_t(little ? (a | b << 8) : (a << 8 | b)));
        }
        FBuf = text.toUtf8();
    } else if (Fill(3) && FBuf.startsWith("\xEF\xBB\xBF")) {
        FPos = 3;
    }
}

// Reads whole chunks until count bytes lie past FPos or the device gives nothing more. A read of 0
// or an error sets FEof, and no reads follow after that. Fill only appends, so FPos and offsets
// already taken stay valid.
bool TXmlScanner::Fill(qsizetype count)
{
    while (FBuf.size() - FPos < count && !FEof) {
        const qsizetype old = FBuf.size();
        FBuf.resize(old + FChunk);
        const qint64 n = FDevice->read(FBuf.data() + old, FChunk);
        FBuf.resize(old + std::max<qint64>(n, 0));
        if (n <= 0)
            FEof = true;
    }
    return FBuf.size() - FPos >= count;
}

int TXmlScanner::AtSlow(qsizetype i)
{
    if (!Fill(i + 1))
        return -1;
    return uchar(FBuf[FPos + i]);
}

void TXmlScanner::Compact()
{
    // Compacts only once more than a chunk has been consumed, so the copy inside remove runs about
    // once per chunk read. Removing shifts every absolute offset, which is why the tag kind and
    // attributes are dropped with it.
    if (FPos > FChunk) {
        FBuf.remove(0, FPos);
        FPos = 0;
        FKind = None;
        FAttrs.clear();
    }
}

bool TXmlScanner::NameIs(const char *name) const
{
    const qsizetype len = qsizetype(std::strlen(name));
    return FNameLen == len && std::memcmp(FBuf.constData() + FNameStart, name, size_t(len)) == 0;
}

QByteArray TXmlScanner::Attribute(const char *name) const
{
    return Attribute(name, nullptr);
}

// With a prefix, each attribute is first tested for whether its prefix equals it, and is kept when
// that result differs from except. The first attribute whose local name matches wins. An empty
// value comes back as a non-null empty array, so callers can tell it from a missing one, which is
// null.
QByteArray TXmlScanner::Attribute(const char *name, const char *prefix, bool except) const
{
    const qsizetype len = qsizetype(std::strlen(name));
    const qsizetype prefixLen = prefix ? qsizetype(std::strlen(prefix)) : 0;
    for (const TAttr &a : FAttrs) {
        if (prefix) {
            // The prefix is what stands before the ':' (nothing when none).
            const qsizetype have = a.nameStart > a.qnameStart ? a.nameStart - a.qnameStart - 1 : 0;
            const bool same = have == prefixLen
                && std::memcmp(FBuf.constData() + a.qnameStart, prefix, size_t(prefixLen)) == 0;
            if (same == except)
                continue;
        }
        if (a.nameLen == len && std::memcmp(FBuf.constData() + a.nameStart, name, size_t(len)) == 0) {
            QByteArray value;
            AppendXmlText(&value, FBuf.constData() + a.valueStart, a.valueLen);
            return value.isNull() ? QByteArray("") : value;
        }
    }
    return QByteArray();
}

// Advances FPos just past the next occurrence of terminator. Reaching the end first marks the
// document broken and moves FPos to the end of the buffer.
bool TXmlScanner::SkipUntil(const char *terminator)
{
    const qsizetype len = qsizetype(std::strlen(terminator));
    for (;;) {
        if (!Fill(len)) {
            FBroken = true;
            FPos = FBuf.size();
            return false;
        }
        const qsizetype found = FBuf.indexOf(QByteArrayView(terminator, len), FPos);
        if (found >= 0) {
            FPos = found + len;
            return true;
        }
        // Keep the last few bytes: the terminator may straddle two chunks.
        FPos = std::max(FPos, FBuf.size() - len + 1);
        if (FEof) {
            FBroken = true;
            FPos = FBuf.size();
            return false;
        }
        // Asks for one chunk more than is held, which forces at least one read.
        Fill(FBuf.size() - FPos + FChunk);
    }
}

// FPos is at '<'. Parses one tag; comments, declarations and processing
// instructions are skipped (FKind None).
bool TXmlScanner::ParseTag()
{
    // Cleared first so that a skipped construct or a failure never leaves the previous tag's kind
    // or attributes behind.
    FAttrs.clear();
    FKind = None;
    const int c1 = At(1);
    if (c1 == '!') {
        if (At(2) == '-' && At(3) == '-')
            return SkipUntil("-->");
        if (At(2) == '[') // CDATA is handled by the text reader; elsewhere skipped
            return SkipUntil("]]>");
        return SkipUntil(">");
    }
    if (c1 == '?')
        return SkipUntil("?>");
    qsizetype i = 1;
    bool end = false;
    if (c1 == '/') {
        end = true;
        i = 2;
    }
    // Name, without a namespace prefix.
    qsizetype start = i;
    // Each ':' moves start past it, so only the part after the last colon is kept. For "<a:b
    // x='1'>" start is 3 and the name is "b".
    for (int c = At(i); c >= 0 && !IsNameEnd(c); c = At(++i))
        if (c == ':')
            start = i + 1;
    if (At(i) < 0) {
        FBroken = true;
        return false;
    }
    FNameStart = FPos + start;
    FNameLen = i - start;
    // Attributes.
    for (;;) {
        int c = At(i);
        while (IsSpace(c))
            c = At(++i);
        if (c < 0) {
            FBroken = true;
            return false;
        }
        if (c == '>') {
            FKind = end ? End : Start;
            break;
        }
        // i is left on the '>' so the shared FPos += i + 1 below steps past it.
        if (c == '/' && At(i + 1) == '>') {
            FKind = Empty;
            ++i;
            break;
        }
        const qsizetype qnameStart = i;
        qsizetype nameStart = i;
        for (c = At(i); c >= 0 && !IsNameEnd(c); c = At(++i))
            if (c == ':')
                nameStart = i + 1;
        const qsizetype nameLen = i - nameStart;
        while (IsSpace(c))
            c = At(++i);
        // An attribute must be a name, optional spaces, '=', optional spaces and a quoted value.
        // Anything else, such as a bare name, marks the document broken.
        if (c != '=' || nameLen == 0) {
            FBroken = true;
            return false;
        }
        c = At(++i);
        while (IsSpace(c))
            c = At(++i);
        if (c != '"' && c != '\'') {
            FBroken = true;
            return false;
        }
        const int quote = c;
        const qsizetype valueStart = i + 1;
        for (c = At(++i); c >= 0 && c != quote; c = At(++i)) {
        }
        if (c < 0) {
            FBroken = true;
            return false;
        }
        // For "<a:b x='1'>" this stores qname and name at 5 with length 1, and the value at 8 with
        // length 1, each offset by FPos.
        FAttrs.push_back({FPos + qnameStart, FPos + nameStart, nameLen, FPos + valueStart, i - valueStart});
        ++i;
    }
    // Offsets were taken relative to FPos, which has not moved since.
    FPos += i + 1;
    return true;
}

// Text before a tag is thrown away, and constructs ParseTag skips are passed over, so only Start,
// End or Empty is returned. Returns false both at the end of the data and after a parse failure;
// Broken() tells the two apart.
bool TXmlScanner::NextTag()
{
    Compact(); // the previous tag is done with
    for (;;) {
        if (!Fill(1))
            return false;
        const qsizetype lt = FBuf.indexOf('<', FPos);
        if (lt < 0) {
            // With no '<' in what is held, all of it is text. It is consumed, and the loop's
            // Fill(1) fetches the next chunk.
            FPos = FBuf.size();
            Compact();
            continue; // more data may follow
        }
        FPos = lt;
        if (!ParseTag())
            return false;
        if (FKind != None)
            return true;
    }
}

// Appends decoded text to *text, without clearing it, until a tag is reached. CDATA sections are
// copied in verbatim, without decoding.
bool TXmlScanner::TextThenTag(QByteArray *text)
{
    Compact();
    for (;;) {
        if (!Fill(1))
            return false;
        const qsizetype lt = FBuf.indexOf('<', FPos);
        qsizetype stop = lt < 0 ? FBuf.size() : lt;
        if (lt < 0 && !FEof) {
            // The text goes on in the next chunk: a reference or a CR LF cut
            // by the chunk's end waits for the rest of it.
            const qsizetype amp = FBuf.lastIndexOf('&', stop - 1);
            // A buffer ending in "a &am" has its '&' three bytes before stop with no ';' after it,
            // so stop moves to the '&' and "&am" is decoded with the next chunk. A trailing CR is
            // held back the same way, so a CR LF split over two chunks still becomes one LF.
            if (amp >= FPos && amp > stop - kMaxReference && FBuf.indexOf(';', amp) < 0)
                stop = amp;
            else if (stop > FPos && FBuf[stop - 1] == '\r')
                --stop;
        }
        AppendXmlText(text, FBuf.constData() + FPos, stop - FPos);
        FPos = stop;
        if (lt < 0) {
            // What was held back is less than what is now asked for, so this forces a read instead
            // of finding the same bytes again.
            Fill(FBuf.size() - FPos + 1); // more than the bytes held back
            continue;
        }
        if (At(1) == '!' && At(2) == '[' && Fill(9) && std::memcmp(FBuf.constData() + FPos, "<![CDATA[", 9) == 0) {
            const qsizetype begin = FPos + 9;
            if (!SkipUntil("]]>"))
                return false;
            // FPos is past "]]>", so FPos - 3 ends the content before the terminator.
            text->append(FBuf.constData() + begin, FPos - 3 - begin);
            continue;
        }
        if (!ParseTag())
            return false;
        if (FKind != None)
            return true;
    }
}

// Counts nested Start and End tags from depth 1; Empty tags leave the depth unchanged. Running out
// of data before depth reaches 0 marks the document broken. Any kind other than Start returns true
// at once, since there is nothing to skip.
bool TXmlScanner::SkipElement()
{
    if (FKind != Start)
        return true;
    int depth = 1;
    while (depth > 0) {
        if (!NextTag()) {
            FBroken = true;
            return false;
        }
        if (FKind == Start)
            ++depth;
        else if (FKind == End)
            --depth;
    }
    return true;
}

} // namespace blanker
