#include "modules/trade/reports/report_statements.h"

#include "modules/trade/reports/report_text.h"
#include "platform/basekit/forms/lookup_kinds.h"

#include <QRegularExpression>

namespace tovix::trade {

using namespace reporttext;
namespace records = tovix::basekit::records;

namespace {

const reports::FilterColumns kCloseColumns = {{"wl_id", "d1801.wl_id"}, {"CK_ID", "D1007.CK_ID"}};

// The trade options of the options the family's dialog gathers.
SummaryOptions tradeOptions(const reports::SummaryOptions &o)
{
    SummaryOptions t;
    static_cast<reports::SummaryOptions &>(t) = o;
    return t;
}


// The item, unit and class tables joined once per report into #TWL: a row
// per item and base unit, as every line of the sales summary meets them
// (an item without a class is left out, one with two base units is there
// twice). The documents' and the closes' lines meet it with one search a
// line instead of some ten; summed by class, they read the class codes
// from its index. It goes with the call's other temporary tables.
const char *const kItemsTable =
    "SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME, D1801.CLASS_ID, CB.OID,"
    " CS.CLASS_NAME AS CBIG, CB.CLASS_NAME AS CSMA INTO #TWL FROM D1801"
    " INNER JOIN D1801DW ON D1801DW.WL_ID = D1801.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID"
    " INNER JOIN D1004 CB ON D1801.CLASS_ID = CB.CLASS_ID INNER JOIN D1004 CS ON CB.OID = CS.CLASS_ID"
    " WHERE (D1801DW.T = 1);";

// Which class names a report reads: the big class's (CBIG) and the small
// class's (CSMA).
struct ClassNames {
    bool big = false, small = false;
    bool any() const { return big || small; }
};

// Rows summed by class code with the names of their classes: a name depends
// on its code alone (CBIG is the name of the class OID, CSMA that of
// CLASS_ID), so it is looked up once a summed row, and the lines are
// grouped by the short codes instead of the names.
QString withClassNames(const QString &summed, ClassNames names)
{
    return "SELECT X.C, X.BDATE, X.NOID, X.BM_NAME, X.KG_NAME, X.YW_NAME, X.CK_NAME, NULL AS WL_ID, NULL AS WL_NAME,"
           " NULL AS WL_GG, NULL AS DW_NAME, X.CID_S, X.CID_B, " +
           (names.big ? QStringLiteral("CS.CLASS_NAME") : QStringLiteral("NULL")) + " AS CBIG, " +
           (names.small ? QStringLiteral("CB.CLASS_NAME") : QStringLiteral("NULL")) +
           " AS CSMA, X.SL, X.OMONEY, X.ZMONEY, X.MONEY, X.BJ, X.YL FROM (" + summed + ") X" +
           (names.big ? QStringLiteral(" INNER JOIN D1004 CS ON X.CID_B = CS.CLASS_ID") : QString()) +
           (names.small ? QStringLiteral(" INNER JOIN D1004 CB ON X.CID_S = CB.CLASS_ID") : QString());
}

// The columns of the heads and classes that a report may read.
const QStringList &headColumns()
{
    static const QStringList c{"C", "noid", "bm_name", "KG_NAME", "YW_NAME", "CK_NAME", "CID_S", "CID_B", "CBIG", "CSMA"};
    return c;
}

// How the daily closes' lines reach the report. A year of closes is
// millions of lines. Lines: each line as it is. ByHead: when the report
// reads of the closes' lines only columns of their head (date, number,
// warehouse) or of their item's class, and sums plain columns, the lines
// are summed by head (and class code) first; summed by head alone they
// come in the order of the head's key, so nothing is sorted, and the
// report's own grouping sorts a row a close instead of a row a line.
// ByItem: when it reads no date, number or kind, the lines are summed by
// warehouse and item before they meet the items. Every join depends on the
// head and the item alone, so the report's sums are the same; a column the
// report does not read is NULL (ByHead) or holds one of the closes' values
// (ByItem).
struct CloseSums {
    enum Kind { Lines, ByHead, ByItem } kind = Lines;
    QStringList keys; // ByHead: the head and class columns the report reads
    bool reads(const char *column) const { return keys.contains(QLatin1String(column), Qt::CaseInsensitive); }
    ClassNames names() const { return {reads("CBIG"), reads("CSMA")}; }
    bool byClass() const { return names().any() || reads("CID_S") || reads("CID_B"); }
};

QString closeLines(const SummaryOptions &o, const QString &posCond, const CloseSums &sums)
{
    const QString range = " and " + reports::reportDates(QStringLiteral("M.bdate"), o.from, o.to).condition;
    const bool itemsOnce = !o.itemsPerLine;
    const auto head = [itemsOnce](const char *date) {
        return "SELECT 1 AS C, " + QLatin1String(date) +
               ", D.NOID, '       ' AS BM_NAME,'      ' AS KG_NAME"
               ",'       ' AS YW_NAME, D1007.CK_NAME, D1801.WL_ID, D1801.WL_NAME," +
               (itemsOnce ? QStringLiteral("D1801.WL_GG, D1801.DW_NAME, D1801.CLASS_ID AS CID_S, D1801.OID AS CID_B,"
                                           "D1801.CBIG, D1801.CSMA, D.SL,")
                          : QStringLiteral("D1801.WL_GG, D1003.DW_NAME, D1801.CLASS_ID AS CID_S, CB.OID AS CID_B,"
                                           "CS.CLASS_NAME AS CBIG, CB.CLASS_NAME AS CSMA, D.SL,"));
    };
    const auto joins = [&posCond, itemsOnce](const char *warehouse) {
        if (itemsOnce)
            return "INNER JOIN #TWL D1801 ON D1801.WL_ID = D.WL_ID INNER JOIN D1007 ON " + QLatin1String(warehouse) +
                   " = D1007.CK_ID INNER JOIN #TCK ON #TCK.ck_id = d1007.ck_id where (1 = 1) " + posCond;
        return "INNER JOIN "
               "D1007 ON " +
               QLatin1String(warehouse) +
               " = D1007.CK_ID INNER JOIN "
               "D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN "
               "D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN "
               "D1004 CB ON D1801.CLASS_ID = CB.CLASS_ID INNER JOIN "
               " #TCK ON #TCK.ck_id = d1007.ck_id INNER JOIN "
               "D1004 CS ON CB.OID = CS.CLASS_ID "
               " where (d1801dw.t = 1) " +
               posCond;
    };
    if (sums.kind == CloseSums::ByHead) {
        // the differences taken from the head's sums, not line by line;
        // the discount keeps the 8 places of a line's
        const QString cost = o.costVisible ? QStringLiteral("SUM(D.MONEY) AS BJ, SUM(D.SMONEY) - SUM(D.MONEY) AS YL")
                                           : QStringLiteral("0.00 as bj,0.00 as YL");
        const ClassNames names = sums.names();
        const struct {
            const char *name, *expr;
            bool key;
        } columns[] = {// by head alone, the head's number keeps the rows in its index's order
                       {"NOID", "M.NOID", sums.reads("noid") || !sums.byClass()},
                       {"CK_NAME", "D1007.CK_NAME", sums.reads("CK_NAME")},
                       {"CID_S", "D1801.CLASS_ID", sums.reads("CID_S") || names.small},
                       {"CID_B", "D1801.OID", sums.reads("CID_B") || names.big}};
        QString sel[4], group = QStringLiteral(" GROUP BY M.BDATE");
        for (size_t i = 0; i < 4; ++i) {
            const auto &c = columns[i];
            sel[i] = (c.key ? QLatin1String(c.expr) : QLatin1String("NULL")) + " AS " + QLatin1String(c.name);
            if (c.key)
                group += ", " + QLatin1String(c.expr);
        }
        const QString summed =
            "SELECT 1 AS C, M.BDATE, " + sel[0] + ", '       ' AS BM_NAME,'      ' AS KG_NAME,'       ' AS YW_NAME, " +
            sel[1] + ", NULL AS WL_ID, NULL AS WL_NAME, NULL AS WL_GG, NULL AS DW_NAME, " + sel[2] + ", " + sel[3] +
            ", NULL AS CBIG, NULL AS CSMA, SUM(D.SL) AS SL, SUM(D.SL * D.ODJ) AS OMONEY,"
            " SUM(D.SL * D.ODJ) - CONVERT(decimal(38,8), SUM(D.SMONEY)) AS ZMONEY, SUM(D.SMONEY) AS MONEY," +
            cost + " FROM D713 M INNER JOIN D713A D ON M.NOID = D.NOID " + joins("M.CK_ID") + range + group;
        return names.any() ? withClassNames(summed, names) : summed;
    }
    if (sums.kind == CloseSums::Lines) {
        const QString cost = o.costVisible ? QStringLiteral("D.MONEY AS BJ, D.SMONEY - D.MONEY AS YL")
                                           : QStringLiteral("0.00 as bj,0.00 as YL");
        return head("M.BDATE") +
               "D.SL * D.ODJ AS OMONEY, D.SL * D.ODJ - D.SMONEY AS ZMONEY, "
               "D.SMONEY AS MONEY," +
               cost +
               (itemsOnce ? QStringLiteral(" FROM D713 M INNER JOIN D713A D ON M.NOID = D.NOID ")
                          : QStringLiteral(" FROM D713 M INNER JOIN "
                                           "D1801 INNER JOIN "
                                           "D713A D ON D1801.WL_ID = D.WL_ID ON M.NOID = D.NOID ")) +
               joins("M.CK_ID") + range;
    }
    const QString cost = o.costVisible ? QStringLiteral("D.MONEY AS BJ, D.YL AS YL")
                                       : QStringLiteral("0.00 as bj,0.00 as YL");
    return head("D.BDATE") + "D.OMONEY, D.ZMONEY, D.SMONEY AS MONEY," + cost +
           " FROM (SELECT M.CK_ID, L.WL_ID, MAX(M.BDATE) AS BDATE, MAX(M.NOID) AS NOID, SUM(L.SL) AS SL,"
           " SUM(L.SL * L.ODJ) AS OMONEY, SUM(L.SL * L.ODJ - L.SMONEY) AS ZMONEY, SUM(L.SMONEY) AS SMONEY,"
           " SUM(L.MONEY) AS MONEY, SUM(L.SMONEY - L.MONEY) AS YL"
           " FROM D713 M INNER JOIN D713A L ON M.NOID = L.NOID WHERE (1 = 1)" +
           range + " GROUP BY M.CK_ID, L.WL_ID) D " +
           (itemsOnce ? QString() : QStringLiteral("INNER JOIN D1801 ON D1801.WL_ID = D.WL_ID ")) + joins("D.CK_ID");
}

// Whether a column expression names one of the words (whole, in any case).
bool mentions(const QString &sqlText, const QStringList &words)
{
    for (const QString &w : words) {
        const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(w)),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(sqlText).hasMatch())
            return true;
    }
    return false;
}

