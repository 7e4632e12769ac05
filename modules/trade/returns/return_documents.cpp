#include "modules/trade/returns/return_documents.h"

#include "modules/trade/returns/return_statements.h"
#include "platform/basekit/forms/lookup_kinds.h"

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

const QString kUserWarehouseJoin =
    " sys_USER_CK ON d1007.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id=%1) INNER JOIN ";

std::vector<ListColumnDescription> listColumns(const char *nameTitle, const char *accountCode,
                                               const char *accountTitle)
{
    return {
        {.field = "NOID", .title = "单号", .width = 100},
        {.field = "KH_GYS_ID", .title = "客户代号", .visible = false},
        {.field = "KG_NAME", .title = nameTitle, .width = 120},
        {.field = "YW_ID", .title = "业务员代号", .visible = false},
        {.field = "YW_NAME", .title = "业务员", .width = 70},
        {.field = "CK_ID", .title = "仓库号", .visible = false},
        {.field = "CK_NAME", .title = "仓库", .width = 90},
        {.field = "BDATE", .title = "开单日期", .format = "yyyy-mm-dd", .width = 85},
        {.field = "EDATE", .title = "最后更改", .format = "yyyy-mm-dd", .width = 85},
        {.field = "JY_ID", .title = accountCode, .visible = false},
        {.field = "JY_NAME", .title = accountTitle, .width = 120},
        {.field = "USER_ID", .title = "用户号", .visible = false},
        {.field = "USER_NAME", .title = "开单", .width = 70},
        {.field = "SK", .title = "审批", .width = 60},
        {.field = "SDATE", .title = "审批日期", .format = "yyyy-mm-dd", .width = 85},
        {.field = "NOTE", .title = "备注", .width = 150},
    };
}

RecordDescription headOf(const char *table, const char *partnerCaption, const RecordDescription &partners,
                         const char *accountCaption)
{
    RecordDescription r{.table = table, .key = "NOID"};
    r.fields = {
        {.column = "NOID", .object = "Edit1", .caption = "退货单号"},
        {.column = "KH_GYS_ID", .object = "KH_GYS_ID", .caption = partnerCaption, .lookup = &partners,
         .nameLabel = "KG_NAME", .notBlank = true},
        {.column = "CK_ID", .object = "CK_ID", .caption = "仓    库", .lookup = &records::warehouses(),
         .nameLabel = "CK_NAME", .notBlank = true},
        {.column = "BDATE", .object = "BDATE", .caption = "开单日期", .kind = FieldKind::Date},
        {.column = "YW_ID", .object = "YW_ID", .caption = "业 务 员", .lookup = &records::staff(),
         .nameLabel = "YW_NAME", .notBlank = true},
        {.column = "JY_ID", .object = "JY_ID", .caption = accountCaption, .lookup = &records::accounts(),
         .nameLabel = "JY_NAME", .notBlank = true},
        {.column = "NOTE", .object = "NOTE", .caption = "备    注", .span = 2},
    };
    return r;
}

} // namespace

const DocumentDescriptor &salesReturnDocument()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d;
        d.module = 204;
        d.headTable = "D8103";
        d.lineTable = "D8103A";
        d.body = {
            .headQuery = " SELECT d8103.noid,d1102.kh_gys_id,d1102.kg_name,d1007.ck_id, d1007.ck_name,d8103.bdate,"
                         "d8103.edate,sys_user.user_id, D1010.JY_ID, D1010.JY_NAME,D1101.YW_ID, D1101.YW_NAME, "
                         "sys_user.user_name,d8103.note,d8103.t,sk,sdate FROM d8103 INNER JOIN d1007 ON d8103.ck_id = "
                         "d1007.ck_id INNER JOIN" +
                         kUserWarehouses +
                         " d1102 ON d8103.kh_gys_id = d1102.kh_gys_id INNER JOIN sys_user ON d8103.user_id = "
                         "sys_user.user_id INNER JOIN  D1010 ON D8103.JY_ID = D1010.JY_ID INNER JOIN  D1101 ON "
                         "D8103.YW_ID = D1101.YW_ID ",
            .lineQuery = "SELECT D8103A.D8102AID, D8102A.NOID, D1801.WL_ID, D1801.WL_NAME,D1801.WL_GG, D8103A.SL," +
                         kCostColumns +
                         "D8103A.SJ, D8103A.SMONEY, D8103A.NOTE, D1003.DW_ID, D1003.DW_NAME, D8102A.ADW,case D8102.C "
                         "WHEN 0 then '销售出货' else '现款销售' end as T FROM D8103A INNER JOIN D8102A on "
                         "D8103A.D8102AID = D8102A.ID INNER JOIN D1801 on D8103A.WL_ID = D1801.WL_ID INNER JOIN D8102 "
                         "on D8102A.NOID = D8102.NOID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = "
                         "D1003.DW_ID on D8102A.ADW = D1801DW.ADW  WHERE (d8103a.NOID =%s)",
            .deleteTemplate = returnDeleteTemplate(salesReturn()),
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl",
            .priceFields = "dj,SJ",
            .amountFields = "money,SMONEY",
        };
        d.partner = Partner::Customer;
        d.warehouse = {.on = true,
                       .userWarehouseJoin = kUserWarehouseJoin,
                       .costColumns = "D8103A.DJ, D8103A.MONEY,"};
        d.priceField = "SJ";
        d.amountField = "SMONEY";
        d.numberQuery = "SELECT NOID FROM d8103 WHERE NOID=%S";
        d.head = headOf("D8103", "客    户", records::customers(), "退款帐户");
        d.numberCaption = "退货单号";
        d.columns = {{"NOID", "销售单号", 90},          {"T", "类型", 70, true},
                     {"WL_ID", "商品编号", 90, true},    {"WL_NAME", "商品名称", 140, true},
                     {"WL_GG", "规格", 70, true},        {"DW_NAME", "单位", 50, true},
                     {"SL", "退货数量", 70, false, true}, {"SJ", "退货价", 70},
                     {"SMONEY", "退货金额", 80, false, true}, {"DJ", "成本价", 70, true},
                     {"MONEY", "成本金额", 80, false, true}, {"NOTE", "备注", 120}};
        d.editLocks = "EDIT1,KH_GYS_ID,ck_id";
        d.listColumns = listColumns("客户简称", "付款方式", "退款帐户");
        d.filterPartner = &records::customers();
        d.filterPartnerLabel = "客户代号";
        d.filterDateColumn = "d8103.BDATE";
        d.filterPartnerColumn = "d1102.KH_gys_ID";
        d.filterPartnerCaption = " ●客户编号:";
        d.filterNumberColumn = "d8103.noid";
        d.filterNumberCaption = " ●退货单号:";
        return d;
    }();
    return d;
}

