// Deleting a register row that other rows use: every register's delete, as
// its list sends it, on the real schema. A used row is refused with what
// uses it and the whole batch deletes nothing; an unused row deletes.
#include "modules/base/partners/cash_bank_logic.h"
#include "modules/base/registers/flat_register.h"
#include "modules/base/trees/tree_register.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/sqltext/sql_literal.h"
#include "tests/support/form_testing/form_test.h"

using namespace tovix::base;
using tovix::testing::DbFormTest;

namespace {

struct Register {
    QString deleteTemplate;
    const char *table;
    const char *key;
    const char *row; // inserts a row with the key %1
};

const Register &units()
{
    static const Register r{deleteTemplate(unitRegister()), "D1003", "DW_ID",
                            "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('%1', '箱')"};
    return r;
}
const Register &staff()
{
    static const Register r{deleteTemplate(staffRegister()), "D1101", "YW_ID",
                            "INSERT INTO D1101 (YW_ID, YW_NAME) VALUES ('%1', '张三')"};
    return r;
}
const Register &deliveries()
{
    static const Register r{deleteTemplate(deliveryRegister()), "D1011", "SEND_ID",
                            "INSERT INTO D1011 (SEND_ID, SEND_NAME) VALUES ('%1', '自提')"};
    return r;
}
const Register &payments()
{
    static const Register r{deleteTemplate(paymentRegister()), "D1012", "FF_ID",
                            "INSERT INTO D1012 (FF_ID, FF_NAME) VALUES ('%1', '月结')"};
    return r;
}
const Register &currencies()
{
    static const Register r{deleteTemplate(currencyRegister()), "D1001", "HB_ID",
                            "INSERT INTO D1001 (HB_ID, HB_NAME) VALUES ('%1', '美元')"};
    return r;
}
const Register &categories()
{
    static const Register r{deleteTemplate(categoryRegister()), "D1004", "CLASS_ID",
                            "INSERT INTO D1004 (CLASS_ID, CLASS_NAME, OID) VALUES ('%1', '饮料', 'Z')"};
    return r;
}
const Register &regions()
{
    static const Register r{deleteTemplate(regionRegister()), "D1002", "ADDR_ID",
                            "INSERT INTO D1002 (ADDR_ID, ADDR_NAME, OID) VALUES ('%1', '华南', 'Z')"};
    return r;
}
const Register &warehouses()
{
    static const Register r{deleteTemplate(warehouseRegister()), "D1007", "CK_ID",
                            "INSERT INTO D1007 (CK_ID, CK_NAME, OID) VALUES ('%1', '总仓', 'Z')"};
    return r;
}
const Register &departments()
{
    static const Register r{deleteTemplate(departmentRegister()), "D1008", "BM_ID",
                            "INSERT INTO D1008 (BM_ID, BM_NAME, OID) VALUES ('%1', '财务', 'Z')"};
    return r;
}
const Register &accounts()
{
    static const Register r{cashBankDeleteTemplate(), "D1010", "JY_ID",
                            "INSERT INTO D1010 (JY_ID, JY_NAME, CLASSID) VALUES ('%1', '工行', 1)"};
    return r;
}

class RegisterDelete : public DbFormTest {
protected:
    QString remove(const Register &reg, const QStringList &keys)
    {
        return calls->execSql(QStringLiteral("100"), keys.first(), QStringLiteral("D"),
                              tovix::basekit::deleteBatch(reg.deleteTemplate, keys));
    }
    int count(const Register &reg, const QString &key)
    {
        return db->count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2='%3'")
                             .arg(QLatin1String(reg.table), QLatin1String(reg.key), key));
    }
};

