// The check against an independent witness: the program's samples are
// printed to PDF under both default layouts (with their own shared data, and
// the three-part shared data on the two-part layout, whose texts are known
// to land on each other), and the words of every page, as poppler reads them
// (`pdftotext -bbox`), are compared with the check's verdict. A page where
// printed words cross has an error about ink for its graduate (or for the
// group) on its spread; a page without a crossing has none.

#include "blanker_run.h"
#include "pdf_words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using blanker::test::RunBlanker;
using blanker::test::TBlankerRun;

namespace {

// Words that put ink on each other, by the check's own rule: across by more
// than 0.3 mm, and down by more than 40 % of the lower word's height.
bool Cross(const pdfwords::TWord &a, const pdfwords::TWord &b)
{
    const double across = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const double down = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    const double lower = a.Bottom >= b.Bottom ? a.Bottom - a.Top : b.Bottom - b.Top;
    return across > 0.3 && down > 0.4 * lower;
}

// Errors about where ink lands: texts on each other, texts off the sheet or
// in the margin a printer cannot reach.
bool AboutCrossing(const QString &message)
{
    return message.contains(QStringLiteral("друкується поверх"));
}
bool AboutEdge(const QString &message)
{
    return message.contains(QStringLiteral("край аркуша")) || message.contains(QStringLiteral("принтер не друкує"));
}

} // namespace

TEST(CheckAgainstPdf, EveryCrossingOnPaperIsAnErrorAndNoOtherPageHasOne)
{
    QTemporaryDir dir, user;
    const QString bin = QStringLiteral(BLANKER_BIN_DIR "/");
    const struct {
        const char *sheet, *layout, *shared;
        bool crossings; // the PDF is known to hold crossing words
    } cases[] = {
        {"sample-5", "default.mkt", "sample.shd", false},
        {"sample-5", "default2p.mkt", "sample2p.shd", false},
        {"sample-100", "default.mkt", "sample.shd", false},
        {"sample-100", "default2p.mkt", "sample2p.shd", false},
        {"sample-5", "default2p.mkt", "sample.shd", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + c.layout + " " + c.shared);
        const QString sheet = bin + QStringLiteral("sample/%1.xlsx").arg(QLatin1String(c.sheet));
        const QStringList common = {QStringLiteral("--layout"), bin + QLatin1String(c.layout), QStringLiteral("--shared"),
                                    bin + QStringLiteral("sample/") + QLatin1String(c.shared), QStringLiteral("--school"),
                                    QStringLiteral("Вінницький національний~технічний університет")};
        const QString pdf = dir.filePath(QStringLiteral("%1-%2.pdf").arg(QLatin1String(c.sheet), QLatin1String(c.layout)));
        const TBlankerRun printed = RunBlanker(QStringList{QStringLiteral("pdf"), sheet, QStringLiteral("-o"), pdf,
                                                           QStringLiteral("--force")}
                                                   + common,
                                               user.path());
        ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
        const TBlankerRun checked =
            RunBlanker(QStringList{QStringLiteral("check"), sheet, QStringLiteral("--json")} + common, user.path());
        ASSERT_TRUE(checked.status == 0 || checked.status == 1) << checked.err.toStdString();
        const QJsonObject root = QJsonDocument::fromJson(checked.out).object();
        const int graduates = root.value(QStringLiteral("graduates")).toInt();
        ASSERT_GT(graduates, 0);

        // Spreads with an error about ink: "row:spread", or "group:spread".
        QSet<QString> crossingErrors, edgeErrors;
        for (const QJsonValue &v : root.value(QStringLiteral("problems")).toArray()) {
            const QJsonObject p = v.toObject();
            const QString message = p.value(QStringLiteral("message")).toString();
            if (p.value(QStringLiteral("level")).toString() != QStringLiteral("error"))
                continue;
            const QJsonValue row = p.value(QStringLiteral("row"));
            const QString key = (row.isNull() ? QStringLiteral("group") : QString::number(row.toInt())) + u':'
                + p.value(QStringLiteral("spread")).toString();
            if (AboutCrossing(message))
                crossingErrors.insert(key);
            if (AboutEdge(message))
                edgeErrors.insert(key);
        }
        auto reportedIn = [](const QSet<QString> &errors, int sheetRow, const QString &spread) {
            return errors.contains(QString::number(sheetRow) + u':' + spread)
                || errors.contains(QStringLiteral("group:") + spread);
        };

        bool ok = false;
        const std::vector<pdfwords::TWord> words = pdfwords::Words(pdf, &ok);
        ASSERT_TRUE(ok);
        int pagesWithCrossings = 0;
        for (int page = 1; page <= 2 * graduates; ++page) {
            // Pages come a graduate at a time, title spread then back spread;
            // graduates stand in the sheet from row 5 on.
            const int sheetRow = 5 + (page - 1) / 2;
            const QString spread = page % 2 == 1 ? QStringLiteral("title") : QStringLiteral("back");
            std::vector<pdfwords::TWord> onPage;
            for (const pdfwords::TWord &w : words)
                if (w.Page == page)
                    onPage.push_back(w);
            QString crossing;
            for (size_t a = 0; a < onPage.size() && crossing.isEmpty(); ++a)
                for (size_t b = a + 1; b < onPage.size(); ++b)
                    if (Cross(onPage[a], onPage[b])) {
                        crossing = onPage[a].Text + QStringLiteral(" / ") + onPage[b].Text;
                        break;
                    }
            const bool reported = reportedIn(crossingErrors, sheetRow, spread);
            if (!crossing.isEmpty())
                ++pagesWithCrossings;
            EXPECT_EQ(!crossing.isEmpty(), reported)
                << "page " << page << " (row " << sheetRow << ", " << spread.toStdString() << "): crossing on paper «"
                << crossing.toStdString() << "», error about it " << (reported ? "reported" : "not reported");
            // Nothing within 4 mm of the sheet's edge (a PDF's printer is not known).
            QString atEdge;
            for (const pdfwords::TWord &w : onPage)
                if (w.Left < 4 - 0.3 || w.Top < 4 - 0.3 || w.Right > 297 - 4 + 0.3 || w.Bottom > 209 - 4 + 0.3)
                    atEdge = w.Text;
            EXPECT_EQ(!atEdge.isEmpty(), reportedIn(edgeErrors, sheetRow, spread))
                << "page " << page << ": a word at the edge «" << atEdge.toStdString() << "»";
        }
        EXPECT_EQ(pagesWithCrossings > 0, c.crossings) << pagesWithCrossings << " pages with crossing words";
    }
}
