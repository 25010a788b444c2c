/*
 * Builds the wait panel as a fixed-size framed column: heading, status, bar, a hidden details line
 * and the Stop button. The panel stays hidden until something shows it, and a Stop click is only
 * passed on as stopClicked. setProgress switches the bar between busy mode and a counted one,
 * scaling 64-bit byte counts down to fit the bar's int range; showDetails(false) also puts it back
 * in busy mode.
 */
#include "window/wait_panel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace blanker {

TWaitPanel::TWaitPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("WaitPanel"));
    setFrameShape(QFrame::StyledPanel);
    setFixedSize(425, 169);
    setAutoFillBackground(true);
    auto *v = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Зачекайте, будь ласка..."), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("lblWaitStatus"));
    FStatus->setAlignment(Qt::AlignCenter);
    FStatus->setWordWrap(true);
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("sProgressBar"));
    FProgress->setRange(0, 0); // endless: a busy bar
    FProgress->setTextVisible(false);
    FDetails = new QLabel(this);
    FDetails->setObjectName(QStringLiteral("lblDownloadDetailes"));
    FDetails->setAlignment(Qt::AlignCenter);
    FDetails->hide();
    FStop = new QPushButton(QStringLiteral("Зупинити"), this);
    FStop->setObjectName(QStringLiteral("btnStop"));
    v->addWidget(heading);
    v->addWidget(FStatus);
    v->addWidget(FProgress);
    v->addWidget(FDetails);
    v->addWidget(FStop, 0, Qt::AlignHCenter);
    connect(FStop, &QPushButton::clicked, this, &TWaitPanel::stopClicked);
    hide();
}

void TWaitPanel::setStatus(const QString &text)
{
    FStatus->setText(text);
}

QString TWaitPanel::status() const
{
    return FStatus->text();
}

void TWaitPanel::showDetails(bool show)
{
    FDetails->setVisible(show);
    // Hiding the download line also empties it and turns the bar back into a busy bar, so the next
    // operation starts clean.
    if (!show) {
        FDetails->clear();
        setProgress(0, 0);
    }
}

void TWaitPanel::setDetails(const QString &text)
{
    FDetails->setText(text);
}

QString TWaitPanel::details() const
{
    return FDetails->text();
}

void TWaitPanel::setProgress(qint64 value, qint64 maximum)
{
    if (maximum <= 0) {
        FShift = 0;
        FProgress->setRange(0, 0);
        return;
    }
    // The smallest shift that fits: for a maximum of 5368709120, shift 1 gives 2684354560, still
    // above 2147483647, and shift 2 gives 1342177280, so FShift is 2.
    FShift = 0;
    while ((maximum >> FShift) > std::numeric_limits<int>::max())
        ++FShift;
    FProgress->setRange(0, int(maximum >> FShift));
    // The value is clamped to 0..maximum before the same shift, so it never leaves the bar's
    // range.
    FProgress->setValue(int(std::clamp<qint64>(value, 0, maximum) >> FShift));
}

} // namespace blanker
