/*
 * Builds the two document descriptors of stock counting: the count sheet (module 231, D8301 with
 * lines in D8301A) and the count entry (module 235, D8300 with D8300A). countDocument sets what
 * both share. Each accessor then adds its own list and line queries, head fields, grid columns and
 * filter captions. Each descriptor is built on the first call in a function-local static and
 * returned by const reference, so every caller shares one instance. countListColumns and
 * staffField supply the list columns and the staff head field to both.
 */
#include "modules/stock/counts/count_descriptors.h"

#include "modules/documents/document_steps.h"
#include "modules/documents/item_columns.h"

namespace tovix::stock {

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

// The colours use the $BBGGRR order, so blue sits in the high byte.
constexpr std::uint32_t kCountBlue = 0xFF0000, kCountGreen = 0x008000; // $BBGGRR

// With entry set, the list starts with D8301NOID (the count an entry belongs to) and has no
// CA_NAME; the count list shows CA_NAME right after the warehouse.
std::vector<ColumnDescription> countListColumns(bool entry)
{
    std::vector<ColumnDescription> c;
    if (entry)
        c.push_back({.field = "D8301NOID", .title = "盘点单号", .width = 107, .hideDuplicates = true});
    c.insert(c.end(), {{.field = "NOID", .title = "单号", .width = 90},
                       {.field = "CK_ID", .title = "仓库号", .visible = false},
                       {.field = "CK_NAME", .title = "仓库", .width = 103}});
    if (!entry)
        c.push_back({.field = "CA_NAME", .title = "盘点类型", .width = 79});
    c.insert(c.end(), {{.field = "BDATE", .title = "开单日期", .width = 65},
                       {.field = "EDATE", .title = "最后更改", .width = 65},
                       {.field = "STRPARAM1", .title = "经手", .width = 97},
                       {.field = "USER_ID", .title = "用户号", .visible = false},
                       {.field = "USER_NAME", .title = "开单", .width = 71},
                       {.field = "NOTE", .title = "备注", .width = 200},
                       {.field = "SK", .title = "审批", .width = 80},
                       {.field = "SDATE", .title = "审批日期", .width = 120}});
    return c;
}

// What the count and the entry share: the warehouse variant on d1007 with
// the cost columns of their lines, the item picker over the head's
// warehouse, the number and warehouse locked in an edit and the warehouse
// fixed once lines change, the lines in chunks of 100.
DocumentDescriptor countDocument(int module, const char *head, const char *lines, const char *caption,
                                 const char *numberCaption, const char *operation)
{
    DocumentDescriptor d =
        documentOf(module, QString::fromLatin1(head), QString::fromLatin1(lines), Partner::None, HeadWarehouse::Kept);
    const QString l = QString::fromLatin1(lines);
    // For lines "D8301A" the cost columns are "D8301A.DJ, D8301A.MONEY," with a trailing comma,
    // because lineQuery splices them directly before NOTE. Assigning the braced struct resets the
    // other warehouse members, so typedInWarehouse has to be set after it.
    d.warehouse = {.on = true, .costColumns = l + ".DJ, " + l + ".MONEY,"};
    d.list.userWarehouseTable = QStringLiteral("d1007");
    d.warehouse.typedInWarehouse = true;
    // Only %1 is filled here, e.g. "delete from D8301 Where (noid=%s)"; QString::arg leaves %s in
    // place for the later number.
    d.body = {.deleteTemplate = QStringLiteral("delete from %1 Where (noid=%s)").arg(QString::fromLatin1(head)),
              .keyField = "NOID",
              .itemField = "wl_id",
              .quantityFields = "sl",
              .priceFields = "dj",
              .amountFields = "money"};
    // The operation code differs per document: "E" for the count and "PASS" for the entry.
    d.chunks = {.size = 100, .operation = QString::fromLatin1(operation)};
    d.list.caption = QString::fromUtf8(caption);
    // This gives "CK231F" for the count and "CK235F" for the entry.
    d.list.filterCaption = QStringLiteral("CK%1F").arg(module);
    d.editor.numberCaption = numberCaption;
    d.editor.editLocks = {QStringLiteral("EDIT1"), QStringLiteral("CK_ID")};
    d.editor.linesFixHead = {QStringLiteral("CK_ID")};
    // The %1 in the description receives the warehouse code typed into the filter.
    filterEntry(d, "CK_ID").description = " ●仓库代号:%1";
    return d;
}

FieldDescription staffField() { return {.column = "STRPARAM1", .object = "STRPARAM1", .caption = "经手"}; }

} // namespace

