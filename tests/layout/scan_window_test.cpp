// The scanned blank in the main window: opening a scan of the spread shown,
// drawing it under the lines (made once per zoom step), fitting the lines as
// one undo step with the list of the lines moved, and the scan remembered
// with the layout, a missing one told once.

#include "app/ui/main_window.h"
#include "layout/img_line.h"
#include "layout/line_set.h"
#include "layout/ui/layout_tab.h"
#include "preview/ui/preview.h"
#include "preview/ui/preview_panel.h"
#include "preview/ui/preview_panel.h"
#include "scan/scan_fit.h"
#include "scan/scan_memory.h"
#include "scan/ui/scan_commands.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "synthetic_scan.h"
#include "test_files.h"
#include "window_answers.h"
#include "window_run.h"

#include <memory>

using namespace blanker;
using namespace blanker::test;

namespace {

class ScanWindow : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void Start()
    {
        window.reset();
        state = std::make_unique<TAppState>(FoldersIn(dir));
        window = std::make_unique<TMainF>(*state);
        AnswerWith(*window, messages);
        window->resize(1366, 768);
        ASSERT_TRUE(ShowStarted(*window));
        scan = window->layoutTab()->scanCommands();
        ASSERT_NE(scan, nullptr);
    }

    // A worn scan of the title spread with the surname line 1.4 mm lower and
    // the first line of the state attestation 3 mm lower; the layout stays.
    QString MakeTitleScan(const QString &name, int dpi = 300)
    {
        TLineSet &L = *state->Lines;
        const QList<TLineMove> moves = {
            {L.SurnameLine, L.SurnameLine->StoredX(), L.SurnameLine->StoredY(), L.SurnameLine->StoredX(),
             L.SurnameLine->StoredY() + 1.4},
            {L.GosFirstLine, L.GosFirstLine->StoredX(), L.GosFirstLine->StoredY(), L.GosFirstLine->StoredX(),
             L.GosFirstLine->StoredY() + 3.0},
        };
        ApplyLineMoves(L, moves);
        TScanRecipe recipe;
        recipe.AngleDeg = 0.5;
        recipe.Blur = 1;
        recipe.Noise = 8;
        QImage image = MakeScan(*state, window->sharedData(), recipe);
        ApplyLineMoves(L, moves, true);
        window->RedrawPreview();
        if (dpi == 0) { // a file that gives no resolution
            image.setDotsPerMeterX(3780);
            image.setDotsPerMeterY(3780);
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteScan(image, path, QStringLiteral("png")));
        return path;
    }

    void Open(const QString &file)
    {
        window->FileDialogHook = [file](bool, const QString &filter) {
            EXPECT_TRUE(filter.contains(QStringLiteral("*.pdf")) && filter.contains(QStringLiteral("*.tif")));
            return file;
        };
        scan->OpenAction()->trigger();
        window->FileDialogHook = nullptr;
        ProcessEvents();
    }
    // The preview's blank at a millimetre point: 0 black .. 255 white.
    int BlankAt(double xMm, double yMm) const
    {
        const QImage &img = window->preview()->panel()->BlankImage();
        const QPoint p(qRound(xMm * double(state->Draw.ScaleX)), qRound(yMm * double(state->Draw.ScaleY)));
        int darkest = 255;
        for (int d = -1; d <= 1; ++d)
            darkest = std::min(darkest, qGray(img.pixel(p + QPoint(0, d))));
        return darkest;
    }
    bool Enabled(const char *name) const { return window->action(QLatin1String(name))->isEnabled(); }

    QTemporaryDir dir;
    std::unique_ptr<TAppState> state;
    std::unique_ptr<TMainF> window;
    TScanCommands *scan = nullptr;
    QStringList messages;
};

} // namespace