TEST_F(RegisterDelete, ARowInUseIsRefusedWithWhatUsesItAndNothingIsDeleted)
{
    // Each case's row has its own key, so the uses of one case leave the
    // others alone. "" as the row: the row is there already.
    const struct {
        const Register *reg;
        const char *key;
        const char *use;
        const char *message;
        bool seeded = false;
    } cases[] = {
        {&units(), "X1", "INSERT INTO D1801DW (WL_ID, DW_ID) VALUES ('W1', 'X1')", "单位【X1】已被商品使用,不能删除!"},
        {&categories(), "X1", "INSERT INTO D1801 (WL_ID, CLASS_ID) VALUES ('W1', 'X1')",
         "类别【X1】已被商品使用,不能删除!"},
        {&categories(), "X2", "INSERT INTO D1004 (CLASS_ID, CLASS_NAME, OID) VALUES ('X2A', '果汁', 'X2')",
         "类别【X2】有下级类别,不能删除!"},
        {&regions(), "X1", "INSERT INTO D1102 (KH_GYS_ID, ADDR_ID) VALUES ('K1', 'X1')",
         "区域【X1】已被客户使用,不能删除!"},
        {&regions(), "X2", "INSERT INTO D1103 (KH_GYS_ID, ADDR_ID) VALUES ('G1', 'X2')",
         "区域【X2】已被供应商使用,不能删除!"},
        {&regions(), "X3", "INSERT INTO D1002 (ADDR_ID, ADDR_NAME, OID) VALUES ('X3A', '广州', 'X3')",
         "区域【X3】有下级区域,不能删除!"},
        {&departments(), "X1", "INSERT INTO D1101 (YW_ID, BM_ID) VALUES ('Y1', 'X1')",
         "部门【X1】已被职员使用,不能删除!"},
        {&departments(), "X2", "INSERT INTO sys_user (USER_ID, BM_ID) VALUES ('U1', 'X2')",
         "部门【X2】已被用户使用,不能删除!"},
        {&departments(), "X3", "INSERT INTO D1008 (BM_ID, BM_NAME, OID) VALUES ('X3A', '会计', 'X3')",
         "部门【X3】有下级部门,不能删除!"},
        {&warehouses(), "X1", "INSERT INTO D1802 (WL_ID, CK_ID) VALUES ('W1', 'X1')",
         "仓库【X1】已被商品库存使用,不能删除!"},
        {&warehouses(), "X2", "INSERT INTO D701 (ZD_ID, CK_ID) VALUES ('001', 'X2')",
         "仓库【X2】已被收银终端使用,不能删除!"},
        {&warehouses(), "X3", "INSERT INTO D712 (NOID, CK_ID) VALUES ('N01', 'X3')",
         "仓库【X3】已被POS销售单使用,不能删除!"},
        {&warehouses(), "X4", "INSERT INTO D713 (NOID, CK_ID) VALUES ('N02', 'X4')",
         "仓库【X4】已被POS日结单使用,不能删除!"},
        {&warehouses(), "X5", "INSERT INTO D8102 (NOID, CK_ID) VALUES ('N03', 'X5')",
         "仓库【X5】已被销售单使用,不能删除!"},
        {&warehouses(), "X6", "INSERT INTO D8103 (NOID, CK_ID) VALUES ('N04', 'X6')",
         "仓库【X6】已被销售退货单使用,不能删除!"},
        {&warehouses(), "X7", "INSERT INTO D8202 (NOID, CK_ID) VALUES ('N05', 'X7')",
         "仓库【X7】已被采购收货单使用,不能删除!"},
        {&warehouses(), "X8", "INSERT INTO D8203 (NOID, CK_ID) VALUES ('N06', 'X8')",
         "仓库【X8】已被采购退货单使用,不能删除!"},
        {&warehouses(), "X9", "INSERT INTO D8300 (NOID, CK_ID) VALUES ('N07', 'X9')",
         "仓库【X9】已被盘点录入单使用,不能删除!"},
        {&warehouses(), "XA", "INSERT INTO D8301 (NOID, CK_ID) VALUES ('N08', 'XA')",
         "仓库【XA】已被盘点单使用,不能删除!"},
        {&warehouses(), "XB", "INSERT INTO D8302 (NOID, CK_ID) VALUES ('N09', 'XB')",
         "仓库【XB】已被报废单使用,不能删除!"},
        {&warehouses(), "XC", "INSERT INTO D8303 (NOID, CK_ID) VALUES ('N10', 'XC')",
         "仓库【XC】已被调拨单使用,不能删除!"},
        {&warehouses(), "XD", "INSERT INTO D8303 (NOID, CK_ID, CK_ID_IN) VALUES ('N11', '01', 'XD')",
         "仓库【XD】已被调拨单使用,不能删除!"},
        {&warehouses(), "XE", "INSERT INTO D8304 (NOID, CK_ID) VALUES ('N12', 'XE')",
         "仓库【XE】已被组装单使用,不能删除!"},
        {&warehouses(), "XF", "INSERT INTO D8305 (NOID, CK_ID) VALUES ('N13', 'XF')",
         "仓库【XF】已被拆分单使用,不能删除!"},
        {&warehouses(), "XG", "INSERT INTO D8401 (NOID, CK_ID) VALUES ('N14', 'XG')",
         "仓库【XG】已被领料单使用,不能删除!"},
        {&warehouses(), "XH", "INSERT INTO D8402 (NOID, CK_ID) VALUES ('N15', 'XH')",
         "仓库【XH】已被退料单使用,不能删除!"},
        {&warehouses(), "XI", "INSERT INTO D8403 (NOID, CK_ID) VALUES ('N16', 'XI')",
         "仓库【XI】已被商品入仓单使用,不能删除!"},
        {&warehouses(), "XJ", "INSERT INTO D1007 (CK_ID, CK_NAME, OID) VALUES ('XJA', '分仓', 'XJ')",
         "仓库【XJ】有下级仓库,不能删除!"},
        {&staff(), "X1", "INSERT INTO D712 (NOID, YW_ID) VALUES ('N17', 'X1')", "职员【X1】已被POS销售单使用,不能删除!"},
        {&staff(), "X2", "INSERT INTO D8100 (NOID, YW_ID) VALUES ('N18', 'X2')", "职员【X2】已被销售报价单使用,不能删除!"},
        {&staff(), "X3", "INSERT INTO D8101 (NOID, YW_ID) VALUES ('N19', 'X3')", "职员【X3】已被销售订单使用,不能删除!"},
        {&staff(), "X4", "INSERT INTO D8102 (NOID, YW_ID) VALUES ('N20', 'X4')", "职员【X4】已被销售单使用,不能删除!"},
        {&staff(), "X5", "INSERT INTO D8103 (NOID, YW_ID) VALUES ('N21', 'X5')", "职员【X5】已被销售退货单使用,不能删除!"},
        {&staff(), "X6", "INSERT INTO D8201 (NOID, YW_ID) VALUES ('N22', 'X6')", "职员【X6】已被采购订单使用,不能删除!"},
        {&staff(), "X7", "INSERT INTO D8202 (NOID, YW_ID) VALUES ('N23', 'X7')", "职员【X7】已被采购收货单使用,不能删除!"},
        {&staff(), "X8", "INSERT INTO D8203 (NOID, YW_ID) VALUES ('N24', 'X8')", "职员【X8】已被采购退货单使用,不能删除!"},
        {&deliveries(), "X1", "INSERT INTO D1102 (KH_GYS_ID, SEND_ID) VALUES ('K2', 'X1')",
         "送货方式【X1】已被客户使用,不能删除!"},
        {&deliveries(), "X2", "INSERT INTO D1103 (KH_GYS_ID, SEND_ID) VALUES ('G2', 'X2')",
         "送货方式【X2】已被供应商使用,不能删除!"},
        {&deliveries(), "X3", "INSERT INTO D8100 (NOID, SEND_ID) VALUES ('N25', 'X3')",
         "送货方式【X3】已被销售报价单使用,不能删除!"},
        {&deliveries(), "X4", "INSERT INTO D8101 (NOID, SEND_ID) VALUES ('N26', 'X4')",
         "送货方式【X4】已被销售订单使用,不能删除!"},
        {&deliveries(), "X5", "INSERT INTO D8102 (NOID, SEND_ID) VALUES ('N27', 'X5')",
         "送货方式【X5】已被销售单使用,不能删除!"},
        {&deliveries(), "X6", "INSERT INTO D8201 (NOID, SEND_ID) VALUES ('N28', 'X6')",
         "送货方式【X6】已被采购订单使用,不能删除!"},
        {&deliveries(), "X7", "INSERT INTO D8202 (NOID, SEND_ID) VALUES ('N29', 'X7')",
         "送货方式【X7】已被采购收货单使用,不能删除!"},
        {&payments(), "X1", "INSERT INTO D8100 (NOID, FF_ID) VALUES ('N30', 'X1')",
         "付款方式【X1】已被销售报价单使用,不能删除!"},
        {&payments(), "X2", "INSERT INTO D8101 (NOID, FF_ID) VALUES ('N31', 'X2')",
         "付款方式【X2】已被销售订单使用,不能删除!"},
        {&payments(), "X3", "INSERT INTO D8201 (NOID, FF_ID) VALUES ('N32', 'X3')",
         "付款方式【X3】已被采购订单使用,不能删除!"},
        {&accounts(), "0", "", "帐户【0】是系统使用的帐户,不能删除!", true},
        {&accounts(), "X1", "INSERT INTO D631 (NOID, JY_ID) VALUES ('N33', 'X1')", "帐户【X1】已被收款单使用,不能删除!"},
        {&accounts(), "X2", "INSERT INTO D641 (NOID, JY_ID) VALUES ('N34', 'X2')", "帐户【X2】已被付款单使用,不能删除!"},
        {&accounts(), "X3", "INSERT INTO D8102 (NOID, JY_ID) VALUES ('N35', 'X3')", "帐户【X3】已被销售单使用,不能删除!"},
        {&accounts(), "X4", "INSERT INTO D8103 (NOID, JY_ID) VALUES ('N36', 'X4')",
         "帐户【X4】已被销售退货单使用,不能删除!"},
        {&accounts(), "X5", "INSERT INTO D8202 (NOID, JY_ID) VALUES ('N37', 'X5')",
         "帐户【X5】已被采购收货单使用,不能删除!"},
        {&accounts(), "X6", "INSERT INTO D8203 (NOID, JY_ID) VALUES ('N38', 'X6')",
         "帐户【X6】已被采购退货单使用,不能删除!"},
    };
    for (const auto &c : cases) {
        const Register &reg = *c.reg;
        SCOPED_TRACE(c.message);
        if (!c.seeded)
            db->run(QString::fromUtf8(reg.row).arg(QLatin1String(c.key)));
        if (*c.use)
            db->run(QString::fromUtf8(c.use));
        // Alone, and after an unused row in the same batch.
        db->run(QString::fromUtf8(reg.row).arg(QStringLiteral("U")));
        for (const QStringList &keys : {QStringList{c.key}, QStringList{QStringLiteral("U"), c.key}}) {
            const QString r = remove(reg, keys);
            EXPECT_TRUE(r.contains(QString::fromUtf8(c.message))) << r.toStdString();
            EXPECT_EQ(count(reg, c.key), 1);
            EXPECT_EQ(count(reg, QStringLiteral("U")), 1);
        }
        ASSERT_EQ(remove(reg, {QStringLiteral("U")}), "Y");
    }
}

