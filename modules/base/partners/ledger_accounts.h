#pragma once
// The ledger accounts (D601) the partners and the cash and bank accounts
// bring with them.
#include <QString>

namespace tovix::base {

// Inserts the account under its owner's name and pinyin, only when no
// account has its code yet.
QString ledgerAccountSql(const QString &code, const QString &name, const QString &pym);

} // namespace tovix::base
