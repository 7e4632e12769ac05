#pragma once
// The back-office login dialog: user code and password over the login
// picture. Enter in the user code moves to the password; Enter there (or OK)
// hands both to the check; a refusal shows its message, selects the password
// and keeps the dialog open.
#include "backoffice/host_logic.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QLabel;

namespace tovix::host {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<LoginCheck(const QString &user, const QString &password)>;
    LoginDialog(Check check, QWidget *parent = nullptr);

    void setUserCode(const QString &code);
    QString userCode() const;

    QLineEdit *usercode() const { return usercode_; }
    QLineEdit *password() const { return password_; }
    QPushButton *btn_ok() const { return btnOk_; }
    QPushButton *btn_Cancel() const { return btnCancel_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btn_okClick();

    Check check_;
    QLineEdit *usercode_;
    QLineEdit *password_;
    QPushButton *btnOk_;
    QPushButton *btnCancel_;
    QLabel *picture_;
    bool busy_ = false;
};

} // namespace tovix::host
