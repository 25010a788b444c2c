/*
 * Puts a blank's scan under the preview of the page now shown and fits the layout's lines to it,
 * with TScanFitReport showing what a fit moved or missed. TScanCommands keeps one scan at a time,
 * with its settings, under a key made of the layout key and the page. Sync reloads that scan from
 * FMemory whenever the key changes, and every command calls it first, directly or through HasScan.
 * Each setter changes FSettings, then calls Remember to write them, UpdateControls to mirror them
 * in the widgets (guarded by FSyncing) and Redraw. DrawScan keeps the straightened, lightened
 * image in FView until its key changes.
 */
#include "scan/ui/scan_commands.h"

#include "layout/img_line.h"
#include "layout/line_editor.h"
#include "layout/line_set.h"
#include "shareddata/shared_data.h"
#include "state/app_state.h"
#include "window/icons.h"
#include "window/ribbon.h"
#include "window/screen_fit.h"
#include "window/window_services.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QWidgetAction>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace blanker {

// ------------------------------------------------------------ the report

TScanFitReport::TScanFitReport(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScanFitReport"));
    setWindowTitle(QStringLiteral("Лінії підігнано до скану"));
    auto *layout = new QVBoxLayout(this);
    FSummary = new QLabel(this);
    FSummary->setObjectName(QStringLiteral("lblFitSummary"));
    FSummary->setWordWrap(true);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("lstFitMoves"));
    FList->setAccessibleName(QStringLiteral("Переміщені й не знайдені лінії"));
    // A line's long name and its moves wrap instead of being cut.
    FList->setWordWrap(true);
    FList->setTextElideMode(Qt::ElideNone);
    // With no horizontal scroll bar, the word wrap set above breaks text at the list's visible
    // width.
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnCloseFitReport"));
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрити"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Закрити"));
    // Close, or Escape through rejected, only hides the dialog, so later fits show the same
    // FReport again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(FSummary);
    layout->addWidget(FList);
    layout->addWidget(buttons);
    resize(FittedToScreen(QSize(760, 380), parent));
}

// Rebuilds the list on each call: first one item per moved line, then one per line not found.
// `applied` only changes the undo hint and the title, and only when something was moved.
void TScanFitReport::Show(const TScanFit &fit, double dpi, bool applied)
{
    FList->clear();
    for (const TLineMove &m : fit.Moved)
        FList->addItem(LineMoveText(m));
    for (const TImgLine *line : fit.NotFound)
        FList->addItem(QStringLiteral("не знайдено: %1 — лишається на місці").arg(FitLineName(line)));
    QString placement = PlacementText(fit.Placement, dpi);
    // PlacementText is also used inside a sentence (see OpenScan), so its first letter is raised
    // here to start the summary.
    placement[0] = placement[0].toUpper();
    QStringList summary{placement + u'.', FitCountsText(fit)};
    if (fit.Doubtful())
        summary << QStringLiteral("Підгонка сумнівна: %1.").arg(fit.Doubts.join(QStringLiteral("; ")));
    if (!fit.Moved.isEmpty())
        summary << (applied ? QStringLiteral("«Скасувати» (Ctrl+Z) поверне всі лінії разом.")
                            : QStringLiteral("Лінії не переміщено."));
    const QString text = summary.join(u'\n');
    FSummary->setText(text);
    FSummary->setAccessibleName(text);
    // The "fitted" title is used only when lines were really moved.
    setWindowTitle(applied && !fit.Moved.isEmpty() ? QStringLiteral("Лінії підігнано до скану")
                                                    : QStringLiteral("Підгонка ліній до скану"));
    // Not modal. raise brings an already open report to the front.
    show();
    raise();
}

QStringList TScanFitReport::Items() const
{
    QStringList out;
    for (int i = 0; i < FList->count(); ++i)
        out << FList->item(i)->text();
    return out;
}

QString TScanFitReport::Summary() const
{
    return FSummary->text();
}

// ------------------------------------------------------------ the commands

