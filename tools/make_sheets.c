/*
 * Writes the grade-sheet workbooks delivered with Blanker: the empty
 * template, the two sample groups, and large sheets for the benchmark.
 *
 *   make_sheets template  OUT.xlsx
 *   make_sheets sample5   OUT.xlsx   (about 25 graduates, 5-point scale)
 *   make_sheets sample100 OUT.xlsx   (about 15 graduates, 100-point scale)
 *   make_sheets large     OUT.xlsx [GRADUATES DPA SUBJECTS]
 *
 * Everything is fixed (names come from a seeded generator, the document
 * dates are constant), so that the same sources give the same workbooks.
 * The people, documents and numbers are fictional.
 */
#include <xlsxwriter.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Columns of the grade sheet, counted from 0 as libxlsxwriter does. */
enum { COL_REG, COL_FIO, COL_SERIA, COL_NUMBER, COL_BIRTH, COL_PREVDOC, COL_ENTRY, COL_INSTS, COL_TIMES,
       COL_WORK, COL_ATTEST, COL_DPA };

/* State of the linear congruential generator behind every random choice; its fixed starting value
   makes each run produce the same names, numbers and marks, so the order of calls to next_random
   decides every generated value. */
static unsigned long long seed = 20240601ULL;
/* Advances the shared seed by one step and returns a value in 0..n-1 taken from the high bits of
   the new state; n must be nonzero, and adding or removing any call shifts every value drawn after
   it. */
static unsigned next_random(unsigned n)
{
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (unsigned)((seed >> 33) % n);
}

/* Holds the workbook formats built once by make_formats and passed by pointer to every writer, so
   all sheets of one workbook share them. */
typedef struct {
    lxw_format *title;   /* wrapped bold headers */
    lxw_format *header;  /* wrapped headers of the mark columns */
    lxw_format *closer;  /* the "*" closing a header block */
    lxw_format *number;  /* credits and hours */
    lxw_format *text;    /* cells kept as typed ("@") */
    lxw_format *date;    /* dd.mm.yyyy */
    lxw_format *mark;    /* marks, centred */
    lxw_format *label;   /* small grey explanations */
    lxw_format *version; /* B1 and C1 */
    lxw_format *hint;    /* row 1 explanations, not wrapped */
} formats;

/* Registers each cell format with the workbook and returns them together; the formats belong to wb
   and are used until workbook_close. */
