/*
 * Builds the descriptors of the two order-drawn warehouse documents. movementDocument sets up what
 * deliveries and goods receipts share with the cash documents: tables, return links, the warehouse
 * kind filter and sale figures. delivery() and goodsReceipt() each start from it and add their own
 * list and line SQL, body fields, head record, grid columns and editor rules. Each descriptor is
 * built once inside a static initializer and returned by const reference, so every caller shares
 * one instance. Both grids start with the order-number column from orderItemColumns, which takes
 * over the item picker.
 */
#include "modules/trade/deliveries/drawn_documents.h"

#include "modules/documents/document_steps.h"
#include "modules/documents/item_columns.h"
#include "modules/documents/warehouse_steps.h"
#include "modules/trade/orders/line_looks.h"
#include "platform/widgets/support/delphi_color.h"

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;
namespace dc = tovix::widgets::dc;

namespace {

// The order a line was drawn from, where the order-line picker hangs, then
// the item.
std::vector<ColumnDescription> orderItemColumns()
{
    // The order number comes first and carries the Item picker, so it is the column the order-line
    // picker hangs on.
    std::vector<ColumnDescription> c = {
        {.field = "NOID", .title = "订单编号", .width = 90, .picker = ColumnPicker::Item}};
    // item is a copy, so clearing its picker below leaves the list returned by itemColumns()
    // unchanged.
    for (ColumnDescription item : itemColumns()) {
        // Every item column that had the Item picker loses it, which leaves NOID as the only
        // column in c with that picker.
        if (item.picker == ColumnPicker::Item)
            item.picker = ColumnPicker::None; // the order's picker takes the item's place
        c.push_back(item);
    }
    return c;
}

} // namespace

// The partner alone picks the side: Customer selects the D8102 tables and the sale figures, and
// any other partner selects the D8202 tables.
DocumentDescriptor movementDocument(int module, Partner partner, const QString &kind)
{
    const bool sales = partner == Partner::Customer;
    // Both sides keep the warehouse on the head; only the table codes differ.
    DocumentDescriptor d = sales ? documentOf(module, "D8102", "D8102A", partner, HeadWarehouse::Kept)
                                 : documentOf(module, "D8202", "D8202A", partner, HeadWarehouse::Kept);
    d.stockPosting = true;
    // The returns pointing to these lines: the return line table, its column that refers back to a
    // line here, and SL_RETURN on this document's lines.
    d.links = sales ? LineLinks{"D8103A", "D8102AID", "SL_RETURN"} : LineLinks{"D8203A", "D8202AID", "SL_RETURN"};
    // kindCondition limits the head table to one kind in column C, for example "(D8102.C = 0)"
    // when headTable is D8102 and kind is "0"; only the supplier side quotes the unit.
    d.warehouse = {.on = true,
                   .kind = kind,
                   .kindCondition = QStringLiteral("(%1.C = %2)").arg(d.headTable, kind),
                   .quotedUnit = !sales};
    // The table used for the user's warehouse filter differs by side: d8102 for sales, d1007 for
    // purchases.
    d.list.userWarehouseTable = sales ? "d8102" : "d1007";
    // Only the sales side switches price and amount to the sale columns SJ and SMONEY and shows
    // cost and sale figures together; the purchase side keeps the defaults from documentOf.
    if (sales) {
        d.priceField = "SJ";
        d.amountField = "SMONEY";
        d.figures = Figures::CostAndSale;
    }
    // The line columns are built after figures is final, so the sales side gets its cost-and-sale
    // set; built before the if, they would follow the default figures.
    d.lineColumns = warehouseLineColumns(d.figures, true);
    // %1 and %2 take the from and to numbers of the Edit1 range filter.
    filterEntry(d, "Edit1").description = sales ? " ●销售单号:%1 至 %2" : " ●收货单号:%1 至 %2";
    return d;
}

