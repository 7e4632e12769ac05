/*
 * Builds the three stock in/out report descriptors (codes 252, 253 and 254) once each, and turns
 * the options dialog's values into a SYS_ZM call and a condition caption. inOutDates feeds both
 * inOutQuery and inOutCondition, so the call and the caption use the same range. withCostFlag is
 * then applied to the finished query text and changes it only for descriptors whose costFlag is
 * set. The price, column-visibility and Tab helpers pass straight through to the shared reports
 * functions and differ only in the flag they fix.
 */
#include "modules/stock/inout/inout_logic.h"

#include "platform/basekit/sql_literal.h"

#include <cmath>

namespace tovix::stock {

using tovix::basekit::BodyParams;
using tovix::basekit::ColumnDescription;
using tovix::basekit::QuotedStr;

namespace {

// Font colour given to quantity columns built with blue set; every other column passes 0.
constexpr std::uint32_t kInOutBlue = 0xFF0000; // $BBGGRR

// The four leading item columns every report starts with, which is why each descriptor freezes 4
// columns. hideRepeats is true only for the movement report, where one item spans several rows and
// its later rows show blank item cells (A followed by four empty cells in the forms test).
std::vector<ColumnDescription> inOutItemColumns(bool hideRepeats)
{
    return {{.field = "wl_id", .title = "商品编号", .width = 100, .hideDuplicates = hideRepeats},
            {.field = "wl_name", .title = "商品名称", .width = 160, .hideDuplicates = hideRepeats},
            {.field = "wl_gg", .title = "规格", .width = 80, .hideDuplicates = hideRepeats},
            {.field = "dw_name", .title = "单位", .width = 50, .centred = true, .hideDuplicates = hideRepeats}};
}

// Quantities show up to two decimals, and a zero is drawn as an empty cell. The footer sums the
// column by default; the classes report's opening balance and every movement-report quantity pass
// false.
ColumnDescription qtyColumn(const char *field, const char *title, bool blue = false, bool footer = true)
{
    return {.field = field, .title = title, .format = "0.##", .width = 70, .zeroEmpty = true, .footerSum = footer,
            .fontColour = blue ? kInOutBlue : 0u};
}

// Money columns keep two fixed decimals and are always summed in the footer.
ColumnDescription amountColumn(const char *field, const char *title)
{
    return {.field = field, .title = title, .format = "0.00", .width = 80, .zeroEmpty = true, .footerSum = true};
}

// Prices keep four decimals and get no footer sum, since adding per-row prices gives no price.
ColumnDescription priceColumn(const char *field, const char *title)
{
    return {.field = field, .title = title, .format = "0.0000", .width = 70, .zeroEmpty = true};
}

InOutDescriptor makeClasses()
{
    // Report 252 shows quantities only and sends no cost flag; showAllDate enables the option that
    // hides movement columns without movement (see movementColumnShown).
    InOutDescriptor d{.code = 252,
                      .caption = "进出存分类表",
                      .dialogCaption = "进出存分类表",
                      .ysCaption = "只显示有业务的商品",
                      .showAllDate = true,
                      .locateAsSummary = true};
    d.body = BodyParams{.keyField = "NOID",
                        .itemField = "wl_id",
                        .quantityFields = "beginkc,in1,in2,in3,in4,in5,in6,in7,in8,tol_in,ou1,ou2,ou3,ou4,ou5,ou6,ou7,"
                                          "ou8,ou10,tol_out,end_kc",
                        .numericFields = "in1,in2,in3,in4,in5,in6,in7,in8,tol_in,ou1,ou2,ou3,ou4,ou5,ou6,ou7,ou8,ou10,"
                                         "tol_out,end_kc"};
    // Keeps the four item columns in view while the 21 quantity columns scroll: opening, 8 in, in
    // total, 9 out, out total and closing.
    d.frozenCols = 4;
    d.columns = inOutItemColumns(false);
    // The opening balance is blue like the totals but gets no footer sum.
    d.columns.push_back(qtyColumn("BeginKc", "期初结存", true, false));
    // Field and title pairs; the text before '|' is shared by all eight, putting them under one
    // heading.
    const char *ins[][2] = {{"IN1", "本期进仓项目|退料"},   {"IN2", "本期进仓项目|完工入库"},
                            {"IN3", "本期进仓项目|销售退"}, {"IN4", "本期进仓项目|盘盈"},
                            {"IN5", "本期进仓项目|调拔进"}, {"IN6", "本期进仓项目|采购入"},
                            {"IN7", "本期进仓项目|组装增加"}, {"IN8", "本期进仓项目|拆分增加"}};
    for (auto &c : ins)
        d.columns.push_back(qtyColumn(c[0], c[1]));
    d.columns.push_back(qtyColumn("TOL_IN", "本期进仓项目|进项合计", true));
    // OU10 sits between OU2 and OU3 here, and movementFields lists the same order, so the two must
    // be reordered together.
    const char *outs[][2] = {{"OU1", "本期发出项目|领料"},     {"OU2", "本期发出项目|销售出"},
                             {"OU10", "本期发出项目|POS销售"}, {"OU3", "本期发出项目|报废"},
                             {"OU4", "本期发出项目|盘亏"},     {"OU5", "本期发出项目|调拔出"},
                             {"OU6", "本期发出项目|采购退"},   {"OU7", "本期发出项目|组装减少"},
                             {"OU8", "本期发出项目|拆分减少"}};
    for (auto &c : outs)
        d.columns.push_back(qtyColumn(c[0], c[1]));
    d.columns.push_back(qtyColumn("TOL_OUT", "本期发出项目|出仓合计", true));
    d.columns.push_back(qtyColumn("END_KC", "期末结存", true));
    return d;
}

InOutDescriptor makeSummary()
{
    // Report 253 sends the cost flag and re-enables sorting on refresh. Opening, in, out and
    // closing each get a quantity, average and amount column, so 4 + 12 = 16 columns in all.
    InOutDescriptor d{.code = 253,
                      .caption = "进出存汇总表",
                      .dialogCaption = "进出存汇总表",
                      .costFlag = true,
                      .ysCaption = "只显示有业务的商品(如输入商品编号时此项无效)",
                      .locateAsSummary = true,
                      .reenablesSort = true};
    d.body = BodyParams{.keyField = "NOID",
                        .itemField = "wl_id",
                        .quantityFields = "beginkc,tol_in,tol_out,end_kc",
                        .amountFields = "beginkc_mon,tol_in_mon,tol_out_mon,end_kc_mon",
                        .numericFields = "beginkc,beginkc_mon,tol_in,tol_in_mon,tol_out,tol_out_mon,end_kc,end_kc_mon"};
    d.frozenCols = 4;
    d.columns = inOutItemColumns(false);
    // The columns are appended in list order, which becomes the grid order.
    for (const ColumnDescription &c :
         {qtyColumn("BeginKc", "期初结存|数量", true), priceColumn("bdj", "期初结存| 均价"), amountColumn("BeginKc_mon", "期初结存|本金"),
          qtyColumn("TOL_IN", "本期收入|数量", true), priceColumn("idj", "本期收入|均价"), amountColumn("TOL_IN_mon", "本期收入|本金"),
          qtyColumn("TOL_OUT", "本期发出|数量", true), priceColumn("odj", "本期发出|均价"),
          amountColumn("TOL_OUT_mon", "本期发出|本金"), qtyColumn("END_KC", "期末结存|数量", true),
          priceColumn("edj", "期末结存|均价"), amountColumn("END_KC_mon", "期末结存|本金")})
        d.columns.push_back(c);
    return d;
}

InOutDescriptor makeMovements()
{
    // Report 254 lists one row per document line (lineMode sends @param=1). It spells the item
    // parameters in upper case, loads its rows in parts and uses the narrowed-range rule for the
    // warehouse caption.
    InOutDescriptor d{.code = 254,
                      .caption = "进出存明细表",
                      .dialogCaption = "进出存明细表",
                      .lineMode = true,
                      .itemFrom = "@WL_ID1",
                      .itemTo = "@WL_ID2",
                      .costFlag = true,
                      .warehouseCaption = WarehouseCaption::NarrowedRange,
                      .ysCaption = "只显示有业务的商品(如输入商品编号时此项无效)",
                      .reenablesSort = true,
                      .inParts = true};
    d.body = BodyParams{.keyField = "NOID",
                        .itemField = "wl_id",
                        .quantityFields = "in1,in2,ou1,ou2,jc",
                        .amountFields = "in_mon,ou_mon,jc_mon",
                        .numericFields = "in1,in2,in_mon,ou1,ou2,ou_mon,jc,jc_mon"};
    d.frozenCols = 4;
    d.columns = inOutItemColumns(true);
    // Title buttons are switched off on the item columns here and on the remaining columns below,
    // so no column has one.
    for (auto &c : d.columns)
        c.titleButton = false;
    const std::vector<ColumnDescription> rest = {
        {.field = "TYPE_NAME", .title = "单据类型", .width = 80},
        {.field = "CK_ID", .title = "仓库代号", .visible = false},
        {.field = "CK_NAME", .title = "仓库", .width = 80},
        {.field = "BDATE", .title = "开单日期", .format = "yyyy-MM-dd", .width = 80},
        {.field = "NOID", .title = "单号", .width = 100},
        qtyColumn("in2", "进|数量", true, false), priceColumn("indj", "进|单价"), amountColumn("in_mon", "进|本金"),
        qtyColumn("ou2", "出|数量", true, false), priceColumn("oudj", "出|单价"), amountColumn("ou_mon", "出|本金"),
        qtyColumn("jc", "存|数量", true, false), priceColumn("jcdj", "存|单价"), amountColumn("jc_mon", "存|本金")};
    // Each column is copied by value so the const list stays unchanged. footerSum is cleared even
    // on the amount columns, because the rows mix opening, movement, total and closing lines, and
    // a column sum would count the same stock more than once.
    for (ColumnDescription c : rest) {
        c.footerSum = false;
        c.titleButton = false;
        d.columns.push_back(c);
    }
    return d;
}


} // namespace

const InOutDescriptor &classesReport()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid; C++ makes this first initialisation thread-safe.
    static const InOutDescriptor d = makeClasses();
    return d;
}

