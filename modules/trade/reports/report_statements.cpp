/*
 * Turns a report side's descriptor and the user's options into the SQL text and caption of a
 * summary or detail report. buildSummary assembles a select list from the marked sys_GROUP rows
 * (read through groupRowsSql and groupRowsFrom) and picks how daily closes and document lines are
 * summed before grouping. It then wraps a goods-movement or order source between the creation of
 * the temporary tables #TCK and #TWL and their drops. buildDetailCall instead builds a call of
 * SYS_M or SYS_MX around one quoted statement chosen by a grouping Tag. Both return a refusal text
 * and no SQL when the options fail a check, and detailRowStyle and nextHeadingRow classify and
 * step through a detail result's rows by group id.
 */
#include "modules/trade/reports/report_statements.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"

#include <QRegularExpression>

namespace tovix::trade {

using tovix::basekit::dayCountText;
using tovix::basekit::QuotedStr;
using tovix::basekit::sqlDate;

namespace {

// Separates the select list's and the grouping's items in buildSummary, so each item after the
// first starts a new line of the statement text.
const QString kCrLf = QStringLiteral("\r\n");

// Date bounds are half-open: dateTo gives the day after `to`, and every range tests bdate>=from
// and bdate<to+1, so rows stamped at any time of the last day still count and a one-day range
// covers exactly that day.
QString dateFrom(const QDate &d) { return sqlDate(d); }
QString dateTo(const QDate &d) { return sqlDate(d.addDays(1)); }

// Captions show month and day only; the year of the range does not appear.
QString mmdd(const QDate &d) { return d.toString(QStringLiteral("MM-dd")); }

// The warehouses that count: the user's, or all.
QString warehouseTable(bool userWarehousesOnly, const QString &userId)
{
    // Both forms create #TCK with SELECT INTO and end in a semicolon, so the caller can append the
    // next statement; #TCK must not exist yet, and each statement built around this one drops it
    // at its end. The user id goes through QuotedStr.
    return userWarehousesOnly ? "SELECT CK_ID INTO #TCK  FROM sys_USER_CK WHERE (user_id=" + QuotedStr(userId) + ");"
                              : QStringLiteral("SELECT CK_ID INTO #TCK  FROM D1007;");
}

// " AND (column=value)" for a filter that is not blank.
void addFilter(QString &cond, const QString &column, const QString &value)
{
    // The value is trimmed for the blank test and for the comparison alike, so ' 7 ' filters on
    // '7' and '   ' adds nothing. Every clause opens with AND, so the text can follow any where
    // clause that already holds a condition.
    if (!value.trimmed().isEmpty())
        cond += " AND (" + column + "=" + QuotedStr(value.trimmed()) + ")";
}

} // namespace

// The column name is either group_show in any case, which answers the row's show flag, or a single
// letter A to P, which answers that preset's flag: 'c' becomes 'C' - 'A' = 2, so presets[2]. A
// longer name, a letter after P or a character before A gives false.
bool GroupRow::marks(const QString &column) const
{
    if (column.compare(QLatin1String("group_show"), Qt::CaseInsensitive) == 0)
        return show;
    if (column.size() != 1)
        return false;
    const int i = column.at(0).toUpper().unicode() - 'A';
    return i >= 0 && i < 16 && presets[size_t(i)];
}

QString groupRowsSql(int set)
{
    // Reads one set's rows in their orderby order, which becomes the order of the report's items;
    // the sixteen letter columns A to P fill GroupRow::presets. The set number is formatted by
    // sqlInt, not quoted.
    return "SELECT group_name, group_sql, group_class, group_show, SHOW_WIDTH,A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P "
           "FROM sys_GROUP WHERE (group_id = " +
           tovix::basekit::sqlInt(set) + ") ORDER BY orderby";
}

std::vector<GroupRow> groupRowsFrom(const tovix::ResultSet &rs)
{
    std::vector<GroupRow> out;
    // Copies every row in order. The flags are numbers in the table, so any non-zero value counts
    // as set and zero as unset, and SHOW_WIDTH is truncated to int.
    for (size_t r = 0; r < rs.rows.size(); ++r) {
        GroupRow g;
        g.name = rs.text(r, QStringLiteral("group_name"));
        g.sql = rs.text(r, QStringLiteral("group_sql"));
        g.groupClass = rs.text(r, QStringLiteral("group_class"));
        g.show = rs.number(r, QStringLiteral("group_show")) != 0;
        g.width = int(rs.number(r, QStringLiteral("SHOW_WIDTH")));
        // QChar(u'A' + i) names the column of letter i, the same index GroupRow::marks computes
        // from a letter.
        for (int i = 0; i < 16; ++i)
            g.presets[size_t(i)] = rs.number(r, QString(QChar(u'A' + i))) != 0;
        out.push_back(g);
    }
    return out;
}

const SummarySide &salesSummary()
{
    // Built once on the first call as a function-local static and returned by reference, so every
    // caller shares one descriptor. The sales side has four kinds while kindTexts has three, so
    // buildSummary's caption loop reads only the first three flags. Each preset's single-letter
    // entry is among A to I, the form GroupRow::marks accepts as a column.
    static const SummarySide s{
        .sales = true,
        .module = 271,
        .fixedSet = 270,
        .caption = "销售汇总表",
        .heading = "销售汇总查询",
        .sourceMovements = "按【实际出货】",
        .sourceOrders = "按【销售订单】",
        .kinds = {"现款销售", "销售出货", "销售退货", "POS销售(日结单)"},
        .kindsMessage = "<现款销售、销售出货、销售退货、POS销售> 至少选择一项以上进行查询",
        .movementsText = "   ●数据来源->实际收退:",
        .kindTexts = {"现款销售/", "销售出货/", "销售退货/"},
        .ordersText = "   ●数据来源->销售订单:",
        .partnerTable = "D1102",
        .partnerLabel = "客    户",
        .partnerCheckParam = 11020,
        .presets = {{"BTN1", 1, "&1.按 【客户】     ", "A", "按 [客户]"},
                    {"BTN2", 2, "&2.按 【客户/商品】", "B", "按 [客户/商品]"},
                    {"BTN7", 6, "&3.按 【仓库】     ", "F", "按 [仓库]"},
                    {"BTN6", 7, "&4.按 【仓库/商品】", "G", "按 [仓库/商品]"},
                    {"BTN4", 4, " &5.按 【部门】    ", "D", "按 [部门]"},
                    {"BTN5", 5, " &6.按 【业务员】    ", "E", "按 [业务员]"},
                    {"BTN8", 8, " &7.按  【大类】     ", "H", "按 [大类]"},
                    {"BTN9", 9, " &8.按  【中类】     ", "I", "按 [小类]"},
                    {"BTN3", 3, "&9.按 【商品】     ", "C", "按 [商品]"}},
        .warehousePresets = {"BTN7", "BTN6", "BTN8", "BTN9"},
        .formatted = {"原价金额", "折扣金额", "销售额", "本金", "盈利"},
        .hiddenDuplicates = {},
    };
    return s;
}

const SummarySide &purchaseSummary()
{
    // Same layout with three kinds, so buildSummary's kind check reads kinds[0] to kinds[2] only.
    // sales is false, which routes buildSummary to purchaseMovements and orderSource to the d8201
    // tables.
    static const SummarySide s{
        .sales = false,
        .module = 261,
        .fixedSet = 260,
        .caption = "采购汇总表",
        .heading = "采购汇总查询",
        .sourceMovements = "按【实际收退】",
        .sourceOrders = "按【采购订单】",
        .kinds = {"现款采购", "采购收货", "采购退货"},
        .kindsMessage = "<现款采购、采购收货、采购退货> 至少选择一项以上进行查询",
        .movementsText = "   ●数据来源->实际收退:",
        .kindTexts = {"现款采购/", "采购收货/", "采购退货/"},
        .ordersText = "   ●数据来源->采购订单:",
        .partnerTable = "D1103",
        .partnerLabel = "供 应 商",
        .partnerCheckParam = 11030,
        .presets = {{"BTN1", 1, "1.按 【供应商】     ", "A", "按 [供应商]"},
                    {"BTN2", 2, "2.按 供应商/商品】", "B", "按 [供应商/商品]"},
                    {"bsSkinButton2", 6, "3.按 【仓库】       ", "F", "按 [仓库]"},
                    {"bsSkinButton1", 7, "4.按 【仓库/商品】  ", "G", "按 [仓库/商品]"},
                    {"BTN4", 4, "5.按 【部门】       ", "D", "按 [部门]"},
                    {"BTN5", 5, "6.按 【业务员】     ", "E", "按 [业务员]"},
                    {"BTN3", 3, "7.按 【商品】       ", "C", "按 [商品]"}},
        .warehousePresets = {"bsSkinButton2", "bsSkinButton1"},
        .formatted = {},
        .hiddenDuplicates = {"供应商", "商品编码", "商品名称", "规格", "单位", "业务员", "仓库", "部门", "开单日期"},
    };
    return s;
}

namespace {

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
    // any() decides whether withClassNames wraps a part at all; with both flags false the summed
    // rows are used as they are.
    bool any() const { return big || small; }
};

// Rows summed by class code with the names of their classes: a name depends
// on its code alone (CBIG is the name of the class OID, CSMA that of
// CLASS_ID), so it is looked up once a summed row, and the lines are
// grouped by the short codes instead of the names.
QString withClassNames(const QString &summed, ClassNames names)
{
    // The summed rows come in aliased as X, with the same columns in the same order as the other
    // parts of the union; only CBIG and CSMA change, from NULL to the joined name when asked. The
    // joins are inner, so a row whose class code has no D1004 row drops out. Example: names {big =
    // true, small = false} selects CS.CLASS_NAME AS CBIG and NULL AS CSMA, and joins D1004 CS on
    // X.CID_B only.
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
    // buildSummary stores these spellings in CloseSums::keys. The match against a row's SQL
    // ignores case, and reads() compares without case too, so noid and NOID are one key.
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
    // Case-insensitive, so reads("noid") and reads("NOID") find the same stored key.
    bool reads(const char *column) const { return keys.contains(QLatin1String(column), Qt::CaseInsensitive); }
    ClassNames names() const { return {reads("CBIG"), reads("CSMA")}; }
    // True when the report reads a class code or a class name; a name is looked up by its code, so
    // reading a name also makes the code a grouping key.
    bool byClass() const { return names().any() || reads("CID_S") || reads("CID_B"); }
};

// Gives one SELECT, or a SELECT wrapped by withClassNames, with the same columns in the same order
// as the document parts it is UNION ALLed with in salesMovements: C, date, number, three name
// columns, warehouse, four item columns, two class codes, two class names and six sums. C is
// always 1 for a close. posCond holds only item and warehouse filters, as the closes join no
// partner or salesman table.
QString closeLines(const SummaryOptions &o, const QString &posCond, const CloseSums &sums)
{
    // One date range on the head M in every case; for ByItem it is applied inside the per-item
    // sums, before the lines are collapsed.
    const QString range = QStringLiteral(" and (M.bdate>=%1) and (M.bdate<%2)").arg(dateFrom(o.from), dateTo(o.to));
    // Without itemsPerLine, items come from #TWL, which buildSummary creates ahead of this SQL.
    // ByHead and ByItem are chosen only when itemsPerLine is false, so those two cases always take
    // the #TWL branches.
    const bool itemsOnce = !o.itemsPerLine;
    // Fills the department, partner and salesman columns with blank strings, since a close has
    // none. With #TWL the class codes and names come from #TWL's own columns; otherwise through CB
    // and CS, which joins() adds.
    const auto head = [itemsOnce](const char *date) {
        return "SELECT 1 AS C, " + QLatin1String(date) +
               ", D.NOID, '       ' AS BM_NAME,'      ' AS KG_NAME"
               ",'       ' AS YW_NAME, D1007.CK_NAME, D1801.WL_ID, D1801.WL_NAME," +
               (itemsOnce ? QStringLiteral("D1801.WL_GG, D1801.DW_NAME, D1801.CLASS_ID AS CID_S, D1801.OID AS CID_B,"
                                           "D1801.CBIG, D1801.CSMA, D.SL,")
                          : QStringLiteral("D1801.WL_GG, D1003.DW_NAME, D1801.CLASS_ID AS CID_S, CB.OID AS CID_B,"
                                           "CS.CLASS_NAME AS CBIG, CB.CLASS_NAME AS CSMA, D.SL,"));
    };
    // Always ends in the join to #TCK and posCond, so only the listed warehouses count; the second
    // branch also joins the unit and class tables and keeps only rows whose D1801DW.T is 1. The
    // caller names the warehouse column: the head's M.CK_ID, or D.CK_ID of the per-item sums.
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
    // Example: a report reading CK_NAME and SUM(sl) gives keys {CK_NAME}, and byClass() is false,
    // so NOID and CK_NAME are keys and the grouping is GROUP BY M.BDATE, M.NOID, D1007.CK_NAME, a
    // row per close. A report reading CBIG instead has byClass() true and NOID unread, so it
    // groups by M.BDATE, D1801.OID alone, and withClassNames then adds the big class's name.
    if (sums.kind == CloseSums::ByHead) {
        // the differences taken from the head's sums, not line by line;
        // the discount keeps the 8 places of a line's
        const QString cost = o.costVisible ? QStringLiteral("SUM(D.MONEY) AS BJ, SUM(D.SMONEY) - SUM(D.MONEY) AS YL")
                                           : QStringLiteral("0.00 as bj,0.00 as YL");
        const ClassNames names = sums.names();
        // Each entry's key flag both selects the expression (else NULL) and adds it to the
        // grouping, so every selected column is grouped; the array order is the order sel[0..3]
        // takes in the SELECT below.
        const struct {
            const char *name, *expr;
            bool key;
        } columns[] = {// by head alone, the head's number keeps the rows in its index's order
                       {"NOID", "M.NOID", sums.reads("noid") || !sums.byClass()},
                       {"CK_NAME", "D1007.CK_NAME", sums.reads("CK_NAME")},
                       {"CID_S", "D1801.CLASS_ID", sums.reads("CID_S") || names.small},
                       {"CID_B", "D1801.OID", sums.reads("CID_B") || names.big}};
        // The grouping always starts with M.BDATE, because the date is selected in every case.
        QString sel[4], group = QStringLiteral(" GROUP BY M.BDATE");
        for (size_t i = 0; i < 4; ++i) {
            const auto &c = columns[i];
            sel[i] = (c.key ? QLatin1String(c.expr) : QLatin1String("NULL")) + " AS " + QLatin1String(c.name);
            if (c.key)
                group += ", " + QLatin1String(c.expr);
        }
        // CBIG and CSMA are NULL inside the sums; withClassNames fills them after summing when the
        // report reads them.
        const QString summed =
            "SELECT 1 AS C, M.BDATE, " + sel[0] + ", '       ' AS BM_NAME,'      ' AS KG_NAME,'       ' AS YW_NAME, " +
            sel[1] + ", NULL AS WL_ID, NULL AS WL_NAME, NULL AS WL_GG, NULL AS DW_NAME, " + sel[2] + ", " + sel[3] +
            ", NULL AS CBIG, NULL AS CSMA, SUM(D.SL) AS SL, SUM(D.SL * D.ODJ) AS OMONEY,"
            " SUM(D.SL * D.ODJ) - CONVERT(decimal(38,8), SUM(D.SMONEY)) AS ZMONEY, SUM(D.SMONEY) AS MONEY," +
            cost + " FROM D713 M INNER JOIN D713A D ON M.NOID = D.NOID " + joins("M.CK_ID") + range + group;
        return names.any() ? withClassNames(summed, names) : summed;
    }
    // Each close line is its own row: OMONEY is SL times ODJ and ZMONEY its difference from
    // SMONEY. Without #TWL, D1801 is joined to the lines inside the nested FROM, and joins() adds
    // the unit and class tables.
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
    // ByItem: the inner query sums each warehouse's lines of each item over the range, with MAX of
    // date and number filling those columns, and the outer query joins items and warehouses once
    // per pair. Example: three closes that each hold a line of item X in warehouse W collapse into
    // one row whose SL is the three lines' sum. YL is summed line by line as SMONEY minus MONEY.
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
    // Each word is escaped and wrapped in \b, so it matches only whole: C matches in SUM(C) or
    // TMP.C but not in CK_NAME or convert(char(10),BDATE,20), and noid matches in d8102.noid since
    // the dot is not a word character. Returns true at the first word found; an empty word list
    // gives false.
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
    // h names the head table and h + "a" its lines. heads ends in INNER JOIN, so each branch names
    // the next table right after it. Both branches join D1801DW again as B on the line's ADW,
    // whose abase converts a line's quantity to base units, and keep only heads whose T is 1; the
    // #TWL branch needs no unit or class join, since #TWL already holds them.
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
    // Both forms give the same eight columns under the same names, so a part reads alike however
    // items were reached. The #TWL form takes the class codes and names from #TWL, the other from
    // the CB and CS joins of salesLineJoins.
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
        return QStringLiteral(" and (%1.bdate>=%2) and (%1.bdate<%3)")
            .arg(QLatin1String(table), dateFrom(o.from), dateTo(o.to));
    };
    // a line's value, or the head's (class's), taken from the sums of its lines
    const bool summed = docs != DocSums::Lines;
    // Picks per column: under Lines the line's expression, else the summed form, so one text
    // serves plain and summed parts; v("d8102a.smoney", "SUM(d8102a.smoney)") gives
    // SUM(d8102a.smoney) under ByHead or ByClass.
    const auto v = [summed](const char *line, const char *head) { return QLatin1String(summed ? head : line); };
    const ClassNames names = sums.names();
    // A class code is grouped on when the report reads it or reads its name, because
    // withClassNames joins the name on the code.
    const bool small = sums.reads("CID_S") || names.small, big = sums.reads("CID_B") || names.big;
    // Under ByClass the class codes it needs for grouping and for the name join are kept. The item
    // columns are NULL whenever lines of many items are summed into one row.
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
        // Lines and ByHead select every head column as it is, and under ByHead all of them are
        // grouped too. ByClass selects only the head columns the report reads, and NULL for the
        // rest, matching the keys grouping() adds.
        if (docs != DocSums::ByClass)
            return c + " AS C," + h + ".bdate," + h +
                   ".noid,d1008.bm_name,d1102.KG_NAME, D1101.YW_NAME, D1007.CK_NAME,";
        const auto col = [&](const char *name, const QString &expr) {
            return (sums.reads(name) ? expr : QStringLiteral("NULL")) + " AS " + QLatin1String(name) + ",";
        };
        return col("C", c) + h + ".bdate," + col("noid", h + ".noid") + col("bm_name", "d1008.bm_name") +
               col("KG_NAME", "d1102.KG_NAME") + col("YW_NAME", "D1101.YW_NAME") + col("CK_NAME", "D1007.CK_NAME");
    };
    // Must match heads(), since every selected column that is not summed has to be grouped. ByHead
    // groups by the document number first, with its date and names, so the sums come out as a row
    // per document. The kind flag adds d8102.C, which the returns part does not need, its C being
    // the constant 2.
    const auto grouping = [&](const char *table, bool kind) {
        const QString h = QLatin1String(table);
        if (docs == DocSums::ByHead)
            return " GROUP BY " + h + ".noid," + (kind ? h + ".C," : QString()) + h +
                   ".bdate,d1008.bm_name,d1102.KG_NAME, D1101.YW_NAME, D1007.CK_NAME";
        if (docs == DocSums::Lines)
            return QString();
        // ByClass: the date always, then each head column the report reads, then the class codes.
        // Example: keys {YW_NAME, CSMA} on d8102 give GROUP BY d8102.bdate, D1101.YW_NAME,
        // D1801.CLASS_ID.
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
    // Each document part is wrapped on its own, before UNION ALL joins them, so the name joins
    // apply to that part's summed rows only.
    const auto named = [&](const QString &part) {
        return docs == DocSums::ByClass && names.any() ? withClassNames(part, names) : part;
    };
    QString sql;
    // kinds[0] and kinds[1] share the d8102 table and are told apart by its C column; kinds[2]
    // reads d8103 and kinds[3] the closes.
    const bool cash = o.kinds[0], delivery = o.kinds[1];
    if (cash || delivery) {
        // With costs hidden BJ and YL are 0.00; shown, YL is SMONEY minus MONEY, per line or from
        // the sums.
        const QString cost = o.costVisible
                                 ? " " + v("d8102a.money", "SUM(d8102a.money)") + " as BJ," +
                                       v("d8102a.Smoney-d8102a.money", "SUM(d8102a.Smoney) - SUM(d8102a.money)") +
                                       " AS YL"
                                 : QStringLiteral("0.00 as bj,0.00 as YL");
        // The documents carry no separate discount: Omoney and money are both SMONEY and ZMONEY is
        // 0.00, while the quantity is converted to base units through B.abase.
        QString part = " SELECT " + heads("d8102", "d8102.C") + items + " " +
                       v("d8102a.sl * B.abase", "SUM(d8102a.sl * B.abase)") + " AS sl, " +
                       v("d8102a.smoney", "SUM(d8102a.smoney)") + " as Omoney,0.00 AS ZMONEY," +
                       v("d8102a.smoney", "SUM(d8102a.smoney)") + " as money," + cost + salesLineJoins(o, "d8102") +
                       cond + range("d8102");
        // With exactly one of the two kinds chosen the part is narrowed to C = 1 (cash) or C = 0
        // (delivery); with both there is no C test. The test is appended before grouping() because
        // a WHERE condition must come before GROUP BY.
        if (cash != delivery)
            part += cash ? QStringLiteral(" and (d8102.C = 1) ") : QStringLiteral(" and (d8102.C = 0) ");
        sql += named(part + grouping("d8102", true));
    }
    if (o.kinds[2]) {
        // UNION ALL goes only between parts, never before the first, since an earlier part exists
        // only when one of its kinds was chosen.
        if (cash || delivery)
            sql += QStringLiteral(" UNION ALL ");
        // Returns enter with every quantity and amount negated, so they subtract from the sales in
        // any sum; the returns part passes 2 as its kind.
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
        // closeLines shapes the closes to the same columns. buildSummary refuses when no kind is
        // chosen, so sql is never empty here.
        sql += closeLines(o, posCond, sums);
    }
    return sql;
}

