// The full card's save batch on the real schema: the unit grid's change log
// walked into SYS_DW calls and inserts, the grid checks, the main-unit guard,
// the barcode and warehouse-price batches.
#include "modules/base/common/item_card_logic.h"
#include "modules/base/tests/base_form_test.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/result_rows.h"

#include <functional>

using namespace tovix::base;
using namespace tovix::basekit;
using tovix::data::ClientDataSet;

namespace {

class ItemCardLogic : public tovix::testing::DbFormTest {
public:
    using DbFormTest::db;

protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        seed();
    }

    // A fresh database with the fixture (for each case of a table).
    void fresh()
    {
        grid.reset();
        units.reset();
        db.reset();
        db = std::make_unique<tovix::testing::TestDatabase>();
        sink->clear();
        seed();
    }

    void seed()
    {
        U_glo().G_UserId = "TEST";
        tovix::base::testing::seedCardBasics(*db);
        db->run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('03', '包')");
        db->run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('0002', '门店')");
        db->run("INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID, USER_ID, WL_YS, CHECK_KC, dwcount) "
                "VALUES ('A1', '可乐', '01', 'TEST', 1, 1, 2)");
        db->run("INSERT INTO D1801DW (WL_ID, DW_ID, T, ABASE, TM, SJ, VIPSJ, PFJ, CGJ) "
                "VALUES ('A1', '01', 1, 1, '6900001', 3, 2.8, 2.5, 2.1234)");
        db->run("INSERT INTO D1801DW (WL_ID, DW_ID, T, ABASE, TM, SJ, VIPSJ, PFJ, CGJ) "
                "VALUES ('A1', '02', 0, 12, '6900002', 33, 32, 30, 24)");
        caseAdw = db->value("SELECT ADW FROM D1801DW WHERE WL_ID='A1' AND DW_ID='02'");
        db->run("INSERT INTO D1801DWTM VALUES (" + caseAdw + ", '6900009')");
        db->run("INSERT INTO D1801DWSJ (ADW, CK_ID, SJ, VIPSJ) VALUES (" + caseAdw + ", '0001', 34, 33)");
        db->run("INSERT INTO D1802 (WL_ID, CK_ID, KC, CHECK_KC) VALUES ('A1', '0001', 5, 1)");
        units = std::make_unique<ClientDataSet>();
        grid = std::make_unique<ClientDataSet>();
        units->addField("DW_ID", tovix::data::FieldType::String, 2);
        units->addField("DW_NAME", tovix::data::FieldType::String, 20);
        units->createDataSet();
        units->loadFromResultSet(db->rows("select dw_id,dw_name from D1003"));
        defineUnitGrid(*grid, *units);
        loadUnitGrid(*grid, db->rows(itemUnitsSql("A1")), false);
    }

    ItemCardValues item() const
    {
        ItemCardValues v;
        v.number = "A1";
        v.name = QStringLiteral("可乐");
        v.category = "01";
        v.valid = true;
        v.negativeAllowed = true;
        return v;
    }

    // Saves A1 in multi-unit entry from the grid: "Y" or the error text.
    QString save(bool costShown = true)
    {
        ItemCardSaveContext ctx;
        ctx.mode = kModeEdit;
        ctx.userId = "TEST";
        ctx.costShown = costShown;
        ctx.multiUnit = true;
        ctx.unitCount = grid->recordCount();
        const QString unitSql = grid->changeCount() > 0 ? unitChangeSql("A1", grid->delta(), costShown) : QString();
        return ExecSql("101", "A1", kModeEdit, itemCardSaveSql(item(), ctx, unitSql));
    }

    // The item's units: unit, main, rate, barcode, retail, wholesale, purchase.
    tovix::testing::Rows unitRows()
    {
        return tovix::testing::rowsOf(db->rows(
            "SELECT DW_ID, CAST(T AS varchar), CAST(ABASE AS varchar), TM, CAST(SJ AS varchar), CAST(PFJ AS varchar), "
            "CAST(CGJ AS varchar) FROM D1801DW WHERE WL_ID='A1' ORDER BY DW_ID"));
    }

public:
    bool gotoUnit(const char *unit) { return grid->locate("DW_ID", QString::fromLatin1(unit)); }

    std::unique_ptr<ClientDataSet> units, grid;
    QString caseAdw;
};

using R = std::vector<QString>;
const R kBottle{"01", "1", "1.0000", "6900001", "3.0000", "2.5000", "2.1234"};
const R kCase{"02", "0", "12.0000", "6900002", "33.0000", "30.0000", "24.0000"};