static formats make_formats(lxw_workbook *wb)
{
    formats f;
    f.title = workbook_add_format(wb);
    format_set_bold(f.title);
    format_set_text_wrap(f.title);
    /* The horizontal and vertical alignment calls combine, so this cell is centred both ways. */
    format_set_align(f.title, LXW_ALIGN_CENTER);
    format_set_align(f.title, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(f.title, LXW_BORDER_THIN);
    format_set_bg_color(f.title, 0xDDEBF7);

    f.header = workbook_add_format(wb);
    format_set_bold(f.header);
    format_set_text_wrap(f.header);
    /* Mark column headers are turned 90 degrees, so long subject names read upward in the tall row
       2. */
    format_set_rotation(f.header, 90);
    format_set_align(f.header, LXW_ALIGN_CENTER);
    format_set_align(f.header, LXW_ALIGN_VERTICAL_BOTTOM);
    format_set_border(f.header, LXW_BORDER_THIN);
    format_set_bg_color(f.header, 0xE2EFDA);

    f.closer = workbook_add_format(wb);
    format_set_bold(f.closer);
    format_set_align(f.closer, LXW_ALIGN_CENTER);
    format_set_align(f.closer, LXW_ALIGN_VERTICAL_CENTER);
    format_set_bg_color(f.closer, 0xFFE699);
    format_set_border(f.closer, LXW_BORDER_THIN);

    f.number = workbook_add_format(wb);
    format_set_align(f.number, LXW_ALIGN_CENTER);
    format_set_border(f.number, LXW_BORDER_THIN);

    f.text = workbook_add_format(wb);
    /* The "@" number format keeps the cell as text, so entries such as diploma numbers with
       leading zeros are not read as numbers. */
    format_set_num_format(f.text, "@");
    format_set_text_wrap(f.text);
    format_set_align(f.text, LXW_ALIGN_VERTICAL_TOP);

    f.date = workbook_add_format(wb);
    format_set_num_format(f.date, "dd.mm.yyyy");
    format_set_align(f.date, LXW_ALIGN_VERTICAL_TOP);

    f.mark = workbook_add_format(wb);
    format_set_num_format(f.mark, "@");
    format_set_align(f.mark, LXW_ALIGN_CENTER);
    format_set_align(f.mark, LXW_ALIGN_VERTICAL_TOP);

    f.label = workbook_add_format(wb);
    format_set_italic(f.label);
    format_set_font_color(f.label, 0x595959);
    format_set_text_wrap(f.label);
    format_set_align(f.label, LXW_ALIGN_VERTICAL_CENTER);

    f.hint = workbook_add_format(wb);
    format_set_italic(f.hint);
    format_set_font_color(f.hint, 0x595959);

    f.version = workbook_add_format(wb);
    format_set_bold(f.version);
    format_set_align(f.version, LXW_ALIGN_CENTER);
    format_set_bg_color(f.version, 0xFCE4D6);
    format_set_border(f.version, LXW_BORDER_THIN);
    return f;
}

static void fixed_properties(lxw_workbook *wb, const char *title)
{
    lxw_doc_properties props;
    /* Zeroing first leaves every property not set below empty. */
    memset(&props, 0, sizeof props);
    /* The casts drop const because the property fields are plain char pointers. */
    props.title = (char *)title;
    props.author = (char *)"Бланкер";
    props.company = (char *)"Бланкер";
    /* A constant creation time keeps the output the same from run to run, where a current time
       would change every build. */
    props.created = 1704067200; /* 2024-01-01 00:00:00 UTC */
    workbook_set_properties(wb, &props);
}

typedef struct {
    const char *name;
    /* A double, because some subjects carry half credits such as 7.5 or 4.5. */
    double credits; /* 0: empty cell */
    int hours;      /* 0: empty cell */
    int pass_fail;  /* 1: marked "зар" on the 5-point scale */
} subject;

/* Writes rows 1 to 4: version and mark system, the fixed column titles,
 * the state-attestation block and the subjects with their "*" closers.
 * Returns the first subject column (0-based). */
static int write_header(lxw_worksheet *ws, const formats *f, int mark_system, const char *const *dpa, int dpa_count,
                        const subject *subjects, int subject_count)
{
    /* One title per fixed column, from COL_REG up to COL_ATTEST; COL_DPA is the count because the
       enum counts from 0. */
    static const char *const titles[COL_DPA] = {
        "Реєстраційний номер",
        "Прізвище, ім'я, по батькові",
        "Серія диплома",
        "Номер диплома",
        "Дата народження",
        "Попередній документ про освіту",
        "Умови вступу",
        "Навчальні заклади, в яких навчався",
        "Періоди навчання",
        "Тема кваліфікаційної роботи",
        "Відомості про атестацію",
    };
    worksheet_write_string(ws, 0, 0, "Версія шаблону", f->hint);
    /* B1 holds the template version and C1 the mark system; the instructions sheet tells users not
       to change B1. */
    worksheet_write_number(ws, 0, 1, 5, f->version);
    worksheet_write_number(ws, 0, 2, mark_system, f->version);
    worksheet_write_string(ws, 0, 3, "← система оцінювання: 5, 12 або 100", f->hint);

    lxw_comment_options note;
    memset(&note, 0, sizeof note);
    note.author = "Бланкер";
    note.x_scale = 2;
    note.y_scale = 1.6;
    /* Attaches a pop-up note to C1 that lists the three scales; the scales make it wider and
       taller than the default. */
    worksheet_write_comment_opt(ws, 0, 2,
                                "Система оцінювання:\n5 — п'ятибальна;\n12 — дванадцятибальна;\n"
                                "100 — стобальна з оцінками ECTS.",
                                &note);
    /* The validation limits C1 to a drop-down of 5, 12 or 100; the NULL entry ends the list. */
    lxw_data_validation *validation = calloc(1, sizeof *validation);
    const char *systems[] = {"5", "12", "100", NULL};
    validation->validate = LXW_VALIDATION_TYPE_LIST;
    validation->value_list = (char **)systems;
    validation->error_title = "Система оцінювання";
    validation->error_message = "Вкажіть 5, 12 або 100.";
    worksheet_data_validation_cell(ws, 0, 2, validation);
    free(validation);

    /* Each fixed title is merged over rows 2 to 4 (indices 1 to 3), so these columns have no
       credits or hours rows. */
    for (int c = 0; c < COL_DPA; ++c)
        worksheet_merge_range(ws, 1, (lxw_col_t)c, 3, (lxw_col_t)c, titles[c], f->title);

    /* The attestation block starts right after the fixed columns, at column L; its credits and
       hours cells are left blank but bordered. */
    int col = COL_DPA;
    for (int i = 0; i < dpa_count; ++i, ++col) {
        worksheet_write_string(ws, 1, (lxw_col_t)col, dpa[i], f->header);
        worksheet_write_blank(ws, 2, (lxw_col_t)col, f->number);
        worksheet_write_blank(ws, 3, (lxw_col_t)col, f->number);
    }
    /* The "*" after the last attestation column ends that block, and its column also carries the
       labels for the credits and hours rows below. */
    worksheet_write_string(ws, 1, (lxw_col_t)col, "*", f->closer);
    worksheet_write_string(ws, 2, (lxw_col_t)col, "Кредити ЄКТС", f->label);
    worksheet_write_string(ws, 3, (lxw_col_t)col, "Години", f->label);
    ++col;
    /* With two attestation columns this is 11 + 2 + 1 = 14: attestation in 11 and 12, the closer
       in 13, subjects from 14. */
    const int first_subject = col;
    for (int i = 0; i < subject_count; ++i, ++col) {
        worksheet_write_string(ws, 1, (lxw_col_t)col, subjects[i].name, f->header);
        /* Zero credits or hours give a blank bordered cell instead of a written 0. */
        if (subjects[i].credits > 0)
            worksheet_write_number(ws, 2, (lxw_col_t)col, subjects[i].credits, f->number);
        else
            worksheet_write_blank(ws, 2, (lxw_col_t)col, f->number);
        if (subjects[i].hours > 0)
            worksheet_write_number(ws, 3, (lxw_col_t)col, subjects[i].hours, f->number);
        else
            worksheet_write_blank(ws, 3, (lxw_col_t)col, f->number);
    }
    /* After the loop col is one past the last subject, so this "*" closes the subject block; with
       six subjects from column 14 it lands in column 20. */
    worksheet_write_string(ws, 1, (lxw_col_t)col, "*", f->closer);

    /* Row 2 is made tall so the rotated subject names have room. */
    worksheet_set_row(ws, 1, 150, NULL);
    worksheet_set_column(ws, COL_REG, COL_REG, 15, f->text);
    worksheet_set_column(ws, COL_FIO, COL_FIO, 32, f->text);
    worksheet_set_column(ws, COL_SERIA, COL_NUMBER, 10, f->text);
    worksheet_set_column(ws, COL_BIRTH, COL_BIRTH, 12, f->date);
    worksheet_set_column(ws, COL_PREVDOC, COL_TIMES, 28, f->text);
    worksheet_set_column(ws, COL_WORK, COL_WORK, 45, f->text);
    worksheet_set_column(ws, COL_ATTEST, COL_ATTEST, 28, f->text);
    /* Gives every mark column a narrow width and the mark format first; the two calls that follow
       then set their own widths for the two closer columns. */
    worksheet_set_column(ws, COL_DPA, (lxw_col_t)(col + 1), 6, f->mark);
    /* The column holding the first "*" is wider because it also shows the credit and hour labels. */
    worksheet_set_column(ws, (lxw_col_t)(first_subject - 1), (lxw_col_t)(first_subject - 1), 9, f->mark);
    worksheet_set_column(ws, (lxw_col_t)col, (lxw_col_t)col, 4, f->mark);
    /* Freezing four rows and two columns keeps the header and the registration number and name in
       view while scrolling. */
    worksheet_freeze_panes(ws, 4, 2);
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9); /* A4 */
    worksheet_fit_to_pages(ws, 1, 0);
    /* Rows 2 to 4 repeat on each printed page, and fitting to one page wide lets the height run to
       as many pages as needed. */
    worksheet_repeat_rows(ws, 1, 3);
    return first_subject;
}

