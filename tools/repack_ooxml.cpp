// Rewrites an Office Open XML package with fixed entry dates, so that the
// generated workbooks are the same from build to build; with --template the
// workbook is marked as a template (.xltx), from which spreadsheet programs
// open a new, unnamed workbook.
//
//   repack_ooxml [--template] IN.xlsx OUT

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include "text/zip_archive.h"

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // removeAll drops every copy of the flag wherever it stands, so the two arguments left are
    // taken as input and output in that order.
    const bool makeTemplate = args.removeAll(QStringLiteral("--template")) > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: repack_ooxml [--template] IN.xlsx OUT\n");
        return 2;
    }
    QFile inFile(args[0]);
    blanker::TZipReader in(&inFile);
    if (!inFile.open(QIODevice::ReadOnly) || !in.Open()) {
        std::fprintf(stderr, "repack_ooxml: cannot open %s\n", qPrintable(args[0]));
        return 1;
    }
    // The archive is built under OUT.tmp, and OUT is touched only after the whole archive has been
    // closed and flushed, so an earlier run's OUT stays in place until then.
    const QString tmp = args[1] + QStringLiteral(".tmp");
    QFile outFile(tmp);
    if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "repack_ooxml: cannot write %s\n", qPrintable(tmp));
        return 1;
    }
    blanker::TZipWriter out(&outFile);
    if (!out.Open()) {
        std::fprintf(stderr, "repack_ooxml: cannot write %s\n", qPrintable(tmp));
        return 1;
    }
    // Every entry gets this one date, so the entry headers do not depend on when the input was
    // made.
    const QDateTime stamp(QDate(2024, 1, 1), QTime(0, 0)); // zip dates carry no zone
    for (bool more = in.GoToFirst(); more; more = in.GoToNext()) {
        blanker::TZipReader::TEntry entry;
        if (!in.Current(&entry) || !in.OpenCurrent()) {
            std::fprintf(stderr, "repack_ooxml: cannot read %s\n", qPrintable(entry.Name));
            return 1;
        }
        const QString name = entry.Name;
        QByteArray data;
        char buf[65536];
        qint64 n;
        // Each entry is read whole into memory in 64 KiB pieces: a return of zero ends the entry
        // and a negative one is a read error.
        while ((n = in.Read(buf, sizeof buf)) > 0)
            data.append(buf, n);
        if (n < 0 || !in.CloseCurrent()) {
            std::fprintf(stderr, "repack_ooxml: cannot read %s\n", qPrintable(name));
            return 1;
        }
        // Only the declared type of the main workbook part changes, and every part's bytes are
        // copied as they are.
        if (makeTemplate && name == QLatin1String("[Content_Types].xml"))
            data.replace("spreadsheetml.sheet.main+xml", "spreadsheetml.template.main+xml");
        if (!out.Add({name, stamp, true, {}}, data)) {
            std::fprintf(stderr, "repack_ooxml: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    // Failed() tells a walk that stopped on an error apart from one that reached the last entry.
    if (in.Failed() || !out.Close() || !outFile.flush()) {
        std::fprintf(stderr, "repack_ooxml: cannot finish %s\n", qPrintable(tmp));
        return 1;
    }
    outFile.close();
    // The old OUT is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(args[1]);
    if (!QFile::rename(tmp, args[1])) {
        std::fprintf(stderr, "repack_ooxml: cannot rename to %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