TEST_F(ItemCardLogic, TheUnitGridIsSavedFromItsChangeLog)
{
    const struct {
        const char *what;
        std::function<void(ItemCardLogic &)> change;
        std::vector<R> rows;
        int extraBarcodes, warehousePrices; // of the case unit
    } cases[] = {
        {"no change", [](ItemCardLogic &) {}, {kBottle, kCase}, 1, 1},
        {"one price changed keeps the others",
         [](ItemCardLogic &t) {
             t.gotoUnit("01");
             t.grid->edit();
             t.grid->fieldByName("SJ")->setAsFloat(3.5);
             t.grid->post();
         },
         {{"01", "1", "1.0000", "6900001", "3.5000", "2.5000", "2.1234"}, kCase}, 1, 1},
        {"a row added",
         [](ItemCardLogic &t) {
             t.units->locate("DW_ID", "03");
             appendUnitRow(*t.grid, *t.units);
             t.grid->edit();
             t.grid->fieldByName("ABASE")->setAsFloat(6);
             t.grid->fieldByName("TM")->setAsString("6900003");
             t.grid->fieldByName("SJ")->setAsFloat(17);
             t.grid->post();
         },
         {kBottle, kCase, {"03", "0", "6.0000", "6900003", "17.0000", "0.0000", "0.0000"}}, 1, 1},
        {"a row removed with its barcodes and prices",
         [](ItemCardLogic &t) {
             t.gotoUnit("02");
             t.grid->deleteRecord();
         },
         {kBottle}, 0, 0},
        {"a row changed, then removed",
         [](ItemCardLogic &t) {
             t.gotoUnit("02");
             t.grid->edit();
             t.grid->fieldByName("SJ")->setAsFloat(1);
             t.grid->post();
             t.grid->deleteRecord();
         },
         {kBottle}, 0, 0},
        {"a row added and removed before saving",
         [](ItemCardLogic &t) {
             appendUnitRow(*t.grid, *t.units);
             t.grid->deleteRecord();
         },
         {kBottle, kCase}, 1, 1},
        {"the main unit moved",
         [](ItemCardLogic &t) {
             t.gotoUnit("01");
             t.grid->edit();
             t.grid->fieldByName("T")->setAsBoolean(false);
             t.grid->fieldByName("ABASE")->setAsFloat(0.0833);
             t.grid->post();
             t.gotoUnit("02");
             t.grid->edit();
             t.grid->fieldByName("T")->setAsBoolean(true);
             t.grid->fieldByName("ABASE")->setAsFloat(1);
             t.grid->post();
         },
         {{"01", "0", "0.0833", "6900001", "3.0000", "2.5000", "2.1234"},
          {"02", "1", "1.0000", "6900002", "33.0000", "30.0000", "24.0000"}}, 1, 1},
        {"a barcode cleared is stored empty",
         [](ItemCardLogic &t) {
             t.gotoUnit("02");
             t.grid->edit();
             t.grid->fieldByName("TM")->clear();
             t.grid->post();
         },
         {kBottle, {"02", "0", "12.0000", "", "33.0000", "30.0000", "24.0000"}}, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.change(*this);
        const int history = db->count("SELECT COUNT(*) FROM d1801b WHERE WL_ID='A1'");
        EXPECT_EQ(save(), "Y");
        EXPECT_EQ(tovix::testing::show(unitRows()), tovix::testing::show(c.rows));
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DWTM WHERE ADW=" + caseAdw), c.extraBarcodes);
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DWSJ WHERE ADW=" + caseAdw), c.warehousePrices);
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM d1801b WHERE WL_ID='A1'"), history + 1);
        EXPECT_EQ(db->count("SELECT dwcount FROM D1801 WHERE WL_ID='A1'"), int(c.rows.size()));
    }
}

TEST_F(ItemCardLogic, AFailingUnitStatementLeavesEverythingAsItWas)
{
    const struct {
        const char *what;
        std::function<void(ItemCardLogic &)> change;
        QString error;
    } cases[] = {
        {"a unit a document uses is removed",
         [](ItemCardLogic &t) {
             t.db->run("INSERT INTO D8101A (NOID, WL_ID, ADW) VALUES ('X1', 'A1', " + t.caseAdw + ")");
             t.gotoUnit("02");
             t.grid->deleteRecord();
         },
         QStringLiteral("该计量单位已被业务单据使用,不能删除!")},
        {"a second main unit",
         [](ItemCardLogic &t) {
             t.gotoUnit("02");
             t.grid->edit();
             t.grid->fieldByName("T")->setAsBoolean(true);
             t.grid->post();
         },
         QStringLiteral("当您把一个已引用的主单位替换时会出现此错误!请把主单位还原回更改前的值")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.change(*this);
        gotoUnit("01");
        grid->edit();
        grid->fieldByName("SJ")->setAsFloat(9);
        grid->post();
        EXPECT_TRUE(save().contains(c.error));
        EXPECT_EQ(tovix::testing::show(unitRows()), tovix::testing::show({kBottle, kCase}));
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM d1801b"), 0);
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DWTM WHERE ADW=" + caseAdw), 1);
    }
}

TEST_F(ItemCardLogic, WithoutTheCostRightThePurchasePriceIsNeverWritten)
{
    // A changed row passes its stored price on; a new row gets 0.
    gotoUnit("01");
    grid->edit();
    grid->fieldByName("SJ")->setAsFloat(4);
    grid->fieldByName("CGJ")->setAsFloat(9);
    grid->post();
    units->locate("DW_ID", "03");
    appendUnitRow(*grid, *units);
    grid->edit();
    grid->fieldByName("CGJ")->setAsFloat(9);
    grid->post();
    EXPECT_EQ(save(false), "Y");
    EXPECT_EQ(db->value("SELECT CAST(SJ AS varchar) + '|' + CAST(CGJ AS varchar) FROM D1801DW WHERE WL_ID='A1' AND DW_ID='01'"),
              "4.0000|2.1234");
    EXPECT_EQ(db->value("SELECT CAST(CGJ AS varchar) FROM D1801DW WHERE WL_ID='A1' AND DW_ID='03'"), "0.0000");
}

TEST_F(ItemCardLogic, TheGridIsCheckedBeforeAnythingIsSent)
{
    const struct {
        const char *what;
        std::function<void(ItemCardLogic &)> change;
        QString message; // empty: passes
    } cases[] = {
        {"an empty grid",
         [](ItemCardLogic &t) {
             while (!t.grid->isEmpty())
                 t.grid->deleteRecord();
         },
         QStringLiteral("请在表格最少输入一种单位,且至少要标志一个主单位!")},
        {"two main units",
         [](ItemCardLogic &t) {
             t.gotoUnit("02");
             t.grid->edit();
             t.grid->fieldByName("T")->setAsBoolean(true);
             t.grid->post();
         },
         QStringLiteral("每一商品必须定义一个主单位!,不可定义多个,也不可没有")},
        {"no main unit",
         [](ItemCardLogic &t) {
             t.gotoUnit("01");
             t.grid->edit();
             t.grid->fieldByName("T")->setAsBoolean(false);
             t.grid->post();
         },
         QStringLiteral("每一商品必须定义一个主单位!,不可定义多个,也不可没有")},
        {"main rate 1.0001",
         [](ItemCardLogic &t) {
             t.gotoUnit("01");
             t.grid->edit();
             t.grid->fieldByName("ABASE")->setAsFloat(1.0001);
             t.grid->post();
         },
         QStringLiteral("主单位的转换率应该是  1  ,请更正!")},
        {"main rate 1.00004",
         [](ItemCardLogic &t) {
             t.gotoUnit("01");
             t.grid->edit();
             t.grid->fieldByName("ABASE")->setAsFloat(1.00004);
             t.grid->post();
         },
         {}},
        {"one rate twice",
         [](ItemCardLogic &t) {
             t.gotoUnit("02");
             t.grid->edit();
             t.grid->fieldByName("ABASE")->setAsFloat(1);
             t.grid->post();
         },
         QStringLiteral("dup")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.change(*this);
        bool refused = false;
        try {
            checkUnitGrid(*grid);
        } catch (const tovix::SilentAbort &) {
            refused = true;
        }
        EXPECT_EQ(refused, !c.message.isEmpty());
        if (refused && c.message != "dup") {
            EXPECT_EQ(sink->lastText(), c.message);
        }
        if (c.message == "dup") {
            EXPECT_FALSE(sink->messages().empty());
        }
    }
}

TEST_F(ItemCardLogic, ACopyInsertsTheSourcesUnitsUnderItsOwnNumber)
{
    ClientDataSet copy;
    defineUnitGrid(copy, *units);
    loadUnitGrid(copy, db->rows(itemUnitsSql("A1")), true);
    ASSERT_EQ(copy.recordCount(), 2);
    EXPECT_EQ(copy.fieldByName("ADDFLAG")->asInteger(), 1);
    EXPECT_TRUE(copy.fieldByName("adw")->isNull());
    EXPECT_EQ(copy.fieldByName("dw_name")->asString(), QStringLiteral("瓶"));
    ItemCardValues v = item();
    v.number = "A2";
    ItemCardSaveContext ctx;
    ctx.mode = kModeCopyAdd;
    ctx.userId = "TEST";
    ctx.multiUnit = true;
    ctx.unitCount = copy.recordCount();
    EXPECT_EQ(ExecSql("101", "A2", kModeCopyAdd, itemCardSaveSql(v, ctx, unitChangeSql("A2", copy.delta(), true))), "Y");
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM D1801DW WHERE WL_ID='A2' AND TM IN ('6900001', '6900002')"), "2");
    EXPECT_EQ(tovix::testing::show(unitRows()), tovix::testing::show({kBottle, kCase}));
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DWTM WHERE ADW=" + caseAdw), 1);
}

TEST_F(ItemCardLogic, SingleUnitSaves)
{
    const struct {
        const char *what;
        QString mode;
        bool costShown;
        const char *barcode;
        QString unitRow; // DW_ID|TM|SJ|PFJ|CGJ of the main unit
    } cases[] = {
        {"edit", kModeEdit, true, "6900008", "01|6900008|4.0000|3.0000|1.5000"},
        {"edit without the cost right", kModeEdit, false, "6900008", "01|6900008|4.0000|3.0000|2.1234"},
        {"add", kModeAdd, true, "0", "01||4.0000|3.0000|1.5000"},
        {"add without the cost right", kModeAdd, false, "", "01||4.0000|3.0000|0.0000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ItemCardValues v = item();
        if (c.mode == kModeAdd)
            v.number = "B1";
        v.unit = "01";
        v.barcode = c.barcode;
        v.sj = 4;
        v.pfj = 3;
        v.cgj = 1.5;
        ItemCardSaveContext ctx;
        ctx.mode = c.mode;
        ctx.userId = "TEST";
        ctx.costShown = c.costShown;
        ctx.unitCount = 1;
        EXPECT_EQ(ExecSql("101", v.number, c.mode, itemCardSaveSql(v, ctx)), "Y");
        EXPECT_EQ(db->value("SELECT DW_ID + '|' + TM + '|' + CAST(SJ AS varchar) + '|' + CAST(PFJ AS varchar) + '|' + "
                            "CAST(CGJ AS varchar) FROM D1801DW WHERE T=1 AND WL_ID='" + v.number + "'"),
                  c.unitRow);
        if (c.mode == kModeAdd) {
            EXPECT_EQ(db->value("SELECT CAST(CHECK_KC AS varchar) + CK_ID FROM D1802 WHERE WL_ID='B1'"), "10001");
            EXPECT_EQ(db->count("SELECT COUNT(*) FROM d1801b"), 0);
        } else {
            EXPECT_EQ(db->count("SELECT COUNT(*) FROM d1801b WHERE WL_ID='A1' AND EDATE IS NOT NULL"), 1);
        }
    }
}

TEST_F(ItemCardLogic, ExtraBarcodesReplaceTheUnitsRows)
{
    const struct {
        const char *what;
        QStringList lines;
        bool refused;
        QStringList stored;
    } cases[] = {
        {"lines trimmed, empty ones skipped", {" 111 ", "", "222", "   "}, false, {"111", "222"}},
        {"nothing left", {""}, false, {}},
        {"a line of 30 characters", {QString(30, u'7')}, false, {QString(30, u'7')}},
        {"a line of 31 characters", {"111", QString(31, u'7')}, true, {"6900009"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const auto sql = extraBarcodesSaveSql(caseAdw, c.lines);
        EXPECT_EQ(!sql, c.refused);
        if (sql) {
            EXPECT_EQ(ExecSql("101", caseAdw, kModeEdit, *sql), "Y");
        }
        QStringList stored;
        for (const auto &r : db->rows("SELECT TM FROM D1801DWTM WHERE ADW=" + caseAdw + " ORDER BY TM").rows)
            stored << r[0].toString();
        EXPECT_EQ(stored, c.stored);
    }
}

TEST_F(ItemCardLogic, WarehousePricesKeepOnlyPairsOfRealPrices)
{
    const struct {
        const char *what;
        QVariant sj, vipsj;
        bool stored;
    } cases[] = {
        {"both prices", 5.5, 5.2, true},
        {"retail 0", 0.0, 5.2, false},
        {"member 0.00 as text", 5.5, QString("0.00"), false},
        {"member empty", 5.5, QVariant(), false},
        {"retail empty", QVariant(), 5.2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const QString sql = warehousePricesSaveSql(caseAdw, {{"0001", 6, 5}, {"0002", c.sj, c.vipsj}});
        EXPECT_EQ(ExecSql("101", caseAdw, kModeEdit, sql), "Y");
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DWSJ WHERE ADW=" + caseAdw + " AND CK_ID='0001' AND SJ=6"), 1);
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DWSJ WHERE ADW=" + caseAdw + " AND CK_ID='0002'"), c.stored ? 1 : 0);
    }
}

TEST(ItemNumbering, GroupOfTheNumber)
{
    EXPECT_EQ(numberingGroup(false, ""), QString());
    EXPECT_EQ(numberingGroup(false, "01"), QString());
    EXPECT_EQ(numberingGroup(true, " 01 "), QString("01"));
    EXPECT_EQ(numberingGroup(true, " "), std::nullopt);
}

} // namespace
