#include "modules/stock/documents/stock_descriptors.h"

#include "modules/documents/document_steps.h"
#include "modules/documents/item_columns.h"
#include "modules/documents/warehouse_steps.h"
#include "platform/basekit/forms/lookup_kinds.h"

#include <algorithm>

namespace tovix::stock {

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

bool isField(const ColumnDescription &c, const char *field) { return QLatin1String(c.field) == QLatin1String(field); }

// What one stock document has of its own.
struct StockKind {
    int module;
    const char *head, *lines; // "D8401", "D8401A"
    const char *caption, *numberLabel;
    bool goodsIn = false;     // 219: typed prices, an amount gives the price, no warehouse for typed codes
    bool unitReadOnly = false; // 232: the unit column read-only while items have one unit
};

std::vector<ColumnDescription> stockLineColumns(bool pricesTyped)
{
    std::vector<ColumnDescription> c = itemColumns();
    c[1].width = 299;
    c[2].width = 87;
    c[3].width = 60;
    c.insert(c.end(),
             {{.field = "SL", .title = "数量", .width = 70, .footerSum = true, .footerFormat = "0.00",
               .fontColour = 0xFF0000, .bold = true},
              {.field = "DJ", .title = "成本价", .width = 70, .notTyped = !pricesTyped, .bold = true},
              {.field = "MONEY", .title = "金额", .width = 80, .notTyped = !pricesTyped, .footerSum = true,
               .footerFormat = "0.00", .fontColour = 0x008000, .bold = true},
              {.field = "NOTE", .title = "备注", .width = 120}});
    return c;
}

std::vector<ColumnDescription> stockListColumns()
{
    return {{.field = "NOID", .title = "单号", .width = 90},
            {.field = "CK_ID", .title = "仓库号", .visible = false},
            {.field = "CK_NAME", .title = "仓库", .width = 128},
            {.field = "BDATE", .title = "开单日期", .width = 65},
            {.field = "EDATE", .title = "最后更改", .width = 65},
            {.field = "STRPARAM1", .title = "经手", .width = 102},
            {.field = "USER_ID", .title = "用户号", .visible = false},
            {.field = "USER_NAME", .title = "开单", .width = 70},
            {.field = "SK", .title = "审批", .width = 80},
            {.field = "SDATE", .title = "审批日期", .width = 120},
            {.field = "NOTE", .title = "备注", .width = 200}};
}

DocumentDescriptor stockDocument(const StockKind &k)
{
    const QString head = QString::fromLatin1(k.head).toLower(); // as the statements write it
    const QString lines = QString::fromLatin1(k.lines);
    DocumentDescriptor d = documentOf(k.module, QString::fromLatin1(k.head), lines, Partner::None);
    d.warehouse = {.on = true, .userWarehouseTable = "d1007", .costColumns = lines + ".DJ, " + lines + ".MONEY,"};
    d.stockPosting = true;
    d.warehouse.headQuery = [head](const QString &userWarehouses) {
        return QStringLiteral(" SELECT %1.noid,d1007.ck_id,d1007.ck_name,%1.bdate,%1.edate, %1.STRparam1,"
                              "sys_user.user_id,sys_user.user_name,%1.note,%1.t,sk,sdate FROM %1 INNER JOIN d1007 ON "
                              "%1.ck_id = d1007.ck_id INNER JOIN")
                   .arg(head) +
               userWarehouses + QStringLiteral(" sys_user ON %1.user_id = sys_user.user_id").arg(head);
    };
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
    d.warehouse.baseWarehouse = !k.goodsIn;
    d.warehouse.typedInWarehouse = !k.goodsIn;
    d.body = {.deleteTemplate = QStringLiteral("delete from %1 Where (noid=%s)").arg(head),
              .keyField = "NOID",
              .itemField = "wl_id",
              .quantityFields = "sl",
              .priceFields = "dj",
              .amountFields = "money"};
    d.lineColumns = warehouseLineColumns(Figures::Cost, false);
    d.amountGives = k.goodsIn ? AmountGives::Price : AmountGives::Quantity;
    d.singleUnit = k.unitReadOnly ? SingleUnit::ReadOnly : SingleUnit::NotTyped;
    d.itemPickerUserParams = !k.goodsIn;
    d.repricing = QStringLiteral("UPDATE %1 SET DJ=M.DJ*D.ABASE,MONEY=%1.sl*M.DJ*D.ABASE FROM D1801 M,d1801dw D "
                                 "WHERE (%1.WL_ID=M.WL_ID) AND %1.ADW=D.ADW  AND (NOID=%S);")
                      .arg(lines);
    d.caption = QString::fromUtf8(k.caption);
    d.filterCaption = QStringLiteral("CK%1F").arg(k.module);
    d.head = {.table = k.head,
              .key = "NOID",
              .fields = {heads::number(k.numberLabel), heads::date("BDATE", "开单日期"), heads::warehouse(),
                         {.column = "STRPARAM1", .object = "STRPARAM1", .caption = "经手"}, heads::note()}};
    d.numberCaption = QStringLiteral("发料单号");
    d.columns = stockLineColumns(k.goodsIn);
    d.editLocks = {QStringLiteral("EDIT1"), QStringLiteral("CK_ID")};
    d.linesFixHead = {QStringLiteral("CK_ID")};
    d.listColumns = stockListColumns();
    d.filterNumberLabel = QString::fromUtf8(k.numberLabel);
    d.filterNumberCaption = QStringLiteral(" ●%1:").arg(d.filterNumberLabel);
    d.filterWarehouseCaption = QStringLiteral(" ●仓库代号:");
    return d;
}

} // namespace

