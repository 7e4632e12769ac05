#include "modules/trade/returns/return_documents.h"

#include "modules/documents/warehouse_steps.h"
#include "modules/trade/returns/return_statements.h"
#include "platform/widgets/support/delphi_color.h"

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;

const DocumentDescriptor &salesReturnDocument()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = documentOf(204, "D8103", "D8103A", Partner::Customer);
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
        d.warehouse = {.on = true,
                       .userWarehouseJoin = userWarehouseJoin("d1007"),
                       .costColumns = "D8103A.DJ, D8103A.MONEY,"};
        d.priceField = "SJ";
        d.amountField = "SMONEY";
        d.figures = Figures::CostAndSale;
        d.lineColumns = warehouseLineColumns(d.figures, true);
        d.head = warehouseHeadRecord(
            {.table = "D8103", .numberCaption = "退货单号", .partnerCaption = "客    户", .account = "退款帐户"});
        d.numberCaption = "退货单号";
        d.columns = {{"NOID", "销售单号", 90},          {"T", "类型", 70, true},
                     {"WL_ID", "商品编号", 90, true},    {"WL_NAME", "商品名称", 140, true},
                     {"WL_GG", "规格", 70, true},        {"DW_NAME", "单位", 50, true},
                     {"SL", "退货数量", 70, false, true}, {"SJ", "退货价", 70},
                     {"SMONEY", "退货金额", 80, false, true}, {"DJ", "成本价", 70, true},
                     {"MONEY", "成本金额", 80, false, true}, {"NOTE", "备注", 120}};
        setLooks(d.columns, {{"SL", tovix::widgets::dc::clBlue, true, "0.00"}, {"SJ", 0, true}, {"SMONEY", tovix::widgets::dc::clGreen, true},
                             {"MONEY", tovix::widgets::dc::clGreen, true, "0.00"}});
        d.editLocks = {"EDIT1", "KH_GYS_ID", "ck_id"};
        d.linesFixHead = {"KH_GYS_ID", "CK_ID"};
        d.priceRightColumns = {"SJ", "SMONEY"};
        d.listColumns = warehouseListColumns(
            {.nameTitle = "客户简称", .accountCode = "付款方式", .accountTitle = "退款帐户", .accountWidth = 120});
        d.filterNumberCaption = " ●退货单号:";
        return d;
    }();
    return d;
}

const DocumentDescriptor &purchaseReturnDocument()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = documentOf(214, "D8203", "D8203A", Partner::Supplier);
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
        d.warehouse = {.on = true,
                       .userWarehouseJoin = userWarehouseJoin("d1007"),
                       .costColumns = "D8203A.DJ, D8203A.MONEY,",
                       .quotedUnit = true};
        d.priceField = "SJ";
        d.amountField = "SMONEY";
        d.figures = Figures::CostAndSale;
        // The purchase return writes its numbers bare.
        d.lineColumns = warehouseLineColumns(d.figures, false);
        d.head = warehouseHeadRecord({.table = "D8203",
                                      .numberCaption = "退货单号",
                                      .partner = Partner::Supplier,
                                      .partnerCaption = "供 应 商",
                                      .account = "收款帐户"});
        d.numberCaption = "更改单号";
        d.filterNumberLabel = "退货单号";
        d.columns = {{"NOID", "收货单号", 90},          {"T", "类型", 70, true},
                     {"WL_ID", "商品编号", 90, true},    {"WL_NAME", "商品名称", 140, true},
                     {"WL_GG", "规格", 70, true},        {"DW_NAME", "单位", 50, true},
                     {"SL", "数量", 70, false, true},    {"SJ", "退货价", 70},
                     {"SMONEY", "退货金额", 80},          {"DJ", "成本价", 70, true},
                     {"MONEY", "成本金额", 80, true, true}, {"TM", "条码", 110, true},
                     {"NOTE", "备注", 120}};
        setLooks(d.columns, {{"SL", 0, false, "0.00"}, {"MONEY", 0, false, "0.00"}});
        d.editLocks = {"EDIT1", "KH_GYS_ID", "CK_ID"};
        d.linesFixHead = {"KH_GYS_ID", "CK_ID"};
        d.listColumns = warehouseListColumns(
            {.nameTitle = "供应商简称", .accountCode = "收款方式", .accountTitle = "收款帐户", .accountWidth = 120});
        d.filterNumberCaption = " ●退货单号:";
        return d;
    }();
    return d;
}

} // namespace tovix::trade
