#include "modules/base/partners/ledger_accounts.h"

#include "platform/basekit/sql_literal.h"
#include "platform/sqltext/statements.h"

namespace tovix::base {

using tovix::basekit::QuotedStr;

QString ledgerAccountSql(const QString &code, const QString &name, const QString &pym)
{
    const QString account = QuotedStr(code);
    return QStringLiteral("IF NOT EXISTS (SELECT KM_ID FROM D601 WHERE KM_ID=") + account + QStringLiteral(") ") +
           tovix::sqltext::insertStatement(QStringLiteral("D601"),
                                           {{"KM_ID", account}, {"KM_NAME", QuotedStr(name)}, {"PYM", QuotedStr(pym)}});
}

} // namespace tovix::base