static void write_instructions(lxw_workbook *wb, const formats *f)
{
    /* The NULL entry ends the list for the loop below; the empty string gives a blank second row. */
    static const char *const lines[] = {
        "Як заповнювати оціночну відомість",
        "",
        "1. Не змінюйте комірку B1 (версія шаблону). У C1 вкажіть систему оцінювання: 5, 12 або 100.",
        "2. Рядок 2, від стовпця L: назви складових державної атестації, по одній у стовпці. "
        "Після останньої — комірка з однією зірочкою «*».",
        "3. Далі в рядку 2 — назви дисциплін, по одній у стовпці, і знову «*» після останньої. "
        "Назви дисциплін не повинні повторюватися.",
        "4. Під кожною дисципліною: у рядку 3 — кредити ЄКТС, у рядку 4 — кількість годин.",
        "5. Від рядка 5 — по одному випускнику в рядку. Список закінчується першим рядком "
        "з порожнім стовпцем B (ПІБ).",
        "6. Дату народження вводьте як дату (наприклад, 05.05.2002), а не як текст.",
        "7. Оцінки вводьте так, як їх друкувати: 5, 12, 95, «зар»; крапка «.» — оцінки немає.",
        "8. Зірочка «*» усередині назви чи тексту переносить решту на новий рядок у надрукованому документі.",
        "9. Збережіть книгу у форматі .xlsx (або .xls, .ods) та імпортуйте її командою "
        "«Імпортувати оціночну відомість...».",
        NULL,
    };
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Як заповнювати");
    worksheet_set_column(ws, 0, 0, 110, NULL);
    for (int i = 0; lines[i]; ++i)
        worksheet_write_string(ws, (lxw_row_t)i, 0, lines[i], i == 0 ? f->title : NULL);
}

