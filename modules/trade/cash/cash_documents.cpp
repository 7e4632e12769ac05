/*
 * Describes four cash documents: a sale (203, customer) and a purchase (213, supplier), each with
 * a "double" variant whose lines use cases, pieces and a small unit. Each descriptor starts from
 * movementDocument and then sets its own queries, head, body fields and columns. Each is built
 * once, on first call, into a function-local static, and a reference to it is returned. The double
 * variants copy the single descriptor and replace its columns, keeping its queries and head.
 */
#include "modules/trade/cash/cash_documents.h"

#include "modules/documents/item_columns.h"
#include "modules/documents/warehouse_steps.h"
#include "modules/trade/deliveries/drawn_documents.h"
#include "modules/trade/orders/line_looks.h"
#include "platform/widgets/support/delphi_color.h"

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;
namespace dc = tovix::widgets::dc;

namespace {

// The cash sale's price columns.
constexpr std::uint32_t kPriceColour = 0x8A57E8;

// The item columns of a line typed in cases and pieces: the unit's place
// taken by the cases, the pieces and the small unit.
std::vector<ColumnDescription> casesColumns(const ColumnDescription &cases, const ColumnDescription &smallUnit)
{
    // Removes the last item column and appends cases, pieces (DW_L) and the small unit in that
    // order. The picker is then set on the appended copy of smallUnit, overriding any picker the
    // caller gave.
    std::vector<ColumnDescription> c = itemColumns();
    c.pop_back();
    c.insert(c.end(), {cases, {.field = "DW_L", .title = "数量|零数", .width = 60}, smallUnit});
    c.back().picker = ColumnPicker::Unit; // the small unit in the unit's place
    return c;
}

// A green amount the user does not type.
ColumnDescription untypedAmount(const char *field, const char *title)
{
    // Keeps greenAmount's look and only adds notTyped.
    ColumnDescription c = greenAmount(field, title);
    c.notTyped = true;
    return c;
}

DocumentDescriptor sale()
{
    DocumentDescriptor d = movementDocument(203, Partner::Customer, "1");
    // The userWarehouses text is placed between "INNER JOIN" and " d1011", so it must read as part
    // of the join at that point.
    d.list.headQuery = [](const QString &userWarehouses) {
        return QString(" SELECT d8102.noid,d1102.kh_gys_id,d1102.kg_name,d1007.ck_id, d1007.ck_name,d8102.bdate,"
                       "d8102.edate,d1011.send_id, d1011.send_name,sys_user.user_id,sys_user.user_name, D1010.JY_ID, "
                       "D1010.JY_NAME, D1101.YW_ID, D1101.YW_NAME,d8102.note,d8102.t,sk,sdate, D1102.FZR,D1102.TEL, "
                       "D1102.ADDR FROM d8102 INNER JOIN d1102 ON d8102.kh_gys_id = d1102.kh_gys_id INNER JOIN sys_user "
                       "ON d8102.user_id = sys_user.user_id INNER JOIN d1007 ON d8102.ck_id = d1007.ck_id INNER JOIN" +
                       userWarehouses +
                       " d1011 ON d8102.send_id = d1011.send_id INNER JOIN   D1101 ON D8102.YW_ID = D1101.YW_ID INNER "
                       "JOIN   D1010 ON D8102.JY_ID = D1010.JY_ID");
    };
    // The cost columns go between SL and SJ, which is why costColumns at the line below ends with
    // a comma. The %s is left in the text for the document number.
    d.warehouse.lineQuery = [](const QString &costColumns) {
        return QString("SELECT D8102A.NOID,D8102A.id, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,D1003.DW_NAME, D8102A.SL," +
                       costColumns +
                       "D8102A.SJ, D8102A.SMONEY, D8102A.SL_RETURN, D8102A.DW_J, D8102A.DW_L,D8102A.DW_ZH,D8102A.NOTE, "
                       "D1003.DW_ID, D8102A.D8101AID,D8102A.ADW, D1801DW.TM FROM D1801 INNER JOIN D8102A on "
                       "D1801.WL_ID = D8102A.WL_ID INNER JOIN D1801DW on D8102A.ADW = D1801DW.ADW INNER JOIN D1003 on "
                       "D1801DW.DW_ID = D1003.DW_ID  WHERE (d8102a.NOID =%s) ORDER BY D8102A.ID");
    };
    // Field lists are comma-separated texts. The sale has two price and amount pairs (cost
    // dj/money, sale sj/smoney), and BDATE is its date field.
    d.body = {
        .keyField = "NOID",
        .itemField = "wl_id",
        .quantityFields = "sl,SL_RETURN,DW_L,DW_J,DW_ZH",
        .priceFields = "dj,sj",
        .amountFields = "money,smoney",
        .dateFields = "BDATE",
    };
    // The trailing comma is needed because this text is joined directly in front of D8102A.SJ in
    // lineQuery.
    d.warehouse.costColumns = "D8102A.DJ, D8102A.MONEY,";
    d.head = warehouseHeadRecord({.table = "D8102",
                                  .numberCaption = "销售单号",
                                  .partnerCaption = "客    户",
                                  .account = "收款帐户",
                                  .deliveryMethod = true});
    d.editor.numberCaption = "销售单号";
    d.columns = itemColumns();
    // Only SJ is typed among the prices; the cost price DJ, its amount MONEY, the returned
    // quantity and the bar code are filled for the user.
    d.columns.insert(
        d.columns.end(),
        {{.field = "SL", .title = "数量", .width = 70, .footerSum = true, .fontColour = dc::clBlue, .bold = true},
         {.field = "SJ",
          .title = "售价",
          .width = 70,
          .fontColour = kPriceColour,
          .bold = true,
          .picker = ColumnPicker::Price},
         greenAmount("SMONEY", "售价金额"),
         {.field = "DJ", .title = "成本价", .width = 70, .notTyped = true, .fontColour = kPriceColour, .bold = true},
         untypedAmount("MONEY", "成本金额"),
         {.field = "SL_RETURN", .title = "退货数量", .width = 70, .notTyped = true},
         {.field = "NOTE", .title = "备注", .width = 120},
         {.field = "TM", .title = "条码", .width = 110, .centred = true, .notTyped = true}});
    d.pickers.price = PricePicker::WithParam24;
    d.editor.editLocks = {"EDIT1", "CK_ID"};
    d.editor.linesFixHead = {"CK_ID"};
    // Only the sale price and its amount are listed here; the cost columns are not.
    d.priceRightColumns = {"SJ", "SMONEY"};
    d.list.columns = warehouseListColumns(
        {.nameTitle = "客户简称", .accountCode = "收款方式", .accountTitle = "收款帐户", .deliveryMethod = true});
    d.list.fromYesterday = true;
    return d;
}

DocumentDescriptor purchase()
{
    DocumentDescriptor d = movementDocument(213, Partner::Supplier, "1");
    d.list.headQuery = [](const QString &userWarehouses) {
        return QString(" SELECT d8202.noid,d1103.kh_gys_id,d1103.kg_name,d1007.ck_id, d1007.ck_name,d8202.bdate,"
                       "d8202.edate,d1011.send_id, d1011.send_name,sys_user.user_id,sys_user.user_name, D1101.YW_ID, "
                       "D1101.YW_NAME, D1010.JY_ID, D1010.JY_NAME,d8202.note,d8202.t,sk,sdate FROM d8202 INNER JOIN "
                       "d1103 ON d8202.kh_gys_id = d1103.kh_gys_id INNER JOIN sys_user ON d8202.user_id = "
                       "sys_user.user_id INNER JOIN d1007 ON d8202.ck_id = d1007.ck_id INNER JOIN" +
                       userWarehouses +
                       " d1011 ON d8202.send_id = d1011.send_id INNER JOIN   D1101 ON D8202.YW_ID = D1101.YW_ID INNER "
                       "JOIN   D1010 ON D8202.JY_ID = D1010.JY_ID");
    };
    // The purchase has no cost-column hook: its line query names dj and money directly and also
    // reads jdate. costForAll is set instead.
    d.body = {
        .lineQuery = " SELECT d8202a.noid,d8202a.id,d1801.wl_id,d1801.wl_name,d1801.wl_gg, d1003.dw_name,d8202a.sl,"
                     "d8202a.dj,d8202a.money,D8202A.sl_return, D8202A.DW_J, D8202A.DW_L,D8202A.DW_ZH, d8202a.note,"
                     "d1003.dw_id, d8202a.d8201aid,d8202a.adw,D1801DW.TM,d8202a.jdate FROM d1801dw INNER JOIN d1003 "
                     "ON d1801dw.dw_id = d1003.dw_id INNER JOIN d1801 INNER JOIN d8202a ON d1801.wl_id = "
                     "d8202a.wl_id ON d1801dw.adw = d8202a.adw  WHERE (d8202a.NOID =%s) ORDER BY d8202a.id",
        .keyField = "NOID",
        .itemField = "wl_id",
        .quantityFields = "sl,SL_RETURN,DW_L,DW_J,DW_ZH",
        .priceFields = "dj",
        .amountFields = "money",
        .dateFields = "JDATE",
    };
    d.warehouse.costForAll = true;
    d.head = warehouseHeadRecord({.table = "D8202",
                                  .numberCaption = "单    号",
                                  .partner = Partner::Supplier,
                                  .partnerCaption = "供 应 商",
                                  .account = "付款帐户",
                                  .deliveryMethod = true});
    // The editor's number caption differs from the head's, so the filter's Edit1 caption is set
    // back to the head's wording through the reference that filterEntry returns.
    d.editor.numberCaption = "更改单号";
    filterEntry(d, "Edit1").field.caption = "单    号";
    d.columns = itemColumns();
    d.columns.insert(d.columns.end(),
                     {{.field = "SL", .title = "数量", .width = 70, .footerSum = true, .footerFormat = "0.00"},
                      {.field = "DJ", .title = "单价", .width = 70},
                      {.field = "MONEY", .title = "金额", .width = 80, .footerSum = true, .footerFormat = "0.00"},
                      {.field = "JDATE", .title = "保质期", .width = 85},
                      {.field = "SL_RETURN", .title = "退货数量", .width = 70, .notTyped = true},
                      {.field = "TM", .title = "条码", .width = 110, .notTyped = true},
                      {.field = "NOTE", .title = "备注", .width = 120}});
    // Goes with the JDATE column added above.
    d.expiryDate = true;
    d.editor.editLocks = {"EDIT1", "CK_ID"};
    d.list.columns = warehouseListColumns(
        {.nameTitle = "供应商简称", .accountCode = "付款方式", .accountTitle = "付款帐户", .deliveryMethod = true});
    return d;
}

} // namespace