const DocumentDescriptor &delivery()
{
    // The lambda runs once, on the first call; later calls return the same descriptor.
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = movementDocument(202, Partner::Customer, "0");
        // userWarehouses is spliced between "INNER JOIN" and " d1011", so whatever it holds must
        // read correctly in that spot of the join chain.
        d.list.headQuery = [](const QString &userWarehouses) {
            return QString(" SELECT d8102.noid,d1102.kh_gys_id,d1102.kg_name,d1007.ck_id, d1007.ck_name,d8102.bdate,"
                           "d8102.edate,d1011.send_id, d1011.send_name,sys_user.user_id,sys_user.user_name, d1101.yw_id,"
                           "d1101.yw_name,d8102.note,d8102.t,sk,sdate, D1102.FZR,D1102.TEL, D1102.ADDR FROM d8102 INNER "
                           "JOIN d1102 ON d8102.kh_gys_id = d1102.kh_gys_id INNER JOIN sys_user ON d8102.user_id = "
                           "sys_user.user_id INNER JOIN d1007 ON d8102.ck_id = d1007.ck_id INNER JOIN" +
                           userWarehouses +
                           " d1011 ON d8102.send_id = d1011.send_id INNER JOIN d1101 ON d8102.yw_id = d1101.yw_id");
        };
        // costColumns lands right after d8102a.sl and before d8102a.sj, so it must end with a
        // comma. The LEFT OUTER JOIN keeps lines that have no order line, with a null order
        // number. %s stays as the placeholder for the document number.
        d.warehouse.lineQuery = [](const QString &costColumns) {
            return QString(" SELECT d8102a.ID,d8102a.d8101aid,D8101A.noid,d1801.wl_id,d1801.wl_name, d1801.wl_gg,"
                           "d1003.dw_id,d1003.dw_name,d8102a.sl," +
                           costColumns +
                           " d8102a.sj,d8102a.smoney,d8102a.sl_return,d8102a.note, d8102a.adw, D1801DW.TM FROM d1801 "
                           "INNER JOIN d8102a ON d1801.wl_id = d8102a.wl_id INNER JOIN d1003 INNER JOIN d1801dw ON "
                           "d1801dw.dw_id = d1003.dw_id ON d8102a.adw = d1801dw.adw LEFT OUTER JOIN  D8101A ON "
                           "D8102A.D8101AID = D8101A.ID WHERE (d8102a.noid =%s) ORDER BY d8102a.ID");
        };
        // Quantity, price and amount fields are comma lists; a delivery carries both cost (dj,
        // money) and sale (sj, smoney) values.
        d.body = {
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl,sl_return",
            .priceFields = "dj,sj",
            .amountFields = "money,smoney",
        };
        // The trailing comma is what the splice in lineQuery needs.
        d.warehouse.costColumns = "d8102a.DJ, d8102a.MONEY,";
        d.head = warehouseHeadRecord({.table = "D8102",
                                      .numberCaption = "出货单号",
                                      .partnerCaption = "客    户",
                                      .dateCaption = "送货日期",
                                      .deliveryMethod = true});
        d.editor.numberCaption = "出货单号";
        filterEntry(d, "Edit1").field.caption = "销售单号";
        // After the order and item columns come the blue quantity, the sale price with the price
        // picker, the footer-summed sale amount, then cost price and amount, returned quantity,
        // note and barcode.
        d.columns = orderItemColumns();
        d.columns.insert(d.columns.end(),
                         {blueQuantity(),
                          {.field = "SJ", .title = "售价", .width = 70, .picker = ColumnPicker::Price},
                          {.field = "SMONEY", .title = "售价金额", .width = 80, .footerSum = true,
                           .fontColour = dc::clGreen},
                          {.field = "DJ", .title = "成本价", .width = 70, .notTyped = true},
                          greenAmount("MONEY", "成本金额", "0.00"),
                          {.field = "SL_RETURN", .title = "退货数量", .width = 70, .notTyped = true},
                          {.field = "NOTE", .title = "备注", .width = 120},
                          {.field = "TM", .title = "条码", .width = 110, .notTyped = true}});
        // The sale price column uses the WithParam24 picker, drawing its prices from module 203.
        d.pickers.price = PricePicker::WithParam24;
        d.pickers.priceModule = 203;
        d.editor.editLocks = {"EDIT1", "kh_gys_id", "ck_id"};
        // A delivery fixes both the customer and the warehouse once lines exist; a goods receipt
        // fixes only the supplier.
        d.editor.linesFixHead = {"KH_GYS_ID", "CK_ID"};
        // Only the sale price and sale amount columns are listed here.
        d.priceRightColumns = {"SJ", "SMONEY"};
        d.list.columns = warehouseListColumns({.nameTitle = "客户简称", .deliveryMethod = true});
        filterEntry(d, "KH_ID").description = "  ●客户编号:%1";
        return d;
    }();
    return d;
}

