#include "modules/trade/orders/order_documents.h"

#include "modules/documents/document_steps.h"
#include "modules/documents/item_columns.h"
#include "modules/trade/orders/line_looks.h"

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

// An order's lines with what deliveries or receipts took of each (SL_SEND),
// the names as each side's statement spells them.
struct OrderLineNames {
    const char *lines;  // the order lines in the select list and joins
    const char *taken;  // the delivery or receipt lines
    const char *takenId; // their column naming the order line
    const char *joined; // the order lines where the sums join
    const char *keyed;  // the order lines in WHERE and ORDER BY
};

QString orderLinesQuery(const OrderLineNames &n)
{
    return QStringLiteral(
               " SELECT %1.ID,%1.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg, d1003.dw_id,d1003.dw_name,%1.sl,%1.dj, "
               "%1.money,%1.note,%1.adw, S.SL_SEND,D1801DW.TM FROM %1 INNER JOIN d1801 ON %1.wl_id = d1801.wl_id "
               "INNER JOIN d1801dw ON %1.adw = d1801dw.adw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id LEFT "
               "OUTER JOIN   (SELECT %3 AS ID, SUM(SL) AS SL_SEND  FROM %2 GROUP BY %3) S ON %4.ID = S.ID WHERE "
               "(%5.NOID =%S) ORDER BY %5.ID")
        .arg(QLatin1String(n.lines), QLatin1String(n.taken), QLatin1String(n.takenId), QLatin1String(n.joined),
             QLatin1String(n.keyed));
}

// The order's lines still open (ordered more than was taken against them);
// none left means the order is done.
QString openOrderLinesQuery(const DocumentDescriptor &d)
{
    return QStringLiteral("SELECT SL FROM (SELECT %1.SL, ISNULL(S.SL_SEND, 0) AS SL_SEND FROM %1 LEFT OUTER JOIN "
                          "(SELECT %3 AS ID, SUM(SL) AS SL_SEND, SUM(MONEY) AS MONEY_SEND FROM %2  GROUP BY %3) S ON "
                          "S.ID = %1.ID WHERE (%1.NOID = %S)) T WHERE SL>SL_SEND ")
        .arg(d.lineTable, d.links.table, d.links.column);
}

// The head of an order or quotation: number, partner, delivery method, date,
// (delivery date), salesman, payment method, remark, in tab order.
RecordDescription headOf(const char *table, const char *numberCaption, Partner partner, const char *partnerCaption,
                         bool deliveryDate)
{
    RecordDescription r{.table = table, .key = "NOID"};
    r.fields = {heads::number(numberCaption), heads::partner(partner, partnerCaption, "KH_ID", "KH_NAME"),
                heads::deliveryMethod(), heads::date("BDATE", "开单日期")};
    if (deliveryDate)
        r.fields.push_back(heads::date("JDATE", "交货日期"));
    r.fields.insert(r.fields.end(), {heads::staff(), heads::paymentMethod(), heads::note()});
    return r;
}

std::vector<ColumnDescription> orderColumns(const char *sentTitle)
{
    std::vector<ColumnDescription> c = itemColumns();
    c.insert(c.end(), {blueQuantity(),
                       {.field = "DJ", .title = "单价", .width = 70, .bold = true, .picker = ColumnPicker::Price},
                       greenAmount("MONEY", "金额"),
                       {.field = "SL_SEND", .title = sentTitle, .width = 70, .notTyped = true},
                       {.field = "NOTE", .title = "备注", .width = 120},
                       {.field = "TM", .title = "条码", .width = 110, .notTyped = true}});
    return c;
}

