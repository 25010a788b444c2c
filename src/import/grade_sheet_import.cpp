#include "import/grade_sheet_import.h"

#include "marks/mark_options.h"
#include "state/app_state.h"
#include "text/text_utils.h"

#include <QDir>
#include <QFileInfo>

namespace blanker {

namespace {

// Columns and rows of the grade sheet.
constexpr int kVersionCol = 2;    // B1
constexpr int kMarkSystemCol = 3; // C1
constexpr int kHeaderRow = 2;
constexpr int kCreditsRow = 3;
constexpr int kHoursRow = 4;
constexpr int kFirstPupilRow = 5;
constexpr int kFirstDpaCol = 12; // L
constexpr int kNameCol = 2;      // B
const QString kCloser = QStringLiteral("*");

class TImporter {
public:
    TImporter(TAppState &state, const TImportCallbacks &callbacks, TImportResult &result)
        : FState(state)
        , FCallbacks(callbacks)
        , FResult(result)
    {
    }

    void Report(TImportMessage::TKind kind, const QString &text)
    {
        const TImportMessage message{kind, text};
        FResult.Messages.append(message);
        if (FCallbacks.Message)
            FCallbacks.Message(message);
    }

    // Anything of the template: its version, a column title or a closing "*"
    // of the header row.
    static bool LooksLikeGradeSheet(const TSheet &s)
    {
        static const char *const titles[] = {"Реєстраційний номер", "Прізвище, ім’я, по батькові", "Серія диплома",
                                             "Номер диплома", "Дата народження"};
        QString version = s.ReadCell(kVersionCol, 1).trimmed();
        if (version.startsWith(u'#'))
            version.remove(0, 1);
        bool number = false;
        version.toDouble(&number);
        if (number || s.ReadCell(1, 1).trimmed() == QStringLiteral("Версія шаблону"))
            return true;
        for (int col = 1; col < kFirstDpaCol + 200; ++col) {
            // The template writes the apostrophe as ', a sheet typed by hand may have ’.
            const QString cell = s.ReadCell(col, kHeaderRow).trimmed().replace(u'\'', QChar(0x2019));
            if (cell == kCloser)
                return true;
            for (const char *title : titles)
                if (cell.compare(QString::fromUtf8(title), Qt::CaseInsensitive) == 0)
                    return true;
        }
        return false;
    }

    void Progress(int done)
    {
        if (FCallbacks.Progress)
            FCallbacks.Progress(done, FTotal);
    }

