#include "modules/base/trees/tree_register.h"

#include "modules/base/register_guards.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

namespace tovix::base {

using namespace tovix::basekit;

const TreeRegister &categoryRegister()
{
    static const TreeRegister r{
        104,
        "SELECT D1004.CLASS_ID, D1004.CLASS_NAME + ' (' + CONVERT(varchar(10),COUNT(D1801.WL_ID)) + ')' AS "
        "CLASS_NAME, D1004.OID FROM D1004 LEFT OUTER JOIN D1801 ON D1004.CLASS_ID = D1801.CLASS_ID GROUP BY "
        "D1004.CLASS_ID, D1004.CLASS_NAME, D1004.OID ORDER BY D1004.OID, D1004.CLASS_ID",
        "CLASS_id",
        "oid",
        "delete from d1004 Where class_id=%S",
        "D1004",
        {
            {"CLASS_ID", "t0", "类别编号", 4, true},
            {"CLASS_NAME", "t1", "类别名称", 30},
            {"CLASS_NOTE", "t2", "备    注", 50},
        },
        "SELECT CLASS_ID, CLASS_NAME, CLASS_NOTE, OID FROM D1004 WHERE (CLASS_id =",
        "类型编号",
        "select * from D1004 where CLASS_id=",
        "类型编号已登记!",
        {"CLASS_ID", "CLASS_NAME", "CLASS_NOTE", "OID", "PYM"},
        true,
        {"CLASS_NAME", "PYM", "CLASS_NOTE"},
        false,
        "类别资料设定",
        387,
        158,
        "类别",
        {usedBy("D1801", "CLASS_ID", QStringLiteral("商品")), hasChildren("D1004", "OID", QStringLiteral("下级类别"))},
    };
    return r;
}

const TreeRegister &regionRegister()
{
    static const TreeRegister r{
        111,
        "SELECT  * from  D1002 ORDER BY  OID,ADDR_ID ",
        "ADDR_ID",
        "OID",
        "delete from d1002 Where ADDR_id=%S",
        "D1002",
        {
            {"ADDR_ID", "Edit1", "区域代号", 4},
            {"ADDR_NAME", "Edit3", "区域名称", 10, false, true},
            {"ADDR_GL", "Edit4", "负 责 人", 10, false, true},
            {"ADDR_TEL", "Edit5", "电    话", 15},
            {"ADDR_ADDR", "Edit6", "地    址", 40},
            {"ADDR_NOTE", "Edit7", "备    注", 100},
        },
        "SELECT * FROM D1002 WHERE (D1002.addr_id =",
        "区域代号",
        "select * from d1002 where addr_id=",
        "区域代号已登记!",
        {"ADDR_ID", "ADDR_NAME", "ADDR_GL", "ADDR_TEL", "ADDR_ADDR", "ADDR_NOTE", "OID"},
        false,
        {"ADDR_NAME", "ADDR_GL", "ADDR_TEL", "ADDR_ADDR", "ADDR_NOTE"},
        true,
        "区域详细划分",
        507,
        235,
        "区域",
        {usedBy("D1102", "ADDR_ID", QStringLiteral("客户")), usedBy("D1103", "ADDR_ID", QStringLiteral("供应商")),
         hasChildren("D1002", "OID", QStringLiteral("下级区域"))},
    };
    return r;
}

const TreeRegister &warehouseRegister()
{
    static const TreeRegister r{
        107,
        "SELECT D1007.CK_ID, D1007.CK_NAME + ' (' + CONVERT(varchar(10),COUNT(D1802.WL_ID)) + ')' AS CK_NAME, "
        "D1007.OID FROM D1007 LEFT OUTER JOIN D1802 ON D1007.CK_ID = D1802.CK_ID GROUP BY D1007.CK_ID, "
        "D1007.CK_NAME, D1007.OID ORDER BY D1007.OID, D1007.CK_ID ",
        "CK_ID",
        "OID",
        "delete from d1007 Where ck_id=%S",
        "D1007",
        {
            {"CK_ID", "Edit1", "仓库代号", 4},
            {"CK_NAME", "Edit3", "仓库名称", 16, false, true},
            {"CK_GL", "Edit4", "管 理 员", 10, false, true},
            {"CK_TEL", "Edit5", "电    话", 15},
            {"CK_ADDR", "Edit6", "地    址", 40},
            {"CK_NOTE", "Edit7", "备    注", 100},
        },
        "SELECT D1007.* FROM D1007  WHERE (D1007.ck_id =",
        "仓库编号",
        "select * from d1007 where ck_id=",
        "仓库编号已登记!",
        {"CK_ID", "CK_NAME", "PYM", "CK_GL", "CK_TEL", "CK_ADDR", "CK_NOTE", "OID"},
        false,
        {"CK_NAME", "PYM", "CK_GL", "CK_TEL", "CK_ADDR", "CK_NOTE"},
        true,
        "仓库基本资料",
        491,
        234,
        "仓库",
        documentsUsing("CK_ID",
                       {"D712", "D713", "D8102", "D8103", "D8202", "D8203", "D8300", "D8301", "D8302", "D8303",
                        "D8304", "D8305", "D8401", "D8402", "D8403"},
                       {usedBy("D1802", "CK_ID", QStringLiteral("商品库存")), usedBy("D701", "CK_ID", QStringLiteral("收银终端")),
                        usedBy("D8303", "CK_ID_IN", QStringLiteral("调拨单")),
                        hasChildren("D1007", "OID", QStringLiteral("下级仓库"))}),
    };
    return r;
}

const TreeRegister &departmentRegister()
{
    static const TreeRegister r{
        108,
        "SELECT BM_ID, BM_NAME, BM_ZG, BM_NOTE, OID FROM D1008 ORDER BY OID,BM_ID ",
        "BM_ID",
        "OID",
        "delete from d1008 Where BM_id=%S",
        "D1008",
        {
            {"BM_ID", "Edit1", "部门代号", 4, true},
            {"BM_NAME", "Edit2", "部门名称", 10, false, true},
            {"BM_ZG", "Edit3", "部门主管", 8, false, true},
            {"BM_NOTE", "Edit4", "备    注", 20},
        },
        "SELECT BM_ID, BM_NAME, BM_ZG, BM_NOTE, OID FROM D1008 WHERE (BM_id =",
        "部门编号",
        "select * from d1008 where bm_id=",
        "部门编号已登记!",
        {"BM_ID", "BM_NAME", "PYM", "BM_ZG", "BM_NOTE", "OID"},
        false,
        {"BM_NAME", "PYM", "BM_ZG", "BM_NOTE"},
        false,
        "部门基本资料",
        381,
        189,
        "部门",
        {usedBy("D1101", "BM_ID", QStringLiteral("职员")), usedBy("sys_user", "BM_ID", QStringLiteral("用户")),
         hasChildren("D1008", "OID", QStringLiteral("下级部门"))},
    };
    return r;
}

const std::vector<const TreeRegister *> &treeRegisters()
{
    static const std::vector<const TreeRegister *> all{&categoryRegister(), &regionRegister(), &warehouseRegister(),
                                                       &departmentRegister()};
    return all;
}

namespace {

QString valueOf(const TreeValues &values, const QString &column)
{
    auto it = values.find(column.toUpper());
    return it == values.end() ? QString() : it->second;
}

QString literal(const TreeRegister &reg, const TreeValues &values, const QString &column, const QString &parent,
                bool trim)
{
    if (column == QLatin1String("PYM"))
        return QuotedStr(GetPY(valueOf(values, QLatin1String(reg.fields[1].column)).trimmed()));
    if (column == QLatin1String("OID"))
        return QuotedStr(parent);
    const QString v = valueOf(values, column);
    return QuotedStr(trim ? v.trimmed() : v);
}

} // namespace

QString treeInsertSql(const TreeRegister &reg, const TreeValues &values, const QString &parent)
{
    QStringList cols, vals;
    for (const char *c : reg.insertColumns) {
        cols << QLatin1String(c);
        vals << literal(reg, values, QLatin1String(c), parent, false);
    }
    if (reg.positionalInsert)
        return QStringLiteral("insert into %1 values (%2)").arg(QLatin1String(reg.table), vals.join(u','));
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QLatin1String(reg.table), cols.join(u','), vals.join(u','));
}

