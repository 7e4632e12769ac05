/*
 * Turns a ReturnSide into SQL text for the return forms. It builds the picker's source-line query,
 * the statement that moves the source lines' returned quantity and amount by a return's lines, the
 * delete template, the returnable query, and the save batch with its server-side guard. Every
 * statement that moves or counts returned quantities joins the return head with T=1, so a return
 * awaiting approval neither moves nor counts anything. returnSaveBatch fixes the order of the
 * steps: take an edited return's old lines off, save, add the new lines, then check each line
 * against what is left.
 */
#include "modules/trade/returns/return_statements.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"
#include "platform/text/delphi_format.h"

#include <QStringList>

namespace tovix::trade {

using tovix::basekit::likeContains;
using tovix::basekit::QuotedStr;
using tovix::basekit::dateRangeCondition;
using tovix::basekit::sqlInt;

// Built on the first call and returned by reference; the forms keep this reference for their
// lifetime.
const ReturnSide &salesReturn()
{
    static const ReturnSide s{.module = 204,
                              .head = "d8103",
                              .lines = "d8103a",
                              .sourceHead = "D8102",
                              .sourceLines = "d8102a",
                              .sourceId = "d8102aid",
                              .amount = "smoney",
                              .partnerMissing = "请选择客户!"};
    return s;
}

const ReturnSide &purchaseReturn()
{
    static const ReturnSide s{.module = 214,
                              .head = "d8203",
                              .lines = "d8203a",
                              .sourceHead = "D8202",
                              .sourceLines = "d8202a",
                              .sourceId = "d8202aid",
                              .amount = "money",
                              .partnerMissing = "请选择供应商!"};
    return s;
}

// The two queries differ mainly in their price columns: sales take SJ and SMONEY from the source
// line, while purchases expose the source line's DJ as SJ. DJ is the item's cost times the unit's
// ABASE, and KC is the warehouse stock divided by ABASE at three decimals; for example, 100 with
// ABASE 12 gives 8.333. Only source heads with T=1, inside the date range and of the given
// partner, are listed.
QString returnPickerSql(const ReturnSide &side, const QDate &from, const QDate &to, const QString &warehouse,
                        const QString &partner, const QString &search)
{
    QString sql;
    if (side.module == 204) {
        sql = "SELECT D8102A.ID, D8102A.NOID, D8102.BDATE, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D8102A.SL, "
              "D1801.DJ * D1801DW.ABASE AS DJ, D1003.DW_ID, D1003.DW_NAME, D8102A.ADW, D8102A.SJ, D8102A.SMONEY,"
              "convert(decimal(18,3), D1802.KC/D1801DW.ABASE) AS KC,D8102A.SL_RETURN,"
              "case D8102.C WHEN 0 then '销售出货' else '现款销售' end as T FROM D1003 INNER JOIN  D8102A INNER JOIN  "
              "D8102 ON D8102A.NOID = D8102.NOID and (D8102.T=1) AND " +
              dateRangeCondition(QStringLiteral("D8102.BDATE"), from, to) +
              " INNER JOIN D1801 ON D8102A.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON D8102A.ADW = D1801DW.ADW ON "
              "D1003.DW_ID = D1801DW.DW_ID LEFT OUTER JOIN D1802 ON D8102A.WL_ID = D1802.WL_ID AND D1802.ck_id = " +
              QuotedStr(warehouse) + " where (d8102.KH_gys_ID=" + QuotedStr(partner) + ")";
    } else {
        sql = "SELECT D8202A.ID, D8202A.NOID, D8202.BDATE, D1801.WL_ID, D1801.wl_name,D1801.WL_GG, D8202A.SL, "
              "D8202A.DJ AS SJ,D1801.DJ * D1801DW.ABASE AS DJ, D1003.DW_ID, D1003.DW_NAME,D8202A.ADW, "
              "convert(decimal(18,3),D1802.KC/D1801DW.ABASE) as KC,D8202A.SL_RETURN,"
              "case D8202.C WHEN 0 then '采购收货' else '现款采购' end as T FROM D1003 INNER JOIN D8202A INNER JOIN "
              "D8202 on D8202A.NOID = D8202.NOID and D8202.T=1 AND " +
              dateRangeCondition(QStringLiteral("D8202.BDATE"), from, to) +
              " INNER JOIN D1801 on D8202A.WL_ID = D1801.WL_ID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW on "
              "D1003.DW_ID = D1801DW.DW_ID LEFT OUTER JOIN D1802 on D8202A.WL_ID = D1802.WL_ID and D1802.ck_id = " +
              QuotedStr(warehouse) + " where (d8202.KH_gys_ID=" + QuotedStr(partner) + ")";
    }
    // The search text is trimmed only for the emptiness test; likeContains gets it as typed. The
    // source number is matched through side.sourceLines.
    if (!search.trimmed().isEmpty()) {
        const QString like = likeContains(search);
        sql += " and ((d1801.WL_ID like " + like + ") or (d1801.WL_name like " + like + ") or (d1801.pym like " + like +
               ") or (" + QString::fromLatin1(side.sourceLines) + ".noid like " + like + "))";
    }
    return sql;
}

namespace {

// "update <source> set sl_return = sl_return <op> t.sl, ... where A.T=1 ... and t.noid =<key>"
QString moveStatement(const ReturnSide &side, const QString &key, const char *op)
{
    // %1 is both the UPDATE target and the table in the WHERE, which ties each source line to the
    // return lines whose sourceId column points at it. The sign %2 applies to both the quantity
    // and the money column that side.amount names. key goes in unquoted, so callers pass either a
    // quoted number or the %S placeholder. For example, a return line of SL 4 with '+' takes
    // sl_return from 0 to 4.
    const QString src = QString::fromLatin1(side.sourceLines);
    return QStringLiteral(" update %1 set sl_return = sl_return %2 t.sl, sl_return_money = sl_return_money %2 t.%3 "
                          "FROM %4 t INNER JOIN %5 A ON A.NOID=T.NOID  where  A.T=1 AND %1.id = t.%6 and t.noid =%7")
        .arg(src, QLatin1String(op), QLatin1String(side.amount), QLatin1String(side.lines),
             QString::fromLatin1(side.head).toUpper(), QLatin1String(side.sourceId), key);
}

} // namespace

// %S stays in the text for the caller to replace with the quoted number, as withQuotedKey does in
// the tests. The move has to come before the delete, because it joins the return's lines, which go
// with the head.
QString returnDeleteTemplate(const ReturnSide &side)
{
    return moveStatement(side, QStringLiteral("%S"), "-") + ";delete from " + QString::fromLatin1(side.head) +
           " Where NOID=%S";
}

// Any negative sign subtracts; zero or a positive sign adds.
QString returnedMove(const ReturnSide &side, const QString &noid, int sign)
{
    return moveStatement(side, QuotedStr(noid), sign < 0 ? "-" : "+");
}

// An empty id list becomes IN (NULL), which matches no row and keeps the statement valid. The
// subquery adds back what the return named noid holds on each source line while it is approved;
// for a new return the number matches no line and adds 0.
QString returnableSql(const ReturnSide &side, const QString &noid, const std::vector<qint64> &sourceIds)
{
    QStringList ids;
    for (qint64 id : sourceIds)
        ids << sqlInt(id);
    if (ids.isEmpty())
        ids << QStringLiteral("NULL");
    return QStringLiteral("SELECT S.ID, S.SL - ISNULL(S.SL_RETURN,0) + ISNULL((SELECT SUM(t.SL) FROM %1 t INNER JOIN "
                          "%2 A ON A.NOID=t.NOID WHERE A.T=1 AND t.NOID=%3 AND t.%4=S.ID),0) AS CAN_RETURN "
                          "FROM %5 S WHERE S.ID IN (%6)")
        .arg(QLatin1String(side.lines), QString::fromLatin1(side.head).toUpper(), QuotedStr(noid),
             QLatin1String(side.sourceId), QLatin1String(side.sourceLines), ids.join(u','));
}

// Lines are checked in order, and the first one above its figure returns the message without
// looking at the rest. For example, 10.01 against 10 is refused, and 10 is formatted with
// qtyFormat (10.000 in the tests). A line whose source id is absent counts as 0, so any positive
// quantity on it is refused.
QString overReturnRefusal(const std::vector<ReturnLine> &lines, const std::map<qint64, double> &returnable,
                          const QString &qtyFormat)
{
    for (const ReturnLine &l : lines) {
        const auto it = returnable.find(l.sourceId);
        const double can = it == returnable.end() ? 0 : it->second;
        // compared at the quantity's decimals, as the amounts are stored
        if (l.quantity - can > 1e-9)
            return QStringLiteral("第%1行退货数量不能大于可退数量%2!")
                .arg(l.row)
                .arg(tovix::text::formatFloat(qtyFormat, can));
    }
    return {};
}

// Emits one block per line, with variable names suffixed by the row number so that the DECLAREs do
// not clash within one batch. It runs after the new lines have raised SL_RETURN, so the subquery
// adds this return's own lines back, and a missing source line reads as 0. For example, after
// another clerk's 10 and this add's 10: CAN = 10 - 20 + 10 = 0, and the message shows 0.000. The
// text is raised with RAISERROR at severity 16.
QString overReturnGuard(const ReturnSide &side, const QString &noid, const std::vector<ReturnLine> &lines,
                        int decimals)
{
    QString sql;
    for (const ReturnLine &l : lines) {
        const QString can = QStringLiteral("@CAN%1").arg(l.row), text = QStringLiteral("@OVER%1").arg(l.row);
        sql += QStringLiteral(" DECLARE %1 float; SET %1 = ISNULL((SELECT S.SL - ISNULL(S.SL_RETURN,0) + ISNULL((SELECT "
                              "SUM(t.SL) FROM %2 t INNER JOIN %3 A ON A.NOID=t.NOID WHERE A.T=1 AND t.NOID=%4 AND "
                              "t.%5=S.ID),0) FROM %6 S WHERE S.ID=%7),0);"
                              " IF %8 - %1 > 0.000000001 BEGIN DECLARE %9 nvarchar(200); SET %9 = %10 + "
                              "LTRIM(STR(%1,18,%11)) + '!'; RAISERROR('%s',16,1,%9); END;")
                   .arg(can, QLatin1String(side.lines), QString::fromLatin1(side.head).toUpper(), QuotedStr(noid),
                        QLatin1String(side.sourceId), QLatin1String(side.sourceLines), sqlInt(l.sourceId),
                        tovix::basekit::sqlQty(l.quantity).trimmed(), text,
                        QuotedStr(QStringLiteral("第%1行退货数量不能大于可退数量").arg(l.row)), QString::number(decimals));
    }
    return sql;
}

// On an edit, the old lines come off under listNumber (the number as loaded) before saveBatch
// rewrites them; the new lines are added, and the guard runs, under head.number. If the removal
// came after saveBatch, the old lines would already be replaced and their quantities would stay on
// the source line.
QString returnSaveBatch(const tovix::documents::DocumentDescriptor &d, const ReturnSide &side,
                        const tovix::documents::HeadSave &head, const std::vector<tovix::documents::SaveLine> &lines,
                        const std::vector<ReturnLine> &taken, int decimals)
{
    QString batch;
    if (head.mode == tovix::documents::SaveMode::Edit)
        batch = returnedMove(side, head.listNumber, -1) + u';';
    batch += tovix::documents::saveBatch(d, head, lines, {});
    batch += returnedMove(side, head.number, +1) + u';';
    return batch + overReturnGuard(side, head.number, taken, decimals);
}

} // namespace tovix::trade
