// The promotion statements and rules against the engine: what the editor and
// the choosers write, and what the till then charges.
#include "modules/pos/promotions/promotion_logic.h"
#include "modules/pos/tests/pos_form_test.h"

#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"

using namespace tovix::pos;
using tovix::pos::testing::PosFormTest;

namespace {

class PromotionStatements : public PosFormTest {
protected:
    void SetUp() override
    {
        PosFormTest::SetUp();
        // A second category with an item stocked in "10".
        db->run("INSERT INTO D1004 (CLASS_ID, CLASS_NAME) VALUES ('02','零食');"
                "INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID, DJ, KC, MONEY) VALUES ('B1','薯片','02',3,10,30);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM, SJ, VIPSJ) VALUES (5,'B1','P',1,1,'6905',5,4.5);"
                "SET IDENTITY_INSERT D1801DW OFF;"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC, DJ) VALUES ('B1','10',10,3);");
    }
    static QDateTime at(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }
};

TEST_F(PromotionStatements, ASaveWritesElevenSlotsAndHiddenValuesComeBack)
{
    PromotionScheme s;
    for (PromotionSlot &slot : s) {
        slot.bdate = at("2024-03-01T10:30:15");
        slot.edate = at("2024-03-09T18:45:00");
    }
    s[1] = {.priority = 3, .active = true, .description = "ignored", .f1 = "9",
            .bdate = at("2024-03-01T10:30:15"), .edate = at("2024-03-09T18:45:00")};
    s[2].priority = 2;
    s[3] = {.priority = 1, .active = true, .description = "店庆'八折", .method = 2, .discountMethod = 1, .f1 = " 100 ",
            .f2 = "0.8", .f3 = "x1", .bdate = at("2024-03-01T10:30:15"), .edate = at("2024-03-09T18:45:00")};
    s[5] = {.active = true, .description = "赠品", .method = 1, .discountMethod = 2, .f1 = "", .f2 = "3.5", .f3 = "-2",
            .bdate = at("2024-03-02T08:00:00"), .edate = at("2024-03-03T09:00:00")};
    db->run("INSERT INTO D704 VALUES (0,'10','4',1,'','0','0','0','0','0','2000-01-01','2000-01-02')");
    db->run(schemeSaveSql("10", s));

    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D704 WHERE CK_ID='10'"), kPromotionSlots);
    EXPECT_EQ(db->value("SELECT CONVERT(char(19), CS_DATE, 120) FROM D1007 WHERE CK_ID='10'"),
              tovix::now().toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(db->value("SELECT CS_DATE FROM D1007 WHERE CK_ID='20'"), "");
    struct Case {
        int slot;
        const char *row;
    };
    // Slot 0 fixed, slots 1 and 2 whole days without their own values, slot 3
    // with its time, a hidden slot as a whole day with its numbers.
    const Case cases[] = {
        {0, "0:0:false::0:0:0:0:0:1990-01-01 00:00:00:2050-01-01 00:00:00"},
        {1, "1:3:true::0:0:0:0:0:2024-03-01 00:00:00:2024-03-09 00:00:00"},
        {2, "2:2:false::0:0:0:0:0:2024-03-01 00:00:00:2024-03-09 00:00:00"},
        {3, "3:1:true:店庆'八折:2:1:100:0.8:0:2024-03-01 10:30:15:2024-03-09 18:45:00"},
        {5, "5:0:true:赠品:1:2:0:3.5:-2:2024-03-02 00:00:00:2024-03-03 00:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(db->table("SELECT I, FINDEX, T, FA, CLA, CLAZK, F1, F2, F3, CONVERT(char(19), BDATE, 120), "
                            "CONVERT(char(19), EDATE, 120) FROM D704 WHERE CK_ID='10' AND I=" +
                            QString::number(c.slot)),
                  QString::fromUtf8(c.row));
    }

    // Read back: the values of every slot as the editor shows them.
    tovix::data::ClientDataSet ds;
    ds.loadFromResultSet(db->rows(schemeLoadSql("10")));
    const PromotionScheme back = schemeFromRows(ds, at("2030-01-01T00:00:00"));
    EXPECT_EQ(back[3].description, QStringLiteral("店庆'八折"));
    EXPECT_EQ(back[3].f1, "100");
    EXPECT_EQ(back[3].f3, "0");
    EXPECT_EQ(back[3].bdate, at("2024-03-01T10:30:15"));
    EXPECT_EQ(back[5].f1, "0");
    EXPECT_EQ(back[5].f2, "3.5");
    EXPECT_EQ(back[5].method, 1);
    EXPECT_EQ(back[5].discountMethod, 2);
    EXPECT_EQ(back[1].priority, 3);
    EXPECT_EQ(back[2].priority, 2);
    EXPECT_EQ(back[2].bdate, at("2024-03-01T00:00:00"));
    // A second save of what came back writes the same rows.
    const QString before = db->table("SELECT * FROM D704 WHERE CK_ID='10' ORDER BY I");
    db->run(schemeSaveSql("10", back));
    EXPECT_EQ(db->table("SELECT * FROM D704 WHERE CK_ID='10' ORDER BY I"), before);
}

TEST_F(PromotionStatements, AStoredEmptyNumberComesBackEmptyAndIsSavedAsZero)
{
    db->run("INSERT INTO D704 (FINDEX, CK_ID, I, T, FA, CLA, CLAZK, F1, F2, F3, BDATE, EDATE) "
            "VALUES (0,'10',7,0,NULL,NULL,NULL,NULL,2,NULL,'2024-01-01','2024-01-02')");
    tovix::data::ClientDataSet ds;
    ds.loadFromResultSet(db->rows(schemeLoadSql("10")));
    const PromotionScheme s = schemeFromRows(ds, at("2030-01-01T00:00:00"));
    EXPECT_EQ(s[7].f1, "");
    EXPECT_EQ(s[7].f2, "2");
    db->run(schemeSaveSql("10", s));
    EXPECT_EQ(db->table("SELECT F1, F2, F3, FA FROM D704 WHERE CK_ID='10' AND I=7"), "0:2:0:");
}

TEST_F(PromotionStatements, PrioritiesMustDiffer)
{
    struct Case {
        int p1, p2, p3;
        bool differ;
    };
    const Case cases[] = {{1, 1, 1, false}, {1, 2, 1, false}, {3, 2, 2, false}, {1, 2, 3, true}, {3, 1, 2, true}};
    for (const Case &c : cases) {
        PromotionScheme s;
        s[1].priority = c.p1;
        s[2].priority = c.p2;
        s[3].priority = c.p3;
        s[6].priority = c.p1; // no priority box: not counted
        EXPECT_EQ(prioritiesDiffer(s), c.differ) << c.p1 << c.p2 << c.p3;
    }
}

TEST_F(PromotionStatements, TheSearchMatchesTypedTextLiterally)
{
    db->run("INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID) VALUES ('Q''%1','引号','01');"
            "SET IDENTITY_INSERT D1801DW ON;"
            "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM, SJ, VIPSJ) VALUES (9,'Q''%1','P',1,1,'77_1',1,1);"
            "SET IDENTITY_INSERT D1801DW OFF;"
            "INSERT INTO D1802 (WL_ID, CK_ID, KC, DJ) VALUES ('Q''%1','10',1,1);");
    struct Case {
        const char *text;
        const char *warehouse;
        const char *adws;
    };
    const Case cases[] = {
        {"", "10", "1 2 3 5 9"},  {"690", "10", "1 2 3 5"}, {"6901", "20", "1"}, {"A2", "20", ""},
        {"%", "10", "9"},         {"'", "10", "9"},         {"_", "10", "9"},    {"7_", "10", "9"},
        {"A1", "10", "1 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto rs = db->rows(itemSearchSql(c.warehouse, c.text));
        QStringList adws;
        for (const auto &r : rs.rows)
            adws << r[2].toString();
        adws.sort();
        EXPECT_EQ(adws.join(' '), c.adws);
    }
}

TEST_F(PromotionStatements, SearchGivesAtMostTenUnits)
{
    QString seed = "SET IDENTITY_INSERT D1801DW ON;";
    for (int i = 0; i < 12; ++i)
        seed += QStringLiteral("INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM, SJ, VIPSJ) VALUES (%1,'A2','X',%2,0,'88%3',1,1);")
                    .arg(100 + i)
                    .arg(i + 2)
                    .arg(i);
    db->run(seed + "SET IDENTITY_INSERT D1801DW OFF;");
    EXPECT_EQ(db->rows(itemSearchSql("10", "88")).rows.size(), 10u);
}

// The search as it read every item of the warehouse before: its answers
// are the ones the search must keep.
QString earlierItemSearchSql(const QString &warehouse, const QString &text)
{
    const QString ck = tovix::basekit::QuotedStr(warehouse);
    const QString like = tovix::basekit::likeContains(text);
    return QStringLiteral(
               "SELECT TOP 10 D1004.CLASS_ID, D1004.CLASS_NAME, D1801DW.ADW, D1003.DW_NAME,D1801DW.TM, D1801.WL_ID, "
               "D1801.WL_NAME, D1801DW.SJ,D1801DW.VIPSJ, D1801DW.SJ as SJT,D1801DW.VIPSJ AS VIPSJT FROM D1801 "
               "INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1802 ON D1801.WL_ID = D1802.WL_ID "
               "INNER JOIN V_CKSJ D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = "
               "D1003.DW_ID WHERE (D1802.CK_ID = ") +
           ck + QStringLiteral(") and (D1801DW.CK_ID= ") + ck + QStringLiteral(") and ((d1801dw.tm like ") + like +
           QStringLiteral(") or (D1801.wl_id like ") + like + QStringLiteral("))");
}

TEST_F(PromotionStatements, TheSearchKeepsTheAnswersOfItsEarlierText)
{
    // Fifteen items in both warehouses, each a piece and (every third) a
    // case, stocked in "10" or "20" by turns, units without a barcode and a
    // unit whose item code is written in lower case: more matches than ten.
    QString seed = "SET IDENTITY_INSERT D1801DW ON;";
    for (int i = 1; i <= 15; ++i) {
        const QString id = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        seed += QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID) VALUES ('%1','货%2','%3');"
                               "INSERT INTO D1802 (WL_ID, CK_ID, KC, DJ) VALUES ('%1','%4',1,1);")
                    .arg(id)
                    .arg(i)
                    .arg(i % 2 ? "01" : "02", i % 4 == 3 ? "20" : "10");
        seed += QStringLiteral("INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM, SJ, VIPSJ) VALUES "
                               "(%1,'%2','P',1,1,%3,1,1);")
                    .arg(100 + i)
                    .arg(i == 7 ? id.toLower() : id)
                    .arg(i == 5 ? QStringLiteral("NULL") : QStringLiteral("'77%1'").arg(30 - i));
        if (i % 3 == 0)
            seed += QStringLiteral("INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM, SJ, VIPSJ) VALUES "
                                   "(%1,'%2','X',6,0,'78%3',6,6);")
                        .arg(200 + i)
                        .arg(id)
                        .arg(i);
    }
    db->run(seed + "SET IDENTITY_INSERT D1801DW OFF;");
    for (const char *warehouse : {"10", "20"})
        for (const char *text : {"", "7", "77", "772", "78", "C", "c0", "C1", "C05", "69", "x"}) {
            SCOPED_TRACE(std::string(warehouse) + " " + text);
            const auto adws = [&](const QString &sql) {
                QStringList out;
                for (const auto &r : db->rows(sql).rows)
                    out << r[2].toString();
                out.sort();
                return out.join(' ');
            };
            EXPECT_EQ(adws(itemSearchSql(warehouse, text)), adws(earlierItemSearchSql(warehouse, text)));
        }
}