TEST_F(ScanWindow, OpenFitUndoRedoAndTheListOfMovedLines)
{
    TImgLine *surname = state->Lines->SurnameLine;
    TImgLine *gos = state->Lines->GosFirstLine;
    const double surnameY = surname->Y(), gosY = gos->Y();
    const int middle = surname->X() + surname->Length() / 2;
    EXPECT_FALSE(scan->FitAction()->isEnabled()) << "nothing to fit to without a scan";
    const QString file = MakeTitleScan(QStringLiteral("титул.png"));
    // The grey blank has no rule where the scan has the moved one.
    EXPECT_GT(BlankAt(middle, surnameY + 1.4), 200);

    Open(file);
    ASSERT_TRUE(scan->HasScan()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(scan->Settings().Dpi, 300);
    EXPECT_NEAR(scan->Settings().Placement.AngleDeg, 0.5, 0.05);
    EXPECT_TRUE(scan->FitAction()->isEnabled());
    window->findChild<QSlider *>(QStringLiteral("sldScanOpacity"))->setValue(100);
    EXPECT_LT(BlankAt(middle, surnameY + 1.4), 170) << "the scan's rule shows under the lines";
    // Made once for the zoom; redraws reuse it, a zoom step makes it anew.
    const int made = scan->ViewsMade();
    EXPECT_GE(made, 1);
    window->RedrawPreview();
    window->RedrawPreview();
    EXPECT_EQ(scan->ViewsMade(), made);
    window->action(QStringLiteral("acZoomIn"))->trigger();
    ProcessEvents();
    EXPECT_EQ(scan->ViewsMade(), made + 1);
    EXPECT_LT(BlankAt(middle, surnameY + 1.4), 170) << "at the new zoom too";

    scan->FitAction()->trigger();
    ProcessEvents();
    EXPECT_NEAR(surname->Y(), surnameY + 1.4, 0.3);
    EXPECT_NEAR(gos->Y(), gosY + 3.0, 0.3);
    ASSERT_TRUE(scan->Report()->isVisible());
    const QStringList items = scan->Report()->Items();
    ASSERT_EQ(items.size(), 2) << items.join(u'\n').toStdString();
    EXPECT_TRUE(items.filter(QStringLiteral("(SurnameLine): Y")).size() == 1) << items.join(u'\n').toStdString();
    EXPECT_TRUE(items.filter(QStringLiteral("(GosFirstLine): Y")).size() == 1) << items.join(u'\n').toStdString();
    EXPECT_TRUE(scan->Report()->Summary().contains(QStringLiteral("Переміщено ліній: 2")))
        << scan->Report()->Summary().toStdString();
    EXPECT_TRUE(scan->Report()->Summary().contains(QStringLiteral("за лініями бланка")))
        << scan->Report()->Summary().toStdString();
    EXPECT_TRUE(window->IsLayoutModified());

    // One undo takes both back, one redo brings both again.
    ASSERT_TRUE(Enabled("acUndo"));
    window->action(QStringLiteral("acUndo"))->trigger();
    EXPECT_EQ(surname->Y(), surnameY);
    EXPECT_EQ(gos->Y(), gosY);
    EXPECT_FALSE(Enabled("acUndo"));
    EXPECT_FALSE(window->IsLayoutModified());
    window->action(QStringLiteral("acRedo"))->trigger();
    EXPECT_NEAR(surname->Y(), surnameY + 1.4, 0.3);
    EXPECT_NEAR(gos->Y(), gosY + 3.0, 0.3);
}

TEST_F(ScanWindow, ScanIsRememberedWithTheLayoutAndAMissingOneToldOnce)
{
    const QString file = MakeTitleScan(QStringLiteral("скан.png"));
    Open(file);
    ASSERT_TRUE(scan->HasScan());
    window->findChild<QSlider *>(QStringLiteral("sldScanOpacity"))->setValue(35);
    window->findChild<QCheckBox *>(QStringLiteral("cbScanWithBlank"))->setChecked(false);
    window->findChild<QDoubleSpinBox *>(QStringLiteral("spnScanShiftX"))->setValue(0.4);
    const TScanSettings kept = scan->Settings();
    EXPECT_EQ(kept.Opacity, 35);
    EXPECT_FALSE(kept.BlankToo);
    EXPECT_EQ(kept.Placement.ShiftXMm, 0.4);

    // The layout opened again (a new start): its scan is back as it was.
    Start();
    EXPECT_TRUE(scan->HasScan());
    const TScanSettings &now = scan->Settings();
    EXPECT_EQ(now.File, kept.File);
    EXPECT_EQ(now.Dpi, kept.Dpi);
    EXPECT_EQ(now.Opacity, 35);
    EXPECT_FALSE(now.BlankToo);
    EXPECT_NEAR(now.Placement.AngleDeg, kept.Placement.AngleDeg, 1e-9);
    EXPECT_NEAR(now.Placement.CornerX, kept.Placement.CornerX, 1e-6);
    EXPECT_NEAR(now.Placement.CornerY, kept.Placement.CornerY, 1e-6);
    EXPECT_EQ(now.Placement.ShiftXMm, 0.4);
    EXPECT_EQ(now.Placement.ShiftYMm, 0);
    EXPECT_EQ(window->findChild<QSlider *>(QStringLiteral("sldScanOpacity"))->value(), 35);
    // Per spread: the back spread has none.
    window->preview()->ShowPage(pBack);
    EXPECT_FALSE(scan->HasScan());
    EXPECT_FALSE(scan->FitAction()->isEnabled());
    window->preview()->ShowPage(pTitul);
    EXPECT_TRUE(scan->HasScan());

    // Gone: told once, the grey blank shown, however often it is drawn.
    ASSERT_TRUE(QFile::remove(file));
    Start();
    window->RedrawPreview();
    window->preview()->ShowPage(pBack);
    window->preview()->ShowPage(pTitul);
    window->RedrawPreview();
    ProcessEvents();
    EXPECT_FALSE(scan->HasScan());
    EXPECT_EQ(messages.filter(QStringLiteral("показано сірий бланк")).size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("скан.png"))) << messages.join(u'\n').toStdString();
}

