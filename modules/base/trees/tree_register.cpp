#include "modules/base/trees/tree_register.h"

#include "modules/base/common/register_guards.h"

#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/warehouse_rights.h"

namespace tovix::base {

using namespace tovix::basekit;

const RegisterDescription &categoryRegister()
{
    static const RegisterDescription r{
        .code = 104,
        .listSql =
            "SELECT D1004.CLASS_ID, D1004.CLASS_NAME + ' (' + CONVERT(varchar(10),COUNT(D1801.WL_ID)) + ')' AS "
            "CLASS_NAME, D1004.OID FROM D1004 LEFT OUTER JOIN D1801 ON D1004.CLASS_ID = D1801.CLASS_ID GROUP BY "
            "D1004.CLASS_ID, D1004.CLASS_NAME, D1004.OID ORDER BY D1004.OID, D1004.CLASS_ID",
        .deleteSql = "delete from d1004 Where class_id=%S",
        .record = withFields(
            records::categories(),
            {
                {.column = "CLASS_ID", .object = "t0", .caption = "类别编号", .upperCase = true},
                {.column = "CLASS_NAME", .object = "t1", .caption = "类别名称"},
                {.column = "CLASS_NOTE", .object = "t2", .caption = "备    注"},
            }),
        .card = {.caption = "类别资料设定",
                 .width = 387,
                 .height = 158,
                 .codeCaption = "类型编号",
                 .existsSql = "select * from D1004 where CLASS_id=",
                 .takenMessage = "类型编号已登记!",
                 .loadSql = "SELECT CLASS_ID, CLASS_NAME, CLASS_NOTE, OID FROM D1004 WHERE (CLASS_id ="},
        .noun = "类别",
        .guards = {usedBy("D1801", "CLASS_ID", QStringLiteral("商品")),
                   hasChildren("D1004", "OID", QStringLiteral("下级类别"))},
        .parentColumn = "OID",
    };
    return r;
}

const RegisterDescription &regionRegister()
{
    static const RegisterDescription r{
        .code = 111,
        .listSql = "SELECT  * from  D1002 ORDER BY  OID,ADDR_ID ",
        .deleteSql = "delete from d1002 Where ADDR_id=%S",
        .record = withFields(
            records::regions(),
            {
                {.column = "ADDR_ID", .object = "Edit1", .caption = "区域代号"},
                {.column = "ADDR_NAME", .object = "Edit3", .caption = "区域名称", .notBlank = true},
                {.column = "ADDR_GL", .object = "Edit4", .caption = "负 责 人", .notBlank = true},
                {.column = "ADDR_TEL", .object = "Edit5", .caption = "电    话"},
                {.column = "ADDR_ADDR", .object = "Edit6", .caption = "地    址"},
                {.column = "ADDR_NOTE", .object = "Edit7", .caption = "备    注"},
            }),
        .card = {.caption = "区域详细划分",
                 .width = 507,
                 .height = 235,
                 .codeCaption = "区域代号",
                 .existsSql = "select * from d1002 where addr_id=",
                 .takenMessage = "区域代号已登记!",
                 .trimUpdate = true,
                 .loadSql = "SELECT * FROM D1002 WHERE (D1002.addr_id ="},
        .noun = "区域",
        .guards = {usedBy("D1102", "ADDR_ID", QStringLiteral("客户")), usedBy("D1103", "ADDR_ID", QStringLiteral("供应商")),
                   hasChildren("D1002", "OID", QStringLiteral("下级区域"))},
        .parentColumn = "OID",
    };
    return r;
}

const RegisterDescription &warehouseRegister()
{
    static const RegisterDescription r{
        .code = 107,
        .listSql =
            "SELECT D1007.CK_ID, D1007.CK_NAME + ' (' + CONVERT(varchar(10),COUNT(D1802.WL_ID)) + ')' AS CK_NAME, "
            "D1007.OID FROM D1007 LEFT OUTER JOIN D1802 ON D1007.CK_ID = D1802.CK_ID GROUP BY D1007.CK_ID, "
            "D1007.CK_NAME, D1007.OID ORDER BY D1007.OID, D1007.CK_ID ",
        .deleteSql = "delete from d1007 Where ck_id=%S",
        .record = withFields(
            records::warehouses(),
            {
                {.column = "CK_ID", .object = "Edit1", .caption = "仓库代号"},
                {.column = "CK_NAME", .object = "Edit3", .caption = "仓库名称", .notBlank = true},
                {.column = "CK_GL", .object = "Edit4", .caption = "管 理 员", .notBlank = true},
                {.column = "CK_TEL", .object = "Edit5", .caption = "电    话"},
                {.column = "CK_ADDR", .object = "Edit6", .caption = "地    址"},
                {.column = "CK_NOTE", .object = "Edit7", .caption = "备    注"},
            }),
        .card = {.caption = "仓库基本资料",
                 .width = 491,
                 .height = 234,
                 .codeCaption = "仓库编号",
                 .existsSql = "select * from d1007 where ck_id=",
                 .takenMessage = "仓库编号已登记!",
                 .trimUpdate = true,
                 .loadSql = "SELECT D1007.* FROM D1007  WHERE (D1007.ck_id ="},
        .noun = "仓库",
        .guards = documentsUsing("CK_ID",
                                 {"D712", "D713", "D8102", "D8103", "D8202", "D8203", "D8300", "D8301", "D8302",
                                  "D8303", "D8304", "D8305", "D8401", "D8402", "D8403"},
                                 {usedBy("D1802", "CK_ID", QStringLiteral("商品库存")),
                                  usedBy("D701", "CK_ID", QStringLiteral("收银终端")),
                                  usedBy("D8303", "CK_ID_IN", QStringLiteral("调拨单")),
                                  hasChildren("D1007", "OID", QStringLiteral("下级仓库"))}),
        .parentColumn = "OID",
    };
    return r;
}

const RegisterDescription &departmentRegister()
{
    static const RegisterDescription r{
        .code = 108,
        .listSql = "SELECT BM_ID, BM_NAME, BM_ZG, BM_NOTE, OID FROM D1008 ORDER BY OID,BM_ID ",
        .deleteSql = "delete from d1008 Where BM_id=%S",
        .record = withFields(
            records::departments(),
            {
                {.column = "BM_ID", .object = "Edit1", .caption = "部门代号", .upperCase = true},
                {.column = "BM_NAME", .object = "Edit2", .caption = "部门名称", .notBlank = true},
                {.column = "BM_ZG", .object = "Edit3", .caption = "部门主管", .notBlank = true},
                {.column = "BM_NOTE", .object = "Edit4", .caption = "备    注"},
            }),
        .card = {.caption = "部门基本资料",
                 .width = 381,
                 .height = 189,
                 .codeCaption = "部门编号",
                 .existsSql = "select * from d1008 where bm_id=",
                 .takenMessage = "部门编号已登记!",
                 .loadSql = "SELECT BM_ID, BM_NAME, BM_ZG, BM_NOTE, OID FROM D1008 WHERE (BM_id ="},
        .noun = "部门",
        .guards = {usedBy("D1101", "BM_ID", QStringLiteral("职员")), usedBy("sys_user", "BM_ID", QStringLiteral("用户")),
                   hasChildren("D1008", "OID", QStringLiteral("下级部门"))},
        .parentColumn = "OID",
    };
    return r;
}

const std::vector<const RegisterDescription *> &treeRegisters()
{
    static const std::vector<const RegisterDescription *> all{&categoryRegister(), &regionRegister(), &warehouseRegister(),
                                                       &departmentRegister()};
    return all;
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
    for (const auto &r : rows)
        sql += tovix::basekit::warehouseRightInsert({.userId = r.userId, .warehouse = warehouse, .read = r.read, .write = r.write});
    return sql;
}

} // namespace tovix::base
