#include "modules/base/partners/cash_bank_logic.h"

#include "modules/base/common/register_guards.h"
#include "modules/base/partners/ledger_accounts.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/sqltext/statements.h"

namespace tovix::base {

using tovix::basekit::GetPY;
using tovix::basekit::likeStartsWith;
using tovix::basekit::QuotedStr;
using tovix::basekit::sqlInt;
using tovix::sqltext::ColumnValue;
using tovix::sqltext::insertStatement;
using tovix::sqltext::updateStatement;

QString ledgerClass(bool bank) { return bank ? QStringLiteral("1002") : QStringLiteral("1001"); }

QString cashBankClassName(bool bank) { return bank ? QStringLiteral("银行存款") : QStringLiteral("现金"); }

QString cashBankListSql()
{
    return QStringLiteral("SELECT JY_ID, JY_NAME, PYM, CLASSID, YH_NUM, YH_NAME, KM_ID  ,CASE CLASSID WHEN 0 THEN "
                          "'现金' WHEN 1 THEN '银行存款' WHEN 2 THEN '系统使用' END AS CLSNAME FROM D1010");
}

QString cashBankDeleteTemplate()
{
    // The system's own account (class 2, return set-off) stays.
    const std::vector<DeleteGuard> guards =
        documentsUsing("JY_ID", {"D631", "D641", "D8102", "D8103", "D8202", "D8203"},
                       {{.table = QStringLiteral("D1010"), .column = QStringLiteral("JY_ID"),
                         .what = QStringLiteral("是系统使用的帐户"), .where = QStringLiteral("U.CLASSID=2")}});
    return tovix::basekit::guardedDeleteTemplate({QStringLiteral("D1010"), QStringLiteral("JY_ID"), QStringLiteral("帐户")},
                                                 guards, QStringLiteral("delete from D1010 Where JY_id=%S;"));
}

QString cashBankExistsSql(const QString &number)
{
    return QStringLiteral("select jy_id from D1010 where jy_id=") + QuotedStr(number);
}

QString ledgerHintCondition(bool bank)
{
    return QStringLiteral(" km_id like ") + likeStartsWith(ledgerClass(bank));
}

QString ledgerCheckSql(const QString &account, bool bank)
{
    return QStringLiteral("select km_id from d601 where (km_id=") + QuotedStr(account) +
           QStringLiteral(") and (km_id like ") + likeStartsWith(ledgerClass(bank)) + QStringLiteral(")");
}

CashBankValues normalised(CashBankValues v)
{
    if (!v.bank) {
        v.bankNumber.clear();
        v.bankName.clear();
    }
    return v;
}

namespace {

// The columns the card writes on insert and update alike.
std::vector<ColumnValue> cashBankRow(const CashBankValues &v)
{
    return {{"jy_name", QuotedStr(v.name)},      {"PYM", QuotedStr(GetPY(v.name.trimmed()))},
            {"CLASSID", sqlInt(v.bank ? 1 : 0)}, {"YH_NUM", QuotedStr(v.bankNumber)},
            {"YH_NAME", QuotedStr(v.bankName)},  {"KM_ID", QuotedStr(v.ledger)}};
}

} // namespace

QString cashBankInsertSql(const CashBankValues &in)
{
    const CashBankValues v = normalised(in);
    std::vector<ColumnValue> row{{"jy_id", QuotedStr(v.number)}};
    const std::vector<ColumnValue> rest = cashBankRow(v);
    row.insert(row.end(), rest.begin(), rest.end());
    return insertStatement(QStringLiteral("D1010"), row) + QStringLiteral(";\r\n") +
           ledgerAccountSql(v.ledger, v.name, GetPY(v.name.trimmed()));
}

QString cashBankUpdateSql(const CashBankValues &in, const QString &oldNumber)
{
    return updateStatement(QStringLiteral("D1010"), cashBankRow(normalised(in)), {"jy_id", QuotedStr(oldNumber)});
}

} // namespace tovix::base