const DocumentDescriptor &materialIssue()
{
    static const DocumentDescriptor d = stockDocument({217, "D8401", "D8401A", "领料单", "领料单号"});
    return d;
}

const DocumentDescriptor &issueReturn()
{
    static const DocumentDescriptor d = stockDocument({218, "D8402", "D8402A", "退料单", "退料单号"});
    return d;
}

const DocumentDescriptor &goodsIntoStock()
{
    static const DocumentDescriptor d =
        stockDocument({219, "D8403", "D8403A", "商品入仓", "入仓单号", true});
    return d;
}

const DocumentDescriptor &scrap()
{
    static const DocumentDescriptor d =
        stockDocument({232, "D8302", "D8302A", "报废单", "报废单号", false, true});
    return d;
}

const DocumentDescriptor &transfer()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = stockDocument({233, "D8303", "D8303A", "调拨单", "调拔单号"});
        d.warehouse.headQuery = [](const QString &userWarehouses) {
            return QStringLiteral(" SELECT d8303.noid,d1007.ck_id,d1007.ck_name,d8303.bdate,d8303.edate, "
                                  "d8303.strparam1,sys_user.user_id,sys_user.user_name,d8303.note,D8303.y, D8303.y_wc, "
                                  "D8303.yname, D8303.ydate, D8303.y_note, d8303.ck_id_in,d1007_1.ck_name AS "
                                  "ck_name_in,d8303.t,sk,sdate FROM d8303 INNER JOIN d1007 ON d8303.ck_id = "
                                  "d1007.ck_id INNER JOIN") +
                   userWarehouses +
                   QStringLiteral(" sys_user ON d8303.user_id = sys_user.user_id INNER JOIN d1007 d1007_1 ON "
                                  "d8303.ck_id_in = d1007_1.ck_id");
        };
        d.warehouse.lineQuery = [](const QString &costColumns) {
            return QStringLiteral("SELECT D8303A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, "
                                  "D1003.DW_ID,D1003.DW_NAME, D8303A.SL,D8303A.SL_Y,D8303A.BDATE,") +
                   costColumns +
                   QStringLiteral("D8303A.NOTE, D8303A.ADW, D1801DW.TM FROM D1801DW INNER JOIN D1003 on "
                                  "D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801 INNER JOIN D8303A on D1801.WL_ID = "
                                  "D8303A.WL_ID on D1801DW.ADW = D8303A.ADW  WHERE (D8303a.NOID =%S)");
        };
        d.body.deleteTemplate = QStringLiteral("delete from D8303 Where (noid=%s)");
        d.body.quantityFields = QStringLiteral("sl,sl_Y");
        d.body.dateFields = QStringLiteral("BDATE"); // the lines' shelf-life date
        d.lineColumns.push_back({.column = "BDATE", .value = LineValue::Date});
        FieldDescription sending = heads::warehouse();
        sending.caption = "调出仓库";
        d.head.fields = {heads::number("调拔单号"),
                         heads::date("BDATE", "开单日期"),
                         sending,
                         {.column = "CK_ID_IN", .object = "CK_ID_IN", .caption = "调入仓库",
                          .lookup = &records::warehouses(), .nameLabel = "CK_ID_IN_NAME", .nameColumn = "CK_NAME_IN"},
                         {.column = "STRPARAM1", .object = "STRPARAM1", .caption = "经手"},
                         heads::note()};
        d.numberCaption = QStringLiteral("调拔单号");
        // The lines: the shelf-life date and the received quantity after the
        // quantity, the barcode last.
        std::vector<ColumnDescription> &c = d.columns;
        const auto sl = std::find_if(c.begin(), c.end(), [](const ColumnDescription &x) { return isField(x, "SL"); });
        c.insert(sl + 1, {{.field = "BDATE", .title = "保质期", .format = "yyyy-mm-dd", .width = 85},
                          {.field = "SL_Y", .title = "点收数量", .width = 70, .notTyped = true, .footerSum = true}});
        c.push_back({.field = "TM", .title = "条码", .width = 100, .notTyped = true});
        // The list: the receiving warehouse after the sending one, the arrival last.
        std::vector<ColumnDescription> &l = d.listColumns;
        for (ColumnDescription &x : l) {
            if (isField(x, "CK_ID"))
                x.title = "调出仓库仓库号";
            if (isField(x, "CK_NAME"))
                x.title = "调出仓库";
        }
        const auto name = std::find_if(l.begin(), l.end(), [](const ColumnDescription &x) { return isField(x, "CK_NAME"); });
        l.insert(name + 1, {{.field = "CK_ID_IN", .title = "调入仓库编号", .visible = false},
                            {.field = "CK_NAME_IN", .title = "调入仓库", .width = 100}});
        l.insert(l.end(), {{.field = "Y", .title = "收货填写|收货", .checkboxes = true, .width = 40},
                           {.field = "YNAME", .title = "收货填写|签名", .width = 70},
                           {.field = "YDATE", .title = "收货填写|日期", .width = 85},
                           {.field = "Y_WC", .title = "收货填写|误差数量", .width = 70, .zeroEmpty = true},
                           {.field = "Y_NOTE", .title = "收货填写|点收备注", .width = 150}});
        d.filterWarehouseLabel = QStringLiteral("调出仓库");
        d.filterWarehouseCaption = QStringLiteral(" ●调出仓库:");
        d.filterSecondWarehouseColumn = QStringLiteral("d1007_1.ck_ID");
        d.filterSecondWarehouseLabel = QStringLiteral("调入仓库");
        d.filterSecondWarehouseCaption = QStringLiteral(" ●调入仓库=");
        return d;
    }();
    return d;
}

