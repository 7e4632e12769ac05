// The in/out reports' calls, condition texts, prices, column choice, Tab rule
// and the detail's warehouse rule, without a window.
#include "modules/stock/inout/inout_logic.h"

#include <gtest/gtest.h>

using namespace tovix::stock;

namespace {

// Options for March 2024 with every other field at its default, so ck2 is ZZZZZZ and onlyMoved is
// on.
InOutOptions march()
{
    return {.from = QDate(2024, 3, 1), .to = QDate(2024, 3, 31)};
}

TEST(InOutCalls, QueriesOfTheOptions)
{
    // Each case pairs a descriptor and its options with the exact call text expected.
    struct Case {
        const InOutDescriptor *d;
        InOutOptions o;
        QString sql;
    };
    // The spaces and the quote check trimming and quote doubling in both item bounds, and the
    // typed item suppresses @param1.
    InOutOptions item = march();
    item.item = " A'1 ";
    // With onlyMoved off and no item, the call ends right after the warehouse codes.
    InOutOptions notOnlyMoved = march();
    notOnlyMoved.onlyMoved = false;
    // A quote in ck2 checks quoting of warehouse codes, and the rights check appends @CheckCk and
    // the quoted user id last.
    InOutOptions rights = march();
    rights.ck1 = "01";
    rights.ck2 = "0'2";
    rights.checkCk = true;
    rights.userId = "U1";
    const Case cases[] = {
        {&classesReport(), march(),
         "EXEC SYS_ZM @BDATE='2024-03-01',@EDATE='2024-04-01',@ck_id1='',@ck_id2='ZZZZZZ',@param1=1"},
        {&summaryReport(), item,
         "EXEC SYS_ZM @BDATE='2024-03-01',@EDATE='2024-04-01',@ck_id1='',@ck_id2='ZZZZZZ',@wl_id1='A''1',"
         "@wl_id2='A''1'"},
        {&summaryReport(), notOnlyMoved, "EXEC SYS_ZM @BDATE='2024-03-01',@EDATE='2024-04-01',@ck_id1='',@ck_id2='ZZZZZZ'"},
        {&movementReport(), item,
         "EXEC SYS_ZM @param=1,@BDATE='2024-03-01',@EDATE='2024-04-01',@ck_id1='',@ck_id2='ZZZZZZ',"
         "@WL_ID1='A''1',@WL_ID2='A''1'"},
        {&movementReport(), rights,
         "EXEC SYS_ZM @param=1,@BDATE='2024-03-01',@EDATE='2024-04-01',@ck_id1='01',@ck_id2='0''2',@param1=1,"
         "@CheckCk=1,@userid='U1'"},
    };
    // Calls are compared as whole strings, so parameter order and spelling both matter.
    for (const Case &c : cases)
        EXPECT_EQ(inOutQuery(*c.d, c.o), c.sql);
    // The cost flag is appended only for 253 and 254, as 1 or 0.
    EXPECT_EQ(withCostFlag(classesReport(), "Q", true), "Q");
    EXPECT_EQ(withCostFlag(summaryReport(), "Q", false), "Q,@param2=0");
    EXPECT_EQ(withCostFlag(movementReport(), "Q", true), "Q,@param2=1");
}

TEST(InOutCalls, ConditionTextsAndTheirWarehousePart)
{
    struct Case {
        const InOutDescriptor *d;
        QString ck1, ck2, item, text;
    };
    const QString dates = " ●帐目日期:03-01 至 03-31 (31天)";
    // The warehouse part follows each report's rule: 253 needs both codes, while 254 needs a first
    // code and a second that is not ZZZZZZ.
    const Case cases[] = {
        {&classesReport(), "", "ZZZZZZ", "", dates},
        {&summaryReport(), "01", "ZZZZZZ", "", dates + "  ●仓库从:01 至 ZZZZZZ"},
        {&summaryReport(), "01", "", "", dates},
        {&movementReport(), "01", "ZZZZZZ", "", dates},
        {&movementReport(), "", "02", "", dates},
        {&movementReport(), "01", "02", "A", dates + "  ●商品编号:=A  ●仓库从:01 至 02"},
    };
    for (const Case &c : cases) {
        InOutOptions o = march();
        o.ck1 = c.ck1;
        o.ck2 = c.ck2;
        o.item = c.item;
        EXPECT_EQ(inOutCondition(*c.d, o), c.text) << c.d->code << " " << c.ck1.toStdString();
    }
}

TEST(InOutCalls, PricesColumnsAndTheDetailsWarehouses)
{
    // A zero money or quantity yields no price; an average stays unrounded, while a unit price is
    // rounded to four places.
    EXPECT_FALSE(averagePrice(0, 3));
    EXPECT_FALSE(averagePrice(5, 0));
    EXPECT_DOUBLE_EQ(*averagePrice(10, 3), 10.0 / 3);
    EXPECT_FALSE(unitPrice(0, 3));
    EXPECT_DOUBLE_EQ(*unitPrice(10, 3), 3.3333);
    EXPECT_DOUBLE_EQ(*unitPrice(2, 3), 0.6667);

    // A positive sum always shows the column; a zero or negative sum shows it only when
    // showAllDate is off.
    EXPECT_TRUE(movementColumnShown(2, true));
    EXPECT_FALSE(movementColumnShown(0, true));
    EXPECT_FALSE(movementColumnShown(-1, true));
    EXPECT_TRUE(movementColumnShown(0, false));

    // Callers 256 and 242 narrow the detail to the row's warehouse 02, while caller 255 keeps the
    // range it was given.
    const WarehouseRange kept{"01", "03"};
    for (const char *caller : {"256", "242"}) {
        const WarehouseRange r = detailWarehouses(caller, "02", kept);
        EXPECT_EQ(r.from, "02");
        EXPECT_EQ(r.to, "02");
    }
    EXPECT_EQ(detailWarehouses("255", "02", kept).from, "01");
    EXPECT_EQ(detailWarehouses("255", "02", kept).to, "03");
    // Of the two callers checked, 242 takes the stock from kc and 256 does not.
    EXPECT_TRUE(stockFromKc("242"));
    EXPECT_FALSE(stockFromKc("256"));
    // The detail's call spells the item parameters in lower case and quotes the warehouse codes.
    EXPECT_EQ(itemDetailQuery(QDate(2024, 3, 1), QDate(2024, 3, 31), {"0'1", "0'1"}, "A", true, "U1"),
              "EXEC SYS_ZM @param=1,@BDATE='2024-03-01',@EDATE='2024-04-01',@ck_id1='0''1',@ck_id2='0''1',"
              "@wl_id1='A',@wl_id2='A',@CheckCk=1,@userid='U1'");
}

TEST(InOutCalls, TabGoesToTheNextItemGroup)
{
    struct Case {
        QStringList ids;
        int current;
        bool atEnd;
        int row;
        bool consumed, end;
    };
    // Item A spans rows 0 to 2, B is row 3 alone, and C fills rows 4 and 5.
    const QStringList ids = {"A", "A", "A", "B", "C", "C"};
    // Each case gives the expected row, whether Tab was consumed, and whether the step ended at
    // the last row.
    const Case cases[] = {
        {ids, 0, false, 3, true, false},  // over A's rows to B
        {ids, 3, false, 4, false, false}, // a one-row group: the grid moves a column too
        {ids, 4, false, 5, true, true},   // inside the last group: stays on the last row
        {ids, 5, false, 5, false, true},  // on the last row
        {ids, 5, true, 0, true, false},   // past the end: the first row
    };
    for (const Case &c : cases) {
        const TabStep s = nextItemGroup(c.ids, c.current, c.atEnd);
        EXPECT_EQ(s.row, c.row) << c.current;
        EXPECT_EQ(s.consumed, c.consumed) << c.current;
        EXPECT_EQ(s.atEnd, c.end) << c.current;
    }
}

} // namespace
