/*
 * Builds the sales-return and purchase-return document descriptors, each one once on first call
 * and then kept in a function-local static. Each descriptor ties a head and line table pair
 * (D8103/D8103A or D8203/D8203A) to a list query for document heads and a line query that joins
 * every returned line back to its source delivery or receipt line. The descriptor also sets the
 * body fields used for deleting and totalling, and the editor's grid columns. A returned line is
 * filled from the source-line picker on its NOID column, so none of the item columns are typed.
 * Both start from documentOf and the shared warehouse helpers, and differ in partner, captions,
 * columns and a few flags.
 */
#include "modules/trade/returns/return_documents.h"

#include "modules/documents/item_columns.h"
#include "modules/documents/warehouse_steps.h"
#include "modules/trade/orders/line_looks.h"
#include "modules/trade/returns/return_statements.h"

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

// The returned line's source document, where the source-line picker hangs,
// its kind and the item, none typed in: the line comes whole from the picker.
std::vector<ColumnDescription> returnedItemColumns(const char *sourceTitle)
{
    // The picker sits on the source document's number, so choosing a source line fills the whole
    // row; T is shown but never typed, since the line query computes it.
    std::vector<ColumnDescription> c = {
        {.field = "NOID", .title = sourceTitle, .width = 90, .picker = ColumnPicker::Item},
        {.field = "T", .title = "类型", .width = 70, .notTyped = true}};
    // The loop copies each column, so the shared itemColumns() list is left unchanged. Dropping
    // the Item picker from each copy leaves NOID as the only place to pick a line.
    for (ColumnDescription item : itemColumns()) {
        item.notTyped = true;
        if (item.picker == ColumnPicker::Item)
            item.picker = ColumnPicker::None;
        c.push_back(item);
    }
    return c;
}

} // namespace

const DocumentDescriptor &salesReturnDocument()
{
    // The lambda runs only on the first call; every later call returns the same object.
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = documentOf(204, "D8103", "D8103A", Partner::Customer, HeadWarehouse::Kept);
        d.stockPosting = true;
        d.warehouse = {.on = true, .costColumns = "D8103A.DJ, D8103A.MONEY,"};
        d.list.userWarehouseTable = "d1007";
        // The caller's user-warehouse text is spliced in right after "INNER JOIN" and before the
        // d1102 partner join.
        d.list.headQuery = [](const QString &userWarehouses) {
            return QString(" SELECT d8103.noid,d1102.kh_gys_id,d1102.kg_name,d1007.ck_id, d1007.ck_name,d8103.bdate,"
                           "d8103.edate,sys_user.user_id, D1010.JY_ID, D1010.JY_NAME,D1101.YW_ID, D1101.YW_NAME, "
                           "sys_user.user_name,d8103.note,d8103.t,sk,sdate FROM d8103 INNER JOIN d1007 ON d8103.ck_id = "
                           "d1007.ck_id INNER JOIN" +
                           userWarehouses +
                           " d1102 ON d8103.kh_gys_id = d1102.kh_gys_id INNER JOIN sys_user ON d8103.user_id = "
                           "sys_user.user_id INNER JOIN  D1010 ON D8103.JY_ID = D1010.JY_ID INNER JOIN  D1101 ON "
                           "D8103.YW_ID = D1101.YW_ID ");
        };
        // costColumns ends in a comma because it is joined directly before D8103A.SJ. %s is left
        // for the return's number. The join through D8103A.D8102AID = D8102A.ID supplies the
        // source sale's NOID and ADW unit. T comes from the source head's C: 0 gives 销售出货, and any
        // other value gives 现款销售.
        d.warehouse.lineQuery = [](const QString &costColumns) {
            return QString("SELECT D8103A.D8102AID, D8102A.NOID, D1801.WL_ID, D1801.WL_NAME,D1801.WL_GG, D8103A.SL," +
                           costColumns +
                           "D8103A.SJ, D8103A.SMONEY, D8103A.NOTE, D1003.DW_ID, D1003.DW_NAME, D8102A.ADW,case D8102.C "
                           "WHEN 0 then '销售出货' else '现款销售' end as T FROM D8103A INNER JOIN D8102A on "
                           "D8103A.D8102AID = D8102A.ID INNER JOIN D1801 on D8103A.WL_ID = D1801.WL_ID INNER JOIN D8102 "
                           "on D8102A.NOID = D8102.NOID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = "
                           "D1003.DW_ID on D8102A.ADW = D1801DW.ADW  WHERE (d8103a.NOID =%s)");
        };
        // Deletion uses the template built from salesReturn(). The price and amount field lists
        // name the cost field first and then the return field.
        d.body = {
            .deleteTemplate = returnDeleteTemplate(salesReturn()),
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl",
            .priceFields = "dj,SJ",
            .amountFields = "money,SMONEY",
        };
        // The document's own price and amount are the return figures SJ/SMONEY, while DJ/MONEY
        // hold cost, as Figures::CostAndSale marks.
        d.priceField = "SJ";
        d.amountField = "SMONEY";
        d.figures = Figures::CostAndSale;
        // Passes true here, while the purchase return passes false.
        d.lineColumns = warehouseLineColumns(d.figures, true);
        d.head = warehouseHeadRecord(
            {.table = "D8103", .numberCaption = "退货单号", .partnerCaption = "客    户", .account = "退款帐户"});
        d.editor.numberCaption = "退货单号";
        // The source picker column is titled 销售单号, and the quantity, return price and amount, cost
        // and note columns follow it.
        d.columns = returnedItemColumns("销售单号");
        d.columns.insert(d.columns.end(),
                         {blueQuantity("退货数量"),
                          {.field = "SJ", .title = "退货价", .width = 70, .bold = true},
                          greenAmount("SMONEY", "退货金额"),
                          {.field = "DJ", .title = "成本价", .width = 70, .notTyped = true},
                          greenAmount("MONEY", "成本金额", "0.00"),
                          {.field = "NOTE", .title = "备注", .width = 120}});
        d.editor.editLocks = {"EDIT1", "KH_GYS_ID", "ck_id"};
        d.editor.linesFixHead = {"KH_GYS_ID", "CK_ID"};
        // Only the sales return names price-right columns; the purchase return sets none.
        d.priceRightColumns = {"SJ", "SMONEY"};
        d.list.columns = warehouseListColumns(
            {.nameTitle = "客户简称", .accountCode = "付款方式", .accountTitle = "退款帐户", .accountWidth = 120});
        // %1 and %2 take the two ends of the return-number range.
        filterEntry(d, "Edit1").description = " ●退货单号:%1 至 %2";
        return d;
    }();
    return d;
}

