#include "app/ui/main_window.h"
#include "layout/layout_files.h"
#include "layout/line_set.h"
#include "layout/structure.h"
#include "layout/ui/layout_tab.h"
#include "layout/ui/structure_window.h"
#include "preview/ui/preview.h"
#include "preview/ui/preview_panel.h"
#include "shareddata/ui/shared_data_commands.h"
#include "shareddata/ui/shared_data_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

using namespace blanker;
using namespace blanker::test;

namespace {

enum class TClose { Ok, Cancel, None };

// The names of a part's columns, in list order, with their Order values
// checked on the way.
QStringList Columns(const TPosList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.GetItem(i)->Order(), i) << list.GetItem(i)->Name().toStdString();
        names.append(list.GetItem(i)->Name());
    }
    return names;
}

QStringList Items(const TStructureF &f, int part)
{
    QStringList names;
    for (int i = 0; i < f.List(part)->count(); ++i)
        names.append(f.ColumnOf(f.List(part)->item(i))->Name());
    return names;
}

// The main window over a fresh user folder with a sample group imported, and
// the structure window opened by its command.
class StructureWindowTest : public ::testing::Test {
protected:
    StructureWindowTest() { AnswerFrom(window, messages, answers); }
    void SetUp() override
    {
        ASSERT_TRUE(StartWithSample(window));
        window.FileDialogHook = [this](bool, const QString &) { return chosenFile; };
        ProcessEvents();
        messages.clear();
    }

    // Opens the window with its command, runs `step` while it is shown and
    // closes it with OK or Cancel if the step left it open. Returns the
    // window's result.
    int Run(const std::function<void(TStructureF &)> &step, TClose close)
    {
        TStructureF *f = window.layoutTab()->structureWindow();
        const int result = RunModal(window, *f, "acBlankStructure", [&] { step(*f); },
                                    close == TClose::Ok       ? "btnOK"
                                    : close == TClose::Cancel ? "btnCancel"
                                                              : nullptr);
        EXPECT_NE(result, -1) << "the window was not shown";
        return result;
    }

    template <typename T>
    static T *Control(TStructureF &f, const char *name)
    {
        T *w = f.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TStructureModel &structure() { return *state.Structure; }
    QImage Data() const { return window.preview()->panel()->DataImage(); }

    QTemporaryDir dir;
    TAppState state{FoldersIn(dir)};
    TMainF window{state};
    QStringList messages;
    QList<QMessageBox::StandardButton> answers;
    QString chosenFile;
};

} // namespace

