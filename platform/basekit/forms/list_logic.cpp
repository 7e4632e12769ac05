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

} // namespace tovix::basekit