TEST_F(PromotionStatements, ItemRowsAreReplacedPerSlotAndWarehouse)
{
    db->run("INSERT INTO D704A (I, ADW, CK_ID, WL_ID, SJT, VIPSJT) VALUES (1,1,'20','A1',1,1), (2,1,'10','A1',0.9,0.9),"
            " (1,3,'10','A2',2,2)");
    // The chosen list: this warehouse's rows of the slot only.
    EXPECT_EQ(db->table("SELECT ADW, SJT FROM (" + chosenItemsSql("10", 1) + ") c"), "3:2");
    EXPECT_EQ(db->table("SELECT ADW, SJT FROM (" + chosenItemsSql("10", 2) + ") c"), "1:0.9");

    const std::vector<ChosenItem> rows = {
        {.adw = 1, .wlId = "A1", .sjt = 2.5, .bdate = at("2024-03-01T00:00:00"), .edate = at("2024-03-02T12:00:00")},
        {.adw = 2, .wlId = "A1", .sjt = 30, .vipsjt = 28.5, .bdate = at("2024-03-01T00:00:00"),
         .edate = at("2024-03-01T00:00:00")}};
    EXPECT_FALSE(firstItemWithoutPrice(rows));
    db->run(itemSaveSql("10", 1, rows));
    EXPECT_EQ(db->table("SELECT I, ADW, CK_ID, WL_ID, SJT, VIPSJT, CONVERT(char(19), EDATE, 120) FROM D704A "
                        "ORDER BY CK_ID, I, ADW"),
              "1:1:10:A1:2.5:2.5:2024-03-02 12:00:00 1:2:10:A1:30:28.5:2024-03-01 00:00:00 "
              "2:1:10:A1:0.9:0.9:null 1:1:20:A1:1:1:null");
    EXPECT_NE(db->value("SELECT CS_DATE FROM D1007 WHERE CK_ID='10'"), "");

    const std::vector<ChosenItem> missing = {rows[0], {.adw = 3, .wlId = "A2", .vipsjt = 2}};
    EXPECT_EQ(firstItemWithoutPrice(missing), 1);
    EXPECT_EQ(itemPriceRefusal("A2"), QStringLiteral("商品【A2】的促销零售价不能为空!"));
}