TEST_F(StructureWindowTest, ShowingSelectsTheFirstRightColumnAndTheEditorsFollowTheSelection)
{
    EXPECT_TRUE(window.action(QStringLiteral("acBlankStructure"))->isEnabled());
    Run(
        [&](TStructureF &f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Структура бланка — макет «Типовий»"));
            EXPECT_FALSE(Control<QPushButton>(f, "btnRestoreDefaultStructure")->isEnabled());
            EXPECT_EQ(Control<QTabWidget>(f, "StructurePages")->currentIndex(), 0);
            // The lists show the structure; the right one has the focus and
            // its first column is selected, its caption on lines.
            const TPosList *lists[3] = {&structure().LeftFields, &structure().CenterFields, &structure().RightFields};
            for (int part = 0; part < 3; ++part) {
                EXPECT_EQ(Items(f, part), Columns(*lists[part])) << part;
                // A column without a caption is shown by its note, never by its
                // internal name.
                for (int i = 0; i < f.List(part)->count(); ++i)
                    EXPECT_FALSE(f.List(part)->item(i)->text().endsWith(QLatin1String("Pos")))
                        << f.List(part)->item(i)->text().toStdString();
            }
            ASSERT_GT(f.List(2)->count(), 2);
            EXPECT_EQ(f.List(2)->currentRow(), 0);
            const TFieldPos *first = structure().RightFields.GetItem(0);
            auto *caption = Control<QPlainTextEdit>(f, "mmCaption");
            EXPECT_TRUE(caption->isEnabled());
            EXPECT_EQ(caption->toPlainText(), QString(first->Caption()).replace(u'~', u'\n'));
            EXPECT_EQ(Control<QSpinBox>(f, "edRowCount")->value(), first->RowCount());
            // The centre-list note shows only in two-part mode.
            EXPECT_EQ(Control<QLabel>(f, "lblCenterHint")->isVisible(), !state.b3PartsMode);
            EXPECT_EQ(!Control<QSpinBox>(f, "edCenterSubjCount")->isHidden(), state.b3PartsMode);

            // Each option box shows with its own column only.
            const struct {
                const char *column;
                const char *option;
            } options[] = {{"DiplomNamePos", "cbSeparateDiplomName"},
                           {"GivedStupinPos", "cbStupinNearVote"},
                           {"AtestationInfoPos", "cbAttInfoWithLines"}};
            for (const auto &o : options) {
                TFieldPos *column = structure().FindField(QLatin1String(o.column));
                ASSERT_NE(column, nullptr) << o.column;
                TColumnList *list = f.List(column->Part());
                list->setFocus();
                list->setCurrentRow(column->Order());
                for (const auto &other : options)
                    EXPECT_EQ(Control<QCheckBox>(f, other.option)->isVisible(), &other == &o)
                        << o.column << " " << other.option;
            }
            // No selection: the editors are emptied and disabled.
            f.List(0)->setFocus();
            f.List(0)->clearSelection();
            EXPECT_FALSE(caption->isEnabled());
            EXPECT_TRUE(caption->toPlainText().isEmpty());
            EXPECT_FALSE(Control<QCheckBox>(f, "cbSeparateDiplomName")->isVisible());

            // Every control with a caption can be reached by its name.
            for (QWidget *w : f.findChildren<QWidget *>()) {
                if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QSpinBox *>(w) || qobject_cast<QListWidget *>(w)
                    || qobject_cast<QPlainTextEdit *>(w)) {
                    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
                }
            }
        },
        TClose::Cancel);
}

TEST_F(StructureWindowTest, DraggingColumnsReordersThePartsAndRedrawsAtOnce)
{
    QStringList right;
    Run(
        [&](TStructureF &f) {
            right = Columns(structure().RightFields);
            ASSERT_GE(right.size(), 3);
            // A column drawn on its own lines of the left part, moved to the
            // right part, would print nothing: the window says so.
            auto *note = Control<QLabel>(f, "lblNotPrinted");
            EXPECT_TRUE(note->isHidden());
            TFieldPos *date = structure().FindField(QStringLiteral("GiveDatePos"));
            f.DropColumn(f.List(0), date->Order(), f.List(2), 4);
            EXPECT_FALSE(note->isHidden());
            EXPECT_TRUE(note->text().contains(QStringLiteral("права частина"))) << note->text().toStdString();
            f.List(2)->item(date->Order())->setCheckState(Qt::Unchecked);
            EXPECT_TRUE(note->isHidden());
            f.List(2)->item(date->Order())->setCheckState(Qt::Checked);
            f.DropColumn(f.List(2), date->Order(), f.List(0), 99);
            EXPECT_TRUE(note->isHidden());
            const QImage before = Data();
            // The third column of the right part dropped on its top.
            f.DropColumn(f.List(2), 2, f.List(2), 0);
            ProcessEvents();
            QStringList expected = right;
            expected.move(2, 0);
            EXPECT_EQ(Columns(structure().RightFields), expected);
            EXPECT_EQ(Items(f, 2), expected);
            EXPECT_EQ(f.List(2)->currentRow(), 0);
            EXPECT_NE(Data(), before);

            // Between lists: dropped on an item it takes that place; below the
            // last item it goes to the end.
            const QString moved = expected.at(0);
            const int leftCount = structure().LeftFields.Count();
            f.DropColumn(f.List(2), 0, f.List(0), leftCount + 5);
            EXPECT_EQ(Columns(structure().LeftFields).last(), moved);
            EXPECT_EQ(structure().FindField(moved)->Part(), 0);
            EXPECT_EQ(Columns(structure().RightFields), expected.mid(1));
            f.DropColumn(f.List(0), leftCount, f.List(0), 0);
            EXPECT_EQ(Columns(structure().LeftFields).first(), moved);

            // Into an empty box: index 0, still used, the box's part.
            while (f.List(1)->count() > 0)
                f.DropColumn(f.List(1), 0, f.List(0), 0);
            EXPECT_EQ(structure().CenterFields.Count(), 0);
            TFieldPos *column = structure().FindField(moved);
            ASSERT_TRUE(column->Used());
            f.DropColumn(f.List(0), column->Order(), f.List(1), 3);
            EXPECT_EQ(Columns(structure().CenterFields), QStringList{moved});
            EXPECT_EQ(column->Part(), 1);
            EXPECT_TRUE(column->Used());
            EXPECT_EQ(f.List(1)->item(0)->checkState(), Qt::Checked);

        },
        TClose::Ok);
    EXPECT_TRUE(state.Layout->Modified());
    EXPECT_TRUE(window.action(QStringLiteral("acSaveBlankSettings"))->isEnabled());

    // Saved as a layout and read back, the order is the one arranged.
    const QStringList arranged = Columns(structure().RightFields);
    const QString file = dir.filePath(QStringLiteral("мій.mkt"));
    QString error;
    ASSERT_TRUE(state.Layout->SaveLayoutAs(file, &error)) << error.toStdString();
    QTemporaryDir other;
    TAppState reader(FoldersIn(other));
    ASSERT_TRUE(reader.Layout->OpenLayoutFile(file, true, &error)) << error.toStdString();
    EXPECT_EQ(Columns(reader.Structure->RightFields), arranged);
    EXPECT_EQ(reader.Structure->CenterFields.Count(), 1);
}

