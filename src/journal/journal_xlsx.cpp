// The registration book of the print journal as an .xlsx, written by
// libxlsxwriter (which writes its zip through minizip, the same as the
// program's own zip code).

#include "journal/print_journal.h"
#include "text/text_encoding.h"
#include "text/text_utils.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <xlsxwriter.h>

namespace blanker {

namespace {

// Copies the finished file into `path` through QSaveFile, so the old file
// stays whole until the new one is.
bool PlaceFile(const QString &from, const QString &path, QString *error)
{
    QFile in(from);
    QSaveFile out(path);
    // Cleared so that WriteFailureReason sees the errno left by a failed open below, not one left
    // by earlier code.
    errno = 0;
    // When either side fails to open, the detail comes from the target's error text, or from the
    // source's if the target has none.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        *error = WithDetail(QStringLiteral("Не вдалося записати «%1»: %2.")
                                .arg(QDir::toNativeSeparators(path), WriteFailureReason(path, errno, in.size())),
                            out.errorString().isEmpty() ? in.errorString() : out.errorString());
        return false;
    }
    while (!in.atEnd()) {
        // The copy goes in 1 MiB pieces (1 << 20 = 1 048 576 bytes), so even a large book never
        // sits in memory whole.
        const QByteArray chunk = in.read(1 << 20);
        // An empty read without an error is simply the end of the file; with one, the loop stops
        // and the read error is reported after it.
        if (chunk.isEmpty() && in.error() != QFile::NoError)
            break;
        // A short write stops the copy; QSaveFile keeps the write error, so commit() then fails
        // and the old file at `path` stays.
        if (out.write(chunk) != chunk.size())
            break;
    }
    errno = 0;
    // On a read error commit() is never reached, and the QSaveFile is dropped without replacing
    // `path`.
    if (in.error() != QFile::NoError || !out.commit()) {
        *error = WithDetail(QStringLiteral("Не вдалося записати «%1»: %2.")
                                .arg(QDir::toNativeSeparators(path), WriteFailureReason(path, errno, in.size())),
                            out.errorString());
        return false;
    }
    return true;
}

} // namespace

