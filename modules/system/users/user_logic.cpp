/*
 * Builds the SQL texts that the user and role forms send, and converts the eighteen cashier rights
 * between check boxes and their POS_QS text. Each save batch is one string of semicolon-separated
 * statements whose values go through QuotedStr. The module rights come from rightsInserts. The
 * role, member and warehouse lists replace what is stored by deleting it and inserting the chosen
 * rows again. Any mode other than "Add" or "CopyAdd" takes the update path.
 */
#include "modules/system/users/user_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

namespace tovix::sys {

using namespace tovix::basekit;

PosRights posRightsFromText(const QString &posQs)
{
    PosRights boxes{};
    // A short text leaves the rest of the boxes unticked: "101" ticks places 0 and 2 and leaves
    // places 1 and 3 to 17 off, and characters past the eighteenth are ignored.
    for (int i = 0; i < kPosRightCount; ++i)
        boxes[size_t(i)] = i < posQs.size() && posQs.at(i) == u'1';
    return boxes;
}

QString posRightsText(const PosRights &boxes)
{
    QString s;
    // Always eighteen characters in box order, so passing the result back through
    // posRightsFromText gives the same boxes.
    for (bool b : boxes)
        s += b ? u'1' : u'0';
    return s;
}

QString posRightsToSave(bool panelShown, const QString &loaded, const PosRights &boxes)
{
    // With the panel hidden and "1100" loaded, "1100" is saved as loaded; with nothing loaded, the
    // eighteen-character text of the boxes is saved.
    return panelShown || loaded.isEmpty() ? posRightsText(boxes) : loaded;
}

bool posPanelShown(const QString &businessLevel)
{
    // The comparison is between strings, not numbers: "2", "3" and "4" show the panel, "1" and "5"
    // do not, and "12" shows it too because it sorts between "1" and "5".
    return businessLevel > QLatin1String("1") && businessLevel < QLatin1String("5");
}

QString userSaveBatch(const QString &mode, const QString &oldCode, const UserRecord &user, const RightsTree &tree,
                      const std::vector<CodeChoice> &roles, const std::vector<WarehouseRight> &warehouses)
{
    const QString code = QuotedStr(user.code);
    // POS holds only the first box, as 1 or 0; the whole text goes to POS_QS.
    const QString pos = user.posQs.startsWith(u'1') ? QStringLiteral("1") : QStringLiteral("0");
    QString sql;
    // The row is found by the old code, so the update can change USER_ID. The old code's
    // sys_user_list rows are removed before rightsInserts writes the shown tree under the new
    // code.
    if (mode != QLatin1String("Add") && mode != QLatin1String("CopyAdd"))
        sql = QStringLiteral("Delete from sys_user_list where USER_id=%1;Update sys_USER set USER_ID=%2,USER_NAME=%3,"
                             "PYM=%4,BM_ID=%5,POS_QS=%6,POS=%7 where USER_ID=%1;")
                  .arg(QuotedStr(oldCode), code, QuotedStr(user.name), QuotedStr(GetPY(user.name)),
                       QuotedStr(user.department), QuotedStr(user.posQs), pos);
    else
        sql = QStringLiteral("INSERT INTO sys_USER (USER_ID, USER_NAME,PYM, BM_ID,POS_QS,POS) VALUES(%1,%2,%3,%4,%5,%6);")
                  .arg(code, QuotedStr(user.name), QuotedStr(GetPY(user.name)), QuotedStr(user.department),
                       QuotedStr(user.posQs), pos);
    sql += rightsInserts(kUserRights, user.code, tree);
    // Roles and warehouse rights are deleted by the new code and then inserted again from the
    // grids; sys_USER_SPA rows take the role first and the user second.
    sql += QStringLiteral("delete from  sys_USER_SPA where user_id=%1;").arg(code);
    for (const CodeChoice &r : roles)
        if (r.chosen && !r.code.isEmpty())
            sql += QStringLiteral("insert into sys_USER_SPA VALUES (%1,%2);").arg(QuotedStr(r.code), code);
    sql += QStringLiteral("delete from  sys_USER_ck where user_id=%1;").arg(code);
    // w is a copy, so writing the user's code into it leaves the caller's list unchanged.
    for (WarehouseRight w : warehouses) {
        if (w.warehouse.isEmpty())
            continue;
        w.userId = user.code;
        sql += warehouseRightInsert(w);
    }
    return sql;
}

QString userExistsSql(const QString &code)
{
    return QStringLiteral("select user_id from sys_user where user_id=") + QuotedStr(code);
}

QString userRolesSql(const QString &code)
{
    return QStringLiteral("SELECT sys_USER_SP.SP_ID, sys_USER_SP.SP_NAME, sys_USER_SPA.USER_ID FROM sys_USER_SP left "
                          "JOIN       sys_USER_SPA ON sys_USER_SP.SP_ID = sys_USER_SPA.SP_ID WHERE sys_USER_SPA.USER_ID =") +
           QuotedStr(code);
}

QString userWarehousesSql(const QString &code)
{
    return QStringLiteral("SELECT * FROM sys_USER_CK where user_id=") + QuotedStr(code);
}

QString passwordDigest(const QString &password)
{
    // Lower-casing first makes "AbC" and "abc" give the same digest.
    return GetMD5(password.toLower());
}

QString passwordSql(const QString &code, const QString &password)
{
    return QStringLiteral("update sys_user set password=%1 where user_id=%2")
        .arg(QuotedStr(passwordDigest(password)), QuotedStr(code));
}

QString validSql(const QString &code, bool valid)
{
    return QStringLiteral("update sys_user set t =%1 where user_id=%2").arg(sqlInt(valid ? 1 : 0), QuotedStr(code));
}

QString roleSaveBatch(const QString &mode, const QString &oldCode, const RoleRecord &role, const RightsTree &tree)
{
    QString sql;
    if (mode != QLatin1String("Add") && mode != QLatin1String("CopyAdd"))
        // No separator after the update: the rights inserts follow directly.
        sql = QStringLiteral("delete from  sys_user_sp_list where sp_id=%1;Update sys_USER_SP set SP_ID=%2,SP_NAME=%3,"
                             "SP_NOTE=%4 where SP_ID=%1")
                  .arg(QuotedStr(oldCode), QuotedStr(role.code), QuotedStr(role.name), QuotedStr(role.note));
    else
        sql = QStringLiteral("insert into sys_USER_SP (SP_ID, SP_NAME, SP_NOTE) VALUES(%1,%2,%3);")
                  .arg(QuotedStr(role.code), QuotedStr(role.name), QuotedStr(role.note));
    return sql + rightsInserts(kRoleRights, role.code, tree);
}

QString roleExistsSql(const QString &code)
{
    return QStringLiteral("select sp_id from sys_user_sp where sp_id=") + QuotedStr(code);
}

QString roleMembersSql(const QString &role)
{
    return QStringLiteral("SELECT * FROM sys_USER_SPA where sp_id=") + QuotedStr(role);
}

QString membersBatch(const QString &role, const std::vector<CodeChoice> &users)
{
    // All of the role's memberships are deleted first, so a user left unticked loses it. The
    // inserts keep the role-then-user order that userSaveBatch uses.
    QString sql = QStringLiteral("delete from  sys_USER_SPA where sp_id=%1;").arg(QuotedStr(role));
    for (const CodeChoice &u : users)
        if (u.chosen && !u.code.isEmpty())
            sql += QStringLiteral("insert into sys_USER_SPA VALUES (%1,%2);").arg(QuotedStr(role), QuotedStr(u.code));
    return sql;
}

} // namespace tovix::sys
