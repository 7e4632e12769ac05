#include "cashier/sale/sale_rules.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

#include <cmath>

namespace tovix::cashier {

using basekit::convertmon;
using basekit::likeContains;
using basekit::QuotedStr;
using basekit::sqlFixed;
using basekit::sqlInt;

InputParts splitInput(const QString &text)
{
    InputParts p;
    p.t = text.trimmed();
    if (p.t.size() >= 1)
        p.p1 = p.t.left(1);
    if (p.t.size() >= 2) {
        p.p2 = p.t.left(2);
        p.r1 = p.t.mid(1);
        p.r2 = p.t.mid(2);
    }
    return p;
}

SaleCommand commandOf(const InputParts &p)
{
    if (p.p2 == QLatin1String(".."))
        return SaleCommand::BillDiscount;
    if (p.p2 == QLatin1String("++"))
        return SaleCommand::ChangeAmount;
    if (p.p2 == QLatin1String("00"))
        return SaleCommand::NoBarcodeItem;
    if (p.p2 == QLatin1String("--"))
        return SaleCommand::Redemption;
    if (p.p1 == QLatin1String("."))
        return SaleCommand::LineDiscount;
    if (p.p2 == QLatin1String("**"))
        return SaleCommand::TopUp;
    if (p.p2 == QLatin1String("*+"))
        return SaleCommand::NewMember;
    if (p.p1 == QLatin1String("*"))
        return SaleCommand::MemberCard;
    if (p.p1 == QLatin1String("/"))
        return SaleCommand::Salesman;
    if (p.p1 == QLatin1String("+"))
        return SaleCommand::Quantity;
    return SaleCommand::ItemLookup;
}

std::optional<double> readNumber(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    for (QChar c : s)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString numberText(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', 15);
}

QString inputHint(const QString &t, const TillState &till, const QString &countA, const QString &countB)
{
    if (t == QLatin1String("00"))
        return QStringLiteral("无码商品,后面输入无码商品的价格");
    if (!countA.isEmpty() && t == countA)
        return QStringLiteral("计次卡充值，请直接回车确认!");
    if (!countB.isEmpty() && t == countB)
        return QStringLiteral("计次卡消费，请直接回车确认!");
    if (t == QLatin1String("++"))
        return QStringLiteral("金额更改,后面请输入金额");
    if (t == QLatin1String("+-"))
        return QStringLiteral("退货功能,后面请输入退货数量");
    if (t == QLatin1String(".."))
        return QStringLiteral("整单打折，后面输入折扣，折扣格式 8 折-> .80");
    if (t == QLatin1String("."))
        return QStringLiteral("当前商品打折，后面输入折扣，折扣格式 8 折-> .80");
    if (t == QLatin1String("*"))
        return QStringLiteral("后面请录入 卡号，称呼，电话，生日 进行检索 ! 留空为清空本单会员号");
    if (t == QLatin1String("**"))
        return QStringLiteral("会员充值金额，后面输入充值的金额");
    if (t == QLatin1String("+"))
        return QStringLiteral("数量更改，后面输入数量 ");
    if (t == QLatin1String("/"))
        return QStringLiteral("请输入营业员号,不输为清空营业员号");
    if (till.WeighingOn && t == till.WeighPrefix)
        return QStringLiteral("称重码=标识码+商品码+价格") + till.WeighPrefix + u' '
               + QString(qMax(0, till.WeighItemDigits), u'9') + u' ' + QString(qMax(0, till.WeighPriceDigits), u'9');
    return {};
}

std::optional<WeighCode> parseWeighCode(const QString &text, const TillState &till, int method, int decimals)
{
    const InputParts parts = splitInput(text);
    if (!till.WeighingOn || parts.p2.isEmpty() || parts.p2 != till.WeighPrefix)
        return std::nullopt;
    WeighCode w;
    QString price = text.mid(till.WeighPrefix.size() + till.WeighItemDigits);
    if (price.size() < 3) {
        w.error = QStringLiteral("单价位不足三位");
        return w;
    }
    price = price.left(till.WeighPriceDigits);
    if (price.size() > 3)
        price.insert(price.size() - 2, u'.');
    const auto value = readNumber(price);
    if (!value) {
        w.error = QStringLiteral("条码单价位无法转换");
        return w;
    }
    w.price = convertmon(method, decimals, *value);
    w.itemCode = parts.t.mid(2, till.WeighItemDigits);
    return w;
}

void applyDiscount(double &zk, double &dj, double &money, double odj, double sl, double percent, int method)
{
    zk = convertmon(1, 2, percent / 100);
    dj = convertmon(method, 2, odj * zk);
    money = convertmon(method, 2, sl * dj);
}

bool applyAmount(double &sl, double &dj, double &zk, double &money, double odj, double amount, int method)
{
    if (!(amount > 0))
        return false;
    money = convertmon(method, 2, amount);
    if (sl > 0)
        dj = convertmon(1, 2, amount / sl);
    if (odj > 0)
        zk = convertmon(1, 2, dj / odj);
    if (sl < 0)
        sl = -sl;
    return true;
}

void applyQuantity(double &sl, double &money, double dj, double quantity, int method)
{
    sl = convertmon(1, 2, quantity);
    money = convertmon(method, 2, sl * dj);
}

bool quantityAllowed(double q)
{
    return !(q > -0.01 && q < 0.01);
}

std::optional<double> countCardPackage(const std::vector<TillState::CountCardPrice> &packages, double quantity)
{
    for (const auto &p : packages)
        if (numberText(p.C) == numberText(quantity))
            return p.M;
    return std::nullopt;
}

void repriceLine(double &dj, double &money, double &zk, double sl, double odj, double sj, double vipsj,
                 bool memberPrice, int method)
{
    dj = memberPrice ? vipsj : sj;
    money = convertmon(method, 2, sl * dj);
    zk = odj == 0 ? 0 : convertmon(1, 2, dj / odj);
}

NewLinePrice priceNewLine(const ItemRow &row, bool memberPrice)
{
    NewLinePrice p;
    p.DJ = memberPrice ? row.VIPSJ : row.SJ;
    switch (row.I) {
    case 0:
        p.ZK = 1;
        if (p.DJ != row.ODJ && row.ODJ != 0)
            p.ZK = convertmon(1, 2, p.DJ / row.ODJ);
        break;
    case 1:
        p.ZK = row.ODJ > 0 ? convertmon(1, 2, p.DJ / row.ODJ) : 0;
        break;
    case 2:
    case 3:
        p.ZK = memberPrice ? row.VIPSJT : row.SJT;
        break;
    default:
        break;
    }
    return p;
}

QString itemPrepSql(const QString &code)
{
    // The scan for barcodes that contain the code runs only when the exact
    // barcode is not there: SQLite would test the NOT EXISTS on every row
    // it scans, so the IF decides before the scan starts.
    return QStringLiteral("delete from d1801dwtmp;insert into d1801dwtmp select * from d1801dw where (D1801DW.tm=")
           + QuotedStr(code) + QStringLiteral(");")
           + QStringLiteral("if not exists(select * from d1801dwtmp) "
                            "insert into d1801dwtmp select * from (select * from d1801dw where (D1801DW.tm like ")
           + likeContains(code) + QStringLiteral(") ORDER BY TM limit 20) aa  where not exists(select * from d1801dwtmp);");
}

QString itemLocalSql(const std::vector<qint64> *units)
{
    // Restricted to the units found, the price view is read for them alone
    // (a list of numbers reaches into the view's branches; a join does not).
    QString only;
    if (units) {
        QStringList list;
        for (qint64 adw : *units)
            list << sqlInt(adw);
        only = QStringLiteral(" WHERE ADW IN (") + (list.isEmpty() ? QStringLiteral("NULL") : list.join(u',')) +
               QStringLiteral(")");
    }
    return QStringLiteral(
               "SELECT * FROM (SELECT D1801.WL_ID,D1801dw.tm, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW, "
               "D1003.DW_ID,D1003.DW_NAME, D1801DW.ABASE, D1801DW.SJ AS ODJ, A.SJ, A.VIPSJ, A.SJT, A.VIPSJT, A.I, "
               "D704C.FNAME FROM (select d1801dw.* from d1801dwtmp d1801dw inner join d1801 on "
               "d1801dw.wl_id=d1801.wl_id) d1801dw  INNER JOIN D1801 ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 "
               "ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN (SELECT V704.findex, V704.I, V704.ADW, V704.SJ, V704.VIPSJ, "
               "V704.SJT, V704.VIPSJT FROM (SELECT ADW, MAX(findex) AS findex FROM V704")
           + only + QStringLiteral(" GROUP BY ADW) A INNER JOIN ")
           + (units ? QStringLiteral("(SELECT * FROM V704") + only + QStringLiteral(") V704")
                    : QStringLiteral("V704"))
           + QStringLiteral(" ON A.ADW = V704.ADW AND A.findex = V704.findex ) A ON A.ADW = D1801DW.ADW INNER JOIN "
                            "D704C ON D704C.FINDEX = A.I ) TMP ");
}

QString itemUnitsSql()
{
    return QStringLiteral("select distinct ADW from d1801dwtmp");
}

QString itemServerSql(const QString &code, const QString &terminalId)
{
    return QStringLiteral("EXEC SYS_POS @TM=") + QuotedStr(code.trimmed()) + QStringLiteral(",@ZD_ID=")
           + QuotedStr(terminalId);
}

QString memberSearchSql(const QString &r)
{
    const QString like = likeContains(r);
    return QStringLiteral("SELECT * FROM D702 WHERE (T = 0) AND (VIPID = ") + QuotedStr(r) + QStringLiteral(")")
           + QStringLiteral(" union  SELECT  * FROM D702 WHERE (T = 0) AND (VIPID like ") + like + QStringLiteral(")")
           + QStringLiteral(" union  SELECT  * FROM D702 WHERE (T = 0) AND (VIPTEL like ") + like + QStringLiteral(")")
           + QStringLiteral(" union  SELECT  * FROM D702 WHERE (T = 0) AND (VIPNAME like ") + like
           + QStringLiteral(")") + QStringLiteral(" union  SELECT  * FROM D702 WHERE (T = 0) AND (BIRDATE like ")
           + like + QStringLiteral(")") + QStringLiteral(" order by vipid ");
}

QString salesmanSql(const QString &code)
{
    return QStringLiteral("SELECT * FROM D1101 WHERE (T=0) AND (yw_id=") + QuotedStr(code) + QStringLiteral(")");
}

QString lastBillNumberSql(const QString &terminalId)
{
    return QStringLiteral("select max(NOID) AS NOID FROM D712 WHERE ZD_ID=") + QuotedStr(terminalId);
}

QString billHeadSql(const QString &number, const QString &terminalId)
{
    return QStringLiteral("SELECT D712.VIPID, D712.s1, SYS_USER.USER_ID,SYS_USER.USER_NAME FROM D712 INNER JOIN "
                          "SYS_USER ON D712.USER_ID = SYS_USER.USER_ID WHERE (D712.NOID=")
           + QuotedStr(number) + QStringLiteral(") and (D712.ZD_ID=") + QuotedStr(terminalId) + QStringLiteral(")");
}

QString billLinesSql(const QString &number, bool reprint)
{
    // Lines whose promotion kind has no name and lines of no listed item
    // (points redemption) are kept, so the lines add up to the bill.
    return QStringLiteral(
               " SELECT *,dj as sj,dj as vipsj FROM (SELECT d712a.VIPF,d712a.noid,d1801.wl_id,d1801dw.tm,"
               "d1801.wl_name,d1801.wl_gg,d712a.adw, d1003.dw_id,d1003.dw_name,d712a.sl,d712a.dj,d712a.zk,"
               "d712a.money,d712a.note,d712a.xh,d712a.I,d712a.ODJ,D704C.FNAME   FROM D712A INNER JOIN D1801 ON "
               "D1801.WL_ID = D712A.WL_ID INNER JOIN  D1801DW ON D1801DW.ADW = D712A.ADW INNER JOIN  D1003 ON "
               "D1801DW.DW_ID = D1003.DW_ID LEFT JOIN  D704C ON D704C.FINDEX = d712a.I  union all SELECT "
               "d712a.VIPF,d712a.noid,d712a.wl_id,null as tm,d1801.wl_name,d1801.wl_gg,d712a.adw,null,null, "
               "d712a.sl,d712a.dj,d712a.zk,d712a.money,d712a.note,")
           + (reprint ? QStringLiteral("d712a.xh,0,0,NULL") : QStringLiteral("d712a.xh,d712a.I,d712a.ODJ,NULL"))
           + QStringLiteral(" FROM d712a LEFT JOIN d1801 ON d1801.wl_id = d712a.wl_id WHERE d712a.adw is null) "
                            "TMP WHERE NOID=")
           + QuotedStr(number);
}

QString unlockSql(const QString &userId, const QString &digest)
{
    return QStringLiteral("SELECT USER_ID FROM SYS_USER WHERE USER_ID=") + QuotedStr(userId)
           + QStringLiteral(" AND PASSWORD=") + QuotedStr(digest);
}

QString topUpSql(const TopUpBatch &b)
{
    const QString amount = sqlFixed(b.amount, 4).trimmed();
    QString s = QStringLiteral("INSERT INTO D712 (M,NOID, CK_ID,ZD_ID, CLASSID, VIPID, BDATE,USER_ID,S1,S2,S3,S4,S5,"
                               "S6,S7,NOTE) VALUES (1,")
                + QuotedStr(b.billNumber) + u',' + QuotedStr(b.warehouseId) + u',' + QuotedStr(b.terminalId)
                + QStringLiteral(",'1',") + QuotedStr(b.memberCard) + QStringLiteral(",GETDATE(),")
                + QuotedStr(b.userId);
    for (const PaymentColumn &c : kPaymentColumns)
        s += u',' + sqlFixed(b.payment.*c.amount, 4).trimmed();
    s += QStringLiteral(",null);update d702 set VIPM=VIPM+") + amount + QStringLiteral(" where vipid=")
         + QuotedStr(b.memberCard) + u';';
    s += QStringLiteral("INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, i, oDJ, DJ, MONEY, ZK, NOTE) VALUES (")
         + QuotedStr(b.billNumber) + QStringLiteral(",'000','1',NULL,NULL,'1',0,") + amount + u',' + amount + u','
         + amount + QStringLiteral(",'1',' ');");
    return s;
}

HotKeyAction hotKeyAction(const HotKeyState &s)
{
    if (!s.loggedIn || s.hotKeyIndex <= 0 || s.virtualKey != s.hotKeyIndex + 111)
        return HotKeyAction::Ignore;
    if (!s.visible)
        return HotKeyAction::Restore;
    if (s.dialogShowing || s.inKeyHandler)
        return HotKeyAction::Ignore;
    return s.minimised ? HotKeyAction::Restore : HotKeyAction::Minimise;
}

} // namespace tovix::cashier