bool ExportJournalXlsx(const TRecordSource &records, const QString &caption, const QString &path, QString *error,
                       TExportResult *result)
{
    // With `dummy` in place, every failure below can set *error without checking for null.
    QString dummy;
    if (!error)
        error = &dummy;
    // The temporary folder and everything in it, both libxlsxwriter's scratch files and
    // journal.xlsx, are removed when this function returns.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        *error = QStringLiteral("Не вдалося створити тимчасову папку для експорту.");
        return false;
    }
    const QByteArray file = QFile::encodeName(tmp.filePath(QStringLiteral("journal.xlsx")));
    // Not const because libxlsxwriter takes a plain char*; it must outlive `book`, which it does
    // as a local of this function.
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

    // The registration book: №, the columns, and a column to sign.
    const QStringList columns = QStringList{QStringLiteral("№")} + JournalColumns() + QStringList{QStringLiteral("Підпис")};
    // The counts gathered here reach *result only when the whole export succeeds.
    TExportResult done;
    // Holds the first write error only; later failures never overwrite it, so the report names the
    // first thing that went wrong.
    lxw_error failed = LXW_NO_ERROR;
    // Every cell's write is checked: a text longer than a cell holds is cut
    // there and named, never left out.
    auto text = [&](lxw_row_t row, lxw_col_t col, const QString &value, lxw_format *format) {
        if (value.isEmpty()) {
            // An empty cell of the table keeps its borders.
            if (format && worksheet_write_blank(sheet, row, col, format) != LXW_NO_ERROR && failed == LXW_NO_ERROR)
                failed = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            return;
        }
        // U+FFFE and U+FFFF have no place in XML: a spreadsheet would call
        // the whole book damaged.
        QString written = value;
        written.replace(QChar(0xFFFE), QChar::ReplacementCharacter).replace(QChar(0xFFFF), QChar::ReplacementCharacter);
        if (written.size() > kCellTextLimit) {
            // Cut (never inside a surrogate pair) to leave room for "…".
            written.truncate(written.at(kCellTextLimit - 2).isHighSurrogate() ? kCellTextLimit - 2 : kCellTextLimit - 1);
            written += u'…';
            // The row is shown 1-based as a spreadsheet numbers it (zero-based row 4 reads "рядок
            // 5"); a column past the list gets an empty name.
            done.Cut << QStringLiteral("рядок %1, %2").arg(row + 1).arg(col < columns.size() ? columns[col] : QString());
        }
        const lxw_error e = worksheet_write_string(sheet, row, col, written.toUtf8().constData(), format);
        if (e != LXW_NO_ERROR && failed == LXW_NO_ERROR)
            failed = e;
    };
    // One width per column: "№", the journal's columns, then "Підпис"; the loop below stops at
    // whichever list is shorter.
    const double widths[] = {6, 18, 10, 32, 7, 10, 12, 10, 9, 18, 9, 20, 20, 16, 12, 9, 20, 12, 18, 16, 12, 18, 16, 14};
    static_assert(std::size(widths) == 24);
    for (qsizetype c = 0; c < columns.size() && c < qsizetype(std::size(widths)); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    text(0, 0, QStringLiteral("Журнал друку бланків додатків до диплома"), titleFormat);
    text(1, 0, QStringLiteral("Відбір: %1. Сформовано %2.")
                   .arg(caption, QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
         nullptr);
    // Zero-based, so the head is the fourth row: the title and the caption take the first two, and
    // the third stays empty.
    constexpr lxw_row_t kHeadRow = 3;
    worksheet_set_row(sheet, kHeadRow, 30, nullptr);
    for (qsizetype c = 0; c < columns.size(); ++c)
        text(kHeadRow, lxw_col_t(c), columns[c], head);
    lxw_row_t row = kHeadRow + 1;
    TJournalRowTexts texts;
    QString readError;
    const bool read = records(
        [&](const TJournalRecord &r) {
            lxw_format *f = r.Spoiled ? spoiled : cell;
            done.Spoiled += r.Spoiled ? 1 : 0;
            ++done.Rows;
            // The number is the row's distance from the head, so the first record is 1, the second
            // 2, and so on.
            if (worksheet_write_number(sheet, row, 0, double(row - kHeadRow), f) != LXW_NO_ERROR
                && failed == LXW_NO_ERROR)
                failed = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            const QStringList values = texts(r);
            for (qsizetype c = 0; c < values.size(); ++c)
                text(row, lxw_col_t(c + 1), values[c], f);
            // The signature column is written blank so that it keeps its borders.
            text(row, lxw_col_t(columns.size() - 1), QString(), f);
            ++row;
            // Returns false as soon as any cell write has failed.
            return failed == LXW_NO_ERROR;
        },
        &readError);
    // One empty row, then the totals; for example 10 sheets with 2 spoiled read "10, 2, 8".
    ++row;
    text(row++, 0, QStringLiteral("Усього аркушів: %1, з них зіпсовано: %2, надруковано придатних: %3.")
                       .arg(done.Rows)
                       .arg(done.Spoiled)
                       .arg(done.Rows - done.Spoiled),
         bold);
    ++row;
    text(row, 0, QStringLiteral("Відповідальна особа: ____________________   Підпис: ____________   Дата: ____________"),
         nullptr);

    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, 9); // A4
    worksheet_set_margins(sheet, 0.4, 0.4, 0.5, 0.5);
    // The head row is printed again at the top of every page.
    worksheet_repeat_rows(sheet, kHeadRow, kHeadRow);
    // One page wide; the 0 leaves the number of pages down free.
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_set_footer(sheet, "&CАркуш &P із &N");
    // The book is closed on every path, which frees it, before any failure is reported.
    const lxw_error closed = workbook_close(book);
    // A failure to read the records outranks any write error, because the table would be
    // incomplete anyway.
    if (!read) {
        *error = readError;
        return false;
    }
    if (failed == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE) {
        *error = QStringLiteral("Записів забагато для одного аркуша Excel (найбільше 1 048 576 рядків); звузьте відбір.");
        return false;
    }
    if (failed != LXW_NO_ERROR) {
        *error = QStringLiteral("Не вдалося записати файл Excel: помилка бібліотеки запису (код %1).").arg(int(failed));
        return false;
    }
    if (closed != LXW_NO_ERROR) {
        *error = QStringLiteral("Не вдалося записати файл Excel (код помилки %1); можливо, закінчилося місце на диску.")
                     .arg(int(closed));
        return false;
    }
    // Only a book that was fully written and closed replaces the file at `path`.
    if (!PlaceFile(QString::fromLocal8Bit(file), path, error))
        return false;
    if (result)
        *result = done;
    return true;
}

} // namespace blanker