const DocumentDescriptor &arrivalCheck()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = transfer();
        d.module = 234;
        d.stockPosting = false; // the arrival check keeps the transfer's posting as it is
        d.warehouse.headQuery = [](const QString &userWarehouses) {
            return QStringLiteral(" SELECT d8303.noid,d8303.y,d8303.yname,d8303.ydate,d8303.Y_WC,d8303.y_NOTE,"
                                  "d1007.ck_id,d1007.ck_name,d8303.bdate,d8303.edate, d8303.strparam1,"
                                  "sys_user.user_id,sys_user.user_name,d8303.note,CONVERT(tinyint,D8303.y) AS T, "
                                  "d8303.ck_id_in,d1007_1.ck_name AS ck_name_in FROM d8303 INNER JOIN d1007 d1007_1 "
                                  "ON d8303.ck_id_in = d1007_1.ck_id INNER JOIN d1007 ON d8303.ck_id = d1007.ck_id "
                                  "INNER JOIN") +
                   userWarehouses + QStringLiteral(" sys_user ON d8303.user_id = sys_user.user_id");
        };
        d.warehouse.userWarehouseTable = QStringLiteral("d1007_1");
        d.warehouse.kindCondition = QStringLiteral("(D8303.T = 1)"); // approved transfers only
        d.warehouse.colourAlways = true;
        d.body.dateFields.clear();
        d.caption = QStringLiteral("调拨到货点收");
        d.filterCaption = QStringLiteral("CK234F");
        // The list: no approval columns, the arrival before the remark.
        std::vector<ColumnDescription> &l = d.listColumns;
        std::erase_if(l, [](const ColumnDescription &x) { return isField(x, "SK") || isField(x, "SDATE"); });
        const auto arrival = std::find_if(l.begin(), l.end(), [](const ColumnDescription &x) { return isField(x, "Y"); });
        std::vector<ColumnDescription> moved(arrival, l.end());
        l.erase(arrival, l.end());
        const auto note = std::find_if(l.begin(), l.end(), [](const ColumnDescription &x) { return isField(x, "NOTE"); });
        l.insert(note, moved.begin(), moved.end());
        // The filter: every sending warehouse, the receiving one by rights.
        d.filterNumberLabel = QStringLiteral("调拨单号");
        d.filterWarehouseCaption = QStringLiteral(" ●调出仓库=");
        d.filterRightsOnSecond = true;
        return d;
    }();
    return d;
}