// The goods-movement source of the purchase summary.
QString purchaseMovements(const SummaryOptions &o, const QString &cond)
{
    // The purchase source has thirteen columns, with no class columns and no separate cost and
    // profit: money holds the line's amount when costs are shown and 0.00 when hidden. Its kinds,
    // C test and UNION ALL follow the same rules as the sales parts, with no summing before the
    // report's grouping.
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
               QStringLiteral(" and (d8202.bdate>=%1) and (d8202.bdate<%2) ").arg(dateFrom(o.from), dateTo(o.to));
        // Appended after the date range, inside the same where clause.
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
               QStringLiteral(" and (d8203.bdate>=%1) and (d8203.bdate<%2)").arg(dateFrom(o.from), dateTo(o.to));
    }
    return sql;
}

// The order source of either summary: orders with what was delivered
// (received) against their lines, in base units.
QString orderSource(const SummarySide &side, const SummaryOptions &o, const QString &cond)
{
    // Returns the FROM clause itself, a subquery aliased tmp, which buildSummary appends straight
    // after its select list; the order source joins no warehouse table and no #TCK. S sums what
    // was delivered (received) per order line id, and the LEFT OUTER JOIN with ISNULL makes an
    // undelivered line's SL_SEND and SL_SEND_money 0 instead of dropping it.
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
    // The stopped test applies only when exactly one of states[2] and states[3] is set: states[2]
    // alone keeps heads with t=0, states[3] alone t=1; with both set no test is added, and
    // buildSummary refuses when neither is.
    if (o.states[2] != o.states[3])
        sql += o.states[2] ? " and (" + h + ".t=0) " : " and (" + h + ".t=1) ";
    sql += QStringLiteral(" and (%1.bdate>=%2) and (%1.bdate<%3)").arg(h, dateFrom(o.from), dateTo(o.to)) +
           QStringLiteral(")tmp  ");
    // Completion is tested on the tmp rows in the same way: states[0] alone keeps lines with
    // sl_send>=sl, states[1] alone lines with sl>sl_send. Example: states {true, false, true,
    // true} add only where (sl_send>=sl).
    if (o.states[0] != o.states[1])
        sql += o.states[0] ? QStringLiteral(" where (sl_send>=sl) ") : QStringLiteral(" where (sl>sl_send) ");
    return sql;
}

} // namespace