/* ---- The template ---- */

static int make_template(const char *out)
{
    lxw_workbook *wb = workbook_new(out);
    if (!wb)
        return 1;
    /* The template uses the 5-point scale, two attestation parts and six subjects, one of them
       pass/fail. */
    fixed_properties(wb, "Шаблон оціночної відомості");
    formats f = make_formats(wb);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Відомість");
    static const char *const dpa[] = {"Комплексний іспит за спеціальністю", "Захист кваліфікаційної роботи"};
    static const subject subjects[] = {
        {"Історія та культура України", 3, 90, 0},
        {"Філософія", 3, 90, 0},
        {"Іноземна мова (за професійним*спрямуванням)", 6, 180, 0},
        {"Вища математика", 5, 150, 0},
        {"Фізичне виховання", 4, 120, 1},
        {"Виробнича практика", 6, 180, 0},
    };
    write_header(ws, &f, 5, dpa, 2, subjects, (int)(sizeof subjects / sizeof *subjects));
    /* Makes the grade sheet the one shown on opening, ahead of the instructions sheet added after
       it. */
    worksheet_activate(ws);
    write_instructions(wb, &f);
    /* Exit status 0 only if the workbook was written; a failed open or close gives 1. */
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}

/* ---- Sample groups ---- */

typedef struct {
    const char *surname_m;
    const char *surname_f;
} surname;

/* Masculine and feminine forms differ only for adjectival surnames; the others repeat the same
   form. */
static const surname surnames[] = {
    {"Бондаренко", "Бондаренко"}, {"Ковальчук", "Ковальчук"},   {"Мельник", "Мельник"},
    {"Шевчук", "Шевчук"},         {"Ткаченко", "Ткаченко"},     {"Кравчук", "Кравчук"},
    {"Олійник", "Олійник"},       {"Лисенко", "Лисенко"},       {"Руденко", "Руденко"},
    {"Савчук", "Савчук"},         {"Марченко", "Марченко"},     {"Поліщук", "Поліщук"},
    {"Гнатюк", "Гнатюк"},         {"Павленко", "Павленко"},     {"Литвиненко", "Литвиненко"},
    {"Яковенко", "Яковенко"},     {"Зайченко", "Зайченко"},     {"Мороз", "Мороз"},
    {"Білоус", "Білоус"},         {"Кириленко", "Кириленко"},   {"Дорошенко", "Дорошенко"},
    {"Гончарук", "Гончарук"},     {"Левицький", "Левицька"},    {"Ярошевський", "Ярошевська"},
    {"Стельмах", "Стельмах"},     {"Вакуленко-Сірий", "Вакуленко-Сіра"},
};
static const char *const names_m[] = {"Андрій", "Богдан", "Віталій", "Дмитро", "Олександр", "Остап",
                                        "Тарас", "Юрій",    "Максим",  "Назар",  "Ігор",      "Євген"};