TEST_F(StructureWindowTest, CancelRestoresTheColumnsAndTheUnsavedLinePositions)
{
    const QStringList right = Columns(structure().RightFields);
    // After the drop below, the second item is the column that was first.
    const bool firstUsed = structure().RightFields.GetItem(0)->Used();
    ASSERT_TRUE(firstUsed);
    TImgLine *line = state.Lines->All().first();
    const double y = line->StoredY();
    line->SetY(y + 7);
    Run(
        [&](TStructureF &f) {
            f.DropColumn(f.List(2), 2, f.List(2), 0);
            f.List(2)->item(1)->setCheckState(Qt::Unchecked);
            Control<QRadioButton>(f, "rbMarksColCount5")->click();
        },
        TClose::Cancel);
    EXPECT_EQ(Columns(structure().RightFields), right);
    EXPECT_TRUE(structure().FindField(right.first())->Used());
    EXPECT_EQ(structure().Options.MarksColCount, 3);
    EXPECT_DOUBLE_EQ(state.Lines->All().first()->StoredY(), y);
    EXPECT_FALSE(state.Layout->Modified());
    // The window shows the file's structure again on the next showing.
    Run([&](TStructureF &f) { EXPECT_EQ(Items(f, 2), right); }, TClose::Cancel);
}

TEST_F(StructureWindowTest, EditorsWriteTheSelectedColumn)
{
    Run(
        [&](TStructureF &f) {
            TFieldPos *column = structure().RightFields.GetItem(1);
            f.List(2)->setFocus();
            f.List(2)->setCurrentRow(1);
            const QImage before = Data();
            Control<QPlainTextEdit>(f, "mmCaption")->setPlainText(QStringLiteral("Перший рядок\nдругий"));
            EXPECT_EQ(column->Caption(), QStringLiteral("Перший рядок~другий"));
            EXPECT_EQ(f.List(2)->item(1)->text(), QStringLiteral("Перший рядок\nдругий"));
            Control<QSpinBox>(f, "edRowCount")->setValue(column->RowCount() + 2);
            Control<QSpinBox>(f, "edFirstLineShift")->setValue(12);
            EXPECT_EQ(column->FirstLineShift(), 12);
            ProcessEvents();
            EXPECT_NE(Data(), before);
            // Limits keep a printable blank.
            auto *rows = Control<QSpinBox>(f, "edRowCount");
            rows->setValue(-3);
            EXPECT_GE(column->RowCount(), 1);

            // Unchecking a column takes it off the blank.
            f.List(2)->item(1)->setCheckState(Qt::Unchecked);
            EXPECT_FALSE(column->Used());

            // The diploma's name is printed once: by its column or above the
            // number, never both.
            TFieldPos *name = structure().FindField(QStringLiteral("DiplomNamePos"));
            ASSERT_NE(name, nullptr);
            TColumnList *list = f.List(name->Part());
            list->setFocus();
            list->setCurrentRow(name->Order());
            auto *separate = Control<QCheckBox>(f, "cbSeparateDiplomName");
            if (!name->Used())
                list->currentItem()->setCheckState(Qt::Checked);
            separate->click();
            EXPECT_TRUE(structure().Options.SeparateDiplomName);
            EXPECT_FALSE(name->Used());
            EXPECT_EQ(list->item(name->Order())->checkState(), Qt::Unchecked);
            list->item(name->Order())->setCheckState(Qt::Checked);
            EXPECT_TRUE(name->Used());
            EXPECT_FALSE(separate->isChecked());
            EXPECT_FALSE(structure().Options.SeparateDiplomName);
        },
        TClose::Ok);
}

