// The check in the window: the count in the status bar after an import, the
// list of problems, a double click that shows the graduate's spread, and the
// question before a whole group with errors is printed.

#include "app/ui/main_window.h"
#include "check/ui/group_check_commands.h"
#include "check/ui/group_check_panel.h"
#include "import/ui/import_commands.h"
#include "preview/ui/preview.h"
#include "preview/ui/preview_panel.h"
#include "render/spread_renderer.h"
#include "render/ui/font_commands.h"
#include "text/locale_format.h"
#include "window/radio_group.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "test_files.h"
#include "window_run.h"
#include "workbook_builder.h"

using namespace blanker;
using namespace blanker::test;

namespace {

class GroupCheckWindow : public ::testing::Test {
protected:
    GroupCheckWindow()
    {
        window.AskHook = [this](QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons) {
            messages.append(text);
            return answer;
        };
    }
    void SetUp() override
    {
        // No print server: a job that goes ahead says there is no printer.
        qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("no-cupsd.sock")).toLocal8Bit());
        ASSERT_TRUE(ShowStarted(window));
        // Three graduates; the second has a mark the 5-point scale cannot word.
        const QString born = u'#' + QString::number(SerialFromDate(QDate(2003, 3, 1)));
        auto row = [&](const char *reg, const char *name, const char *number, const char *mark) {
            return QStringList{QString::fromUtf8(reg), QString::fromUtf8(name), "В24", QString::fromUtf8(number), born,
                               "Атестат", "ПЗСО", "ВНТУ", "2020–2024", "Робота", "Атестована", "4", "",
                               QString::fromUtf8(mark), "4"};
        };
        const QList<QStringList> grid = {
            {"", "#5", "#5"},
            testwb::FixedColumns() + QStringList{"Іспит", "*", "Філософія", "Фізика", "*"},
            testwb::FixedColumns() + QStringList{"", "", "#3", "#4.5"},
            testwb::FixedColumns() + QStringList{"", "", "#90", "#135"},
            row("1/01", "Бондаренко Анна Іванівна", "000001", "4"),
            row("1/02", "Коваль Ірина Петрівна", "000002", "7"),
            row("1/03", "Мельник Остап Петрович", "000003", "4"),
        };
        sheet = dir.filePath(QStringLiteral("group.xlsx"));
        ASSERT_TRUE(testwb::WriteGridXlsx(sheet, grid));
    }

    QTemporaryDir dir;
    TAppState state{FoldersIn(dir)};
    TMainF window{state};
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QString sheet;
};

} // namespace