// The lines of a sales document table (d8102 or d8103) with their head's
// partner, salesman, department and warehouse, and their item: as first
// written (itemsPerLine) through the item, unit and class tables, else
// through #TWL.
QString salesLineJoins(const SummaryOptions &o, const char *table)
{
    const QString h = QLatin1String(table);
    const QString heads = " d1101 ON " + h +
                          ".yw_id = d1101.yw_id INNER JOIN d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN "
                          " d1102 ON " + h + ".KH_GYS_ID = d1102.KH_GYS_ID INNER JOIN  D1007 ON " + h +
                          ".CK_ID = D1007.CK_ID INNER JOIN";
    if (!o.itemsPerLine)
        return " FROM " + h + " INNER JOIN " + h + "a ON " + h + "a.noid = " + h + ".noid INNER JOIN " + heads +
               " #TCK ON #TCK.ck_id = d1007.ck_id INNER JOIN #TWL D1801 ON D1801.WL_ID = " + h +
               "a.wl_id INNER JOIN D1801DW B ON B.ADW = " + h + "A.ADW  where (1 = 1) AND (" + h + ".T = 1) ";
    return " FROM " + h + " INNER JOIN " + h + "a ON " + h + "a.noid = " + h +
           ".noid INNER JOIN d1801 ON d1801.wl_id = " + h +
           "a.wl_id INNER JOIN d1801dw ON d1801dw.wl_id = d1801.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id"
           " INNER JOIN" + heads +
           " D1004 CB ON D1801.CLASS_ID = CB.CLASS_ID INNER JOIN  D1004 CS ON CB.OID = CS.CLASS_ID INNER JOIN "
           " #TCK ON #TCK.ck_id = d1007.ck_id INNER JOIN D1801DW B ON B.ADW = " + h +
           "A.ADW  where (d1801dw.t = 1) AND (" + h + ".T = 1) ";
}

