#include "modules/stock/opening/opening_stock_logic.h"

#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"
#include "platform/text/delphi_format.h"

namespace tovix::stock {

using namespace tovix::basekit;

namespace {

// The tables an opening row is shown with: its item, the item's category and
// base unit, and the warehouse.
const char *const kOpeningJoins =
    "FROM D1801 INNER JOIN D1004 on D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1802 on D1801.WL_ID = "
    "D1802.WL_ID INNER JOIN D1007 on D1802.CK_ID = D1007.CK_ID INNER JOIN D1801DW on D1801.WL_ID = "
    "D1801DW.WL_ID INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID ";

} // namespace

QString openingListSql()
{
    return QStringLiteral(" SELECT D1802.WL_ID+D1802.CK_ID AS ID,D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, "
                          "D1003.DW_NAME,D1004.CLASS_ID, D1004.CLASS_NAME, D1007.CK_ID, D1007.CK_NAME,D1802.BDATE,"
                          "D1802.BEGIN_SL, D1802.BEGIN_MONEY ") +
           kOpeningJoins;
}

QString openingListCondition() { return QStringLiteral("(D1801DW.T = 1)"); }

QString openingDeleteSql(const QString &item, const QString &warehouse)
{
    return "delete from D1802 WHERE (WL_ID=" + QuotedStr(item) + ") AND (CK_ID=" + QuotedStr(warehouse) + ")";
}

QString openingItemSql(const QString &item)
{
    // The item as the list would show it: its category and base unit joined.
    return QStringLiteral("SELECT D1801.WL_NAME, D1801.WL_GG, D1004.CLASS_NAME, D1003.DW_NAME FROM D1801 "
                          "INNER JOIN D1004 on D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1801DW on D1801.WL_ID = "
                          "D1801DW.WL_ID INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID WHERE (D1801DW.T = 1) AND "
                          "(D1801.WL_ID=") +
           QuotedStr(item.trimmed()) + ")";
}

QString unknownItemText(const QString &item) { return QStringLiteral("商品【%1】不存在!").arg(item.trimmed()); }

QString openingNumberText(double v) { return QString::number(v, 'f', 4); }

QString openingInsertSql(const OpeningValues &v)
{
    return "INSERT INTO D1802 (BDATE,WL_ID, CK_ID, BEGIN_SL, BEGIN_MONEY) ValueS(GETDATE()," +
           QuotedStr(v.item.trimmed()) + "," + QuotedStr(v.warehouse) + "," + QuotedStr(openingNumberText(v.quantity)) +
           "," + QuotedStr(openingNumberText(v.amount)) + ");";
}

QString openingUpdateSql(const OpeningValues &v)
{
    return "UPDATE D1802 set BEGIN_SL=" + QuotedStr(openingNumberText(v.quantity)) +
           ",BEGIN_MONEY=" + QuotedStr(openingNumberText(v.amount)) + " Where (WL_ID=" + QuotedStr(v.item) +
           ") and (CK_ID=" + QuotedStr(v.warehouse) + ");";
}

std::optional<double> openingAverage(double amount, double quantity)
{
    if (amount > 0 && quantity != 0)
        return amount / quantity;
    return std::nullopt;
}

std::optional<OpeningChange> openingTyping(OpeningTyped typed, const QString &quantity, const QString &price,
                                           const QString &amount)
{
    bool okQuantity = false, okOther = false;
    const double sl = tovix::text::parseFloatText(quantity, &okQuantity);
    if (typed == OpeningTyped::Amount) {
        const double money = tovix::text::parseFloatText(amount, &okOther);
        if (!okQuantity || !okOther || sl == 0)
            return std::nullopt;
        return OpeningChange{.amount = false, .value = money / sl};
    }
    const double dj = tovix::text::parseFloatText(price, &okOther);
    if (!okQuantity || !okOther)
        return std::nullopt;
    return OpeningChange{.amount = true, .value = sl * dj};
}

const FilterDescription &openingFilter()
{
    static const FilterDescription f{
        .entries = {{.field = {.column = "WL_ID", .object = "Edit1", .caption = "商品编号", .upperCase = true,
                               .storedLength = 13},
                     .column = "D1801.WL_ID",
                     .match = FilterMatch::Like},
                    {.field = {.column = "WL_NAME", .object = "Edit2", .caption = "商品名称", .storedLength = 80},
                     .column = "D1801.WL_NAME",
                     .match = FilterMatch::Like},
                    {.field = {.column = "WL_GG", .object = "Edit3", .caption = "规    格", .storedLength = 40},
                     .column = "D1801.WL_GG",
                     .match = FilterMatch::Like},
                    {.kind = FilterEntryKind::Lookup,
                     .field = {.column = "CLASS_ID", .object = "CLASS_ID", .caption = "商品类型",
                               .lookup = &records::categories(), .nameLabel = "CLASS_NAME", .storedLength = 4},
                     .column = "D1801.CLASS_ID"}},
        .kinds = {.column = "D1801.WL_YS",
                  .boxes = {{.object = "YS", .caption = "有效", .values = {"1"}},
                            {.object = "NO", .caption = "失效", .values = {"0"}, .ticked = false}},
                  .noneTickedRefusal = "有效和无效必须选定一个"},
    };
    return f;
}

} // namespace tovix::stock