const DocumentDescriptor &purchaseReturnDocument()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d;
        d.module = 214;
        d.headTable = "D8203";
        d.lineTable = "D8203A";
        d.body = {
            .headQuery = " SELECT d8203.noid,d1103.kh_gys_id,d1103.kg_name,d1007.ck_id, d1007.ck_name,d8203.bdate,"
                         "d8203.edate,sys_user.user_id, D1010.JY_ID, D1010.JY_NAME,D1101.YW_ID, D1101.YW_NAME, "
                         "sys_user.user_name,d8203.note,d8203.t,sk,sdate FROM d8203 INNER JOIN d1007 ON d8203.ck_id = "
                         "d1007.ck_id INNER JOIN" +
                         kUserWarehouses +
                         " d1103 ON d8203.kh_gys_id = d1103.kh_gys_id INNER JOIN sys_user ON d8203.user_id = "
                         "sys_user.user_id INNER JOIN   D1010 ON D8203.JY_ID = D1010.JY_ID INNER JOIN   D1101 ON "
                         "D8203.YW_ID = D1101.YW_ID ",
            .lineQuery = "SELECT D8203A.D8202AID, D8202A.NOID, D1801.WL_ID, D1801.WL_NAME, D8202A.ADW, D1801DW.TM,"
                         "D1003.DW_NAME, D1003.DW_ID,  D1801.WL_GG, D8203A.SL," +
                         kCostColumns +
                         "D8203A.SJ, D8203A.SMONEY,D8203A.NOTE, CASE D8202.C WHEN 0 THEN ' 采购收货 ' ELSE ' 现款采购 ' "
                         "END AS T FROM D1003 INNER JOIN D1801DW ON D1003.DW_ID = D1801DW.DW_ID INNER JOIN D8203A INNER "
                         "JOIN D8202A INNER JOIN D1801 ON D8202A.WL_ID = D1801.WL_ID ON D8203A.D8202AID = D8202A.ID ON "
                         "D1801DW.ADW = D8202A.ADW INNER JOIN D8202 ON D8202A.NOID = D8202.NOID  WHERE (d8203a.NOID "
                         "=%s)",
            .deleteTemplate = returnDeleteTemplate(purchaseReturn()),
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl",
            .priceFields = "dj,SJ",
            .amountFields = "money,SMONEY",
        };
        d.partner = Partner::Supplier;
        d.warehouse = {.on = true,
                       .userWarehouseJoin = kUserWarehouseJoin,
                       .costColumns = "D8203A.DJ, D8203A.MONEY,",
                       .quotedUnit = true};
        d.priceField = "SJ";
        d.amountField = "SMONEY";
        d.numberQuery = "SELECT NOID FROM d8203 WHERE NOID=%S";
        d.head = headOf("D8203", "供 应 商", records::suppliers(), "收款帐户");
        d.numberCaption = "更改单号";
        d.columns = {{"NOID", "收货单号", 90},          {"T", "类型", 70, true},
                     {"WL_ID", "商品编号", 90, true},    {"WL_NAME", "商品名称", 140, true},
                     {"WL_GG", "规格", 70, true},        {"DW_NAME", "单位", 50, true},
                     {"SL", "数量", 70, false, true},    {"SJ", "退货价", 70},
                     {"SMONEY", "退货金额", 80},          {"DJ", "成本价", 70, true},
                     {"MONEY", "成本金额", 80, true, true}, {"TM", "条码", 110, true},
                     {"NOTE", "备注", 120}};
        d.editLocks = "EDIT1,KH_GYS_ID,CK_ID";
        d.listColumns = listColumns("供应商简称", "收款方式", "收款帐户");
        d.filterPartner = &records::suppliers();
        d.filterPartnerLabel = "供 应 商";
        d.filterDateColumn = "d8203.BDATE";
        d.filterPartnerColumn = "d1103.KH_gys_ID";
        d.filterPartnerCaption = " ●供 应 商:";
        d.filterNumberColumn = "d8203.noid";
        d.filterNumberCaption = " ●退货单号:";
        return d;
    }();
    return d;
}

} // namespace tovix::trade