TScanCommands::TScanCommands(TAppState &state, TSharedData &shared, QWidget *window)
    : QObject(window)
    , FState(state)
    , FShared(shared)
    , FWindow(window)
    , FMemory(state.Folders.UserDataDir + QStringLiteral("blank_scans.ini"))
{
    FMenuAction = new QAction(QStringLiteral("Скан бланка"), this);
    FMenuAction->setObjectName(QStringLiteral("acScanBlank"));
    FMenuAction->setToolTip(QStringLiteral("<b>Скан бланка</b><p>Скан порожнього бланка під лініями макета<br>"
                                           "і підгонка ліній до нього"));
    FMenuAction->setIcon(CommandIcon(QStringLiteral("scanner"), QStringLiteral("▦"), QColor(0x3a, 0x6e, 0xa5)));
    FOpen = new QAction(QStringLiteral("Скан бланка..."), this);
    FOpen->setObjectName(QStringLiteral("acOpenScan"));
    FOpen->setToolTip(QStringLiteral("Показати під лініями макета скан порожнього бланка (PNG, JPEG, TIFF або PDF) "
                                     "для показаної сторінки"));
    FOpen->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    FFit = new QAction(QStringLiteral("Підігнати лінії до скану"), this);
    FFit->setObjectName(QStringLiteral("acFitToScan"));
    FFit->setToolTip(QStringLiteral("Знайти лінії бланка на скані й перенести на них лінії макета цієї сторінки "
                                    "(одним кроком, який скасовує «Скасувати»)"));
    FFit->setIcon(QIcon::fromTheme(QStringLiteral("zoom-fit-best")));
    FRemove = new QAction(QStringLiteral("Прибрати скан"), this);
    FRemove->setObjectName(QStringLiteral("acRemoveScan"));
    FRemove->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    // An empty name, from a cancelled chooser or an unset ChooseFile, does nothing.
    connect(FOpen, &QAction::triggered, this, [this] {
        const QString file = ChooseFile ? ChooseFile(QStringLiteral(
                                              "Скани бланка (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.pdf);;Усі файли (*)"))
                                        : QString();
        if (!file.isEmpty())
            OpenScan(file);
    });
    connect(FFit, &QAction::triggered, this, &TScanCommands::FitToScan);
    connect(FRemove, &QAction::triggered, this, &TScanCommands::RemoveScan);

    // Created without a parent; setDefaultWidget below hands it to the menu's QWidgetAction, which
    // then owns it.
    FControls = new QWidget;
    FControls->setObjectName(QStringLiteral("ScanControls"));
    auto *grid = new QGridLayout(FControls);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    auto *opacityLabel = new QLabel(QStringLiteral("Видимість скану"), FControls);
    FOpacity = new QSlider(Qt::Horizontal, FControls);
    FOpacity->setObjectName(QStringLiteral("sldScanOpacity"));
    FOpacity->setAccessibleName(QStringLiteral("Видимість скану"));
    FOpacity->setRange(0, 100);
    FOpacity->setMinimumWidth(120);
    opacityLabel->setBuddy(FOpacity);
    FBlankToo = new QCheckBox(QStringLiteral("Сірий бланк"), FControls);
    FBlankToo->setObjectName(QStringLiteral("cbScanWithBlank"));
    FBlankToo->setAccessibleName(QStringLiteral("Сірий бланк разом зі сканом"));
    FBlankToo->setToolTip(QStringLiteral("Показувати сірий бланк програми разом зі сканом"));
    // Both shift boxes get ±20 mm in 0.1 mm steps.
    auto spin = [&](const char *name, const QString &accessible) {
        auto *s = new QDoubleSpinBox(FControls);
        s->setObjectName(QLatin1String(name));
        s->setAccessibleName(accessible);
        s->setToolTip(accessible);
        s->setRange(-20, 20);
        s->setDecimals(1);
        s->setSingleStep(0.1);
        s->setSuffix(QStringLiteral(" мм"));
        return s;
    };
    FShiftX = spin("spnScanShiftX", QStringLiteral("Зсув скану вправо, мм"));
    FShiftY = spin("spnScanShiftY", QStringLiteral("Зсув скану вниз, мм"));
    auto *shiftLabel = new QLabel(QStringLiteral("Зсув →/↓"), FControls);
    shiftLabel->setBuddy(FShiftX);
    grid->addWidget(opacityLabel, 0, 0);
    grid->addWidget(FOpacity, 0, 1);
    grid->addWidget(FBlankToo, 1, 0, 1, 2);
    grid->addWidget(shiftLabel, 2, 0);
    auto *shifts = new QHBoxLayout;
    shifts->addWidget(FShiftX);
    shifts->addWidget(FShiftY);
    grid->addLayout(shifts, 2, 1);
    // UpdateControls writes values into these widgets, which emits these signals. Without the
    // FSyncing check, every sync would call the setters, and so Remember and Redraw, again.
    connect(FOpacity, &QSlider::valueChanged, this, [this](int v) {
        if (!FSyncing)
            SetOpacity(v);
    });
    connect(FBlankToo, &QCheckBox::toggled, this, [this](bool on) {
        if (!FSyncing)
            SetBlankToo(on);
    });
    // Either box sends both values, so changing one shift keeps the other as shown.
    auto shifted = [this] {
        if (!FSyncing)
            SetShift(FShiftX->value(), FShiftY->value());
    };
    connect(FShiftX, &QDoubleSpinBox::valueChanged, this, shifted);
    connect(FShiftY, &QDoubleSpinBox::valueChanged, this, shifted);
    FReport = new TScanFitReport(window);

    FMenu = new QMenu(window);
    FMenu->setObjectName(QStringLiteral("ScanMenu"));
    FMenu->addAction(FOpen);
    FMenu->addAction(FFit);
    FMenu->addSeparator();
    auto *controls = new QWidgetAction(FMenu);
    controls->setDefaultWidget(FControls);
    FMenu->addAction(controls);
    FMenu->addSeparator();
    FMenu->addAction(FRemove);
    // No scan is loaded yet, so every control starts disabled and shows default settings.
    UpdateControls();
}

