/*
 * Builds the item look-up SQL, reads its unit rows into ItemUnit, chooses sale prices and writes
 * one line of a lines data set. The find functions all go through firstUnit, which runs
 * itemUnitSql with a condition and reads the first row with unitFromRow. fillLine then uses the
 * profile from itemProfile and salePrice to set the prices, and ends with recomputeAmounts. Line
 * writes go through put and num, which skip missing fields and read missing or null ones as 0, so
 * the same code serves lines data sets with different fields.
 */
#include "platform/basekit/forms/item_lines.h"

#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"

namespace tovix::basekit {

using tovix::data::ClientDataSet;
using tovix::data::DataSetState;
using tovix::data::Field;

ItemProfile itemProfile(const QString &module)
{
    static const QStringList sales = {"197", "201", "202", "203", "204"};
    static const QStringList purchase = {"211", "212", "213", "214"};
    ItemProfile p;
    // The module is trimmed first; codes in neither list keep the default Stock kind.
    p.module = module.trimmed();
    if (sales.contains(p.module))
        p.kind = ItemModuleKind::Sales;
    else if (purchase.contains(p.module))
        p.kind = ItemModuleKind::Purchase;
    // usesWarehouse is false only for "219", and bookStock is true only for "231".
    p.usesWarehouse = p.module != QLatin1String("219");
    p.bookStock = p.module == QLatin1String("231");
    return p;
}

QString itemSearchSql(const QString &warehouse, const QString &text, bool codeIsItemId)
{
    QString sql = QStringLiteral(
        "SELECT TOP %1 D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW, D1801DW.TM, D1003.DW_ID, D1003.DW_NAME "
        "FROM D1801 INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID "
        "LEFT OUTER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID ").arg(kItemPickRows);
    // With a warehouse, the inner join keeps only items that have a D1802 row for it.
    if (!warehouse.trimmed().isEmpty())
        sql += QStringLiteral("INNER JOIN D1802 ON D1801.WL_ID = D1802.WL_ID AND D1802.CK_ID = %1 ")
                   .arg(QuotedStr(warehouse.trimmed()));
    sql += QStringLiteral("WHERE (D1801.WL_YS = 1) AND (D1801DW.T = 1)");
    const QString t = text.trimmed();
    // Blank text adds no filter, so the first kItemPickRows rows by WL_ID are listed.
    if (!t.isEmpty()) {
        const QString p = likeContains(t);
        const QString code = codeIsItemId ? QStringLiteral("D1801.WL_ID") : QStringLiteral("D1801DW.TM");
        sql += QStringLiteral(" AND ((%1 LIKE %2) OR (D1801.WL_NAME LIKE %2) OR (D1801.PYM LIKE %2))").arg(code, p);
    }
    return sql + QStringLiteral(" ORDER BY D1801.WL_ID");
}

QString itemUnitSql(const QString &condition, const QString &warehouse)
{
    const QString ck = warehouse.trimmed();
    // The select list order is what unitFromRow reads by index, 0 to 14; adding or moving a column
    // means changing both.
    QString sql = QStringLiteral(
        "SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW, D1801DW.DW_ID, D1003.DW_NAME, D1801DW.TM, "
        "D1801DW.ABASE, D1801.DJ, D1801.DW_ZH, D1801DW.SJ, D1801DW.PFJ, D1801DW.CGJ, ");
    // Without a warehouse, the warehouse price and stock are constant 0. With one, the left joins
    // give NULL when no row exists, which unitFromRow reads as 0.
    if (ck.isEmpty()) {
        sql += QStringLiteral("0 AS CKSJ, 0 AS CKKC FROM D1801 INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID "
                              "LEFT OUTER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID ");
    } else {
        const QString q = QuotedStr(ck);
        sql += QStringLiteral("CKSJ.SJ AS CKSJ, D1802.KC AS CKKC FROM D1801 "
                              "INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID "
                              "LEFT OUTER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID "
                              "LEFT OUTER JOIN D1801DWSJ CKSJ ON CKSJ.ADW = D1801DW.ADW AND CKSJ.CK_ID = %1 "
                              "LEFT OUTER JOIN D1802 ON D1802.WL_ID = D1801.WL_ID AND D1802.CK_ID = %1 ")
                   .arg(q);
    }
    // condition is appended as is after AND, so it must be a complete condition with its values
    // already quoted.
    return sql + QStringLiteral("WHERE (D1801.WL_YS = 1) AND ") + condition;
}

ItemUnit unitFromRow(const tovix::ResultSet &rs, size_t row)
{
    const auto &r = rs.rows[row];
    auto s = [&](int i) { return r[size_t(i)].toString().trimmed(); };
    // NULL numbers read as 0.
    auto d = [&](int i) { return r[size_t(i)].isNull() ? 0.0 : r[size_t(i)].toDouble(); };
    ItemUnit u;
    u.wlId = s(0);
    u.wlName = s(1);
    u.wlGg = s(2);
    u.adw = r[3].toLongLong();
    u.dwId = s(4);
    u.dwName = s(5);
    u.tm = s(6);
    // A null, zero or negative ABASE reads as 1, so fillLine's division by abase never divides by
    // zero.
    u.abase = d(7) > 0 ? d(7) : 1.0;
    u.cost = d(8);
    u.dwZh = d(9);
    u.retail = d(10);
    u.wholesale = d(11);
    u.purchase = d(12);
    u.ckRetail = d(13);
    u.stock = d(14);
    return u;
}

namespace {

std::optional<ItemUnit> firstUnit(DataAccess &da, const QString &moduleId, const QString &condition,
                                  const QString &warehouse)
{
    tovix::ResultSet rs;
    openSqlOrStop(da, moduleId, itemUnitSql(condition, warehouse), rs);
    // Only the first row of the result is used; no row gives none.
    if (rs.rows.empty())
        return std::nullopt;
    return unitFromRow(rs, 0);
}

} // namespace

std::optional<ItemUnit> findItemCode(DataAccess &da, const QString &moduleId, const QString &code,
                                     const QString &warehouse)
{
    const QString c = code.trimmed();
    // A blank code gives none without running any query.
    if (c.isEmpty())
        return std::nullopt;
    const QString q = QuotedStr(c);
    const QString conditions[] = {
        QStringLiteral("(D1801.WL_ID = %1) AND (D1801DW.T = 1)").arg(q),
        QStringLiteral("(D1801DW.TM = %1)").arg(q),
        QStringLiteral("(D1801DW.ADW IN (SELECT ADW FROM D1801DWTM WHERE TM = %1))").arg(q),
    };
    // Each condition is a separate query, tried in order, and the first with a row wins. An item
    // code that is also another unit's barcode therefore resolves to the item's base unit.
    for (const QString &cond : conditions)
        if (auto u = firstUnit(da, moduleId, cond, warehouse))
            return u;
    return std::nullopt;
}

std::optional<ItemUnit> findItemUnit(DataAccess &da, const QString &moduleId, qint64 adw, const QString &warehouse)
{
    return firstUnit(da, moduleId, QStringLiteral("(D1801DW.ADW = %1)").arg(sqlInt(adw)), warehouse);
}

std::optional<ItemUnit> findItemUnitByName(DataAccess &da, const QString &moduleId, const QString &wlId,
                                           const QString &unitText, const QString &warehouse)
{
    const QString t = QuotedStr(unitText.trimmed());
    return firstUnit(da, moduleId,
                     QStringLiteral("(D1801DW.WL_ID = %1) AND ((D1003.DW_NAME = %2) OR (D1801DW.DW_ID = %2))")
                         .arg(QuotedStr(wlId.trimmed()), t),
                     warehouse);
}

std::optional<double> lastSalePrice(DataAccess &da, const QString &moduleId, const QString &customer,
                                    const QString &wlId, qint64 adw)
{
    // A blank customer gives none without a query.
    if (customer.trimmed().isEmpty())
        return std::nullopt;
    const QString sql = QStringLiteral("SELECT TOP 1 D8102A.SJ FROM D8102A INNER JOIN D8102 ON D8102A.NOID = D8102.NOID "
                                       "WHERE (D8102.KH_GYS_ID = %1) AND (D8102A.WL_ID = %2) AND (D8102A.ADW = %3) "
                                       "ORDER BY D8102.BDATE DESC, D8102A.ID DESC")
                            .arg(QuotedStr(customer.trimmed()), QuotedStr(wlId), sqlInt(adw));
    tovix::ResultSet rs;
    openSqlOrStop(da, moduleId, sql, rs);
    // No earlier sale, or a NULL price, gives none.
    if (rs.rows.empty() || rs.rows[0][0].isNull())
        return std::nullopt;
    return rs.rows[0][0].toDouble();
}

double salePrice(DataAccess &da, const LineContext &ctx, const ItemUnit &u)
{
    // Policy "0" takes wholesale, falling back to retail when wholesale is 0. "2" takes the
    // customer's last non-zero price, else acts as "0". Any other policy, "1" included, takes the
    // warehouse's price when a warehouse is given and that price is non-zero, else retail.
    // Example: wholesale 0 and retail 12 under "0" give 12.
    const QString policy = ctx.pricePolicy.trimmed();
    auto wholesale = [&] { return u.wholesale != 0 ? u.wholesale : u.retail; };
    if (policy == QLatin1String("0"))
        return wholesale();
    if (policy == QLatin1String("2")) {
        if (auto last = lastSalePrice(da, ctx.moduleId, ctx.customer, u.wlId, u.adw); last && *last != 0)
            return *last;
        return wholesale();
    }
    if (!ctx.warehouse.trimmed().isEmpty() && u.ckRetail != 0)
        return u.ckRetail;
    return u.retail;
}

namespace {

void put(ClientDataSet &ds, const char *name, const QVariant &v)
{
    if (Field *f = ds.findField(QLatin1String(name)))
        f->setValue(v);
}

double num(ClientDataSet &ds, const char *name)
{
    Field *f = ds.findField(QLatin1String(name));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

} // namespace

void recomputeAmounts(ClientDataSet &lines)
{
    if (lines.findField("SL1") && lines.findField("KC") && lines.findField("SL"))
        put(lines, "SL", num(lines, "SL1") - num(lines, "KC"));
    const double sl = num(lines, "SL");
    if (lines.findField("DJ"))
        put(lines, "MONEY", sl * num(lines, "DJ"));
    if (lines.findField("SJ"))
        put(lines, "SMONEY", sl * num(lines, "SJ"));
}

void fillLine(DataAccess &da, ClientDataSet &lines, const LineContext &ctx, const ItemUnit &u, bool newLine)
{
    // Field writes need edit or insert state; a line already inserting or editing is written as it
    // is.
    if (lines.state() == DataSetState::Browse)
        lines.edit();
    // sameItem is read before WL_ID is overwritten below; reading it afterwards would compare the
    // new item with itself.
    const bool sameItem = !newLine && lines.findField("WL_ID") &&
                          lines.findField("WL_ID")->asString().trimmed() == u.wlId;
    put(lines, "WL_ID", u.wlId);
    put(lines, "WL_NAME", u.wlName);
    put(lines, "WL_GG", u.wlGg);
    put(lines, "ADW", u.adw);
    put(lines, "DW_ID", u.dwId);
    put(lines, "DW_NAME", u.dwName);
    put(lines, "TM", u.tm);
    // A unit change of the same item keeps the units per case the unit picker left.
    if (!sameItem)
        put(lines, "DW_ZH", u.dwZh);

    // Cost per base unit times ABASE gives the cost of the line's unit: 2 per base unit with 12
    // base units gives 24.
    const double cost = u.cost * u.abase;
    switch (ctx.profile.kind) {
    case ItemModuleKind::Stock:
        put(lines, "DJ", cost);
        break;
    case ItemModuleKind::Purchase:
        put(lines, "DJ", u.purchase);
        break;
    case ItemModuleKind::Sales: {
        const double price = salePrice(da, ctx, u);
        if (lines.findField("SJ")) {
            put(lines, "SJ", price);
            put(lines, "DJ", cost);
        } else {
            put(lines, "DJ", price);
        }
        break;
    }
    }
    // KC is the warehouse stock in the line's unit: 120 base units over ABASE 12 gives 10.
    if (lines.findField("KC") && (ctx.profile.bookStock || ctx.withStock))
        put(lines, "KC", u.stock / u.abase);

    // A count line starts SL1 at 0 and a plain line starts SL at 1; an existing line keeps its
    // quantity unless it is null.
    if (Field *sl1 = lines.findField("SL1")) {
        if (newLine || sl1->isNull())
            sl1->setAsFloat(0);
    } else if (Field *sl = lines.findField("SL")) {
        if (newLine || sl->isNull())
            sl->setAsFloat(1);
    }
    // Amounts are recomputed last, after DJ, SJ, KC and the quantities are set.
    recomputeAmounts(lines);
}

} // namespace tovix::basekit
