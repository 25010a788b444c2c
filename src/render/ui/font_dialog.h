#pragma once
// The font dialog of the print fonts: the platform's font chooser with OK,
// Apply and Cancel, where Apply takes the font at once and keeps the dialog
// open. Escape anywhere in it is Cancel.

#include <QDialog>
#include <QFont>

class QFontDialog;

namespace blanker {

class TPrintFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPrintFontDialog(QWidget *parent = nullptr);

    void setCurrentFont(const QFont &font);
    QFont currentFont() const;

Q_SIGNALS:
    void applied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFontDialog *FChooser;
};

} // namespace blanker
