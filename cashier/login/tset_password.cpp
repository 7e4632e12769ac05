#include "cashier/login/tset_password.h"

#include "cashier/login/password_logic.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/messages.h"
#include "platform/widgets/edits/stored_length.h"

#include <QVBoxLayout>
#include <QFormLayout>
#include <QLineEdit>

namespace tovix::cashier {

using basekit::DISPINFO;

namespace {

// A password edit that takes its input in lower case.
QLineEdit *passwordEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    tovix::widgets::limitStoredLength(e, 12);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            const int pos = e->cursorPosition();
            e->setText(lower);
            e->setCursorPosition(pos);
        }
    });
    return e;
}

} // namespace

tset_password::tset_password(QWidget *owner) : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setObjectName(QStringLiteral("tset_password"));
    setCaption(QStringLiteral("密码更改"));
    auto *form = new QFormLayout;
    user_id = new QLineEdit(this);
    user_id->setObjectName(QStringLiteral("user_id"));
    user_id->setReadOnly(true);
    tovix::widgets::limitStoredLength(user_id, 100);
    old = passwordEdit(this, QStringLiteral("old"));
    new_ = passwordEdit(this, QStringLiteral("new"));
    new1 = passwordEdit(this, QStringLiteral("new1"));
    form->addRow(QStringLiteral("用户:"), user_id);
    form->addRow(QStringLiteral("旧密码:"), old);
    form->addRow(QStringLiteral("新密码:"), new_);
    form->addRow(QStringLiteral("确认新密码:"), new1);
    ClientLayout->addLayout(form);
}

void tset_password::SetUser(const QString &userId)
{
    user_id->setText(userId);
}

void tset_password::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    if (!newPasswordsAgree(new_->text(), new1->text())) {
        DISPINFO(kMsgPasswordsDiffer, basekit::MsgSuccess);
        new_->setFocus();
        return;
    }
    tovix::ResultSet rows;
    if (basekit::opensql(rows, QString(), passwordCheckSql(user_id->text(), old->text())) == 0 || rows.rows.size() != 1) {
        DISPINFO(kMsgPasswordChangeFailed, basekit::MsgFailure);
        return;
    }
    const QString answer = basekit::ExecSql(QString(), QString(), QString(),
                                            passwordUpdateSql(user_id->text(), old->text(), new_->text()), 0xFFFF, false,
                                            true, false, true);
    if (answer != QLatin1String("Y")) {
        DISPINFO(kMsgPasswordChangeFailed, basekit::MsgFailure);
        old->setFocus();
        return;
    }
    DISPINFO(kMsgPasswordChanged, basekit::MsgSuccess);
    setModalResult(basekit::mrOk);
    if (!isModalShowing())
        Close();
}

} // namespace tovix::cashier
