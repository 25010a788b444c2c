/*
 * Shows a finished group check as a two-level tree and turns a chosen row into a request to show
 * that problem. ShowCheck groups consecutive problems of the same graduate under one bold branch
 * row. Each problem row shows its level, spread, field and message. Every item keeps its pupil,
 * spread and area in item data, so activation can emit problemChosen without holding on to the
 * check. The recheck button only forwards recheckRequested, and closing only hides the window so
 * its owner can reuse it.
 */
#include "check/ui/group_check_panel.h"

#include "help/ui/help_window.h"
#include "window/screen_fit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace blanker {

namespace {
// Custom roles on column 0. An item missing one of them reads back as 0 or an empty rectangle.
// Branch rows have no area, so choosing a branch shows the spread without framing a field.
constexpr int kPupilRole = Qt::UserRole;
constexpr int kSpreadRole = Qt::UserRole + 1;
constexpr int kAreaRole = Qt::UserRole + 2;
} // namespace

// Qt::Tool makes this a tool window floating over its parent rather than a child widget inside it.
TGroupCheckPanel::TGroupCheckPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("GroupCheckPanel"));
    setWindowTitle(QStringLiteral("Перевірка групи"));
    auto *v = new QVBoxLayout(this);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblCheckSummary"));
    lblSummary->setWordWrap(true);
    v->addWidget(lblSummary);

    tvProblems = new QTreeWidget(this);
    tvProblems->setObjectName(QStringLiteral("tvProblems"));
    tvProblems->setAccessibleName(QStringLiteral("Знайдені проблеми"));
    tvProblems->setHeaderLabels({QStringLiteral("Випускник / рівень"), QStringLiteral("Розворот"),
                                 QStringLiteral("Поле"), QStringLiteral("Що не так")});
    tvProblems->setRootIsDecorated(true);
    // A long message wraps inside its column instead of being cut.
    tvProblems->setUniformRowHeights(false);
    tvProblems->setWordWrap(true);
    tvProblems->setTextElideMode(Qt::ElideNone);
    tvProblems->header()->setStretchLastSection(true);
    tvProblems->setToolTip(QStringLiteral("Подвійне клацання показує розворот випускника з цією проблемою"));
    // A double click and item activation, such as Enter on a row, both lead to the same handler.
    connect(tvProblems, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { itemActivated(item); });
    connect(tvProblems, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { itemActivated(item); });
    v->addWidget(tvProblems, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NewHelpButton(this));
    buttons->addStretch(1);
    btnRecheck = new QPushButton(QStringLiteral("Перевірити знову"), this);
    btnRecheck->setObjectName(QStringLiteral("btnRecheck"));
    btnRecheck->setAccessibleName(btnRecheck->text());
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnCloseCheck"));
    btnClose->setAccessibleName(btnClose->text());
    buttons->addWidget(btnRecheck);
    buttons->addWidget(btnClose);
    v->addLayout(buttons);
    connect(btnRecheck, &QPushButton::clicked, this, &TGroupCheckPanel::recheckRequested);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);
    // Starts at 1100×460, reduced by FittedToScreen so it fits the parent's screen.
    resize(FittedToScreen(QSize(1100, 460), parent));
}

void TGroupCheckPanel::ShowCheck(const TAppState &state, const TGroupCheck &check)
{
    lblSummary->setText(QStringLiteral("Перевірено випускників: %1. Знайдено: %2.")
                            .arg(state.Pupils.size())
                            .arg(CheckSummary(check)));
    tvProblems->clear();
    QTreeWidgetItem *branch = nullptr;
    // Grouping depends on Problems being ordered by graduate. If one graduate's problems were not
    // adjacent, that graduate would get a second branch. -2 can never equal a pupil, since the
    // group uses -1.
    int branchPupil = -2;
    const QColor red(0xb0, 0x10, 0x20), amber(0x9a, 0x60, 0x00);
    for (const TCheckProblem &p : check.Problems) {
        if (!branch || p.Pupil != branchPupil) {
            branchPupil = p.Pupil;
            branch = new QTreeWidgetItem(tvProblems, {ProblemOwner(state, p.Pupil)});
            branch->setData(0, kPupilRole, p.Pupil);
            // The branch takes the spread of its first problem, so activating the branch opens
            // that spread.
            branch->setData(0, kSpreadRole, int(p.Spread));
            // The owner's name spans all columns, so a long name is not cut at the first column.
            branch->setFirstColumnSpanned(true);
            branch->setExpanded(true);
            QFont f = branch->font(0);
            f.setBold(true);
            branch->setFont(0, f);
        }
        const bool error = p.Level == TCheckLevel::Error;
        auto *item = new QTreeWidgetItem(
            branch, {error ? QStringLiteral("помилка") : QStringLiteral("попередження"), SpreadName(p.Spread), p.Field,
                     p.Text});
        item->setForeground(0, error ? red : amber);
        item->setData(0, kPupilRole, p.Pupil);
        item->setData(0, kSpreadRole, int(p.Spread));
        item->setData(0, kAreaRole, p.Area);
        item->setToolTip(3, p.Text);
    }
    // Only the first three columns are fitted to their content; the message column stretches as
    // the last section.
    for (int c = 0; c < 3; ++c)
        tvProblems->resizeColumnToContents(c);
    // The first column is kept at least 120 px wide and the field column at most 260 px, which
    // leaves room for the wrapped message.
    tvProblems->setColumnWidth(0, std::max(tvProblems->columnWidth(0), 120));
    tvProblems->setColumnWidth(2, std::min(tvProblems->columnWidth(2), 260));
}

void TGroupCheckPanel::itemActivated(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The spread was stored as an int, so it is cast back to TPart here.
    emit problemChosen(item->data(0, kPupilRole).toInt(), TPart(item->data(0, kSpreadRole).toInt()),
                       item->data(0, kAreaRole).toRectF());
}

} // namespace blanker