void TScanCommands::AttachTo(TRibbonPage &page)
{
    // Every tool button on the page whose default action is FMenuAction gets the menu.
    // InstantPopup makes a click open the menu instead of triggering the action.
    for (QToolButton *button : page.findChildren<QToolButton *>())
        if (button->defaultAction() == FMenuAction) {
            button->setMenu(FMenu);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setAccessibleName(FMenuAction->text());
        }
}

void TScanCommands::UpdateControls()
{
    // Whether a scan is held is decided only by Gray being non-null; the controls' values are
    // mirrored either way.
    const bool has = !FScan.Gray.isNull();
    FSyncing = true;
    FFit->setEnabled(has);
    FRemove->setEnabled(has);
    FOpacity->setEnabled(has);
    FBlankToo->setEnabled(has);
    FShiftX->setEnabled(has);
    FShiftY->setEnabled(has);
    FOpacity->setValue(FSettings.Opacity);
    FBlankToo->setChecked(FSettings.BlankToo);
    FShiftX->setValue(FSettings.Placement.ShiftXMm);
    FShiftY->setValue(FSettings.Placement.ShiftYMm);
    FSyncing = false;
}

// The remembered scan of the layout and spread now shown, read when they change.
void TScanCommands::Sync()
{
    // Every page other than pBack counts as the title page. Sync runs on each HasScan, including
    // every DrawScan, so an unchanged key returns here without reading the file again.
    const QString key = ScanLayoutKey(FState) + (FState.CurrentPage == pBack ? QStringLiteral("|back") : QStringLiteral("|title"));
    if (key == FKey)
        return;
    FKey = key;
    // Cleared first, so a failed read leaves nothing of the previous layout's or page's scan on
    // view.
    FScan = TScanImage();
    FSettings = TScanSettings();
    FView = QImage();
    FViewKey.clear();
    TScanSettings remembered;
    // Memory is looked up by the bare layout key and the page, not by FKey.
    if (FMemory.Read(ScanLayoutKey(FState), FState.CurrentPage, &remembered)) {
        TScanImage scan;
        QString error;
        // The remembered Dpi is the FileDpi stored by OpenScan, so a file that gives no resolution
        // reads again with the one given when it was opened.
        if (ReadScanImage(remembered.File, remembered.Dpi, &scan, &error)) {
            FScan = scan;
            FSettings = remembered;
        } else if (!FReported.contains(remembered.File)) {
            // Told once; the grey blank is shown meanwhile.
            FReported.insert(remembered.File);
            // FReported holds files already reported, for this object's life, so a missing file is
            // told about once and not on each layout switch.
            const QString text = QStringLiteral("Скан бланка для цього макета не відкрито, тому показано сірий бланк.\n%1")
                                     .arg(error);
            // Sync can run from DrawScan during painting; the zero timer shows the message later
            // from the event loop instead of inside that call.
            QTimer::singleShot(0, this, [this, text] {
                if (Tell)
                    Tell(QMessageBox::Warning, text);
            });
        }
    }
    UpdateControls();
}

