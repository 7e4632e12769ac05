/*
 * Window-free decisions of the cash documents used by CashEditor: the fixed-point quantity of a
 * cases-and-loose-units line, the SQL that resets a cash sale's line costs, whether a save prints,
 * and the route and refusal text of the new-item action.
 */
#include "modules/trade/cash/cash_logic.h"

#include "platform/basekit/sql_literal.h"

#include <cmath>

namespace tovix::trade {

using namespace tovix::basekit;

double doubleQuantity(double perCase, double cases, double loose)
{
    // Scales to four decimals and rounds with llround, halves away from zero.
    const auto fixed = [](double v) { return std::llround(v * 10000.0); };
    // Integer arithmetic avoids binary drift. Example: 0.7 x 3 + 0.1 gives 7000 x 30000 =
    // 210000000, then 21000, plus 1000 = 22000, which is exactly 2.2.
    const long long product = fixed(perCase) * fixed(cases);             // eight decimals
    // Integer division truncates toward zero, so adding or subtracting half first rounds halves
    // away from zero on both signs.
    const long long whole = (product >= 0 ? product + 5000 : product - 5000) / 10000; // back to four
    return double(whole + fixed(loose)) / 10000.0;
}

QString costRuleSql(const QString &number)
{
    // Joins each line of the document to its item by WL_ID and to its unit by ADW. Example: A2,
    // cost 3, factor 1, SL 18 gives DJ 3 and MONEY 54. The number is quoted by QuotedStr.
    return QStringLiteral("UPDATE D8102A SET DJ=M.DJ*D.ABASE,MONEY=D8102A.SL*M.DJ*D.ABASE FROM D1801 M,d1801dw D "
                          "WHERE (D8102A.WL_ID=M.WL_ID) AND D8102A.ADW=D.ADW AND (NOID=%1);")
        .arg(QuotedStr(number));
}

bool printsAfterSave(bool autoPrint, bool saved, const QString &entryMode)
{
    return autoPrint && saved && (entryMode == QLatin1String("Add") || entryMode == QLatin1String("CopyAdd"));
}

NewItemRoute newItemRoute(const QString &entryMode, bool priceChangeRight, const QString &gparam23)
{
    // Read-only is checked before the right, so a read-only document gets that refusal even for a
    // user without the right.
    if (entryMode == QLatin1String("ReadOnly"))
        return NewItemRoute::ReadOnlyRefused;
    if (!priceChangeRight)
        return NewItemRoute::RightRefused;
    if (gparam23 == QLatin1String("1"))
        return NewItemRoute::FullCard;
    if (gparam23 == QLatin1String("0") || gparam23 == QLatin1String("2"))
        return NewItemRoute::QuickCard;
    return NewItemRoute::Nothing;
}

QString newItemRefusal(NewItemRoute route)
{
    switch (route) {
    case NewItemRoute::ReadOnlyRefused:
        return QStringLiteral("单据为只读，请先运行 增加 或 修改 单据才可以增加商品!");
    case NewItemRoute::RightRefused:
        return QStringLiteral("您必须拥有增加商品的权限才可进入商品增加模块!");
    default:
        return {};
    }
}

} // namespace tovix::trade
