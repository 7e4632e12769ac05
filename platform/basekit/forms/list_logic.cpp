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

QString deleteBatch(const QStringList &rowStatements)
{
    QStringList pieces;
    for (const QString &statement : rowStatements) {
        QString s = statement.trimmed();
        while (s.endsWith(u';'))
            s.chop(1);
        pieces << s;
    }
    return pieces.join(QStringLiteral(";\r\n"));
}

QString deleteBatch(const QString &deleteTemplate, const QStringList &keys)
{
    QStringList statements;
    for (const QString &key : keys)
        statements << withQuotedKey(deleteTemplate, key);
    return deleteBatch(statements);
}

namespace {
const QString kOpen = QStringLiteral("【");
const QString kRefused = QStringLiteral(",不能删除!");

// Fixed text in RAISERROR's message, where % starts a mark.
QString raiseText(QString text)
{
    return text.replace(u'%', QStringLiteral("%%"));
}
} // namespace

QString keyRefusal(const QString &before, const QString &after)
{
    // "%-s" is a plain %s that the key substitution, which fills every %s
    // and %S of the template, leaves alone.
    return QStringLiteral("RAISERROR(%1,16,1,%S)").arg(QuotedStr(raiseText(before) + QStringLiteral("%-s") + raiseText(after)));
}

QString inUseMessage(const GuardedRegister &reg, const QString &key, const DeleteGuard &guard)
{
    return reg.noun + kOpen + key + QStringLiteral("】") + guard.what + kRefused;
}

QString guardedDeleteTemplate(const GuardedRegister &reg, const std::vector<DeleteGuard> &guards,
                              const QString &deleteTemplate)
{
    QString sql;
    for (const DeleteGuard &g : guards) {
        const QString value = g.of.isEmpty()
                                  ? QStringLiteral("=%S")
                                  : QStringLiteral(" IN (SELECT R.%1 FROM %2 R WHERE R.%3=%S)").arg(g.of, reg.table, reg.key);
        QString use = QStringLiteral("SELECT 1 FROM %1 U WHERE U.%2%3").arg(g.table, g.column, value);
        if (!g.where.isEmpty())
            use += QStringLiteral(" AND (%1)").arg(g.where);
        const QString refusal = g.message.isEmpty()
                                    ? keyRefusal(reg.noun + kOpen, QStringLiteral("】") + g.what + kRefused)
                                    : QStringLiteral("RAISERROR(%1,16,1)").arg(QuotedStr(raiseText(g.message)));
        sql += QStringLiteral("IF EXISTS (%1) %2;").arg(use, refusal);
    }
    return sql + deleteTemplate;
}

} // namespace tovix::basekit