const DocumentDescriptor &stockCount()
{
    // The lambda runs once, on the first call. Static local initialisation is thread-safe in C++11
    // and later.
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = countDocument(231, "D8301", "D8301A", "盘点单", "盘点单号", "E");
        d.stockPosting = true;
        d.warehouse.approvalAlways = true; // born awaiting approval, approved from the list
        d.warehouse.colourAlways = true; // coloured and approval columns kept whatever G_SK says
        // The caller's warehouse join text is inserted between the INNER JOIN to d1007 and
        // sys_user. CA 0 lists as 部分盘点 and any other value as 全部盘点.
        d.list.headQuery = [](const QString &userWarehouses) {
            return QStringLiteral(" SELECT D8301.noid,d1007.ck_id,d1007.ck_name,D8301.bdate,D8301.edate, "
                                  "D8301.STRparam1,sys_user.user_id,sys_user.user_name,D8301.note,D8301.t,sk,sdate, "
                                  "D8301.CA,  CASE d8301.ca WHEN 0 THEN '部分盘点' ELSE '全部盘点' END AS CA_NAME FROM "
                                  "D8301 INNER JOIN d1007 ON D8301.ck_id = d1007.ck_id INNER JOIN") +
                   userWarehouses + QStringLiteral(" sys_user ON D8301.user_id = sys_user.user_id");
        };
        // The cost columns land after SL3 and before NOTE; %S stays for the count number.
        d.warehouse.lineQuery = [](const QString &costColumns) {
            return QStringLiteral("SELECT D8301A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID,"
                                  "D1003.DW_NAME, D8301A.SL,D8301A.KC,D8301A.SL1,D8301A.SL2,D8301A.SL3,") +
                   costColumns +
                   QStringLiteral("D8301A.NOTE, D8301A.ADW, D1801DW.TM FROM D1801 INNER JOIN D8301A on D1801.WL_ID = "
                                  "D8301A.WL_ID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = D1003.DW_ID on "
                                  "D8301A.ADW = D1801DW.ADW  WHERE (D8301a.NOID =%S)");
        };
        // These replace the shared "sl" from countDocument: all five count quantities are
        // quantities, and the four besides SL are also numeric.
        d.body.quantityFields = QStringLiteral("sl,kc,SL1,SL2,SL3");
        d.body.numericFields = QStringLiteral("KC,SL1,SL2,SL3");
        d.lineColumns = {{.column = "SL", .value = LineValue::Quantity},
                         {.column = "KC", .value = LineValue::Quantity},
                         {.column = "SL1", .value = LineValue::Quantity},
                         {.column = "SL2", .value = LineValue::Quantity},
                         {.column = "SL3", .value = LineValue::Quantity},
                         {.column = "DJ", .value = LineValue::Price},
                         {.column = "MONEY", .value = LineValue::Amount},
                         {.column = "NOTE", .value = LineValue::Text}};
        d.head = {.table = "D8301",
                  .key = "NOID",
                  .fields = {heads::number("盘点单号"), heads::date("BDATE", "开单日期"), heads::warehouse(),
                             staffField(), heads::note()}};
        // The widths are set by index, so they depend on itemColumns keeping its order and at
        // least four columns.
        std::vector<ColumnDescription> c = itemColumns();
        c[1].width = 299;
        c[2].width = 87;
        c[3].width = 60;
        // SL is titled 盈亏 here and shown in bold blue with a footer sum. KC, DJ, MONEY and TM are
        // marked notTyped, while the three count columns SL1 to SL3 are not.
        c.insert(c.end(), {{.field = "SL", .title = "盈亏", .width = 75, .notTyped = true, .footerSum = true,
                            .footerFormat = "0.00", .fontColour = kCountBlue, .bold = true},
                           {.field = "KC", .title = "库存", .notTyped = true},
                           {.field = "SL1", .title = "盘点总数"},
                           {.field = "SL2", .title = "复盘"},
                           {.field = "SL3", .title = "核盘"},
                           {.field = "DJ", .title = "成本价", .notTyped = true},
                           {.field = "MONEY", .title = "金额", .notTyped = true, .footerSum = true,
                            .footerFormat = "0.00", .fontColour = kCountGreen, .bold = true},
                           {.field = "TM", .title = "条码", .width = 105, .centred = true, .notTyped = true},
                           {.field = "NOTE", .title = "备注"}});
        d.columns = c;
        d.list.columns = countListColumns(false);
        // Both the filter caption and the range description of Edit1 are set, with %1 and %2 for
        // the two ends of the number range.
        filterEntry(d, "Edit1").field.caption = "盘点单号";
        filterEntry(d, "Edit1").description = " ●盘点单号:%1 至 %2";
        return d;
    }();
    return d;
}

