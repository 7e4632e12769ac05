/*
 * Holds the widget-free data behind the member list: the grid columns of the D702 list, the search
 * description, the SQL conditions of the birthday links and the three history kinds with their
 * queries. Each column list, description and kind is a function-local static built on the first
 * call and returned by reference. MemberHistory relies on this because it keeps its kind by
 * reference. memberHistorySql joins a kind's query with a date condition and the quoted card
 * number.
 */
#include "modules/pos/members/member_logic.h"

#include "modules/pos/members/card_logic.h"
#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"

#include <QStringList>

namespace tovix::pos {

using namespace tovix::basekit;

const std::vector<ColumnDescription> &memberListColumns()
{
    // The field names, VIPGRARD among them, must match what the list query loads. T_N is the
    // status text that kMemberListSql computes from T, and VIP_SJ is drawn as a check box.
    static const std::vector<ColumnDescription> columns{
        {.field = "VIPID", .title = "卡号", .width = 90},
        {.field = "VIPNAME", .title = "称呼", .width = 80},
        {.field = "VIPTEL", .title = "电话", .width = 100},
        {.field = "VIPFAX", .title = "传真", .width = 90},
        {.field = "VIPADD", .title = "联系地址", .width = 150},
        {.field = "VIPEMAIL", .title = "邮件", .width = 110},
        {.field = "VIPNUM", .title = "证件号码", .width = 130},
        {.field = "BDATE", .title = "开卡日期", .format = "yyyy-MM-dd", .width = 80},
        {.field = "EDATE", .title = "有效日期", .format = "yyyy-MM-dd", .width = 80},
        {.field = "BIRDATE", .title = "生日", .width = 45},
        {.field = "VIPGRARD", .title = "等级", .width = 35},
        {.field = "VIPZK", .title = "折扣", .width = 45},
        {.field = "VIPF_B", .title = "初始积分", .width = 70},
        {.field = "VIPF", .title = "积分", .width = 70},
        {.field = "VIPM_B", .title = "初始余额", .width = 70},
        {.field = "VIPM", .title = "余额", .width = 70},
        {.field = "VIPNOTE", .title = "备注", .width = 150},
        {.field = "T_N", .title = "状态", .width = 40},
        {.field = "VIP_SJ", .title = "是否享受会员价", .checkboxes = true, .width = 90},
        {.field = "VIPC_B", .title = "计次卡初始次数", .width = 90},
        {.field = "VIPC", .title = "计次卡可用次数", .width = 90},
    };
    return columns;
}

const FilterDescription &memberSearch()
{
    static const FilterDescription f{
        .entries = {{.field = {.column = "VIPID", .object = "GYS_NAME", .caption = "卡号/名称/拼音码/电话/传真/地址",
                               .storedLength = 20},
                     .column = "VIPID",
                     .match = FilterMatch::Like,
                     .description = "卡号/名称/拼音码/电话/传真/地址    包含   %1",
                     .orColumns = {"VIPNAME", "PYM", "VIPFAX", "VIPADD", "VIPTEL"}}},
    };
    return f;
}

QString birthdayCondition(BirthdayLink link, const QDate &today)
{
    // Each day becomes an equality on the stored birthday text. A day in month 2 on the 5th gives
    // d702.BIRDATE = followed by the quoted text 2.5.
    auto on = [](const QDate &day) { return QStringLiteral("d702.BIRDATE =") + QuotedStr(birthdayText(day)); };
    switch (link) {
    case BirthdayLink::All:
        // An empty condition adds nothing to the list's query.
        return {};
    case BirthdayLink::Today:
        return on(today);
    case BirthdayLink::Tomorrow:
        return on(today.addDays(1));
    case BirthdayLink::NextWeek: {
        QString days;
        // Days 1 to 7 after today are joined. The first term opens with "(" and the rest with "or
        // (", each closing with ")" and a blank. The whole is wrapped once more, giving ((a) or
        // (b) ... or (g) ), which can then be combined with other conditions.
        for (int i = 1; i <= 7; ++i)
            days += (i > 1 ? QStringLiteral("or (") : QStringLiteral("(")) + on(today.addDays(i)) + ") ";
        return "(" + days + ")";
    }
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

const MemberHistoryKind &purchaseHistory()
{
    // These are the purchase lines of a member's D712 bills with D712.F=1, joined to the goods,
    // their unit and the cashier. The kind has no header figures and no foot note, so FB, FT and
    // the foot stay hidden.
    static const MemberHistoryKind k{
        .caption = "会员消费明细",
        .query = "SELECT D712.BDATE, D1801DW.TM, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,D712A.SL, D1003.DW_NAME, "
                 "D712A.DJ, D712A.MONEY, D712A.NOTE, D712.ZD_ID,D712.NOID, SYS_USER.USER_NAME FROM D712 INNER JOIN "
                 "D712A ON D712.NOID = D712A.NOID INNER JOIN D1801 ON D712A.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON "
                 "D712A.ADW = D1801DW.ADW INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN SYS_USER ON "
                 "D712.USER_ID = SYS_USER.USER_ID WHERE (D712.F=1) AND %1 AND D712.VIPID=%2",
        .columns = {{.field = "BDATE", .title = "日期", .format = "yyyy-MM-dd hh:mm", .width = 125},
                    {.field = "tm", .title = "条码", .width = 100},
                    {.field = "WL_ID", .title = "商品编号", .width = 80},
                    {.field = "WL_NAME", .title = "品名", .width = 120},
                    {.field = "WL_GG", .title = "规格", .width = 70},
                    {.field = "SL", .title = "数量", .width = 55},
                    {.field = "DW_NAME", .title = "单位", .width = 40},
                    {.field = "DJ", .title = "单价", .width = 60},
                    {.field = "MONEY", .title = "金额", .width = 70},
                    {.field = "NOTE", .title = "备注", .width = 80},
                    {.field = "USER_NAME", .title = "收银员", .width = 60},
                    {.field = "NOID", .title = "单号", .width = 110},
                    {.field = "ZD_ID", .title = "终端", .width = 40}},
    };
    return k;
}

const MemberHistoryKind &pointsHistory()
{
    // One row per bill, with its total S1 and the points it gave in VIPF. The header shows the
    // list row's opening points VIPF_B and available points VIPF.
    static const MemberHistoryKind k{
        .caption = "会员积分明细",
        .query = "SELECT D712.NOID, D712.CK_ID, D1007.CK_NAME, D712.BDATE, D712.S1, D712.VIPF FROM D712 INNER JOIN "
                 "D1007 ON D712.CK_ID = D1007.CK_ID WHERE (D712.F=1) AND %1 and D712.VIPID=%2",
        .columns = {{.field = "NOID", .title = "单号", .width = 120},
                    {.field = "CK_NAME", .title = "仓库", .width = 100},
                    {.field = "BDATE", .title = "单据日期", .format = "yyyy-MM-dd hh:mm", .width = 125},
                    {.field = "S1", .title = "本单总额", .width = 80},
                    {.field = "VIPF", .title = "本单积分", .width = 80}},
        .firstLabel = "初始积分：",
        .firstField = "VIPF_B",
        .secondLabel = "可用积分：",
        .secondField = "VIPF",
        .footNote = "本单积分为负数说明：如出现负数为积分换购商品。",
    };
    return k;
}

const MemberHistoryKind &countCardHistory()
{
    // Only bills with CI=1 or CU=1 appear. The CASE makes a line's quantity positive when CI is 1
    // and negative otherwise, and names it VIPF so the column list shows it under 计次. A bill with
    // several D712A lines gives one row per line.
    static const MemberHistoryKind k{
        .caption = "计次卡充值与消费明细表",
        .query = "SELECT D712.NOID, D712.CK_ID, D1007.CK_NAME, D712.BDATE, case ci when 1 then D712A.SL ELSE "
                 "0-D712A.SL END AS VIPF   FROM D712 INNER JOIN D712A ON D712A.NOID = D712.NOID INNER JOIN D1007 ON "
                 "D712.CK_ID = D1007.CK_ID WHERE (D712.F=1) AND ((D712.CI=1)OR (D712.CU=1)) AND %1 and "
                 "D712.VIPID=%2",
        .columns = {{.field = "NOID", .title = "单号", .width = 120},
                    {.field = "CK_NAME", .title = "仓库", .width = 100},
                    {.field = "BDATE", .title = "单据日期", .format = "yyyy-MM-dd hh:mm", .width = 125},
                    {.field = "VIPF", .title = "计次", .width = 70}},
        .firstLabel = "初始计次：",
        .firstField = "VIPC_B",
        .secondLabel = "可用次数：",
        .secondField = "VIPC",
        .footNote = "提示：正数为充值，负数为消费",
    };
    return k;
}

// vipId is passed in raw and is quoted here, so callers must not quote it again.
QString memberHistorySql(const MemberHistoryKind &kind, const QDate &from, const QDate &to, const QString &vipId)
{
    // One pass of arg: a % in the member's number stays as it is.
    return QString::fromUtf8(kind.query)
        .arg(tovix::basekit::dateRangeCondition(QStringLiteral("D712.BDATE"), from, to), QuotedStr(vipId));
}

} // namespace tovix::pos