    void Run(const QString &fileName, const TSheetLimits &limits)
    {
        QString reason;
        const std::unique_ptr<TSheet> sheet = ReadSheet(fileName, &reason, limits);
        if (!sheet) {
            Report(TImportMessage::Error, QStringLiteral("Не вдалося відкрити файл «%1»:\r\n%2")
                                              .arg(QDir::toNativeSeparators(fileName), reason));
            FResult.Status = TImportStatus::Failed;
            return;
        }
        const TSheet &s = *sheet;
        FSheet = sheet.get();
        // A text no spreadsheet program can hold would cost the drawing and
        // the check far more than any grade sheet is worth.
        int longCol = 0, longRow = 0;
        if (s.FindOverlongText(&longCol, &longRow)) {
            Report(TImportMessage::Error,
                   QStringLiteral("Текст клітинки %1%2 довший за %3 символів, а більше клітинка електронної таблиці не "
                                  "вміщає. Імпорт зупинено, попередні дані збережено.")
                       .arg(ColumnName(longCol))
                       .arg(longRow)
                       .arg(kMaxCellChars));
            FResult.Status = TImportStatus::Failed;
            return;
        }
        const QStringList replaced = s.ReplacedCells(6);
        if (!replaced.isEmpty())
            Report(TImportMessage::Warning,
                   QStringLiteral("У клітинках %1 є байти, що не є текстом (пошкоджене кодування); їх замінено знаком "
                                  "«\uFFFD». Перевірте ці клітинки.")
                       .arg(replaced.size() > 5 ? replaced.mid(0, 5).join(QStringLiteral(", ")) + QStringLiteral(", …")
                                                : replaced.join(QStringLiteral(", "))));
        for (int r = kFirstPupilRow; !s.ReadCell(kNameCol, r).isEmpty() && r <= limits.MaxRows; ++r)
            ++FTotal;
        Progress(0);
        if (FState.StopRequested) {
            FResult.Status = TImportStatus::Stopped;
            return;
        }

        FResult.TemplateVersion = StrToIntDef(s.ReadCell(kVersionCol, 1), -1);
        if (FResult.TemplateVersion < kMinTemplateVersion) {
            QString text = QStringLiteral("Ця оціночна відомість створена за старим шаблоном.\rІмпорт з неї неможливий");
            // A sheet with nothing of the template at all is most likely
            // another file chosen by mistake: say that too.
            if (!LooksLikeGradeSheet(s))
                text += QStringLiteral("\rФайл «%1» не схожий на оціночну відомість, створену за шаблоном програми.")
                            .arg(QFileInfo(fileName).fileName());
            Report(TImportMessage::Error, text);
            FResult.Status = TImportStatus::Refused;
            return;
        }
        FResult.MarkSystem = StrToIntDef(s.ReadCell(kMarkSystemCol, 1), 0);

        // State-attestation headers up to the first "*".
        QStringList dpaNames;
        int c = kFirstDpaCol;
        if (!ReadHeaderBlock(&c, QStringLiteral("блок державної атестації"),
                             [&](int col) { dpaNames.append(s.ReadCell(col, kHeaderRow)); }))
            return;
        const int firstSubjectCol = ++c;

        // Subject headers up to the second "*". Every column keeps its own
        // entry, also when a name repeats, so that no mark lands under
        // another column's subject.
        QStringList subjects;
        QStringList subjectNames; // plain names, for the repeat check
        if (!ReadHeaderBlock(&c, QStringLiteral("перелік предметів"), [&](int col) {
                QString credits = s.ReadCell(col, kCreditsRow);
                QString hours = s.ReadCell(col, kHoursRow);
                if (credits.isEmpty())
                    credits = QStringLiteral("0");
                if (hours.isEmpty())
                    hours = QStringLiteral("0");
                const QString name = s.ReadCell(col, kHeaderRow);
                subjects.append(name + u'=' + hours + u'~' + credits);
                subjectNames.append(name);
            }))
            return;
        ReportRepeatedSubjects(subjectNames, firstSubjectCol);

        // Graduates, one per row, until the first empty name. Every
        // graduate holds a value for every column of both blocks, read or
        // not: the cell limit holds for that grid too, or a long header row
        // over many short rows would cost far more than the sheet itself.
        TPupils pupils;
        const qint64 valuesPerPupil = qint64(dpaNames.size()) + subjects.size();
        int r = kFirstPupilRow;
        QString name = s.ReadCell(kNameCol, r);
        while (!FState.StopRequested) {
            if (r > limits.MaxRows && s.RowsCapped()) {
                // The rows past the limit were never read: the list may go on.
                Report(TImportMessage::Error,
                       QStringLiteral("Відомість містить понад %1 рядків. Імпорт зупинено, попередні дані збережено.")
                           .arg(GroupedNumber(limits.MaxRows)));
                FResult.Status = TImportStatus::Failed;
                return;
            }
            if (name.isEmpty())
                break;
            if ((pupils.size() + 1) * valuesPerPupil > limits.MaxCells) {
                Report(TImportMessage::Error,
                       QStringLiteral("Відомість завелика: %1 стовпців оцінок для понад %2 випускників. "
                                      "Імпорт зупинено, попередні дані збережено.")
                           .arg(valuesPerPupil)
                           .arg(pupils.size()));
                FResult.Status = TImportStatus::Failed;
                return;
            }
            TPupil p;
            p.FIO = name;
            p.Seria = s.ReadCell(3, r);
            p.Number = s.ReadCell(4, r);
            p.RegNum = s.ReadCell(1, r);
            if (!s.ReadDate(5, r, &p.Birthday)) {
                p.Birthday = 0;
                Report(TImportMessage::Error, QStringLiteral("Неправильний формат дати народження\r\n(") + PrintableText(Elided(name)) + u')');
            }
            p.PrevDoc = s.ReadCell(6, r);
            p.EntryConditions = s.ReadCell(7, r);
            p.AllInsts = s.ReadCell(8, r);
            p.AllStudyTimes = s.ReadCell(9, r);
            p.DiplomWork = s.ReadCell(10, r);
            p.AttestationInfo = s.ReadCell(11, r);
            p.DPA.reserve(dpaNames.size());
            for (int i = 0; i < dpaNames.size(); ++i)
                p.DPA.append(s.ReadCell(kFirstDpaCol + i, r));
            p.Marks.reserve(subjects.size());
            for (int i = 0; i < subjects.size(); ++i)
                p.Marks.append(s.ReadCell(firstSubjectCol + i, r));
            pupils.append(std::move(p));
            Progress(int(pupils.size()));
            ++r;
            name = s.ReadCell(kNameCol, r);
        }
        FResult.StoppedEarly = !name.isEmpty();

        FState.ClearImport();
        FState.Pupils = std::move(pupils);
        FState.SubjectNames.setItems(subjects);
        FState.DpaNames = dpaNames;
        FState.PupilIndex = FState.Pupils.isEmpty() ? -1 : 0;
        // The sheet's mark system decides how every mark of it is worded.
        ApplyMarkSystem(FState.Marks, FResult.MarkSystem);
        FResult.Status = TImportStatus::Imported;
    }

private:
    // Reads header cells of row 2 from *col up to the cell "*", which *col
    // then points at. Without a "*" the block ends after the sheet's last
    // used column (with a warning). False when the import has to stop.
    template <typename Take> bool ReadHeaderBlock(int *col, const QString &what, Take take)
    {
        const TSheet &s = *FSheet;
        for (;;) {
            if (*col > s.LastUsedColumn()) {
                if (s.ColumnsCapped()) {
                    Report(TImportMessage::Error,
                           QStringLiteral("Заголовки відомості займають понад %1 стовпців. Імпорт зупинено, "
                                          "попередні дані збережено.")
                               .arg(s.Limits().MaxColumns));
                    FResult.Status = TImportStatus::Failed;
                    return false;
                }
                Report(TImportMessage::Warning,
                       QStringLiteral("У рядку 2 відомості бракує «*», що закриває %1: заголовки прочитано "
                                      "до останнього заповненого стовпця (%2).")
                           .arg(what, ColumnName(std::max(s.LastUsedColumn(), 1))));
                return true;
            }
            if (s.ReadCell(*col, kHeaderRow) == kCloser)
                return true;
            take(*col);
            ++*col;
            Progress(0);
        }
    }