const DocumentDescriptor &countEntry()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = countDocument(235, "D8300", "D8300A", "盘点录入", "单 号", "PASS");
        d.list.headQuery = [](const QString &userWarehouses) {
            return QStringLiteral(" SELECT D8300.NOID, D8300.D8301NOID, D1007.CK_ID, D1007.CK_NAME, "
                                  "D8300.BDATE,D8300.EDATE, D8300.STRPARAM1, SYS_USER.USER_ID, SYS_USER.USER_NAME,"
                                  "D8300.NOTE, D8300.T, D8300.sk, D8300.sdate FROM D8300 INNER JOIN D1007 ON "
                                  "D8300.CK_ID = D1007.CK_ID INNER JOIN ") +
                   userWarehouses + QStringLiteral(" sys_user ON D8300.user_id = sys_user.user_id");
        };
        d.warehouse.lineQuery = [](const QString &costColumns) {
            return QStringLiteral("SELECT D8300A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID,"
                                  "D1003.DW_NAME, D8300A.SL,") +
                   costColumns +
                   QStringLiteral("D8300A.NOTE, D8300A.ADW, D1801DW.TM FROM D1801 INNER JOIN D8300A on D1801.WL_ID = "
                                  "D8300A.WL_ID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = D1003.DW_ID on "
                                  "D8300A.ADW = D1801DW.ADW  WHERE (D8300a.NOID =%S)");
        };
        // D8301NOID links an entry to the count it belongs to.
        d.body.furtherKeyField = QStringLiteral("D8301NOID");
        d.lineColumns = {{.column = "SL", .value = LineValue::Quantity},
                         {.column = "DJ", .value = LineValue::Price},
                         {.column = "MONEY", .value = LineValue::Amount},
                         {.column = "NOTE", .value = LineValue::Text}};
        // Only the label changes from the shared warehouse field, to 仓库.
        FieldDescription warehouse = heads::warehouse();
        warehouse.caption = "仓库";
        d.head = {.table = "D8300",
                  .key = "NOID",
                  .fields = {heads::number("单    号"), heads::date("BDATE", "开单日期"), warehouse, staffField(),
                             heads::note()}};
        // This is added after the shared locks, so an edited entry locks its number, its warehouse
        // and the count number it belongs to.
        d.editor.editLocks.push_back(QStringLiteral("D8301NOID"));
        std::vector<ColumnDescription> c = itemColumns();
        c[0].width = 99;
        c[1].width = 173;
        c[2].width = 67;
        c[3].width = 60;
        // Unlike the count, the entry's SL is titled 数量 and is not marked notTyped.
        c.insert(c.end(), {{.field = "SL", .title = "数量", .width = 75, .footerSum = true, .footerFormat = "0.00",
                            .fontColour = kCountBlue, .bold = true},
                           {.field = "TM", .title = "条码", .width = 105, .centred = true, .notTyped = true},
                           {.field = "NOTE", .title = "备注", .width = 198}});
        d.columns = c;
        d.list.columns = countListColumns(true);
        filterEntry(d, "Edit1").field.caption = "单    号";
        filterEntry(d, "Edit1").description = " ●单  号:%1 至 %2";
        return d;
    }();
    return d;
}

} // namespace tovix::stock