// The item columns of a sales summary's line.
QString salesItemColumns(const SummaryOptions &o)
{
    return o.itemsPerLine ? QStringLiteral(" D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,d1003.dw_name,"
                                           " D1801.CLASS_ID AS CID_S, CB.OID AS CID_B,CS.CLASS_NAME AS CBIG,"
                                           " CB.CLASS_NAME AS CSMA,")
                          : QStringLiteral(" D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,D1801.DW_NAME AS dw_name,"
                                           " D1801.CLASS_ID AS CID_S, D1801.OID AS CID_B,D1801.CBIG, D1801.CSMA,");
}

// How the documents' lines reach the sales summary. Lines: each line as it
// is. ByHead: the report reads of them nothing but their head and plain
// sums, so each document's lines are summed first, in the order of the
// head's key (no sort): the report's own grouping then sorts a row a
// document instead of a row a line. ByClass: it reads their item's class
// too, so the lines are summed by date, the head columns it reads and the
// class codes. A column the report does not read is NULL.
enum class DocSums { Lines, ByHead, ByClass };

// The goods-movement source of the sales summary; the report reads the
// head and class columns of sums.keys.
QString salesMovements(const SummaryOptions &o, const QString &cond, const QString &posCond, const CloseSums &sums,
                       DocSums docs)
{
    const auto range = [&](const char *table) {
        return " and " + reports::reportDates(QLatin1String(table) + QStringLiteral(".bdate"), o.from, o.to).condition;
    };
    // a line's value, or the head's (class's), taken from the sums of its lines
    const bool summed = docs != DocSums::Lines;
    const auto v = [summed](const char *line, const char *head) { return QLatin1String(summed ? head : line); };
    const ClassNames names = sums.names();
    const bool small = sums.reads("CID_S") || names.small, big = sums.reads("CID_B") || names.big;
    const QString items =
        docs == DocSums::Lines    ? salesItemColumns(o)
        : docs == DocSums::ByHead ? QStringLiteral(" NULL AS WL_ID, NULL AS WL_NAME, NULL AS WL_GG, NULL AS dw_name,"
                                                   " NULL AS CID_S, NULL AS CID_B, NULL AS CBIG, NULL AS CSMA,")
                                  : " NULL AS WL_ID, NULL AS WL_NAME, NULL AS WL_GG, NULL AS dw_name, " +
                                        QLatin1String(small ? "D1801.CLASS_ID" : "NULL") + " AS CID_S, " +
                                        QLatin1String(big ? "D1801.OID" : "NULL") +
                                        " AS CID_B, NULL AS CBIG, NULL AS CSMA,";
    // the head columns of a line, and the grouping of the sums
    const auto heads = [&](const char *table, const char *kind) {
        const QString h = QLatin1String(table);
        const QString c = QLatin1String(kind);
        if (docs != DocSums::ByClass)
            return c + " AS C," + h + ".bdate," + h +
                   ".noid,d1008.bm_name,d1102.KG_NAME, D1101.YW_NAME, D1007.CK_NAME,";
        const auto col = [&](const char *name, const QString &expr) {
            return (sums.reads(name) ? expr : QStringLiteral("NULL")) + " AS " + QLatin1String(name) + ",";
        };
        return col("C", c) + h + ".bdate," + col("noid", h + ".noid") + col("bm_name", "d1008.bm_name") +
               col("KG_NAME", "d1102.KG_NAME") + col("YW_NAME", "D1101.YW_NAME") + col("CK_NAME", "D1007.CK_NAME");
    };
    const auto grouping = [&](const char *table, bool kind) {
        const QString h = QLatin1String(table);
        if (docs == DocSums::ByHead)
            return " GROUP BY " + h + ".noid," + (kind ? h + ".C," : QString()) + h +
                   ".bdate,d1008.bm_name,d1102.KG_NAME, D1101.YW_NAME, D1007.CK_NAME";
        if (docs == DocSums::Lines)
            return QString();
        QString g = " GROUP BY " + h + ".bdate";
        const struct {
            const char *name;
            QString expr;
        } keys[] = {{"C", kind ? h + ".C" : QString()},
                    {"noid", h + ".noid"},
                    {"bm_name", QStringLiteral("d1008.bm_name")},
                    {"KG_NAME", QStringLiteral("d1102.KG_NAME")},
                    {"YW_NAME", QStringLiteral("D1101.YW_NAME")},
                    {"CK_NAME", QStringLiteral("D1007.CK_NAME")}};
        for (const auto &k : keys)
            if (!k.expr.isEmpty() && sums.reads(k.name))
                g += ", " + k.expr;
        if (small)
            g += QStringLiteral(", D1801.CLASS_ID");
        if (big)
            g += QStringLiteral(", D1801.OID");
        return g;
    };
    const auto named = [&](const QString &part) {
        return docs == DocSums::ByClass && names.any() ? withClassNames(part, names) : part;
    };
    QString sql;
    const bool cash = o.kinds[0], delivery = o.kinds[1];
    if (cash || delivery) {
        const QString cost = o.costVisible
                                 ? " " + v("d8102a.money", "SUM(d8102a.money)") + " as BJ," +
                                       v("d8102a.Smoney-d8102a.money", "SUM(d8102a.Smoney) - SUM(d8102a.money)") +
                                       " AS YL"
                                 : QStringLiteral("0.00 as bj,0.00 as YL");
        QString part = " SELECT " + heads("d8102", "d8102.C") + items + " " +
                       v("d8102a.sl * B.abase", "SUM(d8102a.sl * B.abase)") + " AS sl, " +
                       v("d8102a.smoney", "SUM(d8102a.smoney)") + " as Omoney,0.00 AS ZMONEY," +
                       v("d8102a.smoney", "SUM(d8102a.smoney)") + " as money," + cost + salesLineJoins(o, "d8102") +
                       cond + range("d8102");
        if (cash != delivery)
            part += cash ? QStringLiteral(" and (d8102.C = 1) ") : QStringLiteral(" and (d8102.C = 0) ");
        sql += named(part + grouping("d8102", true));
    }
    if (o.kinds[2]) {
        if (cash || delivery)
            sql += QStringLiteral(" UNION ALL ");
        const QString cost =
            o.costVisible ? v("0- d8103a.money", "0 - SUM(d8103a.money)") + " as BJ," +
                                v("0-(d8103a.Smoney-d8103a.money)", "SUM(d8103a.money) - SUM(d8103a.Smoney)") + " AS YL"
                          : QStringLiteral("0.00 as bj,0.00 as YL");
        sql += named("SELECT " + heads("d8103", "2") + items +
                     v("0-( d8103a.sl * B.abase)", "0 - SUM(d8103a.sl * B.abase)") + " AS sl, " +
                     v("0-d8103a.smoney", "0 - SUM(d8103a.smoney)") + " as Omoney, 0.00 as Zmoney, " +
                     v("0-d8103a.smoney", "0 - SUM(d8103a.smoney)") + " as money," + cost +
                     salesLineJoins(o, "d8103") + cond + range("d8103") + grouping("d8103", false));
    }
    if (o.kinds[3]) {
        if (cash || delivery || o.kinds[2])
            sql += QStringLiteral(" UNION ALL ");
        sql += closeLines(o, posCond, sums);
    }
    return sql;
}

