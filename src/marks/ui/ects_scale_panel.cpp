/*
 * Builds the floating ECTS ranges panel: a grid of fourteen spin edits, two per grade, above a
 * note and the OK and Cancel buttons, which it only relays as signals. LoadFromOptions fills the
 * spins from the shared options, and every spin change recomputes the note from Ranges().
 * ApplyToOptions is the only place that writes the ranges back.
 */
#include "marks/ui/ects_scale_panel.h"

#include "help/ui/help_window.h"
#include "marks/mark_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace blanker {

TEctsScalePanel::TEctsScalePanel(TMarkOptions &options, QWidget *parent)
    : QFrame(parent)
    , FOptions(options)
{
    setObjectName(QStringLiteral("EctsScalePanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Переведення суми балів\n у шкалу ECTS"), this);
    title->setObjectName(QStringLiteral("lblEctsScaleTitle"));
    title->setAlignment(Qt::AlignHCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);

    static const char *const rowCaptions[EctsGradeCount] = {"A -", "B -", "C -", "D -", "E -", "FX-", "F -"};
    auto *grid = new QGridLayout;
    for (int g = gA; g < EctsGradeCount; ++g) {
        const auto grade = TEctsGrade(g);
        // The spin's object name is "ed" plus this key, and the letter used in accessible names is
        // the key without its last three characters.
        const QString letter = TMarkOptions::RangeKey(grade, false).chopped(3);
        grid->addWidget(new QLabel(QLatin1String(rowCaptions[g]), this), g, 0);
        for (int upper = 0; upper < 2; ++upper) {
            auto *spin = new QSpinBox(this);
            spin->setObjectName(QStringLiteral("ed") + TMarkOptions::RangeKey(grade, upper != 0));
            // Limits the bounds to the sums the note checks; option values outside 1..100 are
            // clamped when loaded.
            spin->setRange(kEctsMinPoints, kEctsMaxPoints);
            spin->setAccessibleName(letter + (upper ? QStringLiteral(" до") : QStringLiteral(" від")));
            auto *label = new QLabel(upper ? QStringLiteral("до") : QStringLiteral("від"), this);
            label->setBuddy(spin);
            grid->addWidget(label, g, 1 + upper * 2);
            grid->addWidget(spin, g, 2 + upper * 2);
            FEdits[g][upper] = spin;
            connect(spin, &QSpinBox::valueChanged, this, &TEctsScalePanel::UpdateNote);
        }
    }
    v->addLayout(grid);

    lblEctsNote = new QLabel(this);
    lblEctsNote->setObjectName(QStringLiteral("lblEctsNote"));
    lblEctsNote->setAccessibleName(QStringLiteral("Перевірка діапазонів"));
    lblEctsNote->setWordWrap(true);
    lblEctsNote->setStyleSheet(QStringLiteral("color: #b00020;"));
    v->addWidget(lblEctsNote);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NewHelpButton(this));
    buttons->addStretch(1);
    btnEctsOK = new QPushButton(QStringLiteral("OK"), this);
    btnEctsOK->setObjectName(QStringLiteral("btnEctsOK"));
    btnEctsOK->setAccessibleName(QStringLiteral("OK"));
    btnEctsCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    btnEctsCancel->setObjectName(QStringLiteral("btnEctsCancel"));
    btnEctsCancel->setAccessibleName(QStringLiteral("Скасувати"));
    buttons->addWidget(btnEctsOK);
    buttons->addWidget(btnEctsCancel);
    v->addLayout(buttons);
    connect(btnEctsOK, &QPushButton::clicked, this, &TEctsScalePanel::okClicked);
    connect(btnEctsCancel, &QPushButton::clicked, this, &TEctsScalePanel::cancelClicked);

    // The width of the ranges; a long note wraps under them.
    setFixedWidth(sizeHint().width());
    // Filled after the width is fixed, so the width comes from the empty note and does not grow
    // with the first note's text.
    LoadFromOptions();
    // Starts hidden; the owner shows it.
    hide();
}

void TEctsScalePanel::LoadFromOptions()
{
    for (int g = gA; g < EctsGradeCount; ++g) {
        // Blocked so that loading does not rebuild the note for every value, or build one from a
        // mix of old and new bounds. A single note follows the loop.
        const QSignalBlocker blockMin(FEdits[g][0]);
        const QSignalBlocker blockMax(FEdits[g][1]);
        FEdits[g][0]->setValue(FOptions.EctsRanges[g].min);
        FEdits[g][1]->setValue(FOptions.EctsRanges[g].max);
    }
    UpdateNote();
}

std::array<TEctsRange, EctsGradeCount> TEctsScalePanel::Ranges() const
{
    std::array<TEctsRange, EctsGradeCount> ranges;
    for (int g = gA; g < EctsGradeCount; ++g)
        ranges[g] = {FEdits[g][0]->value(), FEdits[g][1]->value()};
    return ranges;
}

void TEctsScalePanel::ApplyToOptions()
{
    FOptions.EctsRanges = Ranges();
}

void TEctsScalePanel::UpdateNote()
{
    lblEctsNote->setText(EctsRangesNote(Ranges()));
    // The panel floats outside any layout: it grows and shrinks with the note itself.
    const int wrapped = hasHeightForWidth() ? heightForWidth(width()) : -1;
    // Takes the taller of the wrapped height at the fixed width and the size hint, so a long note
    // is never cut off.
    resize(width(), std::max(wrapped, sizeHint().height()));
}

} // namespace blanker