TEST_F(PromotionStatements, CategoryDiscountsMustLieAboveZeroUpToOne)
{
    struct Case {
        std::optional<double> sjt, vipsjt;
        bool accepted;
    };
    const Case cases[] = {
        {1.0, std::nullopt, true}, {0.85, 0.8, true},  {0.0, std::nullopt, false},     {std::nullopt, 0.9, false},
        {1.01, 0.9, false},        {0.9, 1.01, false}, {0.9, 0.0, false},               {-0.5, std::nullopt, false},
        {0.001, std::nullopt, false}, {0.9, 0.004, false}, {1.004, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sjt.value_or(-99));
        const std::vector<CategoryDiscount> rows = {{"01", 0.9, std::nullopt}, {"02", c.sjt, c.vipsjt}};
        const auto bad = firstBadDiscount(rows);
        EXPECT_EQ(!bad, c.accepted);
        if (bad) {
            EXPECT_EQ(*bad, 1);
        }
    }
    db->run("INSERT INTO D704B VALUES ('01','20',0.5,0.5), ('02','10',0.7,0.7)");
    db->run(categorySaveSql("10", {{"01", 0.9, std::nullopt}, {"02", 1.0, 0.85}}));
    EXPECT_EQ(db->table("SELECT CK_ID, CLASS_ID, SJT, VIPSJT FROM D704B ORDER BY CK_ID, CLASS_ID"),
              "10:01:0.9:0.9 10:02:1:0.85 20:01:0.5:0.5");
    EXPECT_EQ(db->table("SELECT CLASS_ID, SJT FROM (" + categoriesSql("10") + ") c ORDER BY CLASS_ID"),
              "01:0.9 02:1");
}

