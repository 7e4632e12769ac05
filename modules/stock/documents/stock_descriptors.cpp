/*
 * Builds the document descriptors for eight stock documents: material issue, issue return, goods
 * into stock, scrap, transfer, arrival check, assembly and split. Each is a function-local static,
 * built on its first call. stockDocument fills a shared descriptor from a StockKind: its tables,
 * module number, captions and two behaviour flags. It joins the line and list grids from small
 * column pieces in a fixed order. transfer rewrites that base's queries, head fields, columns and
 * filters; arrivalCheck copies transfer and changes it again. assemblyDocument reshapes the base
 * for the assembly and the split. stockDocuments lists only the four plain kinds.
 */
#include "modules/stock/documents/stock_descriptors.h"

#include "modules/documents/document_steps.h"
#include "modules/documents/item_columns.h"
#include "modules/documents/warehouse_steps.h"
#include "platform/basekit/forms/lookup_kinds.h"

#include <algorithm>
#include <initializer_list>

namespace tovix::stock {

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

// What one stock document has of its own.
struct StockKind {
    // The module number; besides identifying the document it names the filter caption, e.g. 217
    // gives "CK217F".
    int module = 0;
    const char *head = "", *lines = ""; // "D8401", "D8401A"
    const char *caption = "", *numberLabel = "";
    const char *numberRange = ""; // the filter's number range described (" ●领料单号:%1 至 %2")
    // In stockDocument this clears the base and typed-in warehouse flags and the item picker's
    // user params, makes the cost price and amount columns typeable, and makes a typed amount give
    // the price instead of the quantity.
    bool goodsIn = false;         // 219: typed prices, an amount gives the price, no warehouse for typed codes
    // Chooses SingleUnit::ReadOnly over SingleUnit::NotTyped; assemblyDocument forces it on for
    // both of its kinds.
    bool unitReadOnly = false;    // 232: the unit column read-only while items have one unit
};

// The pieces the stock documents' grids are built of.
using Columns = std::vector<ColumnDescription>;

// Concatenates the pieces in the order given, keeping duplicates; an empty list gives an empty
// grid.
Columns joined(std::initializer_list<Columns> pieces)
{
    Columns all;
    for (const Columns &piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

// The line grid's pieces: the items at the stock documents' widths, the
// quantity, what the receiving warehouse took (a transfer's shelf-life date
// and received quantity), the cost price and amount, the remark, the barcode.
Columns items()
{
    // Indexes 1 to 3 are overwritten without a bounds check, so itemColumns must return at least
    // four columns.
    Columns c = itemColumns();
    c[1].width = 299;
    c[2].width = 87;
    c[3].width = 60;
    return c;
}

Columns quantity()
{
    // The quantity footer sums the column with two decimals.
    return {{.field = "SL",
             .title = "数量",
             .width = 70,
             .footerSum = true,
             .footerFormat = "0.00",
             .fontColour = 0xFF0000,
             .bold = true}};
}

Columns received()
{
    // The received quantity is shown but not typed, and is summed in the footer; the shelf-life
    // date shows as yyyy-mm-dd.
    return {{.field = "BDATE", .title = "保质期", .format = "yyyy-mm-dd", .width = 85},
            {.field = "SL_Y", .title = "点收数量", .width = 70, .notTyped = true, .footerSum = true}};
}

// Defaults leave both cost columns untyped with colour 0, which is what transfer gets from
// costs({}).
struct Costs {
    bool priceTyped = false;
    bool amountTyped = false;
    unsigned priceColour = 0;
};

Columns costs(const Costs &c)
{
    // Each column's notTyped is the inverse of its typed flag; only the amount carries a footer
    // sum.
    return {{.field = "DJ",
             .title = "成本价",
             .width = 70,
             .notTyped = !c.priceTyped,
             .fontColour = c.priceColour,
             .bold = true},
            {.field = "MONEY",
             .title = "金额",
             .width = 80,
             .notTyped = !c.amountTyped,
             .footerSum = true,
             .footerFormat = "0.00",
             .fontColour = 0x008000,
             .bold = true}};
}

Columns lineNote() { return {{.field = "NOTE", .title = "备注", .width = 120}}; }

Columns barcode() { return {{.field = "TM", .title = "条码", .width = 100, .notTyped = true}}; }

// The list's pieces: the number, the (sending) warehouse, a transfer's
// receiving warehouse, the dates, who handled and wrote the document, the
// approval, the remark and the arrival a receiving warehouse fills in.
Columns listNumber() { return {{.field = "NOID", .title = "单号", .width = 90}}; }

// The code column is hidden and only the name is shown; the titles are parameters so the transfer
// kinds can label it as the sending warehouse.
Columns listWarehouse(const char *codeTitle, const char *nameTitle)
{
    return {{.field = "CK_ID", .title = codeTitle, .visible = false},
            {.field = "CK_NAME", .title = nameTitle, .width = 128}};
}

Columns listReceiving()
{
    return {{.field = "CK_ID_IN", .title = "调入仓库编号", .visible = false},
            {.field = "CK_NAME_IN", .title = "调入仓库", .width = 100}};
}

Columns listDatesAndUsers()
{
    return {{.field = "BDATE", .title = "开单日期", .width = 65},
            {.field = "EDATE", .title = "最后更改", .width = 65},
            {.field = "STRPARAM1", .title = "经手", .width = 102},
            {.field = "USER_ID", .title = "用户号", .visible = false},
            {.field = "USER_NAME", .title = "开单", .width = 70}};
}

Columns listApproval()
{
    return {{.field = "SK", .title = "审批", .width = 80}, {.field = "SDATE", .title = "审批日期", .width = 120}};
}

Columns listNote() { return {{.field = "NOTE", .title = "备注", .width = 200}}; }

Columns listArrival()
{
    // Y is drawn as checkboxes and a zero Y_WC is shown empty.
    return {{.field = "Y", .title = "收货填写|收货", .checkboxes = true, .width = 40},
            {.field = "YNAME", .title = "收货填写|签名", .width = 70},
            {.field = "YDATE", .title = "收货填写|日期", .width = 85},
            {.field = "Y_WC", .title = "收货填写|误差数量", .width = 70, .zeroEmpty = true},
            {.field = "Y_NOTE", .title = "收货填写|点收备注", .width = 150}};
}

DocumentDescriptor stockDocument(const StockKind &k)
{
    // Lowered because the list query and delete template write the head table in lower case; the
    // line table keeps its case and is lowered only in the line query's WHERE.
    const QString head = QString::fromLatin1(k.head).toLower(); // as the statements write it
    const QString lines = QString::fromLatin1(k.lines);
    DocumentDescriptor d = documentOf(k.module, QString::fromLatin1(k.head), lines, Partner::None, HeadWarehouse::Kept);
    // The cost columns end in a comma because the line query splices them between "SL," and the
    // NOTE column.
    d.warehouse = {.on = true, .costColumns = lines + ".DJ, " + lines + ".MONEY,"};
    d.list.userWarehouseTable = QStringLiteral("d1007");
    d.stockPosting = true;
    // The user's warehouse text is spliced between "INNER JOIN" and " sys_user ON", so it must be
    // either empty or a join fragment that sys_user can follow.
    d.list.headQuery = [head](const QString &userWarehouses) {
        return QStringLiteral(" SELECT %1.noid,d1007.ck_id,d1007.ck_name,%1.bdate,%1.edate, %1.STRparam1,"
                              "sys_user.user_id,sys_user.user_name,%1.note,%1.t,sk,sdate FROM %1 INNER JOIN d1007 ON "
                              "%1.ck_id = d1007.ck_id INNER JOIN")
                   .arg(head) +
               userWarehouses + QStringLiteral(" sys_user ON %1.user_id = sys_user.user_id").arg(head);
    };
    // %S is not a QString::arg placeholder, so it survives both arg calls and is left for the
    // document number to be filled in later.
    d.warehouse.lineQuery = [lines](const QString &costColumns) {
        return QStringLiteral("SELECT %1.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID, D1003.DW_NAME, "
                              "%1.SL,")
                   .arg(lines) +
               costColumns +
               QStringLiteral("%1.NOTE, %1.ADW FROM D1801DW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID INNER "
                              "JOIN D1801 INNER JOIN %1 on D1801.WL_ID = %1.WL_ID on D1801DW.ADW = %1.ADW  WHERE "
                              "(%2.NOID =%S)")
                   .arg(lines, lines.toLower());
    };
    // Goods into stock clears both warehouse flags; every other kind keeps them on.
    d.warehouse.baseWarehouse = !k.goodsIn;
    d.warehouse.typedInWarehouse = !k.goodsIn;
    // The delete template keeps %s for the number; the body's field lists name the line columns in
    // lower case.
    d.body = {.deleteTemplate = QStringLiteral("delete from %1 Where (noid=%s)").arg(head),
              .keyField = "NOID",
              .itemField = "wl_id",
              .quantityFields = "sl",
              .priceFields = "dj",
              .amountFields = "money"};
    d.lineColumns = warehouseLineColumns(Figures::Cost, false);
    // Goods into stock derives the price from a typed amount; the other kinds derive the quantity
    // from it.
    d.amountGives = k.goodsIn ? AmountGives::Price : AmountGives::Quantity;
    d.singleUnit = k.unitReadOnly ? SingleUnit::ReadOnly : SingleUnit::NotTyped;
    d.pickers.itemUserParams = !k.goodsIn;
    // Reprices each line from the item's base price times its unit row's ABASE; e.g. base price
    // 2.5 on a box row with ABASE 12 gives DJ 30 and MONEY sl×30.
    d.repricing = QStringLiteral("UPDATE %1 SET DJ=M.DJ*D.ABASE,MONEY=%1.sl*M.DJ*D.ABASE FROM D1801 M,d1801dw D "
                                 "WHERE (%1.WL_ID=M.WL_ID) AND %1.ADW=D.ADW  AND (NOID=%S);")
                      .arg(lines);
    d.list.caption = QString::fromUtf8(k.caption);
    // e.g. module 219 gives "CK219F".
    d.list.filterCaption = QStringLiteral("CK%1F").arg(k.module);
    d.head = {.table = k.head,
              .key = "NOID",
              .fields = {heads::number(k.numberLabel), heads::date("BDATE", "开单日期"), heads::warehouse(),
                         {.column = "STRPARAM1", .object = "STRPARAM1", .caption = "经手"}, heads::note()}};
    // The same number caption is used for every kind built here; transfer and assemblyDocument
    // later set their own.
    d.editor.numberCaption = "发料单号";
    // Only goods into stock lets the cost price and amount be typed; the other kinds show them
    // read-only.
    d.columns = joined({items(), quantity(), costs({.priceTyped = k.goodsIn, .amountTyped = k.goodsIn}), lineNote()});
    d.editor.editLocks = {QStringLiteral("EDIT1"), QStringLiteral("CK_ID")};
    d.editor.linesFixHead = {QStringLiteral("CK_ID")};
    d.list.columns =
        joined({listNumber(), listWarehouse("仓库号", "仓库"), listDatesAndUsers(), listApproval(), listNote()});
    // filterEntry returns a reference into d, so these assignments change the descriptor itself;
    // the range description's %1 and %2 take the two ends of the number range.
    FilterEntry &number = filterEntry(d, "Edit1");
    number.field.caption = k.numberLabel;
    number.description = k.numberRange;
    filterEntry(d, "CK_ID").description = " ●仓库代号:%1";
    return d;
}

} // namespace

// Built once on the first call; every later call returns the same object, so the reference stays
// valid for the program's life.
const DocumentDescriptor &materialIssue()
{
    static const DocumentDescriptor d = stockDocument({.module = 217,
                                                       .head = "D8401",
                                                       .lines = "D8401A",
                                                       .caption = "领料单",
                                                       .numberLabel = "领料单号",
                                                       .numberRange = " ●领料单号:%1 至 %2"});
    return d;
}

const DocumentDescriptor &issueReturn()
{
    static const DocumentDescriptor d = stockDocument({.module = 218,
                                                       .head = "D8402",
                                                       .lines = "D8402A",
                                                       .caption = "退料单",
                                                       .numberLabel = "退料单号",
                                                       .numberRange = " ●退料单号:%1 至 %2"});
    return d;
}

const DocumentDescriptor &goodsIntoStock()
{
    static const DocumentDescriptor d = stockDocument({.module = 219,
                                                       .head = "D8403",
                                                       .lines = "D8403A",
                                                       .caption = "商品入仓",
                                                       .numberLabel = "入仓单号",
                                                       .numberRange = " ●入仓单号:%1 至 %2",
                                                       .goodsIn = true});
    return d;
}

const DocumentDescriptor &scrap()
{
    static const DocumentDescriptor d = stockDocument({.module = 232,
                                                       .head = "D8302",
                                                       .lines = "D8302A",
                                                       .caption = "报废单",
                                                       .numberLabel = "报废单号",
                                                       .numberRange = " ●报废单号:%1 至 %2",
                                                       .unitReadOnly = true});
    return d;
}

const DocumentDescriptor &transfer()
{
    // Built by an immediately called lambda so the transfer's changes to the base are made once,
    // inside the static's initialisation.
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = stockDocument({.module = 233,
                                              .head = "D8303",
                                              .lines = "D8303A",
                                              .caption = "调拨单",
                                              .numberLabel = "调拔单号",
                                              .numberRange = " ●调拔单号:%1 至 %2"});
        // Names d8303 directly and also selects the arrival fields and the receiving warehouse,
        // joined a second time under the alias d1007_1.
        d.list.headQuery = [](const QString &userWarehouses) {
            return QStringLiteral(" SELECT d8303.noid,d1007.ck_id,d1007.ck_name,d8303.bdate,d8303.edate, "
                                  "d8303.strparam1,sys_user.user_id,sys_user.user_name,d8303.note,D8303.y, D8303.y_wc, "
                                  "D8303.yname, D8303.ydate, D8303.y_note, d8303.ck_id_in,d1007_1.ck_name AS "
                                  "ck_name_in,d8303.t,sk,sdate FROM d8303 INNER JOIN d1007 ON d8303.ck_id = "
                                  "d1007.ck_id INNER JOIN") +
                   userWarehouses +
                   QStringLiteral(" sys_user ON d8303.user_id = sys_user.user_id INNER JOIN d1007 d1007_1 ON "
                                  "d8303.ck_id_in = d1007_1.ck_id");
        };
        // Adds the received quantity, shelf-life date and barcode to the base line query; the cost
        // columns still sit just before NOTE.
        d.warehouse.lineQuery = [](const QString &costColumns) {
            return QStringLiteral("SELECT D8303A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, "
                                  "D1003.DW_ID,D1003.DW_NAME, D8303A.SL,D8303A.SL_Y,D8303A.BDATE,") +
                   costColumns +
                   QStringLiteral("D8303A.NOTE, D8303A.ADW, D1801DW.TM FROM D1801DW INNER JOIN D1003 on "
                                  "D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801 INNER JOIN D8303A on D1801.WL_ID = "
                                  "D8303A.WL_ID on D1801DW.ADW = D8303A.ADW  WHERE (D8303a.NOID =%S)");
        };
        d.body.deleteTemplate = QStringLiteral("delete from D8303 Where (noid=%s)");
        // The received quantity is handled as a quantity field alongside sl.
        d.body.quantityFields = QStringLiteral("sl,sl_Y");
        d.body.dateFields = QStringLiteral("BDATE"); // the lines' shelf-life date
        d.lineColumns.push_back({.column = "BDATE", .value = LineValue::Date});
        FieldDescription sending = heads::warehouse();
        sending.caption = "调出仓库";
        // The receiving warehouse gets its own lookup field, with its name shown in CK_ID_IN_NAME
        // and read from the list's CK_NAME_IN column.
        d.head.fields = {heads::number("调拔单号"),
                         heads::date("BDATE", "开单日期"),
                         sending,
                         {.column = "CK_ID_IN", .object = "CK_ID_IN", .caption = "调入仓库",
                          .lookup = &records::warehouses(), .nameLabel = "CK_ID_IN_NAME", .nameColumn = "CK_NAME_IN"},
                         {.column = "STRPARAM1", .object = "STRPARAM1", .caption = "经手"},
                         heads::note()};
        d.editor.numberCaption = "调拔单号";
        // The lines: the shelf-life date and the received quantity after the
        // quantity, the barcode last.
        d.columns = joined({items(), quantity(), received(), costs({}), lineNote(), barcode()});
        // The list: the receiving warehouse after the sending one, the arrival last.
        d.list.columns = joined({listNumber(), listWarehouse("调出仓库仓库号", "调出仓库"), listReceiving(),
                                 listDatesAndUsers(), listApproval(), listNote(), listArrival()});
        // Both lookups reach the same filter entry, so the caption and description end up on one
        // entry.
        filterEntry(d, "CK_ID").field.caption = "调出仓库";
        filterEntry(d, "CK_ID").description = " ●调出仓库:%1";
        // Filters on d1007_1.ck_ID, the alias the head query gives the receiving warehouse.
        addFilterEntry(d, {.kind = FilterEntryKind::Lookup,
                           .field = {.column = "CK_ID_IN",
                                     .object = "ck_id1",
                                     .caption = "调入仓库",
                                     .lookup = &records::warehouses(),
                                     .nameLabel = "Label3"},
                           .column = "d1007_1.ck_ID",
                           .description = " ●调入仓库=%1"});
        return d;
    }();
    return d;
}

const DocumentDescriptor &arrivalCheck()
{
    static const DocumentDescriptor d = [] {
        // Copies the transfer's descriptor, building it first if needed; the changes below touch
        // only the copy.
        DocumentDescriptor d = transfer();
        d.module = 234;
        d.stockPosting = false; // the arrival check keeps the transfer's posting as it is
        // T here is the arrival flag Y converted to tinyint, not the approval state, and sk and
        // sdate are not selected.
        d.list.headQuery = [](const QString &userWarehouses) {
            return QStringLiteral(" SELECT d8303.noid,d8303.y,d8303.yname,d8303.ydate,d8303.Y_WC,d8303.y_NOTE,"
                                  "d1007.ck_id,d1007.ck_name,d8303.bdate,d8303.edate, d8303.strparam1,"
                                  "sys_user.user_id,sys_user.user_name,d8303.note,CONVERT(tinyint,D8303.y) AS T, "
                                  "d8303.ck_id_in,d1007_1.ck_name AS ck_name_in FROM d8303 INNER JOIN d1007 d1007_1 "
                                  "ON d8303.ck_id_in = d1007_1.ck_id INNER JOIN d1007 ON d8303.ck_id = d1007.ck_id "
                                  "INNER JOIN") +
                   userWarehouses + QStringLiteral(" sys_user ON d8303.user_id = sys_user.user_id");
        };
        // The user's warehouse rights apply to the receiving warehouse, joined as d1007_1 in this
        // query.
        d.list.userWarehouseTable = QStringLiteral("d1007_1");
        d.warehouse.kindCondition = QStringLiteral("(D8303.T = 1)"); // approved transfers only
        d.warehouse.colourAlways = true;
        // The arrival check no longer treats the lines' BDATE as a date field.
        d.body.dateFields.clear();
        d.list.caption = QStringLiteral("调拨到货点收");
        d.list.filterCaption = QStringLiteral("CK234F");
        // The list: no approval columns, the arrival before the remark.
        d.list.columns = joined({listNumber(), listWarehouse("调出仓库仓库号", "调出仓库"), listReceiving(),
                                 listDatesAndUsers(), listArrival(), listNote()});
        // The filter: every sending warehouse, the receiving one by rights.
        filterEntry(d, "Edit1").field.caption = "调拨单号";
        FilterEntry &sending = filterEntry(d, "CK_ID");
        // The sending warehouse can be picked from all warehouses, while the receiving one is
        // limited to readableWarehouses.
        sending.field.lookup = &records::warehouses();
        sending.description = " ●调出仓库=%1";
        filterEntry(d, "ck_id1").field.lookup = &records::readableWarehouses();
        return d;
    }();
    return d;
}

namespace {

// What the assembly and the split have of their own.
struct AssemblyKind {
    StockKind stock = {};
    const char *editorCaption = "";
    bool valuesFromMoney = false; // the list's figures from the amount back to the quantity
};

DocumentDescriptor assemblyDocument(const AssemblyKind &k)
{
    // Works on a copy so the unit column is read-only for both the assembly and the split,
    // whatever the caller passes.
    StockKind stock = k.stock;
    stock.unitReadOnly = true;
    DocumentDescriptor d = stockDocument(stock);
    const QString h = QString::fromLatin1(stock.head), l = QString::fromLatin1(stock.lines);
    d.editor.caption = QString::fromUtf8(k.editorCaption);
    // Turns off approval, marks cost for every line and quotes the unit.
    d.warehouse.approval = false;
    d.stockPosting = false; // moves its stock as it always has
    d.warehouse.costForAll = true;
    d.warehouse.quotedUnit = true;
    // With the repricing cleared, no statement rewrites the lines' prices from the item's base
    // price.
    d.repricing.clear();
    d.ownEnterAndBarcode = false;
    // The head carries the main item: its WL_ID, ADW, SL, DJ and MONEY are joined to the item,
    // unit-row and unit tables for the list.
    d.list.headQuery = [h](const QString &userWarehouses) {
        return QStringLiteral(" SELECT %1.NOID, D1007.CK_ID, D1007.CK_NAME, %1.BDATE, %1.EDATE,  D1801.WL_ID, "
                              "D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW, D1003.DW_ID,  D1003.DW_NAME, %1.MONEY, %1.DJ, "
                              "%1.SL, %1.STRPARAM1,  SYS_USER.USER_ID, SYS_USER.USER_NAME, %1.NOTE FROM D1003 INNER "
                              "JOIN   D1801DW ON D1003.DW_ID = D1801DW.DW_ID INNER JOIN   %1 INNER JOIN   D1007 ON "
                              "%1.CK_ID = D1007.CK_ID INNER JOIN ")
                   .arg(h) +
               userWarehouses +
               QStringLiteral("  SYS_USER ON %1.USER_ID = SYS_USER.USER_ID INNER JOIN   D1801 ON %1.WL_ID = "
                              "D1801.WL_ID ON D1801DW.ADW = %1.ADW")
                   .arg(h);
    };
    // Ignores the cost columns it is passed and always selects DJ and MONEY.
    d.warehouse.lineQuery = [l](const QString &) {
        return QStringLiteral("SELECT %1.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW,D1003.DW_ID, "
                              "D1003.DW_NAME, %1.SL, %1.DJ, %1.MONEY,%1.NOTE FROM D1801 INNER JOIN %1 on D1801.WL_ID = "
                              "%1.WL_ID INNER JOIN D1801DW on %1.ADW = D1801DW.ADW INNER JOIN D1003 on D1801DW.DW_ID = "
                              "D1003.DW_ID  WHERE (%1.NOID =%S)")
            .arg(l);
    };
    d.body.deleteTemplate = QStringLiteral("delete from %1 Where (noid=%s)").arg(h);
    d.editor.numberCaption = stock.numberLabel;
    // The amount may be typed.
    d.columns = joined({items(), quantity(), costs({.amountTyped = true, .priceColour = 9066472}), lineNote()});
    std::vector<ColumnDescription> values = {{.field = "SL", .title = "数量", .width = 66},
                                             {.field = "DJ", .title = "单价", .width = 65},
                                             {.field = "MONEY", .title = "金额", .width = 65}};
    // The split lists the figures as MONEY, DJ, SL; the assembly keeps SL, DJ, MONEY.
    if (k.valuesFromMoney)
        std::reverse(values.begin(), values.end());
    // Replaces the whole list grid stockDocument built with one that shows the main item and its
    // figures.
    d.list.columns = {{.field = "NOID", .title = "单号", .width = 90},
                      {.field = "CK_ID", .title = "仓库号", .visible = false},
                      {.field = "CK_NAME", .title = "仓库", .width = 70},
                      {.field = "BDATE", .title = "开单日期", .width = 65},
                      {.field = "EDATE", .title = "最后更改", .width = 65},
                      {.field = "WL_ID", .title = "商品编码", .width = 140},
                      {.field = "WL_NAME", .title = "商品名称", .width = 240},
                      {.field = "WL_GG", .title = "规格", .width = 70},
                      {.field = "DW_ID", .title = "单位编号", .visible = false},
                      {.field = "DW_NAME", .title = "单位", .width = 60}};
    d.list.columns.insert(d.list.columns.end(), values.begin(), values.end());
    d.list.columns.insert(d.list.columns.end(), {{.field = "STRPARAM1", .title = "经手", .width = 80},
                                                 {.field = "USER_ID", .title = "用户号", .visible = false},
                                                 {.field = "USER_NAME", .title = "用户名称", .width = 70},
                                                 {.field = "NOTE", .title = "备注", .width = 200}});
    filterEntry(d, "CK_ID").description = " ●仓库编号:%1";
    return d;
}

} // namespace

const DocumentDescriptor &assembly()
{
    static const DocumentDescriptor d = assemblyDocument({.stock = {.module = 221,
                                                                    .head = "D8304",
                                                                    .lines = "D8304A",
                                                                    .caption = "组装单",
                                                                    .numberLabel = "组装单号",
                                                                    .numberRange = " ●组装单号:%1 至 %2"},
                                                          .editorCaption = "组装单"});
    return d;
}

const DocumentDescriptor &split()
{
    static const DocumentDescriptor d = assemblyDocument({.stock = {.module = 222,
                                                                    .head = "D8305",
                                                                    .lines = "D8305A",
                                                                    .caption = "拆分单",
                                                                    .numberLabel = "拆分单号",
                                                                    .numberRange = " ●折分单号:%1 至 %2"},
                                                          .editorCaption = "折分单",
                                                          .valuesFromMoney = true});
    return d;
}

std::vector<const DocumentDescriptor *> stockDocuments()
{
    // Only the four plain kinds are listed; transfer, arrival check, assembly and split are
    // reached through their own functions.
    return {&materialIssue(), &issueReturn(), &goodsIntoStock(), &scrap()};
}

} // namespace tovix::stock
