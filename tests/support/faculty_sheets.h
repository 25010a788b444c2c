#pragma once
// A small faculty for the tests of several groups: grade sheets of a few
// graduates in one folder, some with shared data of their own beside them
// (each with its own qualification), one with a mark no scale can word.

#include "text/locale_format.h"
#include "workbook_builder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace blanker::test {

// The names WriteGroupSheet gives, in order.
inline QStringList GroupSheetNames()
{
    return {"Бондаренко Анна Іванівна", "Коваль Ірина Петрівна", "Мельник Олег Степанович", "Шевченко Тарас Григорович",
            "Ткаченко Марія Олексіївна"};
}

// A grade sheet of `graduates` graduates at `path`, their blanks numbered
// from `firstNumber`; with `faulty` the last graduate's mark is 7 (an error
// of the group check). The marks are 4, or with `varied` 5, 4, 3 in turn,
// so that a back spread tells whose it is. Without `firstNumber` (0) the
// blanks are numbered from <three digits of the sheet's name>001, so that
// groups of different names never share a blank, as a faculty's never do.
inline bool WriteGroupSheet(const QString &path, int graduates, bool faulty = false, int firstNumber = 0,
                            bool varied = false)
{
    const QString born = u'#' + QString::number(SerialFromDate(QDate(2003, 3, 1)));
    QList<QStringList> grid = {
        {"", "#5", "#5"},
        testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "*"},
        testwb::FixedColumns() + QStringList{"", "", "#3"},
        testwb::FixedColumns() + QStringList{"", "", "#90"},
    };
    const QStringList names = GroupSheetNames();
    int group = 0;
    for (const QChar c : QFileInfo(path).completeBaseName())
        group += c.unicode();
    group = 100 + group % 900;
    for (int i = 0; i < graduates; ++i) {
        const QString mark = faulty && i == graduates - 1 ? QStringLiteral("7")
            : varied                                     ? QString::number(5 - i % 3)
                                                         : QStringLiteral("4");
        const int first = firstNumber > 0 ? firstNumber : group * 1000 + 1;
        const QString number = QStringLiteral("%1").arg(first + i, 6, 10, QLatin1Char('0'));
        grid << QStringList{QStringLiteral("1/%1").arg(i + 1), names[i % names.size()], "В24", number, born,
                            "Атестат", "ПЗСО", "ВНТУ", "2020–2024", "Робота", "Атестована", "4", "", mark};
    }
    return testwb::WriteGridXlsx(path, grid);
}

// Shared data of a group with `qualification`.
inline bool WriteGroupShared(const QString &path, const QString &qualification)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("[SharedData]\nmmQualification=" + qualification.toUtf8() + "\n");
    return true;
}

// КН-41 (2 graduates, own shared data "Бакалавр інформатики"),
// КН-42 (3 graduates, own shared data "Магістр інженерії", one error),
// КН-43 (2 graduates, the default shared data); each group's blanks of
// numbers of its own (from 000001, 000011 and 000021).
inline bool WriteFaculty(const QDir &dir)
{
    return WriteGroupSheet(dir.filePath(QStringLiteral("КН-41.xlsx")), 2, false, 1)
        && WriteGroupSheet(dir.filePath(QStringLiteral("КН-42.xlsx")), 3, true, 11)
        && WriteGroupSheet(dir.filePath(QStringLiteral("КН-43.xlsx")), 2, false, 21)
        && WriteGroupShared(dir.filePath(QStringLiteral("КН-41.shd")), QStringLiteral("Бакалавр інформатики"))
        && WriteGroupShared(dir.filePath(QStringLiteral("КН-42.shd")), QStringLiteral("Магістр інженерії"));
}

} // namespace blanker::test