const InOutDescriptor &summaryReport()
{
    // The same once-only construction as classesReport.
    static const InOutDescriptor d = makeSummary();
    return d;
}

const InOutDescriptor &movementReport()
{
    static const InOutDescriptor d = makeMovements();
    return d;
}

reports::ReportDates inOutDates(const InOutOptions &o)
{
    // Every report filters on BDATE. The result carries both the SQL bounds, with an exclusive
    // upper end, and the caption text.
    return reports::reportDates(QStringLiteral("BDATE"), o.from, o.to, {.title = "帐目日期:"});
}

QString inOutQuery(const InOutDescriptor &d, const InOutOptions &o)
{
    const reports::ReportDates dates = inOutDates(o);
    // lineMode puts @param=1 ahead of @BDATE, so only the movement report asks for per-line rows.
    QString sql = d.lineMode ? QStringLiteral("EXEC SYS_ZM @param=1,@BDATE=") : QStringLiteral("EXEC SYS_ZM @BDATE=");
    // The end bound is the day after the last day: 31 March goes out as '2024-04-01', so a
    // movement at 20:00 on the last day still counts. Both warehouse codes are quoted even when
    // empty, and the second defaults to ZZZZZZ.
    sql += dates.from + QStringLiteral(",@EDATE=") + dates.toExclusive + QStringLiteral(",@ck_id1=") + QuotedStr(o.ck1) +
           QStringLiteral(",@ck_id2=") + QuotedStr(o.ck2);
    // Trimmed so that a blank item counts as none, and " A'1 " goes out as 'A''1'.
    const QString item = o.item.trimmed();
    // One item fills both range bounds (%2 is used twice), spelled as the descriptor says. Because
    // of the else, a typed item overrides onlyMoved and @param1=1 is not sent.
    if (!item.isEmpty())
        sql += QStringLiteral(",%1=%2,%3=%2").arg(QLatin1String(d.itemFrom), QuotedStr(item), QLatin1String(d.itemTo));
    else if (o.onlyMoved)
        sql += QStringLiteral(",@param1=1");
    // The user id is sent only together with @CheckCk=1.
    if (o.checkCk)
        sql += QStringLiteral(",@CheckCk=1,@userid=") + QuotedStr(o.userId);
    return sql;
}

