#pragma once
// The current-stock reports without a window: the stock distribution (255),
// the stock query (256) with its category tree, and the shelf-life reminder
// (283): their options' conditions and captions and the statements they send.
#include "platform/basekit/forms/column_description.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace tovix::stock {

// ---- shelf-life reminder
// "EXEC SYS_BZC @eday=<days>".
QString shelfLifeCall(int days);
// " ●显示差   <days>  天到期商品".
QString shelfLifeCaption(int days);

// ---- the options of 255 and 256
struct StockOptions {
    QString item;  // item code or barcode
    QString name;  // part of the name
    QString spec;  // part of the item's 规格, WL_GG
    QString ck1, ck2; // 255: the warehouse range; 256: ck1 the one warehouse
    bool hideZero = false; // 256's "YS"
};
// 255's condition: the item or its barcode, name and specification, the
// warehouse range.
QString distributionCondition(const StockOptions &o);
QString distributionCaption(const StockOptions &o);
// 256's condition: as 255's with one warehouse, and the stock not 0.
QString stockQueryCondition(const StockOptions &o);
QString stockQueryCaption(const StockOptions &o);

// ---- 255's pivot
// The inner SELECT of stock per item and warehouse name; with warehouse
// rights only the user's warehouses.
QString distributionInner(const QString &condition, bool userWarehousesOnly, const QString &userId);
// The SYS_JX call over the inner SELECT.
QString distributionCall(const QString &inner);
// The grid's columns of the pivot's fields (kept by the caller): the item's
// four captioned and sized, total as "小计", the last blue, a zero drawn
// empty from the fifth column on.
std::vector<tovix::basekit::ColumnDescription> distributionColumns(const std::vector<QByteArray> &fields);

// ---- 256
QString stockQuerySql();
QString categoryListSql();
// The tree's category condition.
QString categoryCondition(const QString &code);

// One category of the list: its code, name (with the count) and parent.
struct Category {
    QString code, name, parent;
};
struct CategoryNode {
    QString text; // code + " " + name
    int image = 1;
    int selectedImage = 0;
    std::vector<CategoryNode> children;
};
// The tree of the categories under the root mark "Z": top-level nodes image
// 1, below them the depth (from 2; 7 from depth 8 on). A category already on
// the path from the root is not added again beneath it, so a cycle in the
// parent links ends; codes compare case-insensitively without trailing blanks.
std::vector<CategoryNode> CreateTv(const std::vector<Category> &list);
// The children of parent at depth, below the path's categories.
std::vector<CategoryNode> Addnode(const std::vector<Category> &list, const QString &parent, int depth,
                                  std::vector<QString> &path);
// The code part of a node text (up to the first blank).
QString nodeCode(const QString &text);

} // namespace tovix::stock
