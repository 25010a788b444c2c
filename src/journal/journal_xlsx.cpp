// The registration book of the print journal as an .xlsx, written by
// libxlsxwriter (which writes its zip through minizip, the same as the
// program's own zip code).

#include "journal/print_journal.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace blanker {

namespace {

// Copies the finished file into `path` through QSaveFile, so the old file
// stays whole until the new one is.
bool PlaceFile(const QString &from, const QString &path, QString *error)
{
    QFile in(from);
    QSaveFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Не вдалося записати «%1»: %2")
                     .arg(QDir::toNativeSeparators(path), out.errorString().isEmpty() ? in.errorString() : out.errorString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFile::NoError)
            break;
        if (out.write(chunk) != chunk.size())
            break;
    }
    if (in.error() != QFile::NoError || !out.commit()) {
        *error = QStringLiteral("Не вдалося записати «%1»: %2").arg(QDir::toNativeSeparators(path), out.errorString());
        return false;
    }
    return true;
}

} // namespace

bool ExportJournalXlsx(const QList<TJournalRecord> &records, const QString &caption, const QString &path,
                       QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        *error = QStringLiteral("Не вдалося створити тимчасову папку для експорту.");
        return false;
    }
    const QByteArray file = QFile::encodeName(tmp.filePath(QStringLiteral("journal.xlsx")));
    QByteArray tmpDir = QFile::encodeName(tmp.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    options.tmpdir = tmpDir.data();
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book) {
        *error = QStringLiteral("Не вдалося розпочати файл Excel.");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Журнал друку");
    lxw_format *titleFormat = workbook_add_format(book);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    lxw_format *head = workbook_add_format(book);
    format_set_bold(head);
    format_set_text_wrap(head);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_bg_color(head, 0xDDDDDD);
    lxw_format *cell = workbook_add_format(book);
    format_set_border(cell, LXW_BORDER_THIN);
    format_set_align(cell, LXW_ALIGN_VERTICAL_TOP);
    lxw_format *spoiled = workbook_add_format(book);
    format_set_border(spoiled, LXW_BORDER_THIN);
    format_set_align(spoiled, LXW_ALIGN_VERTICAL_TOP);
    format_set_font_color(spoiled, 0xA00000);
    format_set_font_strikeout(spoiled);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);

    auto text = [&](lxw_row_t row, lxw_col_t col, const QString &value, lxw_format *format) {
        if (value.isEmpty() && !format)
            return;
        worksheet_write_string(sheet, row, col, value.toUtf8().constData(), format);
    };
    // The registration book: №, the columns, and a column to sign.
    const QStringList columns = QStringList{QStringLiteral("№")} + JournalColumns() + QStringList{QStringLiteral("Підпис")};
    const double widths[] = {6, 18, 10, 32, 7, 10, 12, 10, 9, 18, 9, 20, 20, 16, 12, 9, 20, 12, 18, 14};
    for (qsizetype c = 0; c < columns.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    text(0, 0, QStringLiteral("Журнал друку бланків додатків до диплома"), titleFormat);
    text(1, 0, QStringLiteral("Відбір: %1. Сформовано %2.")
                   .arg(caption, QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
         nullptr);
    constexpr lxw_row_t kHeadRow = 3;
    worksheet_set_row(sheet, kHeadRow, 30, nullptr);
    for (qsizetype c = 0; c < columns.size(); ++c)
        text(kHeadRow, lxw_col_t(c), columns[c], head);
    lxw_row_t row = kHeadRow + 1;
    int spoiledCount = 0;
    TJournalRowTexts texts;
    for (const TJournalRecord &r : records) {
        lxw_format *f = r.Spoiled ? spoiled : cell;
        spoiledCount += r.Spoiled ? 1 : 0;
        worksheet_write_number(sheet, row, 0, double(row - kHeadRow), f);
        const QStringList values = texts(r);
        for (qsizetype c = 0; c < values.size(); ++c)
            text(row, lxw_col_t(c + 1), values[c], f);
        text(row, lxw_col_t(columns.size() - 1), QString(), f);
        ++row;
    }
    ++row;
    text(row++, 0, QStringLiteral("Усього аркушів: %1, з них зіпсовано: %2, надруковано придатних: %3.")
                       .arg(records.size())
                       .arg(spoiledCount)
                       .arg(records.size() - spoiledCount),
         bold);
    ++row;
    text(row, 0, QStringLiteral("Відповідальна особа: ____________________   Підпис: ____________   Дата: ____________"),
         nullptr);

    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, 9); // A4
    worksheet_set_margins(sheet, 0.4, 0.4, 0.5, 0.5);
    worksheet_repeat_rows(sheet, kHeadRow, kHeadRow);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_set_footer(sheet, "&CАркуш &P із &N");
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        *error = QStringLiteral("Не вдалося записати файл Excel: %1").arg(QString::fromUtf8(lxw_strerror(closed)));
        return false;
    }
    return PlaceFile(QString::fromLocal8Bit(file), path, error);
}


} // namespace blanker
