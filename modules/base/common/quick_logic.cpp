#include "modules/base/common/quick_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"

#include <cmath>

namespace tovix::base {

using namespace tovix::basekit;

const QuickCardKind &quickCardRetail()
{
    static const QuickCardKind k{QStringLiteral("TB00A_1"), {}};
    return k;
}

const QuickCardKind &quickCardReference()
{
    static const QuickCardKind k{QStringLiteral("TB00A_3"), {"PFJ1", "PFJ2", "PFJ3", "PFJ4"}};
    return k;
}

QString quickSaveSql(const QuickCardKind &kind, const QuickItem &item, const QuickSaveContext &ctx)
{
    const QString number = itemNumberSql(item);
    const ItemColumns own{{"DW_ZH", sqlFixed(item.caseRate, 4)}, {"DW_J_NAME", QuotedStr(item.caseUnitName)}};
    ItemColumns prices;
    for (qsizetype i = 0; i < kind.referencePrices.size(); ++i) {
        const double price = i < qsizetype(item.referencePrices.size()) ? item.referencePrices[size_t(i)] : 0.0;
        prices.push_back({kind.referencePrices[i].toLower(), sqlPrice(price)});
    }
    if (ctx.mode == QLatin1String("Edit"))
        return itemUpdateSql(item, ctx.userId, own) + mainUnitUpdateSql(item, ctx.costShown, prices) +
               stockRowsSql(number, item, ctx);
    return itemInsertSql(number, item, ctx.userId, own) + mainUnitInsertSql(number, item, ctx.costShown, prices) +
           stockRowsSql(number, item, ctx);
}

QString itemExistsSql(const QString &number)
{
    return "select wl_id from D1801 where wl_id=" + QuotedStr(number);
}

QString itemNegativeStockSql(const QString &number)
{
    return "select wl_id from D1802 where wl_id=" + QuotedStr(number) + " and kc<0";
}

QString itemUnitRowSql(const QString &number)
{
    return "select adw from D1801dw where wl_id=" + QuotedStr(number);
}

QString chooserLocalSql(const QString &barcode)
{
    return QStringLiteral("SELECT '本地库' as C,D1801DW.TM, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME, D1801.CD,"
                          "D1801DW.SJ, D1801DW.CGJ, D1801.BDATE, D1801.EDATE, D1801.WL_ID FROM D1801 INNER JOIN "
                          "D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = "
                          "D1003.DW_ID where D1801DW.tm=") +
           QuotedStr(barcode);
}

PurchaseAmounts purchaseAmounts(bool caseQuantities, double cases, double loose, double caseRate, double price)
{
    using tovix::data::Field;
    PurchaseAmounts a;
    a.sl = Field::roundCurrency(caseQuantities ? cases * caseRate + loose : loose);
    a.money = Field::roundCurrency(a.sl * price);
    return a;
}

QString IntToHexTrim(quint32 value)
{
    QString s = QString::number(value, 16).toUpper();
    return value == 0 ? QString() : s;
}

QString BarcodeLibKey(const QString &barcode)
{
    if (barcode.size() < 7)
        return {};
    const QString head = barcode.left(6);
    QString tail = barcode.mid(6, 7);
    if (tail.startsWith(u'0'))
        tail = u'1' + tail.rightJustified(7, u'0');
    auto whole = [](const QString &s, quint32 &out) {
        if (s.isEmpty())
            return false;
        quint64 v = 0;
        for (QChar c : s) {
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + quint64(c.unicode() - u'0');
            if (v > 0x7FFFFFFF)
                return false;
        }
        out = quint32(v);
        return true;
    };
    quint32 h = 0, t = 0;
    if (!whole(head, h) || !whole(tail, t))
        return QStringLiteral("ZZZZ");
    return IntToHexTrim(t) + IntToHexTrim(h);
}

} // namespace tovix::base