static const char *const names_f[] = {"Анна",   "Богдана", "Вікторія", "Дарина", "Олена", "Оксана",
                                        "Соломія", "Юлія",  "Марія",    "Ірина",  "Софія", "Христина"};
static const char *const fathers_m[] = {"Андрійович", "Васильович", "Миколайович", "Петрович", "Іванович",
                                          "Олегович",   "Степанович", "Юрійович"};
static const char *const fathers_f[] = {"Андріївна", "Василівна", "Миколаївна", "Петрівна", "Іванівна",
                                          "Олегівна",  "Степанівна", "Юріївна"};
static const char *const works[] = {
    "Розроблення інформаційної системи обліку успішності студентів закладу вищої освіти з використанням "
    "хмарних технологій",
    "Дослідження методів підвищення енергоефективності систем опалення громадських будівель*в умовах "
    "воєнного стану",
    "Аналіз фінансової стійкості підприємства та шляхи її зміцнення (на прикладі ТОВ «Зоря Поділля»)",
    "Моделювання процесів теплообміну в пластинчастих теплообмінниках харчових виробництв",
    "Формування професійної компетентності майбутніх учителів початкової школи засобами STEM-освіти",
    "Удосконалення системи управління персоналом комунального підприємства «Міськводоканал»",
    "Проєктування мобільного застосунку для планування маршрутів громадського транспорту міста Вінниці",
};

/* Draws the surname, then the gender, then first name and patronymic; the bounds 12 and 8 match
   the sizes of the name and patronymic arrays. */
static void random_name(char *buf, size_t size, int *female)
{
    const surname *s = &surnames[next_random(sizeof surnames / sizeof *surnames)];
    *female = (int)next_random(2);
    if (*female)
        snprintf(buf, size, "%s %s %s", s->surname_f, names_f[next_random(12)], fathers_f[next_random(8)]);
    else
        snprintf(buf, size, "%s %s %s", s->surname_m, names_m[next_random(12)], fathers_m[next_random(8)]);
}

/* Writes one graduate per row from row 5 (index 4), taking every random value from the shared
   generator in a fixed order, so each cell depends on all the draws before it. */