TEST_F(GroupCheckWindow, ImportCountsAndTheListShowsTheGraduatesSpread)
{
    QAction *check = window.action(QStringLiteral("acCheckGroup"));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabled()); // nothing imported yet
    window.imports()->ImportSheet(sheet);
    ASSERT_EQ(state.Pupils.size(), 3);
    EXPECT_TRUE(check->isEnabled());
    const QString status = window.groupCheck()->checkStatusLabel()->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Перевірка: 1 помилка і "))) << status.toStdString();

    check->trigger();
    TGroupCheckPanel *panel = window.groupCheck()->groupCheckPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());

    EXPECT_TRUE(panel->lblSummary->text().contains(QStringLiteral("1 помилка")));
    // The faulty graduate's branch, with its error first.
    QTreeWidgetItem *branch = nullptr;
    for (int i = 0; i < panel->tvProblems->topLevelItemCount(); ++i)
        if (panel->tvProblems->topLevelItem(i)->text(0) == QStringLiteral("рядок 6, Коваль Ірина Петрівна"))
            branch = panel->tvProblems->topLevelItem(i);
    ASSERT_NE(branch, nullptr);
    ASSERT_GE(branch->childCount(), 1);
    QTreeWidgetItem *error = branch->child(0);
    EXPECT_EQ(error->text(0), QStringLiteral("помилка"));
    EXPECT_EQ(error->text(1), QStringLiteral("зворот"));
    EXPECT_TRUE(error->text(3).contains(QStringLiteral("«7»")));

    // A double click selects the graduate and shows the spread of the problem.
    ASSERT_EQ(state.PupilIndex, 0);
    ASSERT_EQ(state.CurrentPage, pTitul);
    emit panel->tvProblems->itemDoubleClicked(error, 0);
    EXPECT_EQ(state.PupilIndex, 1);
    EXPECT_EQ(state.CurrentPage, pBack);
    EXPECT_EQ(window.findChild<QListWidget *>(QStringLiteral("lbPupils"))->currentRow(), 1);
    EXPECT_TRUE(window.action(QStringLiteral("acShowBack"))->isChecked());

    // The field is framed on the preview: the subject's row of the table.
    const QRectF area = window.preview()->framedArea();
    ASSERT_FALSE(area.isEmpty());
    const TDrawState &d = window.state().Draw;
    auto framePixels = [&] {
        const QImage image = window.preview()->panel()->DataImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.blue() > 200 && c.red() < 80 && c.alpha() > 200)
                    ++n;
        return n;
    };
    const int framed = framePixels();
    EXPECT_GT(framed, 2 * (d.PxX(area.right()) - d.PxX(area.left())));
    // Never on paper: the same frame drawn for the printer paints nothing.
    QImage paper(200, 200, QImage::Format_ARGB32);
    paper.fill(Qt::white);
    {
        TDrawState printerDraw = d;
        printerDraw.DrawTarget = TDrawTarget::Printer;
        QPainter painter(&paper);
        DrawFieldFrame(painter, printerDraw, QRectF(1, 1, 20, 20));
    }
    EXPECT_EQ(paper.pixelColor(10, 10), QColor(Qt::white));
    // Another graduate: the frame goes.
    window.findChild<QListWidget *>(QStringLiteral("lbPupils"))->setCurrentRow(0);
    EXPECT_TRUE(window.preview()->framedArea().isEmpty());
    EXPECT_EQ(framePixels(), 0);

    panel->findChild<QPushButton *>(QStringLiteral("btnCloseCheck"))->click();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(GroupCheckWindow, PrintingAGroupWithErrorsAsksFirst)
{
    window.imports()->ImportSheet(sheet);
    window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Коледж"));
    messages.clear();
    answer = QMessageBox::No;
    window.action(QStringLiteral("acPrintGroup"))->trigger();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Перевірка групи знайшла помилок: 1 ("))) << messages[0].toStdString();
    // Refused: nothing went to a printer, and the list of problems is shown.
    ASSERT_NE(window.groupCheck()->groupCheckPanel(), nullptr);
    EXPECT_TRUE(window.groupCheck()->groupCheckPanel()->isVisible());

    // Answered yes: the job goes ahead (and finds no printer here).
    messages.clear();
    answer = QMessageBox::Yes;
    window.action(QStringLiteral("acPrintGroup"))->trigger();
    ASSERT_GE(messages.size(), 2) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Перевірка групи знайшла помилок: 1 (")));
}

TEST_F(GroupCheckWindow, TheCountFollowsChangesMadeAfterTheImport)
{
    window.imports()->ImportSheet(sheet);
    QLabel *status = window.groupCheck()->checkStatusLabel();
    ASSERT_TRUE(status->text().startsWith(QStringLiteral("Перевірка: 1 помилка"))) << status->text().toStdString();
    // On the 12-point scale the 7 is a mark like any other: the error goes.
    window.findChild<TRadioGroup *>(QStringLiteral("rgMarkSystem"))->Item(1)->click();
    ASSERT_TRUE(window.groupCheck()->recheckTimer()->isActive());
    QElapsedTimer t;
    t.start();
    while (window.groupCheck()->recheckTimer()->isActive() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Перевірка: 0 помилок"))) << status->text().toStdString();
    EXPECT_EQ(status->styleSheet(), QString());
}

namespace {
void WaitForRecount(TMainF &window)
{
    QElapsedTimer t;
    t.start();
    while (window.groupCheck()->recheckTimer()->isActive() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
} // namespace

TEST_F(GroupCheckWindow, TheCountAndAnOpenListFollowAFontChange)
{
    window.imports()->ImportSheet(sheet);
    window.action(QStringLiteral("acCheckGroup"))->trigger();
    TGroupCheckPanel *panel = window.groupCheck()->groupCheckPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->lblSummary->text().contains(QStringLiteral("1 помилка"))) << panel->lblSummary->text().toStdString();

    // A series font so large that the series runs over the number.
    QFont huge(QStringLiteral("Times New Roman"));
    huge.setPointSize(40);
    window.fonts()->ApplyChosenFont(1, huge);
    ASSERT_TRUE(window.groupCheck()->recheckTimer()->isActive());
    WaitForRecount(window);
    // Every graduate's series now lands on its number: three errors more,
    // in the status bar and in the list left open.
    EXPECT_TRUE(window.groupCheck()->checkStatusLabel()->text().startsWith(QStringLiteral("Перевірка: 4 помилки")))
        << window.groupCheck()->checkStatusLabel()->text().toStdString();
    EXPECT_TRUE(panel->lblSummary->text().contains(QStringLiteral("4 помилки"))) << panel->lblSummary->text().toStdString();
    bool named = false;
    for (int i = 0; i < panel->tvProblems->topLevelItemCount(); ++i)
        for (int k = 0; k < panel->tvProblems->topLevelItem(i)->childCount(); ++k)
            named |= panel->tvProblems->topLevelItem(i)->child(k)->text(3).contains(QStringLiteral("друкується поверх"));
    EXPECT_TRUE(named);

    // The first-start fonts back: the one error of the sheet is left.
    answer = QMessageBox::Yes;
    window.fonts()->ApplyChosenFont(-1);
    WaitForRecount(window);
    EXPECT_TRUE(window.groupCheck()->checkStatusLabel()->text().startsWith(QStringLiteral("Перевірка: 1 помилка")))
        << window.groupCheck()->checkStatusLabel()->text().toStdString();
    EXPECT_TRUE(panel->lblSummary->text().contains(QStringLiteral("1 помилка")));

    // Going to another graduate changes nothing and counts nothing again.
    window.findChild<QListWidget *>(QStringLiteral("lbPupils"))->setCurrentRow(2);
    EXPECT_FALSE(window.groupCheck()->recheckTimer()->isActive());
}

TEST_F(GroupCheckWindow, PrintingOneGraduateWithErrorsAsksFirst)
{
    window.imports()->ImportSheet(sheet);
    window.findChild<QPlainTextEdit *>(QStringLiteral("mmSchool"))->setPlainText(QStringLiteral("Коледж"));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lbPupils"));
    window.preview()->ShowPage(pBack);

    // The second graduate's back spread has the mark "7": asked, refused,
    // nothing printed, the list of problems shown, the selection kept.
    list->setCurrentRow(1);
    messages.clear();
    answer = QMessageBox::No;
    window.action(QStringLiteral("acPrint"))->trigger();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("На цьому аркуші перевірка знайшла помилок: 1.")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("«7»")));
    EXPECT_TRUE(window.groupCheck()->groupCheckPanel()->isVisible());
    EXPECT_EQ(list->currentRow(), 1);

    // Answered yes: the job goes ahead (and finds no printer here).
    messages.clear();
    answer = QMessageBox::Yes;
    window.action(QStringLiteral("acPrint"))->trigger();
    ASSERT_GE(messages.size(), 2) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("На цьому аркуші")));

    // Its title spread and a clean graduate's back spread print without a question.
    for (const auto &[row, page] : {std::pair{1, pTitul}, std::pair{0, pBack}}) {
        list->setCurrentRow(row);
        window.preview()->ShowPage(page);
        messages.clear();
        window.action(QStringLiteral("acPrint"))->trigger();
        for (const QString &m : std::as_const(messages))
            EXPECT_FALSE(m.startsWith(QStringLiteral("На цьому аркуші"))) << row << ": " << m.toStdString();
    }
}
