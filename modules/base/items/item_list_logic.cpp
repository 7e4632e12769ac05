#include "modules/base/items/item_list_logic.h"

#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/sql_literal.h"

namespace tovix::base {

using tovix::basekit::QuotedStr;

namespace {

// The items in their main unit. An item whose main barcode is NULL has no
// row, as an inner join on the barcode gives none.
const QString kJoins = QStringLiteral(
    "d1801 INNER JOIN d1004 ON d1801.class_id = d1004.class_id INNER JOIN sys_user ON d1801.user_id = "
    "sys_user.user_id INNER JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id AND (D1801DW.T = 1) AND (D1801DW.TM IS NOT "
    "NULL) INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id ");

// How often the main barcode occurs over the units' and the extra barcodes,
// counted per row through the barcode indexes: a filtered list counts only
// its own rows' barcodes instead of grouping every barcode first.
const QString kBarcodeCount = QStringLiteral(
    "(SELECT COUNT(TMX.TM) FROM d1801dw TMX WHERE TMX.TM=D1801DW.TM)+(SELECT COUNT(TMY.TM) FROM D1801DWTM TMY WHERE "
    "TMY.TM=D1801DW.TM) AS TMC");

// The line tables whose rows name a unit (ADW): bills and documents.
const char *const kUnitUsers[] = {"D712A",  "D713A",  "D8100A", "D8101A", "D8102A", "D8103A", "D8201A",
                                  "D8202A", "D8203A", "D8401A", "D8402A", "D8403A", "D8302A", "D8304",
                                  "D8304A", "D8305",  "D8305A", "D8300A", "D8301A", "D8303A"};

} // namespace

QString itemListSql(bool costVisible)
{
    return QStringLiteral(" SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,d1004.class_id, d1004.class_name,D1801.dwcount,"
                          "d1003.dw_id,d1003.dw_name,d1801.cd, d1801.wl_ys,d1801.CHECK_KC,") +
           (costVisible ? QStringLiteral("d1801.dj,") : QStringLiteral("0.00 as DJ,")) +
           QStringLiteral("d1801dw.sj,d1801dw.vipsj,d1801dw.pfj,d1801dw.pfj1,d1801dw.pfj2,d1801dw.pfj3,d1801dw.pfj4,") +
           (costVisible ? QStringLiteral("d1801dw.cgj,") : QStringLiteral("0.00 as CGJ,")) +
           QStringLiteral("d1801dw.tm,d1801.pym, sys_user.user_id,sys_user.user_name,d1801.bdate,d1801.edate,d1801.note,"
                          "d1801.dw_zh,d1801.DW_J_NAME,") +
           kBarcodeCount + QStringLiteral(" FROM ") + kJoins;
}

QString itemBrowserSql(const QString &condition)
{
    QString sql = QStringLiteral(" SELECT d1801.wl_id,d1801.wl_name,D1801.PICT FROM ") + kJoins;
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" Where ") + condition;
    return sql;
}

QString itemInUseMessage(const QString &itemId)
{
    return QStringLiteral("商品【") + itemId + QStringLiteral("】已被业务单据使用或仍有库存,不能删除!");
}

QString itemDeleteTemplate()
{
    QString used;
    for (const char *t : kUnitUsers)
        used += (used.isEmpty() ? QString() : QStringLiteral(" OR ")) +
                QStringLiteral("EXISTS (SELECT 1 FROM %1 X WHERE X.ADW=U.ADW)").arg(QLatin1String(t));
    const QString units = QStringLiteral("(SELECT ADW FROM D1801DW WHERE WL_ID=%S)");
    return QStringLiteral("IF EXISTS (SELECT 1 FROM D1801DW U WHERE U.WL_ID=%S AND (") + used +
           QStringLiteral(")) OR EXISTS (SELECT 1 FROM D1802 WHERE WL_ID=%S AND KC<>0) ") +
           tovix::basekit::keyRefusal(QStringLiteral("商品【"), QStringLiteral("】已被业务单据使用或仍有库存,不能删除!")) +
           QStringLiteral(";") +
           QStringLiteral("delete from D1801DWTM where ADW IN ") + units + QStringLiteral(";") +
           QStringLiteral("delete from D1801DWSJ where ADW IN ") + units + QStringLiteral(";") +
           QStringLiteral("delete from D704A where ADW IN ") + units + QStringLiteral(";") +
           QStringLiteral("delete from D1802 where WL_ID=%S;") + QStringLiteral("delete from D1801DW where WL_ID=%S;") +
           QStringLiteral("delete from D1801 Where WL_ID=%S");
}