static void write_graduates(lxw_worksheet *ws, const formats *f, int count, int dpa_count, const subject *subjects,
                            int subject_count, int first_subject, int mark_system, int year)
{
    /* One buffer is reused for each formatted string in turn, and each string is written to its
       cell before the buffer is formatted again. */
    char buf[512];
    for (int i = 0; i < count; ++i) {
        const lxw_row_t r = (lxw_row_t)(4 + i);
        int female = 0;
        random_name(buf, sizeof buf, &female);
        worksheet_write_string(ws, r, COL_FIO, buf, NULL);
        /* The registration number joins the last two digits of year and a 1-based serial: year
           2025 and i = 0 give "25/001". */
        snprintf(buf, sizeof buf, "%d/%03d", year % 100, i + 1);
        worksheet_write_string(ws, r, COL_REG, buf, NULL);
        worksheet_write_string(ws, r, COL_SERIA, "В24", NULL);
        /* The value lies in 100..900099 and is padded to six digits, so 100 becomes "000100". */
        snprintf(buf, sizeof buf, "%06u", 100 + next_random(900000));
        worksheet_write_string(ws, r, COL_NUMBER, buf, NULL);
        /* Skipping the draw for this row also shifts every later random value by three calls. */
        if (i != 7) { /* one graduate without a birthday */
            /* The birth year is 22 to 20 years before year, and days stop at 28 so every month is
               valid. */
            lxw_datetime birth = {year - 22 + (int)next_random(3), 1 + (int)next_random(12),
                                  1 + (int)next_random(28), 0, 0, 0};
            worksheet_write_datetime(ws, r, COL_BIRTH, &birth, f->date);
        }
        snprintf(buf, sizeof buf, "Атестат про повну загальну середню освіту, ВК № %08u, %d", 10000000 + next_random(89999999),
                 year - 4);
        worksheet_write_string(ws, r, COL_PREVDOC, buf, NULL);
        worksheet_write_string(ws, r, COL_ENTRY,
                               i % 6 == 5 ? "Вступ на основі диплома молодшого спеціаліста"
                                          : "Вступ на основі повної загальної середньої освіти",
                               NULL);
        worksheet_write_string(ws, r, COL_INSTS,
                               i % 9 == 4 ? "Подільський державний університет*Вінницький національний "
                                            "технічний університет"
                                          : "Вінницький національний технічний університет",
                               NULL);
        snprintf(buf, sizeof buf, "01.09.%d – 30.06.%d", year - 4, year);
        worksheet_write_string(ws, r, COL_TIMES, buf, NULL);
        worksheet_write_string(ws, r, COL_WORK, works[next_random(sizeof works / sizeof *works)], NULL);
        worksheet_write_string(ws, r, COL_ATTEST, "Атестований, кваліфікацію присвоєно", NULL);
        /* Attestation marks are 60..100 on the 100-point scale and 3..5 otherwise, written as
           text. */
        for (int d = 0; d < dpa_count; ++d) {
            if (mark_system == 100)
                snprintf(buf, sizeof buf, "%u", 60 + next_random(41));
            else
                snprintf(buf, sizeof buf, "%u", 3 + next_random(3));
            worksheet_write_string(ws, r, (lxw_col_t)(COL_DPA + d), buf, f->mark);
        }
        for (int s = 0; s < subject_count; ++s) {
            const lxw_col_t c = (lxw_col_t)(first_subject + s);
            /* The roll is drawn for every subject, pass/fail ones included, so each cell uses the
               same number of draws before any mark value. */
            const unsigned roll = next_random(40);
            if (subjects[s].pass_fail && mark_system == 100) {
                /* a credit on the 100-point scale carries its points; picked
                 * without the random sequence, so the other cells stay as they were */
                snprintf(buf, sizeof buf, "зар %d", 60 + (i * 7 + s * 13) % 41);
                worksheet_write_string(ws, r, c, buf, f->mark);
            } else if (subjects[s].pass_fail) {
                worksheet_write_string(ws, r, c, "зар", f->mark);
            } else if (roll == 0) {
                worksheet_write_string(ws, r, c, ".", f->mark); /* no mark */
            } else if (roll == 1) {
                /* an empty cell: the subject was not studied */
            } else if (mark_system == 100) {
                /* Ordinary marks are written as numbers, unlike the text marks above. */
                worksheet_write_number(ws, r, c, 60 + next_random(41), f->mark);
            } else {
                worksheet_write_number(ws, r, c, 3 + next_random(3), f->mark);
            }
        }
    }
}

/* Builds one sample group: the 100-point scale gets 15 graduates with year 2024, any other value
   gets 25 with year 2025; both have two attestation parts. */
