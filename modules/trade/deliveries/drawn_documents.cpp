#include "modules/trade/deliveries/drawn_documents.h"

#include "platform/basekit/forms/lookup_kinds.h"

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

const QString kUserWarehouseJoin =
    " sys_USER_CK ON %2.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id=%1) INNER JOIN ";

std::vector<ListColumnDescription> listColumns(const char *codeTitle, const char *nameTitle, bool note)
{
    std::vector<ListColumnDescription> c = {
        {.field = "NOID", .title = "单号", .width = 100},
        {.field = "KH_GYS_ID", .title = codeTitle, .visible = false},
        {.field = "KG_NAME", .title = nameTitle, .width = 120},
    };
    if (note)
        c.push_back({.field = "GYS_NOID", .title = "供应商送货单号", .width = 110});
    for (const ListColumnDescription &more : std::vector<ListColumnDescription>{
             {.field = "YW_ID", .title = "业务员代号", .visible = false},
             {.field = "YW_NAME", .title = "业务员", .width = 70},
             {.field = "CK_ID", .title = "仓库号", .visible = false},
             {.field = "CK_NAME", .title = "仓库", .width = 90},
             {.field = "BDATE", .title = "开单日期", .format = "yyyy-mm-dd", .width = 85},
             {.field = "EDATE", .title = "最后更改", .format = "yyyy-mm-dd", .width = 85},
             {.field = "SEND_ID", .title = "出货代号", .visible = false},
             {.field = "SEND_NAME", .title = "送货方式", .width = 80},
             {.field = "USER_ID", .title = "用户号", .visible = false},
             {.field = "USER_NAME", .title = "开单", .width = 70},
             {.field = "SK", .title = "审批", .width = 60},
             {.field = "SDATE", .title = "审批日期", .format = "yyyy-mm-dd", .width = 85},
             {.field = "NOTE", .title = "备注", .width = 150},
         })
        c.push_back(more);
    return c;
}

RecordDescription headOf(const char *table, const char *numberCaption, const char *partnerCaption,
                         const RecordDescription &partners, bool note)
{
    RecordDescription r{.table = table, .key = "NOID"};
    r.fields = {
        {.column = "NOID", .object = "Edit1", .caption = numberCaption},
        {.column = "KH_GYS_ID", .object = "KH_GYS_ID", .caption = partnerCaption, .lookup = &partners,
         .nameLabel = "KG_NAME", .notBlank = true},
        {.column = "CK_ID", .object = "CK_ID", .caption = "仓    库", .lookup = &records::warehouses(),
         .nameLabel = "CK_NAME", .notBlank = true},
        {.column = "BDATE", .object = "BDATE", .caption = "送货日期", .kind = FieldKind::Date},
    };
    if (note)
        r.fields.push_back({.column = "GYS_NOID", .object = "GYS_NOID", .caption = "送货单号"});
    r.fields.push_back({.column = "YW_ID", .object = "YW_ID", .caption = "业 务 员", .lookup = &records::staff(),
                        .nameLabel = "YW_NAME", .notBlank = true});
    r.fields.push_back({.column = "SEND_ID", .object = "SEND_ID", .caption = "送货方式",
                        .lookup = &records::deliveryMethods(), .nameLabel = "SEND_NAME", .notBlank = true});
    r.fields.push_back({.column = "NOTE", .object = "NOTE", .caption = "备    注", .span = 2});
    return r;
}

} // namespace

const DocumentDescriptor &delivery()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d;
        d.module = 202;
        d.headTable = "D8102";
        d.lineTable = "D8102A";
        d.body = {
            .headQuery = " SELECT d8102.noid,d1102.kh_gys_id,d1102.kg_name,d1007.ck_id, d1007.ck_name,d8102.bdate,"
                         "d8102.edate,d1011.send_id, d1011.send_name,sys_user.user_id,sys_user.user_name, d1101.yw_id,"
                         "d1101.yw_name,d8102.note,d8102.t,sk,sdate, D1102.FZR,D1102.TEL, D1102.ADDR FROM d8102 INNER "
                         "JOIN d1102 ON d8102.kh_gys_id = d1102.kh_gys_id INNER JOIN sys_user ON d8102.user_id = "
                         "sys_user.user_id INNER JOIN d1007 ON d8102.ck_id = d1007.ck_id INNER JOIN" +
                         kUserWarehouses +
                         " d1011 ON d8102.send_id = d1011.send_id INNER JOIN d1101 ON d8102.yw_id = d1101.yw_id",
            .lineQuery = " SELECT d8102a.ID,d8102a.d8101aid,D8101A.noid,d1801.wl_id,d1801.wl_name, d1801.wl_gg,"
                         "d1003.dw_id,d1003.dw_name,d8102a.sl," +
                         kCostColumns +
                         " d8102a.sj,d8102a.smoney,d8102a.sl_return,d8102a.note, d8102a.adw, D1801DW.TM FROM d1801 "
                         "INNER JOIN d8102a ON d1801.wl_id = d8102a.wl_id INNER JOIN d1003 INNER JOIN d1801dw ON "
                         "d1801dw.dw_id = d1003.dw_id ON d8102a.adw = d1801dw.adw LEFT OUTER JOIN  D8101A ON "
                         "D8102A.D8101AID = D8101A.ID WHERE (d8102a.noid =%s) ORDER BY d8102a.ID",
            .deleteTemplate = "delete from d8102 Where NOID=%S",
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl,sl_return",
            .priceFields = "dj,sj",
            .amountFields = "money,smoney",
        };
        d.partner = Partner::Customer;
        d.links = {"D8103A", "D8102AID", "SL_RETURN"};
        d.warehouse = {.on = true,
                       .kind = "0",
                       .kindCondition = "(D8102.C = 0)",
                       .userWarehouseJoin = QString(kUserWarehouseJoin).replace("%2", "d8102"),
                       .costColumns = "d8102a.DJ, d8102a.MONEY,"};
        d.priceField = "SJ";
        d.amountField = "SMONEY";
        d.numberQuery = "SELECT NOID FROM d8102 WHERE NOID=%S";
        d.head = headOf("D8102", "出货单号", "客    户", records::customers(), false);
        d.numberCaption = "出货单号";
        d.columns = {{"NOID", "订单编号", 90},          {"WL_ID", "商品编号", 90},
                     {"WL_NAME", "商品名称", 140, true}, {"WL_GG", "规格", 70, true},
                     {"DW_NAME", "单位", 50},            {"SL", "数量", 70, false, true},
                     {"SJ", "售价", 70},                 {"SMONEY", "售价金额", 80, false, true},
                     {"DJ", "成本价", 70, true},         {"MONEY", "成本金额", 80, false, true},
                     {"SL_RETURN", "退货数量", 70, true}, {"NOTE", "备注", 120},
                     {"TM", "条码", 110, true}};
        d.pricePicker = PricePicker::WithParam24;
        d.pricePickerModule = 203;
        d.editLocks = "EDIT1,kh_gys_id,ck_id";
        d.listColumns = listColumns("客户代号", "客户简称", false);
        d.filterPartner = &records::customers();
        d.filterPartnerLabel = "客户代号";
        d.filterDateColumn = "D8102.BDATE";
        d.filterPartnerColumn = "d1102.KH_gys_ID";
        d.filterPartnerCaption = "  ●客户编号:";
        d.filterNumberColumn = "D8102.NOID";
        d.filterNumberCaption = " ●销售单号:";
        return d;
    }();
    return d;
}