std::vector<ColumnDescription> listColumns(const char *codeTitle, const char *nameTitle, const char *payTitle,
                                               bool orders)
{
    std::vector<ColumnDescription> c = {
        {.field = "NOID", .title = "单号", .width = 100},
        {.field = "KH_GYS_ID", .title = codeTitle, .visible = false},
        {.field = "KG_NAME", .title = nameTitle, .width = 120},
        {.field = "YW_ID", .title = "业务员代号", .visible = false},
        {.field = "YW_NAME", .title = "业务员", .width = 70},
        {.field = "FF_ID", .title = payTitle, .visible = false},
        {.field = "BDATE", .title = "开单日期", .width = 85},
    };
    if (orders)
        c.push_back({.field = "JDATE", .title = "交货日期", .width = 85});
    c.push_back({.field = "EDATE", .title = "最后更改", .width = 85});
    c.push_back({.field = "FF_NAME", .title = "付款方式", .width = 80, .centred = !orders});
    c.push_back({.field = "SEND_ID", .title = "出货代号", .visible = false});
    c.push_back({.field = "SEND_NAME", .title = "送货方式", .width = 80});
    c.push_back({.field = "USER_ID", .title = "用户号", .visible = false});
    c.push_back({.field = "USER_NAME", .title = "开单", .width = 70});
    c.push_back({.field = "NOTE", .title = "备注", .width = 150});
    if (orders)
        c.push_back({.field = "T_NAME", .title = "状态", .width = 50});
    return c;
}

} // namespace

const DocumentDescriptor &salesOrder()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = documentOf(201, "D8101", "D8101A", Partner::Customer);
        d.body = {
            .headQuery =
                " SELECT d8101.noid,d1102.kh_gys_id,d1102.kg_name,d1012.ff_id, d1012.ff_name,d1011.send_id, "
                "d1011.send_name,d8101.bdate,d8101.jdate,d8101.edate, sys_user.user_id,sys_user.user_name,d8101.note,"
                "d1101.yw_id, d1101.yw_name,CASE WHEN D8101. T = 0 THEN '有效' WHEN D8101. T = 1 THEN '中止' END AS "
                "T_name,d8101.t FROM d8101 INNER JOIN d1011 ON d8101.send_id = d1011.send_id INNER JOIN sys_user ON "
                "d8101.user_id = sys_user.user_id INNER JOIN d1102 ON d8101.kh_gys_id = d1102.kh_gys_id INNER JOIN "
                "d1012 ON d8101.ff_id = d1012.ff_id INNER JOIN d1101 ON d8101.yw_id = d1101.yw_id",
            .lineQuery = orderLinesQuery({.lines = "d8101a",
                                          .taken = "d8102A",
                                          .takenId = "d8101AID",
                                          .joined = "d8101A",
                                          .keyed = "d8101A"}),
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl,SL_SEND",
            .priceFields = "dj",
            .amountFields = "money",
        };
        d.hasState = true;
        d.editor.deliveryDate = true;
        d.links = {"D8102A", "D8101AID"};
        d.editor.overQuery = openOrderLinesQuery(d);
        d.head = headOf("D8101", "订单单号", Partner::Customer, "客    户", true);
        d.editor.numberCaption = "订单单号";
        d.columns = orderColumns("交货数量");
        d.pickers.price = PricePicker::WithParam24;
        d.editor.background = 0xF0FFFF;
        d.list.columns = listColumns("客户代号", "客户简称", "付款代号", true);
        d.list.suspendedColour = 0xB09C95;
        filterEntry(d, "KH_ID").description = "  ●客户编号:%1";
        filterEntry(d, "Edit1").description = " ●订 单 号:%1 至 %2";
        return d;
    }();
    return d;
}

