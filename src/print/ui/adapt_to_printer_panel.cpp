/*
 * Builds the floating panel and keeps its edits and labels in step with the correction stored in
 * the print options for the current printer. SetPrinter stores the name, enables or disables
 * computing and resetting, and calls LoadFromOptions, which fills the four spin edits, drops any
 * pending scan result and refreshes the labels and size. Computing, accepting a scan and resetting
 * each write FOptions.Corrections under FPrinter, reload from the options and then emit
 * correctionChanged. A scan result waits in FScan until it is accepted. The title bar moves the
 * panel through eventFilter.
 */
#include "print/ui/adapt_to_printer_panel.h"

#include "help/ui/help_window.h"
#include "print/printer_adaptation.h"
#include "text/locale_format.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace blanker {

namespace {
// Turns each "\r\n" in the UTF-8 caption into "\n", so "Роздрукувати\r\nтестову розмітку" shows as
// two lines.
QString Lines(const char *text)
{
    // Captions are kept with the line breaks they are shown with.
    return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

// The panel holds a reference to the options, so they must outlive it. Widgets are laid out top to
// bottom: drag bar, printer label, body, correction labels, scan row, buttons.
TAdaptToPrinterPanel::TAdaptToPrinterPanel(TPrintOptions &options, QWidget *parent)
    : QFrame(parent)
    , FOptions(options)
{
    setObjectName(QStringLiteral("AdaptToPrinterPanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 6);
    v->setSpacing(4);

    // Title bar: drags the panel, holds the close button.
    FDragBar = new QWidget(this);
    FDragBar->setObjectName(QStringLiteral("sDragBar1"));
    FDragBar->setAutoFillBackground(true);
    QPalette barPalette = FDragBar->palette();
    barPalette.setColor(QPalette::Window, QColor(0x2f, 0x6f, 0xb7));
    barPalette.setColor(QPalette::WindowText, Qt::white);
    FDragBar->setPalette(barPalette);
    FDragBar->setCursor(Qt::SizeAllCursor);
    // Presses, moves and releases on the bar reach eventFilter below, which moves the whole panel.
    FDragBar->installEventFilter(this);
    auto *bar = new QHBoxLayout(FDragBar);
    bar->setContentsMargins(8, 2, 2, 2);
    auto *title = new QLabel(QStringLiteral("Підлаштування до принтера"), FDragBar);
    title->setObjectName(QStringLiteral("lblDragBarCaption"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Without this the caption would take the presses over most of the bar, and the panel could be
    // dragged only by the bar's margins.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->addWidget(title, 1);
    btnCloseBar = new QToolButton(FDragBar);
    btnCloseBar->setObjectName(QStringLiteral("btnDragBarClose"));
    btnCloseBar->setText(QStringLiteral("×"));
    btnCloseBar->setAccessibleName(QStringLiteral("Закрити"));
    btnCloseBar->setToolTip(QStringLiteral("Закрити"));
    btnCloseBar->setAutoRaise(true);
    bar->addWidget(NewHelpButton(FDragBar));
    bar->addWidget(btnCloseBar);
    v->addWidget(FDragBar);

    // Whose correction this is.
    lblPrinter = new QLabel(this);
    lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
    lblPrinter->setContentsMargins(8, 0, 8, 0);
    // The printer's name goes into this text; plain text shows a name containing markup characters
    // as typed.
    lblPrinter->setTextFormat(Qt::PlainText);
    v->addWidget(lblPrinter);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    v->addLayout(body, 1);

    auto *left = new QVBoxLayout;
    btnTestPrint = new QPushButton(Lines("Роздрукувати\r\nтестову розмітку"), this);
    btnTestPrint->setObjectName(QStringLiteral("btnTestPrint"));
    btnTestPrint->setAccessibleName(QStringLiteral("Роздрукувати тестову розмітку"));
    left->addWidget(btnTestPrint);
    auto *instruction = new QLabel(Lines("На роздрукованій тестовій розмітці\r\nвиміряйте в міліметрах відстані\r\n"
                                         "від лівого та від верхнього країв паперу\r\nдо центрів міток"),
                                   this);
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    left->addWidget(instruction);
    btnFromScan = new QPushButton(QStringLiteral("Зі скану..."), this);
    btnFromScan->setObjectName(QStringLiteral("btnFromScan"));
    btnFromScan->setAccessibleName(QStringLiteral("Зі скану"));
    btnFromScan->setToolTip(QStringLiteral("<b>Корекція зі скану</b><p>Відкрийте скан тестової розмітки (PNG, JPEG, "
                                           "TIFF або PDF):<br>програма сама знайде мітки й запропонує корекцію"));
    left->addWidget(btnFromScan);
    left->addStretch(1);
    body->addLayout(left);

    auto *group = new QGroupBox(QStringLiteral("Виміряне"), this);
    group->setObjectName(QStringLiteral("gbMeasured"));
    auto *form = new QFormLayout(group);
    edXFact1 = makeSpin(QStringLiteral("edXFact1"));
    edYFact1 = makeSpin(QStringLiteral("edYFact1"));
    edXFact2 = makeSpin(QStringLiteral("edXFact2"));
    edYFact2 = makeSpin(QStringLiteral("edYFact2"));
    form->addRow(QStringLiteral("Зліва (мітка 1)"), edXFact1);
    form->addRow(QStringLiteral("Зверху (мітка 1)"), edYFact1);
    form->addRow(QStringLiteral("Зліва (мітка 2)"), edXFact2);
    form->addRow(QStringLiteral("Зверху (мітка 2)"), edYFact2);
    edXFact1->setAccessibleName(QStringLiteral("Зліва (мітка 1)"));
    edYFact1->setAccessibleName(QStringLiteral("Зверху (мітка 1)"));
    edXFact2->setAccessibleName(QStringLiteral("Зліва (мітка 2)"));
    edYFact2->setAccessibleName(QStringLiteral("Зверху (мітка 2)"));
    body->addWidget(group);

    lblXcorr = new QLabel(this);
    lblXcorr->setObjectName(QStringLiteral("lblXcorr"));
    lblYcorr = new QLabel(this);
    lblYcorr->setObjectName(QStringLiteral("lblYcorr"));
    for (QLabel *l : {lblXcorr, lblYcorr}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setContentsMargins(8, 0, 8, 0);
        v->addWidget(l);
    }

    // A scan's result, until it is accepted or put away.
    auto *scan = new QHBoxLayout;
    scan->setContentsMargins(8, 0, 8, 0);
    lblScanResult = new QLabel(this);
    lblScanResult->setObjectName(QStringLiteral("lblScanResult"));
    lblScanResult->setTextFormat(Qt::PlainText);
    lblScanResult->setWordWrap(true);
    // Word wrap at a fixed width lets long report lines break instead of widening the label.
    // FitSize sizes the panel from its size hint.
    lblScanResult->setFixedWidth(380);
    lblScanResult->setAccessibleName(QStringLiteral("Результат скану"));
    // Shown only by ShowScanResult; LoadFromOptions hides it again, together with the accept
    // button.
    lblScanResult->hide();
    btnAcceptScan = new QPushButton(QStringLiteral("Прийняти\nкорекцію"), this);
    btnAcceptScan->setObjectName(QStringLiteral("btnAcceptScan"));
    btnAcceptScan->setAccessibleName(QStringLiteral("Прийняти корекцію"));
    btnAcceptScan->hide();
    scan->addWidget(lblScanResult, 1);
    scan->addWidget(btnAcceptScan, 0, Qt::AlignTop);
    v->addLayout(scan);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    btnZeroCorrection = new QPushButton(QStringLiteral("Скинути корекцію"), this);
    btnZeroCorrection->setObjectName(QStringLiteral("btnZeroCorrection"));
    btnCalcCorrection = new QPushButton(Lines("Розрахувати\r\nкорекцію"), this);
    btnCalcCorrection->setObjectName(QStringLiteral("btnCalcCorrection"));
    btnCalcCorrection->setAccessibleName(QStringLiteral("Розрахувати корекцію"));
    btnCloseAdaptToPrinterPanel = new QPushButton(QStringLiteral("Закрити"), this);
    btnCloseAdaptToPrinterPanel->setObjectName(QStringLiteral("btnCloseAdaptToPrinterPanel"));
    buttons->addWidget(btnZeroCorrection);
    buttons->addStretch(1);
    buttons->addWidget(btnCalcCorrection);
    buttons->addWidget(btnCloseAdaptToPrinterPanel);
    v->addLayout(buttons);

    connect(btnTestPrint, &QPushButton::clicked, this, &TAdaptToPrinterPanel::testPrintClicked);
    connect(btnFromScan, &QPushButton::clicked, this, &TAdaptToPrinterPanel::fromScanClicked);
    connect(btnCalcCorrection, &QPushButton::clicked, this, &TAdaptToPrinterPanel::btnCalcCorrectionClick);
    connect(btnZeroCorrection, &QPushButton::clicked, this, &TAdaptToPrinterPanel::btnZeroCorrectionClick);
    connect(btnAcceptScan, &QPushButton::clicked, this, &TAdaptToPrinterPanel::btnAcceptScanClick);
    connect(btnCloseAdaptToPrinterPanel, &QPushButton::clicked, this, &TAdaptToPrinterPanel::closeClicked);
    connect(btnCloseBar, &QToolButton::clicked, this, &TAdaptToPrinterPanel::closeClicked);

    // This must come after every widget exists, because it reaches the spin edits and labels
    // through LoadFromOptions. With no printer, compute and reset start disabled.
    SetPrinter(QString());
    hide();
}

// One decimal, steps of 0.1 and a range of 0 to 400; QDoubleSpinBox clamps values outside that
// range. The edits read and show numbers in the locale TLocaleFormat gives.
QDoubleSpinBox *TAdaptToPrinterPanel::makeSpin(const QString &name)
{
    auto *spin = new QDoubleSpinBox(this);
    spin->setObjectName(name);
    spin->setDecimals(1);
    spin->setSingleStep(0.1);
    spin->setRange(0, 400);
    spin->setLocale(TLocaleFormat::current().locale());
    return spin;
}

// Clearing the fixed size from the last call lets the newly activated layout report what the
// present texts need. The result is never below 457 × 241: a hint of 420 × 300 gives 457 × 300.
void TAdaptToPrinterPanel::FitSize()
{
    // As large as its texts need in the desktop's font, never smaller than
    // the classic panel.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (layout())
        layout()->activate();
    setFixedSize(sizeHint().expandedTo(QSize(457, 241)));
}

// Only computing and resetting depend on a printer; the test-print and scan buttons stay enabled.
// Changing the printer discards any pending scan result through LoadFromOptions.
void TAdaptToPrinterPanel::SetPrinter(const QString &printer)
{
    FPrinter = printer;
    const bool any = !FPrinter.isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(btnCalcCorrection), static_cast<QWidget *>(btnZeroCorrection)})
        w->setEnabled(any);
    LoadFromOptions();
}

void TAdaptToPrinterPanel::LoadFromOptions()
{
    // A name with no entry yields a default-constructed TPrinterCorrection.
    const TPrinterCorrection c = FOptions.Corrections.value(FPrinter);
    edXFact1->setValue(c.XFact1);
    edYFact1->setValue(c.YFact1);
    edXFact2->setValue(c.XFact2);
    edYFact2->setValue(c.YFact2);
    // A pending scan never outlives a reload, so it cannot be accepted after the printer or stored
    // values have changed.
    FScan.reset();
    lblScanResult->hide();
    btnAcceptScan->hide();
    UpdateCorrectionLabels();
}

void TAdaptToPrinterPanel::UpdateCorrectionLabels()
{
    // The labels follow what the options hold. The spin edits may have been changed since then
    // without being computed.
    const TCorrection c = FOptions.CorrectionFor(FPrinter);
    lblXcorr->setText(XcorrCaption(c.Xcorr));
    lblYcorr->setText(YcorrCaption(c.Ycorr));
    if (FPrinter.isEmpty())
        lblPrinter->setText(QStringLiteral("Принтер не вибрано: корекція належить принтеру, на якому друкують."));
    else if (!FOptions.HasCorrection(FPrinter))
        lblPrinter->setText(QStringLiteral("Принтер «%1»: корекцію не визначено, друк без корекції.").arg(FPrinter));
    else
        lblPrinter->setText(QStringLiteral("Принтер «%1»").arg(FPrinter));
    lblPrinter->setToolTip(lblPrinter->text());
    // The captions change length with the printer and correction, so the panel is resized after
    // each update.
    FitSize();
}

// Without a printer this does nothing. It stores first, reloads second and emits last, so
// listeners and the panel both see the stored correction.
void TAdaptToPrinterPanel::SetCorrection(const TPrinterCorrection &correction)
{
    if (FPrinter.isEmpty())
        return;
    FOptions.Corrections.insert(FPrinter, correction);
    LoadFromOptions();
    Q_EMIT correctionChanged(FPrinter);
}

void TAdaptToPrinterPanel::btnCalcCorrectionClick()
{
    // The values as the edits show them, one decimal.
    TPrinterCorrection c;
    c.XFact1 = edXFact1->value();
    c.YFact1 = edYFact1->value();
    c.XFact2 = edXFact2->value();
    c.YFact2 = edYFact2->value();
    CalcCorrection(c);
    // The compute button is disabled without a printer, and SetCorrection would not store anything
    // then anyway.
    SetCorrection(c);
}

void TAdaptToPrinterPanel::btnZeroCorrectionClick()
{
    if (FPrinter.isEmpty())
        return;
    // The printer prints with none, as one never calibrated.
    FOptions.Corrections.remove(FPrinter);
    // The name no longer has an entry, so the reload fills the edits from a default correction.
    LoadFromOptions();
    Q_EMIT correctionChanged(FPrinter);
}

void TAdaptToPrinterPanel::ShowScanResult(const QString &scanName, double scanDpi, const TCalibration &result)
{
    // The resolution is shown rounded: 299.7 dpi appears as 300.
    QStringList lines{QStringLiteral("Скан «%1» (%2 dpi):").arg(scanName).arg(std::lround(scanDpi))};
    lines += CalibrationReport(result);
    // Three cases follow. An acceptable result with no printer adds a hint and no button. An
    // acceptable result with a printer adds a note and shows the button. Any other result shows
    // only the report and clears FScan.
    const bool take = result.Acceptable() && !FPrinter.isEmpty();
    if (result.Acceptable() && FPrinter.isEmpty())
        lines << QStringLiteral("Виберіть принтер, щоб прийняти корекцію.");
    else if (take)
        lines << QStringLiteral("Нічого не змінено, доки корекцію не прийнято.");
    lblScanResult->setText(lines.join(u'\n'));
    lblScanResult->show();
    btnAcceptScan->setVisible(take);
    btnAcceptScan->setEnabled(take);
    // FScan holds only a result that may be taken now, so btnAcceptScanClick never sees a rejected
    // or stale one.
    if (take)
        FScan = result;
    else
        FScan.reset();
    FitSize();
}

void TAdaptToPrinterPanel::btnAcceptScanClick()
{
    // The method is public and may be called without the button; with no acceptable pending result
    // it does nothing.
    if (!FScan || !FScan->Acceptable())
        return;
    // Only the proposed X and Y shifts, already rounded to 0.1 mm, become the stored correction;
    // scale and turn are not kept.
    SetCorrection(CorrectionWithMeasures(FScan->XcorrMm, FScan->YcorrMm));
}

bool TAdaptToPrinterPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FDragBar) {
        // The cast is used only in the mouse cases below, where the event really is a mouse event.
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                FDragging = true;
                // The offset keeps the grab point under the cursor. A press at (500, 300) with the
                // panel at (420, 280) gives (80, 20); a move to (600, 350) then places the panel
                // at (520, 330).
                FDragOffset = mouse->globalPosition().toPoint() - pos();
                // Consumed, so the bar itself does not also handle the press or move.
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (FDragging) {
                move(mouse->globalPosition().toPoint() - FDragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            // A release of any button ends the drag. It is not consumed.
            FDragging = false;
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace blanker
