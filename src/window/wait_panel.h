#pragma once
// The panel shown over the window while a long operation runs: a heading, a
// status text, a busy bar and the Stop button, which only raises the Stop flag
// that the running loop tests. A download turns the busy bar into a progress
// bar and shows its speed and time left under it.

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace blanker {

class TWaitPanel : public QFrame {
    Q_OBJECT
public:
    explicit TWaitPanel(QWidget *parent);

    void setStatus(const QString &text);
    QString status() const;
    QPushButton *stopButton() const { return FStop; }
    // The download's line under the bar (`lblDownloadDetailes`), hidden otherwise.
    void showDetails(bool show);
    void setDetails(const QString &text);
    QString details() const;
    // A bar of `maximum` steps at `value`; a maximum of 0 makes it a busy bar again.
    void setProgress(qint64 value, qint64 maximum);

Q_SIGNALS:
    void stopClicked();

private:
    QLabel *FStatus;
    QProgressBar *FProgress;
    QLabel *FDetails;
    // The bar counts in units of 2^FShift bytes, so that sizes past 2 GB fit its int range.
    int FShift = 0;
    QPushButton *FStop;
};

} // namespace blanker
