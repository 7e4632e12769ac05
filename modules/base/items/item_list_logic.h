#pragma once
// Window-free rules of the item list TB001: its query (with the cost
// columns zeroed for a user without the cost right), the picture browser's
// query, the guarded delete template, the grid's columns and the card kind
// the system parameter chooses.
#include "platform/basekit/forms/column_description.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tovix::base {

// The list query: one row per item in its main unit, with TMC, how often its
// main barcode occurs over the units' and the extra barcodes. Without the
// cost right the weighted cost and the purchase price come as 0.00.
QString itemListSql(bool costVisible);

// The picture browser's query over the list's joins, narrowed by the filter's
// condition when there is one.
QString itemBrowserSql(const QString &condition);

// The delete template (the quoted item number stands for %S): the item with
// its units, extra barcodes, warehouse, promotion prices and stock rows, in
// one guarded piece per item; an item whose unit a document or bill line uses
// or that still holds stock is refused with nothing deleted.
QString itemDeleteTemplate();
// The refusal the template raises for an item in use.
QString itemInUseMessage(const QString &itemId);

// The grid's columns (titles' levels split at '|').
const std::vector<tovix::basekit::ColumnDescription> &itemListColumns();

// The fields a user without the cost right does not see.
QStringList itemCostFields();
// The price columns, shown in the login's price format.
QStringList itemPriceFields();

// The card the list opens: "0" the quick card with retail, member and
// wholesale price, "1" the full card, anything else the quick card with the
// four reference prices.
enum class ItemCardKind { Quick1, Full, Quick3 };
ItemCardKind itemCardKind(const QString &gparam23);
// The card a document editor's "增加商品(F10)" opens: "1" the full card, "0"
// and "2" the quick cards; none for any other value.
std::optional<ItemCardKind> editorItemCardKind(const QString &gparam23);

} // namespace tovix::base