ReportStatement buildSummary(const SummarySide &side, const SummaryOptions &o, const std::vector<GroupRow> &rows,
                             const QString &column, const QString &description)
{
    ReportStatement out;
    // Refusals come first and carry no SQL: a start after the end here, then, below, no kind or no
    // state chosen.
    if (o.from > o.to) {
        out.refusal = QStringLiteral("开始日期不能大于结束日期!");
        return out;
    }
    QString cond;
    // cond filters partner, item and salesman for documents and orders; posCond filters only the
    // item, as the closes join no partner or salesman table.
    addFilter(cond, QString::fromLatin1(side.partnerTable) + ".KH_GYS_ID", o.partner);
    addFilter(cond, QStringLiteral("d1801.wl_id"), o.item);
    addFilter(cond, QStringLiteral("D1101.YW_ID"), o.salesman);
    QString posCond;
    addFilter(posCond, QStringLiteral("d1801.wl_id"), o.item);
    // The warehouse filter applies to goods movements only; the order source joins no warehouse
    // table.
    if (o.movements) {
        addFilter(cond, QStringLiteral("D1007.CK_ID"), o.warehouse);
        addFilter(posCond, QStringLiteral("D1007.CK_ID"), o.warehouse);
    }

    QString sel = QStringLiteral("select "), grp = QStringLiteral("group by ");
    // reportType 1 groups by day, 2 by year and month and 3 by year; any other value adds no date
    // column. A date item sits first, so the rows' items are joined to it with a comma.
    switch (o.reportType) {
    case 1:
        sel += QStringLiteral("convert(char(10),BDATE,20) as 开单日期");
        grp += QStringLiteral("convert(char(10),BDATE,20)");
        break;
    case 2:
        sel += QStringLiteral("year(BDATE) as 年,month(BDATE) as 月");
        grp += QStringLiteral("year(BDATE),month(BDATE) ");
        break;
    case 3:
        sel += QStringLiteral("year(BDATE) as 年");
        grp += QStringLiteral("year(BDATE)");
        break;
    default:
        break;
    }
    // Each row marked for the chosen column adds one item, in the rows' order. Class S wraps its
    // SQL in SUM and stays out of the grouping; any other class is selected and grouped as it is.
    // Example, reportType 0 with rows (P, KG_NAME) and (Q, sl, class S): select KG_NAME AS P
    // ,\r\nSUM(sl) AS Q and group by KG_NAME.
    for (const GroupRow &r : rows) {
        if (!r.marks(column))
            continue;
        if (sel != QLatin1String("select "))
            sel += "," + kCrLf;
        if (r.groupClass.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) {
            sel += "SUM(" + r.sql + ") AS " + r.name + " ";
        } else {
            sel += r.sql + " AS " + r.name + " ";
            if (grp != QLatin1String("group by "))
                grp += "," + kCrLf;
            grp += r.sql;
        }
    }

    // The daily closes are summed by head (and class) first when the report
    // reads of them nothing of their item but its class and sums plain
    // columns; else by warehouse and item unless it reads a close's date,
    // number or kind. The documents' lines are summed likewise by head (and
    // class).
    CloseSums closeSums;
    // ByItem loses each close's date and number, so a date grouping rules it out here, and a
    // marked row mentioning BDATE, NOID or C rules it out below.
    bool closesByItem = !o.itemsPerLine && (o.reportType < 1 || o.reportType > 3);
    // ByHead is possible whenever #TWL is used, and is ruled out by any summed row that is not
    // exactly one of the six plain sums, or by any grouped row that mentions an item column or a
    // sum.
    bool closesByHead = !o.itemsPerLine;
    const QStringList sums{"sl", "Omoney", "ZMONEY", "money", "BJ", "YL"};
    const QStringList items = sums + QStringList{"WL_ID", "WL_NAME", "WL_GG", "dw_name"};
    // Example: rows KG_NAME (grouped) and sl (class S) keep ByHead with keys {KG_NAME}, so closes
    // and documents are summed per head. A row SUM over sl*2 is not a plain sum, so the closes
    // fall back to ByItem when no date, number or kind is read, and the documents to Lines.
    for (const GroupRow &r : rows) {
        if (!r.marks(column))
            continue;
        if (mentions(r.sql, {QStringLiteral("BDATE"), QStringLiteral("NOID"), QStringLiteral("C")}))
            closesByItem = false;
        const bool summed = r.groupClass.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
        if (summed ? !sums.contains(r.sql.trimmed(), Qt::CaseInsensitive) : mentions(r.sql, items))
            closesByHead = false;
        // keys gets each head column once, spelled as in headColumns, in the order the rows first
        // mention them.
        for (const QString &c : headColumns())
            if (mentions(r.sql, {c}) && !closeSums.keys.contains(c))
                closeSums.keys << c;
    }
    // ByHead wins over ByItem when both hold.
    closeSums.kind = closesByHead   ? CloseSums::ByHead
                     : closesByItem ? CloseSums::ByItem
                                    : CloseSums::Lines;
    // The documents follow the closes: they are summed only when the closes are summed by head,
    // and by class when the report reads a class code or name.
    const DocSums docSums = !closesByHead          ? DocSums::Lines
                            : closeSums.byClass() ? DocSums::ByClass
                                                  : DocSums::ByHead;

    QString head;
    // The sales side checks four kinds, the purchase side three.
    if (o.movements) {
        const bool any = side.sales ? (o.kinds[0] || o.kinds[1] || o.kinds[2] || o.kinds[3])
                                    : (o.kinds[0] || o.kinds[1] || o.kinds[2]);
        if (!any) {
            out.refusal = QString::fromUtf8(side.kindsMessage);
            return out;
        }
        // The source is wrapped as the derived table TMP, so the marked rows' SQL refers to its
        // column names.
        sel += " from ( " +
               (side.sales ? salesMovements(o, cond, posCond, closeSums, docSums) : purchaseMovements(o, cond)) +
               ") TMP ";
        // #TCK is created for every movements report; #TWL only for sales without itemsPerLine, as
        // only salesMovements and closeLines read it.
        head = warehouseTable(o.userWarehousesOnly, o.userId);
        if (!o.itemsPerLine) {
            // indexed, the warehouses are met once a document instead of once a line
            head += QStringLiteral("CREATE INDEX IX_TCK_CK_ID ON #TCK (CK_ID);");
            if (side.sales)
                head += QLatin1String(kItemsTable) + "CREATE INDEX IX_TWL_WL_ID ON #TWL (WL_ID" +
                        (docSums == DocSums::ByClass ? QStringLiteral(", CLASS_ID, OID") : QString()) + ");";
        }
    } else {
        if (!o.states[0] && !o.states[1]) {
            out.refusal = QStringLiteral("<已完成、未完成>  至少选择一项以上进行查询");
            return out;
        }
        if (!o.states[2] && !o.states[3]) {
            out.refusal = QStringLiteral("<未中止、中止> 至少选择一项以上进行查询");
            return out;
        }
        sel += orderSource(side, o, cond);
    }
    sel += kCrLf + grp;
    // The drops follow the grouping as further statements: #TWL when it was created, #TCK for
    // every movements report; the order source creates neither, so nothing is dropped for it.
    if (o.movements && side.sales && !o.itemsPerLine)
        sel += QStringLiteral(";DROP TABLE #TWL");
    if (o.movements)
        sel += QStringLiteral(";DROP TABLE #TCK ");
    // The temporary tables are created ahead of the select that reads them.
    out.sql = head + sel;

    // The caption joins the description, the source and each chosen kind or state with its
    // trailing slash, then the date range in month-day form with dayCountText's text.
    QString caption = QStringLiteral("●") + description;
    if (o.movements) {
        caption += QString::fromUtf8(side.movementsText);
        for (size_t i = 0; i < side.kindTexts.size(); ++i)
            if (o.kinds[i])
                caption += QString::fromUtf8(side.kindTexts[i]);
    } else {
        caption += QString::fromUtf8(side.ordersText);
        const char *states[] = {"已完成/", "未完成/", "未中止/", "中止/"};
        for (size_t i = 0; i < 4; ++i)
            if (o.states[i])
                caption += QString::fromUtf8(states[i]);
    }
    caption += QStringLiteral(" ●开单日期:") + mmdd(o.from) + QStringLiteral(" 至 ") + mmdd(o.to) + " " +
               dayCountText(o.from, o.to) + QStringLiteral("   ●单位:以<主单位>进行汇总");
    out.caption = caption;
    return out;
}