// The goods-movement source of the purchase summary.
QString purchaseMovements(const SummaryOptions &o, const QString &cond)
{
    QString sql;
    const bool cash = o.kinds[0], receipt = o.kinds[1];
    if (cash || receipt) {
        const QString cost = o.costVisible ? QStringLiteral(" d8202a.money AS money") : QStringLiteral("0.00 as MONEY");
        sql += " SELECT d8202.C AS T,d8202.bdate,d8202.noid,d1008.bm_name,D1103.KG_NAME, D1101.YW_NAME, D1007.CK_NAME,"
               " D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,d1003.dw_name,"
               " d8202a.sl * B.abase AS sl," +
               cost +
               " FROM d8202 INNER JOIN d8202a ON d8202a.noid = d8202.noid "
               "INNER JOIN d1801 ON d1801.wl_id = d8202a.wl_id "
               "INNER JOIN d1801dw ON d1801dw.wl_id = d1801.wl_id "
               "INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN"
               " d1101 ON d8202.yw_id = d1101.yw_id INNER JOIN"
               " d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN "
               " D1103 ON D8202.KH_GYS_ID = D1103.KH_GYS_ID  INNER JOIN "
               " D1007 ON D8202.CK_ID = D1007.CK_ID INNER JOIN"
               " #TCK ON #TCK.ck_id = d1007.ck_id"
               " INNER JOIN D1801DW B ON B.ADW = D8202A.ADW "
               " where (d1801dw.t = 1)  and (D8202.T = 1) " +
               cond +
               " and " + reports::reportDates(QStringLiteral("d8202.bdate"), o.from, o.to).condition + u' ';
        if (cash != receipt)
            sql += cash ? QStringLiteral(" and (D8202.C = 1) ") : QStringLiteral(" and (D8202.C = 0) ");
    }
    if (o.kinds[2]) {
        if (cash || receipt)
            sql += QStringLiteral(" UNION ALL");
        const QString cost = o.costVisible ? QStringLiteral(" 0-D8203a.Smoney as money ") : QStringLiteral("0.00 as MONEY");
        sql += " SELECT 2 AS t,D8203.bdate,D8203.noid,d1008.bm_name,D1103.KG_NAME, D1101.YW_NAME, D1007.CK_NAME"
               ",D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,d1003.dw_name,"
               "0-( D8203a.sl * B.abase) AS sl, " +
               cost +
               " FROM d8203 INNER JOIN d8203a ON d8203a.noid = d8203.noid "
               "INNER JOIN d1801 ON d1801.wl_id = d8203a.wl_id "
               "INNER JOIN d1801dw ON d1801dw.wl_id = d1801.wl_id "
               "INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN"
               " d1101 ON d8203.yw_id = d1101.yw_id INNER JOIN"
               " d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN "
               " D1103 ON d8203.KH_GYS_ID = D1103.KH_GYS_ID  INNER JOIN "
               " D1007 ON d8203.CK_ID = D1007.CK_ID INNER JOIN"
               " #TCK ON #TCK.ck_id = d1007.ck_id"
               " INNER JOIN D1801DW B ON B.ADW = D8203A.ADW "
               " where (d1801dw.t = 1) AND (D8203.T=1) " +
               cond +
               " and " + reports::reportDates(QStringLiteral("d8203.bdate"), o.from, o.to).condition;
    }
    return sql;
}