const DocumentDescriptor &purchaseOrder()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = documentOf(211, "D8201", "D8201A", Partner::Supplier);
        d.body = {
            .headQuery =
                " SELECT d8201.noid,d1103.kh_gys_id,d1103.kg_name,d1012.ff_id, d1012.ff_name,d1011.send_id, "
                "d1011.send_name,d8201.bdate,d8201.jdate,d8201.edate, sys_user.user_id,sys_user.user_name,d8201.note,"
                "d1101.yw_id, d1101.yw_name,CASE WHEN D8201. T = 0 THEN '有效' WHEN D8201. T = 1 THEN '中止' END AS "
                "T_NAME,D8201.T, D1103.FZR, D1103.TEL, D1103.TEL1, D1103.FAX,D1103.ADDR  FROM d8201 INNER JOIN d1011 "
                "ON d8201.send_id = d1011.send_id INNER JOIN sys_user ON d8201.user_id = sys_user.user_id INNER JOIN "
                "d1103 ON d8201.kh_gys_id = d1103.kh_gys_id INNER JOIN d1012 ON d8201.ff_id = d1012.ff_id INNER JOIN "
                "d1101 ON d8201.yw_id = d1101.yw_id",
            .lineQuery = orderLinesQuery({.lines = "d8201a",
                                          .taken = "D8202A",
                                          .takenId = "D8201AID",
                                          .joined = "D8201A",
                                          .keyed = "d8201A"}),
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl,SL_SEND",
            .priceFields = "dj",
            .amountFields = "money",
        };
        d.hasState = true;
        d.editor.deliveryDate = true;
        d.links = {"D8202A", "D8201AID"};
        d.editor.overQuery = openOrderLinesQuery(d);
        d.head = headOf("D8201", "采购单号", Partner::Supplier, "供 应 商", true);
        d.editor.numberCaption = "订单单号";
        d.columns = orderColumns("收货数量");
        d.list.columns = listColumns("供应商代号", "供应商", "采购方式代号", true);
        d.list.suspendedColour = 0xB09C95;
        filterEntry(d, "Edit1").description = " ●采购单号:%1 至 %2";
        return d;
    }();
    return d;
}

const DocumentDescriptor &quotation()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = documentOf(197, "D8100", "D8100A", Partner::Customer);
        d.body = {
            .headQuery =
                " SELECT D8100.noid,d1102.kh_gys_id,d1102.kg_name,d1012.ff_id, d1012.ff_name,d1011.send_id, "
                "d1011.send_name,D8100.bdate,D8100.edate, sys_user.user_id,sys_user.user_name,D8100.note,d1101.yw_id, "
                "d1101.yw_name, D1102.FZR, D1102.TEL, D1102.TEL1, D1102.FAX,D1102.ADDR  FROM D8100 INNER JOIN d1011 ON "
                "D8100.send_id = d1011.send_id INNER JOIN sys_user ON D8100.user_id = sys_user.user_id INNER JOIN "
                "d1102 ON D8100.kh_gys_id = d1102.kh_gys_id INNER JOIN d1012 ON D8100.ff_id = d1012.ff_id INNER JOIN "
                "d1101 ON D8100.yw_id = d1101.yw_id",
            .lineQuery = " SELECT D8100a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg, d1003.dw_id,d1003.dw_name,"
                         "D8100a.sl,D8100a.dj AS SJ, D8100a.money as smoney,D8100a.note,D8100a.adw, D1801DW.TM FROM "
                         "D8100a INNER JOIN d1801 ON D8100a.wl_id = d1801.wl_id INNER JOIN d1801dw ON D8100a.adw = "
                         "d1801dw.adw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id  WHERE (D8100A.NOID =%S)",
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl",
            .priceFields = "SJ",
            .amountFields = "Smoney",
        };
        d.priceField = "SJ";
        d.amountField = "SMONEY";
        d.lineColumns = documentLineColumns("SJ", "SMONEY");
        d.head = headOf("D8100", "报价单号", Partner::Customer, "客    户", false);
        d.editor.numberCaption = "订单单号";
        d.columns = itemColumns();
        d.columns.insert(d.columns.end(),
                         {blueQuantity(),
                          {.field = "SJ", .title = "单价", .width = 70, .bold = true, .picker = ColumnPicker::Price},
                          greenAmount("SMONEY", "金额"),
                          {.field = "TM", .title = "条码", .width = 110, .centred = true, .notTyped = true},
                          {.field = "NOTE", .title = "备注", .width = 120}});
        d.pickers.price = PricePicker::Always;
        d.editor.userNameFromLabel = true;
        d.list.columns = listColumns("供应商代号", "供应商", "采购方式代号", false);
        filterEntry(d, "KH_ID").field.caption = "客    户";
        filterEntry(d, "KH_ID").description = " ●供 应 商:%1";
        filterEntry(d, "Edit1").description = " ●采购单号:%1 至 %2";
        return d;
    }();
    return d;
}

} // namespace tovix::trade