bool TScanCommands::HasScan()
{
    Sync();
    return !FScan.Gray.isNull();
}

bool TScanCommands::OpenScan(const QString &fileName)
{
    Sync();
    TScanFileInfo info;
    QString error;
    // The header is checked before asking for a resolution, so an unreadable file fails without a
    // question.
    if (!InspectScanFile(fileName, &info, &error)) {
        if (Tell)
            Tell(QMessageBox::Warning, error);
        return false;
    }
    double dpi = 0;
    // Only a non-PDF file with no resolution of its own asks for one. A PDF's page, or a file's
    // own dpi, goes in as 0.
    if (!info.Pdf() && info.Dpi <= 0) {
        // The AskDpi hook is used when set; otherwise an integer dialog with 300 offered and
        // 50..2400 allowed. Cancelling yields 0, and OpenScan returns false with no message.
        dpi = AskDpi ? AskDpi() : [this] {
            bool ok = false;
            const int v = QInputDialog::getInt(FWindow, QStringLiteral("Роздільність скану"),
                                               QStringLiteral("У файлі не вказано роздільність.\nРоздільність скану, dpi:"),
                                               300, int(kScanMinDpi), int(kScanMaxDpi), 1, &ok);
            return ok ? v : 0;
        }();
        if (dpi <= 0)
            return false;
    }
    TScanImage scan;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor); // within two seconds
    const bool read = ReadScanImage(fileName, dpi, &scan, &error);
    // After a successful read, `error` is reused for BlankScanProblem's answer, where empty means
    // the scan is fit to use.
    if (read)
        error = BlankScanProblem(scan, fileName);
    TScanPlacement placement;
    if (read && error.isEmpty())
        placement = PlaceBlank(FState, FShared, FState.CurrentPage, scan);
    // The cursor is restored on every path before any message box appears.
    QGuiApplication::restoreOverrideCursor();
    if (!read || !error.isEmpty()) {
        if (Tell)
            Tell(QMessageBox::Warning, error);
        return false;
    }
    TScanSettings s;
    s.File = QFileInfo(fileName).absoluteFilePath();
    s.Dpi = scan.FileDpi;
    s.Placement = placement;
    // Opacity and the grey-blank choice carry over from the scan this page had. With none (an
    // empty File), the defaults are used.
    s.Opacity = FSettings.File.isEmpty() ? TScanSettings().Opacity : FSettings.Opacity;
    s.BlankToo = FSettings.File.isEmpty() ? TScanSettings().BlankToo : FSettings.BlankToo;
    FScan = scan;
    FSettings = s;
    // Dropped from FReported so that a later failure of this file is told again.
    FReported.remove(s.File);
    FView = QImage();
    FViewKey.clear();
    Remember();
    UpdateControls();
    if (Redraw)
        Redraw();
    // A doubtful placement still keeps the scan; the user is only warned and pointed to the shift
    // controls.
    if (placement.Doubtful && Tell)
        Tell(QMessageBox::Warning,
             QStringLiteral("Положення аркуша на скані непевне (%1).\nПеревірте, чи лінії скану лягли під лінії "
                            "сірого бланка; за потреби зсуньте скан («Зсув →/↓») або відкрийте скан цієї сторінки "
                            "бланка з видимими краями аркуша (на темному тлі).")
                 .arg(PlacementText(placement, scan.Dpi)));
    return true;
}

