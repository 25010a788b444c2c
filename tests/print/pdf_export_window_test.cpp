// "Зберегти у PDF..." in the window: the choice of pages, the order of the
// group, the file named in the status bar, the same pages as `blanker pdf`,
// and a stopped export that leaves the old file alone.

#include "app/ui/main_window.h"
#include "import/ui/import_commands.h"
#include "print/ui/pdf_commands.h"
#include "print/ui/pdf_export_panel.h"
#include "render/pdf_export.h"
#include "window/wait_panel.h"

#include "window/elided_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "blanker_run.h"
#include "pdf_words.h"
#include "test_files.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

namespace {

const QString kSchool = QStringLiteral("Університет");

class PdfExportWindow : public ::testing::Test {
protected:
    PdfExportWindow()
    {
        // Each message box text is recorded and answered with Ok, so nothing blocks. A test can
        // then require `messages` to be empty, or check the one message it expects.
        window.AskHook = [this](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons) {
            messages.append(text);
            return QMessageBox::Ok;
        };
        // The hook stands in for the save dialog. It checks that a save with a `*.pdf` filter is
        // asked for, then returns `output` as it is at that moment. Reassigning `output` sends the
        // next export to another path.
        window.FileDialogHook = [this](bool save, const QString &filter) {
            EXPECT_TRUE(save);
            EXPECT_TRUE(filter.contains(QStringLiteral("*.pdf")));
            return output;
        };
        // Paths handed to the desktop are recorded instead of opened, so a test can compare
        // `opened` with the path it expects.
        window.OpenWithDesktop = [this](const QString &path) {
            opened.append(path);
            return true;
        };
    }

    // The steps run in order. The sample is copied to `sheet`, the window is shown, and the copy
    // is imported. The test requires 25 pupils, and if the count is wrong it prints the collected
    // messages as the failure text.
    void SetUp() override
    {
        // A copy: one test tries to save over the sheet.
        ASSERT_TRUE(QFile::copy(QStringLiteral(BLANKER_BIN_DIR "/sample/sample-5.xlsx"), sheet));
        ASSERT_TRUE(ShowStarted(window));
        window.imports()->ImportSheet(sheet);
        ASSERT_EQ(state.Pupils.size(), 25) << messages.join(u'\n').toStdString();
        // The school is set both in the window's field and in `state`, so the export uses the same
        // school that the command line gets through `--school`.
        window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(kSchool);
        state.SchoolName = kSchool;
        // Messages from the import are dropped here, so the tests only see what the export itself
        // reports.
        messages.clear();
    }

    // Runs the export with `choose` done on the panel, then "Зберегти".
    void Export(const std::function<void(TPdfExportPanel &)> &choose)
    {
        TPdfExportPanel &panel = *window.pdf()->pdfExportPanel();
        // `RunModal` triggers `acSavePdf`, runs `choose` on the open panel, and then clicks
        // `btnOK`.
        RunModal(window, panel, "acSavePdf", [&] { choose(panel); }, "btnOK");
    }

    // Whether every word of `name` is on `page` of `words`.
    static bool NameOn(const std::vector<pdfwords::TWord> &words, int page, const QString &name)
    {
        for (const QString &part : name.split(u' '))
            if (pdfwords::Find(words, page, part).empty())
                return false;
        return true;
    }

    // Returns the highest page number found in `words`, or 0 if there are none. A trailing page
    // with no words would not be counted.
    static int Pages(const std::vector<pdfwords::TWord> &words)
    {
        int pages = 0;
        for (const pdfwords::TWord &w : words)
            pages = std::max(pages, w.Page);
        return pages;
    }

    QTemporaryDir dir;
    // The members are built in the order they are declared, so `dir` must come before `state`,
    // `sheet` and `output`, which all take their paths from it.
    TAppState state{FoldersIn(dir)};
    TMainF window{state};
    QStringList messages, opened;
    // `sheet` is const, but `output` is not, because one test points `output` at the sheet to
    // check that the sheet is refused.
    const QString sheet = dir.filePath(QStringLiteral("КН-41.xlsx"));
    QString output = dir.filePath(QStringLiteral("група.pdf"));
};

} // namespace

