#include "modules/stock/documents/stock_descriptors.h"

#include "modules/documents/document_steps.h"
#include "modules/documents/item_columns.h"
#include "modules/documents/warehouse_steps.h"

namespace tovix::stock {

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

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

std::vector<const DocumentDescriptor *> stockDocuments()
{
    return {&materialIssue(), &issueReturn(), &goodsIntoStock(), &scrap()};
}

} // namespace tovix::stock