void TScanCommands::RemoveScan()
{
    Sync();
    FScan = TScanImage();
    FSettings = TScanSettings();
    FView = QImage();
    FViewKey.clear();
    // Writes the emptied settings under this layout and page, so Sync finds no file to reopen
    // there.
    Remember();
    UpdateControls();
    if (Redraw)
        Redraw();
}

void TScanCommands::LayoutSavedAs(const QString &oldLayoutKey)
{
    // Copies the remembered scans of both pages from the old layout key to the new one. Pages with
    // nothing stored are skipped, and the old entries are left as they are.
    const QString key = ScanLayoutKey(FState);
    if (key == oldLayoutKey)
        return;
    for (const TPart part : {pTitul, pBack}) {
        TScanSettings s;
        QString error;
        if (FMemory.Read(oldLayoutKey, part, &s) && !FMemory.Write(key, part, s, &error) && Tell)
            Tell(QMessageBox::Warning, QStringLiteral("Скан бланка не запам’ятовано для макета: %1").arg(error));
    }
    // The scan on view stays; it now belongs to the new name.
    FKey = key + (FState.CurrentPage == pBack ? QStringLiteral("|back") : QStringLiteral("|title"));
}

void TScanCommands::Remember()
{
    QString error;
    // A failed write is only told; the settings in memory, and what is drawn, stay as changed.
    if (!FMemory.Write(ScanLayoutKey(FState), FState.CurrentPage, FSettings, &error) && Tell)
        Tell(QMessageBox::Warning, QStringLiteral("Скан бланка не запам’ятовано для макета: %1").arg(error));
}

void TScanCommands::SetOpacity(int percent)
{
    // The slider is already limited to 0..100, so the clamp only matters for calls made from
    // outside it.
    if (!HasScan() || percent == FSettings.Opacity)
        return;
    FSettings.Opacity = std::clamp(percent, 0, 100);
    Remember();
    // Called again so that a change that did not come from the widgets still shows in them.
    UpdateControls();
    if (Redraw)
        Redraw();
}

void TScanCommands::SetBlankToo(bool on)
{
    if (!HasScan() || on == FSettings.BlankToo)
        return;
    FSettings.BlankToo = on;
    Remember();
    UpdateControls();
    if (Redraw)
        Redraw();
}

void TScanCommands::SetShift(double xMm, double yMm)
{
    // Values are compared exactly; the spin boxes hold one decimal, so a value they send back
    // matches the stored one and returns here.
    if (!HasScan() || (xMm == FSettings.Placement.ShiftXMm && yMm == FSettings.Placement.ShiftYMm))
        return;
    FSettings.Placement.ShiftXMm = xMm;
    FSettings.Placement.ShiftYMm = yMm;
    Remember();
    UpdateControls();
    if (Redraw)
        Redraw();
}

void TScanCommands::DrawScan(QPainter &painter)
{
    // Only screen drawing gets the scan; any other draw target gets none.
    if (!HasScan() || FState.Draw.DrawTarget != TDrawTarget::Screen)
        return;
    const double scale = double(FState.Draw.ScaleX);
    const TScanPlacement &p = FSettings.Placement;
    // The cache key covers every input of the image below: the scale, the placement's angle and
    // corner, the shifts and the opacity.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(scale, 0, 'g', 9)
                            .arg(p.AngleDeg, 0, 'g', 12)
                            .arg(p.CornerX, 0, 'g', 12)
                            .arg(p.CornerY, 0, 'g', 12)
                            .arg(p.ShiftXMm)
                            .arg(p.ShiftYMm)
                            .arg(FSettings.Opacity);
    if (key != FViewKey) {
        // Once per zoom step (or change of the scan): straightened at the
        // preview's scale and lightened to the opacity.
        QImage gray = StraightenedSheet(FScan.Gray, FScan.Dpi, p, scale * 25.4);
        const int a = FSettings.Opacity;
        uchar lut[256];
        for (int v = 0; v < 256; ++v)
            lut[v] = uchar(255 - (255 - v) * a / 100);
        for (int y = 0; y < gray.height(); ++y) {
            uchar *row = gray.scanLine(y);
            for (int x = 0; x < gray.width(); ++x)
                row[x] = lut[row[x]];
        }
        FView = gray.convertToFormat(QImage::Format_RGB32);
        FViewKey = key;
        // Counts how many times the view image is rebuilt.
        ++FViewsMade;
    }
    painter.save();
    // FView is already at the preview's scale, so it is drawn at the device origin without the
    // painter's transform.
    painter.resetTransform();
    // Multiply lets the grey blank drawn beneath show through white areas of the scan; SourceOver
    // covers it.
    painter.setCompositionMode(FSettings.BlankToo ? QPainter::CompositionMode_Multiply
                                                  : QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, FView);
    painter.restore();
}