const DocumentDescriptor &purchaseReturnDocument()
{
    static const DocumentDescriptor d = [] {
        // Mirrors the sales return over D8203/D8203A with the supplier as partner.
        DocumentDescriptor d = documentOf(214, "D8203", "D8203A", Partner::Supplier, HeadWarehouse::Kept);
        d.stockPosting = true;
        // quotedUnit is set only for the purchase return.
        d.warehouse = {.on = true, .costColumns = "D8203A.DJ, D8203A.MONEY,", .quotedUnit = true};
        d.list.userWarehouseTable = "d1007";
        d.list.headQuery = [](const QString &userWarehouses) {
            return QString(" SELECT d8203.noid,d1103.kh_gys_id,d1103.kg_name,d1007.ck_id, d1007.ck_name,d8203.bdate,"
                           "d8203.edate,sys_user.user_id, D1010.JY_ID, D1010.JY_NAME,D1101.YW_ID, D1101.YW_NAME, "
                           "sys_user.user_name,d8203.note,d8203.t,sk,sdate FROM d8203 INNER JOIN d1007 ON d8203.ck_id = "
                           "d1007.ck_id INNER JOIN" +
                           userWarehouses +
                           " d1103 ON d8203.kh_gys_id = d1103.kh_gys_id INNER JOIN sys_user ON d8203.user_id = "
                           "sys_user.user_id INNER JOIN   D1010 ON D8203.JY_ID = D1010.JY_ID INNER JOIN   D1101 ON "
                           "D8203.YW_ID = D1101.YW_ID ");
        };
        // Each line is joined to its source receipt line through D8203A.D8202AID = D8202A.ID. T
        // comes from D8202.C, and its labels carry a blank on each side. D1801DW.TM feeds the 条码
        // column added below.
        d.warehouse.lineQuery = [](const QString &costColumns) {
            return QString("SELECT D8203A.D8202AID, D8202A.NOID, D1801.WL_ID, D1801.WL_NAME, D8202A.ADW, D1801DW.TM,"
                           "D1003.DW_NAME, D1003.DW_ID,  D1801.WL_GG, D8203A.SL," +
                           costColumns +
                           "D8203A.SJ, D8203A.SMONEY,D8203A.NOTE, CASE D8202.C WHEN 0 THEN ' 采购收货 ' ELSE ' 现款采购 ' "
                           "END AS T FROM D1003 INNER JOIN D1801DW ON D1003.DW_ID = D1801DW.DW_ID INNER JOIN D8203A INNER "
                           "JOIN D8202A INNER JOIN D1801 ON D8202A.WL_ID = D1801.WL_ID ON D8203A.D8202AID = D8202A.ID ON "
                           "D1801DW.ADW = D8202A.ADW INNER JOIN D8202 ON D8202A.NOID = D8202.NOID  WHERE (d8203a.NOID "
                           "=%s)");
        };
        d.body = {
            .deleteTemplate = returnDeleteTemplate(purchaseReturn()),
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl",
            .priceFields = "dj,SJ",
            .amountFields = "money,SMONEY",
        };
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
        // The editor's number caption differs from the filter caption 退货单号, which the next line
        // sets on Edit1.
        d.editor.numberCaption = "更改单号";
        filterEntry(d, "Edit1").field.caption = "退货单号";
        d.columns = returnedItemColumns("收货单号");
        // The columns are spelled out here instead of using the sales return's helpers; SL and
        // MONEY show footer sums formatted as 0.00.
        d.columns.insert(
            d.columns.end(),
            {{.field = "SL", .title = "数量", .width = 70, .footerSum = true, .footerFormat = "0.00"},
             {.field = "SJ", .title = "退货价", .width = 70},
             {.field = "SMONEY", .title = "退货金额", .width = 80},
             {.field = "DJ", .title = "成本价", .width = 70, .notTyped = true},
             {.field = "MONEY", .title = "成本金额", .width = 80, .notTyped = true, .footerSum = true,
              .footerFormat = "0.00"},
             {.field = "TM", .title = "条码", .width = 110, .notTyped = true},
             {.field = "NOTE", .title = "备注", .width = 120}});
        d.editor.editLocks = {"EDIT1", "KH_GYS_ID", "CK_ID"};
        d.editor.linesFixHead = {"KH_GYS_ID", "CK_ID"};
        d.list.columns = warehouseListColumns(
            {.nameTitle = "供应商简称", .accountCode = "收款方式", .accountTitle = "收款帐户", .accountWidth = 120});
        filterEntry(d, "Edit1").description = " ●退货单号:%1 至 %2";
        return d;
    }();
    return d;
}

} // namespace tovix::trade