// --- detail reports

const DetailSide &salesDetail()
{
    // Built once and shared like the summary sides. buildDetailCall branches on kind: Sales and
    // Purchases pick movement or order SQL, Quotations its own call.
    static const DetailSide s{
        .kind = DetailKind::Sales,
        .module = 272,
        .caption = "销售明细表",
        .heading = "销售明细查询",
        .partnerTable = "D1102",
        .groupings = {{"BTN1", 1, "1.按 【客户】"}, {"BTN2", 2, "2.按 【商品】"}, {"BTN3", 3, "3.按 【业务员】"},
                      {"BTN4", 4, "4.按 【仓库】"}},
        .bodySlot14 = "SL_SEND,BASE_SL_SEND,SL_NOSEND,BASE_SL_NOSEND,MONEY_SEND,MONEY_NOSEND",
        .printPrefix = "272",
    };
    return s;
}

const DetailSide &purchaseDetail()
{
    static const DetailSide s{
        .kind = DetailKind::Purchases,
        .module = 262,
        .caption = "采购明细表",
        .heading = "采购明细查询",
        .partnerTable = "D1103",
        .groupings = {{"BTN1", 1, "1.按 【供应商】"}, {"BTN2", 2, "2.按 【商品】"}, {"BTN3", 3, "3.按 【业务员】"},
                      {"BTN4", 4, "4.按 【仓库】"}},
        .bodySlot14 = "DJ,DJ_BASE,SL_SEND,BASE_SL_SEND,SL_NOSEND,BASE_SL_NOSEND,MONEY_SEND,MONEY_NOSEND",
        .printPrefix = "262",
    };
    return s;
}

