#include "modules/base/partners/cash_bank_logic.h"

#include "modules/base/register_guards.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

namespace tovix::base {

using tovix::basekit::GetPY;
using tovix::basekit::likeStartsWith;
using tovix::basekit::QuotedStr;
using tovix::basekit::sqlInt;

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

QString cashBankInsertSql(const CashBankValues &in)
{
    const CashBankValues v = normalised(in);
    const QString py = GetPY(v.name.trimmed());
    return QStringLiteral("insert into D1010 (jy_id,jy_name,PYM,CLASSID, YH_NUM, YH_NAME, KM_ID)ValueS(") +
           QuotedStr(v.number) + "," + QuotedStr(v.name) + "," + QuotedStr(py) + "," + sqlInt(v.bank ? 1 : 0) + "," +
           QuotedStr(v.bankNumber) + "," + QuotedStr(v.bankName) + "," + QuotedStr(v.ledger) +
           QStringLiteral(");\r\nIF NOT EXISTS (SELECT KM_ID FROM D601 WHERE KM_ID=") + QuotedStr(v.ledger) +
           QStringLiteral(") INSERT INTO D601 (KM_ID,KM_NAME,PYM) VALUES (") + QuotedStr(v.ledger) + "," +
           QuotedStr(v.name) + "," + QuotedStr(py) + ")";
}

QString cashBankUpdateSql(const CashBankValues &in, const QString &oldNumber)
{
    const CashBankValues v = normalised(in);
    return QStringLiteral("update D1010 set jy_name=") + QuotedStr(v.name) + ",PYM=" +
           QuotedStr(GetPY(v.name.trimmed())) + ",CLASSID=" + sqlInt(v.bank ? 1 : 0) + ",YH_NUM=" +
           QuotedStr(v.bankNumber) + ",YH_NAME=" + QuotedStr(v.bankName) + ",km_id=" + QuotedStr(v.ledger) +
           " where jy_id=" + QuotedStr(oldNumber);
}

} // namespace tovix::base
