#include "backoffice/login_dialog.h"

#include "platform/basekit/messages.h"
#include "platform/widgets/edits/stored_length.h"
#include "resources/tovixres.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::host {

LoginDialog::LoginDialog(Check check, QWidget *parent) : QDialog(parent), check_(std::move(check))
{
    setWindowTitle(QStringLiteral("用户登录"));
    setObjectName(QStringLiteral("LoginDialog"));

    picture_ = new QLabel(this);
    const QPixmap pic = res::picture(QStringLiteral("LOGIN"));
    if (!pic.isNull()) {
        picture_->setPixmap(pic);
        picture_->setFixedSize(pic.size());
    } else {
        picture_->hide();
    }

    usercode_ = new QLineEdit(this);
    usercode_->setObjectName(QStringLiteral("usercode"));
    tovix::widgets::limitStoredLength(usercode_, 10);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    tovix::widgets::limitStoredLength(password_, 32);

    auto *form = new QFormLayout;
    form->setContentsMargins(40, 12, 40, 4);
    form->addRow(QStringLiteral("用户编号:"), usercode_);
    form->addRow(QStringLiteral("密    码:"), password_);

    btnOk_ = new QPushButton(QStringLiteral("登录(&O)"), this);
    btnOk_->setObjectName(QStringLiteral("btn_ok"));
    btnOk_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("退出(&C)"), this);
    btnCancel_->setObjectName(QStringLiteral("btn_Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    buttons->setContentsMargins(12, 4, 12, 12);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk_, &QPushButton::clicked, this, &LoginDialog::btn_okClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    usercode_->setFocus();
}

void LoginDialog::setUserCode(const QString &code)
{
    usercode_->setText(code);
    if (!code.isEmpty())
        password_->setFocus();
}

QString LoginDialog::userCode() const
{
    return usercode_->text().trimmed();
}

void LoginDialog::keyPressEvent(QKeyEvent *event)
{
    // The line edit passes Enter on to the dialog, whose default button would log in.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && usercode_->hasFocus()) {
        password_->setFocus();
        password_->selectAll();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginDialog::btn_okClick()
{
    if (busy_)
        return;
    if (userCode().isEmpty()) {
        basekit::DISPINFO(emptyUserText(), basekit::MsgNotice);
        usercode_->setFocus();
        return;
    }
    busy_ = true;
    btnOk_->setEnabled(false);
    setCursor(Qt::WaitCursor);
    const LoginCheck r = check_(userCode(), password_->text());
    unsetCursor();
    btnOk_->setEnabled(true);
    busy_ = false;
    if (r.status == LoginStatus::Accepted) {
        password_->clear();
        accept();
        return;
    }
    basekit::DISPINFO(r.message, r.status == LoginStatus::Refused ? basekit::MsgNotice : basekit::MsgFailure);
    password_->selectAll();
    password_->setFocus();
}

} // namespace tovix::host
