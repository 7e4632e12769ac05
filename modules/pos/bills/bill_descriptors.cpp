#include "modules/pos/bills/bill_descriptors.h"

#include "modules/documents/document_steps.h"
#include "platform/basekit/forms/lookup_kinds.h"

namespace tovix::pos {

using tovix::basekit::ColumnDescription;
using tovix::basekit::FilterDescription;
using tovix::basekit::FilterEntry;
using tovix::basekit::FilterEntryKind;
using tovix::basekit::FilterMatch;
using tovix::basekit::RecordDescription;
using tovix::documents::DocumentDescriptor;
using tovix::documents::documentOf;
using tovix::documents::filterEntry;
using tovix::documents::HeadWarehouse;
using tovix::documents::ListDescription;
using tovix::documents::Partner;

namespace {

constexpr std::uint32_t kViewBlue = 0xFF0000;
constexpr std::uint32_t kViewGreen = 0x008000;

// The filter's number range over its column, with its label and description.
FilterEntry numberRange(const char *column, const char *caption, const char *description)
{
    return {.kind = FilterEntryKind::Range,
            .field = {.column = "NOID", .object = "Edit1", .caption = caption},
            .column = column,
            .match = FilterMatch::Range,
            .description = description,
            .toObject = "Edit2"};
}

DocumentDescriptor makeCloseDocuments()
{
    DocumentDescriptor d = documentOf(718, "D713", "D713A", Partner::None, HeadWarehouse::Kept);
    d.list.headQuery = [](const QString &userWarehouses) {
        return QStringLiteral(" SELECT D713.*, D1007.CK_NAME, SYS_USER.USER_NAME FROM D713 INNER JOIN  D1007 ON "
                              "D713.CK_ID = D1007.CK_ID INNER JOIN ") +
               userWarehouses + QStringLiteral(" SYS_USER ON D713.USER_ID = SYS_USER.USER_ID");
    };
    d.list.userWarehouseTable = QStringLiteral("D713");
    d.body = {
        .lineQuery = " SELECT D713A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID,D1003.DW_NAME, "
                     "D713A.SL, D713A.ODJ, D713A.DJ, D713A.SJ, D713A.MONEY,D713A.SMONEY, D713A.ADW FROM D1801DW "
                     "INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801 INNER JOIN D713A on "
                     "D1801.WL_ID = D713A.WL_ID on D1801DW.ADW = D713A.ADW where(D713A.NOID = %S)",
        .deleteTemplate = "delete from d713 Where (noid=%s)",
        .keyField = "NOID",
        .itemField = "wl_id",
        .quantityFields = "sl",
        .priceFields = "dj",
        .amountFields = "money",
    };
    d.list.viewOnly = true;
    d.list.caption = d.editor.caption = QStringLiteral("POS日结单");
    d.head = {.table = "D713", .key = "NOID"};
    d.list.viewHeads = {{.caption = "单  号：", .columns = {"NOID"}},
                        {.caption = "日  期：", .columns = {"BDATE"}, .dateFormat = "yyyy-mm-dd"},
                        {.caption = "仓  库：", .columns = {"CK_NAME", "CK_ID"}},
                        {.caption = "开  单：", .columns = {"USER_NAME", "USER_ID"}},
                        {.caption = "备  注：", .columns = {"NOTE"}}};
    d.columns = {{.field = "WL_ID", .title = "商品编码", .width = 90},
                 {.field = "WL_NAME", .title = "商品名称", .width = 160},
                 {.field = "WL_GG", .title = "规格", .width = 80},
                 {.field = "DW_NAME", .title = "单位", .width = 50},
                 {.field = "SL", .title = "数量", .width = 70, .footerSum = true, .footerFormat = "0.00",
                  .fontColour = kViewBlue, .bold = true},
                 {.field = "ODJ", .title = "原价", .width = 70},
                 {.field = "SJ", .title = "销售平均价", .width = 80},
                 {.field = "SMONEY", .title = "销售额", .width = 80, .footerSum = true, .footerFormat = "0.00"},
                 {.field = "DJ", .title = "成本价", .width = 70, .bold = true},
                 {.field = "MONEY", .title = "成本金额", .width = 80, .footerSum = true, .footerFormat = "0.00",
                  .fontColour = kViewGreen, .bold = true}};
    d.list.columns = {{.field = "NOID", .title = "单号", .width = 100},
                      {.field = "BDATE", .title = "开单日期", .width = 130},
                      {.field = "CK_ID", .title = "仓库代号", .visible = false},
                      {.field = "CK_NAME", .title = "仓库", .width = 100},
                      {.field = "USER_ID", .title = "用户代号", .visible = false},
                      {.field = "USER_NAME", .title = "用户名称", .width = 80},
                      {.field = "NOTE", .title = "备注", .width = 160}};
    d.filter.dateColumn = "d713.BDATE";
    filterEntry(d, "CK_ID").description = "  ●仓库编号：%1";
    filterEntry(d, "Edit1") = numberRange("d713.noid", "单    号", "  ●单号：%1 至 %2");
    return d;
}

DocumentDescriptor makePosBills()
{
    DocumentDescriptor d = documentOf(719, "D712", "D712A", Partner::None, HeadWarehouse::Kept);
    d.list.headQuery = [](const QString &userWarehouses) {
        return QStringLiteral(" SELECT d712.*,D711.classname,d1007.ck_name,d1101.yw_name,d701.zd_name, "
                              "sys_user.user_name FROM d712 INNER JOIN d1007 ON d712.ck_id = d1007.ck_id INNER JOIN "
                              "D711 ON D712.CLASSID = D711.CLASSID INNER JOIN ") +
               userWarehouses +
               QStringLiteral(" d701 ON d712.zd_id = d701.zd_id INNER JOIN sys_user ON d712.user_id = "
                              "sys_user.user_id left outer join d1101 ON d712.yw_id = d1101.yw_id");
    };
    d.list.userWarehouseTable = QStringLiteral("D712");
    // A month of a shop's bills runs to six figures: the list loads a page at a time.
    d.list.paging = true;
    d.body = {
        .lineQuery =
            " SELECT * FROM (SELECT d712a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg,d712a.adw, "
            "d1003.dw_id,d1003.dw_name,d712a.sl,d712a.dj,d712a.odj,d712a.zk,d712a.money, "
            "d712a.note,d712a.xh, D704C.FNAME FROM d1801dw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER "
            "JOIN d1801 INNER JOIN d712a ON d1801.wl_id = d712a.wl_id ON d1801dw.adw = d712a.adw  INNER JOIN  "
            "D704C ON D712A.I = D704C.FINDEX union all SELECT "
            "d712a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg,d712a.adw,null,null, "
            "d712a.sl,d712a.dj,d712a.odj,d712a.zk,d712a.money,d712a.note,d712a.xh,null as FNAME FROM d1801 INNER "
            "JOIN d712a ON d1801.wl_id = d712a.wl_id and d712a.adw is null) TMP WHERE (NOID =%S)",
        .deleteTemplate = "delete from d712 Where (noid=%s)",
        .keyField = "NOID",
        .itemField = "wl_id",
        .quantityFields = "sl",
        .priceFields = "dj",
        .amountFields = "money",
    };
    d.list.viewOnly = true;
    d.list.caption = d.editor.caption = QStringLiteral("POS销售单");
    d.head = {.table = "D712", .key = "NOID"};
    d.list.viewHeads = {{.caption = "单  号：", .columns = {"NOID"}},
                        {.caption = "店  号：", .columns = {"ZD_NAME", "ZD_ID"}},
                        {.caption = "日  期：", .columns = {"BDATE"}, .dateFormat = "yyyy-mm-dd hh:nn:ss"},
                        {.caption = "仓  库：", .columns = {"CK_NAME", "CK_ID"}},
                        {.caption = "会员卡：", .columns = {"VIPID"}},
                        {.caption = "本单积分：", .columns = {"VIPF"}},
                        {.caption = "开  单：", .columns = {"USER_NAME", "USER_ID"}},
                        {.caption = "班  次：", .columns = {"CLASSNAME"}},
                        {.caption = "营业员：", .columns = {"YW_NAME"}},
                        {.caption = "应  收：", .columns = {"S1"}},
                        {.caption = "抹  零：", .columns = {"S2"}},
                        {.caption = "现金券：", .columns = {"S3"}},
                        {.caption = "储值卡：", .columns = {"S4"}},
                        {.caption = "银  联：", .columns = {"S5"}},
                        {.caption = "现  金：", .columns = {"S6"}},
                        {.caption = "找  零：", .columns = {"S7"}}};
    d.columns = {{.field = "WL_ID", .title = "商品编码", .width = 90},
                 {.field = "WL_NAME", .title = "商品名称", .width = 160},
                 {.field = "WL_GG", .title = "规格", .width = 80},
                 {.field = "DW_NAME", .title = "单位", .width = 50},
                 {.field = "SL", .title = "数量", .width = 70, .footerSum = true},
                 {.field = "ODJ", .title = "原价", .width = 70},
                 {.field = "ZK", .title = "折扣", .width = 60},
                 {.field = "DJ", .title = "售价", .width = 70},
                 {.field = "MONEY", .title = "金额", .width = 80, .footerSum = true},
                 {.field = "FNAME", .title = "促销", .width = 70},
                 {.field = "NOTE", .title = "备注", .width = 120}};
    auto money = [](const char *field, const char *title) {
        return ColumnDescription{.field = field, .title = title, .width = 70, .zeroEmpty = true};
    };
    d.list.columns = {{.field = "NOID", .title = "单号", .width = 110},
                      {.field = "ZD_ID", .title = "店号", .visible = false},
                      {.field = "ZD_NAME", .title = "店名", .width = 80},
                      {.field = "CK_ID", .title = "仓库代号", .visible = false},
                      {.field = "CK_NAME", .title = "仓库", .width = 80},
                      {.field = "CLASSNAME", .title = "班次", .width = 60},
                      {.field = "USER_ID", .title = "收银员代号", .visible = false},
                      {.field = "USER_NAME", .title = "收银员", .width = 70},
                      {.field = "BDATE", .title = "开单日期", .width = 130},
                      money("S1", "应收"),
                      money("S2", "抹零"),
                      money("S3", "现金券"),
                      money("S4", "会员储值卡"),
                      money("S5", "银联"),
                      money("S6", "客付"),
                      money("S7", "找零"),
                      {.field = "VIPID", .title = "会员卡", .width = 90},
                      money("VIPF", "本单积分"),
                      {.field = "YW_ID", .title = "营业员代号", .visible = false},
                      {.field = "YW_NAME", .title = "营业员", .width = 70},
                      {.field = "M", .title = "储值单", .checkboxes = true, .width = 50},
                      {.field = "Ci", .title = "计次卡|充卡", .checkboxes = true, .width = 50},
                      {.field = "CU", .title = "计次卡|消费", .checkboxes = true, .width = 50},
                      {.field = "TJ", .title = "离线上传", .checkboxes = true, .width = 60},
                      {.field = "T", .title = "已日结", .checkboxes = true, .width = 50},
                      {.field = "RDATE", .title = "写入时间", .width = 130},
                      {.field = "NOTE", .title = "备注", .width = 120}};
    d.filter.dateColumn = "d712.BDATE";
    FilterEntry &warehouse = filterEntry(d, "CK_ID");
    warehouse.field.caption = "仓    库";
    warehouse.description = "  ●仓  库=%1";
    filterEntry(d, "Edit1") = numberRange("d712.noid", "销售单号", "  ●销售单号：%1 至 %2");
    return d;
}

} // namespace

const DocumentDescriptor &closeDocuments()
{
    static const DocumentDescriptor d = makeCloseDocuments();
    return d;
}

const DocumentDescriptor &posBills()
{
    static const DocumentDescriptor d = makePosBills();
    return d;
}

QString handOverQuery(bool rightsOn, const QString &userId)
{
    static const ListDescription l{
        .headQuery = [](const QString &userWarehouses) {
            return QStringLiteral(
                       " SELECT D703.noid,D703.Bnoid,D703.Enoid, D701.ZD_ID, D701.ZD_NAME, D711.CLASSID, "
                       "D711.CLASSNAME,  SYS_USER.USER_ID, SYS_USER.USER_NAME, D703.BDATE, D703.EDATE,  "
                       "D703.BMONEY,D703.SL,D703.NUM,D703.S1,D703.S2,D703.S3,D703.S4,D703.S5,D703.S6,D703.S7,"
                       "D703.BMONEY+D703.s6-D703.S7 as EMONEY,D703.T FROM D703 INNER JOIN  SYS_USER ON "
                       "D703.USER_ID = SYS_USER.USER_ID and (d703.t=1) INNER JOIN  D701 ON D703.ZD_ID = D701.ZD_ID "
                       "INNER JOIN D1007 ON D701.CK_ID = D1007.CK_ID INNER JOIN ") +
                   userWarehouses + QStringLiteral(" D711 ON D703.CLASSID = D711.CLASSID ");
        },
        .userWarehouseTable = QStringLiteral("d1007")};
    return tovix::documents::listHeadQuery(l, rightsOn, userId);
}

const std::vector<ColumnDescription> &handOverColumns()
{
    static const std::vector<ColumnDescription> columns = [] {
        auto sum = [](const char *field, const char *title) {
            return ColumnDescription{.field = field, .title = title, .width = 70, .zeroEmpty = true,
                                     .footerSum = true};
        };
        return std::vector<ColumnDescription>{
            {.field = "noid", .title = "序号", .width = 50},
            {.field = "ZD_ID", .title = "终端号", .visible = false},
            {.field = "ZD_NAME", .title = "终端", .width = 80},
            {.field = "CLASSID", .title = "班次代号", .visible = false},
            {.field = "CLASSNAME", .title = "班次", .width = 60},
            {.field = "USER_ID", .title = "收银员代号", .visible = false},
            {.field = "USER_NAME", .title = "收银员", .width = 70},
            {.field = "BDATE", .title = "当班时间", .width = 150},
            {.field = "EDATE", .title = "交班时间", .width = 150},
            {.field = "BMONEY", .title = "当班金额", .width = 70, .zeroEmpty = true},
            sum("SL", "数量"),
            sum("NUM", "单数"),
            sum("S1", "应付"),
            sum("S2", "抹零"),
            sum("S3", "现金券"),
            sum("S4", "会员储值卡"),
            sum("S5", "银联"),
            sum("S6", "客付"),
            sum("S7", "找零"),
            sum("EMONEY", "交班金额"),
            {.field = "BNOID", .title = "开始单号", .width = 110},
            {.field = "ENOID", .title = "结束单号", .width = 110}};
    }();
    return columns;
}

const RecordDescription &terminals()
{
    static const RecordDescription r{.table = "D701", .key = "ZD_ID", .name = "ZD_NAME"};
    return r;
}

const FilterDescription &handOverFilter()
{
    static const FilterDescription f{
        .dateColumn = "d703.BDATE",
        .dateTitle = "开单日期",
        .entries = {{.kind = FilterEntryKind::Picked,
                     .field = {.column = "USER_ID", .object = "KH_ID", .caption = "收 银 员",
                               .lookup = &tovix::basekit::records::users(), .storedLength = 10},
                     .column = "SYS_USER.USER_ID",
                     .description = "  ●收银员=%1"},
                    {.kind = FilterEntryKind::Picked,
                     .field = {.column = "ZD_ID", .object = "zd_id", .caption = "终 端 号", .lookup = &terminals(),
                               .storedLength = 10},
                     .column = "D701.ZD_ID",
                     .description = "  ●终 端 号="
                                    "%1"}}};
    return f;
}

} // namespace tovix::pos
