#pragma once
// "Де зберігається журнал": the print journal on this computer (the file in
// the user's folder, as it always was) or on an institution's PostgreSQL
// server, named by its address (postgresql://user@host:5432/database, with
// sslmode and the other libpq options after "?"). The password is never
// asked for nor kept: the dialog says it belongs in ~/.pgpass. A server is
// tested before the choice is taken ("Перевірити з’єднання", and again on
// OK): the connection is made, the journal's tables are made or brought up
// to date, and each way it fails is said in Ukrainian, the missing
// PostgreSQL driver included (with the package to install).

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace blanker {

class TJournalStoreDialog : public QDialog {
    Q_OBJECT
public:
    // `current`: the setting (empty for this computer); `override`: the
    // location BLANKER_JOURNAL or --journal chose for this run, if any.
    TJournalStoreDialog(const QString &current, const QString &override, QWidget *parent = nullptr);

    // The setting chosen: empty for this computer, else the server's address.
    QString Location() const;
    // Tests the server named; true when the journal there can be written.
    bool TestConnection();

    QRadioButton *rbLocal = nullptr;
    QRadioButton *rbServer = nullptr;
    QLineEdit *edAddress = nullptr;
    QPushButton *btnTest = nullptr;
    QLabel *lblResult = nullptr;

    void accept() override;

private:
    void UpdateControls();
};

} // namespace blanker