TEST_F(PdfExportWindow, BothSpreadsOfTheGroupAreWhatTheCommandLineWrites)
{
    QAction *save = window.action(QStringLiteral("acSavePdf"));
    ASSERT_TRUE(save->isEnabled());
    EXPECT_TRUE(window.findChild<QMenu *>(QStringLiteral("MainMenu"))->actions().contains(save));
    Export([](TPdfExportPanel &panel) {
        // The panel shows only the file name of `output`, not its folder.
        EXPECT_EQ(panel.lblFile->text(), QStringLiteral("Файл: група.pdf"));
        EXPECT_TRUE(panel.rbBothOfGroup->isChecked());
        EXPECT_EQ(panel.rbBothOfGroup->text(), QStringLiteral("Обидва розвороти всіх випускників (25)"));
        EXPECT_TRUE(panel.lblBlank->text().startsWith(QStringLiteral("Лише дані")));
        EXPECT_FALSE(panel.cbReverse->isChecked());
    });
    ASSERT_TRUE(QFileInfo::exists(output)) << messages.join(u'\n').toStdString();
    // The default layout's mark cells hold every wording of the sample.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // The command line, with the same settings folder, writes the same pages.
    const QString cli = dir.filePath(QStringLiteral("cli.pdf"));
    // The command gets the window's settings folder, so both exports share one set of settings.
    const TBlankerRun run = RunBlanker(
        {QStringLiteral("pdf"), sheet, QStringLiteral("-o"), cli, QStringLiteral("--school"), kSchool},
        state.Folders.UserDataDir);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    bool ok1 = false, ok2 = false;
    const QString windowText = pdfwords::Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), output, "-"}, &ok1);
    const QString cliText = pdfwords::Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), cli, "-"}, &ok2);
    ASSERT_TRUE(ok1 && ok2);
    // pdftotext ends each page with a form feed. 25 graduates with two spreads each give 50 pages.
    EXPECT_EQ(windowText.count(u'\f'), 50);
    EXPECT_EQ(windowText, cliText);

    // The status bar names the file; a click on it opens it.
    TElidedLabel *saved = window.pdf()->pdfSavedLabel();
    EXPECT_TRUE(saved->isVisible());
    EXPECT_TRUE(saved->fullText().contains(QStringLiteral("група.pdf"))) << saved->fullText().toStdString();
    // A click is simulated by emitting the signal directly. The `OpenWithDesktop` hook must then
    // have received the absolute path of the file.
    emit saved->clicked();
    EXPECT_EQ(opened, QStringList{QFileInfo(output).absoluteFilePath()});
}

TEST_F(PdfExportWindow, ShownSpreadOfCheckedGraduatesInReverseAndOfTheSelectedOne)
{
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lbPupils"));
    // Rows 2, 5 and 9 are checked and row 5 is current. Triggering `acShowBack` makes the back the
    // shown spread, which the panel's labels then mention.
    for (const int row : {2, 5, 9})
        list->item(row)->setCheckState(Qt::Checked);
    list->setCurrentRow(5);
    window.action(QStringLiteral("acShowBack"))->trigger();

    Export([this](TPdfExportPanel &panel) {
        EXPECT_EQ(panel.rbShownOfGroup->text(), QStringLiteral("Показаний розворот (зворот) позначених випускників (3)"));
        EXPECT_EQ(panel.rbShownOfSelected->text(),
                  QStringLiteral("Показаний розворот (зворот) вибраного випускника: ") + state.Pupils[5].FIO);
        panel.rbShownOfGroup->setChecked(true);
        panel.cbReverse->setChecked(true);
    });
    bool ok = false;
    std::vector<pdfwords::TWord> words = pdfwords::Words(output, &ok);
    ASSERT_TRUE(ok);
    // Three checked graduates with one shown spread each give 3 pages.
    EXPECT_EQ(Pages(words), 3);
    // The order is kept for printing too, in the tab's check box and the settings.
    EXPECT_TRUE(state.Print.ReverseOrder);
    EXPECT_TRUE(window.findChild<QCheckBox *>(QStringLiteral("cbReverseOrder"))->isChecked());

    // Title spreads, last checked graduate first.
    window.action(QStringLiteral("acShowTitul"))->trigger();
    Export([](TPdfExportPanel &panel) {
        EXPECT_TRUE(panel.cbReverse->isChecked());
        panel.rbShownOfGroup->setChecked(true);
    });
    words = pdfwords::Words(output, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(Pages(words), 3);
    // The checked rows are 2, 5 and 9. Reversed, page 1 holds row 9, page 2 row 5 and page 3 row
    // 2.
    const int expected[] = {9, 5, 2};
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(NameOn(words, page, state.Pupils[expected[page - 1]].FIO)) << page;

    // Without `cbPrintWithBlank` only the data is printed, so the blank's caption must not appear.
    EXPECT_TRUE(pdfwords::Find(words, 1, QStringLiteral("Прізвище")).empty()); // data only

    // The shown spread of the selected graduate alone, with the blank.
    window.findChild<QCheckBox *>(QStringLiteral("cbPrintWithBlank"))->setChecked(true);
    Export([](TPdfExportPanel &panel) {
        EXPECT_TRUE(panel.lblBlank->text().startsWith(QStringLiteral("Разом із лініями")));
        panel.rbShownOfSelected->setChecked(true);
    });
    words = pdfwords::Words(output, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Pages(words), 1);
    EXPECT_TRUE(NameOn(words, 1, state.Pupils[5].FIO));
    EXPECT_FALSE(pdfwords::Find(words, 1, QStringLiteral("Прізвище")).empty()); // the blank's captions

    // The group's own sheet is never replaced by a PDF.
    const QByteArray sheetBytes = ReadAll(sheet);
    // When the file dialog returns the group's own sheet, exactly one message is expected and the
    // sheet's bytes must stay the same.
    output = sheet;
    messages.clear();
    window.action(QStringLiteral("acSavePdf"))->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("PDF записується в інший файл"))) << messages[0].toStdString();
    EXPECT_EQ(ReadAll(sheet), sheetBytes);
    // `output` is restored so the later Cancel check reads the earlier PDF.
    output = dir.filePath(QStringLiteral("група.pdf"));

    // "Скасувати" writes nothing.
    const QByteArray before = ReadAll(output);
    TPdfExportPanel &panel = *window.pdf()->pdfExportPanel();
    // Cancel must return `Rejected` and leave the previous PDF byte for byte as it was.
    EXPECT_EQ(RunModal(window, panel, "acSavePdf", [] {}, "btnCancel"), int(QDialog::Rejected));
    EXPECT_EQ(ReadAll(output), before);
}