const DocumentDescriptor &goodsReceipt()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d;
        d.module = 212;
        d.headTable = "D8202";
        d.lineTable = "D8202A";
        d.body = {
            .headQuery = " SELECT d8202.noid,d1103.kh_gys_id,d8202.GYS_NOID,d1103.kg_name,d1007.ck_id, d1007.ck_name,"
                         "d8202.bdate,d8202.edate,d1011.send_id,D1101.YW_ID, D1101.YW_NAME, d1011.send_name,"
                         "sys_user.user_id,sys_user.user_name, d8202.note,d8202.t,sk,sdate FROM d8202 INNER JOIN d1103 "
                         "ON d8202.kh_gys_id = d1103.kh_gys_id INNER JOIN sys_user ON d8202.user_id = "
                         "sys_user.user_id INNER JOIN d1007 ON d8202.ck_id = d1007.ck_id INNER JOIN" +
                         kUserWarehouses +
                         " d1011 ON d8202.send_id = d1011.send_id INNER JOIN   D1101 ON D8202.YW_ID = D1101.YW_ID",
            .lineQuery = "SELECT D8202A.ID,D8202A.D8201AID,D8201A.NOID,D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, "
                         "D1003.DW_ID,D1003.DW_NAME, D8202A.SL," +
                         kCostColumns +
                         "D8202A.SL_RETURN, D8202A.NOTE, D8202A.ADW,D1801DW.tm,d8202a.jdate FROM D1801 INNER JOIN "
                         "D8202A on D1801.WL_ID = D8202A.WL_ID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = "
                         "D1003.DW_ID on D8202A.ADW = D1801DW.ADW  LEFT OUTER JOIN  D8201A ON D8202A.D8201AID = "
                         "D8201A.ID WHERE ( D8202A.NOID =%s) ORDER BY D8202A.ID",
            .deleteTemplate = "delete from d8202 Where NOID=%S",
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl,sl_return",
            .priceFields = "dj",
            .amountFields = "money",
            .dateFields = "JDATE",
        };
        d.partner = Partner::Supplier;
        d.links = {"D8203A", "D8202AID", "SL_RETURN"};
        d.warehouse = {.on = true,
                       .kind = "0",
                       .kindCondition = "(D8202.C = 0)",
                       .userWarehouseJoin = QString(kUserWarehouseJoin).replace("%2", "d1007"),
                       .costColumns = "D8202A.DJ, D8202A.MONEY,",
                       .quotedUnit = true};
        d.numberQuery = "SELECT NOID FROM d8202 WHERE NOID=%S";
        d.head = headOf("D8202", "收货单号", "供 应 商", records::suppliers(), true);
        d.numberCaption = "收货单号";
        d.columns = {{"NOID", "订单编号", 90},          {"WL_ID", "商品编号", 90},
                     {"WL_NAME", "商品名称", 140, true}, {"WL_GG", "规格", 70, true},
                     {"DW_NAME", "单位", 50},            {"SL", "数量", 70, false, true},
                     {"DJ", "单价", 70},                 {"MONEY", "金额", 80, false, true},
                     {"JDATE", "保质期", 85},            {"SL_RETURN", "退货数量", 70, true},
                     {"NOTE", "备注", 120},              {"TM", "条码", 110, true}};
        d.editLocks = "EDIT1,KH_GYS_ID,CK_ID";
        d.listColumns = listColumns("供应商代号", "供应商", true);
        d.filterPartner = &records::suppliers();
        d.filterPartnerLabel = "供 应 商";
        d.filterDateColumn = "D8202.BDATE";
        d.filterPartnerColumn = "d1103.KH_gys_ID";
        d.filterPartnerCaption = " ●供 应 商:";
        d.filterNumberColumn = "D8202.noid";
        d.filterNumberCaption = " ●收货单号:";
        d.filterNoteColumn = "d8202.GYS_NOID";
        return d;
    }();
    return d;
}

} // namespace tovix::trade
