#pragma once
// The panel shown over the window while a long operation runs: a heading, a
// status text, a busy bar and the Stop button, which only raises the Stop flag
// that the running loop tests.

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

Q_SIGNALS:
    void stopClicked();

private:
    QLabel *FStatus;
    QProgressBar *FProgress;
    QPushButton *FStop;
};

} // namespace blanker