TEST_F(PdfExportWindow, StopLeavesTheOldFileAndNoOther)
{
    WriteAll(output, "%PDF-1.4 the old file\n");
    auto *wait = window.findChild<TWaitPanel *>();
    ASSERT_NE(wait, nullptr);
    int progressSeen = 0;
    // The timer fires every millisecond while the modal export runs. The first time the wait panel
    // shows a page progress status, it clicks stop and stops itself, so `progressSeen` can reach
    // at most 1.
    QTimer stopper;
    stopper.setInterval(1);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (wait->isVisible() && wait->status().contains(QStringLiteral("сторінка"))) {
            ++progressSeen;
            wait->stopButton()->click();
            stopper.stop();
        }
    });
    stopper.start();
    Export([](TPdfExportPanel &panel) { panel.rbBothOfGroup->setChecked(true); });
    EXPECT_EQ(progressSeen, 1);
    EXPECT_EQ(ReadAll(output), QByteArray("%PDF-1.4 the old file\n"));
    // Only the old `група.pdf` and the sheet may remain in the folder. Any other file, such as a
    // leftover partial output, would make the count differ from 2.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList{QStringLiteral("група.pdf")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // and the sheet: no temporary file
    EXPECT_FALSE(window.pdf()->pdfSavedLabel()->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString(); // a stop is no error
    EXPECT_FALSE(wait->isVisible());
}

// `PdfPageOrder` is checked without a window, and each page is rendered as the graduate index plus
// T for a title or B for a back.
TEST(PdfPageOrder, InterleavedSpreadsAndReversed)
{
    TPdfJob job;
    job.Graduates = {0, 1, 2};
    auto order = [&] {
        QStringList pages;
        for (const TPdfPage &p : PdfPageOrder(job))
            pages << QString::number(p.Graduate) + (p.Spread == pTitul ? QStringLiteral("T") : QStringLiteral("B"));
        return pages.join(u' ');
    };
    // With graduates 0, 1 and 2, SpreadsFirst reversed gives all titles from 2 down to 0, then all
    // backs in the same order. Turning off `title` or `back` drops those pages but keeps the order
    // of the rest.
    const struct {
        TPdfOrder order;
        bool reverse, title, back;
        const char *pages;
    } cases[] = {
        {TPdfOrder::Interleaved, false, true, true, "0T 0B 1T 1B 2T 2B"},
        {TPdfOrder::Interleaved, true, true, true, "2T 2B 1T 1B 0T 0B"},
        {TPdfOrder::SpreadsFirst, false, true, true, "0T 1T 2T 0B 1B 2B"},
        {TPdfOrder::SpreadsFirst, true, true, true, "2T 1T 0T 2B 1B 0B"},
        {TPdfOrder::SpreadsFirst, true, false, true, "2B 1B 0B"},
        {TPdfOrder::Interleaved, false, true, false, "0T 1T 2T"},
    };
    for (const auto &c : cases) {
        job.Order = c.order;
        job.Reverse = c.reverse;
        job.Title = c.title;
        job.Back = c.back;
        EXPECT_EQ(order(), QString::fromUtf8(c.pages));
    }
    // The expected name is the sheet's base name, without its folder or extension, followed by " —
    // додатки.pdf".
    EXPECT_EQ(PdfNameForSheet(QStringLiteral("/home/k/відомості/КН-41.xlsx")), QStringLiteral("КН-41 — додатки.pdf"));
}
