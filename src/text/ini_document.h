#pragma once
// An INI text as the program's files use it (settings, structure, line
// positions, shared data), with the behaviour those files were written with
// on Windows:
// - section and key names compare ignoring letter case, Cyrillic included;
// - sections and keys keep their file order; writing a key replaces its value
//   in place, or appends it to its section, or appends a new section at the end;
// - lines that are neither a section header nor key=value are kept as they are;
// - names and values are trimmed when read, and a value in matching quotes
//   loses them (values with blanks at their ends are written quoted, so they
//   read back exactly);
// - a missing file reads as empty; a missing or unconvertible key reads as the
//   default given by the caller.
// Reading accepts UTF-8 with or without BOM, UTF-16 with BOM and Windows-1251
// (UTF-8 with a few damaged bytes stays UTF-8, and loadWarning() says where);
// files over kMaxIniFileSize are refused. Writing is UTF-8 and atomic.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace blanker {

// The program's own INI files are a few kilobytes; a file of megabytes is
// not one of them and would cost memory and time far beyond its worth.
inline constexpr qint64 kMaxIniFileSize = 4 * 1024 * 1024;

class TIniDocument {
public:
    TIniDocument() = default;
    // Opens `fileName`; a missing or unreadable file gives an empty document
    // (loadError() tells which).
    explicit TIniDocument(const QString &fileName);
    // The same from bytes already read (a member of a package in memory);
    // `fileName` names it in messages.
    static TIniDocument fromBytes(const QByteArray &bytes, const QString &fileName);

    const QString &fileName() const { return FFileName; }
    void setFileName(const QString &fileName) { FFileName = fileName; }
    // Empty when the file was read or did not exist; a Ukrainian message when
    // it exists and could not be read.
    const QString &loadError() const { return FLoadError; }
    // Non-empty when the file was read but some bytes had to be replaced:
    // a Ukrainian message naming the file and the lines.
    const QString &loadWarning() const { return FLoadWarning; }

    void setText(const QString &text);
    QString text() const;
    QByteArray toUtf8() const { return text().toUtf8(); }

    // Writes the document to fileName() atomically.
    bool save(QString *error = nullptr) const;

    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    // Accepts both "." and "," as the decimal separator.
    double readFloat(const QString &section, const QString &key, double def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    // Shortest general form with the user's decimal separator.
    void writeFloat(const QString &section, const QString &key, double value);

    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

private:
    struct Line {
        QString raw;   // the line as written out: as read, or as last set
        QString key;   // trimmed key, empty for other lines
        QString value; // raw value text after "=", as stored
        bool isKey = false;
    };
    struct Section {
        QString header; // the header line as read or written
        QString name;
        bool hasHeader = false;
        std::vector<Line> lines;
    };

    void loadBytes(const QByteArray &bytes);
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const Line *findKey(const QString &section, const QString &key) const;
    static QString encodeValue(const QString &value);
    static QString decodeValue(const QString &stored);

    QString FFileName;
    QString FLoadError;
    QString FLoadWarning;
    std::vector<Section> FSections; // the first one holds lines before any header
};

} // namespace blanker