QString inOutCondition(const InOutDescriptor &d, const InOutOptions &o)
{
    QString text = inOutDates(o).caption;
    const QString item = o.item.trimmed();
    // The item part shows the caption and the trimmed item, for example "  ●商品编号:=A" with the
    // default caption.
    if (!item.isEmpty())
        text += QStringLiteral("  ●") + o.itemCaption + QStringLiteral("=") + item;
    // BothGiven shows the range only when both codes are non-blank; NarrowedRange needs a first
    // code and a second code other than the ZZZZZZ default. So "01" to "ZZZZZZ" shows for 253 but
    // not for 254, and "" to "02" shows for neither.
    const bool warehouses = d.warehouseCaption == WarehouseCaption::BothGiven
                                ? !o.ck1.trimmed().isEmpty() && !o.ck2.trimmed().isEmpty()
                                : !o.ck1.trimmed().isEmpty() && o.ck2.trimmed() != QLatin1String("ZZZZZZ");
    // The codes are printed untrimmed, even though the test above used trimmed copies.
    if (warehouses)
        text += QStringLiteral("  ●仓库从:") + o.ck1 + QStringLiteral(" 至 ") + o.ck2;
    return text;
}

QString withCostFlag(const InOutDescriptor &d, const QString &query, bool costVisible)
{
    // Only descriptors with costFlag (253 and 254) get the flag; 252's query comes back unchanged.
    return d.costFlag ? query + QStringLiteral(",@param2=") + (costVisible ? QLatin1Char('1') : QLatin1Char('0'))
                      : query;
}

