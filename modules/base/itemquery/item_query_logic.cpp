#include "modules/base/itemquery/item_query_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace tovix::base {

using namespace tovix::basekit;

// ---------------------------------------------------------------- item filter

ItemFilterResult buildItemFilter(const ItemFilterInput &in)
{
    ItemFilterResult r;
    if (!in.valid && !in.invalid) {
        r.refusal = QStringLiteral("有效和无效必须选定一个");
        return r;
    }
    const QString code = in.code.trimmed();
    if (!code.isEmpty()) {
        const QString pattern = likeContains(code);
        r.condition = " ((D1801DW.TM LIKE " + pattern + ") or (D1801.WL_ID LIKE " + pattern + "))";
    }
    Condition_t(r.condition, QStringLiteral("LIKE"), QStringLiteral("D1801.WL_NAME"), in.name);
    Condition_t(r.condition, QStringLiteral("LIKE"), QStringLiteral("D1801.WL_GG"), in.spec);
    Condition_t(r.condition, QStringLiteral("="), QStringLiteral("D1801.CLASS_ID"), in.classId);
    if (in.valid != in.invalid)
        Condition_t(r.condition, QStringLiteral("="), QStringLiteral("D1801.WL_YS"),
                    in.valid ? QStringLiteral("1") : QStringLiteral("0"));

    auto contains = [&](const QString &label, const QString &value) {
        if (!value.trimmed().isEmpty())
            r.caption += QStringLiteral(" ●") + label + QStringLiteral(" 包含 ") + value.trimmed();
    };
    contains(QStringLiteral("编码/条码"), in.code);
    contains(QStringLiteral("商品名称"), in.name);
    contains(QStringLiteral("规格"), in.spec);
    if (!in.classId.trimmed().isEmpty())
        r.caption += QStringLiteral(" ●商品类型=") + in.classId.trimmed();
    return r;
}

// ---------------------------------------------------------------- price tags

namespace {

// Columns and joins the kinds share.
const char *const kItemColumns =
    "D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1004.CLASS_ID, D1004.CLASS_NAME, D1003.DW_ID, D1003.DW_NAME, D1801.CD";
const char *const kItemJoins =
    "FROM D1801 INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID";

QString allItemsSql()
{
    return QStringLiteral("SELECT ") + kItemColumns +
           ", D1801DW.SJ,D1801DW.VIPSJ, D1801DW.TM, D1801.WL_YS,'  ' as ck_id,'  ' as ck_name " + kItemJoins +
           " AND (D1801.WL_YS = 1) INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID ";
}

// qx: the quoted item term, or empty for every item. With an item only the
// barcodes its rows can carry are counted: the item's own (main and extra)
// and the term itself, so the grouping reads a few index entries instead of
// every barcode; the rows are the same.
QString sharedBarcodesSql(const QString &qx = {})
{
    const QString unitJoin = QStringLiteral(" INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID");
    QString onlyItem;
    if (!qx.isEmpty())
        onlyItem = " WHERE (TM=" + qx + ") OR TM IN (SELECT TM FROM D1801DW WHERE WL_ID=" + qx +
                   ") OR TM IN (SELECT X.TM FROM D1801DWTM X INNER JOIN D1801DW U ON X.ADW = U.ADW WHERE U.WL_ID=" +
                   qx + ")";
    return QStringLiteral("select A1.*,'  ' as ck_id,'  ' as ck_name FROM (SELECT ") + kItemColumns +
           ", D1801DW.SJ, D1801DW.VIPSJ, D1801DW.TM, D1801.WL_YS " + kItemJoins + unitJoin +
           " union all SELECT " + kItemColumns + ", D1801DW.SJ, D1801DW.VIPSJ, D1801DWTM.TM, D1801.WL_YS " +
           kItemJoins + unitJoin +
           " INNER JOIN D1801DWTM ON D1801DW.ADW = D1801DWTM.ADW ) A1 INNER JOIN (SELECT TM FROM (SELECT TM FROM "
           "D1801DW" + onlyItem + " UNION ALL SELECT TM FROM D1801DWTM" + onlyItem +
           ") TMP GROUP BY TM HAVING (COUNT(TM) > 1)) A2 ON A1.TM=A2.TM ";
}

QString warehousePricesSql()
{
    const QString unitJoin = QStringLiteral(" INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID");
    return QStringLiteral("select * from ( SELECT ") + kItemColumns +
           ", D1801DWSJ.SJ, D1801DWSJ.VIPSJ, D1801DW.TM, D1801.WL_YS, D1007.CK_ID, D1007.CK_NAME " + kItemJoins +
           " AND D1801.WL_YS = 1" + unitJoin +
           " INNER JOIN D1801DWSJ ON D1801DW.ADW = D1801DWSJ.ADW INNER JOIN D1007 ON D1801DWSJ.CK_ID = D1007.CK_ID"
           " union all SELECT " +
           kItemColumns + ", D1801DW.SJ, D1801DW.VIPSJ, D1801DW.TM, D1801.WL_YS,'' as ck_id,'' as ck_name " +
           kItemJoins + unitJoin +
           "  INNER JOIN  (select adw from D1801DWSJ group by adw) a  ON D1801DW.ADW = a.ADW WHERE (D1801.WL_YS = 1) "
           ") tmp where 1=1 ";
}

QString allWarehouseRowsSql()
{
    return QStringLiteral("SELECT ") + kItemColumns +
           ", SJ.SJ, SJ.VIPSJ,SJ.TM, D1801.WL_YS, D1007.CK_ID, D1007.CK_NAME FROM D1801 INNER JOIN D1004 ON "
           "D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN V_CKSJ SJ ON D1801.WL_ID = SJ.WL_ID AND D1801.WL_YS = 1 "
           "INNER JOIN D1003 ON SJ.DW_ID = D1003.DW_ID INNER JOIN D1007 ON SJ.CK_ID = D1007.CK_ID ";
}

} // namespace

