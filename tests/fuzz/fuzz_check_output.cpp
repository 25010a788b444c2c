// The check's writers over any graduate record: the input, taken as UTF-16
// so that lone surrogates and every control reach the writers, is cut at
// U+0001 into the fields of one graduate (name, series, number, registration
// number, the texts of the title spread, an exam mark, a subject mark). The JSON must be
// strict UTF-8 that parses, and the table must hold one row per problem.

#include "check/group_check.h"
#include "fuzz_support.h"
#include "layout/layout_files.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "text/text_utils.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <cstdlib>
#include <memory>

using namespace blanker;

namespace {
QString Field(const QStringList &fields, int i)
{
    return fields.value(i).left(2000);
}

struct TGroup {
    TGroup()
        : state(fuzz::Folders())
        , shared(state)
    {
        state.Lines->CreateLayoutLines();
        if (!state.Layout->OpenLayoutFile(state.Folders.ExeDir + QStringLiteral("default.mkt"), true))
            std::abort();
        QCoreApplication::processEvents();
        state.SubjectNames.setItems({QStringLiteral("Філософія=90~3")});
        state.DpaNames = {QStringLiteral("Іспит")};
    }
    TAppState state;
    TSharedData shared;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TGroup *group = new TGroup; // the layout is read once
    TAppState &state = group->state;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size & ~size_t(1))); // aligned
    const QStringList f =
        QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2).split(QChar(1));
    TPupil p;
    p.FIO = Field(f, 0);
    p.Seria = Field(f, 1);
    p.Number = Field(f, 2);
    p.RegNum = Field(f, 3);
    p.PrevDoc = Field(f, 4);
    p.EntryConditions = Field(f, 5);
    p.DiplomWork = Field(f, 6);
    p.AttestationInfo = Field(f, 7);
    p.DPA = {Field(f, 8)};
    p.Marks = {Field(f, 9)};
    p.Birthday = 37381;
    state.Pupils = {p, p};
    state.PupilIndex = 0;

    const TGroupCheck check = CheckGroup(state, group->shared);
    const QByteArray json = CheckJson(state, check);
    QStringDecoder strict(QStringDecoder::Utf8);
    const QString decoded = strict.decode(json);
    if (strict.hasError() || json.contains("\\ud") || json.contains("\\uD"))
        std::abort();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError
        || doc.object().value(QStringLiteral("problems")).toArray().size() != check.Problems.size())
        std::abort();

    const QString table = CheckTable(state, check);
    qsizetype rows = 0;
    for (const QString &line : table.split(u'\n'))
        if (line.startsWith(QStringLiteral("помилка")) || line.startsWith(QStringLiteral("попередження")))
            ++rows;
    if (rows != check.Problems.size())
        std::abort();
    // Nothing in it moves the terminal's cursor, colours it or breaks a row.
    for (const QChar c : table)
        if ((c.unicode() < 0x20 && c != u'\n') || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)
            || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.unicode() == 0x202E)
            std::abort();
    int lone = 0;
    WithoutLoneSurrogates(table, &lone);
    if (lone != 0)
        std::abort();
    return 0;
}
