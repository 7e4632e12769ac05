#pragma once
// The documents drawn from orders (deliveries 202, goods receipts 212)
// without windows: the order-line picker's query and what taking one of its
// rows gives or refuses, the placeholder links of free lines.
#include <QString>
#include <QVariant>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::trade {

// Which side a document drawn from orders is on.
enum class DrawnSide {
    Sales,    // deliveries from sales orders (D8101A)
    Purchase, // receipts from purchase orders (D8201A)
};

// Open lines a picker lists at most.
inline constexpr int kOrderLineRows = 50;

// The picker's query: the first 50 lines still open (ordered more than
// approved deliveries or receipts took) of the partner's valid orders,
// ordered by order number and line, with the warehouse's stock in the line's
// unit (NULL without a stock row); the search text (as typed) matches item
// code, name, pinyin initials or order number literally. Columns: NOID,
// BDATE, WL_ID, WL_NAME, WL_GG, DW_ID, DW_NAME, SL, DJ, D1801DJ, MONEY, ADW,
// KC, SEND_SL, (RE_SL on the sales side), ID, and NOSEND_SL (SL - SEND_SL).
QString orderLineSql(DrawnSide side, const QString &partner, const QString &warehouse, const QString &search);

// A picker row as taking it reads it.
struct OrderLine {
    QVariant stock;    // KC; null without a stock row
    double ordered = 0; // SL
    double sent = 0;    // SEND_SL
    double price = 0;   // DJ, the order's price
    double cost = 0;    // D1801DJ, the item's cost per line unit
};

// What a taken row writes into its line, or the refusal.
struct TakenLine {
    QString refusal;
    double quantity = 0; // what is still open
    // Sales: SJ/SMONEY the order's price and amount, DJ/MONEY the cost.
    // Purchase: DJ/MONEY the order's price and amount.
    double salePrice = 0, saleAmount = 0;
    double price = 0, amount = 0;
};

// Deliveries refuse a row without a stock row ("该商品在此仓库不存在!您可以选择其他
// 仓库试试!"), with nothing left ("该商品已经出完货!") and at stock 0
// ("该商品无库存!"; a negative stock passes); receipts refuse only a row with
// nothing left ("该商品已经收货完成!").
TakenLine takeOrderLine(DrawnSide side, const OrderLine &row);

// The line checks of a save, walking from the last line to the first: a line
// without an item or with a quantity not above 0 is refused (the text is
// returned, the cursor stays on the line); a line without an order number
// (field "NOID") gets the placeholder link -2, -3, … (the last free line -2)
// in linkField, so that free lines never count as the same order line.
QString placeholderLinks(tovix::data::ClientDataSet &lines, const QString &linkField);

// Delphi's FloatToStr: the shortest text of a number (1234.5, 20).
QString floatText(double v);

} // namespace tovix::trade
