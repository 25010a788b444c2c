#include "journal/ui/print_journal_ui.h"

#include "journal/ui/print_journal_window.h"
#include "print/ui/print_job.h"
#include "window/icons.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

namespace blanker {

QString ReprintQuestionText(const QList<TReprint> &reprints, int total)
{
    if (total == 1 && reprints.size() == 1) {
        const TJournalRecord &b = reprints[0].Before;
        return QStringLiteral("Цей аркуш уже друкувався:\n%1.\n\nЯкщо той бланк зіпсовано, позначте його в журналі "
                              "друку.\nДрукувати ще раз?")
            .arg(ReprintLine(b));
    }
    constexpr int kListed = 15;
    QStringList lines;
    for (const TReprint &r : reprints.mid(0, kListed))
        lines << QStringLiteral("• ") + ReprintLine(r.Before);
    if (reprints.size() > kListed)
        lines << QStringLiteral("… і ще %1").arg(reprints.size() - kListed);
    return QStringLiteral("Уже друкувалися (не позначені зіпсованими) аркуші %1 із %2:\n%3\n\nДрукувати всіх, "
                          "пропустити надруковані чи скасувати друк?")
        .arg(reprints.size())
        .arg(total)
        .arg(lines.join(u'\n'));
}

TPrintJournalUi::TPrintJournalUi(TAppState &state, QWidget *window, TAsk ask)
    : QObject(window)
    , FState(state)
    , FWindow(window)
    , FAsk(std::move(ask))
{
    setObjectName(QStringLiteral("PrintJournalUi"));
    FAction = new QAction(QStringLiteral("Журнал друку..."), window);
    FAction->setObjectName(QStringLiteral("acPrintJournal"));
    FAction->setIconText(QStringLiteral("Журнал\nдруку"));
    FAction->setToolTip(QStringLiteral("<b>Журнал друку</b><p>Які бланки, для кого, коли й де надруковано;<br>"
                                       "зіпсовані аркуші, експорт у Excel і CSV"));
    FAction->setIcon(CommandIcon(QStringLiteral("x-office-address-book"), QStringLiteral("☰"), QColor(0x2e, 0x7d, 0x32)));
    connect(FAction, &QAction::triggered, this, [this] {
        TPrintJournalWindow *w = JournalWindow();
        w->show();
        w->raise();
        w->activateWindow();
    });
    AskReprint = [this](const QString &text, bool group) { return AskReprintBox(text, group); };
}

TPrintJournalUi::~TPrintJournalUi() = default;

TPrintJournalWindow *TPrintJournalUi::JournalWindow()
{
    if (!FJournalWindow) {
        FJournalWindow = new TPrintJournalWindow(TPrintJournal::DefaultPath(FState.Folders), FWindow);
        FJournalWindow->setWindowFlag(Qt::Window);
    }
    return FJournalWindow;
}

TReprintAnswer TPrintJournalUi::AskReprintBox(const QString &text, bool group)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Журнал друку"), text, QMessageBox::NoButton, FWindow);
    auto add = [&](const QString &caption, QMessageBox::ButtonRole role) {
        QPushButton *b = box.addButton(caption, role);
        b->setAccessibleName(caption);
        return b;
    };
    QPushButton *all = add(group ? QStringLiteral("Друкувати всіх") : QStringLiteral("Друкувати ще раз"),
                           QMessageBox::AcceptRole);
    QPushButton *skip = group ? add(QStringLiteral("Пропустити надруковані"), QMessageBox::ActionRole) : nullptr;
    QPushButton *cancel = add(QStringLiteral("Скасувати"), QMessageBox::RejectRole);
    box.setDefaultButton(group ? skip : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == all)
        return TReprintAnswer::PrintAll;
    if (skip && box.clickedButton() == skip)
        return TReprintAnswer::SkipPrinted;
    return TReprintAnswer::Cancel;
}

bool TPrintJournalUi::BeforeJob(QList<int> &pupils, TPart spread, bool toPrinter)
{
    FJournal.reset();
    FJobPupils.clear();
    if (!toPrinter)
        return true;
    auto journal = std::make_unique<TPrintJournal>(TPrintJournal::DefaultPath(FState.Folders));
    const bool open = journal->Open();
    if (!journal->Notice().isEmpty())
        FAsk(QMessageBox::Warning, journal->Notice(), QMessageBox::Ok);
    if (!open) {
        if (FAsk(QMessageBox::Warning,
                 journal->Error() + QStringLiteral("\n\nДрукувати без запису до журналу друку?"),
                 QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return false;
        return true;
    }
    const TJournalJob job = MakeJournalJob(FState, QString(), pupils, spread, false, QString());
    const QList<TReprint> reprints = PrintedBefore(*journal, job.Sheets);
    if (!reprints.isEmpty()) {
        const bool group = pupils.size() > 1;
        switch (AskReprint(ReprintQuestionText(reprints, int(pupils.size())), group)) {
        case TReprintAnswer::Cancel:
            return false;
        case TReprintAnswer::SkipPrinted:
            if (group) {
                QList<int> kept;
                qsizetype next = 0;
                for (qsizetype i = 0; i < pupils.size(); ++i) {
                    if (next < reprints.size() && reprints[next].Index == i) {
                        ++next;
                        continue;
                    }
                    kept.append(pupils[i]);
                }
                pupils = kept;
            }
            break;
        case TReprintAnswer::PrintAll:
            break;
        }
        if (pupils.isEmpty())
            return false;
    }
    FJournal = std::move(journal);
    FJobPupils = pupils;
    FJobSpread = spread;
    return true;
}

void TPrintJournalUi::AfterJob(const TPrintResult &result, const QString &sheetFile, bool withBlank,
                               const QString &printer)
{
    std::unique_ptr<TPrintJournal> journal = std::move(FJournal);
    if (!journal || !result.HandedOver)
        return;
    TJournalJob job = MakeJournalJob(FState, sheetFile, FJobPupils.mid(0, result.PagesPrinted), FJobSpread, withBlank,
                                     printer);
    job.JobNumber = LastPrintJobNumber(printer);
    QString error;
    if (!journal->RecordJob(job, &error))
        FAsk(QMessageBox::Critical,
             QStringLiteral("Аркуші надіслано на принтер, але до журналу друку не записано.\n") + error, QMessageBox::Ok);
    journal.reset();
    if (FJournalWindow && FJournalWindow->isVisible())
        FJournalWindow->Refresh();
}

} // namespace blanker