// Built once on first call; the returned reference stays valid for the rest of the program.
const DocumentDescriptor &cashSale()
{
    static const DocumentDescriptor d = sale();
    return d;
}

const DocumentDescriptor &cashSaleDouble()
{
    // Copies the whole sale descriptor and changes only its columns, pickers, price-right columns
    // and line columns.
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = sale();
        // No SL column is left: quantity is entered as cases (DW_J) and pieces (DW_L), and DW_NAME
        // shows the small unit.
        d.columns = casesColumns({.field = "DW_J", .title = "数量|件", .width = 60},
                                 {.field = "DW_NAME", .title = "小单位", .width = 50, .centred = true, .notTyped = true});
        d.columns.insert(d.columns.end(),
                         {{.field = "SJ", .title = "单价", .width = 70, .fontColour = kPriceColour, .bold = true},
                          untypedAmount("SMONEY", "金额"),
                          {.field = "DJ", .title = "成本价", .width = 70, .notTyped = true},
                          untypedAmount("MONEY", "成本金额"),
                          {.field = "SL_RETURN", .title = "退货数量", .width = 70, .notTyped = true},
                          {.field = "NOTE", .title = "备注", .width = 120},
                          {.field = "TM", .title = "条码", .width = 110, .centred = true, .notTyped = true}});
        // Unlike the single sale, the price picker is turned off and SMONEY is dropped from the
        // price-right columns.
        d.pickers.price = PricePicker::Never;
        d.priceRightColumns = {"SJ"};
        // Only the double variants set lineColumns here, after their columns have been replaced.
        d.lineColumns = warehouseLineColumns(d.figures, true, true);
        return d;
    }();
    return d;
}

