#include "modules/pos/reports/pos_reports.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"

#include <algorithm>
#include <utility>

namespace tovix::pos {

using namespace tovix::reports;
using tovix::basekit::QuotedStr;


SourceStatement posSummarySource(const SummaryOptions &o, const std::vector<GroupRow> &rows, const QString &column)
{
    SourceStatement s;
    const bool grouped = o.reportType != 4 || std::any_of(rows.begin(), rows.end(), [&](const GroupRow &r) {
                             return r.marks(column) && !r.summed();
                         });
    if (!grouped) {
        s.refusal = QString::fromUtf8(kNoGroupingText);
        return s;
    }
    s.from = QStringLiteral("\r\nFROM V_D712 ");
    if (o.userWarehousesOnly)
        s.from += QStringLiteral(" inner join sys_USER_CK ON V_D712.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id=%1)")
                      .arg(QuotedStr(o.userId));
    s.from += QStringLiteral(" where (1>0) ") +
              filterTerms(posSummary().filter, posSummary().sources.at(0).filterColumns, o);
    if (!o.kinds[0])
        s.from += QStringLiteral(" AND (V_D712.T=1)");
    s.from += " and " + reportDates(QStringLiteral("V_D712.BDATE"), o.from, o.to).condition;
    return s;
}

ReportStatement posDetailCall(const DetailOptions &o, int tag, const QString &buttonCaption)
{
    Q_UNUSED(buttonCaption);
    static const char *kItem = "d1801.wl_id, d1801.wl_name+isnull(d1801.wl_gg,'') AS WL_NAME";
    struct Grouping {
        int tag;
        const char *leading, *oid, *oname;
    };
    static const Grouping kGroupings[] = {
        {1, kItem, "D1007.CK_ID AS oid", "D1007.CK_NAME oname"},
        {2, kItem, "d701.zd_id AS oid", "d701.zd_name AS oname"},
        {3, kItem, "isnull(D1101.YW_ID,'<空>') AS oid", "isnull(D1101.YW_NAME,'') oname"},
        {4, "d701.zd_id, d701.zd_name", "d1801.wl_id AS oid", "d1801.wl_name AS oname"},
        {5, kItem, "SYS_USER.USER_ID AS oid", "SYS_USER.USER_NAME AS oname"},
        {6, kItem, "isnull(D702.VIPID,'<空>') AS oid", "isnull(D702.VIPNAME,'') oname"},
    };
    const auto g = std::find_if(std::begin(kGroupings), std::end(kGroupings), [tag](const Grouping &x) { return x.tag == tag; });
    if (g == std::end(kGroupings))
        return {};
    // The unit the line was sold in: a quantity 0 or a factor 0 keeps the line's price.
    const QString baseQuantity = QStringLiteral("ISNULL(D712A.SL*D1801DW_NOID.ABASE,D712A.SL)");
    const QString basePrice =
        QStringLiteral("ISNULL(CONVERT(DECIMAL(18,3),D712A.MONEY/NULLIF(D712A.SL*D1801DW_NOID.ABASE,0)),D712A.DJ)");
    QString inner = QStringLiteral(" SELECT 1 as t,D712.bdate,D712.noid,null as GYS_NOID,null as bm_name,") +
                    QLatin1String(g->leading) + QStringLiteral(" ,D712A.SL, D712A.DJ,") + basePrice +
                    QStringLiteral(" as DJ_BASE,d1003_noid.dw_name,") + baseQuantity +
                    QStringLiteral(" as SL_BASE,D1801DW_BASE.DW_BASE AS dw_base,") +
                    QStringLiteral(" D712a.money,D712A.ODJ AS money_send,d712a.zk,") + QString::fromUtf8(g->oid) +
                    u',' + QLatin1String(g->oname) +
                    QStringLiteral(" FROM D702 RIGHT OUTER JOIN  D712 INNER JOIN   D1007 on D712.CK_ID = D1007.CK_ID INNER JOIN ");
    if (o.userWarehousesOnly)
        inner += QStringLiteral(" sys_USER_CK ON d1007.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id=%1) INNER JOIN ")
                     .arg(QuotedStr(o.userId));
    inner += QStringLiteral(
        " D701 on D712.ZD_ID = D701.ZD_ID INNER JOIN  SYS_USER on D712.USER_ID = SYS_USER.USER_ID INNER JOIN "
        " D712A on D712.NOID = D712A.NOID INNER JOIN  D1801 on D712A.WL_ID = D1801.WL_ID LEFT OUTER JOIN "
        " (SELECT D1801DW. * , D1003.DW_NAME as DW_BASE  FROM D1801DW INNER JOIN  D1003 on D1801DW.DW_ID = "
        "D1003.DW_ID  WHERE(D1801DW.T = 1))D1801DW_BASE on  D712A.WL_ID = D1801DW_BASE.WL_ID LEFT OUTER JOIN "
        " D1003 D1003_NOID INNER JOIN  D1801DW D1801DW_NOID on D1003_NOID.DW_ID = D1801DW_NOID.DW_ID on "
        " D712A.ADW = D1801DW_NOID.ADW LEFT OUTER JOIN  D1101 on D712.YW_ID = D1101.YW_ID on D702.VIPID = "
        "D712.VIPID where (D712.F=1) ");
    inner += filterTerms(posDetail().filter, posDetail().filterColumns, o);
    if (!o.kinds[0])
        inner += QStringLiteral(" AND (D712.T=1)");
    const ReportDates dates = reportDates(QStringLiteral("D712.bdate"), o.from, o.to);
    inner += " AND " + dates.condition;
    ReportStatement out;
    out.sql = QStringLiteral("exec SYS_M @PARAM=1,@sqltext=") + QuotedStr(inner);
    out.caption = dates.caption +
                  (o.baseUnits ? QStringLiteral("  ●单位:<主单位>") : QStringLiteral("  ●单位:<单据单位>"));
    return out;
}

const SummaryDescriptor &posSummary()
{
    static const SummaryDescriptor d{
        .caption = "POS销售汇总",
        .heading = "",
        .sources = {{.groupSet = 0,
                     .boxes = {kOpenBillsBox},
                     .statement = posSummarySource,
                     .filterColumns = {{"ZD_ID", "V_D712.ZD_ID"},
                                       {"USER_ID", "V_D712.USER_ID"},
                                       {"wl_id", "V_D712.wl_id"},
                                       {"YW_ID", "V_D712.YW_ID"},
                                       {"CK_ID", "V_D712.CK_ID"}}}},
        .sections = {.source = "",
                     .dates = "1、日期/报表类型",
                     .filters = "2、筛选条件",
                     .presets = "4、按系统定义常用方式汇总",
                     .custom = "3、按自定义方式汇总"},
        .filter = {.entries = {itemFilter(), warehouseFilter(), salesmanFilter("营 业 员"), terminalFilter("终    端"),
                               cashierFilter("收 银 员")}},
        .presets = {
            {.button = "BTN1", .tag = 1, .caption = "按 【终端】  ", .column = "A", .description = "按 【终端】  "},
            {.button = "BTN2", .tag = 2, .caption = "按 【终端/商品】", .column = "B", .description = "按 【终端/商品】"},
            {.button = "BTN3", .tag = 3, .caption = "按 【仓库】  ", .column = "C", .description = "按 【仓库】  "},
            {.button = "BTN4", .tag = 4, .caption = "按 【仓库/商品】", .column = "D", .description = "按 【仓库/商品】"},
            {.button = "BTN5", .tag = 5, .caption = "按 【会员】 ", .column = "E", .description = "按 【会员】 "},
            {.button = "BTN6", .tag = 6, .caption = "按 【营业员】 ", .column = "F", .description = "按 【营业员】 "},
            {.button = "BTN7", .tag = 7, .caption = "按 【商品】 ", .column = "G", .description = "按 【商品】 "},
            {.button = "BTN8", .tag = 8, .caption = "按 【收银员】", .column = "H", .description = "按 【收银员】"}},
        .formatted = {"金额", "本金", "盈利"},
        .hiddenDuplicates = {"客户", "商品编码", "商品名称", "规格", "单位", "业务员", "仓库", "部门", "开单日期"},
        .dateColumn = "V_D712.BDATE",
        .dateBuckets = {{.type = 5,
                         .radio = "RB5",
                         .caption = "时报表",
                         .select = "convert(char(10),%1,20) as 开单日期,hh as 时间,BWEEK AS 星期",
                         .groupBy = "convert(char(10),%1,20),hh,BWEEK"},
                        {.type = 1,
                         .select = "convert(char(10),%1,20) as 开单日期,BWEEK AS 星期",
                         .groupBy = "convert(char(10),%1,20),BWEEK"}},
        .firstReportType = 5,
        .sortFields = {"开单日期", "时间", "年", "月", "星期", "终端", "仓库", "会员", "收银员", "营业员", "商品编码"},
        .inParts = true,
    };
    return d;
}

const DetailDescriptor &posDetail()
{
    static const DetailDescriptor d{
        .caption = "POS销售明细查询",
        .heading = "",
        .columns = {{.field = "class", .title = "单据类型", .visible = false},
                    {.field = "BDATE", .title = "日期", .width = 80, .centred = true},
                    {.field = "NOID", .title = "单号", .width = 110},
                    {.field = "BM_NAME", .title = "部门", .visible = false},
                    {.field = "WL_ID", .title = "编号", .width = 90},
                    {.field = "WL_NAME", .title = "描述", .width = 160},
                    {.field = "DW_NAME", .title = "单据单位", .width = 60},
                    {.field = "DW_BASE", .title = "主单位", .width = 60},
                    {.field = "SL", .title = "数量", .width = 70},
                    {.field = "SL_BASE", .title = "数量", .width = 70},
                    {.field = "MONEY_SEND", .title = "原价", .width = 70},
                    {.field = "ZK", .title = "折扣", .format = "0.00", .width = 50},
                    {.field = "DJ", .title = "售价", .width = 70},
                    {.field = "DJ_BASE", .title = "售价", .width = 70},
                    {.field = "MONEY", .title = "金额", .width = 90}},
        .sections = {.source = "",
                     .dates = "1、日期范围：",
                     .units = "2、单位显示：",
                     .filters = "3、筛选条件",
                     .groupings = "4、按系统定义常用方式查询明细",
                     .oneUnit = "2、未使用多单位 "},
        .recentDays = false,
        .filter = {.entries = {itemFilter(), warehouseFilter(), salesmanFilter("营 业 员"), terminalFilter("终    端"),
                               cashierFilter("收 银 员")}},
        .groupings = {{.button = "BTN1", .tag = 1, .caption = "1.按 【仓库】"},
                      {.button = "BTN2", .tag = 2, .caption = "2.按 【终端】"},
                      {.button = "BTN3", .tag = 3, .caption = "3.按 【营业员】"},
                      {.button = "BTN4", .tag = 4, .caption = "4.按 【商品】"},
                      {.button = "BTN5", .tag = 5, .caption = "5.按 【收银员】"},
                      {.button = "BTN6", .tag = 6, .caption = "6.按 【会员】"}},
        .numericFields = "SL,SL_BASE,DJ,DJ_BASE,MONEY,MONEY_SEND,ZK",
        .costOfRecord = false,
        .statement = posDetailCall,
        .documentUnits = {"SL", "DJ", "DW_NAME"},
        .baseUnits = {"SL_BASE", "DJ_BASE", "DW_BASE"},
        .emptyOnTotals = {"MONEY_SEND", "ZK"},
        .filterColumns = {{"ZD_ID", "D701.ZD_ID"},
                          {"USER_ID", "SYS_USER.USER_ID"},
                          {"wl_id", "d1801.wl_id"},
                          {"YW_ID", "D1101.YW_ID"},
                          {"CK_ID", "D1007.CK_ID"}},
        .boxes = {kOpenBillsBox},
    };
    return d;
}

} // namespace tovix::pos
