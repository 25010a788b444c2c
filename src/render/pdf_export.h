#pragma once
// The supplements of a group as a PDF (`blanker pdf`, "Зберегти у PDF..."),
// one page per spread, drawn through the printer mapping of the drawing
// state (the page's own edge, no correction), so a page is what the printer
// would get. Texts stay texts in embedded fonts. One file may take the
// groups of several grade sheets one after another.

#include "state/app_state.h"

#include <QList>
#include <QSaveFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class QPdfWriter;

namespace blanker {

class TSharedData;

// How the pages of a group follow each other: both spreads of a graduate
// together, or every title spread and then every back spread (to print the
// stack once on each side).
enum class TPdfOrder { Interleaved, SpreadsFirst };

struct TPdfJob {
    QString FileName;
    QList<int> Graduates; // 0-based indexes into state.Pupils, in sheet (or list) order
    bool Title = true;
    bool Back = true;
    TPdfOrder Order = TPdfOrder::Interleaved;
    // Last graduate first, for printers that stack their sheets face up.
    bool Reverse = false;
    bool WithBlank = false;
    int Dpi = 600; // the resolution the page is drawn at
    // Called after every page: pages done, pages of the group in all.
    std::function<void(int done, int total)> Progress;
    // Asked after every page; true stops the job and nothing is written.
    std::function<bool()> StopRequested;
};

struct TPdfPage {
    int Graduate = -1;
    TPart Spread = pNone;
    bool operator==(const TPdfPage &) const = default;
};

// The pages of a job in the order they are written.
QList<TPdfPage> PdfPageOrder(const TPdfJob &job);

// One PDF file being written. The file appears, whole, only on Commit; a
// document dropped before (an error, a stop) leaves no file and no
// temporary file behind.
class TSupplementPdf {
public:
    TSupplementPdf(const QString &fileName, int dpi = 600);
    ~TSupplementPdf();
    TSupplementPdf(const TSupplementPdf &) = delete;
    TSupplementPdf &operator=(const TSupplementPdf &) = delete;

    // False with a Ukrainian `error` when the file cannot be created.
    bool Open(QString *error);
    // Adds the job's pages of the group now in `state` (its file name and
    // resolution are the document's). `warnings` gets what the drawing
    // reported (subjects left off and the like), each once per document.
    // False with a Ukrainian `error` on failure or when the job was stopped.
    bool AddGroup(TAppState &state, const TSharedData &shared, const TPdfJob &job, QStringList *warnings,
                  QString *error);
    // Writes the file in place of any old one; refused when no page was added.
    bool Commit(QString *error);

private:
    QString FFileName;
    int FDpi;
    QSaveFile FFile;
    std::unique_ptr<QPdfWriter> FWriter;
    std::unique_ptr<QPainter> FPainter;
    int FPages = 0;
    QSet<QString> FSeen;
};

// Writes the job's pages of the group in `state` as one file: Open,
// AddGroup and Commit. Returns false with a Ukrainian `error` on failure;
// a stopped job leaves no file.
bool WriteSupplementPdf(TAppState &state, const TSharedData &shared, const TPdfJob &job, QStringList *warnings,
                        QString *error);

// "1,3-5" -> {0, 2, 3, 4}; false for anything else or a number outside 1..count.
bool ParseGraduateList(const QString &text, int count, QList<int> *indexes);

// The name a group's PDF gets from its grade sheet: "КН-41 — додатки.pdf".
QString PdfNameForSheet(const QString &sheetPath);

} // namespace blanker