// The order source of either summary: orders with what was delivered
// (received) against their lines, in base units.
QString orderSource(const SummarySide &side, const SummaryOptions &o, const QString &cond)
{
    const bool sales = side.sales;
    const QString h = sales ? QStringLiteral("d8101") : QStringLiteral("d8201");
    const QString p = sales ? QStringLiteral("d1102") : QStringLiteral("D1103");
    QString sql = " FROM (SELECT " + h + ".bdate," + h + "a.noid,d1008.bm_name, " + (sales ? "d1102" : "D1103") +
                  ".KG_NAME, D1101.YW_NAME, D1801.WL_ID, "
                  " D1801.WL_NAME, D1801.WL_GG,d1003.dw_name,"
                  " DW.abase * " + h + "a.sl AS SL," + h + "a.money,"
                  " ISNULL(DW.abase * S.sl_send,0) AS SL_SEND,"
                  " ISNULL(S.money_send,0)  AS SL_SEND_money"
                  " FROM " + h + "a INNER JOIN"
                  " d1801 ON " + h + "a.wl_id = d1801.wl_id INNER JOIN"
                  " " + h + " ON " + h + "a.noid = " + h + ".noid INNER JOIN"
                  " " + p.toLower() + " ON " + h + ".kh_gys_id = " + p.toLower() + ".kh_gys_id INNER JOIN"
                  " d1101 ON " + h + ".yw_id = d1101.yw_id INNER JOIN"
                  " d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN"
                  " d1801dw ON d1801.wl_id = d1801dw.wl_id INNER JOIN"
                  " d1003 d1003 ON d1801dw.dw_id = d1003.dw_id  INNER JOIN "
                  " D1801DW DW ON " + (sales ? "d8101A" : "D8201A") + ".ADW = DW.ADW LEFT OUTER JOIN  " +
                  (sales ? QStringLiteral(" (SELECT d8101AID AS ID, SUM(SL) AS SL_SEND, SUM(sMONEY)AS MONEY_SEND "
                                          " FROM d8102A GROUP BY d8101AID) S ON d8101A.ID = S.ID")
                         : QStringLiteral(" (SELECT D8201AID AS ID, SUM(SL) AS SL_SEND, SUM(MONEY)AS MONEY_SEND "
                                          " FROM D8202A GROUP BY D8201AID) S ON D8201A.ID = S.ID")) +
                  " where (d1801dw.t = 1) " + cond;
    if (o.states[2] != o.states[3])
        sql += o.states[2] ? " and (" + h + ".t=0) " : " and (" + h + ".t=1) ";
    sql += " and " + reports::reportDates(h + QStringLiteral(".bdate"), o.from, o.to).condition +
           QStringLiteral(")tmp  ");
    if (o.states[0] != o.states[1])
        sql += o.states[0] ? QStringLiteral(" where (sl_send>=sl) ") : QStringLiteral(" where (sl>sl_send) ");
    return sql;
}