const DetailSide &quotationDetail()
{
    // Three groupings; buildDetailCall accepts Tags 1 to 3 only for quotations, and quotationCall
    // indexes its groups by Tag minus one.
    static const DetailSide s{
        .kind = DetailKind::Quotations,
        .module = 198,
        .caption = "报价明细查询",
        .heading = "报价明细表",
        .partnerTable = "D1102",
        .groupings = {{"BTN1", 1, "1.按 【客户】"}, {"BTN3", 2, "2.按 【业务】"}, {"BTN4", 3, "3.按 【商品】"}},
        .bodySlot14 = "",
        .printPrefix = "198",
    };
    return s;
}

namespace {

// lines holds the line columns selected beside the fixed ones, key and name the group's id and
// label aliased oid and oname, by which the SQL sorts. An empty key marks a Tag with no grouping.
struct DetailGroupColumns {
    QString lines, key, name;
};

// The line columns and the group key and name for a grouping Tag; empty when
// the Tag has none for the source.
DetailGroupColumns detailColumns(const DetailSide &side, bool movements, int tag)
{
    // The grouping's own column is left out of lines: grouping by item (Tag 2) lists the partner
    // on each line, every other grouping lists the item, with WL_GG appended to the name through
    // isnull so a NULL WL_GG adds nothing. Orders have no Tag 4, as the order SQL joins no
    // warehouse; any other Tag returns all-empty strings.
    const QString p = QString::fromLatin1(side.partnerTable);
    const QString items = QStringLiteral("d1801.wl_id, d1801.wl_name+isnull(d1801.wl_gg,'') AS WL_NAME");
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

// The same half-open bounds as the summaries. The text begins with " and ", which
// purchaseMovementCall cuts off once with mid(5).
QString range(const char *table, const DetailOptions &o)
{
    return QStringLiteral(" and (%1.bdate>=%2) and (%1.bdate<%3)")
        .arg(QLatin1String(table), dateFrom(o.from), dateTo(o.to));
}

// Nested-join form: the lines join D1801 on item and D1801DW on the line's own unit (adw). The
// text ends in INNER JOIN, so the caller names the head table next.
QString unitJoins(const char *lines)
{
    return QStringLiteral(" FROM d1801dw INNER JOIN d1801 INNER JOIN %1 ON d1801.wl_id = %1.wl_id ON"
                          " d1801dw.adw = %1.adw INNER JOIN")
        .arg(QLatin1String(lines));
}

// Adds the name of the line's unit through d1003, and the item's unit rows through d1801dw_1 and
// d1003_1, narrowed to T = 1 by each caller's where clause; d1003_1's name becomes dw_base. Ends
// in INNER JOIN for the next table.
const char *const kBaseUnitJoins = " d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN"
                                   " d1801dw d1801dw_1 ON d1801.wl_id = d1801dw_1.wl_id INNER JOIN"
                                   " d1003 d1003_1 ON d1801dw_1.dw_id = d1003_1.dw_id INNER JOIN";

// Builds the union of sales and return lines, sorts it by group id, date and number, and hands the
// whole text, ending in DROP TABLE #TCK, to SYS_M as one quoted @sqltext; buildDetailCall puts the
// statement that creates #TCK ahead of the exec. dj_base is the amount per base unit rounded to
// three places: smoney 30, sl 2 and abase 12 give 30/(2*12) = 1.250.
QString salesMovementCall(const DetailOptions &o, const DetailGroupColumns &g, const QString &cond)
{
    QString parts;
    const bool cash = o.kinds[0], delivery = o.kinds[1];
    if (cash || delivery) {
        // t is C + 10 for the sales documents, so C of 0 or 1 gives 10 or 11, and 12 for returns,
        // keeping the kinds apart in one column.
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
        if (cash != delivery)
            parts += cash ? QStringLiteral(" and (D8102.C = 1) ") : QStringLiteral(" and (D8102.C = 0) ");
    }
    if (o.kinds[2]) {
        if (cash || delivery)
            parts += QStringLiteral(" UNION ALL");
        // Returns negate quantity and amount but keep their prices.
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
    return "exec SYS_M @PARAM=1,@sqltext=" +
           QuotedStr(" SELECT * FROM (" + parts + ") TMP order by oid,bdate,noid;DROP TABLE #TCK ");
}

// Same shape as the sales call: receipts keep d8202.c as their kind and returns get 2, and with
// costs hidden the call also passes @PARAM1=0 to SYS_M.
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
        if (cash != receipt)
            parts += cash ? QStringLiteral(" and (D8202.C = 1) ") : QStringLiteral(" and (D8202.C = 0) ");
    }
    if (o.kinds[2]) {
        if (cash || receipt)
            parts += QStringLiteral(" UNION ALL");
        // This where clause ends in AND, so the five characters " and " that open the range text
        // are cut with mid(5).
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
    return QStringLiteral("exec SYS_M @PARAM=1") + (o.costVisible ? QString() : QStringLiteral(",@PARAM1=0")) +
           ",@sqltext=" + QuotedStr(" SELECT * FROM (" + parts + ") TMP order by oid,bdate,noid;DROP TABLE #TCK ");
}

// One statement over order lines with their delivered (received) sums, quoted for SYS_M.
// Quantities come both in the line's unit, joined on adw, and in base units through d1801dw_1; for
// purchases S counts only lines whose head has T = 1. The state tests follow the same rules as
// orderSource, and with costs hidden @PARAM1=0 goes before @sqltext.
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
    if (o.states[2] != o.states[3])
        q += o.states[2] ? " and (" + h + ".t=0) " : " and (" + h + ".t=1) ";
    q += QStringLiteral(" and (%1.bdate>=%2) and (%1.bdate<%3)").arg(h, dateFrom(o.from), dateTo(o.to)) + ")tmp  ";
    if (o.states[0] != o.states[1])
        q += o.states[0] ? QStringLiteral(" where (sl_send>=sl) ") : QStringLiteral(" where (sl>sl_send) ");
    q += QStringLiteral("order by oid,bdate,noid ");
    return QStringLiteral("exec SYS_M ") + (o.costVisible ? QString() : QStringLiteral("@PARAM1=0,")) +
           "@sqltext=" + QuotedStr(q);
}

// tag picks one of three extra column pairs, each the grouping's id and its name aliased WL_NAME.
// buildDetailCall lets only Tags 1 to 3 through, so groups[tag - 1] stays in range. The statement
// goes to SYS_MX unsorted and uses no #TCK.
QString quotationCall(const DetailOptions &o, int tag, const QString &cond)
{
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
                      QStringLiteral(" AND (D8100.bdate>=%1) and (D8100.bdate<%2)").arg(dateFrom(o.from), dateTo(o.to));
    return "exec SYS_MX @sqltext=" + QuotedStr(q);
}

} // namespace