// A box toggled in another list takes the selection from the list the user
// was in: the editors follow (emptied and disabled), so typing never seems
// to edit a column it does not reach.
TEST_F(StructureWindowTest, ToggledBoxInAnotherListLeavesNoStaleEditors)
{
    Run(
        [&](TStructureF &f) {
            auto *caption = Control<QPlainTextEdit>(f, "mmCaption");
            TFieldPos *right = structure().RightFields.GetItem(1);
            const QString rightCaption = right->Caption();
            for (const bool byFocus : {false, true}) {
                SCOPED_TRACE(byFocus ? "the other list took the focus" : "only its box changed");
                f.List(2)->setFocus();
                f.List(2)->setCurrentRow(1);
                ASSERT_TRUE(caption->isEnabled());
                ASSERT_EQ(caption->toPlainText(), QString(rightCaption).replace(u'~', u'\n'));

                QListWidgetItem *other = f.List(0)->item(0);
                if (byFocus) {
                    f.List(0)->setFocus();
                    ProcessEvents();
                }
                other->setCheckState(other->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                ProcessEvents();
                EXPECT_EQ(f.List(2)->selectedItems().size(), byFocus ? 0 : 1);
                if (f.SelectedColumn() == nullptr) {
                    EXPECT_FALSE(caption->isEnabled());
                    EXPECT_TRUE(caption->toPlainText().isEmpty());
                } else {
                    EXPECT_EQ(caption->toPlainText(), QString(f.SelectedColumn()->Caption()).replace(u'~', u'\n'));
                }
                // Whatever the editors show is what they edit.
                if (caption->isEnabled()) {
                    TFieldPos *shown = f.SelectedColumn();
                    ASSERT_NE(shown, nullptr);
                    caption->setPlainText(QStringLiteral("Нова назва"));
                    EXPECT_EQ(shown->Caption(), QStringLiteral("Нова назва"));
                    caption->setPlainText(QString(rightCaption).replace(u'~', u'\n'));
                }
                EXPECT_EQ(right->Caption(), rightCaption);
                other->setCheckState(other->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
        },
        TClose::Cancel);
}

TEST_F(StructureWindowTest, MarksPageSetsTheTableAndTheSums)
{
    // Opened on the marks page: nothing is selected.
    Control<QTabWidget>(*window.layoutTab()->structureWindow(), "StructurePages")->setCurrentIndex(1);
    Run(
        [&](TStructureF &f) {
            for (int part = 0; part < 3; ++part)
                EXPECT_EQ(f.List(part)->selectedItems().size(), 0) << part;
            EXPECT_FALSE(Control<QPlainTextEdit>(f, "mmCaption")->isEnabled());
            auto *three = Control<QLabel>(f, "imgMarksColCount3");
            auto *five = Control<QLabel>(f, "imgMarksColCount5");
            // Both tables drawn by the blank's own drawing, and they differ.
            ASSERT_FALSE(three->pixmap().isNull());
            EXPECT_NE(three->pixmap().toImage(), five->pixmap().toImage());
            // A click on a picture checks its button.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), five->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), five->mapToGlobal(QPointF(5, 5)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(five, &press);
            QCoreApplication::sendEvent(five, &release);
            EXPECT_TRUE(Control<QRadioButton>(f, "rbMarksColCount5")->isChecked());
            EXPECT_EQ(structure().Options.MarksColCount, 5);
            Control<QSpinBox>(f, "edLeftSubjCount")->setValue(30);
            EXPECT_EQ(structure().Options.LeftSubjCount, 30);

            auto *hours = Control<QCheckBox>(f, "cbShowHourSum");
            auto *credits = Control<QCheckBox>(f, "cbShowCreditSum");
            auto *word = Control<QCheckBox>(f, "cbPrintSumWord");
            word->click();
            EXPECT_TRUE(structure().Options.PrintSumWord);
            credits->click(); // the hour total stays: so does the word
            EXPECT_FALSE(structure().Options.ShowCreditSum);
            EXPECT_TRUE(word->isChecked());
            hours->click();
            EXPECT_FALSE(word->isChecked());
            EXPECT_FALSE(structure().Options.PrintSumWord);
        },
        TClose::Ok);
    EXPECT_EQ(structure().Options.MarksColCount, 5);
}

TEST_F(StructureWindowTest, ButtonsOpenALayoutTheSharedDataOrTheDefault)
{
    // A layout saved with another order, opened from the window: the window
    // closes and the layout counts as unchanged.
    const QString file = dir.filePath(QStringLiteral("інший.mkt"));
    structure().MoveField(structure().RightFields.GetItem(2), 2, 0);
    const QStringList saved = Columns(structure().RightFields);
    QString error;
    ASSERT_TRUE(state.Layout->SaveLayoutAs(file, &error)) << error.toStdString();
    ASSERT_TRUE(state.Layout->RestoreDefaultBlank(&error)) << error.toStdString();
    ASSERT_NE(Columns(structure().RightFields), saved);

    chosenFile.clear(); // the user cancels the file dialog: the window stays
    EXPECT_EQ(Run(
                  [&](TStructureF &f) {
                      Control<QPushButton>(f, "btnOpenStructure")->click();
                      ProcessEvents();
                      EXPECT_TRUE(f.isVisible());
                  },
                  TClose::Cancel),
              QDialog::Rejected);
    chosenFile = file;
    EXPECT_EQ(Run([&](TStructureF &f) { Control<QPushButton>(f, "btnOpenStructure")->click(); }, TClose::None),
              TStructureF::kLayoutOpened);
    EXPECT_EQ(Columns(structure().RightFields), saved);
    EXPECT_FALSE(state.Layout->Modified());
    Run(
        [&](TStructureF &f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Структура бланка — макет «інший»"));
            EXPECT_TRUE(Control<QPushButton>(f, "btnRestoreDefaultStructure")->isEnabled());
        },
        TClose::Cancel);

    // "Спільні дані": the structure window closes with OK, the shared-data
    // window opens, and its own button leads back here.
    QStringList shown;
    TSharedDataF *shared = window.sharedDataCommands()->sharedDataWindow();
    auto *poll = new QTimer(shared);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, shared, [&] {
        if (!shared->isVisible())
            return;
        shown.append(QStringLiteral("shared"));
        auto *back = shared->findChild<QPushButton *>(QStringLiteral("btnOpenStructureF"));
        EXPECT_TRUE(back && back->isEnabled());
        shared->reject();
    });
    poll->start();
    EXPECT_EQ(Run([&](TStructureF &f) { Control<QPushButton>(f, "btnOpenSharedDataF")->click(); }, TClose::None),
              QDialog::Accepted);
    ProcessEvents();
    delete poll;
    EXPECT_EQ(shown, QStringList{QStringLiteral("shared")});

    // The default, asked twice (here and by the command): the default layout.
    messages.clear();
    answers = {QMessageBox::Yes, QMessageBox::Yes};
    Run([&](TStructureF &f) { Control<QPushButton>(f, "btnRestoreDefaultStructure")->click(); }, TClose::None);
    ProcessEvents();
    ASSERT_EQ(messages.size(), 3) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages.at(0), messages.at(1));
    EXPECT_EQ(messages.at(2), QStringLiteral("Відновлено типовий макет."));
    EXPECT_NE(Columns(structure().RightFields), saved);
    EXPECT_TRUE(state.LastMaketFileName.isEmpty() || state.LastMaketFileName == state.DefaultMaket());
}