QString tagWarehouseCaption()
{
    return QStringLiteral("不同区域不同售价商品查询                 (售价不同)");
}

const std::vector<TagKindInfo> &tagKinds()
{
    static const std::vector<TagKindInfo> kinds = {
        {TagKind::AllItems, "CHK1", QStringLiteral("查询所有商品                         (默认售价列出)"),
         QStringLiteral("wl_id"), false},
        {TagKind::SharedBarcodes, "CHK2", QStringLiteral("相同条码不同商品查询                 (默认售价列出)"),
         QStringLiteral("TM;wl_id"), false},
        {TagKind::WarehousePrices, "chk3_1", QStringLiteral("仅列出不同售价商品"),
         QStringLiteral("wl_id;DW_ID;CK_ID"), true},
        {TagKind::AllWarehouseRows, "chk3_2", QStringLiteral("列出所有商品及售价"),
         QStringLiteral("wl_id;DW_ID;CK_ID"), true},
    };
    return kinds;
}

const TagKindInfo &tagKind(TagKind kind)
{
    const auto &kinds = tagKinds();
    return *std::find_if(kinds.begin(), kinds.end(), [&](const TagKindInfo &k) { return k.kind == kind; });
}

QString tagQuery(TagKind kind, const QString &item, const QString &warehouse)
{
    const QString x = item.trimmed();
    const QString w = warehouse.trimmed();
    const QString qx = QuotedStr(x);
    const QString qw = QuotedStr(w);
    QString sql;
    switch (kind) {
    case TagKind::AllItems:
        sql = allItemsSql();
        // Both terms on the unit row (its WL_ID is the item's), so that its
        // two indexes answer the OR instead of a scan of every unit.
        if (!x.isEmpty())
            sql += " where (d1801dw.wl_id=" + qx + ") or (d1801dw.tm=" + qx + ")";
        break;
    case TagKind::SharedBarcodes:
        sql = sharedBarcodesSql(x.isEmpty() ? QString() : qx);
        if (!x.isEmpty())
            sql += " where (a1.wl_id=" + qx + ") or (a1.tm=" + qx + ")";
        break;
    case TagKind::WarehousePrices:
        sql = warehousePricesSql();
        if (!x.isEmpty())
            sql += " and ((wl_id=" + qx + ") or (tm=" + qx + "))";
        // The default rows, whose warehouse is empty, always stay.
        if (!w.isEmpty())
            sql += " and ((ck_id=" + qw + ") or (ck_id=''))";
        break;
    case TagKind::AllWarehouseRows:
        // Both narrow the last join; the item's terms on the view's unit row,
        // as for the first kind.
        sql = allWarehouseRowsSql();
        if (!x.isEmpty())
            sql += " and ((SJ.wl_id=" + qx + ") or (SJ.tm=" + qx + "))";
        if (!w.isEmpty())
            sql += " and D1007.ck_id=" + qw;
        break;
    }
    return sql;
}

QString tagHeading(TagKind kind, const QString &item, const QString &warehouse)
{
    const TagKindInfo &k = tagKind(kind);
    // The warehouse kinds are the two choices under CHK3.
    QString heading = k.takesWarehouse ? tagWarehouseCaption().simplified() + u' ' + k.caption : k.caption.simplified();
    if (!item.trimmed().isEmpty())
        heading += QStringLiteral(" ●商品编号/条码=") + item.trimmed();
    if (k.takesWarehouse && !warehouse.trimmed().isEmpty())
        heading += QStringLiteral(" ●仓库代号=") + warehouse.trimmed();
    return heading;
}

// ---------------------------------------------------------------- pictures

QString pictureBrowserRefusal(qint64 rows)
{
    return rows > kMaxBrowserPictures ? QStringLiteral("记录大于300会造成大量数据,请更改检索条件!") : QString();
}

bool isPlaceholderPicture(const QByteArray &stored)
{
    return stored.size() < 100;
}

int PictureSheetLayout::rowsPerPage()
{
    return std::max(1, int((kPageHeightMm - 2 * kMarginMm) / kCellMm));
}

int PictureSheetLayout::pageCount(int pictures)
{
    if (pictures <= 0)
        return 0;
    const int perPage = kColumns * rowsPerPage();
    return (pictures + perPage - 1) / perPage;
}

int renderPictureSheet(QPagedPaintDevice &device, const std::vector<QImage> &pictures)
{
    if (pictures.empty())
        return 0;
    using L = PictureSheetLayout;
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(L::kMarginMm, L::kMarginMm, L::kMarginMm, L::kMarginMm),
                                     QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&device))
        return 0;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double dpi = device.logicalDpiX();
    const double mm = dpi / 25.4;
    const double columnWidth = (L::kPageWidthMm - 2 * L::kMarginMm) / L::kColumns * mm;
    const double cell = L::kCellMm * mm;
    const int perPage = L::kColumns * L::rowsPerPage();
    int pages = 1;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int onPage = int(i) % perPage;
        if (i > 0 && onPage == 0) {
            device.newPage();
            ++pages;
        }
        const QRectF box(onPage % L::kColumns * columnWidth, onPage / L::kColumns * cell, cell, cell);
        const QImage &img = pictures[i];
        if (img.isNull())
            continue;
        QSizeF size = img.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                            size.width(), size.height());
        p.drawImage(target, img);
    }
    p.end();
    return pages;
}

} // namespace tovix::base
