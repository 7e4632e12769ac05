/*
 * Builds the SQL calls behind the sales, purchase and quotation detail reports, and the
 * descriptors that present them. Each side's descriptor holds a statement callback that passes the
 * user's options and grouping tag to detailStatement. That function checks the selections, takes
 * the group columns from detailColumns, and assembles a movement, order or quotation call along
 * with the caption shown above the grid. The movement calls union their parts inside an exec SYS_M
 * wrapper that joins the #TCK table placed before them and drops it at the end. The templates
 * describe the grid columns and the paired unit columns of each source.
 */
#include "modules/trade/reports/report_statements.h"

#include "modules/trade/reports/report_text.h"
#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/forms/lookup_kinds.h"

namespace tovix::trade {

using namespace reporttext;
using reports::DetailSource;
using tovix::basekit::ColumnDescription;
using tovix::basekit::QuotedStr;
namespace records = tovix::basekit::records;

namespace {

// Three text fragments spliced into a statement: lines goes into the select list after the
// department name, while key and name become the oid and oname columns that the movement and order
// calls sort by.
struct DetailGroupColumns {
    QString lines, key, name;
};

// The line columns and the group key and name for a grouping Tag; empty when
// the Tag has none for the source.
DetailGroupColumns detailColumns(const DetailSide &side, bool movements, int tag)
{
    // The side's partner table, for example D1102 for sales, so tag 1 groups by D1102.KH_GYS_ID as
    // oid.
    const QString p = QString::fromLatin1(side.partnerTable);
    const QString items = QStringLiteral("d1801.wl_id, d1801.wl_name+isnull(d1801.wl_gg,'') AS WL_NAME");
    // Movement sources accept tags 1 to 4. Tag 2 swaps roles: the partner columns go into the line
    // fragment and the item becomes the group.
    if (movements) {
        switch (tag) {
        case 1:
            return {items, p + ".KH_GYS_ID AS oid", p + ".KG_NAME AS oname"};
        case 2:
            return {p + ".KH_GYS_ID, " + p + ".KG_NAME", "d1801.wl_id AS oid", "d1801.wl_name AS oname"};
        case 3:
            return {items, "D1101.YW_ID AS oid", "D1101.YW_NAME oname"};
        case 4:
            return {items, "D1007.CK_ID AS oid", "D1007.CK_NAME oname"};
        default:
            return {};
        }
    }
    // Order sources have no tag 4, so a warehouse grouping returns the empty set and
    // detailStatement gives back an empty statement. The partner columns are lowercased here, for
    // example d1102.kh_gys_id AS oid.
    switch (tag) {
    case 1:
        return {QStringLiteral("d1801.wl_id,d1801.wl_name+isnull(d1801.wl_gg,'')AS wl_name"),
                p.toLower() + ".kh_gys_id AS oid", p.toLower() + ".kg_name AS oname"};
    case 2:
        return {p + ".KH_GYS_ID, " + p + ".KG_NAME", "d1801.wl_id AS oid", "d1801.wl_name AS oname"};
    case 3:
        return {QStringLiteral("d1801.wl_id,d1801.wl_name+isnull(d1801.wl_gg,'') AS wl_name"), "D1101.YW_ID AS oid",
                "D1101.YW_name AS oname"};
    default:
        return {};
    }
}

// Returns the reportDates condition over <table>.bdate with a leading " and ", so it can follow an
// existing where clause.
QString range(const char *table, const DetailOptions &o)
{
    return " and " + reports::reportDates(QLatin1String(table) + QStringLiteral(".bdate"), o.from, o.to).condition;
}

// Opens the unit join chain for a line table. Nested joins tie each line row to its item and unit
// rows. The text ends in INNER JOIN, so the caller must append the header table and its ON clause
// next.
QString unitJoins(const char *lines)
{
    return QStringLiteral(" FROM d1801dw INNER JOIN d1801 INNER JOIN %1 ON d1801.wl_id = %1.wl_id ON"
                          " d1801dw.adw = %1.adw INNER JOIN")
        .arg(QLatin1String(lines));
}

// Joins each item's second unit row, aliased d1801dw_1 and restricted by the callers to t = 1,
// plus the names of both units. It also ends in INNER JOIN, so the department join has to follow
// it.
const char *const kBaseUnitJoins = " d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN"
                                   " d1801dw d1801dw_1 ON d1801.wl_id = d1801dw_1.wl_id INNER JOIN"
                                   " d1003 d1003_1 ON d1801dw_1.dw_id = d1003_1.dw_id INNER JOIN";

QString salesMovementCall(const DetailOptions &o, const DetailGroupColumns &g, const QString &cond)
{
    // Collects one or two SELECTs; the second is preceded by UNION ALL only when the first was
    // emitted.
    QString parts;
    const bool cash = o.kinds[0], delivery = o.kinds[1];
    // kinds[0] and kinds[1] share the first SELECT over d8102, which exposes c+10 as its type
    // column t.
    if (cash || delivery) {
        parts += " SELECT d8102.c+10 as t,d8102.bdate,d8102.noid,convert(varchar(20),null) as GYS_NOID,d1008.bm_name," +
                 g.lines +
                 " ,d8102a.sl,d8102a.sj,"
                 " convert(decimal(18,3),d8102a.smoney / (d8102a.sl * d1801dw.abase)) AS dj_base,d1003.dw_name,"
                 " d8102a.sl * d1801dw.abase AS sl_base,d1003_1.dw_name AS dw_base,"
                 " d8102a.smoney,0 AS money_send,0.00 as zk," +
                 g.key + "," + g.name + unitJoins("d8102a") + " d8102 ON d8102a.noid = d8102.noid INNER JOIN" +
                 QLatin1String(kBaseUnitJoins) +
                 " d1101 ON d8102.yw_id = d1101.yw_id INNER JOIN"
                 " d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN"
                 " d1102 ON d8102.kh_gys_id = d1102.kh_gys_id INNER JOIN"
                 " d1007 ON d8102.ck_id = d1007.ck_id INNER JOIN"
                 " #TCK ON #TCK.ck_id = d1007.ck_id"
                 " where (d1801dw_1.t = 1) and (D8102.T = 1) " +
                 cond + range("d8102", o);
        // When exactly one of the two is ticked, the C flag narrows the rows. Cash alone adds
        // D8102.C = 1, the other alone adds D8102.C = 0, and both ticked adds nothing.
        if (cash != delivery)
            parts += cash ? QStringLiteral(" and (D8102.C = 1) ") : QStringLiteral(" and (D8102.C = 0) ");
    }
    // kinds[2] reads d8103 with a fixed t of 12 and negates quantity, base quantity and amount, so
    // these rows carry negative values.
    if (o.kinds[2]) {
        if (cash || delivery)
            parts += QStringLiteral(" UNION ALL");
        parts += " SELECT 12 AS t,d8103.bdate,d8103.noid,convert(varchar(20),null) as GYS_NOID,d1008.bm_name," +
                 g.lines +
                 " ,0 - d8103a.sl AS sl,d8103a.sj,"
                 " convert(decimal(18,3),d8103a.smoney / (d8103a.sl * d1801dw.abase)) AS dj_base,d1003.dw_name,"
                 " 0 - d8103a.sl * d1801dw.abase AS sl_base,d1003_1.dw_name AS dw_base,"
                 " 0-d8103a.smoney AS SMON,0 AS money_send,0.00 as zk," +
                 g.key + "," + g.name + unitJoins("d8103a") + " d8103 ON d8103a.noid = d8103.noid INNER JOIN" +
                 QLatin1String(kBaseUnitJoins) +
                 " d1101 ON d8103.yw_id = d1101.yw_id INNER JOIN"
                 " d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN"
                 " d1102 ON d8103.kh_gys_id = d1102.kh_gys_id INNER JOIN"
                 " d1007 ON d8103.ck_id = d1007.ck_id INNER JOIN"
                 " #TCK ON #TCK.ck_id = d1007.ck_id"
                 " where (d1801dw_1.t = 1) " +
                 cond + range("d8103", o);
    }
    // The union is wrapped in an outer SELECT ordered by oid, bdate, noid and passed quoted as
    // @sqltext. The trailing DROP TABLE #TCK sits inside that text, after the SELECT.
    return "exec SYS_M @PARAM=1,@sqltext=" +
           QuotedStr(" SELECT * FROM (" + parts + ") TMP order by oid,bdate,noid;DROP TABLE #TCK ");
}

// Same shape as the sales call, over d8202 and d8203, with the partner joined through D1103 and
// the supplier's note number kept. Here the date range comes before the filter terms.
QString purchaseMovementCall(const DetailOptions &o, const DetailGroupColumns &g, const QString &cond)
{
    QString parts;
    const bool cash = o.kinds[0], receipt = o.kinds[1];
    if (cash || receipt) {
        parts += " SELECT d8202.c,d8202.bdate,d8202.noid,d8202.gys_noid,d1008.bm_name," + g.lines +
                 ",d8202a.sl,d8202a.dj,"
                 "convert(decimal(18,3), D8202A.MONEY / (D8202A.SL * D1801DW.ABASE)) as dj_base,d1003.dw_name,"
                 " d8202a.sl * d1801dw.abase AS sl_base,d1003_1.dw_name AS dw_base,"
                 " d8202a.money,0 AS money_send,0.00 as zk," +
                 g.key + "," + g.name + unitJoins("d8202a") + " d8202 ON d8202a.noid = d8202.noid INNER JOIN" +
                 QLatin1String(kBaseUnitJoins) +
                 " d1101 ON d8202.yw_id = d1101.yw_id INNER JOIN"
                 " d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN "
                 " D1103 ON D8202.KH_GYS_ID = D1103.KH_GYS_ID  INNER JOIN "
                 " D1007 ON D8202.CK_ID = D1007.CK_ID INNER JOIN"
                 " #TCK ON #TCK.ck_id = d1007.ck_id"
                 " where (d1801dw_1.t = 1)  and (d8202.t = 1) " +
                 range("d8202", o) + " " + cond;
        // Same one-of-two rule as the sales side, applied to D8202.C.
        if (cash != receipt)
            parts += cash ? QStringLiteral(" and (D8202.C = 1) ") : QStringLiteral(" and (D8202.C = 0) ");
    }
    if (o.kinds[2]) {
        if (cash || receipt)
            parts += QStringLiteral(" UNION ALL");
        // Returns are limited to D8203.T=1. The literal already ends in AND, so range(...).mid(5)
        // drops the five characters of " and " and keeps only the condition.
        parts += " SELECT 2 AS t,D8203.bdate,D8203.noid,convert(varchar(20),null) as GYS_NOID,d1008.bm_name," +
                 g.lines +
                 ",0-D8203a.sl as sl,D8203a.sj as dj,"
                 " convert(decimal(18,3),D8203A.SMONEY/(D8203A.SL * D1801DW.ABASE)) AS DJ_BASE,d1003.dw_name,"
                 "0-( D8203a.sl * d1801dw.abase) AS sl_base,d1003_1.dw_name AS dw_base,"
                 " 0-D8203a.Smoney as money,0 AS money_send,0.00 as zk," +
                 g.key + "," + g.name + unitJoins("d8203a") + " d8203 ON d8203a.noid = d8203.noid INNER JOIN" +
                 QLatin1String(kBaseUnitJoins) +
                 " d1101 ON d8203.yw_id = d1101.yw_id INNER JOIN"
                 " d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN "
                 " D1103 ON D8203.KH_GYS_ID = D1103.KH_GYS_ID  INNER JOIN "
                 " D1007 ON D8203.CK_ID = D1007.CK_ID INNER JOIN"
                 " #TCK ON #TCK.ck_id = d1007.ck_id"
                 " where (d1801dw_1.t = 1) and (D8203.T=1) AND " +
                 range("d8203", o).mid(5) + cond;
    }
    // When cost is hidden, ",@PARAM1=0" is appended after @PARAM=1; with costVisible set, nothing
    // is added.
    return QStringLiteral("exec SYS_M @PARAM=1") + (o.costVisible ? QString() : QStringLiteral(",@PARAM1=0")) +
           ",@sqltext=" + QuotedStr(" SELECT * FROM (" + parts + ") TMP order by oid,bdate,noid;DROP TABLE #TCK ");
}

// Builds the order report over header h (D8101 or D8201), its "a" line table, and per-line shipped
// totals from subquery S. Lines with nothing shipped get zero through ISNULL. On the purchase
// side, S only counts D8202 rows with T=1.
QString orderCall(const DetailSide &side, const DetailOptions &o, const DetailGroupColumns &g, const QString &cond)
{
    const bool sales = side.kind == DetailKind::Sales;
    const QString h = sales ? QStringLiteral("D8101") : QStringLiteral("D8201");
    const QString p = QString::fromLatin1(side.partnerTable);
    QString q = "SELECT * FROM (SELECT " + h + ".bdate," + h + "a.noid,d1008.bm_name," + g.lines + " ,d1003.dw_name,"
                "d1003_1.dw_name AS dw_base," + h + "a.sl, d1801dw.abase * " + h + "a.sl AS base_sl," + h +
                "a.money, ISNULL(S.sl_send,0) AS SL_SEND,ISNULL(d1801dw.abase * S.sl_send,0) AS base_sl_send,"
                " ISNULL(S.money_send,0)  AS SL_SEND_money," +
                g.key + "," + g.name + " FROM " + h + "a INNER JOIN d1801 ON " + h +
                "a.wl_id = d1801.wl_id INNER JOIN d1801dw ON " + h +
                "a.adw = d1801dw.adw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN " + h + " ON " + h +
                "a.noid = " + h + ".noid INNER JOIN " + p + " ON " + h + ".kh_gys_id = " + p +
                ".kh_gys_id INNER JOIN d1101 ON " + h + ".yw_id = d1101.yw_id INNER JOIN"
                " d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN d1801dw d1801dw_1 ON d1801.wl_id = d1801dw_1.wl_id "
                "INNER JOIN d1003 d1003_1 ON d1801dw_1.dw_id = d1003_1.dw_id LEFT OUTER JOIN  " +
                (sales ? QStringLiteral(" (SELECT D8101AID AS ID, SUM(SL) AS SL_SEND, SUM(SMONEY)AS MONEY_SEND "
                                        " FROM D8102A GROUP BY D8101AID) S ON D8101A.ID = S.ID")
                       : QStringLiteral(" (SELECT D8201AID AS ID, SUM(SL) AS SL_SEND, SUM(MONEY)AS MONEY_SEND "
                                        " FROM D8202A INNER JOIN D8202 ON D8202A.NOID=D8202.NOID AND D8202.T=1 GROUP BY "
                                        "D8201AID) S ON D8201A.ID = S.ID")) +
                " where (d1801dw_1.t = 1) " + cond;
    // The header's t flag is filtered only when exactly one of states[2] and states[3] is set.
    // states[2] alone gives t=0 and states[3] alone gives t=1; both set leaves t unfiltered.
    if (o.states[2] != o.states[3])
        q += o.states[2] ? " and (" + h + ".t=0) " : " and (" + h + ".t=1) ";
    // The date condition closes the inner select as tmp, so the following filter can test the
    // SL_SEND alias from outside it.
    q += " and " + reports::reportDates(h + QStringLiteral(".bdate"), o.from, o.to).condition + ")tmp  ";
    // Same rule for completion: states[0] alone keeps lines with sl_send>=sl, and states[1] alone
    // keeps sl>sl_send. For example, a line ordered 10 and shipped 4 passes only the second.
    if (o.states[0] != o.states[1])
        q += o.states[0] ? QStringLiteral(" where (sl_send>=sl) ") : QStringLiteral(" where (sl>sl_send) ");
    q += QStringLiteral("order by oid,bdate,noid ");
    // Here the cost switch goes before @sqltext as "@PARAM1=0,", and no @PARAM=1 is passed.
    return QStringLiteral("exec SYS_M ") + (o.costVisible ? QString() : QStringLiteral("@PARAM1=0,")) +
           "@sqltext=" + QuotedStr(q);
}

// Builds the quotation listing over D8100. The tag picks the extra id and WL_NAME pair from
// groups, so it must be 1 to 3, which detailStatement checks first.
QString quotationCall(const DetailOptions &o, int tag, const QString &cond)
{
    // Indexed by tag - 1. With the quotation groupings, BTN3 sends tag 2 and adds "D1101.YW_ID,
    // D1101.YW_NAME AS WL_NAME".
    const char *groups[] = {"D1102.KH_GYS_ID, D1102.KG_NAME AS WL_NAME", "D1101.YW_ID, D1101.YW_NAME AS WL_NAME",
                            "d1801.wl_id, d1801.wl_name "};
    const QString q = " SELECT D8100.BDATE, D8100A.NOID, D1102.KH_GYS_ID, D1102.KG_NAME,"
                      "D1101.YW_ID, D1101.YW_NAME, D1801.WL_ID, D1801DW.TM, D1801.WL_NAME,"
                      "D1801.WL_GG, D1003.DW_NAME, D8100A.DJ AS SJ, " +
                      QLatin1String(groups[tag - 1]) +
                      " FROM D8100A INNER JOIN D1801 ON D8100A.WL_ID = D1801.WL_ID INNER JOIN "
                      "D1801DW ON D8100A.ADW = D1801DW.ADW INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN "
                      "D8100 ON D8100A.NOID = D8100.NOID INNER JOIN D1102 ON D8100.KH_GYS_ID = D1102.KH_GYS_ID "
                      "INNER JOIN D1101 ON D8100.YW_ID = D1101.YW_ID  where (D1801DW.t=1) " +
                      cond +
                      " AND " + reports::reportDates(QStringLiteral("D8100.bdate"), o.from, o.to).condition;
    // Quotations go through SYS_MX, with no #TCK table and no cost switch.
    return "exec SYS_MX @sqltext=" + QuotedStr(q);
}


// The call of a side for the options (the dates already checked).
ReportStatement detailStatement(const DetailSide &side, const DetailOptions &o, int tag, const QString &buttonCaption)
{
    // Stays empty for tags with no columns. A refusal text without sql marks selections that
    // cannot run.
    ReportStatement out;
    // Only the caption part of reportDates is used, so it is built from an empty column name.
    const QString dates = reports::reportDates(QString(), o.from, o.to).caption;
    if (side.kind == DetailKind::Quotations) {
        // Out-of-range tags return the empty statement, which also keeps groups[tag - 1] in
        // bounds.
        if (tag < 1 || tag > 3)
            return out;
        // Quotations filter with the report's own filterColumns rather than those of a source.
        out.sql = quotationCall(o, tag, reports::filterTerms(side.report.filter, side.report.filterColumns, o));
        out.caption = dates +
                      (o.baseUnits ? QStringLiteral("  ●单位:<主单位>") : QStringLiteral("  ●单位:<单据单位>"));
        return out;
    }
    const bool sales = side.kind == DetailKind::Sales;
    const DetailGroupColumns g = detailColumns(side, o.movements, tag);
    // An empty key means the tag has no grouping for this source, such as tag 4 on orders.
    if (g.key.isEmpty())
        return out;
    // sources[0] is the movement template and sources[1] the order template, in the order the side
    // descriptors list them, so the filter terms name the right table columns.
    const QString cond =
        reports::filterTerms(side.report.filter, side.report.sources.at(o.movements ? 0 : 1).filterColumns, o);
    QString caption = QStringLiteral("●") + buttonCaption;
    if (o.movements) {
        // With no kind ticked the union would have no SELECT, so the side's refusal is returned
        // without sql.
        if (!o.kinds[0] && !o.kinds[1] && !o.kinds[2]) {
            out.refusal = sales ? QStringLiteral("<现款销售、销售出货、销售退货> 至少选择一项以上进行查询")
                                : QStringLiteral("<现款采购、采购收货、采购退货> 至少选择一项以上进行查询");
            return out;
        }
        // The warehouse table text comes first because the movement call joins #TCK and drops it
        // at its end.
        out.sql = warehouseTable(o.userWarehousesOnly, o.userId) +
                  (sales ? salesMovementCall(o, g, cond) : purchaseMovementCall(o, g, cond));
        caption += sales ? QStringLiteral("   ●数据来源->实际出货:") : QStringLiteral("   ●数据来源->实际收退:");
        const char *kinds[2][3] = {{"现款销售/", "销售出货/", "销售退货/"}, {"现款采购/", "采购收货/", "采购退货/"}};
        // Each ticked kind appends its label in index order, each ending in a slash.
        for (size_t i = 0; i < 3; ++i)
            if (o.kinds[i])
                caption += QString::fromUtf8(kinds[sales ? 0 : 1][i]);
    } else {
        // orderCall adds no filter when both boxes of a pair are set or both are clear. These
        // refusals are therefore what keeps the all-clear choice from running unfiltered.
        if (!o.states[0] && !o.states[1]) {
            out.refusal = QStringLiteral("<已完成、未完成>  至少选择一项以上进行查询");
            return out;
        }
        if (!o.states[2] && !o.states[3]) {
            out.refusal = QStringLiteral("<未中止、中止> 至少选择一项以上进行查询");
            return out;
        }
        out.sql = orderCall(side, o, g, cond);
        caption += sales ? QStringLiteral("   ●数据来源->销售订单:") : QStringLiteral("   ●数据来源->采购订单:");
        const char *states[] = {"已完成/", "未完成/", "未中止/", "中止/"};
        for (size_t i = 0; i < 4; ++i)
            if (o.states[i])
                caption += QString::fromUtf8(states[i]);
    }
    // Here o.baseUnits only changes the caption text; the statements return both the document and
    // base unit columns.
    caption += dates +
               (o.baseUnits ? QStringLiteral("   ●单位:主单位") : QStringLiteral("   ●单位:单据单位"));
    out.caption = caption;
    return out;
}

// The goods movements' template grid and units.
DetailSource movementTemplate(bool purchases, const char *caption, std::vector<const char *> kinds)
{
    // The partner filter column follows the side, using the same D1103/D1102 split that
    // detailColumns takes from partnerTable.
    const char *partner = purchases ? "D1103.KH_GYS_ID" : "D1102.KH_GYS_ID";
    std::vector<ColumnDescription> moves = {{.field = "class", .title = "单据类型", .width = 70},
                                            {.field = "BDATE", .title = "日期", .width = 80, .centred = true},
                                            {.field = "NOID", .title = purchases ? "入库单号" : "单号", .width = 100}};
    // Purchases add the supplier delivery note number after NOID, matching the GYS_NOID column the
    // movement calls select.
    if (purchases)
        moves.push_back({.field = "GYS_NOID", .title = "供应商送货单号", .width = 100});
    // The base quantity and price columns start hidden; DW_BASE is shown only on the sales side.
    moves.insert(moves.end(),
                 {{.field = "BM_NAME", .title = "部门", .width = 70, .centred = true},
                  {.field = "WL_ID", .title = "编号", .width = 90},
                  {.field = "WL_NAME", .title = "描述", .width = 160},
                  {.field = "DW_NAME", .title = "单据单位", .width = 60, .centred = true},
                  {.field = "DW_BASE", .title = "主单位", .visible = !purchases, .width = 60, .centred = true},
                  {.field = "SL", .title = "数量", .width = 70},
                  {.field = "DJ", .title = "单价", .width = 70},
                  {.field = "SL_BASE", .title = "数量", .visible = false, .width = 70},
                  {.field = "DJ_BASE", .title = "单价", .visible = false, .width = 70},
                  {.field = "MONEY", .title = "金额", .width = 80}});
    // documentUnits and baseUnits list matching columns in the same order: DW_NAME with DW_BASE,
    // SL with SL_BASE, DJ with DJ_BASE.
    return {.caption = caption,
            .boxes = std::move(kinds),
            .columns = std::move(moves),
            .documentUnits = {"DW_NAME", "SL", "DJ"},
            .baseUnits = {"DW_BASE", "SL_BASE", "DJ_BASE"},
            .filterColumns = {{"KH_ID", partner}, {"wl_id", "d1801.wl_id"}, {"CK_ID", "D1007.CK_ID"},
                              {"YW_ID", "D1101.YW_ID"}}};
}

// The orders' template grid and units.
DetailSource orderTemplate(bool purchases, const char *caption)
{
    // Row 0 holds the sales titles and row 1 the purchase titles. Each document and base quantity
    // column shares one title, so either unit set shows the same heading.
    const char *t[2][6] = {{"销售|数量", "销售|金额", "出货|数量", "出货|金额", "未出|数量", "未出|金额"},
                           {"采购|数量", "采购|金额", "收货|数量", "收货|金额", "未收|数量", "未收|金额"}};
    const auto &titles = t[purchases ? 1 : 0];
    const char *partner = purchases ? "D1103.KH_GYS_ID" : "D1102.KH_GYS_ID";
    // Four boxes, matching the four states entries that detailStatement reads.
    return {.caption = caption,
            .boxes = {"已 完 成", "未 完 成", "未 中 止", "中    止"},
            .columns = {{.field = "BDATE", .title = "日期", .width = 80},
                        {.field = "NOID", .title = "单号", .width = 100},
                        {.field = "BM_NAME", .title = "部门", .width = 70},
                        {.field = "WL_ID", .title = "编号", .width = 90},
                        {.field = "WL_NAME", .title = "描述", .width = 160},
                        {.field = "DW_NAME", .title = "单据单位", .width = 60},
                        {.field = "DW_BASE", .title = "主单位", .visible = false, .width = 60},
                        {.field = "SL", .title = titles[0], .width = 70},
                        {.field = "BASE_SL", .title = titles[0], .visible = false, .width = 70},
                        {.field = "MONEY", .title = titles[1], .width = 80},
                        {.field = "SL_SEND", .title = titles[2], .width = 70},
                        {.field = "BASE_SL_SEND", .title = titles[2], .visible = false, .width = 70},
                        {.field = "MONEY_SEND", .title = titles[3], .width = 80},
                        {.field = "SL_NOSEND", .title = titles[4], .width = 70},
                        {.field = "BASE_SL_NOSEND", .title = titles[4], .visible = false, .width = 70},
                        {.field = "MONEY_NOSEND", .title = titles[5], .width = 80}},
            .documentUnits = {"DW_NAME", "SL", "SL_SEND", "SL_NOSEND"},
            .baseUnits = {"DW_BASE", "BASE_SL", "BASE_SL_SEND", "BASE_SL_NOSEND"},
            .filterColumns = {{"KH_ID", partner}, {"wl_id", "d1801.wl_id"}, {"YW_ID", "D1101.YW_ID"}}};
}

} // namespace

// Built once, on first call. The side holds both sources with the movement template first, which
// detailStatement relies on when it picks filter columns by index.
const DetailSide &salesDetail()
{
    static const DetailSide s{
        .kind = DetailKind::Sales,
        .module = 272,
        .partnerTable = "D1102",
        .report =
            {
                .caption = "销售明细表",
                .heading = "销售明细查询",
                .sources = {movementTemplate(false, "按【实际出货】", {"现款销售", "销售出货", "销售退货"}),
                            orderTemplate(false, "按【销售订单】")},
                .filter = {.entries = {reports::partnerFilter("客户代号", records::customersOnly()), reports::itemFilter(),
                                       reports::warehouseFilter(), reports::salesmanFilter()}},
                .groupings = {{"BTN1", 1, "1.按 【客户】"}, {"BTN2", 2, "2.按 【商品】"},
                              {"BTN3", 3, "3.按 【业务员】"}, {"BTN4", 4, "4.按 【仓库】"}},
                .firstSourceOnly = {"BTN4"},
                .numericFields = "SL_SEND,BASE_SL_SEND,SL_NOSEND,BASE_SL_NOSEND,MONEY_SEND,MONEY_NOSEND",
                .printPrefix = "272",
                .statement = [](const DetailOptions &o, int tag, const QString &caption) {
                    // The callback looks the side up again through salesDetail() rather than
                    // capturing it. It runs only when a statement is requested, after s has been
                    // built.
                    return detailStatement(salesDetail(), o, tag, caption);
                },
            },
    };
    return s;
}

// Mirrors the sales side with D1103 as partner table and purchase texts; its numeric fields also
// list DJ and DJ_BASE.
const DetailSide &purchaseDetail()
{
    static const DetailSide s{
        .kind = DetailKind::Purchases,
        .module = 262,
        .partnerTable = "D1103",
        .report =
            {
                .caption = "采购明细表",
                .heading = "采购明细查询",
                .sources = {movementTemplate(true, "按【实际收退】", {"现款采购", "采购收货", "采购退货"}),
                            orderTemplate(true, "按【采购订单】")},
                .filter = {.entries = {reports::partnerFilter("供 应 商", records::suppliersOnly()), reports::itemFilter(),
                                       reports::warehouseFilter(), reports::salesmanFilter("采 购 员")}},
                .groupings = {{"BTN1", 1, "1.按 【供应商】"}, {"BTN2", 2, "2.按 【商品】"},
                              {"BTN3", 3, "3.按 【业务员】"}, {"BTN4", 4, "4.按 【仓库】"}},
                .firstSourceOnly = {"BTN4"},
                .numericFields = "DJ,DJ_BASE,SL_SEND,BASE_SL_SEND,SL_NOSEND,BASE_SL_NOSEND,MONEY_SEND,MONEY_NOSEND",
                .printPrefix = "262",
                .statement = [](const DetailOptions &o, int tag, const QString &caption) {
                    return detailStatement(purchaseDetail(), o, tag, caption);
                },
            },
    };
    return s;
}

// Quotations have one column set and no sources; detailStatement handles them before any source
// lookup.
const DetailSide &quotationDetail()
{
    static const DetailSide s{
        .kind = DetailKind::Quotations,
        .module = 198,
        .partnerTable = "D1102",
        .report =
            {
                .caption = "报价明细查询",
                .heading = "报价明细表",
                .columns = {{.field = "BDATE", .title = "日期", .width = 80, .centred = true},
                            {.field = "NOID", .title = "单号", .width = 100},
                            {.field = "KH_GYS_ID", .title = "客户号", .width = 70},
                            {.field = "KG_NAME", .title = "客户简称", .width = 100, .centred = true},
                            {.field = "YW_NAME", .title = "业务", .width = 60},
                            {.field = "WL_ID", .title = "编号", .width = 90},
                            {.field = "TM", .title = "条码", .width = 110},
                            {.field = "WL_NAME", .title = "描述", .width = 160},
                            {.field = "WL_GG", .title = "规格", .width = 70, .centred = true},
                            {.field = "DW_NAME", .title = "单位", .width = 50, .centred = true},
                            {.field = "DJ", .title = "单价", .width = 70}},
                .sections = {.source = "",
                             .dates = "1、日期范围：",
                             .units = "2、单位显示：",
                             .filters = "2、筛选条件",
                             .groupings = "3、按系统定义常用方式查询明细",
                             .oneUnit = "2、未使用多单位 "},
                .recentDays = false,
                .unitChoice = false,
                .filter = {.entries = {reports::partnerFilter("客    户", records::customersOnly()), reports::itemFilter(),
                                       reports::salesmanFilter()}},
                .groupings = {{"BTN1", 1, "1.按 【客户】"}, {"BTN3", 2, "2.按 【业务】"}, {"BTN4", 3, "3.按 【商品】"}},
                .numericFields = "",
                .printPrefix = nullptr,
                .negativeInRed = false,
                .costOfRecord = false,
                .statement = [](const DetailOptions &o, int tag, const QString &caption) {
                    // Same late lookup through the getter as the other two sides.
                    return detailStatement(quotationDetail(), o, tag, caption);
                },
                .filterColumns = {{"KH_ID", "D8100.KH_GYS_ID"}, {"wl_id", "d1801.wl_id"}, {"YW_ID", "D1101.YW_ID"}},
            },
    };
    return s;
}

// Hands the side's report to the shared report builder, along with the options, tag and button
// caption unchanged.
ReportStatement buildDetailCall(const DetailSide &side, const DetailOptions &o, int tag, const QString &buttonCaption)
{
    return reports::buildDetailCall(side.report, o, tag, buttonCaption);
}

} // namespace tovix::trade
