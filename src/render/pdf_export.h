#pragma once
// The supplements of a group as a PDF (`blanker pdf`), one
// page per spread, drawn through the printer mapping of the drawing state
// (the page's own edge, no correction), so a page is what the printer would
// get. Texts stay texts in embedded fonts.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace blanker {

class TAppState;
class TSharedData;

struct TPdfJob {
    QString FileName;
    QList<int> Graduates; // 0-based indexes into state.Pupils, in page order
    bool Title = true;
    bool Back = true;
    bool WithBlank = false;
    int Dpi = 600; // the resolution the page is drawn at
    // Called after every page: pages done, pages in all.
    std::function<void(int done, int total)> Progress;
};

// Writes the job's pages atomically: the file appears only when every page
// was drawn. `warnings` gets what the drawing reported (subjects left off and
// the like), each once. Returns false with a Ukrainian `error` on failure.
bool WriteSupplementPdf(TAppState &state, const TSharedData &shared, const TPdfJob &job, QStringList *warnings,
                        QString *error);

// "1,3-5" -> {0, 2, 3, 4}; false for anything else or a number outside 1..count.
bool ParseGraduateList(const QString &text, int count, QList<int> *indexes);

} // namespace blanker