static int make_sample(const char *out, int mark_system)
{
    lxw_workbook *wb = workbook_new(out);
    if (!wb)
        return 1;
    fixed_properties(wb, mark_system == 100 ? "Оціночна відомість, група МН-21б" : "Оціночна відомість, група КН-41");
    formats f = make_formats(wb);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Відомість");
    /* The "*" inside these names splits them onto two lines when printed. */
    static const char *const dpa[] = {"Комплексний іспит*за спеціальністю", "Захист кваліфікаційної*роботи"};
    static const subject subjects5[] = {
        {"Історія та культура*України", 3, 90, 0},
        {"Філософія", 3, 90, 0},
        {"Іноземна мова (за професійним*спрямуванням)", 6, 180, 0},
        {"Вища математика", 7.5, 225, 0},
        {"Дискретна математика", 4, 120, 0},
        {"Алгоритми та структури*даних", 5, 150, 0},
        {"Об'єктно-орієнтоване*програмування", 6, 180, 0},
        {"Бази даних", 5, 150, 0},
        {"Комп'ютерні мережі", 4, 120, 0},
        {"Фізичне виховання", 4, 120, 1},
        {"Курсова робота*з баз даних", 1.5, 45, 0},
        {"Навчальна практика", 3, 90, 1},
        {"Виробнича практика", 6, 180, 0},
        {"Безпека життєдіяльності", 0, 0, 1},
    };
    static const subject subjects100[] = {
        {"Українська мова*(за професійним*спрямуванням)", 3, 90, 0},
        {"Менеджмент", 5, 150, 0},
        {"Маркетинг", 4.5, 135, 0},
        {"Економіка підприємства", 5, 150, 0},
        {"Управління персоналом", 4, 120, 0},
        {"Логістика", 3.5, 105, 0},
        {"Публічне адміністрування", 4, 120, 0},
        {"Фізичне виховання", 4, 120, 1},
        {"Переддипломна практика", 6, 180, 0},
    };
    /* Both the list and its count follow from mark_system, so they always match. */
    const subject *subjects = mark_system == 100 ? subjects100 : subjects5;
    const int subject_count = mark_system == 100 ? (int)(sizeof subjects100 / sizeof *subjects100)
                                                 : (int)(sizeof subjects5 / sizeof *subjects5);
    const int first = write_header(ws, &f, mark_system, dpa, 2, subjects, subject_count);
    write_graduates(ws, &f, mark_system == 100 ? 15 : 25, 2, subjects, subject_count, first, mark_system,
                    mark_system == 100 ? 2024 : 2025);
    worksheet_activate(ws);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}

/* ---- Large sheets for the benchmark ---- */

static int make_large(const char *out, int graduates, int dpa_count, int subject_count)
{
    lxw_workbook *wb = workbook_new(out);
    if (!wb)
        return 1;
    fixed_properties(wb, "Велика оціночна відомість");
    formats f = make_formats(wb);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Відомість");
    const char **dpa = calloc((size_t)dpa_count, sizeof *dpa);
    subject *subjects = calloc((size_t)subject_count, sizeof *subjects);
    /* One block of 64-byte strings holds the attestation names first and the subject names after,
       and both dpa and subjects point into it. */
    char (*names)[64] = calloc((size_t)(dpa_count + subject_count), sizeof *names);
    for (int i = 0; i < dpa_count; ++i) {
        snprintf(names[i], sizeof names[i], "Складова атестації %d", i + 1);
        dpa[i] = names[i];
    }
    for (int i = 0; i < subject_count; ++i) {
        char *n = names[dpa_count + i];
        snprintf(n, sizeof names[0], "Дисципліна номер %d", i + 1);
        subjects[i].name = n;
        /* Credits cycle 3, 3.5, 4, 4.5, 5 and hours keep 30 per credit: i = 3 gives 4.5 credits
           and 135 hours. */
        subjects[i].credits = 3 + (i % 5) * 0.5;
        subjects[i].hours = 90 + (i % 5) * 15;
        /* Every eleventh subject (i = 10, 21, ...) is pass/fail. */
        subjects[i].pass_fail = i % 11 == 10;
    }
    const int first = write_header(ws, &f, 5, dpa, dpa_count, subjects, subject_count);
    write_graduates(ws, &f, graduates, dpa_count, subjects, subject_count, first, 5, 2025);
    const lxw_error rc = workbook_close(wb);
    /* The name block is freed after workbook_close, and with it the strings that dpa and subjects
       point to. */
    free(names);
    free(subjects);
    free(dpa);
    return rc == LXW_NO_ERROR ? 0 : 1;
}

/* Picks the builder from the first argument and the output path from the second; fewer than two
   arguments or an unknown mode print the usage and return 2. */
int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "template") == 0)
        return make_template(argv[2]);
    if (argc >= 3 && strcmp(argv[1], "sample5") == 0)
        return make_sample(argv[2], 5);
    if (argc >= 3 && strcmp(argv[1], "sample100") == 0)
        return make_sample(argv[2], 100);
    if (argc >= 3 && strcmp(argv[1], "large") == 0)
        return make_large(argv[2], argc > 3 ? atoi(argv[3]) : 1000, argc > 4 ? atoi(argv[4]) : 4,
                          argc > 5 ? atoi(argv[5]) : 60);
    fprintf(stderr, "usage: make_sheets template|sample5|sample100|large OUT.xlsx [GRADUATES DPA SUBJECTS]\n");
    return 2;
}
