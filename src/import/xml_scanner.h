#pragma once
// A small pull scanner for the large, plain parts of a workbook (the sheet
// and its shared strings): start and end tags with their attributes and the
// text between them, read from a device in chunks. It knows the five named
// entities and character references, skips comments, processing
// instructions and declarations (so no entity of a hostile file is ever
// expanded), turns CDATA into text, and reports a document that breaks off.
// Namespace prefixes are dropped from names.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <vector>

namespace blanker {

class TXmlScanner {
public:
    enum TKind { None, Start, End, Empty, Text };

    // `chunk` is how much is read from the device at a time (small in tests,
    // to put the chunk boundary anywhere in a short text).
    explicit TXmlScanner(QIODevice *device, qsizetype chunk = 256 * 1024);

    // Moves to the next tag, skipping text. False at the end of the data.
    bool NextTag();
    // Collects the (decoded) text up to the next tag, which then becomes
    // current. False at the end of the data.
    bool TextThenTag(QByteArray *text);
    // After a Start tag: skips everything up to its end tag.
    bool SkipElement();

    TKind kind() const { return FKind; }
    bool Is(TKind kind, const char *name) const { return FKind == kind && NameIs(name); }
    bool NameIs(const char *name) const;
    // Raw value of an attribute of the current tag (entities decoded), or
    // null when it has none.
    QByteArray Attribute(const char *name) const;
    // The same for an attribute whose prefix is (or, with `except`, is not)
    // `prefix`: telling office:value-type from calcext:value-type.
    QByteArray Attribute(const char *name, const char *prefix, bool except = false) const;
    // The whole document was read without a syntax fault so far.
    bool Broken() const { return FBroken; }
    // Frees what has been consumed (the current tag included).
    void Compact();

private:
    // Byte at FPos + i, -1 past the end.
    int At(qsizetype i)
    {
        if (FPos + i < FBuf.size())
            return uchar(FBuf.constData()[FPos + i]);
        return AtSlow(i);
    }
    int AtSlow(qsizetype i);
    bool Fill(qsizetype count);
    bool ParseTag();
    bool SkipUntil(const char *terminator);

    QIODevice *FDevice;
    qsizetype FChunk;
    QByteArray FBuf;
    qsizetype FPos = 0;
    bool FEof = false;
    bool FBroken = false;
    TKind FKind = None;
    qsizetype FNameStart = 0;
    qsizetype FNameLen = 0;
    struct TAttr {
        qsizetype qnameStart, nameStart, nameLen, valueStart, valueLen;
    };
    std::vector<TAttr> FAttrs;
};

// Decodes entity and character references and line ends of XML text.
void AppendXmlText(QByteArray *out, const char *data, qsizetype size);

} // namespace blanker