TEST_F(RegisterDelete, AnUnusedRowDeletes)
{
    // A currency is named by no other table.
    for (const Register *reg : {&units(), &staff(), &deliveries(), &payments(), &currencies(), &categories(),
                                &regions(), &warehouses(), &departments(), &accounts()}) {
        SCOPED_TRACE(reg->table);
        db->run(QString::fromUtf8(reg->row).arg(QStringLiteral("X1")));
        db->run(QString::fromUtf8(reg->row).arg(QStringLiteral("X2")));
        EXPECT_EQ(remove(*reg, {QStringLiteral("X1"), QStringLiteral("X2")}), "Y");
        EXPECT_EQ(count(*reg, QStringLiteral("X1")) + count(*reg, QStringLiteral("X2")), 0);
    }
}

// Codes may hold the template's own marks: "%s" and "%" are keys like others.
TEST_F(RegisterDelete, CodesHoldingPercentMarksDelete)
{
    const QStringList keys{QStringLiteral("%s"), QStringLiteral("%%"), QStringLiteral("5%")}; // codes compare without case: %S is %s
    for (const QString &key : keys)
        db->run(QString::fromUtf8(units().row).arg(key));
    db->run(QStringLiteral("INSERT INTO D1801DW (WL_ID, DW_ID) VALUES ('W1', '%s')"));
    const QString r = remove(units(), {QStringLiteral("%s")});
    EXPECT_TRUE(r.contains(QStringLiteral("单位【%s】已被商品使用,不能删除!"))) << r.toStdString();
    EXPECT_EQ(count(units(), QStringLiteral("%s")), 1);
    db->run(QStringLiteral("DELETE FROM D1801DW"));
    EXPECT_EQ(remove(units(), keys), "Y");
    for (const QString &key : keys)
        EXPECT_EQ(count(units(), key), 0) << key.toStdString();
}

// The refusal names the code as it is stored, whatever marks or quotes it holds.
TEST_F(RegisterDelete, ARefusalNamesTheCodeAsStored)
{
    // Units' codes are two long.
    for (const QString &key : {QStringLiteral("%s"), QStringLiteral("5%"), QStringLiteral("%d"), QStringLiteral("'1"),
                              QStringLiteral("'%")}) {
        SCOPED_TRACE(key.toStdString());
        const QString quoted = tovix::sqltext::QuotedStr(key);
        db->run(QStringLiteral("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES (%1, '箱')").arg(quoted));
        db->run(QStringLiteral("INSERT INTO D1801DW (WL_ID, DW_ID) VALUES ('W1', %1)").arg(quoted));
        EXPECT_EQ(remove(units(), {key}), QStringLiteral("单位【") + key + QStringLiteral("】已被商品使用,不能删除!"));
        EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM D1003 WHERE DW_ID=%1").arg(quoted)), 1);
        db->run(QStringLiteral("DELETE FROM D1801DW; DELETE FROM D1003"));
    }
}

} // namespace