namespace {

DocumentDescriptor assemblyDocument(int module, const char *head, const char *lines, const char *caption,
                                    const char *editorCaption, const char *numberLabel, const char *numberCaption,
                                    bool valuesFromMoney)
{
    DocumentDescriptor d = stockDocument({module, head, lines, caption, numberLabel, false, true});
    const QString h = QString::fromLatin1(head), l = QString::fromLatin1(lines);
    d.editorCaption = QString::fromUtf8(editorCaption);
    d.warehouse.approval = false;
    d.stockPosting = false; // moves its stock as it always has
    d.warehouse.costForAll = true;
    d.warehouse.quotedUnit = true;
    d.repricing.clear();
    d.ownEnterAndBarcode = false;
    d.warehouse.headQuery = [h](const QString &userWarehouses) {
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
    d.warehouse.lineQuery = [l](const QString &) {
        return QStringLiteral("SELECT %1.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW,D1003.DW_ID, "
                              "D1003.DW_NAME, %1.SL, %1.DJ, %1.MONEY,%1.NOTE FROM D1801 INNER JOIN %1 on D1801.WL_ID = "
                              "%1.WL_ID INNER JOIN D1801DW on %1.ADW = D1801DW.ADW INNER JOIN D1003 on D1801DW.DW_ID = "
                              "D1003.DW_ID  WHERE (%1.NOID =%S)")
            .arg(l);
    };
    d.body.deleteTemplate = QStringLiteral("delete from %1 Where (noid=%s)").arg(h);
    d.numberCaption = QString::fromUtf8(numberLabel);
    for (ColumnDescription &c : d.columns) {
        if (isField(c, "DJ"))
            c.fontColour = 9066472;
        if (isField(c, "MONEY"))
            c.notTyped = false; // the amount may be typed
    }
    std::vector<ColumnDescription> values = {{.field = "SL", .title = "数量", .width = 66},
                                             {.field = "DJ", .title = "单价", .width = 65},
                                             {.field = "MONEY", .title = "金额", .width = 65}};
    if (valuesFromMoney)
        std::reverse(values.begin(), values.end());
    d.listColumns = {{.field = "NOID", .title = "单号", .width = 90},
                     {.field = "CK_ID", .title = "仓库号", .visible = false},
                     {.field = "CK_NAME", .title = "仓库", .width = 70},
                     {.field = "BDATE", .title = "开单日期", .width = 65},
                     {.field = "EDATE", .title = "最后更改", .width = 65},
                     {.field = "WL_ID", .title = "商品编码", .width = 140},
                     {.field = "WL_NAME", .title = "商品名称", .width = 240},
                     {.field = "WL_GG", .title = "规格", .width = 70},
                     {.field = "DW_ID", .title = "单位编号", .visible = false},
                     {.field = "DW_NAME", .title = "单位", .width = 60}};
    d.listColumns.insert(d.listColumns.end(), values.begin(), values.end());
    d.listColumns.insert(d.listColumns.end(), {{.field = "STRPARAM1", .title = "经手", .width = 80},
                                               {.field = "USER_ID", .title = "用户号", .visible = false},
                                               {.field = "USER_NAME", .title = "用户名称", .width = 70},
                                               {.field = "NOTE", .title = "备注", .width = 200}});
    d.filterWarehouseCaption = QStringLiteral(" ●仓库编号:");
    d.filterNumberCaption = QString::fromUtf8(numberCaption);
    return d;
}

} // namespace

const DocumentDescriptor &assembly()
{
    static const DocumentDescriptor d =
        assemblyDocument(221, "D8304", "D8304A", "组装单", "组装单", "组装单号", " ●组装单号:", false);
    return d;
}

const DocumentDescriptor &split()
{
    static const DocumentDescriptor d =
        assemblyDocument(222, "D8305", "D8305A", "拆分单", "折分单", "拆分单号", " ●折分单号:", true);
    return d;
}

std::vector<const DocumentDescriptor *> stockDocuments()
{
    return {&materialIssue(), &issueReturn(), &goodsIntoStock(), &scrap()};
}

} // namespace tovix::stock
