#pragma once
// Cash and bank accounts: each names one ledger account of its class,
// "1001" for cash and "1002" for bank.
#include <QString>

namespace tovix::base {

inline constexpr int kCashBankModule = 122;

struct CashBankValues {
    QString number, name;
    bool bank = true;
    QString bankNumber, bankName; // kept for bank accounts only
    QString ledger;
};

// "1002" for bank, "1001" for cash.
QString ledgerClass(bool bank);
// "银行存款" or "现金".
QString cashBankClassName(bool bank);

QString cashBankListSql();
QString cashBankDeleteTemplate();
QString cashBankExistsSql(const QString &number);
// Condition of the ledger pick list: the accounts of the class.
QString ledgerHintCondition(bool bank);
// Query of the ledger check: the account exists and lies under its class.
QString ledgerCheckSql(const QString &account, bool bank);

// A cash account keeps no bank number or bank name.
CashBankValues normalised(CashBankValues v);

// Insert of a new account with the ledger row of its new code (only when
// that code is not there yet).
QString cashBankInsertSql(const CashBankValues &v);
QString cashBankUpdateSql(const CashBankValues &v, const QString &oldNumber);

} // namespace tovix::base