// The quotient is left unrounded: 10 over 3 gives 3.333…, and a zero money or a zero quantity
// gives no value.
std::optional<double> averagePrice(double money, double qty) { return reports::unitPriceOf(money, qty, false); }

// The same quotient rounded to four places: 10/3 gives 3.3333 and 2/3 gives 0.6667.
std::optional<double> unitPrice(double money, double qty) { return reports::unitPriceOf(money, qty, true); }

// A positive footer sum always shows the column; a zero or negative sum shows it only when
// showAllDate is false.
bool movementColumnShown(double footerSum, bool showAllDate) { return reports::shownBySum(footerSum, showAllDate); }

// 252's 17 movement fields in grid order, without the totals and balances; built once.
const QStringList &movementFields()
{
    static const QStringList f = {"IN1", "IN2", "IN3", "IN4", "IN5", "IN6", "IN7", "IN8", "OU1",
                                  "OU2", "OU10", "OU3", "OU4", "OU5", "OU6", "OU7", "OU8"};
    return f;
}

// Tab jumps to the first row of the next item and stays on the last row inside the final group.
// Once atEnd is set, it wraps to row 0.
TabStep nextItemGroup(const QStringList &itemIds, int current, bool atEnd)
{
    return reports::nextGroupRow(itemIds, current, atEnd);
}

} // namespace tovix::stock