TEST_F(PromotionStatements, ClearAllEmptiesOneWarehouseAndLeavesItsStamp)
{
    db->run("UPDATE D1007 SET CS_DATE='2024-01-01 08:00:00';"
            "INSERT INTO D704 VALUES (0,'10','0','1','','0','0','0','0','0','1990-01-01','2050-01-01'),"
            " (0,'20','0','1','','0','0','0','0','0','1990-01-01','2050-01-01');"
            "INSERT INTO D704A (I, ADW, CK_ID, WL_ID, SJT, VIPSJT) VALUES (1,1,'10','A1',1,1), (1,1,'20','A1',1,1);"
            "INSERT INTO D704B VALUES ('01','10',0.5,0.5), ('01','20',0.5,0.5)");
    EXPECT_EQ(db->rows(chooserGateSql("10")).rows.size(), 1u);
    db->run(clearAllSql("10"));
    EXPECT_EQ(db->rows(chooserGateSql("10")).rows.size(), 0u);
    EXPECT_EQ(db->table("SELECT CK_ID FROM D704 UNION ALL SELECT CK_ID FROM D704A UNION ALL SELECT CK_ID FROM D704B"),
              "20 20 20");
    EXPECT_EQ(db->value("SELECT CONVERT(char(19), CS_DATE, 120) FROM D1007 WHERE CK_ID='10'"), "2024-01-01 08:00:00");
}