void TScanCommands::FitToScan()
{
    if (!HasScan()) {
        if (Tell)
            Tell(QMessageBox::Information, QStringLiteral("Спершу відкрийте скан бланка цієї сторінки («Скан бланка...»)."));
        return;
    }
    const TPart part = FState.CurrentPage;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor); // within two seconds
    // The search starts from the current placement, shifts included.
    const TScanFit fit = FitLinesToScan(FState, FShared, part, FScan, FSettings.Placement);
    QGuiApplication::restoreOverrideCursor();
    // When nothing is found, nothing moves and no report is shown.
    if (fit.Found() == 0) {
        if (Tell)
            Tell(QMessageBox::Warning, QStringLiteral("На скані не знайдено жодної лінії бланка; лінії макета лишилися на місці.\n"
                                                      "Перевірте, що скан — цієї сторінки бланка і що він не зсунутий."));
        return;
    }
    // Moves are applied only when there are some. A doubtful fit needs Confirm's yes, and with no
    // Confirm hook it is not applied.
    bool apply = !fit.Moved.isEmpty();
    if (apply && fit.Doubtful()) {
        const QString question =
            QStringLiteral("Підгонка сумнівна: %1.\n\nЛінії могли знайтися не на своїх місцях. Перемістити %2 "
                           "ліній, як знайдено? Після переміщення перевірте їх на скані; «Скасувати» (Ctrl+Z) "
                           "поверне всі разом.")
                .arg(fit.Doubts.join(QStringLiteral("; ")))
                .arg(fit.Moved.size());
        apply = Confirm && Confirm(question);
    }
    if (apply) {
        QList<TLinePlace> places;
        for (const TLineMove &m : fit.Moved)
            places.append(TLinePlace{m.Line, m.NewX, m.NewY});
        // All moves go to MoveLines in one call.
        FState.Editor->MoveLines(places);
    }
    // The fraction of a millimetre the lines found the sheet off by: the
    // scan is shown where they found it.
    if (!fit.Doubtful() && !fit.PlacementCorrectionMm.isNull()) {
        FSettings.Placement = fit.Placement;
        FView = QImage();
        FViewKey.clear();
        Remember();
        if (Redraw)
            Redraw();
    }
    // The report is shown even when nothing was applied, with `applied` telling which hint and
    // title to use.
    FReport->Show(fit, FScan.Dpi, apply);
}

TScanCommands *MakeScanCommands(TWindowServices &window)
{
    // The commands are parented to the window widget. The hooks below capture `window` by
    // reference, so it must outlive them. AskDpi is not set here, so OpenScan asks through its own
    // dialog.
    auto *commands = new TScanCommands(window.state(), window.sharedData(), window.windowWidget());
    commands->ChooseFile = [&window](const QString &filter) { return window.ChooseFile(false, filter); };
    commands->Tell = [&window](QMessageBox::Icon icon, const QString &text) { window.Ask(icon, text, QMessageBox::Ok); };
    commands->Confirm = [&window](const QString &question) {
        return window.Ask(QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    commands->Redraw = [&window] { window.RedrawPreview(); };
    return commands;
}

} // namespace blanker
