#include "modules/trade/deliveries/drawn_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"

#include <cmath>

namespace tovix::trade {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;

QString orderLineSql(DrawnSide side, const QString &partner, const QString &warehouse, const QString &search)
{
    QString base;
    QString searchPart;
    const bool sales = side == DrawnSide::Sales;
    // What was sent is summed over the lines of the partner's valid orders
    // only (the rows the list can show), not over every line ever sent.
    const QString partnerLines = QStringLiteral("(SELECT L.ID FROM %1A L INNER JOIN %1 H ON H.NOID = L.NOID AND H.T = 0 "
                                                "AND H.KH_GYS_ID = %2)")
                                     .arg(sales ? QStringLiteral("D8101") : QStringLiteral("D8201"), QuotedStr(partner));
    if (sales) {
        base = "SELECT D8101A.NOID,D8101.bdate, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID, D1003.DW_NAME, "
               "D8101A.SL, D8101A.DJ, D1801.DJ*D1801DW.ABASE AS D1801DJ, D8101A.MONEY, D8101A.ADW, "
               "convert(decimal(18,3),D1802.KC/D1801DW.ABASE) AS KC, ISNULL(TMP.SEND_SL,0) AS SEND_SL,"
               "ISNULL(TMP.RE_SL,0) AS RE_SL,D8101A.ID FROM D1801DW INNER JOIN  D1003 ON D1801DW.DW_ID = "
               "D1003.DW_ID INNER JOIN D8101A INNER JOIN  D1801 ON D8101A.WL_ID = D1801.WL_ID INNER JOIN D8101 ON "
               "D8101A.NOID = D8101.NOID AND D8101.T=0 ON D1801DW.ADW = D8101A.ADW AND D8101.KH_GYS_ID = " +
               QuotedStr(partner) + " LEFT OUTER JOIN D1802 ON D8101A.WL_ID = D1802.WL_ID AND D1802.CK_ID = " +
               QuotedStr(warehouse) +
               " LEFT OUTER JOIN (SELECT D8102A.D8101AID, SUM(D8102A.SL) AS SEND_SL, SUM(ISNULL(T.SL, 0)) AS RE_SL "
               "FROM D8102A INNER JOIN D8102 D ON D.NOID = D8102A.NOID AND D.T = 1 AND D8102A.D8101AID IN " +
               partnerLines + " LEFT OUTER JOIN (SELECT "
               "D8102AID,ISNULL(D8103A.SL, 0) AS SL FROM  D8103A INNER JOIN D8103 M ON M.NOID = D8103A.NOID AND "
               "M.T = 1 )T ON D8102A.ID = T.D8102AID GROUP BY D8102A.D8101AID ) TMP ON D8101A.ID = TMP.D8101AID "
               "where (1>0) ";
    } else {
        base = "SELECT D8201A.NOID,D8201.BDATE, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID, D1003.DW_NAME, "
               "D8201A.SL, D8201A.DJ, D1801.DJ AS D1801DJ, D8201A.MONEY, D8201A.ADW,"
               "convert(decimal(18,3),D1802.KC/D1801DW.ABASE) as KC, ISNULL(TMP.SEND_SL,0) AS SEND_SL,D8201A.ID "
               "FROM D1801DW INNER JOIN  D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D8201A INNER JOIN  D1801 "
               "ON D8201A.WL_ID = D1801.WL_ID INNER JOIN D8201 ON D8201A.NOID = D8201.NOID AND D8201.T=0 ON "
               "D1801DW.ADW = D8201A.ADW AND D8201.KH_GYS_ID = " +
               QuotedStr(partner) + " LEFT OUTER JOIN D1802 ON D8201A.WL_ID = D1802.WL_ID AND D1802.CK_ID = " +
               QuotedStr(warehouse) +
               " LEFT OUTER JOIN (SELECT D8201AID, SUM(SL) AS SEND_SL FROM D8202A  inner join d8202 on "
               "d8202a.noid=d8202.noid and d8202.t=1 AND D8202A.D8201AID IN " +
               partnerLines + " GROUP BY D8201AID) TMP ON D8201A.ID = TMP.D8201AID where (1>0) ";
    }
    if (!search.trimmed().isEmpty()) {
        const QString like = likeContains(search);
        searchPart = QStringLiteral(" and ((d1801.WL_ID like %1) or (d1801.WL_name like %1) or (d1801.pym like %1)"
                                    " or (%2.noid like %1))")
                         .arg(like, sales ? QStringLiteral("d8101a") : QStringLiteral("D8201a"));
    }
    // The open lines first, then the limit.
    return QStringLiteral("SELECT top %1 *, SL-SEND_SL AS NOSEND_SL FROM (%2%3)TMP WHERE SL>SEND_SL ORDER BY NOID, ID")
        .arg(QString::number(kOrderLineRows), base, searchPart);
}

TakenLine takeOrderLine(DrawnSide side, const OrderLine &row)
{
    TakenLine out;
    const double open = row.ordered - row.sent;
    if (side == DrawnSide::Sales) {
        if (row.stock.isNull()) {
            out.refusal = QStringLiteral("该商品在此仓库不存在!您可以选择其他仓库试试!");
            return out;
        }
        if (open <= 0) {
            out.refusal = QStringLiteral("该商品已经出完货!");
            return out;
        }
        if (row.stock.toDouble() == 0) {
            out.refusal = QStringLiteral("该商品无库存!");
            return out;
        }
        out.quantity = open;
        out.salePrice = row.price;
        out.saleAmount = row.price * open;
        out.price = row.cost;
        out.amount = row.cost * open;
        return out;
    }
    if (open <= 0) {
        out.refusal = QStringLiteral("该商品已经收货完成!");
        return out;
    }
    out.quantity = open;
    out.price = row.price;
    out.amount = row.price * open;
    return out;
}

QString placeholderLinks(ClientDataSet &lines, const QString &linkField)
{
    int counter = -1;
    for (lines.last(); !lines.bof(); lines.prior()) {
        if (lines.fieldByName("WL_ID")->asString().trimmed().isEmpty())
            return QStringLiteral("单据明细不可保存空白的商品编号!请将此行删除!");
        if (lines.fieldByName("SL")->asFloat() <= 0)
            return QStringLiteral("数量必须大于0");
        if (lines.fieldByName("NOID")->asString().trimmed().isEmpty()) {
            lines.edit();
            lines.fieldByName(linkField)->setAsInteger(--counter);
            lines.post();
        }
        if (lines.recNo() == 1)
            break;
    }
    return {};
}

QString floatText(double v) { return QString::number(v, 'g', 15); }

} // namespace tovix::trade