// The source of a summary: goods movements or orders, with the filters of
// the side and, on the sales side, the daily closes and documents summed
// first as far as the rows the column marks allow.
reports::SourceStatement sourceStatement(const SummarySide &side, const SummaryOptions &o,
                                         const std::vector<GroupRow> &rows, const QString &column)
{
    reports::SourceStatement out;
    const reports::SummaryDescriptor &report = side.report;
    const QString cond =
        reports::filterTerms(report.filter, report.sources.at(o.movements ? 0 : 1).filterColumns, o);
    // the daily closes' lines: by item and warehouse only
    const QString posCond = reports::filterTerms(report.filter, kCloseColumns, o);

    // The daily closes are summed by head (and class) first when the report
    // reads of them nothing of their item but its class and sums plain
    // columns; else by warehouse and item unless it reads a close's date,
    // number or kind. The documents' lines are summed likewise by head (and
    // class).
    CloseSums closeSums;
    bool closesByItem = !o.itemsPerLine && (o.reportType < 1 || o.reportType > 3);
    bool closesByHead = !o.itemsPerLine;
    const QStringList sums{"sl", "Omoney", "ZMONEY", "money", "BJ", "YL"};
    const QStringList items = sums + QStringList{"WL_ID", "WL_NAME", "WL_GG", "dw_name"};
    for (const GroupRow &r : rows) {
        if (!r.marks(column))
            continue;
        if (mentions(r.sql, {QStringLiteral("BDATE"), QStringLiteral("NOID"), QStringLiteral("C")}))
            closesByItem = false;
        if (r.summed() ? !sums.contains(r.sql.trimmed(), Qt::CaseInsensitive) : mentions(r.sql, items))
            closesByHead = false;
        for (const QString &c : headColumns())
            if (mentions(r.sql, {c}) && !closeSums.keys.contains(c))
                closeSums.keys << c;
    }
    closeSums.kind = closesByHead   ? CloseSums::ByHead
                     : closesByItem ? CloseSums::ByItem
                                    : CloseSums::Lines;
    const DocSums docSums = !closesByHead          ? DocSums::Lines
                            : closeSums.byClass() ? DocSums::ByClass
                                                  : DocSums::ByHead;

    if (o.movements) {
        const bool any = side.sales ? (o.kinds[0] || o.kinds[1] || o.kinds[2] || o.kinds[3])
                                    : (o.kinds[0] || o.kinds[1] || o.kinds[2]);
        if (!any) {
            out.refusal = QString::fromUtf8(side.kindsMessage);
            return out;
        }
        out.from = " from ( " +
                   (side.sales ? salesMovements(o, cond, posCond, closeSums, docSums) : purchaseMovements(o, cond)) +
                   ") TMP ";
        out.before = warehouseTable(o.userWarehousesOnly, o.userId);
        if (!o.itemsPerLine) {
            // indexed, the warehouses are met once a document instead of once a line
            out.before += QStringLiteral("CREATE INDEX IX_TCK_CK_ID ON #TCK (CK_ID);");
            if (side.sales)
                out.before += QLatin1String(kItemsTable) + "CREATE INDEX IX_TWL_WL_ID ON #TWL (WL_ID" +
                              (docSums == DocSums::ByClass ? QStringLiteral(", CLASS_ID, OID") : QString()) + ");";
        }
        if (side.sales && !o.itemsPerLine)
            out.after += QStringLiteral(";DROP TABLE #TWL");
        out.after += QStringLiteral(";DROP TABLE #TCK ");
        out.caption = QString::fromUtf8(side.movementsText);
        for (size_t i = 0; i < side.kindTexts.size(); ++i)
            if (o.kinds[i])
                out.caption += QString::fromUtf8(side.kindTexts[i]);
        return out;
    }
    if (!o.states[0] && !o.states[1]) {
        out.refusal = QStringLiteral("<已完成、未完成>  至少选择一项以上进行查询");
        return out;
    }
    if (!o.states[2] && !o.states[3]) {
        out.refusal = QStringLiteral("<未中止、中止> 至少选择一项以上进行查询");
        return out;
    }
    out.from = orderSource(side, o, cond);
    out.caption = QString::fromUtf8(side.ordersText);
    const char *states[] = {"已完成/", "未完成/", "未中止/", "中止/"};
    for (size_t i = 0; i < 4; ++i)
        if (o.states[i])
            out.caption += QString::fromUtf8(states[i]);
    return out;
}