TEST_F(PromotionStatements, TheListShowsTheUsersRightsOnTheWarehouses)
{
    db->run("UPDATE D1007 SET CS_DATE='2024-01-01 08:00:00' WHERE CK_ID='10'");
    EXPECT_EQ(db->table("SELECT ck_id, t, w FROM (" + promotionListSql(false, "TEST") + ") l ORDER BY ck_id"),
              "10:1:写 20:1:写");
    EXPECT_EQ(db->table("SELECT ck_id, T, w FROM (" + promotionListSql(true, "TEST") + ") l ORDER BY ck_id"),
              "10:1:写 20:0:读");
    EXPECT_EQ(db->table("SELECT ck_id FROM (" + promotionListSql(true, "O'X") + ") l"), "");
}

// What the till charges after the editor and the choosers saved: SYS_POS for
// a walk-in customer and a member, on the last day of the validity and the
// day after it.
TEST_F(PromotionStatements, TheTillChargesWhatWasSaved)
{
    PromotionScheme s;
    for (PromotionSlot &slot : s) {
        slot.bdate = at("2024-03-01T00:00:00");
        slot.edate = at("2024-03-10T15:20:00");
    }
    s[1].active = s[2].active = s[3].active = true;
    s[1].priority = 2;
    s[2].priority = 1;
    s[3].priority = 3;
    s[3].edate = at("2024-03-10T18:00:00");
    db->run(schemeSaveSql("10", s));
    const QDateTime from = at("2024-03-01T00:00:00"), to = at("2024-03-10T00:00:00");
    db->run(itemSaveSql("10", 1, {{.adw = 1, .wlId = "A1", .sjt = 2.5, .bdate = from, .edate = to},
                                  {.adw = 5, .wlId = "B1", .sjt = 4.2, .vipsjt = 4.0, .bdate = from, .edate = to}}));
    db->run(itemSaveSql("10", 2, {{.adw = 3, .wlId = "A2", .sjt = 0.5, .vipsjt = 0.8, .bdate = from, .edate = to}}));
    db->run(categorySaveSql("10", {{"02", 0.8, std::nullopt}}));

    struct Case {
        const char *tm;
        const char *day;
        const char *prices; // walk-in:member:kind
    };
    const Case cases[] = {
        {"6901", "2024-03-10T12:00:00", "2.5000:2.5000:1"}, // special price, member value empty
        {"6903", "2024-03-10T12:00:00", "1.2500:1.8400:2"}, // discount of the unit's price
        {"6905", "2024-03-10T12:00:00", "4.0000:3.6000:3"}, // category discount over a special price
        {"6901", "2024-03-11T00:00:01", "3.2000:3.0000:0"},
        {"6903", "2024-03-11T00:00:01", "2.5000:2.3000:0"},
        {"6905", "2024-03-11T00:00:01", "5.0000:4.5000:0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tm) + " " + c.day);
        db->clock().set(at(c.day));
        const auto rs = db->rows(QStringLiteral("EXEC SYS_POS @TM='%1', @ZD_ID='001'").arg(c.tm));
        ASSERT_EQ(rs.rows.size(), 1u);
        const auto &r = rs.rows[0];
        EXPECT_EQ(QStringLiteral("%1:%2:%3")
                      .arg(r[size_t(rs.columnIndex("SJ"))].toDouble(), 0, 'f', 4)
                      .arg(r[size_t(rs.columnIndex("VIPSJ"))].toDouble(), 0, 'f', 4)
                      .arg(r[size_t(rs.columnIndex("I"))].toInt()),
                  c.prices);
    }
}

TEST(PromotionColours, TheSelectedRowShowsWhetherTheGridHasTheFocus)
{
    struct Case {
        bool selected, focused;
        unsigned background, font;
    };
    const Case cases[] = {{false, false, 0xFFFFFF, 0}, {false, true, 0xFFFFFF, 0},
                          {true, true, 0xC08080, 0xFFFFFF}, {true, false, 0x80FFFF, 0}};
    for (const Case &c : cases) {
        const auto got = chooserCellColours(c.selected, c.focused);
        EXPECT_EQ(got.background, c.background);
        EXPECT_EQ(got.font, c.font);
    }
}

} // namespace
