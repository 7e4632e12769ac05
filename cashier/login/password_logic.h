#pragma once
// The password change without a window.
#include <QString>

namespace tovix::cashier {

inline const QString kMsgPasswordsDiffer = QStringLiteral("输入的新密码不相同，请重新输入!");
inline const QString kMsgPasswordChangeFailed = QStringLiteral("密码更改错误!");
inline const QString kMsgPasswordChanged = QStringLiteral("密码更改成功，请记住新密码!");

// The two new entries, trimmed, agree without regard to case.
bool newPasswordsAgree(const QString &newPassword, const QString &repeated);
// Finds the user with the old password (digest of the trimmed text).
QString passwordCheckSql(const QString &userId, const QString &oldPassword);
QString passwordUpdateSql(const QString &userId, const QString &oldPassword, const QString &newPassword);

} // namespace tovix::cashier