reports::SourceStatement sourceOf(const SummarySide &side, const reports::SummaryOptions &o,
                                  const std::vector<GroupRow> &rows, const QString &column)
{
    return sourceStatement(side, tradeOptions(o), rows, column);
}

// What the goods movements and the orders narrow by, and the daily closes' lines.
reports::FilterColumns movementFilterColumns(const char *partner)
{
    return {{"KH_ID", partner}, {"wl_id", "d1801.wl_id"}, {"CK_ID", "D1007.CK_ID"}, {"YW_ID", "D1101.YW_ID"}};
}

reports::FilterColumns orderFilterColumns(const char *partner)
{
    return {{"KH_ID", partner}, {"wl_id", "d1801.wl_id"}, {"YW_ID", "D1101.YW_ID"}};
}

const std::vector<const char *> kOrderStates = {"已 完 成", "未 完 成", "未 中 止", "中    止"};

} // namespace

const SummarySide &salesSummary()
{
    static const auto source = [](const reports::SummaryOptions &o, const std::vector<GroupRow> &rows,
                                  const QString &column) { return sourceOf(salesSummary(), o, rows, column); };
    static const SummarySide s{
        .sales = true,
        .module = 271,
        .partnerTable = "D1102",
        .kindsMessage = "<现款销售、销售出货、销售退货、POS销售> 至少选择一项以上进行查询",
        .movementsText = "   ●数据来源->实际收退:",
        .kindTexts = {"现款销售/", "销售出货/", "销售退货/"},
        .ordersText = "   ●数据来源->销售订单:",
        .report =
            {
                .caption = "销售汇总表",
                .heading = "销售汇总查询",
                .sources = {{.caption = "按【实际出货】",
                             .groupSet = 270,
                             .boxes = {"现款销售", "销售出货", "销售退货", "POS销售(日结单)"},
                             .statement = source,
                             .filterColumns = movementFilterColumns("D1102.KH_GYS_ID")},
                            {.caption = "按【销售订单】",
                             .groupSet = 0,
                             .boxes = kOrderStates,
                             .statement = source,
                             .filterColumns = orderFilterColumns("D1102.KH_GYS_ID")}},
                .filter = {.entries = {reports::partnerFilter("客    户", records::customersOnly()),
                                       reports::itemFilter(), reports::warehouseFilter(), reports::salesmanFilter()}},
                .presets = {{"BTN1", 1, "&1.按 【客户】     ", "A", "按 [客户]"},
                            {"BTN2", 2, "&2.按 【客户/商品】", "B", "按 [客户/商品]"},
                            {"BTN7", 6, "&3.按 【仓库】     ", "F", "按 [仓库]"},
                            {"BTN6", 7, "&4.按 【仓库/商品】", "G", "按 [仓库/商品]"},
                            {"BTN4", 4, " &5.按 【部门】    ", "D", "按 [部门]"},
                            {"BTN5", 5, " &6.按 【业务员】    ", "E", "按 [业务员]"},
                            {"BTN8", 8, " &7.按  【大类】     ", "H", "按 [大类]"},
                            {"BTN9", 9, " &8.按  【中类】     ", "I", "按 [小类]"},
                            {"BTN3", 3, "&9.按 【商品】     ", "C", "按 [商品]"}},
                .firstSourceOnly = {"BTN7", "BTN6", "BTN8", "BTN9"},
                .formatted = {"原价金额", "折扣金额", "销售额", "本金", "盈利"},
                .hiddenDuplicates = {},
            },
    };
    return s;
}