QString treeUpdateSql(const TreeRegister &reg, const TreeValues &values, const QString &selectedCode)
{
    QStringList sets;
    for (const char *c : reg.updateColumns)
        sets << QLatin1String(c) + u'=' + literal(reg, values, QLatin1String(c), QString(), reg.trimUpdate);
    return QStringLiteral("update %1 set %2 where %3=%4")
        .arg(QLatin1String(reg.table), sets.join(u','), QLatin1String(reg.keyField), QuotedStr(selectedCode));
}

QString treeLoadSql(const TreeRegister &reg, const QString &code)
{
    return QLatin1String(reg.loadSql) + QuotedStr(code) + u')';
}

QString treeExistsSql(const TreeRegister &reg, const QString &code)
{
    return QLatin1String(reg.existsSql) + QuotedStr(code);
}

QString treeDeleteTemplate(const TreeRegister &reg)
{
    return guardedDeleteTemplate({QLatin1String(reg.table), QLatin1String(reg.keyField), QString::fromUtf8(reg.noun)},
                                 reg.guards, QString::fromUtf8(reg.deleteSql));
}

// ---------------------------------------------------------------- warehouse rights

QString warehouseRightsSql(const QString &warehouse)
{
    return QStringLiteral("SELECT LEFT(U.USER_ID,2) AS G,U.USER_ID, U.USER_NAME, case WHEN(K.W >= 0) then "
                          "convert(bit,1)  ELSE convert(bit,0) end as R,case WHEN K.W = 1 then convert(bit,1)  "
                          "ELSE convert(bit,0) end as W FROM SYS_USER U LEFT OUTER JOIN SYS_USER_CK K on "
                          "K.USER_ID = U.USER_ID and K.CK_ID = ") +
           QuotedStr(warehouse) + QStringLiteral(" WHERE (U.T = 1)");
}

bool sameCode(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString warehouseRightsStatements(const QString &loaded, const QString &warehouse,
                                  const std::vector<UserWarehouseRight> &rows)
{
    if (rows.empty() || !sameCode(loaded, warehouse))
        return {};
    QStringList users;
    for (const auto &r : rows)
        users << QuotedStr(r.userId);
    QString sql = QStringLiteral("delete from SYS_USER_CK where ck_id=%1 and user_id in (%2);")
                      .arg(QuotedStr(loaded), users.join(u','));
    for (const auto &r : rows) {
        if (!r.write && !r.read)
            continue;
        sql += QStringLiteral("insert into SYS_USER_CK values(%1,%2,%3);")
                   .arg(QuotedStr(r.userId), QuotedStr(warehouse), r.write ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return sql;
}

} // namespace tovix::base
