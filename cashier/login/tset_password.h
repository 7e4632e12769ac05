#pragma once
// tset_password, "密码更改": the logged-in cashier changes the own password
// on the server.
#include "platform/basekit/forms/dialog_form.h"

class QLineEdit;

namespace tovix::cashier {

class tset_password : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit tset_password(QWidget *owner = nullptr);

    QLineEdit *user_id = nullptr; // read only
    QLineEdit *old = nullptr;     // lower case, at most 12 characters
    QLineEdit *new_ = nullptr;
    QLineEdit *new1 = nullptr;

    void SetUser(const QString &userId);
    void btn_okClick() override;
};

} // namespace tovix::cashier