const SummarySide &purchaseSummary()
{
    static const auto source = [](const reports::SummaryOptions &o, const std::vector<GroupRow> &rows,
                                  const QString &column) { return sourceOf(purchaseSummary(), o, rows, column); };
    static const SummarySide s{
        .sales = false,
        .module = 261,
        .partnerTable = "D1103",
        .kindsMessage = "<现款采购、采购收货、采购退货> 至少选择一项以上进行查询",
        .movementsText = "   ●数据来源->实际收退:",
        .kindTexts = {"现款采购/", "采购收货/", "采购退货/"},
        .ordersText = "   ●数据来源->采购订单:",
        .report =
            {
                .caption = "采购汇总表",
                .heading = "采购汇总查询",
                .sources = {{.caption = "按【实际收退】",
                             .groupSet = 260,
                             .boxes = {"现款采购", "采购收货", "采购退货"},
                             .statement = source,
                             .filterColumns = movementFilterColumns("D1103.KH_GYS_ID")},
                            {.caption = "按【采购订单】",
                             .groupSet = 0,
                             .boxes = kOrderStates,
                             .statement = source,
                             .filterColumns = orderFilterColumns("D1103.KH_GYS_ID")}},
                .filter = {.entries = {reports::partnerFilter("供 应 商", records::suppliersOnly()),
                                       reports::itemFilter(), reports::warehouseFilter(), reports::salesmanFilter()}},
                .presets = {{"BTN1", 1, "1.按 【供应商】     ", "A", "按 [供应商]"},
                            {"BTN2", 2, "2.按 供应商/商品】", "B", "按 [供应商/商品]"},
                            {"bsSkinButton2", 6, "3.按 【仓库】       ", "F", "按 [仓库]"},
                            {"bsSkinButton1", 7, "4.按 【仓库/商品】  ", "G", "按 [仓库/商品]"},
                            {"BTN4", 4, "5.按 【部门】       ", "D", "按 [部门]"},
                            {"BTN5", 5, "6.按 【业务员】     ", "E", "按 [业务员]"},
                            {"BTN3", 3, "7.按 【商品】       ", "C", "按 [商品]"}},
                .firstSourceOnly = {"bsSkinButton2", "bsSkinButton1"},
                .formatted = {},
                .hiddenDuplicates = {"供应商", "商品编码", "商品名称", "规格", "单位", "业务员", "仓库", "部门",
                                     "开单日期"},
            },
    };
    return s;
}

ReportStatement buildSummary(const SummarySide &side, const SummaryOptions &o, const std::vector<GroupRow> &rows,
                             const QString &column, const QString &description)
{
    return reports::buildSummary(
        o, rows, column, description,
        [&side, &o](const reports::SummaryOptions &, const std::vector<GroupRow> &r, const QString &c) {
            return sourceStatement(side, o, r, c);
        },
        QString::fromLatin1(side.report.dateColumn));
}

} // namespace tovix::trade
