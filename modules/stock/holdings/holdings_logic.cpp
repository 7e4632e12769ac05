#include "modules/stock/holdings/holdings_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

#include <algorithm>

namespace tovix::stock {

using namespace tovix::basekit;

QString shelfLifeCall(int days) { return QStringLiteral("EXEC SYS_BZC @eday=") + sqlInt(days); }

QString shelfLifeCaption(int days)
{
    return QStringLiteral(" ●显示差   ") + QString::number(days) + QStringLiteral("  天到期商品");
}

namespace {

// "(1>0)  ", the item or barcode, the name and specification.
QString itemCondition(const StockOptions &o)
{
    QString c = QStringLiteral("(1>0)  ");
    const QString item = o.item.trimmed();
    if (!item.isEmpty())
        c += QStringLiteral("and ((D1801.WL_ID=") + QuotedStr(item) + QStringLiteral(") or (D1801dw.tm=") +
             QuotedStr(item) + QStringLiteral(")) ");
    Condition_t(c, QStringLiteral("LIKE"), QStringLiteral("D1801.WL_NAME"), o.name);
    Condition_t(c, QStringLiteral("LIKE"), QStringLiteral("D1801.WL_GG"), o.spec);
    return c;
}

QString itemCaption(const StockOptions &o)
{
    QString t;
    if (!o.item.trimmed().isEmpty())
        t += QStringLiteral(" ●商品编号: = ") + o.item.trimmed();
    if (!o.name.isEmpty())
        t += QStringLiteral(" ●商品名称: 包含 ") + o.name;
    if (!o.spec.isEmpty())
        t += QStringLiteral(" ●规    格: 包含 ") + o.spec;
    return t;
}

QString codeKey(const QString &code)
{
    QString c = code;
    while (c.endsWith(QLatin1Char(' ')))
        c.chop(1);
    return c.toUpper();
}

} // namespace

QString distributionCondition(const StockOptions &o)
{
    return itemCondition(o) + QStringLiteral(" and  (d1802.ck_id>=") + QuotedStr(o.ck1) +
           QStringLiteral(") and (d1802.ck_id<=") + QuotedStr(o.ck2) + QStringLiteral(")");
}

QString distributionCaption(const StockOptions &o)
{
    QString t = itemCaption(o);
    if (!o.ck1.isEmpty() && !o.ck2.isEmpty())
        t += QStringLiteral(" ●仓库从:") + o.ck1 + QStringLiteral(" 至 ") + o.ck2;
    return t;
}

QString stockQueryCondition(const StockOptions &o)
{
    QString c = itemCondition(o);
    if (!o.ck1.trimmed().isEmpty())
        Condition_t(c, QStringLiteral("="), QStringLiteral("d1802.CK_ID"), o.ck1);
    if (o.hideZero)
        c += QStringLiteral(" and d1802.kc<>0");
    return c;
}

QString stockQueryCaption(const StockOptions &o)
{
    QString t = itemCaption(o);
    if (!o.ck1.trimmed().isEmpty())
        t += QStringLiteral(" ●仓库=") + o.ck1;
    return t;
}

QString distributionInner(const QString &condition, bool userWarehousesOnly, const QString &userId)
{
    QString s = QStringLiteral("SELECT D1802.WL_ID, D1007.CK_NAME, D1802.KC FROM D1802 INNER JOIN  D1007 ON "
                               "D1802.CK_ID = D1007.CK_ID INNER JOIN ");
    if (userWarehousesOnly)
        s += QStringLiteral(" sys_USER_CK ON d1007.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id=") +
             QuotedStr(userId) + QStringLiteral(") INNER JOIN ");
    s += QStringLiteral("D1801 ON D1802.WL_ID = D1801.WL_ID  INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID and "
                        "d1801dw.t=1 ");
    return s + QStringLiteral(" where ") + condition;
}

QString distributionCall(const QString &inner)
{
    return QStringLiteral("EXEC SYS_JX @param1=") + QuotedStr(inner) +
           QStringLiteral(",@param2='wl_id',@param3='ck_name',@param4='kc',@selectstr=',d1801.wl_name,d1801.wl_gg,"
                          "d1003.dw_name',@innerstr='inner join d1801 on d1801.wl_id=d.wl_id inner join D1801DW ON "
                          "D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID and "
                          "D1801DW.T=1 order by d1801.wl_id'");
}

std::vector<tovix::basekit::ColumnDescription> distributionColumns(const std::vector<QByteArray> &fields)
{
    using tovix::basekit::ColumnDescription;
    static const ColumnDescription first[] = {{.title = "商品编号", .width = 100},
                                              {.title = "商品名称", .width = 200},
                                              {.title = "规格", .width = 100, .centred = true},
                                              {.title = "主单位", .width = 60, .centred = true}};
    const size_t n = fields.size();
    std::vector<ColumnDescription> cols;
    for (size_t i = 0; i < n; ++i) {
        ColumnDescription c = i < 4 ? first[i] : ColumnDescription{.width = 80};
        c.field = fields[i].constData();
        if (fields[i].compare("total", Qt::CaseInsensitive) == 0)
            c.title = "小计";
        c.zeroEmpty = i >= 4;
        if (i == n - 1)
            c.fontColour = 0xFF0000;
        cols.push_back(c);
    }
    return cols;
}

QString stockQuerySql()
{
    return QStringLiteral(
        "SELECT D1801.WL_ID,D1801DW.TM, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,D1802.KC, D1007.CK_ID, "
        "D1007.CK_NAME FROM D1802 INNER JOIN D1801 ON D1802.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON D1801.WL_ID = "
        "D1801DW.WL_ID INNER JOIN D1007 ON D1802.CK_ID = D1007.CK_ID INNER JOIN D1003 ON D1801DW.DW_ID = "
        "D1003.DW_ID INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID ");
}

QString categoryListSql()
{
    return QStringLiteral(
        "SELECT D1004.CLASS_ID, D1004.CLASS_NAME + ' (' + CONVERT(varchar(10),COUNT(D1801.WL_ID)) + ')' AS "
        "CLASS_NAME, D1004.OID FROM D1004 LEFT OUTER JOIN D1801 ON D1004.CLASS_ID = D1801.CLASS_ID GROUP BY "
        "D1004.CLASS_ID, D1004.CLASS_NAME, D1004.OID ORDER BY D1004.OID, D1004.CLASS_ID");
}

QString categoryCondition(const QString &code) { return QStringLiteral("d1004.class_id=") + QuotedStr(code); }

std::vector<CategoryNode> Addnode(const std::vector<Category> &list, const QString &parent, int depth,
                                  std::vector<QString> &path)
{
    std::vector<CategoryNode> nodes;
    const QString key = codeKey(parent);
    for (const Category &c : list) {
        if (codeKey(c.parent) != key)
            continue;
        const QString code = codeKey(c.code);
        if (std::find(path.begin(), path.end(), code) != path.end())
            continue;
        CategoryNode n;
        n.text = c.code + QLatin1Char(' ') + c.name;
        n.image = std::min(depth, 7);
        path.push_back(code);
        n.children = Addnode(list, c.code, depth + 1, path);
        path.pop_back();
        nodes.push_back(std::move(n));
    }
    return nodes;
}

std::vector<CategoryNode> CreateTv(const std::vector<Category> &list)
{
    std::vector<CategoryNode> roots;
    const QString root = QStringLiteral("Z");
    for (const Category &c : list) {
        if (codeKey(c.parent) != root)
            continue;
        const QString code = codeKey(c.code);
        // The path starts at the root mark: a category coded "Z" is not its own child.
        std::vector<QString> path{root, code};
        if (code == root)
            continue;
        CategoryNode n;
        n.text = c.code + QLatin1Char(' ') + c.name;
        n.image = 1;
        n.children = Addnode(list, c.code, 2, path);
        roots.push_back(std::move(n));
    }
    return roots;
}

QString nodeCode(const QString &text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

} // namespace tovix::stock