    void ReportRepeatedSubjects(const QStringList &names, int firstCol)
    {
        // A "=" in a name would be read as the start of the hours.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].contains(u'='))
                Report(TImportMessage::Warning,
                       QStringLiteral("Назва предмета «%1» (стовпець %2) містить знак «=»: години та кредити "
                                      "цього предмета прочитаються неправильно. Приберіть «=» з назви у відомості.")
                           .arg(PrintableText(Elided(names[i])), ColumnName(firstCol + i)));
        QList<bool> reported(names.size(), false);
        for (int i = 0; i < names.size(); ++i) {
            if (reported[i])
                continue;
            QStringList columns{ColumnName(firstCol + i)};
            for (int j = i + 1; j < names.size(); ++j)
                if (names[j].compare(names[i], Qt::CaseInsensitive) == 0) {
                    reported[j] = true;
                    columns.append(ColumnName(firstCol + j));
                }
            if (columns.size() > 1)
                Report(TImportMessage::Warning,
                       QStringLiteral("Предмет «%1» повторюється у відомості (стовпці %2). Оцінки кожного "
                                      "стовпця імпортовано окремо, кожен зі своїми годинами та кредитами.")
                           .arg(PrintableText(Elided(names[i])), columns.join(QStringLiteral(", "))));
        }
    }

    TAppState &FState;
    const TImportCallbacks &FCallbacks;
    TImportResult &FResult;
    const TSheet *FSheet = nullptr;
    int FTotal = 0;
};

} // namespace

int SheetRowOfPupil(int index)
{
    return kFirstPupilRow + index;
}

TImportResult ImportGradeSheet(TAppState &state, const QString &fileName, const TImportCallbacks &callbacks,
                               const TSheetLimits &limits)
{
    TImportResult result;
    state.StopRequested = false;
    TImporter importer(state, callbacks, result);
    importer.Run(fileName, limits);
    state.StopRequested = false;
    return result;
}

bool ApplyMarkSystem(TMarkOptions &options, int markSystem)
{
    switch (markSystem) {
    case 5:
        options.UseECTS = false;
        options.MarkSystem = 0;
        return true;
    case 12:
        options.UseECTS = false;
        options.MarkSystem = 1;
        return true;
    case 100:
        options.UseECTS = true;
        return true;
    default:
        return false;
    }
}

QString GradeSheetTemplateName()
{
    return QStringLiteral("Шаблон відомості.xltx");
}

QString FindGradeSheetTemplate(const QString &folder)
{
    // Older versions delivered it with two Latin letters i in its name.
    for (const QString &name : {GradeSheetTemplateName(), QStringLiteral("Шаблон вiдомостi.xltx")}) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

} // namespace blanker
