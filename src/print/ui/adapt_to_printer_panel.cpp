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
QString Lines(const char *text)
{
    // Captions are kept with the line breaks they are shown with.
    return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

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
    FDragBar->installEventFilter(this);
    auto *bar = new QHBoxLayout(FDragBar);
    bar->setContentsMargins(8, 2, 2, 2);
    auto *title = new QLabel(QStringLiteral("Підлаштування до принтера"), FDragBar);
    title->setObjectName(QStringLiteral("lblDragBarCaption"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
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

    auto *body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    v->addLayout(body, 1);

    auto *left = new QVBoxLayout;
    btnTestPrint = new QPushButton(Lines("Роздрукувати\r\nтестову розмітку"), this);
    btnTestPrint->setObjectName(QStringLiteral("btnTestPrint"));
    left->addWidget(btnTestPrint);
    auto *instruction = new QLabel(Lines("На роздрукованій тестовій розмітці\r\nвиміряйте в міліметрах відстані\r\n"
                                         "від лівого та від верхнього країв паперу\r\nдо центрів міток"),
                                   this);
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    left->addWidget(instruction);
    left->addStretch(1);
    body->addLayout(left);

    auto *group = new QGroupBox(QStringLiteral("Виміряне"), this);
    group->setObjectName(QStringLiteral("gbMeasured"));
    auto *form = new QFormLayout(group);
    edXFact1 = makeSpin(QStringLiteral("edXFact1"), &FOptions.XFact1);
    edYFact1 = makeSpin(QStringLiteral("edYFact1"), &FOptions.YFact1);
    edXFact2 = makeSpin(QStringLiteral("edXFact2"), &FOptions.XFact2);
    edYFact2 = makeSpin(QStringLiteral("edYFact2"), &FOptions.YFact2);
    form->addRow(QStringLiteral("Зліва (мітка 1)"), edXFact1);
    form->addRow(QStringLiteral("Зверху (мітка 1)"), edYFact1);
    form->addRow(QStringLiteral("Зліва (мітка 2)"), edXFact2);
    form->addRow(QStringLiteral("Зверху (мітка 2)"), edYFact2);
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

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    btnZeroCorrection = new QPushButton(QStringLiteral("Скинути корекцію"), this);
    btnZeroCorrection->setObjectName(QStringLiteral("btnZeroCorrection"));
    btnCalcCorrection = new QPushButton(Lines("Розрахувати\r\nкорекцію"), this);
    btnCalcCorrection->setObjectName(QStringLiteral("btnCalcCorrection"));
    btnCloseAdaptToPrinterPanel = new QPushButton(QStringLiteral("Закрити"), this);
    btnCloseAdaptToPrinterPanel->setObjectName(QStringLiteral("btnCloseAdaptToPrinterPanel"));
    buttons->addWidget(btnZeroCorrection);
    buttons->addStretch(1);
    buttons->addWidget(btnCalcCorrection);
    buttons->addWidget(btnCloseAdaptToPrinterPanel);
    v->addLayout(buttons);

    connect(btnTestPrint, &QPushButton::clicked, this, &TAdaptToPrinterPanel::testPrintClicked);
    connect(btnCalcCorrection, &QPushButton::clicked, this, &TAdaptToPrinterPanel::btnCalcCorrectionClick);
    connect(btnZeroCorrection, &QPushButton::clicked, this, &TAdaptToPrinterPanel::btnZeroCorrectionClick);
    connect(btnCloseAdaptToPrinterPanel, &QPushButton::clicked, this, &TAdaptToPrinterPanel::closeClicked);
    connect(btnCloseBar, &QToolButton::clicked, this, &TAdaptToPrinterPanel::closeClicked);

    LoadFromOptions();
    // As large as its texts need in the desktop's font, never smaller than
    // the classic panel.
    setFixedSize(sizeHint().expandedTo(QSize(457, 241)));
    hide();
}

QDoubleSpinBox *TAdaptToPrinterPanel::makeSpin(const QString &name, double *value)
{
    auto *spin = new QDoubleSpinBox(this);
    spin->setObjectName(name);
    spin->setDecimals(1);
    spin->setSingleStep(0.1);
    spin->setRange(0, 400);
    spin->setLocale(TLocaleFormat::current().locale());
    connect(spin, &QDoubleSpinBox::valueChanged, this, [value](double v) { *value = v; });
    return spin;
}

void TAdaptToPrinterPanel::LoadFromOptions()
{
    // Read all four first: setting one edit writes its value back at once.
    const double x1 = FOptions.XFact1, y1 = FOptions.YFact1, x2 = FOptions.XFact2, y2 = FOptions.YFact2;
    edXFact1->setValue(x1);
    edYFact1->setValue(y1);
    edXFact2->setValue(x2);
    edYFact2->setValue(y2);
    UpdateCorrectionLabels();
}

void TAdaptToPrinterPanel::UpdateCorrectionLabels()
{
    lblXcorr->setText(XcorrCaption(FOptions.Xcorr));
    lblYcorr->setText(YcorrCaption(FOptions.Ycorr));
}

void TAdaptToPrinterPanel::btnCalcCorrectionClick()
{
    // The values as the edits show them, one decimal.
    FOptions.XFact1 = edXFact1->value();
    FOptions.YFact1 = edYFact1->value();
    FOptions.XFact2 = edXFact2->value();
    FOptions.YFact2 = edYFact2->value();
    CalcCorrection(FOptions);
    UpdateCorrectionLabels();
}

void TAdaptToPrinterPanel::btnZeroCorrectionClick()
{
    edXFact1->setValue(kMark1Mm);
    edXFact2->setValue(kMark2Mm);
    edYFact1->setValue(kMark1Mm);
    edYFact2->setValue(kMark2Mm);
    btnCalcCorrectionClick();
}

bool TAdaptToPrinterPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FDragBar) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                FDragging = true;
                FDragOffset = mouse->globalPosition().toPoint() - pos();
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
            FDragging = false;
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace blanker
