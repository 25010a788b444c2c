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

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool makeTemplate = args.removeAll(QStringLiteral("--template")) > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: repack_ooxml [--template] IN.xlsx OUT\n");
        return 2;
    }
    QuaZip in(args[0]);
    if (!in.open(QuaZip::mdUnzip)) {
        std::fprintf(stderr, "repack_ooxml: cannot open %s\n", qPrintable(args[0]));
        return 1;
    }
    const QString tmp = args[1] + QStringLiteral(".tmp");
    QFile::remove(tmp);
    QuaZip out(tmp);
    if (!out.open(QuaZip::mdCreate)) {
        std::fprintf(stderr, "repack_ooxml: cannot write %s\n", qPrintable(tmp));
        return 1;
    }
    const QDateTime stamp(QDate(2024, 1, 1), QTime(0, 0)); // zip dates carry no zone
    for (bool more = in.goToFirstFile(); more; more = in.goToNextFile()) {
        const QString name = in.getCurrentFileName();
        QuaZipFile src(&in);
        if (!src.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "repack_ooxml: cannot read %s\n", qPrintable(name));
            return 1;
        }
        QByteArray data = src.readAll();
        src.close();
        if (makeTemplate && name == QLatin1String("[Content_Types].xml"))
            data.replace("spreadsheetml.sheet.main+xml", "spreadsheetml.template.main+xml");
        QuaZipNewInfo info(name);
        info.dateTime = stamp;
        QuaZipFile dst(&out);
        if (!dst.open(QIODevice::WriteOnly, info) || dst.write(data) != data.size()) {
            std::fprintf(stderr, "repack_ooxml: cannot write %s\n", qPrintable(name));
            return 1;
        }
        dst.close();
    }
    out.close();
    if (out.getZipError() != 0) {
        std::fprintf(stderr, "repack_ooxml: cannot finish %s\n", qPrintable(tmp));
        return 1;
    }
    QFile::remove(args[1]);
    if (!QFile::rename(tmp, args[1])) {
        std::fprintf(stderr, "repack_ooxml: cannot rename to %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