const std::vector<tovix::basekit::ColumnDescription> &itemListColumns()
{
    static const std::vector<tovix::basekit::ColumnDescription> columns = {
        {.field = "wl_ys", .title = "有效", .checkboxes = true, .width = 36},
        {.field = "wl_id", .title = "商品编号", .width = 90},
        {.field = "tmc", .title = "重码", .width = 36},
        {.field = "tm", .title = "主条码", .width = 110},
        {.field = "wl_name", .title = "商品名称", .width = 150},
        {.field = "wl_gg", .title = "规格", .width = 70},
        {.field = "class_id", .title = "CLASS_ID", .visible = false, .width = 40},
        {.field = "class_name", .title = "类型", .width = 70},
        {.field = "dw_id", .title = "DW_ID", .visible = false, .width = 30},
        {.field = "dw_name", .title = "主单位", .width = 50},
        {.field = "dwcount", .title = "多单位", .width = 46},
        {.field = "sj", .title = "销售价格|零售", .width = 60},
        {.field = "vipsj", .title = "销售价格|会员价", .width = 60},
        {.field = "pfj", .title = "销售价格|标准价", .width = 60},
        {.field = "pfj1", .title = "销售价格|参考1", .width = 60},
        {.field = "pfj2", .title = "销售价格|参考2", .width = 60},
        {.field = "pfj3", .title = "销售价格|参考3", .width = 60},
        {.field = "pfj4", .title = "销售价格|参考4", .width = 60},
        {.field = "cgj", .title = "采购价", .width = 60},
        {.field = "dj", .title = "加权价", .width = 60},
        {.field = "check_kc", .title = "允许负库存", .checkboxes = true, .width = 70},
        {.field = "cd", .title = "产地", .width = 60},
        {.field = "bdate", .title = "登录日期", .width = 80},
        {.field = "edate", .title = "修改日期", .width = 80},
        {.field = "user_id", .title = "USER_ID", .visible = false, .width = 50},
        {.field = "user_name", .title = "登录用户", .width = 60},
        {.field = "note", .title = "备注", .width = 100},
        {.field = "pym", .title = "PYM", .visible = false, .width = 60},
        {.field = "dw_zh", .title = "转换率", .width = 50},
        {.field = "dw_j_name", .title = "DW_J_NAME", .width = 80},
    };
    return columns;
}

QStringList itemCostFields() { return {QStringLiteral("DJ"), QStringLiteral("CGJ")}; }

QStringList itemPriceFields()
{
    return {QStringLiteral("SJ"),   QStringLiteral("VIPSJ"), QStringLiteral("PFJ"), QStringLiteral("PFJ1"),
            QStringLiteral("PFJ2"), QStringLiteral("PFJ3"),  QStringLiteral("PFJ4"), QStringLiteral("CGJ"),
            QStringLiteral("DJ")};
}

ItemCardKind itemCardKind(const QString &gparam23)
{
    if (gparam23 == QLatin1String("0"))
        return ItemCardKind::Quick1;
    if (gparam23 == QLatin1String("1"))
        return ItemCardKind::Full;
    return ItemCardKind::Quick3;
}

std::optional<ItemCardKind> editorItemCardKind(const QString &gparam23)
{
    if (gparam23 == QLatin1String("1"))
        return ItemCardKind::Full;
    if (gparam23 == QLatin1String("0"))
        return ItemCardKind::Quick1;
    if (gparam23 == QLatin1String("2"))
        return ItemCardKind::Quick3;
    return std::nullopt;
}

} // namespace tovix::base
