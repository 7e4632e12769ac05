/*
 * Builds the password change's checks and statements. Both statements compare the digest of the
 * trimmed old password, so the update changes a row only while the old password still matches. The
 * two new entries are compared trimmed and without regard to case, so "Abc " and "abc" agree, and
 * the digest is taken of the trimmed new entry.
 */
#include "cashier/login/password_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

namespace tovix::cashier {

using basekit::GetMD5;
using basekit::QuotedStr;

bool newPasswordsAgree(const QString &newPassword, const QString &repeated)
{
    return newPassword.trimmed().compare(repeated.trimmed(), Qt::CaseInsensitive) == 0;
}

QString passwordCheckSql(const QString &userId, const QString &oldPassword)
{
    return QStringLiteral("select user_id from sys_user where (user_id=") + QuotedStr(userId)
        + QStringLiteral(") and (password =") + QuotedStr(GetMD5(oldPassword.trimmed())) + QLatin1Char(')');
}

QString passwordUpdateSql(const QString &userId, const QString &oldPassword, const QString &newPassword)
{
    return QStringLiteral("UPDATE SYS_USER SET SYS_USER.PASSWORD=") + QuotedStr(GetMD5(newPassword.trimmed()))
        + QStringLiteral(" WHERE (SYS_USER.USER_ID=") + QuotedStr(userId) + QStringLiteral(") and (SYS_USER.PASSWORD=")
        + QuotedStr(GetMD5(oldPassword.trimmed())) + QLatin1Char(')');
}

} // namespace tovix::cashier