const DocumentDescriptor &cashPurchase()
{
    static const DocumentDescriptor d = purchase();
    return d;
}

const DocumentDescriptor &cashPurchaseDouble()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = purchase();
        // The cases column's footer sums the quantity.
        d.columns = casesColumns({.field = "DW_J",
                                  .title = "数量|件",
                                  .width = 60,
                                  .footerSum = true,
                                  .footerFormat = "0.00",
                                  .footerField = "SL"},
                                 {.field = "DW_NAME", .title = "小单位", .width = 50, .notTyped = true});
        // MONEY is not typed here, while the single purchase lets the user type it.
        d.columns.insert(d.columns.end(),
                         {{.field = "DJ", .title = "单价", .width = 70},
                          {.field = "MONEY", .title = "金额", .width = 80, .notTyped = true, .footerSum = true,
                           .footerFormat = "0.00"},
                          {.field = "SL_RETURN", .title = "退货数量", .width = 70, .notTyped = true},
                          {.field = "TM", .title = "条码", .width = 110, .notTyped = true},
                          {.field = "NOTE", .title = "备注", .width = 120}});
        // The double purchase has no JDATE column, so the expiry date inherited from purchase() is
        // switched off.
        d.expiryDate = false;
        d.lineColumns = warehouseLineColumns(d.figures, true, true);
        return d;
    }();
    return d;
}

} // namespace tovix::trade