TEST_F(ScanWindow, ResolutionIsAskedWhenTheFileGivesNone)
{
    const QString file = MakeTitleScan(QStringLiteral("без-dpi.png"), 0);
    int asked = 0;
    scan->AskDpi = [&] {
        ++asked;
        return 0; // cancelled
    };
    Open(file);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(scan->HasScan());
    scan->AskDpi = [&] {
        ++asked;
        return 300;
    };
    Open(file);
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(scan->HasScan());
    EXPECT_EQ(scan->Settings().Dpi, 300);
}

// A file that cannot be a scan is told, and the scan on view stays: a
// damaged picture, one that claims 32 767 pixels, a folder.
TEST_F(ScanWindow, UnreadableScanIsToldAndChangesNothing)
{
    const QString good = MakeTitleScan(QStringLiteral("добрий.png"));
    Open(good);
    ASSERT_TRUE(scan->HasScan());
    const QString damaged = dir.filePath(QStringLiteral("пошкоджений.jpg"));
    WriteAll(damaged, "not a picture");
    const QString wide = dir.filePath(QStringLiteral("широкий.png"));
    WriteAll(wide, PngClaiming(32767, 200, 300));
    const QString folder = dir.filePath(QStringLiteral("тека.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &bad : {damaged, wide, folder}) {
        messages.clear();
        Open(bad);
        ASSERT_EQ(messages.size(), 1) << bad.toStdString();
        EXPECT_TRUE(messages.first().contains(QFileInfo(bad).fileName())) << messages.first().toStdString();
        EXPECT_TRUE(scan->HasScan());
        EXPECT_TRUE(scan->Settings().File.endsWith(QStringLiteral("добрий.png")));
    }
}

TEST_F(ScanWindow, ControlsAreNamedForScreenReaders)
{
    QWidget *controls = scan->Controls();
    for (QWidget *w : controls->findChildren<QWidget *>()) {
        if (qobject_cast<QSlider *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QDoubleSpinBox *>(w)
            || qobject_cast<QAbstractButton *>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    EXPECT_FALSE(scan->OpenAction()->text().isEmpty());
    EXPECT_FALSE(scan->FitAction()->text().isEmpty());
}

// Each layout keeps its own scans: saved under a new name the layout takes
// its scan along; another layout opened shows none; the first one opened
// again shows its scan.
TEST_F(ScanWindow, EachLayoutKeepsItsOwnScan)
{
    const QString file = MakeTitleScan(QStringLiteral("свій.png"));
    Open(file);
    ASSERT_TRUE(scan->HasScan());
    const QString mine = dir.filePath(QStringLiteral("мій.mkt"));
    window->FileDialogHook = [&](bool, const QString &) { return mine; };
    ASSERT_TRUE(window->layoutTab()->SaveLayoutAs());
    EXPECT_TRUE(scan->HasScan()) << "the scan goes with the layout's new name";
    TScanSettings kept;
    EXPECT_TRUE(scan->Memory().Read(ScanLayoutKey(*state), pTitul, &kept));
    EXPECT_EQ(kept.File, scan->Settings().File);

    window->FileDialogHook = [&](bool, const QString &) { return state->Folders.ExeDir + QStringLiteral("default2p.mkt"); };
    ASSERT_TRUE(window->layoutTab()->acOpenBlankExecute());
    ProcessEvents();
    EXPECT_FALSE(scan->HasScan());
    window->FileDialogHook = [&](bool, const QString &) { return mine; };
    ASSERT_TRUE(window->layoutTab()->acOpenBlankExecute());
    ProcessEvents();
    EXPECT_TRUE(scan->HasScan());
    EXPECT_TRUE(scan->Settings().File.endsWith(QStringLiteral("свій.png")));
    window->FileDialogHook = nullptr;
}

// The scan shifted by hand is fitted where it is shown: 1.4 mm up, the
// surname's rule meets its line, the attestation table is 1.6 mm off and
// every other line 1.4 mm, all alike: the fit asks before it moves them, and
// moves nothing when told no.
TEST_F(ScanWindow, HandShiftIsWhatTheFitSees)
{
    TImgLine *surname = state->Lines->SurnameLine;
    TImgLine *gos = state->Lines->GosFirstLine;
    TImgLine *city = state->Lines->CityLine;
    const double surnameY = surname->Y(), gosY = gos->Y(), cityY = city->Y();
    Open(MakeTitleScan(QStringLiteral("зсув.png")));
    ASSERT_TRUE(scan->HasScan());
    window->findChild<QDoubleSpinBox *>(QStringLiteral("spnScanShiftY"))->setValue(-1.4);
    EXPECT_EQ(scan->Settings().Placement.ShiftYMm, -1.4);

    QList<QMessageBox::StandardButton> answers{QMessageBox::No};
    messages.clear();
    AnswerFrom(*window, messages, answers);
    scan->FitAction()->trigger();
    ProcessEvents();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("однаково"))) << messages.first().toStdString();
    EXPECT_EQ(surname->Y(), surnameY);
    EXPECT_EQ(gos->Y(), gosY);
    EXPECT_EQ(city->Y(), cityY);
    EXPECT_FALSE(window->IsLayoutModified());
    ASSERT_TRUE(scan->Report()->isVisible());
    EXPECT_TRUE(scan->Report()->Summary().contains(QStringLiteral("Лінії не переміщено")))
        << scan->Report()->Summary().toStdString();

    answers = {QMessageBox::Yes};
    scan->FitAction()->trigger();
    ProcessEvents();
    EXPECT_NEAR(surname->Y(), surnameY, 0.3);
    EXPECT_NEAR(gos->Y(), gosY + 1.6, 0.3);
    EXPECT_NEAR(city->Y(), cityY - 1.4, 0.3);
    EXPECT_TRUE(scan->Report()->Items().filter(QStringLiteral("(SurnameLine)")).isEmpty())
        << scan->Report()->Items().join(u'\n').toStdString();
    window->action(QStringLiteral("acUndo"))->trigger();
    EXPECT_EQ(city->Y(), cityY);
}

// A sheet the rules placed 0.4 mm off (as remembered): the fit takes the
// error out of the lines' moves, only the moved lines move, and the scan is
// shown, and remembered, where the lines found the sheet.
TEST_F(ScanWindow, FitPutsTheSheetWhereItsLinesFoundIt)
{
    Open(MakeTitleScan(QStringLiteral("частка.png")));
    ASSERT_TRUE(scan->HasScan());
    ASSERT_EQ(scan->Settings().Placement.PlacedBy, TPlacedBy::BlankRules);
    const QPointF found = SheetCornerMm(scan->Settings().Placement, 300);

    TScanSettings off = scan->Settings();
    off.Placement.CornerY += 0.4 * 300 / 25.4;
    QString error;
    ASSERT_TRUE(TScanMemory(state->Folders.UserDataDir + QStringLiteral("blank_scans.ini"))
                    .Write(ScanLayoutKey(*state), pTitul, off, &error))
        << error.toStdString();
    Start();
    ASSERT_TRUE(scan->HasScan());
    ASSERT_NEAR(SheetCornerMm(scan->Settings().Placement, 300).y(), found.y() + 0.4, 1e-6);
    const int views = scan->ViewsMade();
    TImgLine *surname = state->Lines->SurnameLine;
    TImgLine *gos = state->Lines->GosFirstLine;
    TImgLine *city = state->Lines->CityLine;
    const double surnameY = surname->Y(), gosY = gos->Y(), cityY = city->Y();

    messages.clear();
    scan->FitAction()->trigger();
    ProcessEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_NEAR(surname->Y(), surnameY + 1.4, 0.3);
    EXPECT_NEAR(gos->Y(), gosY + 3.0, 0.3);
    EXPECT_EQ(city->Y(), cityY) << "an unmoved line stays";
    const QPointF now = SheetCornerMm(scan->Settings().Placement, 300);
    EXPECT_NEAR(now.x(), found.x(), 0.15);
    EXPECT_NEAR(now.y(), found.y(), 0.15);
    EXPECT_GT(scan->ViewsMade(), views) << "the scan is drawn where it now lies";
    Start();
    EXPECT_NEAR(SheetCornerMm(scan->Settings().Placement, 300).y(), now.y(), 1e-6) << "and remembered there";
}

// A scan of the other spread: told at once that the sheet's place on it is
// doubtful, and nothing is moved without a yes.
TEST_F(ScanWindow, ScanOfTheOtherSpreadIsDoubtful)
{
    TScanRecipe recipe;
    recipe.Part = pBack;
    recipe.AngleDeg = 0.4;
    recipe.Noise = 8;
    const QString file = dir.filePath(QStringLiteral("зворот.png"));
    ASSERT_TRUE(WriteScan(MakeScan(*state, window->sharedData(), recipe), file, QStringLiteral("png")));
    window->preview()->ShowPage(pTitul);
    Open(file);
    ASSERT_TRUE(scan->HasScan());
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("непевне"))) << messages.first().toStdString();
    EXPECT_TRUE(scan->Settings().Placement.Doubtful);

    QHash<TImgLine *, QPair<int, double>> before;
    for (TImgLine *l : state->Lines->TitulLines)
        before.insert(l, {l->X(), l->Y()});
    messages.clear();
    scan->FitAction()->trigger(); // every question answered "OK", which is no "yes"
    ProcessEvents();
    for (TImgLine *l : state->Lines->TitulLines)
        EXPECT_EQ(before.value(l), qMakePair(l->X(), l->Y())) << l->Name().toStdString();
    EXPECT_FALSE(window->IsLayoutModified());
    // Said: no line at all, or a doubtful fit (asked about when it would move any).
    const bool told = !messages.filter(QStringLiteral("жодної лінії")).isEmpty()
                      || (scan->Report()->isVisible() && scan->Report()->Summary().contains(QStringLiteral("сумнівна")));
    EXPECT_TRUE(told) << messages.join(u'\n').toStdString() << scan->Report()->Summary().toStdString();
}