// A Tag the side lacks gives an empty statement: no SQL and no refusal.
ReportStatement buildDetailCall(const DetailSide &side, const DetailOptions &o, int tag, const QString &buttonCaption)
{
    ReportStatement out;
    if (o.from > o.to) {
        out.refusal = QStringLiteral("开始日期不能大于结束日期!");
        return out;
    }
    const QString days = " " + dayCountText(o.from, o.to);
    // Quotations skip the kind and state checks and the warehouse filter, and filter the partner
    // on D8100's own column.
    if (side.kind == DetailKind::Quotations) {
        if (tag < 1 || tag > 3)
            return out;
        QString cond;
        addFilter(cond, QStringLiteral("d1801.wl_id"), o.item);
        addFilter(cond, QStringLiteral("D1101.YW_ID"), o.salesman);
        addFilter(cond, QStringLiteral("D8100.KH_GYS_ID"), o.partner);
        out.sql = quotationCall(o, tag, cond);
        out.caption = QStringLiteral(" ●开单日期:") + mmdd(o.from) + QStringLiteral(" 至 ") + mmdd(o.to) + days +
                      (o.baseUnits ? QStringLiteral("  ●单位:<主单位>") : QStringLiteral("  ●单位:<单据单位>"));
        return out;
    }
    const bool sales = side.kind == DetailKind::Sales;
    // detailColumns returns an empty key for a Tag the source lacks, such as Tag 4 for orders.
    const DetailGroupColumns g = detailColumns(side, o.movements, tag);
    if (g.key.isEmpty())
        return out;
    QString cond;
    addFilter(cond, QString::fromLatin1(side.partnerTable) + ".KH_GYS_ID", o.partner);
    addFilter(cond, QStringLiteral("d1801.wl_id"), o.item);
    addFilter(cond, QStringLiteral("D1101.YW_ID"), o.salesman);
    // The warehouse filter applies to movements only; the order SQL joins no D1007.
    if (o.movements)
        addFilter(cond, QStringLiteral("D1007.CK_ID"), o.warehouse);
    QString caption = QStringLiteral("●") + buttonCaption;
    if (o.movements) {
        // Detail movements offer three kinds on both sides; there is no close kind here.
        if (!o.kinds[0] && !o.kinds[1] && !o.kinds[2]) {
            out.refusal = sales ? QStringLiteral("<现款销售、销售出货、销售退货> 至少选择一项以上进行查询")
                                : QStringLiteral("<现款采购、采购收货、采购退货> 至少选择一项以上进行查询");
            return out;
        }
        // warehouseTable's SELECT INTO runs before the exec, and the quoted text drops #TCK at its
        // end.
        out.sql = warehouseTable(o.userWarehousesOnly, o.userId) +
                  (sales ? salesMovementCall(o, g, cond) : purchaseMovementCall(o, g, cond));
        caption += sales ? QStringLiteral("   ●数据来源->实际出货:") : QStringLiteral("   ●数据来源->实际收退:");
        const char *kinds[2][3] = {{"现款销售/", "销售出货/", "销售退货/"}, {"现款采购/", "采购收货/", "采购退货/"}};
        for (size_t i = 0; i < 3; ++i)
            if (o.kinds[i])
                caption += QString::fromUtf8(kinds[sales ? 0 : 1][i]);
    } else {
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
    caption += QStringLiteral(" ●开单日期:") + mmdd(o.from) + QStringLiteral(" 至 ") + mmdd(o.to) + days +
               (o.baseUnits ? QStringLiteral("   ●单位:主单位") : QStringLiteral("   ●单位:单据单位"));
    out.caption = caption;
    return out;
}

// Group id 0 is a heading, 1 a line, 4 the grand total, and 2, 3 or any id above 4 a subtotal. A
// negative id falls to the default and, not being above 1, is a plain line. Example: (1, -5, true)
// gives NegativeLine, (1, -5, false) gives Line, and (3, 0, either flag) gives Subtotal.
DetailRowStyle detailRowStyle(int groupId, double quantity, bool negativeInRed)
{
    switch (groupId) {
    case 0:
        return DetailRowStyle::Heading;
    case 1:
        return negativeInRed && quantity < 0 ? DetailRowStyle::NegativeLine : DetailRowStyle::Line;
    case 4:
        return DetailRowStyle::GrandTotal;
    default:
        return groupId > 1 ? DetailRowStyle::Subtotal : DetailRowStyle::Line;
    }
}

// Scans forward from the row after current to the next row with group id 0, but stops on the last
// row whatever its id; from the last row or beyond it wraps to 0, and an empty list gives -1.
// Example, ids {0,1,1,0,1}: from 0 gives 3, from 3 gives 4 (the last row, not a heading), and from
// 4 gives 0.
int nextHeadingRow(const std::vector<int> &groupIds, int current)
{
    const int n = int(groupIds.size());
    if (n == 0)
        return -1;
    if (current >= n - 1)
        return 0;
    int r = current + 1;
    while (r < n - 1 && groupIds[size_t(r)] != 0)
        ++r;
    return r;
}

} // namespace tovix::trade
