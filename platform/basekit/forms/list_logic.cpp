#include "platform/basekit/forms/list_logic.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::basekit {

QString composeListSql(const QString &base, const QStringList &conditions)
{
    QString sql = base;
    bool first = true;
    for (const QString &c : conditions) {
        if (c.trimmed().isEmpty())
            continue;
        sql += first ? QStringLiteral(" where ") : QStringLiteral(" and ");
        sql += c;
        first = false;
    }
    return sql;
}

QString deleteBatch(const QString &deleteTemplate, const QStringList &keys)
{
    QStringList pieces;
    for (const QString &key : keys) {
        QString s = deleteTemplate;
        const QString q = QuotedStr(key);
        s.replace(QStringLiteral("%S"), q).replace(QStringLiteral("%s"), q);
        s = s.trimmed();
        while (s.endsWith(u';'))
            s.chop(1);
        pieces << s;
    }
    return pieces.join(QStringLiteral(";\r\n"));
}

ModuleRights ModuleRights::fromText(const QString &t)
{
    ModuleRights r;
    for (size_t i = 0; i < r.flags.size(); ++i)
        r.flags[i] = int(i) < t.size() && t.at(int(i)) == u'1';
    return r;
}

ModuleRights ModuleRights::all()
{
    ModuleRights r;
    r.flags.fill(true);
    return r;
}

ModuleRights ModuleRights::operator|(const ModuleRights &o) const
{
    ModuleRights r;
    for (size_t i = 0; i < r.flags.size(); ++i)
        r.flags[i] = flags[i] || o.flags[i];
    return r;
}

QString moduleRightsSql(const QString &userId, int moduleCode)
{
    const QString cols = QStringLiteral("READER_ALL,READER_BM,READER_ME,NEW,MODIFY,DELETED,PRINTED,EXCEL,OT1,OT2,OT3");
    const QString mod = sqlInt(moduleCode);
    const QString user = QuotedStr(userId);
    return "SELECT " + cols + " FROM sys_USER_LIST WHERE USER_ID=" + user + " AND MOD_ID=" + mod +
           " UNION ALL SELECT " + cols + " FROM sys_USER_SP_LIST INNER JOIN sys_USER_SPA ON "
           "sys_USER_SP_LIST.SP_ID=sys_USER_SPA.SP_ID WHERE sys_USER_SPA.USER_ID=" + user +
           " AND sys_USER_SP_LIST.MOD_ID=" + mod;
}

} // namespace tovix::basekit