const DocumentDescriptor &goodsReceipt()
{
    // Same once-only static build as delivery().
    static const DocumentDescriptor d = [] {
        // The Supplier partner picks the D8202 tables and keeps the default price and amount
        // fields, with no sale columns.
        DocumentDescriptor d = movementDocument(212, Partner::Supplier, "0");
        d.list.headQuery = [](const QString &userWarehouses) {
            return QString(" SELECT d8202.noid,d1103.kh_gys_id,d8202.GYS_NOID,d1103.kg_name,d1007.ck_id, d1007.ck_name,"
                           "d8202.bdate,d8202.edate,d1011.send_id,D1101.YW_ID, D1101.YW_NAME, d1011.send_name,"
                           "sys_user.user_id,sys_user.user_name, d8202.note,d8202.t,sk,sdate FROM d8202 INNER JOIN d1103 "
                           "ON d8202.kh_gys_id = d1103.kh_gys_id INNER JOIN sys_user ON d8202.user_id = "
                           "sys_user.user_id INNER JOIN d1007 ON d8202.ck_id = d1007.ck_id INNER JOIN" +
                           userWarehouses +
                           " d1011 ON d8202.send_id = d1011.send_id INNER JOIN   D1101 ON D8202.YW_ID = D1101.YW_ID");
        };
        // This query has no sale columns, and the spliced costColumns must again end with a comma
        // because D8202A.SL_RETURN follows it. JDATE is read for the expiry column.
        d.warehouse.lineQuery = [](const QString &costColumns) {
            return QString("SELECT D8202A.ID,D8202A.D8201AID,D8201A.NOID,D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, "
                           "D1003.DW_ID,D1003.DW_NAME, D8202A.SL," +
                           costColumns +
                           "D8202A.SL_RETURN, D8202A.NOTE, D8202A.ADW,D1801DW.tm,d8202a.jdate FROM D1801 INNER JOIN "
                           "D8202A on D1801.WL_ID = D8202A.WL_ID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = "
                           "D1003.DW_ID on D8202A.ADW = D1801DW.ADW  LEFT OUTER JOIN  D8201A ON D8202A.D8201AID = "
                           "D8201A.ID WHERE ( D8202A.NOID =%s) ORDER BY D8202A.ID");
        };
        // Only cost figures (dj, money) are tracked, plus JDATE as a date field.
        d.body = {
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl,sl_return",
            .priceFields = "dj",
            .amountFields = "money",
            .dateFields = "JDATE",
        };
        d.warehouse.costColumns = "D8202A.DJ, D8202A.MONEY,";
        d.head = warehouseHeadRecord({.table = "D8202",
                                      .numberCaption = "收货单号",
                                      .partner = Partner::Supplier,
                                      .partnerCaption = "供 应 商",
                                      .dateCaption = "送货日期",
                                      .note = true,
                                      .deliveryMethod = true});
        d.editor.numberCaption = "收货单号";
        // Turned on together with the JDATE body field and the JDATE grid column.
        d.expiryDate = true;
        d.columns = orderItemColumns();
        d.columns.insert(d.columns.end(), {{.field = "SL", .title = "数量", .width = 70, .footerSum = true},
                                           {.field = "DJ", .title = "单价", .width = 70},
                                           {.field = "MONEY", .title = "金额", .width = 80, .footerSum = true},
                                           {.field = "JDATE", .title = "保质期", .width = 85},
                                           {.field = "SL_RETURN", .title = "退货数量", .width = 70, .notTyped = true},
                                           {.field = "NOTE", .title = "备注", .width = 120},
                                           {.field = "TM", .title = "条码", .width = 110, .notTyped = true}});
        d.editor.editLocks = {"EDIT1", "KH_GYS_ID", "CK_ID"};
        // Only the supplier is fixed, unlike a delivery, which also fixes the warehouse.
        d.editor.linesFixHead = {"KH_GYS_ID"};
        d.list.columns =
            warehouseListColumns({.codeTitle = "供应商代号", .nameTitle = "供应商", .note = true, .deliveryMethod = true});
        // An extra filter on the supplier's own delivery number, a column that this document's
        // head query selects.
        addFilterEntry(d, {.field = {.column = "GYS_NOID", .object = "GYS_NOID", .caption = "送货单号"},
                           .column = "d8202.GYS_NOID",
                           .description = " ●供应商送货单号:%1"});
        return d;
    }();
    return d;
}

} // namespace tovix::trade
